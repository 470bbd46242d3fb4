// As descrições de campo: números fixos dos tipos e o que cada construtor deixa pronto.
#include <QtTest>

#include "cadastros/campoform.h"

using namespace zarn;

// Each slot builds its own descriptions and reads their public fields directly. No server or
// widget takes part and no state passes between slots, so they can run in any order.
class TesteCampoForm : public QObject {
    Q_OBJECT
private slots:
    // Listas vindas do servidor guardam o tipo como número: os valores não mudam.
    void numerosDosTipos()
    {
        QCOMPARE(static_cast<int>(TipoCampo::Texto), 0);
        QCOMPARE(static_cast<int>(TipoCampo::Longo), 1);
        QCOMPARE(static_cast<int>(TipoCampo::Inteiro), 2);
        QCOMPARE(static_cast<int>(TipoCampo::Escolha), 3);
        QCOMPARE(static_cast<int>(TipoCampo::Booleano), 4);
        QCOMPARE(static_cast<int>(TipoCampo::Cor), 5);
        QCOMPARE(static_cast<int>(TipoCampo::Senha), 6);
        QCOMPARE(static_cast<int>(TipoCampo::Escala), 7);
        QCOMPARE(static_cast<int>(TipoCampo::Paleta), 8);
    }

    // Fixes the starting values of a description that no constructor function has touched: a text
    // field with no key, a range of 0 to 65535, a null valor and the five flags off.
    void padrao()
    {
        const CampoForm c;
        QCOMPARE(c.tipo, TipoCampo::Texto);
        QVERIFY(c.chave.isEmpty());
        QCOMPARE(c.tamanhoMaximo, 0);
        QCOMPARE(c.minimo, 0);
        QCOMPARE(c.maximo, 65535);
        QVERIFY(c.valor.isNull());
        QVERIFY(!c.obrigatorio && !c.anulavel && !c.semAparar && !c.semAsterisco && !c.maiusculo);
    }

    // Optional here means two separate flags: anulavel on and obrigatorio off. The range given by
    // the caller must still arrive unchanged.
    void inteiroOpcionalAceitaNaoInformado()
    {
        const CampoForm c = CampoForm::inteiroOpcional("vlan", "VLAN", 1, 4094);
        QCOMPARE(c.tipo, TipoCampo::Inteiro);
        QCOMPARE(c.minimo, 1);
        QCOMPARE(c.maximo, 4094);
        QVERIFY(c.anulavel);
        QVERIFY(!c.obrigatorio);
    }

    // The caller passes no range, so 0 and 100 have to come from the constructor and not from the
    // default maximum of 65535.
    void escalaSempreDeZeroACem()
    {
        const CampoForm c = CampoForm::escala("x", "X");
        QCOMPARE(c.minimo, 0);
        QCOMPARE(c.maximo, 100);
    }

    // Each color becomes a pair with the same text on both sides. Repeated colors are kept in
    // order: three entries with #ff0000 twice give three options, the first equal to the third.
    void paletaUmParPorCor()
    {
        QVERIFY(CampoForm::paleta("p", "P", {}).opcoes.isEmpty());
        const CampoForm c = CampoForm::paleta("p", "P", {"#ff0000", "#00ff00", "#ff0000"});
        QCOMPARE(c.opcoes.size(), 3);
        QCOMPARE(c.opcoes.at(0), std::make_pair(QString("#ff0000"), QString("#ff0000")));
        QCOMPARE(c.opcoes.at(2), c.opcoes.at(0));
    }

    // Só o de senha mexe em ajuda; nenhum mexe em valor, seção ou textoNenhum.
    void construtoresNaoInventamMembros()
    {
        // One description per constructor except senha, which is checked apart below because it
        // fills in ajuda.
        const QList<CampoForm> todos{CampoForm::texto("a", "A", true, 5),
                                     CampoForm::longo("a", "A", 5),
                                     CampoForm::inteiro("a", "A", true, 1, 9),
                                     CampoForm::escolha("a", "A", {{"x", "1"}}, true),
                                     CampoForm::booleano("a", "A"),
                                     CampoForm::cor("a", "A"),
                                     CampoForm::escala("a", "A"),
                                     CampoForm::paleta("a", "A", {"#000000"})};
        for (const CampoForm& c : todos) {
            QVERIFY(c.ajuda.isEmpty());
            QVERIFY(c.valor.isNull());
            QVERIFY(c.secao.isEmpty() && c.textoNenhum.isEmpty());
        }
        QCOMPARE(CampoForm::senha("s", "S", "dica").ajuda, QString("dica"));
        QVERIFY(CampoForm::senha("s", "S", {}).ajuda.isEmpty());
        // In an option the label comes first and the value second, so {"x", "1"} has to give "1"
        // as second.
        QCOMPARE(CampoForm::escolha("a", "A", {{"x", "1"}}, false).opcoes.first().second, QString("1"));
    }
};

// Runs with a QCoreApplication, without a graphical session, so no widget can be created in these
// tests.
QTEST_GUILESS_MAIN(TesteCampoForm)
#include "tst_campoform.moc"
