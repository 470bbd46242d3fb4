#include "sonda/sonda.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QWheelEvent>

#include "janela/janelaprincipal.h"
#include "mapa/geometriamapa.h"
#include "mapa/telamapa.h"
#include "nucleo/clienteapi.h"

namespace zarn {

namespace {

void mouse(QWidget* w, QEvent::Type tipo, const QPointF& p, Qt::MouseButton botao, Qt::MouseButtons botoes)
{
    QMouseEvent ev(tipo, p, w->mapToGlobal(p), botao, botoes, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &ev);
}

// Aperta em de, passa por alguns pontos até para e solta lá.
void arrastar(QWidget* w, const QPointF& de, const QPointF& para, Qt::MouseButton botao)
{
    mouse(w, QEvent::MouseButtonPress, de, botao, botao);
    constexpr int passos = 6;
    for (int i = 1; i <= passos; ++i)
        mouse(w, QEvent::MouseMove, de + (para - de) * (double(i) / passos), Qt::NoButton, botao);
    mouse(w, QEvent::MouseButtonRelease, para, botao, Qt::NoButton);
}

// Numa caixa de mensagem, a resposta mais conservadora: o único botão, ou
// o que recusa.
QAbstractButton* botaoDaResposta(QMessageBox* caixa)
{
    const auto botoes = caixa->buttons();
    if (botoes.size() == 1)
        return botoes.first();
    for (QAbstractButton* b : botoes) {
        const auto papel = caixa->buttonRole(b);
        if (papel == QMessageBox::RejectRole || papel == QMessageBox::NoRole)
            return b;
    }
    return botoes.isEmpty() ? nullptr : botoes.first();
}

}

void Sonda::instalarSePedida(ClienteApi* api)
{
    const QString diario = qEnvironmentVariable("TAVRIN_SONDA_DIARIO");
    if (diario.isEmpty())
        return;
    // Filha do cliente: vai embora com ele, no fim do main.
    new Sonda(api, diario, qEnvironmentVariable("TAVRIN_SONDA_ROTEIRO"));
}

Sonda::Sonda(ClienteApi* api, const QString& diario, const QString& roteiro)
    : QObject(api), m_diario(diario)
{
    m_relogio.start();
    if (!m_diario.open(QIODevice::WriteOnly | QIODevice::Append))
        qWarning("sonda: não abriu o diário %s", qPrintable(diario));
    anotar(QStringLiteral("sonda"), QStringLiteral("ativa"));

    QFile arquivo(roteiro);
    if (!roteiro.isEmpty() && arquivo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!arquivo.atEnd()) {
            QString linha = QString::fromUtf8(arquivo.readLine());
            linha = linha.left(linha.indexOf(QLatin1Char('#'))).trimmed();
            QStringList partes = linha.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool ok = false;
            const qint64 ms = partes.isEmpty() ? 0 : partes.first().toLongLong(&ok);
            if (!ok || partes.size() < 2)
                continue;
            partes.removeFirst();
            m_roteiro.append(Acao{ms, partes});
        }
        std::stable_sort(m_roteiro.begin(), m_roteiro.end(),
                         [](const Acao& a, const Acao& b) { return a.ms < b.ms; });
        anotar(QStringLiteral("roteiro"), QStringLiteral("%1 ações").arg(m_roteiro.size()));
    }

    connect(api, &ClienteApi::falhou, this, [this](const QString& m) { anotar(QStringLiteral("falhou"), m); });
    connect(api, &ClienteApi::sessaoExpirou, this,
            [this] { anotar(QStringLiteral("sessao-expirou"), QString()); });
    // O relógio também corre dentro das caixas modais: é delas que a sonda cuida.
    m_varredura.setInterval(100);
    connect(&m_varredura, &QTimer::timeout, this, &Sonda::varrer);
    m_varredura.start();
}

void Sonda::anotar(const QString& tipo, const QString& texto)
{
    if (!m_diario.isOpen())
        return;
    QString limpo = texto;
    limpo.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    const QByteArray linha =
        QStringLiteral("%1\t%2\t%3\n").arg(m_relogio.elapsed()).arg(tipo, limpo).toUtf8();
    m_diario.write(linha);
    m_diario.flush(); // quem lê pode estar lendo agora, ou o processo pode cair logo
}

void Sonda::varrer()
{
    m_janelasVistas.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
    const auto janelas = QApplication::topLevelWidgets();
    for (QWidget* w : janelas) {
        if (!w->isVisible() || m_janelasVistas.contains(w))
            continue;
        m_janelasVistas.append(w);
        if (auto* caixa = qobject_cast<QMessageBox*>(w)) {
            verCaixa(caixa);
            continue;
        }
        anotar(QStringLiteral("janela"),
               QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle()));
        if (auto* j = qobject_cast<JanelaPrincipal*>(w); j && !m_janela)
            prenderJanela(j);
    }

    if (!m_janela || m_encerrada)
        return;
    const qint64 agora = m_relogio.elapsed() - m_inicio;
    while (m_proxima < m_roteiro.size() && m_roteiro.at(m_proxima).ms <= agora && !m_encerrada && m_janela) {
        const Acao acao = m_roteiro.at(m_proxima++);
        executar(acao);
    }
}

