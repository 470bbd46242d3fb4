/*
 * Checks the rounded hexagon and the glyphs drawn for a network, both by geometry and by pixels.
 * The outline is read back from the QPainterPath into corners and cuts, then compared with
 * coordinates worked out by hand. Glyphs are painted on a transparent image and probed at points
 * given as multiples of the radius. The last tests tie the width reported for a horizontal band to
 * the same outline, so text cut to that width stays inside the shape.
 */
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include "mapa/formasrede.h"

using namespace zarn;

namespace {

// The lists run in parallel: linhas[k] is where corner k starts to bend, vertices[k] its sharp tip
// and fins[k] where the bend ends. linhas may hold one more entry, the closing line.
struct Contorno {
    QPointF inicio;
    QList<QPointF> linhas;   // destinos de cada lineTo
    QList<QPointF> vertices; // controles das curvas quadráticas
    QList<QPointF> fins;     // fins das curvas
};

// Desfaz a conversão quadrática -> cúbica do QPainterPath: c1 = p0 + 2/3 (v - p0).
Contorno ler(const QPainterPath& c)
{
    Contorno r;
    QPointF atual;
    for (int i = 0; i < c.elementCount(); ++i) {
        const QPainterPath::Element e = c.elementAt(i);
        if (e.isMoveTo()) {
            r.inicio = e;
            atual = e;
        } else if (e.isLineTo()) {
            r.linhas.append(e);
            atual = e;
        } else if (e.isCurveTo()) {
            const QPointF c1 = c.elementAt(i);
            const QPointF fim = c.elementAt(i + 2);
            // Undoes the 2/3 factor, so atual must still be the point before the curve. From (0,
            // 0) with the tip at (30, 0), c1 is (20, 0) and 20 * 1.5 gives back 30.
            r.vertices.append(atual + (c1 - atual) * 1.5);
            r.fins.append(fim);
            atual = fim;
            // A cubic takes three elements: the first control point, the second and the end.
            // Without the skip, the two data elements would be visited as if they were steps of
            // their own.
            i += 2;
        }
    }
    return r;
}

bool perto(const QPointF& a, const QPointF& b, double tol = 1e-6)
{
    return std::abs(a.x() - b.x()) < tol && std::abs(a.y() - b.y()) < tol;
}

double dist(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QImage glifo(const QString& id, double r)
{
    QImage img(160, 160, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; the probes for alpha 0 need a cleared background.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    pintarGlifo(p, 80, 80, r, id);
    return img;
}

int alfa(const QImage& img, double dx, double dy, double r)
{
    // The cast truncates to the pixel that holds the point: with r = 40, dy = -0.2627 gives 69.49,
    // so row 69. The scaled offset must stay within the 160-pixel image.
    return qAlpha(img.pixel(int(80 + dx * r), int(80 + dy * r)));
}

}

// Qt Test runs each slot that has a _data partner once per row of that table; QFETCH finds the
// columns by name, so names and types must match on both sides.
class TstFormasRede : public QObject {
    Q_OBJECT
private slots:
    void hexagonoPadrao();
    void cacheNaoMudaOContorno();
    void glifos_data();
    void glifos();
    void larguraDaCaneta_data();
    void larguraDaCaneta();
    void glifoPreservaOPintor();
    void larguraNaFaixaSegueOContorno_data();
    void larguraNaFaixaSegueOContorno();
    void larguraNaFaixaFicaComABordaMaisEstreita();
};

void TstFormasRede::hexagonoPadrao()
{
    const QPainterPath c = caminhoRede(QRectF(0, 0, 160, 100));
    const Contorno h = ler(c);
    // Começa no meio da aresta V5-V0.
    QVERIFY(perto(h.inicio, QPointF(19.2, 25)));
    // Tips clockwise from the top left, V0 to V5. The slanted sides take 0.24 of the width: 0.24 *
    // 160 = 38.4, and the start (19.2, 25) is halfway between (0, 50) and (38.4, 0).
    const QList<QPointF> v = {{38.4, 0}, {121.6, 0}, {160, 50}, {121.6, 100}, {38.4, 100}, {0, 50}};
    QCOMPARE(h.vertices.size(), 6);
    QCOMPARE(h.linhas.size(), 6 + 1); // seis cantos e o fechamento
    for (int k = 0; k < 6; ++k) {
        QVERIFY2(perto(h.vertices[k], v[k], 1e-4), qPrintable(QString::number(k)));
        // Cada canto corta 10 (0,1 do lado menor) para cada aresta.
        QVERIFY(std::abs(dist(h.linhas[k], v[k]) - 10) < 1e-6);
        QVERIFY(std::abs(dist(h.fins[k], v[k]) - 10) < 1e-6);
    }
    // Aresta de cima: de 38,4 a 121,6, com os cortes de 10.
    QVERIFY(perto(h.fins[0], QPointF(48.4, 0)));
    QVERIFY(perto(h.linhas[1], QPointF(111.6, 0)));
    QVERIFY(perto(h.linhas.last(), h.inicio));
    QVERIFY(c.contains(QPointF(80, 1)));
    QVERIFY(c.contains(QPointF(5, 50)));
    // Inside the bounding box but outside the shape: at y = 5 the left side is at x = 38.4 * 45 /
    // 50 = 34.56.
    QVERIFY(!c.contains(QPointF(10, 5)));
}

void TstFormasRede::cacheNaoMudaOContorno()
{
    const QPainterPath base = caminhoRede(QRectF(0, 0, 200, 80));
    const QPainterPath longe = caminhoRede(QRectF(1000, 300.5, 200, 80));
    QCOMPARE(longe.elementCount(), base.elementCount());
    for (int i = 0; i < base.elementCount(); ++i)
        QVERIFY(perto(QPointF(longe.elementAt(i)), QPointF(base.elementAt(i)) + QPointF(1000, 300.5)));
    // Outro tamanho não pode sair do mesmo registro.
    const Contorno outro = ler(caminhoRede(QRectF(1000, 300.5, 100, 80)));
    // Tip 2 is the right one: x = 1000 + 100 and y = 300.5 + 80 / 2. The cut below is 0.1 of the
    // smaller side, now 80, hence 8.
    QVERIFY(perto(outro.vertices[2], QPointF(1100, 340.5), 1e-4));
    QVERIFY(std::abs(dist(outro.fins[0], outro.vertices[0]) - 8) < 1e-6);
}

void TstFormasRede::glifos_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QPointF>("cheio");
    QTest::addColumn<QPointF>("vazio");
    // Pontos em múltiplos de R a partir do centro.
    QTest::newRow("GLOBO: paralelo") << "GLOBO" << QPointF(0, -0.5) << QPointF(0.15, 0.15);
    QTest::newRow("SWITCH: ponta da seta") << "SWITCH" << QPointF(0.6, -0.22) << QPointF(0, 0);
    QTest::newRow("ANEL: no de cima") << "ANEL" << QPointF(0, -0.8) << QPointF(0, 0);
    QTest::newRow("WIFI: ponto de baixo") << "WIFI" << QPointF(0, 0.75) << QPointF(0, 0.13);
    QTest::newRow("MALHA: linha D-E") << "MALHA" << QPointF(0, -0.2627) << QPointF(0, 0);
    QTest::newRow("MALHA: no do topo") << "MALHA" << QPointF(0, -0.85) << QPointF(0, 0);
    QTest::newRow("hub") << "HUB" << QPointF(0.15, 0.15) << QPointF(0, -0.5);
    QTest::newRow("hub: satelite") << "HUB" << QPointF(0.62, 0.75) << QPointF(0, -0.5);
    QTest::newRow("vazio vira hub") << "" << QPointF(0.15, 0.15) << QPointF(0, -0.5);
    // The two points are those of GLOBO swapped, so matching the id without regard to case would
    // fail both probes.
    QTest::newRow("minusculo vira hub") << "globo" << QPointF(0.15, 0.15) << QPointF(0, -0.5);
}

void TstFormasRede::glifos()
{
    QFETCH(QString, id);
    QFETCH(QPointF, cheio);
    QFETCH(QPointF, vazio);
    const double r = 40;
    const QImage img = glifo(id, r);
    QVERIFY2(alfa(img, cheio.x(), cheio.y(), r) > 200, qPrintable(QString::number(alfa(img, cheio.x(), cheio.y(), r))));
    QCOMPARE(alfa(img, vazio.x(), vazio.y(), r), 0);
    // Sempre branco a alfa 235 (mais onde dois traços se cruzam).
    const QColor c = img.pixelColor(int(80 + cheio.x() * r), int(80 + cheio.y() * r));
    QVERIFY(c.red() > 250 && c.green() > 250 && c.blue() > 250);
    QVERIFY(c.alpha() >= 233);
}

void TstFormasRede::larguraDaCaneta_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("largura");
    // A tenth of R would be 1.2 here, so the lower limit applies; the other rows are above it.
    QTest::newRow("R 12: minimo 1,5") << 12.0 << 1.5;
    QTest::newRow("R 26: 2,6") << 26.0 << 2.6;
    QTest::newRow("R 50: 5") << 50.0 << 5.0;
}

