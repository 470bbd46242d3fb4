// O layout em fluxo: onde cada item cai, quando a linha quebra e quanto
// de altura a largura dada pede.
#include <QPointer>
#include <QSpacerItem>
#include <QtTest>

#include "nucleo/layoutfluxo.h"

using namespace zarn;

namespace {

// Widget de tamanho preferido fixo, para as contas darem números redondos.
class Caixa : public QWidget {
public:
    // The parent owns each box, so the QWidget on a test's stack frees them all when the test
    // ends.
    Caixa(QSize tam, QWidget* pai)
        : QWidget(pai)
        , m_tam(tam)
    {
    }
    QSize sizeHint() const override { return m_tam; }
    // Half the preferred size, so the two cannot be confused in a result: a 100x20 box has a 50x10
    // minimum, and only the minimum size test should show the halves.
    QSize minimumSizeHint() const override { return m_tam / 2; }

private:
    QSize m_tam;
};

// Como a barra do mapa monta o seu: espaços 6/4 e margens 6/4/6/4.
LayoutFluxo* novoLayout(QWidget* w)
{
    // Passing the widget to the constructor also installs the layout on it, which
    // widgetPedeAlturaPelaLargura checks through w.layout().
    auto* l = new LayoutFluxo(w, 6, 4);
    l->setContentsMargins(6, 4, 6, 4);
    return l;
}

// Itens num texto: "100x20" widget, "o100x20" widget oculto, "e14" vão fixo.
QList<Caixa*> montar(QWidget* w, LayoutFluxo* l, const QStringList& itens)
{
    // Holds the widgets only, hidden ones included, in the order of the texts. Gaps add no entry,
    // so index i here matches index i of the expected rectangles even when the layout has more
    // items.
    QList<Caixa*> caixas;
    for (const QString& t : itens) {
        if (t.startsWith('e')) {
            l->adicionarEspaco(t.mid(1).toInt());
            continue;
        }
        const bool oculto = t.startsWith('o');
        const QStringList wh = (oculto ? t.mid(1) : t).split('x');
        // A widget text needs both numbers around the 'x', since at(1) has no fallback. The 'o' is
        // cut off before the split, otherwise "o100" would convert to 0.
        auto* c = new Caixa(QSize(wh.at(0).toInt(), wh.at(1).toInt()), w);
        // The parent is never shown in these tests, so no box is really visible. Only this
        // explicit hide separates a hidden box from the others.
        if (oculto)
            c->hide();
        l->addWidget(c);
        caixas << c;
    }
    return caixas;
}

// A marker no row can produce for a placed box, as the margins put the first one at x = 6, y = 4.
// A box still holding it was never given a geometry.
const QRect NAO_POSTO(-1, -1, 0, 0);

}

