#pragma once
// Apoio comum dos testes: entrar no servidor de testes, montar permissões,
// achar uma porta sem ninguém, responder as caixas modais que aparecem e
// conferir que um widget está inteiro à vista numa página.
#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSize>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>
#include <memory>

#include "apoio/textovisto.h"
#include "nucleo/clienteapi.h"
#include "servidor/servidorteste.h"

namespace zarn::teste {

// Porta em que ninguém escuta: abre e fecha um servidor para tê-la livre.
inline quint16 portaFechada()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

// {"modulo": ["acao", ...]} a partir de "modulo/acao".
inline QJsonObject permissoesJson(const QStringList& pares)
{
    QHash<QString, QJsonArray> porModulo;
    for (const QString& par : pares) {
        const QStringList mp = par.split(QLatin1Char('/'));
        porModulo[mp.at(0)].append(mp.at(1));
    }
    QJsonObject o;
    for (auto it = porModulo.cbegin(); it != porModulo.cend(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Aponta o cliente para o servidor e entra; falso quando a entrada falha.
inline bool entrarNoServidor(ClienteApi& api, ServidorTeste& srv, const QString& usuario, const QString& senha)
{
    api.definirServidor(srv.base());
    QSignalSpy entrou(&api, &ClienteApi::entrou);
    api.entrar(usuario, senha);
    return entrou.wait(5000) && entrou.first().at(0).toBool();
}

// Registra o usuário "op"/"s" com esse perfil e permissões e entra com ele;
// nulo quando a entrada falha.
inline std::unique_ptr<ClienteApi> entrarComPerfil(ServidorTeste& srv, const QString& permissao,
                                                   const QStringList& permissoes)
{
    srv.definirUsuario(QStringLiteral("op"), QStringLiteral("s"),
                       QJsonObject{{QStringLiteral("codigo"), 5},
                                   {QStringLiteral("nome"), QStringLiteral("Ana")},
                                   {QStringLiteral("usuario"), QStringLiteral("op")},
                                   {QStringLiteral("permissao"), permissao},
                                   {QStringLiteral("permissoes"), permissoesJson(permissoes)}});
    auto api = std::make_unique<ClienteApi>();
    if (!entrarNoServidor(*api, srv, QStringLiteral("op"), QStringLiteral("s")))
        return nullptr;
    return api;
}

// Tamanho de uma página da aba "Configurações" numa janela de 1280 × 800.
inline const QSize PAGINA_NA_JANELA_1280X800(1256, 685);

// O widget visível e inteiro dentro de cada pai até a página: nada dele
// cortado pela borda de uma seção ou da própria página.
inline bool inteiroAVista(const QWidget* w, const QWidget* pagina)
{
    if (!w || !w->isVisible())
        return false;
    for (const QWidget* p = w; p && p != pagina; p = p->parentWidget()) {
        const QWidget* pai = p->parentWidget();
        if (!pai || !pai->rect().contains(QRect(w->mapTo(pai, QPoint(0, 0)), w->size())))
            return false;
    }
    return true;
}

// Responde, enquanto existir, cada caixa de mensagem que aparecer, clicando no
// botão de texto dado (o primeiro, quando nenhum tem esse texto); anota
// títulos e textos na ordem em que as caixas vieram.
class RespondedorDeCaixas : public QObject {
public:
    explicit RespondedorDeCaixas(const QString& botao = {}) : m_botao(botao)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { responder(); });
        m_timer.start();
    }
    QStringList titulos;
    QStringList textos;
    QStringList vistos;  // o texto como aparece (comoAparece)

private:
    void responder()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* caixa = qobject_cast<QMessageBox*>(w);
            if (!caixa || !caixa->isVisible())
                continue;
            titulos << caixa->windowTitle();
            textos << caixa->text();
            vistos << comoAparece(caixa);
            QAbstractButton* alvo = caixa->buttons().value(0);
            for (QAbstractButton* b : caixa->buttons()) {
                if (!m_botao.isEmpty() && b->text().remove(QLatin1Char('&')) == m_botao)
                    alvo = b;
            }
            alvo->click();
            return;
        }
    }
    QString m_botao;
    QTimer m_timer;
};

}
