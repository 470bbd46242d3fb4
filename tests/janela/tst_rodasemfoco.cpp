// A roda do mouse sobre cada editor de cada tela, formulário e diálogo do
// programa, sem dar foco a nenhum: nenhum valor muda (o filtro é um só, da
// aplicação, e nenhuma tela pode esquecê-lo). Contra o servidor de
// demonstração, para as telas terem os dados de verdade.
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "administracao/dialogopolitica.h"
#include "apoio/apoiodemo.h"
#include "apoio/roda.h"
#include "cadastros/formulariogenerico.h"
#include "dialogos/dialogoaparenciaenlace.h"
#include "dialogos/dialogoaparenciano.h"
#include "dialogos/dialogoaparenciarede.h"
#include "dialogos/dialogocomando.h"
#include "dialogos/dialogoenlace.h"
#include "dialogos/dialogograficosanimacoes.h"
#include "dialogos/dialogoligarredes.h"
#include "dialogos/dialogoreligarenlace.h"
#include "ficha/janelaconsumo.h"
#include "janela/janelaprincipal.h"
#include "mapa/vistadasredes.h"

using namespace zarn;
using namespace zarn::teste;

// Nada mudou de valor nem ganhou foco; senão, o quê.
#define SEM_MUDANCA(lista)                                                \
    do {                                                                  \
        const QStringList mudancas_ = (lista);                            \
        QVERIFY2(mudancas_.isEmpty(), qPrintable(mudancas_.join(" | "))); \
    } while (false)

namespace {

// Espera as respostas que a tela pediu ao se mostrar.
void assentar()
{
    QTest::qWait(400);
}

// Roda sobre a tela que está à vista; devolve o que mudou, com o nome da tela.
QStringList rodarNaTela(QWidget* tela, const QString& nome, int* vistos)
{
    assentar();
    QStringList mudados;
    for (const QString& m : rodarSemFoco(tela, vistos))
        mudados << nome + QStringLiteral(": ") + m;
    return mudados;
}

// Clica o botão e, com o formulário modal que ele abre, roda e fecha.
QStringList rodarNoModalDe(QPushButton* botao, const QString& nome, int* vistos)
{
    QStringList mudados;
    bool abriu = false;
    QTimer relogio;
    relogio.setInterval(50);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        relogio.stop();
        abriu = true;
        mudados << rodarNaTela(modal, nome, vistos);
        modal->reject();
    });
    relogio.start();
    botao->click();
    // O clique volta quando o formulário fecha, ou antes, quando ele só abre
    // depois de uma resposta do servidor.
    if (!QTest::qWaitFor([&] { return abriu; }, 5000))
        mudados << nome + QStringLiteral(": nenhum formulário abriu");
    return mudados;
}

}

