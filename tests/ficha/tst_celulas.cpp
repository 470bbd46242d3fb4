/*
 * Covers the table cells and the copy button of the device window. The numeric cell orders by a
 * value kept apart from its text, the text cell orders without regard to case, and both are tried
 * directly and through a real table sort. The button puts a value on the clipboard, shows a
 * confirmation for a while and then restores its own text, so those tests run on real time. They
 * overwrite the clipboard of the session.
 */
#include "ficha/botaocopiar.h"
#include "ficha/itemnumerico.h"
#include "ficha/itemtexto.h"
#include "apoio/textovisto.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace zarn;
using namespace zarn::teste;

namespace {

// Textos da primeira coluna de uma tabela, de cima para baixo.
QStringList coluna(const QTableWidget& t)
{
    // Reads the items by their current row, so after a sort the list shows the new order. Every
    // row needs an item in column 0, since item() returns null for an empty cell.
    QStringList r;
    for (int i = 0; i < t.rowCount(); ++i)
        r << t.item(i, 0)->text();
    return r;
}

}

class TesteCelulas : public QObject {
    Q_OBJECT
private slots:
    void numericoComparaPorValor_data()
    {
        QTest::addColumn<QString>("textoA");
        QTest::addColumn<double>("valorA");
        QTest::addColumn<QString>("textoB");
        QTest::addColumn<double>("valorB");
        QTest::addColumn<bool>("aMenor");
        QTest::addColumn<bool>("bMenor");
        QTest::newRow("9 antes de 10, ao contrário do texto") << "9 ms" << 9.0 << "10 ms" << 10.0 << true << false;
        // Neither cell is less than the other although the texts differ, so equal values count as
        // equal in a sort.
        QTest::newRow("iguais: nenhum é menor") << "5" << 5.0 << "5,0" << 5.0 << false << false;
        QTest::newRow("traço mostrado, valor manda") << "—" << -1.0 << "1 kbps" << 1000.0 << true << false;
        // By value -20 is below -3. As text, "-20" also comes before "-3", so this row checks the
        // sign and not the difference from text order.
        QTest::newRow("negativos") << "-3" << -3.0 << "-20" << -20.0 << false << true;
    }
    void numericoComparaPorValor()
    {
        QFETCH(QString, textoA);
        QFETCH(double, valorA);
        QFETCH(QString, textoB);
        QFETCH(double, valorB);
        QFETCH(bool, aMenor);
        QFETCH(bool, bMenor);
        const ItemNumerico a(textoA, valorA);
        const ItemNumerico b(textoB, valorB);
        QCOMPARE(a < b, aMenor);
        QCOMPARE(b < a, bMenor);
    }

    void numericoContraCelulaComumUsaTexto()
    {
        const ItemNumerico n(QStringLiteral("10"), 10);
        // A plain cell carries no separate number, so the comparison falls back to the texts of
        // both cells.
        const QTableWidgetItem comum(QStringLiteral("9"));
        // "10" < "9" como texto, embora 10 > 9.
        QVERIFY(n < comum);
        QCOMPARE(n.type(), int(QTableWidgetItem::Type));
    }