// QtTest runs each test once per row of the _data slot with the same name. Every test builds its
// own parent and layout, so nothing carries over between rows.
class TesteLayoutFluxo : public QObject {
    Q_OBJECT

private slots:
    void posicoes_data()
    {
        QTest::addColumn<QStringList>("itens");
        QTest::addColumn<int>("largura");
        QTest::addColumn<QList<QRect>>("esperado"); // um por widget; NAO_POSTO para oculto
        QTest::addColumn<int>("altura");

        const QStringList tres{"100x20", "100x20", "100x20"};
        // The right limit is 300 - 6 = 294. The third box would span 218 to 318, so it goes to x =
        // 6, y = 4 + 20 + 4 = 28, and the height is 28 + 20 + 4 = 52.
        QTest::newRow("três em 300: o terceiro quebra")
            << tres << 300 << QList<QRect>{{6, 4, 100, 20}, {112, 4, 100, 20}, {6, 28, 100, 20}} << 52;
        QTest::newRow("três em 330 cabem")
            << tres << 330 << QList<QRect>{{6, 4, 100, 20}, {112, 4, 100, 20}, {218, 4, 100, 20}} << 28;
        // 218 + 100 = 318 = limite: a borda direita é exclusiva.
        QTest::newRow("termina exatamente na margem")
            << tres << 324 << QList<QRect>{{6, 4, 100, 20}, {112, 4, 100, 20}, {218, 4, 100, 20}} << 28;
        QTest::newRow("um pixel a menos quebra")
            << tres << 323 << QList<QRect>{{6, 4, 100, 20}, {112, 4, 100, 20}, {6, 28, 100, 20}} << 52;
        QTest::newRow("cada um na sua linha")
            << tres << 150
            << QList<QRect>{{6, 4, 100, 20}, {6, 28, 100, 20}, {6, 52, 100, 20}} << 76;
        // The row is 30 high, so the 20 high box moves down by (30 - 20) / 2 = 5, from y = 4 to 9.
        QTest::newRow("alturas 20 e 30: centrado na linha")
            << QStringList{"100x20", "100x30"} << 300 << QList<QRect>{{6, 9, 100, 20}, {112, 4, 100, 30}} << 38;
        QTest::newRow("linha alta empurra a seguinte")
            << QStringList{"100x30", "100x20", "100x20"} << 300
            << QList<QRect>{{6, 4, 100, 30}, {112, 9, 100, 20}, {6, 38, 100, 20}} << 62;
        // The gap counts as an item with its own spacing: 6 + 100 + 6 = 112, then 112 + 14 + 6 =
        // 132 for the second box.
        QTest::newRow("vão no meio da linha")
            << QStringList{"100x20", "e14", "100x20"} << 300 << QList<QRect>{{6, 4, 100, 20}, {132, 4, 100, 20}}
            << 28;
        QTest::newRow("vão no começo é ignorado")
            << QStringList{"e14", "100x20", "100x20"} << 300 << QList<QRect>{{6, 4, 100, 20}, {112, 4, 100, 20}}
            << 28;
        // x = 284 e 284 + 14 > 294: o vão não abre linha nem empurra o seguinte.
        QTest::newRow("vão que quebraria some")
            << QStringList{"100x20", "100x20", "60x20", "e14", "100x20"} << 300
            << QList<QRect>{{6, 4, 100, 20}, {112, 4, 100, 20}, {218, 4, 60, 20}, {6, 28, 100, 20}} << 52;
        QTest::newRow("vão na segunda linha")
            << QStringList{"100x20", "100x20", "100x20", "e14", "100x20"} << 300
            << QList<QRect>{{6, 4, 100, 20}, {112, 4, 100, 20}, {6, 28, 100, 20}, {132, 28, 100, 20}} << 52;
        QTest::newRow("vão depois de ocultos no começo é ignorado")
            << QStringList{"o100x20", "e14", "100x20"} << 300 << QList<QRect>{NAO_POSTO, {6, 4, 100, 20}} << 28;
        QTest::newRow("oculto não ocupa lugar nem quebra")
            << QStringList{"100x20", "o100x20", "100x20", "o100x20"} << 300
            << QList<QRect>{{6, 4, 100, 20}, NAO_POSTO, {112, 4, 100, 20}, NAO_POSTO} << 28;
        // A first box in a row is placed even when it passes the limit of 294. Breaking before it
        // would gain no room.
        QTest::newRow("largo demais fica sozinho e transborda")
            << QStringList{"400x20", "100x20"} << 300 << QList<QRect>{{6, 4, 400, 20}, {6, 28, 100, 20}} << 52;
        QTest::newRow("largo demais depois de outro desce")
            << QStringList{"100x20", "400x20"} << 300 << QList<QRect>{{6, 4, 100, 20}, {6, 28, 400, 20}} << 52;
        // With nothing to place, only the top and bottom margins remain: 4 + 4 = 8.
        QTest::newRow("vazio") << QStringList{} << 300 << QList<QRect>{} << 8;
        QTest::newRow("só vão") << QStringList{"e14"} << 300 << QList<QRect>{} << 8;
    }
    void posicoes()
    {
        QFETCH(QStringList, itens);
        QFETCH(int, largura);
        QFETCH(QList<QRect>, esperado);
        QFETCH(int, altura);

        QWidget w;
        auto* l = novoLayout(&w);
        const QList<Caixa*> caixas = montar(&w, l, itens);
        QCOMPARE(caixas.size(), esperado.size());
        // Must come before measuring, so that any geometry set by heightForWidth shows up as a
        // difference from the marker.
        for (Caixa* c : caixas)
            c->setGeometry(NAO_POSTO);

        QCOMPARE(l->heightForWidth(largura), altura);
        // Medir não mexe em nada.
        for (Caixa* c : caixas)
            QCOMPARE(c->geometry(), NAO_POSTO);

        // The same width as in the measurement, so the height promised and the positions applied
        // come from the same row breaks.
        l->setGeometry(QRect(0, 0, largura, altura));
        for (int i = 0; i < caixas.size(); ++i)
            QCOMPARE(caixas.at(i)->geometry(), esperado.at(i));
    }

