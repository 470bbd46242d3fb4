/*
 * Checks the map geometry functions against numbers worked out by hand: node size, centre and box,
 * the line between two nodes, the hit tests for nodes and links, and the placing of nodes that
 * have no position. Small builders make the nodes, links and maps in memory, and the tests compare
 * what the functions return with fixed values. Many cases rest on the default node of 150x54,
 * whose centre lies 75 to the right of and 27 below its x, y. Tests that look for links call
 * indexar once the nodes are in, while noEm and posicionarNovos run here on maps that were not
 * indexed.
 */
#include <QtTest>

#include "mapa/geometriamapa.h"

using namespace zarn;

namespace {

// With larg and alt left at 0 the node takes the default size, 150x54, so its centre is (x + 75, y
// + 27). The expected values of the tests below depend on this.
No dispositivo(const QString& chave, double x, double y, int larg = 0, int alt = 0)
{
    No n;
    n.chave = chave;
    n.x = x;
    n.y = y;
    n.larg = larg;
    n.alt = alt;
    // Marks the node as already placed: posicionarNovos then keeps its position, apart from the
    // limits, and measures the free space from it.
    n.temPosicao = true;
    return n;
}

// The ends are node keys, not pointers, so a link can name a node that the map does not hold;
// enlaceEmIgnoraPontaSemNo uses that.
Enlace enlace(int codigo, const QString& origem, const QString& destino)
{
    Enlace e;
    e.codigo = codigo;
    e.origem = origem;
    e.destino = destino;
    return e;
}

// Compares each axis with an absolute margin of 1e-9, enough to absorb the rounding left by
// normalising a direction and adding it back, as in 75 + 0.6 * 41.75.
bool perto(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

// Dois dispositivos 150x54 com centros em y 27: o enlace vai de x 75 a x 1075.
Mapa mapaDeUmEnlace()
{
    Mapa m;
    m.nos = {dispositivo("a", 0, 0), dispositivo("b", 1000, 0)};
    m.enlaces = {enlace(1, "a", "b")};
    // Comes after the nodes are filled in, because enlaceEm has to get from the keys in a link to
    // its nodes. A test that changes the node list has to index again before it looks for links.
    m.indexar();
    return m;
}

}

// Qt Test runs the private slots in turn; a slot with a _data twin runs once for each row of that
// twin, and QFETCH reads the columns by name and type, so both must match the addColumn calls.
class TstGeometriaMapa : public QObject {
    Q_OBJECT
private slots:
    void tamanhoPorTipo_data();
    void tamanhoPorTipo();
    void centroECaixa();
    void ptp_data();
    void ptp();
    void ptpDiagonalBateNaBordaMaisProxima();
    void noEmPegaODeCima();
    void noEmComFiltro();
    void noEmBordaInclusa_data();
    void noEmBordaInclusa();
    void tolerancia_data();
    void tolerancia();
    void enlaceEmEmpataNoPrimeiro();
    void enlaceEmIgnoraPontaSemNo();
    void enlaceEmCentrosIguais();
    void enlaceEmFiltroNasPontas();
    void enlaceEmMapaVazio();
    void posicionarAbaixoDosExistentes();
    void posicionarMapaSemPosicoes();
    void posicionarPrendeNosLimites();
};

// Rows for the fallback sizes: 150x54 for a device, 130x80 for an object and 160x100 for a
// network.
void TstGeometriaMapa::tamanhoPorTipo_data()
{
    QTest::addColumn<bool>("ehRede");
    QTest::addColumn<bool>("ehObjeto");
    QTest::addColumn<int>("larg");
    QTest::addColumn<int>("alt");
    QTest::addColumn<double>("largEsperada");
    QTest::addColumn<double>("altEsperada");
    QTest::newRow("dispositivo padrao") << false << false << 0 << 0 << 150.0 << 54.0;
    // A width of -5 counts as unset, just like 0, and falls back to 150, while the height of 70
    // given beside it is kept.
    QTest::newRow("cada medida cai sozinha") << false << false << -5 << 70 << 150.0 << 70.0;
    QTest::newRow("dispositivo com medidas") << false << false << 200 << 60 << 200.0 << 60.0;
    QTest::newRow("objeto padrao") << false << true << 0 << 0 << 130.0 << 80.0;
    QTest::newRow("rede padrao") << true << false << 0 << 0 << 160.0 << 100.0;
    // With both flags set the network size wins, so the network test has to come before the object
    // test.
    QTest::newRow("rede que tambem e objeto") << true << true << 0 << 0 << 160.0 << 100.0;
    QTest::newRow("rede com largura propria") << true << false << 90 << 0 << 90.0 << 100.0;
}

void TstGeometriaMapa::tamanhoPorTipo()
{
    QFETCH(bool, ehRede);
    QFETCH(bool, ehObjeto);
    QFETCH(int, larg);
    QFETCH(int, alt);
    No n;
    n.ehRede = ehRede;
    n.ehObjeto = ehObjeto;
    n.larg = larg;
    n.alt = alt;
    QFETCH(double, largEsperada);
    QFETCH(double, altEsperada);
    QCOMPARE(largNo(n), largEsperada);
    QCOMPARE(altNo(n), altEsperada);
    // O tamanho de reserva não é gravado de volta no nó.
    QCOMPARE(n.larg, larg);
}

// The position of a node is its top left corner, not its centre: 10 + 150 / 2 = 85 and 20 + 54 / 2
// = 47.
void TstGeometriaMapa::centroECaixa()
{
    const No n = dispositivo("a", 10, 20);
    QCOMPARE(centroNo(n), QPointF(85, 47));
    QCOMPARE(caixaNo(n), QRectF(10, 20, 150, 54));
}

// Each end of the line stops 8 units outside the box. Side by side that is 75 + 8 = 83 from the
// centre, so with centres at x 75 and 375 the line runs from 158 to 292, a gap of 134. In a column
// it is 27 + 8 = 35, so centres at y 27 and 227 give 62 to 192, a gap of 130.
void TstGeometriaMapa::ptp_data()
{
    QTest::addColumn<QPointF>("posB");
    QTest::addColumn<bool>("valida");
    QTest::addColumn<QPointF>("inicio");
    QTest::addColumn<QPointF>("fim");
    QTest::addColumn<double>("vao");
    QTest::addColumn<double>("angulo");
    // Centro de a em (75, 27).
    QTest::newRow("lado a lado, 300 entre centros")
        << QPointF(300, 0) << true << QPointF(158, 27) << QPointF(292, 27) << 134.0 << 0.0;
    // The angle is in radians and follows the direction from a to b, so swapping the sides gives
    // pi and not 0. As y grows downwards, the row with b below a gives pi / 2.
    QTest::newRow("invertido aponta para tras")
        << QPointF(-300, 0) << true << QPointF(-8, 27) << QPointF(-142, 27) << 134.0 << M_PI;
    QTest::newRow("em coluna usa a meia altura")
        << QPointF(0, 200) << true << QPointF(75, 62) << QPointF(75, 192) << 130.0 << M_PI / 2;
    // Centres this close give no usable direction, so the result is invalid and its points, gap
    // and angle stay at zero.
    QTest::newRow("centros a 0,5") << QPointF(0.5, 0) << false << QPointF() << QPointF() << 0.0 << 0.0;
    // 200 - 83 - 83 = 34: ainda cabe; 199 deixa 33.
    QTest::newRow("vao de 34 vale") << QPointF(200, 0) << true << QPointF(158, 27) << QPointF(192, 27) << 34.0
                                    << 0.0;
    QTest::newRow("vao de 33 nao vale") << QPointF(199, 0) << false << QPointF() << QPointF() << 0.0 << 0.0;
}

// An invalid result is compared in full as well, so the fields must hold zeros and not values left
// over from a calculation that was given up.
void TstGeometriaMapa::ptp()
{
    QFETCH(QPointF, posB);
    QFETCH(bool, valida);
    QFETCH(QPointF, inicio);
    QFETCH(QPointF, fim);
    QFETCH(double, vao);
    QFETCH(double, angulo);
    const GeoPtp g = geometriaPtp(dispositivo("a", 0, 0), dispositivo("b", posB.x(), posB.y()));
    QCOMPARE(g.valida, valida);
    QVERIFY2(perto(g.inicio, inicio), qPrintable(QStringLiteral("%1,%2").arg(g.inicio.x()).arg(g.inicio.y())));
    QVERIFY2(perto(g.fim, fim), qPrintable(QStringLiteral("%1,%2").arg(g.fim.x()).arg(g.fim.y())));
    QVERIFY(std::abs(g.vao - vao) < 1e-9);
    QVERIFY(std::abs(g.angulo - angulo) < 1e-9);
    if (!valida)
        QCOMPARE(g.direcao, QPointF());
}

// The centres are 300 and 400 apart, so the distance is 500 and the direction (0.6, 0.8). The
// nearer border is at 33.75; with the margin of 8 each end moves in by 41.75, which leaves a gap
// of 416.5.
void TstGeometriaMapa::ptpDiagonalBateNaBordaMaisProxima()
{
    // Diagonal 3-4-5: a borda de cima/baixo (27 / 0,8 = 33,75) vem antes da
    // lateral (75 / 0,6 = 125).
    const GeoPtp g = geometriaPtp(dispositivo("a", 0, 0), dispositivo("b", 300, 400));
    QVERIFY(g.valida);
    QVERIFY(perto(g.direcao, QPointF(0.6, 0.8)));
    QVERIFY(std::abs(g.vao - (500 - 2 * 41.75)) < 1e-9);
    QVERIFY(perto(g.inicio, QPointF(75 + 0.6 * 41.75, 27 + 0.8 * 41.75)));
}

// The boxes overlap: "baixo" covers x 0 to 150 and y 0 to 54, "cima" covers x 50 to 200 and y 20
// to 74. The point (60, 30) is in both, and the later node in the list wins, as the one on top.
// (10, 10) is only in "baixo".
void TstGeometriaMapa::noEmPegaODeCima()
{
    Mapa m;
    m.nos = {dispositivo("baixo", 0, 0), dispositivo("cima", 50, 20)};
    const No* n = noEm(m, QPointF(60, 30), {});
    QVERIFY(n);
    QCOMPARE(n->chave, QStringLiteral("cima"));
    QCOMPARE(noEm(m, QPointF(10, 10), {})->chave, QStringLiteral("baixo"));
    QCOMPARE(noEm(m, QPointF(500, 500), {}), nullptr);
}

// A rejected node does not block the point: the search goes on to the node beneath it, and gives
// null only when no node under the point passes the filter.
void TstGeometriaMapa::noEmComFiltro()
{
    Mapa m;
    m.nos = {dispositivo("baixo", 0, 0), dispositivo("cima", 50, 20)};
    auto semCima = [](const No& n) { return n.chave != QLatin1String("cima"); };
    QCOMPARE(noEm(m, QPointF(60, 30), semCima)->chave, QStringLiteral("baixo"));
    auto nenhum = [](const No&) { return false; };
    QCOMPARE(noEm(m, QPointF(60, 30), nenhum), nullptr);
}

void TstGeometriaMapa::noEmBordaInclusa_data()
{
    QTest::addColumn<QPointF>("ponto");
    QTest::addColumn<bool>("acha");
    QTest::newRow("canto de cima") << QPointF(100, 100) << true;
    QTest::newRow("borda direita") << QPointF(250, 120) << true;
    QTest::newRow("borda de baixo") << QPointF(120, 154) << true;
    QTest::newRow("canto de baixo") << QPointF(250, 154) << true;
    QTest::newRow("logo depois da direita") << QPointF(250.01, 120) << false;
    QTest::newRow("logo abaixo") << QPointF(120, 154.01) << false;
    QTest::newRow("logo antes da esquerda") << QPointF(99.99, 120) << false;
}

void TstGeometriaMapa::noEmBordaInclusa()
{
    QFETCH(QPointF, ponto);
    QFETCH(bool, acha);
    Mapa m;
    m.nos = {dispositivo("a", 100, 100)};
    QCOMPARE(noEm(m, ponto, {}) != nullptr, acha);
}

// The reach in map units is 10 / scale, or 18 / scale with the wide margin, and never more than
// 14. At scale 2 that gives 5 and 9; at scale 0.5 the plain 20 is cut to 14, and at scale 1 the
// wide 18 is cut too. A scale of zero or below, which cannot be divided by usefully, takes the
// limit of 14.
void TstGeometriaMapa::tolerancia_data()
{
    QTest::addColumn<double>("escala");
    QTest::addColumn<bool>("folgaLarga");
    QTest::addColumn<double>("distancia");
    QTest::addColumn<bool>("acha");
    QTest::newRow("escala 1, 9.9") << 1.0 << false << 9.9 << true;
    QTest::newRow("escala 1, 10") << 1.0 << false << 10.0 << true;
    QTest::newRow("escala 1, 10.1") << 1.0 << false << 10.1 << false;
    QTest::newRow("escala 2, 5") << 2.0 << false << 5.0 << true;
    QTest::newRow("escala 2, 5.1") << 2.0 << false << 5.1 << false;
    QTest::newRow("escala 0.5, 14") << 0.5 << false << 14.0 << true;
    QTest::newRow("escala 0.5, 14.1 (nao 20)") << 0.5 << false << 14.1 << false;
    QTest::newRow("folga larga, 14") << 1.0 << true << 14.0 << true;
    QTest::newRow("folga larga, 14.1 (nao 18)") << 1.0 << true << 14.1 << false;
    QTest::newRow("folga larga escala 2, 9") << 2.0 << true << 9.0 << true;
    QTest::newRow("folga larga escala 2, 9.1") << 2.0 << true << 9.1 << false;
    QTest::newRow("escala 0, 14") << 0.0 << false << 14.0 << true;
    QTest::newRow("escala 0, 14.1") << 0.0 << false << 14.1 << false;
    QTest::newRow("escala negativa, 14") << -3.0 << false << 14.0 << true;
}

void TstGeometriaMapa::tolerancia()
{
    QFETCH(double, escala);
    QFETCH(bool, folgaLarga);
    QFETCH(double, distancia);
    QFETCH(bool, acha);
    const Mapa m = mapaDeUmEnlace();
    // No meio do segmento e fora das pontas, medido até o centro mais próximo.
    QCOMPARE(enlaceEm(m, QPointF(500, 27 + distancia), escala, folgaLarga, {}) != nullptr, acha);
    // This point and the next lie on the line through both centres but past its ends. Measured to
    // the endless line the distance would be 0 and every row would hit, so these checks show that
    // the distance is taken to the end of the segment.
    QCOMPARE(enlaceEm(m, QPointF(75 - distancia, 27), escala, folgaLarga, {}) != nullptr, acha);
    QCOMPARE(enlaceEm(m, QPointF(1075 + distancia, 27), escala, folgaLarga, {}) != nullptr, acha);
}

// The point at y 37 is 10 away from both lines, right at the reach for scale 1. Link 1 comes
// before link 2 in the list and keeps the tie, so a later link must be strictly nearer to replace
// it. Link 9 stands first of all but is 190 away, so order alone does not decide.
void TstGeometriaMapa::enlaceEmEmpataNoPrimeiro()
{
    Mapa m;
    // Dois enlaces paralelos à mesma distância do ponto (y 27 e y 47).
    m.nos = {dispositivo("a", 0, 0), dispositivo("b", 1000, 0), dispositivo("c", 0, 20), dispositivo("d", 1000, 20),
             dispositivo("e", 0, 200), dispositivo("f", 1000, 200)};
    m.enlaces = {enlace(9, "e", "f"), enlace(1, "c", "d"), enlace(2, "a", "b")};
    m.indexar();
    const Enlace* e = enlaceEm(m, QPointF(500, 37), 1, false, {});
    QVERIFY(e);
    QCOMPARE(e->codigo, 1);
    // O mais próximo ganha, mesmo vindo depois.
    QCOMPARE(enlaceEm(m, QPointF(500, 30), 1, false, {})->codigo, 2);
}

// Each point sits exactly on the centre of the end that does exist. The null result shows that a
// link with a missing end is skipped, not reduced to a point at its known end.
void TstGeometriaMapa::enlaceEmIgnoraPontaSemNo()
{
    Mapa m = mapaDeUmEnlace();
    m.enlaces = {enlace(1, "a", "sumiu"), enlace(2, "sumiu", "b")};
    QCOMPARE(enlaceEm(m, QPointF(75, 27), 1, false, {}), nullptr);
    QCOMPARE(enlaceEm(m, QPointF(1075, 27), 1, false, {}), nullptr);
}

// Both centres are at (75, 27), so the segment has length zero and projecting onto it would divide
// 0 by 0. It has to act as a point: 9 away is a hit and 10.5 away is a miss with a reach of 10.
void TstGeometriaMapa::enlaceEmCentrosIguais()
{
    Mapa m;
    m.nos = {dispositivo("a", 0, 0), dispositivo("b", 0, 0)};
    m.enlaces = {enlace(1, "a", "b")};
    m.indexar();
    QVERIFY(enlaceEm(m, QPointF(75, 36), 1, false, {}));
    QCOMPARE(enlaceEm(m, QPointF(75, 37.5), 1, false, {}), nullptr);
}

void TstGeometriaMapa::enlaceEmFiltroNasPontas()
{
    const Mapa m = mapaDeUmEnlace();
    // Counts the calls to the filter. The map has a single link, so a count of 1 means that only
    // its origin was asked about.
    int testados = 0;
    auto rejeitaOrigem = [&](const No& n) {
        ++testados;
        return n.chave != QLatin1String("a");
    };
    QCOMPARE(enlaceEm(m, QPointF(500, 27), 1, false, rejeitaOrigem), nullptr);
    // O destino nem é consultado quando a origem falha.
    QCOMPARE(testados, 1);
    auto rejeitaDestino = [](const No& n) { return n.chave != QLatin1String("b"); };
    QCOMPARE(enlaceEm(m, QPointF(500, 27), 1, false, rejeitaDestino), nullptr);
    auto todos = [](const No&) { return true; };
    QVERIFY(enlaceEm(m, QPointF(500, 27), 1, false, todos));
}

// A node under the point is not enough: with no links in the map the result is null.
void TstGeometriaMapa::enlaceEmMapaVazio()
{
    Mapa m;
    m.nos = {dispositivo("a", 0, 0)};
    m.indexar();
    QCOMPARE(enlaceEm(m, QPointF(75, 27), 1, false, {}), nullptr);
}

// New nodes go in rows of five, 200 apart in x and 108 apart in y. They start at the smallest x of
// the placed nodes, 40, and 108 below their lowest base, 600 + 108 = 708. n4 takes the fifth
// column, 40 + 4 * 200 = 840, and n5 opens the next row at 816. p3 sits between n2 and n3 but uses
// up no place in the grid.
void TstGeometriaMapa::posicionarAbaixoDosExistentes()
{
    Mapa m;
    // Colocados de x 40 a 900; a base mais baixa é 546 + 54 = 600.
    m.nos = {dispositivo("p1", 40, 100), dispositivo("p2", 900, 546)};
    for (int i = 0; i < 7; ++i) {
        No n;
        n.chave = QStringLiteral("n%1").arg(i);
        n.x = 7777; // posição sem valor: é sobrescrita
        m.nos.append(n);
        if (i == 2)
            m.nos.append(dispositivo("p3", 300, 200)); // colocado no meio da lista
    }
    posicionarNovos(m);
    // Looks up by key, since p3 shifts the indexes of the later nodes. A missing key gives (-1,
    // -1), which equals none of the expected positions.
    auto pos = [&](const char* chave) {
        for (const No& n : std::as_const(m.nos))
            if (n.chave == QLatin1String(chave))
                return QPointF(n.x, n.y);
        return QPointF(-1, -1);
    };
    QCOMPARE(pos("n0"), QPointF(40, 708));
    QCOMPARE(pos("n1"), QPointF(240, 708));
    QCOMPARE(pos("n4"), QPointF(840, 708));
    QCOMPARE(pos("n5"), QPointF(40, 816));
    QCOMPARE(pos("n6"), QPointF(240, 816));
    QCOMPARE(pos("p3"), QPointF(300, 200));
    for (const No& n : std::as_const(m.nos))
        QVERIFY(n.temPosicao);
}

// With no placed node to measure from, the grid starts at (30, 30): the fifth node is at 30 + 4 *
// 200 = 830 and the sixth at 30 + 108 = 138 in the next row.
void TstGeometriaMapa::posicionarMapaSemPosicoes()
{
    Mapa m;
    for (int i = 0; i < 6; ++i)
        m.nos.append(No());
    posicionarNovos(m);
    QCOMPARE(QPointF(m.nos[0].x, m.nos[0].y), QPointF(30, 30));
    QCOMPARE(QPointF(m.nos[4].x, m.nos[4].y), QPointF(830, 30));
    QCOMPARE(QPointF(m.nos[5].x, m.nos[5].y), QPointF(30, 138));

    Mapa vazio;
    posicionarNovos(vazio);
    QVERIFY(vazio.nos.isEmpty());
}

// Both coordinates are held between 0 and 20000, for nodes that already had a position as well as
// for new ones.
void TstGeometriaMapa::posicionarPrendeNosLimites()
{
    Mapa m;
    m.nos = {dispositivo("a", -20, 25000), dispositivo("b", 30000, -1)};
    No novo;
    m.nos.append(novo);
    const Mapa copia = m; // a cópia compartilhada não pode mudar
    posicionarNovos(m);
    QCOMPARE(QPointF(m.nos[0].x, m.nos[0].y), QPointF(0, 20000));
    QCOMPARE(QPointF(m.nos[1].x, m.nos[1].y), QPointF(20000, 0));
    // Origem dos novos: menor x (-20) vira 0; base 25054 + 108, depois presa em 20000.
    QCOMPARE(QPointF(m.nos[2].x, m.nos[2].y), QPointF(0, 20000));
    // Qt lists share their data until one is written to. posicionarNovos must detach before it
    // writes, otherwise the copy would lose its -20 too.
    QCOMPARE(copia.nos[0].x, -20.0);
    QVERIFY(!copia.nos[2].temPosicao);
}

// The class with Q_OBJECT is defined in this .cpp, so the .moc include that follows is what brings
// in its meta-object code; without it the program does not link.
QTEST_MAIN(TstGeometriaMapa)
#include "tst_geometriamapa.moc"
