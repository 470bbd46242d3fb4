#include "nucleo/cofresessao.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>
#include <qt6keychain/keychain.h>

namespace zarn {

const QString CofreSessao::SERVICO = QStringLiteral("Tavrin");

namespace {

// Só a thread da interface fala com o cofre.
int g_pendentes = 0;
// Entre duas voltas pelos eventos, na espera da saída.
constexpr int PAUSA_ESPERA_MS = 10;

// Sem o fallback inseguro: sem cofre, o token simplesmente não é guardado.
template <typename Tarefa>
Tarefa* novaTarefa(const QString& endereco)
{
    auto* t = new Tarefa(CofreSessao::SERVICO);
    t->setAutoDelete(true);
    t->setInsecureFallback(false);
    t->setKey(CofreSessao::chave(endereco));
    ++g_pendentes;
    QObject::connect(t, &QKeychain::Job::finished, t, [] { --g_pendentes; });
    return t;
}

template <typename Tarefa, typename Funcao>
void aoFim(Tarefa* t, const QObject* contexto, Funcao f)
{
    // Sem contexto a própria tarefa segura a conexão.
    QObject::connect(t, &QKeychain::Job::finished, contexto ? contexto : t,
                     [t, f](QKeychain::Job*) { f(t); });
}

}

QString CofreSessao::chave(const QString& endereco)
{
    return QStringLiteral("lembrar_token|") + endereco;
}

void CofreSessao::ler(const QString& endereco, const QObject* contexto, AoLer aoLer)
{
    auto* t = novaTarefa<QKeychain::ReadPasswordJob>(endereco);
    aoFim(t, contexto, [aoLer](QKeychain::ReadPasswordJob* r) {
        if (!aoLer)
            return;
        if (r->error() == QKeychain::NoError)
            aoLer(true, r->textData());
        else
            aoLer(r->error() == QKeychain::EntryNotFound, QString());
    });
    t->start();
}

void CofreSessao::gravar(const QString& endereco, const QString& token, const QObject* contexto,
                         AoTerminar aoTerminar)
{
    auto* t = novaTarefa<QKeychain::WritePasswordJob>(endereco);
    t->setTextData(token);
    aoFim(t, contexto, [aoTerminar](QKeychain::WritePasswordJob* w) {
        if (aoTerminar)
            aoTerminar(w->error() == QKeychain::NoError);
    });
    t->start();
}

void CofreSessao::apagar(const QString& endereco, const QObject* contexto, AoTerminar aoTerminar)
{
    auto* t = novaTarefa<QKeychain::DeletePasswordJob>(endereco);
    aoFim(t, contexto, [aoTerminar](QKeychain::DeletePasswordJob* d) {
        if (aoTerminar)
            aoTerminar(d->error() == QKeychain::NoError || d->error() == QKeychain::EntryNotFound);
    });
    t->start();
}

int CofreSessao::pendentes()
{
    return g_pendentes;
}

bool CofreSessao::esperarPendentes(int limiteMs)
{
    // Voltas curtas pelos eventos, sem laço próprio: o prazo vale mesmo com
    // um cofre que nunca responde.
    const QDeadlineTimer prazo(limiteMs);
    while (g_pendentes > 0 && !prazo.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (g_pendentes > 0)
            QThread::msleep(PAUSA_ESPERA_MS);
    }
    return g_pendentes == 0;
}

}
