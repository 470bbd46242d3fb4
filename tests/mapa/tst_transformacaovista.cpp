/*
 * Checks the arithmetic between map and screen coordinates, where a screen point is the map point
 * times the scale plus an offset. The tests cover the visible rectangle, zooming around a fixed
 * cursor and centring on a map point. Zooming and centring must both hold the scale between 0.2
 * and 3.0.
 */
#include <QtTest>

#include "mapa/transformacaovista.h"

using namespace zarn;

namespace {

// The tolerance is absolute and per axis, so it also works where the expected coordinate is zero,
// as a relative one would not.
bool perto(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

}

class TstTransformacaoVista : public QObject {
    Q_OBJECT
private slots:
    void visivel();
    void aproximadaMantemOPontoFixo_data();
    void aproximadaMantemOPontoFixo();
    void centrada_data();
    void centrada();
};

void TstTransformacaoVista::visivel()
{
    // Escala 2 com o mapa 100 px à direita e 40 abaixo: a tela de 800x600
    // mostra de (-50, -20) a (350, 280).
    const TransformacaoVista t(2.0, QPointF(100, 40));
    QCOMPARE(t.visivel(QSizeF(800, 600)), QRectF(-50, -20, 400, 300));
    QVERIFY(perto(t.paraTela(t.paraMundo(QPointF(13, 17))), QPointF(13, 17)));
    QVERIFY(perto(t.paraTela(QPointF(-50, -20)), QPointF(0, 0)));
}

void TstTransformacaoVista::aproximadaMantemOPontoFixo_data()
{
    QTest::addColumn<double>("escala");
    QTest::addColumn<double>("fator");
    QTest::addColumn<double>("escalaEsperada");
    QTest::newRow("aproxima") << 1.0 << 1.1 << 1.1;
    QTest::newRow("afasta") << 1.0 << 1 / 1.21 << 1 / 1.21;
    // Presa: o ponto fixo continua sobre o mesmo lugar do mapa.
    QTest::newRow("presa no máximo") << 2.9 << 1.5 << 3.0;
    QTest::newRow("presa no mínimo") << 0.25 << 0.5 << 0.2;
    QTest::newRow("já no máximo não anda") << 3.0 << 1.1 << 3.0;
}

void TstTransformacaoVista::aproximadaMantemOPontoFixo()
{
    QFETCH(double, escala);
    QFETCH(double, fator);
    QFETCH(double, escalaEsperada);
    const TransformacaoVista antes(escala, QPointF(-310.5, 72.25));
    const QPointF cursor(523, 211);
    // The offset has to follow the clamped scale. From 2.9 times 1.5 the scale stops at 3.0, not
    // 4.35, and x moves from -310.5 to 523 - 3 * (833.5 / 2.9), about -339.24; computed with 4.35,
    // the map would slide under the cursor.
    const TransformacaoVista depois = antes.aproximada(fator, cursor);
    QVERIFY(qFuzzyCompare(depois.escala(), escalaEsperada));
    QVERIFY(perto(depois.paraMundo(cursor), antes.paraMundo(cursor)));
}

void TstTransformacaoVista::centrada_data()
{
    QTest::addColumn<double>("escala");
    QTest::addColumn<double>("escalaEsperada");
    QTest::newRow("dentro da faixa") << 1.5 << 1.5;
    QTest::newRow("acima do máximo") << 7.0 << 3.0;
    QTest::newRow("abaixo do mínimo") << 0.01 << 0.2;
}

void TstTransformacaoVista::centrada()
{
    QFETCH(double, escala);
    QFETCH(double, escalaEsperada);
    const QSizeF tela(801, 600);
    const QPointF centro(1234.5, -88);
    const TransformacaoVista t = TransformacaoVista::centrada(centro, escala, tela);
    QCOMPARE(t.escala(), escalaEsperada);
    // The odd width of 801 puts the middle at 400.5, so rounding to whole pixels would fail here.
    QVERIFY(perto(t.paraTela(centro), QPointF(400.5, 300)));
    QVERIFY(perto(t.visivel(tela).center(), centro));
}

QTEST_APPLESS_MAIN(TstTransformacaoVista)
#include "tst_transformacaovista.moc"