void Sonda::verCaixa(QMessageBox* caixa)
{
    const QString titulo = caixa->windowTitle();
    anotar(QStringLiteral("caixa"), titulo + QStringLiteral(" | ") + caixa->text());
    // A caixa da sessão é o fim: o roteiro para aí.
    if (titulo == QLatin1String("Sessão"))
        m_encerrada = true;
    QPointer<QMessageBox> alvo(caixa);
    QTimer::singleShot(300, this, [this, alvo] {
        if (!alvo || !alvo->isVisible())
            return;
        if (QAbstractButton* b = botaoDaResposta(alvo)) {
            anotar(QStringLiteral("resposta"), b->text());
            b->click();
        } else {
            anotar(QStringLiteral("resposta"), QStringLiteral("(fechada)"));
            alvo->reject();
        }
    });
}

void Sonda::prenderJanela(JanelaPrincipal* janela)
{
    m_janela = janela;
    m_inicio = m_relogio.elapsed();
    connect(janela->statusBar(), &QStatusBar::messageChanged, this, [this](const QString& texto) {
        if (!texto.isEmpty())
            anotar(QStringLiteral("status"), texto);
    });
}

QList<QPointF> Sonda::centrosNaVista(TelaMapa* tela, bool soDispositivos, QStringList* chaves) const
{
    QList<QPointF> centros;
    const int rede = tela->redeAtual();
    const bool raiz = rede == -2;
    const Mapa& mapa = raiz ? tela->raiz() : tela->mapa();
    for (const No& no : mapa.nos) {
        if (!raiz && (no.ehRede || no.rede != (rede > 0 ? rede : 0)))
            continue;
        if (soDispositivos && (no.ehObjeto || no.ehRede))
            continue;
        centros.append(centroNo(no) * tela->escala() + tela->deslocamento());
        chaves->append(no.chave);
    }
    return centros;
}

void Sonda::executar(const Acao& acao)
{
    const QStringList& p = acao.partes;
    const QString& nome = p.first();
    auto numero = [&p](int i, double padrao) {
        bool ok = false;
        const double v = i < p.size() ? p.at(i).toDouble(&ok) : padrao;
        return ok ? v : padrao;
    };
    QString detalhe;
    TelaMapa* tela = m_janela->telaMapa();

    if (nome == QLatin1String("aba-mapa")) {
        if (m_janela->paginaMapa())
            m_janela->abas()->setCurrentWidget(m_janela->paginaMapa());
    } else if (nome == QLatin1String("rede")) {
        QComboBox* seletor = m_janela->comboRedes();
        if (seletor && seletor->count() > 0)
            seletor->setCurrentIndex(int(numero(1, 0)) % seletor->count());
    } else if (nome == QLatin1String("atualizar")) {
        for (QAction* a : m_janela->barraGlobal()->actions())
            if (a->text() == QLatin1String("Atualizar agora"))
                a->trigger();
    } else if (nome == QLatin1String("fechar")) {
        m_janela->close();
    } else if (!tela) {
        detalhe = QStringLiteral(" (sem mapa)");
    } else if (nome == QLatin1String("enquadrar")) {
        tela->enquadrar();
    } else if (nome == QLatin1String("zoom")) {
        const QPointF ponto(tela->width() * numero(2, 0.5), tela->height() * numero(3, 0.5));
        QWheelEvent ev(ponto, tela->mapToGlobal(ponto), QPoint(), QPoint(0, int(120 * numero(1, 1))),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(tela, &ev);
    } else if (nome == QLatin1String("arrastar")) {
        const QPointF de(tela->width() * numero(1, 0.5), tela->height() * numero(2, 0.5));
        const QPointF para(tela->width() * numero(3, 0.5), tela->height() * numero(4, 0.5));
        arrastar(tela, de, para, Qt::MiddleButton);
    } else if (nome == QLatin1String("clicar") || nome == QLatin1String("mover")) {
        const bool mover = nome == QLatin1String("mover");
        QStringList chaves;
        QList<QPointF> centros = centrosNaVista(tela, mover, &chaves);
        if (centros.isEmpty()) {
            detalhe = QStringLiteral(" (nada na vista)");
        } else {
            const int i = int(numero(1, 0)) % int(centros.size());
            // Fora da tela, o operador enquadraria antes.
            if (!tela->rect().contains(centros.at(i).toPoint())) {
                tela->enquadrar();
                chaves.clear();
                centros = centrosNaVista(tela, mover, &chaves);
            }
            const QPointF alvo = centros.value(i);
            detalhe = QLatin1Char(' ') + chaves.value(i);
            if (mover) {
                arrastar(tela, alvo, alvo + QPointF(numero(2, 40), numero(3, 0)), Qt::LeftButton);
            } else {
                mouse(tela, QEvent::MouseButtonPress, alvo, Qt::LeftButton, Qt::LeftButton);
                mouse(tela, QEvent::MouseButtonRelease, alvo, Qt::LeftButton, Qt::NoButton);
            }
        }
    } else {
        detalhe = QStringLiteral(" (ação desconhecida)");
    }
    anotar(QStringLiteral("acao"), p.join(QLatin1Char(' ')) + detalhe);
}

}