    void numericoOrdenaColunaEGuardaAlinhamento()
    {
        QTableWidget t(3, 1);
        t.setItem(0, 0, new ItemNumerico(QStringLiteral("10 ms"), 10));
        t.setItem(1, 0, new ItemNumerico(QStringLiteral("9 ms"), 9));
        // The dash has no number to show, and a huge value places it last in ascending order. The
        // table owns the items from here on.
        t.setItem(2, 0, new ItemNumerico(QStringLiteral("—"), 1e300));
        t.sortItems(0, Qt::AscendingOrder);
        QCOMPARE(coluna(t), (QStringList{"9 ms", "10 ms", "—"}));
        QTableWidgetItem* item = t.item(0, 0);
        // Changing the text must not lose the alignment, which is stored as data of the item.
        item->setText(QStringLiteral("novo"));
        QCOMPARE(item->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        // AlignRight is 2 and AlignVCenter is 128, which together give 130.
        QCOMPARE(item->data(Qt::TextAlignmentRole).toInt(), 130);
    }

    void textoOrdenaSemCaixa()
    {
        QTableWidget t(3, 1);
        t.setItem(0, 0, new ItemTexto(QStringLiteral("beta")));
        t.setItem(1, 0, new ItemTexto(QStringLiteral("Alfa")));
        t.setItem(2, 0, new ItemTexto(QStringLiteral("gama")));
        t.sortItems(0, Qt::AscendingOrder);
        QCOMPARE(coluna(t), (QStringList{"Alfa", "beta", "gama"}));
        t.sortItems(0, Qt::DescendingOrder);
        QCOMPARE(coluna(t), (QStringList{"gama", "beta", "Alfa"}));
        // Texts that differ only in case are equal for the order, so neither "ABC" nor "abc" comes
        // first.
        QVERIFY(!(ItemTexto(QStringLiteral("ABC")) < ItemTexto(QStringLiteral("abc"))));
    }

    void botaoCopiarAparencia()
    {
        QWidget pai;
        // The shown text and the copied value are separate arguments: the button shows the address
        // with "/24", but the tooltip names the value without it.
        QPushButton* b = criarBotaoCopiar(QStringLiteral("10.0.0.1/24"), QStringLiteral("10.0.0.1"), &pai);
        QCOMPARE(b->parent(), &pai);
        QCOMPARE(b->objectName(), QStringLiteral("botaoCopiar"));
        QVERIFY(b->isFlat());
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(b->toolTip(), QStringLiteral("Clique para copiar 10.0.0.1"));
        QCOMPARE(b->text(), QStringLiteral("10.0.0.1/24"));
        // Um valor do servidor que parece HTML aparece na dica como é.
        QPushButton* html = criarBotaoCopiar(QStringLiteral("x"), HTML_DO_SERVIDOR, &pai);
        QCOMPARE(dicaComoAparece(html->toolTip()), QStringLiteral("Clique para copiar ") + HTML_DO_SERVIDOR);
    }

    // Dois cliques seguidos: copia as duas vezes e o texto volta uma vez só no
    // fim, cerca de 900 ms depois do segundo clique.
    void botaoCopiarConfirmaEVolta()
    {
        QWidget pai;
        QPushButton* b = criarBotaoCopiar(QStringLiteral("AA:BB"), QStringLiteral("aa:bb"), &pai);
        QClipboard* area = QGuiApplication::clipboard();
        area->setText(QStringLiteral("outro"));
        b->click();
        QCOMPARE(area->text(), QStringLiteral("aa:bb"));
        QCOMPARE(b->text(), QStringLiteral("copiado!"));
        QTest::qWait(500);
        // Another text is put on the clipboard so that the check after the second click can't pass
        // on what the first click left there.
        area->setText(QStringLiteral("outro"));
        b->click();
        QElapsedTimer relogio;
        relogio.start();
        QCOMPARE(area->text(), QStringLiteral("aa:bb"));
        // A volta do primeiro clique já passou e não mudou nada que importe.
        QTRY_COMPARE_WITH_TIMEOUT(b->text(), QStringLiteral("AA:BB"), 3000);
        // The clock started after the second click, so this rules out a confirmation that vanished
        // at once.
        QVERIFY(relogio.elapsed() >= 300);
        // Waits longer than a full confirmation, so that any return still scheduled would have run
        // before the last check.
        QTest::qWait(MS_CONFIRMACAO_COPIA + 100);
        QCOMPARE(b->text(), QStringLiteral("AA:BB"));
    }

    void botaoCopiarSomeSemEfeitoPendente()
    {
        auto* pai = new QWidget;
        QPushButton* b = criarBotaoCopiar(QStringLiteral("x"), QStringLiteral("x"), pai);
        b->click();
        delete pai; // a volta agendada morre com o botão
        // There is nothing to compare: the test passes if the event loop runs beyond the
        // confirmation time without touching the deleted button.
        QTest::qWait(MS_CONFIRMACAO_COPIA + 100);
    }
};

QTEST_MAIN(TesteCelulas)
#include "tst_celulas.moc"