void TstFormasRede::larguraDaCaneta()
{
    QFETCH(double, r);
    QFETCH(double, largura);
    // A 0,7 R só o equador cruza a coluna perto do centro: a soma da cobertura
    // na coluna é a largura do traço.
    const QImage img = glifo(QStringLiteral("GLOBO"), r);
    const int x = int(80 + 0.7 * r);
    double soma = 0;
    // Keeps the sum to a short stretch around the equator, so other strokes of the globe stay out.
    // For R = 12 it is 3, rows 77 to 83. A fully covered pixel adds 1 and an edge pixel its
    // fraction.
    const int meia = int(0.3 * r);
    for (int y = 80 - meia; y <= 80 + meia; ++y)
        soma += qAlpha(img.pixel(x, y)) / 235.0;
    QVERIFY2(std::abs(soma - largura) < 0.15, qPrintable(QString::number(soma)));
}

void TstFormasRede::glifoPreservaOPintor()
{
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    const QPen caneta(Qt::red, 3, Qt::DotLine);
    p.setPen(caneta);
    p.setBrush(Qt::blue);
    // A transform other than the identity shows whether the glyph resets it instead of restoring
    // it.
    p.scale(2, 2);
    const QTransform antes = p.transform();
    for (const char* id : {"GLOBO", "SWITCH", "ANEL", "WIFI", "MALHA", "HUB"}) {
        pintarGlifo(p, 20, 20, 12, QString::fromLatin1(id));
        QCOMPARE(p.pen(), caneta);
        QCOMPARE(p.brush(), QBrush(Qt::blue));
        QCOMPARE(p.transform(), antes);
    }
}

