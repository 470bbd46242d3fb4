/*
 * Checks a metric card at three levels: the text, percentage and colour it reports, the pixels it
 * paints, and the points that its static function computes for the history line. The pixel tests
 * paint the card into an image of fixed size and read single positions, so they depend on that
 * size and on the margins of the bar and the line. A percentage of -1 stands for a card with no
 * percentage to show.
 */
#include "ficha/cartaometrica.h"

#include <QImage>
#include <QLocale>
#include <QtTest>

using namespace zarn;

namespace {

// O cartão pintado numa imagem do tamanho mínimo.
QImage pintar(CartaoMetrica& c)
{
    // The pixel positions read by the tests hold only for 200 x 118. With another size the bar and
    // the line would end elsewhere.
    c.resize(200, 118);
    QImage img(c.size(), QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is cleared before the card is painted on it.
    img.fill(Qt::transparent);
    // The flags leave out DrawChildren, so only what the card itself paints reaches the image.
    c.render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return img;
}

}

class TesteCartaoMetrica : public QObject {
    Q_OBJECT
private slots:
    // Expected texts such as "150.0 %" use a decimal point, which a machine with another default
    // locale might format as a comma.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void corDoNivel_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<bool>("temDado");
        QTest::addColumn<QString>("cor");
        QTest::newRow("90 crítico") << 90.0 << true << "#b91c1c";
        // Both limits belong to the higher level: 90 is critical and 89.99 is not, 70 is an alert
        // and 69.99 is not.
        QTest::newRow("89.99 alerta") << 89.99 << true << "#d97706";
        QTest::newRow("70 alerta") << 70.0 << true << "#d97706";
        QTest::newRow("69.99 bom") << 69.99 << true << "#16a34a";
        QTest::newRow("negativo bom") << -5.0 << true << "#16a34a";
        QTest::newRow("acima de 100") << 150.0 << true << "#b91c1c";
        // The value 95 would be critical, but the missing data flag wins and gives grey.
        QTest::newRow("sem dado") << 95.0 << false << "#9ca3af";
    }
    void corDoNivel()
    {
        QFETCH(double, valor);
        QFETCH(bool, temDado);
        QFETCH(QString, cor);
        CartaoMetrica c(QStringLiteral("CPU"), true, Tema::claro());
        c.definirPercentual(valor, temDado, {});
        QCOMPARE(c.corValor().name(), cor);
    }

    void textoEBarra()
    {
        CartaoMetrica c(QStringLiteral("CPU"), true, Tema::claro());
        QCOMPARE(c.textoValor(), QStringLiteral("—"));
        // Text and bar treat the range differently: the text keeps -2.5 and 150 as they are, while
        // the bar is limited to its track.
        c.definirPercentual(-2.5, true, {});
        QCOMPARE(c.textoValor(), QStringLiteral("-2.5 %"));
        c.definirPercentual(150, true, {});
        QCOMPARE(c.textoValor(), QStringLiteral("150.0 %"));
        c.definirPercentual(40, false, {});
        QCOMPARE(c.textoValor(), QStringLiteral("—"));
        QCOMPARE(c.percentual(), -1.0);
        c.definirPercentual(40, true, {});
        // A free text replaces the percentage set just before, so percentual() goes back to -1 and
        // the bar is left empty.
        c.definirValor(QStringLiteral("12 ms"), {}, QColor(Qt::blue));
        QCOMPARE(c.textoValor(), QStringLiteral("12 ms"));
        QCOMPARE(c.percentual(), -1.0);
    }

    // Barra cheia além de 100, vazia com negativo; o trilho fica.
    void pinturaDaBarra()
    {
        const Tema tema = Tema::claro();
        CartaoMetrica c(QStringLiteral("CPU"), true, tema);
        c.definirPercentual(150, true, {});
        QImage img = pintar(c);
        // A barra fica em y 48..54, de x 12 a 188.
        QCOMPARE(img.pixelColor(186, 51).name(), QStringLiteral("#b91c1c"));
        c.definirPercentual(-10, true, {});
        img = pintar(c);
        QCOMPARE(img.pixelColor(100, 51).name(), tema.fundo.name());
        // The track is 188 - 12 = 176 px wide, so 50 % fills 88 px and ends at x = 100. The
        // samples at 90 and 110 lie on either side of that edge.
        c.definirPercentual(50, true, {});
        img = pintar(c);
        QCOMPARE(img.pixelColor(90, 51).name(), QStringLiteral("#16a34a"));
        QCOMPARE(img.pixelColor(110, 51).name(), tema.fundo.name());
        c.definirValor(QStringLiteral("x"), {}, QColor(Qt::blue));
        img = pintar(c);
        QCOMPARE(img.pixelColor(90, 51).name(), tema.fundo.name());
    }

    void afinamento_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("pontos");
        QTest::newRow("0 sem linha") << 0 << 0;
        QTest::newRow("1 sem linha") << 1 << 0;
        QTest::newRow("2 de ponta a ponta") << 2 << 2;
        QTest::newRow("120 como estão") << 120 << 120;
        // Step 2 takes the indices 0, 2, ... 120, which are 61 points, and the newest value is
        // added once more at the end: 62.
        QTest::newRow("121 passo 2") << 121 << 62;
        QTest::newRow("10000 no máximo 121") << 10000 << 121;
    }
    void afinamento()
    {
        QFETCH(int, n);
        QFETCH(int, pontos);
        QList<double> h;
        for (int i = 0; i < n; ++i)
            h << double(i);
        const QList<QPointF> p = CartaoMetrica::pontosDaLinha(h, 200, 118);
        QCOMPARE(p.size(), pontos);
        if (pontos == 0)
            return;
        // The line keeps 15 px free on each side: 15 on the left and 200 - 15 = 185 on the right.
        QCOMPARE(p.first().x(), 15.0);
        QCOMPARE(p.last().x(), 185.0);
        // O mais novo é o mais alto: 40 px acima da base (118 - 15).
        QCOMPARE(p.last().y(), 103.0 - 40.0);
        QCOMPARE(p.first().y(), 103.0);
        // The last sample taken by the step is already the newest value, so the added end point
        // repeats its height.
        if (n == 121)
            QCOMPARE(p.at(p.size() - 2).y(), p.last().y());
    }

    void linhaConstanteNoMeio()
    {
        // Equal values have no range to scale by (5 - 5 = 0). The line then sits at half of its 40
        // px, at y = 103 - 20 = 83.
        const QList<QPointF> p = CartaoMetrica::pontosDaLinha({5, 5, 5}, 200, 118);
        QCOMPARE(p.size(), 3);
        for (const QPointF& pt : p)
            QCOMPARE(pt.y(), 103.0 - 20.0);
    }

    void historicoSemDadoEmCinza()
    {
        CartaoMetrica c(QStringLiteral("Memória"), true, Tema::escuroPadrao());
        // The history is still drawn when the current value is missing; only its colour changes to
        // that of "no data".
        c.definirPercentual(0, false, {1, 2, 3});
        const QImage img = pintar(c);
        // O ponto mais novo, em (185, 63), sai na cor do nível.
        QCOMPARE(img.pixelColor(185, 63).name(), QStringLiteral("#9ca3af"));
    }
};

QTEST_MAIN(TesteCartaoMetrica)
#include "tst_cartaometrica.moc"