    void deslocadoPeloRetangulo()
    {
        // A origem do retângulo conta; a altura devolvida é a partir do topo dele.
        QWidget w;
        auto* l = novoLayout(&w);
        const auto caixas = montar(&w, l, {"100x20", "100x20", "100x20"});
        // The false asks for real placement, as the next check reads the geometry. The rectangle's
        // height of 0 does not limit the rows. The third box lands at 10 + 6 = 16 and 50 + 28 =
        // 78.
        QCOMPARE(l->distribuir(QRect(10, 50, 300, 0), false), 52);
        QCOMPARE(caixas.at(2)->geometry(), QRect(16, 78, 100, 20));
    }

    void tamanhos_data()
    {
        QTest::addColumn<QStringList>("itens");
        QTest::addColumn<QSize>("sugerido");
        // The minimum is the largest item minimum plus the margins, not a sum, because items can
        // stack in rows: 50 + 12 = 62 wide and 10 + 8 = 18 high for three boxes.
        QTest::addColumn<QSize>("minimo");
        // Espaço contado também depois do último.
        QTest::newRow("três") << QStringList{"100x20", "100x20", "100x20"} << QSize(330, 28) << QSize(62, 18);
        // Preferred width: 12 of margins + (100 + 6) + (14 + 6) + (80 + 6) = 224. The tallest item
        // gives 30 + 8 = 38.
        QTest::newRow("com vão") << QStringList{"100x20", "e14", "80x30"} << QSize(224, 38) << QSize(62, 23);
        // O oculto fica fora da sugestão, mas entra no mínimo (com o mínimo que o Qt dá a ele).
        QTest::newRow("oculto") << QStringList{"o100x20"} << QSize(12, 8) << QSize(12, 8);
        // The minimum of 11x7 is one less than the margins each way, which is what a default QSize
        // of -1x-1 plus 12x8 gives. A hidden item already raises it to 12x8.
        QTest::newRow("vazio") << QStringList{} << QSize(12, 8) << QSize(11, 7);
    }
    void tamanhos()
    {
        QFETCH(QStringList, itens);
        QFETCH(QSize, sugerido);
        QFETCH(QSize, minimo);
        QWidget w;
        auto* l = novoLayout(&w);
        montar(&w, l, itens);
        QCOMPARE(l->sizeHint(), sugerido);
        QCOMPARE(l->minimumSize(), minimo);
        QCOMPARE(l->expandingDirections(), Qt::Orientations());
        QVERIFY(l->hasHeightForWidth());
    }

    void widgetPedeAlturaPelaLargura()
    {
        // O widget que tem o layout responde pela altura: é o que faz a barra crescer.
        QWidget w;
        auto* l = novoLayout(&w);
        montar(&w, l, {"100x20", "100x20", "100x20"});
        QCOMPARE(w.layout(), l);
        QVERIFY(w.hasHeightForWidth());
        QCOMPARE(w.heightForWidth(300), 52);
        QCOMPARE(w.heightForWidth(1000), 28);
    }

    void indicesForaDaFaixa()
    {
        QWidget w;
        auto* l = novoLayout(&w);
        montar(&w, l, {"100x20", "e14"});
        QCOMPARE(l->count(), 2);
        // QLayout's contract asks for null outside the range, since Qt walks a layout by raising
        // the index until it gets null.
        QVERIFY(l->itemAt(-1) == nullptr);
        QVERIFY(l->itemAt(2) == nullptr);
        QVERIFY(l->takeAt(-1) == nullptr);
        QVERIFY(l->takeAt(2) == nullptr);
        QCOMPARE(l->count(), 2);
        QVERIFY(l->itemAt(1)->spacerItem() != nullptr);
        QCOMPARE(l->itemAt(1)->sizeHint(), QSize(14, 0));
        QCOMPARE(l->itemAt(1)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(l->itemAt(1)->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);

        // takeAt hands the item over to the caller, hence the delete below. Deleting a widget's
        // item leaves the widget alive, still owned by w.
        QLayoutItem* tirado = l->takeAt(0);
        QVERIFY(tirado && tirado->widget());
        QCOMPARE(l->count(), 1);
        delete tirado;
    }

    void destruirLayoutPoupaOsWidgets()
    {
        QWidget w;
        auto* l = novoLayout(&w);
        const auto caixas = montar(&w, l, {"100x20", "e14", "50x20"});
        // QPointer turns null when its object is destroyed, so the check after the delete never
        // touches a dangling pointer.
        QPointer<Caixa> a = caixas.at(0), b = caixas.at(1);
        delete l;
        QVERIFY(a && b);
        QCOMPARE(a->parentWidget(), &w);
        QVERIFY(w.layout() == nullptr);
    }
};

// Creates the QApplication that widgets need. The moc include after it is required because the
// Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TesteLayoutFluxo)
#include "tst_layoutfluxo.moc"
