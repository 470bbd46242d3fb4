// A pergunta do religar: os botões com os nomes das pontas e a ponta que
// devolve em cada saída.
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "dialogos/dialogoreligarenlace.h"
#include "nucleo/mapa.h"
#include "nucleo/tema.h"

using namespace zarn;

namespace {

// Builds a Mapa with one No per key, named after it: the key "d1" gets the name "nome de d1". An
// empty list gives a map with no nodes.
Mapa mapaCom(const QStringList& chaves)
{
    Mapa m;
    for (const QString& c : chaves) {
        No n;
        n.chave = c;
        n.nome = QStringLiteral("nome de %1").arg(c);
        m.nos.append(n);
    }
    // Runs after the last append, so the index covers the complete node list.
    m.indexar();
    return m;
}

Enlace enlace(const QString& origem, const QString& destino)
{
    Enlace e;
    e.codigo = 9;
    e.origem = origem;
    e.destino = destino;
    return e;
}

// The texts follow the order of the dialog's child objects, not their place on screen. oferece()
// pins that order, and devolve() relies on it when it clicks a button by index.
QStringList textosDosBotoes(QDialog* d)
{
    QStringList r;
    for (auto* b : d->findChildren<QPushButton*>())
        r << b->text();
    return r;
}

}

class TesteDialogoReligarEnlace : public QObject {
    Q_OBJECT
    Tema tema = Tema::escuroPadrao();

private slots:
    void oferece_data()
    {
        QTest::addColumn<QStringList>("noMapa");
        QTest::addColumn<QStringList>("botoes");
        QTest::newRow("as duas pontas")
            << QStringList{"d1", "d2"} << QStringList{"Sai “nome de d1”", "Sai “nome de d2”", "Cancelar"};
        // The link still runs from d1 to d2, but d1 has no node to take a name from. Its button
        // shows “?” and stays in first place.
        QTest::newRow("origem fora do mapa") << QStringList{"d2"} << QStringList{"Sai “?”", "Sai “nome de d2”", "Cancelar"};
        QTest::newRow("mapa vazio") << QStringList{} << QStringList{"Sai “?”", "Sai “?”", "Cancelar"};
    }
    void oferece()
    {
        QFETCH(QStringList, noMapa);
        QFETCH(QStringList, botoes);
        DialogoReligarEnlace d(mapaCom(noMapa), enlace("d1", "d2"), tema);
        QCOMPARE(d.windowTitle(), QStringLiteral("Religar enlace"));
        QCOMPARE(d.objectName(), QStringLiteral("religarEnlace"));
        QCOMPARE(textosDosBotoes(&d), botoes);
        QStringList rotulos;
        for (auto* l : d.findChildren<QLabel*>())
            rotulos << l->text();
        QCOMPARE(rotulos, (QStringList{"Qual equipamento SAI do enlace?",
                                       "O outro fica onde está, e o histórico de consumo é preservado."}));
        // With no exit taken yet the answer is the empty string, the same value that Cancelar and
        // Esc leave behind.
        QCOMPARE(d.pontaQueSai(), QString());
    }

    // saida: o índice do botão clicado, ou -1 para o Esc.
    void devolve_data()
    {
        QTest::addColumn<int>("saida");
        QTest::addColumn<int>("resultado");
        QTest::addColumn<QString>("ponta");
        // The indices match the button order pinned by oferece(): 0 is origem, 1 is destino, 2 is
        // Cancelar. The expected answer is the role, "origem" or "destino", not a key such as
        // "d1".
        QTest::newRow("sai a origem") << 0 << int(QDialog::Accepted) << "origem";
        QTest::newRow("sai o destino") << 1 << int(QDialog::Accepted) << "destino";
        QTest::newRow("Cancelar") << 2 << int(QDialog::Rejected) << "";
        QTest::newRow("Esc") << -1 << int(QDialog::Rejected) << "";
    }
    void devolve()
    {
        QFETCH(int, saida);
        QFETCH(int, resultado);
        QFETCH(QString, ponta);
        DialogoReligarEnlace d(mapaCom({"d1", "d2"}), enlace("d1", "d2"), tema);
        d.show();
        // The spy has to be connected before the click or key press, because finished() is emitted
        // while that call is still running.
        QSignalSpy terminou(&d, &QDialog::finished);
        if (saida < 0)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            d.findChildren<QPushButton*>().at(saida)->click();
        QCOMPARE(terminou.count(), 1);
        QCOMPARE(terminou.first().at(0).toInt(), resultado);
        // The dialog lives on the stack, so its answer can still be read after it has closed.
        QCOMPARE(d.pontaQueSai(), ponta);
        QVERIFY(!d.isVisible());
    }
};

QTEST_MAIN(TesteDialogoReligarEnlace)
#include "tst_dialogoreligarenlace.moc"