class TstRodaSemFoco : public QObject {
    Q_OBJECT
    DemoConectado m_demo;
    // O aviso de versão nova e outras caixas fecham sozinhos.
    RespondedorDeCaixas m_caixas;
    std::unique_ptr<JanelaPrincipal> m_janela;

private slots:
    void initTestCase()
    {
        instalarFiltroDeRoda();
        QVERIFY(m_demo.iniciar());
        m_janela = std::make_unique<JanelaPrincipal>(&m_demo.api);
        m_janela->resize(1280, 800);
        m_janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_janela.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!m_janela->ultimoMapa().nos.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_janela->abas()->count() > 3, 10000);
    }
    void cleanupTestCase() { m_janela.reset(); }

    // O formulário genérico com todo tipo de campo, alto a ponto de rolar.
    void formularioComTodoTipo()
    {
        QList<CampoForm> campos{CampoForm::texto("t", "Texto", false, 0),
                                CampoForm::longo("l", "Longo", 0),
                                CampoForm::inteiro("i", "Inteiro", false, 0, 100),
                                CampoForm::inteiroOpcional("o", "Opcional", 1, 4094),
                                CampoForm::escolha("e", "Escolha", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, false),
                                CampoForm::booleano("b", "Booleano"),
                                CampoForm::cor("c", "Cor"),
                                CampoForm::senha("s", "Senha", {}),
                                CampoForm::escala("x", "Escala"),
                                CampoForm::paleta("p", "Paleta", {"#ff0000", "#00ff00"})};
        campos[2].valor = 50;
        campos[4].valor = "2";
        campos[8].valor = 50;
        for (int i = 0; i < 30; ++i)
            campos << CampoForm::inteiro(QStringLiteral("n%1").arg(i), QStringLiteral("Número %1").arg(i), false, 0, 9);
        FormularioGenerico f("Todos os tipos", campos, Tema::escuroPadrao());
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        int vistos = 0;
        SEM_MUDANCA(rodarNaTela(&f, "formulário", &vistos));
        QCOMPARE(vistos, 3 + 30 + 1);  // os dois inteiros, a escolha e a barra, e os 30 de baixo
    }

    // Cada aba da janela e cada página de dentro dela (Configurações, Comunicação).
    void cadaAbaECadaPagina()
    {
        QTabWidget* abas = m_janela->abas();
        QStringList mudados;
        int vistos = 0;
        for (int i = 0; i < abas->count(); ++i) {
            abas->setCurrentIndex(i);
            mudados << rodarNaTela(abas->widget(i), abas->tabText(i), &vistos);
            for (QTabWidget* dentro : abas->widget(i)->findChildren<QTabWidget*>()) {
                for (int j = 0; j < dentro->count(); ++j) {
                    dentro->setCurrentIndex(j);
                    mudados << rodarNaTela(dentro->widget(j), abas->tabText(i) + " / " + dentro->tabText(j), &vistos);
                }
            }
        }
        SEM_MUDANCA(mudados);
        QVERIFY2(vistos > 10, qPrintable(QString::number(vistos)));
    }

    // Os formulários que os botões abrem.
    void formulariosDosBotoes_data()
    {
        QTest::addColumn<QString>("botao");
        for (const char* b : {"Novo dispositivo…", "Nova cidade…", "Novo objeto…", "Nova rede…", "Novo…",
                              "Novo usuário…", "Nova conta…", "Novo canal…", "Novo contato…"})
            QTest::newRow(b) << QString::fromUtf8(b);
    }
    void formulariosDosBotoes()
    {
        QFETCH(QString, botao);
        QTabWidget* abas = m_janela->abas();
        QPushButton* alvo = nullptr;
        // Mostra a aba (e a página de dentro) que tem o botão.
        for (int i = 0; i < abas->count() && !alvo; ++i) {
            QList<QTabWidget*> dentro = abas->widget(i)->findChildren<QTabWidget*>();
            for (QPushButton* b : abas->widget(i)->findChildren<QPushButton*>()) {
                if (b->text() != botao)
                    continue;
                abas->setCurrentIndex(i);
                for (QTabWidget* d : dentro) {
                    for (int j = 0; j < d->count(); ++j) {
                        if (d->widget(j)->isAncestorOf(b))
                            d->setCurrentIndex(j);
                    }
                }
                alvo = b;
                break;
            }
        }
        QVERIFY2(alvo, qPrintable(botao));
        QTRY_VERIFY(alvo->isVisible() && alvo->isEnabled());
        // A página carrega ao aparecer (a hierarquia, os campos dos níveis).
        QTest::qWait(1000);
        int vistos = 0;
        SEM_MUDANCA(rodarNoModalDe(alvo, botao, &vistos));
    }

    // Os diálogos dos elementos do mapa, a política da IA e a janela de consumo.
    void dialogos_data()
    {
        QTest::addColumn<QString>("qual");
        QTest::addColumn<bool>("temEditor");  // religar só tem botões de opção
        for (const char* d : {"aparência do nó", "aparência da rede", "aparência do enlace", "novo enlace",
                              "ligar redes", "gráficos e animações", "ping", "política", "consumo"})
            QTest::newRow(d) << QString::fromUtf8(d) << true;
        QTest::newRow("religar enlace") << "religar enlace" << false;
    }
    void dialogos()
    {
        QFETCH(QString, qual);
        QFETCH(bool, temEditor);
        const Mapa& mapa = m_janela->ultimoMapa();
        const Tema tema = m_janela->tema();
        ClienteApi* api = &m_demo.api;
        QList<No> dispositivos, redes;
        for (const No& n : mapa.nos) {
            if (!n.ehObjeto && !n.ehRede)
                dispositivos << n;
        }
        // As redes viram nós na vista "Todas as redes", como a tela do mapa as mostra.
        for (const No& n : montarVistaDasRedes(mapa, QStringLiteral("Sem rede")).nos) {
            if (n.ehRede && n.codigo > 0)
                redes << n;
        }
        QVERIFY(dispositivos.size() >= 2 && !mapa.enlaces.isEmpty());
        std::unique_ptr<QWidget> d;
        if (qual == "aparência do nó")
            d = std::make_unique<DialogoAparenciaNo>(api, dispositivos.first(), tema);
        else if (qual == "aparência da rede") {
            QVERIFY(!redes.isEmpty());
            d = std::make_unique<DialogoAparenciaRede>(api, redes.first(), tema);
        } else if (qual == "aparência do enlace")
            d = std::make_unique<DialogoAparenciaEnlace>(api, mapa, mapa.enlaces.first(), tema);
        else if (qual == "novo enlace")
            d = std::make_unique<DialogoEnlace>(api, mapa, dispositivos.at(0), dispositivos.at(1), tema);
        else if (qual == "religar enlace")
            d = std::make_unique<DialogoReligarEnlace>(mapa, mapa.enlaces.first(), tema);
        else if (qual == "ligar redes") {
            QVERIFY(redes.size() >= 2);
            d = std::make_unique<DialogoLigarRedes>(api, redes.at(0), redes.at(1), tema);
        } else if (qual == "gráficos e animações")
            d = std::make_unique<DialogoGraficosAnimacoes>(api, tema);
        else if (qual == "ping") {
            auto* c = new DialogoComando(api, "Pingar", "x", tema);
            c->setAttribute(Qt::WA_DeleteOnClose, false);
            c->pedirDestinoDoPing({{"dispositivo", dispositivos.first().codigo}, {"tipo", "PING"}});
            d.reset(c);
        } else if (qual == "política") {
            const RespostaDemo r = m_demo.get(QStringLiteral("/politicas_ia.php"));
            QVERIFY(r);
            const QJsonArray politicas = r->value("politicas").toArray();
            d = std::make_unique<DialogoPolitica>(politicas.isEmpty() ? QJsonObject{} : politicas.first().toObject(),
                                                  r->value("catalogos").toObject(), tema);
        } else {
            d = std::make_unique<JanelaConsumo>(api, mapa.enlaces.first(), QStringLiteral("Consumo"), tema);
        }
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        int vistos = 0;
        SEM_MUDANCA(rodarNaTela(d.get(), qual, &vistos));
        QCOMPARE(vistos > 0, temEditor);
    }
};

QTEST_MAIN(TstRodaSemFoco)
#include "tst_rodasemfoco.moc"