void TstFormasRede::larguraNaFaixaSegueOContorno_data()
{
    QTest::addColumn<QRectF>("r");
    QTest::addColumn<double>("y");
    // Alturas longe dos cantos arredondados, onde a aresta é reta.
    QTest::newRow("linha do nome sob o glifo") << QRectF(0, 0, 160, 100) << 78.0 + 4.55;
    QTest::newRow("acima do meio") << QRectF(0, 0, 160, 100) << 30.0;
    QTest::newRow("deslocado e largo") << QRectF(1000, 300.5, 260, 80) << 300.5 + 0.78 * 80;
    QTest::newRow("estreito e alto") << QRectF(-50, -20, 90, 140) << -20 + 0.2 * 140;
}

void TstFormasRede::larguraNaFaixaSegueOContorno()
{
    // A largura tem de ser a do hexágono desenhado: um nome cortado nela não vaza.
    QFETCH(QRectF, r);
    QFETCH(double, y);
    const QPainterPath c = caminhoRede(r);
    // Equal edges make a band of zero height, so the result is the width at y alone. For 160 x 100
    // at y = 30 each side loses 38.4 * 20 / 50 = 15.36, leaving 129.28.
    const double l = larguraRedeNaFaixa(r, y, y);
    QVERIFY(l > 0.5 * r.width() && l < r.width());
    const double cx = r.center().x();
    // Half a unit inside and half a unit outside, on both sides, pin the width to the drawn edge.
    QVERIFY(c.contains(QPointF(cx - l / 2 + 0.5, y)));
    QVERIFY(c.contains(QPointF(cx + l / 2 - 0.5, y)));
    QVERIFY(!c.contains(QPointF(cx - l / 2 - 0.5, y)));
    QVERIFY(!c.contains(QPointF(cx + l / 2 + 0.5, y)));
}

void TstFormasRede::larguraNaFaixaFicaComABordaMaisEstreita()
{
    const QRectF r(0, 0, 160, 100);
    QCOMPARE(larguraRedeNaFaixa(r, 50, 50), 160.0);
    // Faixa que cruza o meio: manda a borda mais longe dele, em qualquer ordem.
    QCOMPARE(larguraRedeNaFaixa(r, 45, 90), larguraRedeNaFaixa(r, 90, 90));
    // 90 lies 40 from the middle and 45 only 5, so 90 decides: 160 - 2 * 38.4 * 40 / 50 = 98.56.
    QCOMPARE(larguraRedeNaFaixa(r, 90, 45), larguraRedeNaFaixa(r, 90, 90));
    // Fora da caixa vale a aresta de cima ou de baixo, nunca menos.
    QCOMPARE(larguraRedeNaFaixa(r, -30, 130), 160 * 0.52);
    // With no height, the distance from the middle cannot be divided by half the height; the width
    // must come out as 0, not NaN.
    QCOMPARE(larguraRedeNaFaixa(QRectF(0, 0, 160, 0), 0, 0), 0.0);
}

QTEST_MAIN(TstFormasRede)
#include "tst_formasrede.moc"
