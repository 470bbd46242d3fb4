// A janela principal abre uma janela de consumo por enlace e traz a aberta para a frente.
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include "apoio/apoioteste.h"
#include "ficha/janelaconsumo.h"
#include "janela/janelaprincipal.h"

using namespace zarn;
using zarn::teste::RespostaRoteirizada;
using zarn::teste::ServidorTeste;

// Checks that the main window holds at most one consumption window per link code. A map of two
// nodes is handed straight to aoReceberMapa, so that the title can name both ends; asking twice
// for link 5 must then leave one entry under that key. Closing the window has to drop the entry,
// and the same link can be opened again afterwards.
class TesteAberturaConsumo : public QObject {
    Q_OBJECT
    ServidorTeste* srv = nullptr;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName("Velmora");
        QCoreApplication::setApplicationName("Cliente");
    }
    void init()
    {
        QSettings().clear();
        srv = new ServidorTeste(this);
        QVERIFY(srv->iniciar());
        for (const char* rota : {"/mapa.php", "/estado.php", "/dispositivos.php", "/app/dashboard.php",
                                 "/app/alertas.php", "/app/tema.php", "/app/atualizacoes.php"})
            srv->roteirizar("*", rota, RespostaRoteirizada::json({{"ok", true}}));
        srv->roteirizar("GET", "/app/consumo_dados.php", RespostaRoteirizada::json({{"ok", true}}));
    }
    void cleanup()
    {
        delete srv;
        srv = nullptr;
    }

    void umaPorEnlace()
    {
        auto api = zarn::teste::entrarComPerfil(*srv, "OPERADOR", {"mapa/ver"});
        QVERIFY(api);
        JanelaPrincipal j(api.get());
        Mapa m;
        No a, b;
        a.chave = "1";
        a.codigo = 1;
        a.nome = "sw-a";
        b.chave = "2";
        b.codigo = 2;
        b.nome = "sw-b";
        m.nos = {a, b};
        // The index gives a node's position in m.nos, so these numbers must follow the order of
        // that list: key "1" is at 0 and key "2" at 1.
        m.indice.insert(a.chave, 0);
        m.indice.insert(b.chave, 1);
        j.aoReceberMapa(m);
        Enlace e;
        e.codigo = 5;
        e.origem = "1";
        e.destino = "2";
        e.if_nome = "ether1";
        srv->limparRequisicoes();
        j.abrirConsumo(e);
        j.abrirConsumo(e);
        QCOMPARE(j.consumos().size(), 1);
        JanelaConsumo* c = j.consumos().value(5);
        QVERIFY(c);
        QCOMPARE(c->windowTitle(), QStringLiteral("Consumo — sw-a ⇆ sw-b (ether1)"));
        QVERIFY(c->isVisible());
        // The request goes out through the event loop, hence the retrying comparison; clearing the
        // log before the two calls keeps earlier map traffic out of the count.
        QTRY_COMPARE(srv->contar("GET", "/app/consumo_dados.php"), 1);
        c->close();
        // The entry may vanish only after close() has returned, so the test polls instead of
        // comparing once.
        QTRY_COMPARE(j.consumos().size(), 0);
        j.abrirConsumo(e);
        QCOMPARE(j.consumos().size(), 1);
    }
};

QTEST_MAIN(TesteAberturaConsumo)
#include "tst_aberturaconsumo.moc"
