/*
 * Checks a spatial index against a small hand-built map: which nodes and links belong to a view,
 * and which of them come back as candidates near a point or rectangle. The helpers build nodes,
 * links and a view filter, and the tests hand the map to the index on each query. Results are
 * positions in lists, not keys, so the order of the test data matters. When the map or the
 * variable behind the filter changes, the test invalidates the grid or the members before asking
 * again.
 */
#include <QtTest>

#include <algorithm>

#include "mapa/indiceespacial.h"

using namespace zarn;

namespace {

No dispositivo(const QString& chave, double x, double y, int rede = 1)
{
    // The flag temPosicao is set by hand because (0, 0) is a real place here: node a sits on it.
    No n;
    n.chave = chave;
    n.x = x;
    n.y = y;
    n.rede = rede;
    n.temPosicao = true;
    return n;
}

Enlace enlace(int codigo, const QString& origem, const QString& destino, const QString& tipo = QString())
{
    Enlace e;
    e.codigo = codigo;
    e.origem = origem;
    e.destino = destino;
    e.tipo = tipo;
    return e;
}

// Dispositivos 150x54 (centro a 75, 27 do canto). Na vista da rede 1: a, b,
// c e d; x é da rede 2. Enlaces da vista: a-b (posição 0, horizontal) e a-d
// (posição 1, diagonal longa, y = x - 48); c-x e a-fantasma ficam fora.
Mapa mapaDeTeste()
{
    Mapa m;
    // The order is part of the fixture: tests name nodes by position, a to d being 0 to 3 and x
    // being 4.
    m.nos = {dispositivo("a", 0, 0), dispositivo("b", 1000, 0), dispositivo("c", 0, 1000),
             dispositivo("d", 3000, 3000), dispositivo("x", 500, 500, 2)};
    m.enlaces = {enlace(10, "a", "b"), enlace(11, "a", "d", "FIBRA"), enlace(12, "c", "x"),
                 enlace(13, "a", "fantasma")};
    // Runs after both lists are filled; the test that later appends a node and a link calls it
    // again before querying.
    m.indexar();
    return m;
}

// The returned filter keeps a reference to the caller's variable, not its value. That variable
// must outlive the index, so a literal must not be passed, and changing it later changes what the
// filter accepts.
FiltroNo daRede(const int& rede)
{
    return [&rede](const No& no) { return no.rede == rede; };
}

// The result becomes a QList so that QCOMPARE can check it whole, order included, against a
// literal list.
QList<int> lista(const std::vector<int>& v)
{
    return QList<int>(v.begin(), v.end());
}

// An empty list of forbidden positions gives false, so a data row with an empty list forbids
// nothing.
bool temAlgum(const QList<int>& achados, const QList<int>& proibidos)
{
    return std::any_of(proibidos.cbegin(), proibidos.cend(), [&](int i) { return achados.contains(i); });
}

// An empty list of expected positions gives true, so a data row with an empty list requires
// nothing. Extra positions in the result do not matter here.
bool temTodos(const QList<int>& achados, const QList<int>& esperados)
{
    return std::all_of(esperados.cbegin(), esperados.cend(), [&](int i) { return achados.contains(i); });
}

}

class TstIndiceEspacial : public QObject {
    Q_OBJECT
private slots:
    void membrosDaVista();
    void candidatos_data();
    void candidatos();
    void candidatosSemRepeticaoEmOrdem();
    void posicoesNovasDepoisDeInvalidarGrade();
    void membrosNovosDepoisDeInvalidarMembros();
    void vazio_data();
    void vazio();
    void coordenadasEnormesAlarganACelula();
};

void TstIndiceEspacial::membrosDaVista()
{
    const Mapa m = mapaDeTeste();
    const int rede = 1;
    // The first filter picks the nodes of the view, the second the links that animate. Link 11
    // (a-d) is FIBRA and has both ends in network 1, which is why temAnimavel is expected below.
    IndiceEspacial ix(daRede(rede), [](const Enlace& e) { return e.tipo == QLatin1String("FIBRA"); });
    const MembrosDaVista& mb = ix.membros(m);
    // The parentheses around the braces keep the preprocessor from splitting the list at its
    // commas into extra macro arguments.
    QCOMPARE(lista(mb.nos), QList<int>({0, 1, 2, 3}));
    // Enlace com ponta fora da vista ou sem nó não entra.
    QCOMPARE(mb.enlaces.size(), size_t(2));
    QCOMPARE(mb.enlaces[0].i, 0);
    // The ends are node positions in the map: a-b gives 0 and 1, and b of the link a-d gives 3.
    QCOMPARE(mb.enlaces[0].a, 0);
    QCOMPARE(mb.enlaces[0].b, 1);
    QCOMPARE(mb.enlaces[1].i, 1);
    QCOMPARE(mb.enlaces[1].b, 3);
    QVERIFY(mb.temAnimavel);

    // Sem o filtro de animação, nada anima; sem o da vista, todos pertencem.
    IndiceEspacial todos;
    const MembrosDaVista& tudo = todos.membros(m);
    QCOMPARE(tudo.nos.size(), size_t(5));
    // Three of the four links: c-x now counts because x belongs too, but a-fantasma still has no
    // node at one end.
    QCOMPARE(tudo.enlaces.size(), size_t(3));
    QVERIFY(!tudo.temAnimavel);
}

void TstIndiceEspacial::candidatos_data()
{
    // A position named in neither list is left unchecked, as nodes 0 and 1 and link 0 are in the
    // rectangle over c and d.
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QList<int>>("nosQueVem");
    QTest::addColumn<QList<int>>("nosQueNao");
    QTest::addColumn<QList<int>>("enlacesQueVem");
    QTest::addColumn<QList<int>>("enlacesQueNao");
    // A rectangle of zero size asks about a point. Both links leave from the centre of a, (75,
    // 27), so both must come.
    QTest::newRow("ponto sobre a") << QRectF(80, 30, 0, 0) << QList<int>{0} << QList<int>{1, 2, 3}
                                   << QList<int>{0, 1} << QList<int>{};
    QTest::newRow("meio do enlace horizontal") << QRectF(575, 27, 0, 0) << QList<int>{}
                                               << QList<int>{0, 1, 2, 3} << QList<int>{0} << QList<int>{1};
    QTest::newRow("meio da diagonal") << QRectF(1575, 1527, 0, 0) << QList<int>{} << QList<int>{0, 1, 2, 3}
                                      << QList<int>{1} << QList<int>{0};
    // Dentro da caixa da diagonal, mas longe do segmento.
    QTest::newRow("canto vazio da caixa da diagonal")
        << QRectF(2900, 150, 0, 0) << QList<int>{} << QList<int>{0, 1, 2, 3} << QList<int>{} << QList<int>{0, 1};
    // Node x covers 500 to 650 by 500 to 554, so it lies under this rectangle and is kept out by
    // the view alone. The diagonal does come: at x = 569 it passes y = 521.
    QTest::newRow("nó de outra vista") << QRectF(560, 520, 10, 10) << QList<int>{} << QList<int>{4}
                                       << QList<int>{1} << QList<int>{};
    QTest::newRow("retângulo sobre c e d") << QRectF(0, 1000, 3100, 2050) << QList<int>{2, 3} << QList<int>{}
                                           << QList<int>{1} << QList<int>{};
    QTest::newRow("fora da grade") << QRectF(-5000, -5000, 100, 100) << QList<int>{} << QList<int>{0, 1, 2, 3}
                                   << QList<int>{} << QList<int>{0, 1};
}

void TstIndiceEspacial::candidatos()
{
    QFETCH(QRectF, area);
    QFETCH(QList<int>, nosQueVem);
    QFETCH(QList<int>, nosQueNao);
    QFETCH(QList<int>, enlacesQueVem);
    QFETCH(QList<int>, enlacesQueNao);
    const Mapa m = mapaDeTeste();
    const int rede = 1;
    IndiceEspacial ix(daRede(rede));
    std::vector<int> nos;
    std::vector<int> enlaces;
    ix.candidatos(m, area, nos, enlaces);
    const QList<int> n = lista(nos);
    const QList<int> e = lista(enlaces);
    QVERIFY2(temTodos(n, nosQueVem), qPrintable(QStringLiteral("nós: %1").arg(QVariant::fromValue(n).toString())));
    QVERIFY(!temAlgum(n, nosQueNao));
    QVERIFY(temTodos(e, enlacesQueVem));
    QVERIFY(!temAlgum(e, enlacesQueNao));
}

void TstIndiceEspacial::candidatosSemRepeticaoEmOrdem()
{
    // Nós e enlaces que cobrem muitas células vêm uma vez só, em ordem.
    const Mapa m = mapaDeTeste();
    const int rede = 1;
    IndiceEspacial ix(daRede(rede));
    std::vector<int> nos;
    std::vector<int> enlaces;
    // The second round reuses the same vectors and index: results must replace the old ones, not
    // pile up, and nothing may be dropped for having been returned before.
    for (int vez = 0; vez < 2; ++vez) {
        ix.candidatos(m, QRectF(-100, -100, 4000, 4000), nos, enlaces);
        QCOMPARE(lista(nos), QList<int>({0, 1, 2, 3}));
        QCOMPARE(lista(enlaces), QList<int>({0, 1}));
    }
}

void TstIndiceEspacial::posicoesNovasDepoisDeInvalidarGrade()
{
    Mapa m = mapaDeTeste();
    const int rede = 1;
    IndiceEspacial ix(daRede(rede));
    std::vector<int> nos;
    std::vector<int> enlaces;
    ix.candidatos(m, QRectF(1075, 27, 0, 0), nos, enlaces);
    QVERIFY(lista(nos).contains(1));

    // b vai para longe, além da grade montada.
    m.nos[1].x = 0;
    // The centre of b goes from (1075, 27) to (75, 5027), which moves the middle of a-b from (575,
    // 27) to (75, 2527). The keys stay the same, so indexar is not called again.
    m.nos[1].y = 5000;
    ix.invalidarGrade();
    ix.candidatos(m, QRectF(1075, 27, 0, 0), nos, enlaces);
    QVERIFY(!lista(nos).contains(1));
    ix.candidatos(m, QRectF(75, 5027, 0, 0), nos, enlaces);
    QVERIFY(lista(nos).contains(1));
    // O enlace a-b acompanha: o meio novo dele acha o enlace, o velho não.
    ix.candidatos(m, QRectF(75, 2527, 0, 0), nos, enlaces);
    QVERIFY(lista(enlaces).contains(0));
    ix.candidatos(m, QRectF(575, 27, 0, 0), nos, enlaces);
    QVERIFY(!lista(enlaces).contains(0));
}

void TstIndiceEspacial::membrosNovosDepoisDeInvalidarMembros()
{
    Mapa m = mapaDeTeste();
    int rede = 1;
    IndiceEspacial ix(daRede(rede));
    QCOMPARE(ix.membros(m).nos.size(), size_t(4));

    // Outra vista: só x, e nenhum enlace (c-x tem uma ponta na rede 1).
    rede = 2;
    // The filter already sees 2 through its reference; this call makes the index gather its
    // members again.
    ix.invalidarMembros();
    QCOMPARE(lista(ix.membros(m).nos), QList<int>({4}));
    QVERIFY(ix.membros(m).enlaces.empty());
    std::vector<int> nos;
    std::vector<int> enlaces;
    ix.candidatos(m, QRectF(80, 30, 0, 0), nos, enlaces);
    QVERIFY(nos.empty());
    QVERIFY(enlaces.empty());

    // Um nó novo na vista e o enlace até ele.
    m.nos.append(dispositivo("y", 900, 900, 2));
    m.enlaces.append(enlace(14, "x", "y"));
    m.indexar();
    ix.invalidarMembros();
    QCOMPARE(lista(ix.membros(m).nos), QList<int>({4, 5}));
    QCOMPARE(ix.membros(m).enlaces.size(), size_t(1));
    ix.candidatos(m, QRectF(975, 927, 0, 0), nos, enlaces);
    QCOMPARE(lista(nos), QList<int>({5}));
    // Nodes come as positions in the map, links as positions in the view's member list: x-y is
    // fifth in the map's links but first among the members, hence 0.
    QCOMPARE(lista(enlaces), QList<int>({0}));
}

void TstIndiceEspacial::vazio_data()
{
    QTest::addColumn<int>("rede");
    QTest::addColumn<bool>("mapaVazio");
    QTest::newRow("mapa vazio") << 1 << true;
    QTest::newRow("nenhum nó na vista") << 7 << false;
}

void TstIndiceEspacial::vazio()
{
    QFETCH(int, rede);
    QFETCH(bool, mapaVazio);
    Mapa m = mapaVazio ? Mapa() : mapaDeTeste();
    m.indexar();
    // The animation filter accepts any link, so temAnimavel can stay false only because no link is
    // a member.
    IndiceEspacial ix(daRede(rede), [](const Enlace&) { return true; });
    QVERIFY(ix.membros(m).nos.empty());
    QVERIFY(ix.membros(m).enlaces.empty());
    QVERIFY(!ix.membros(m).temAnimavel);
    // The leftover 99 shows that a query with no results still clears both vectors.
    std::vector<int> nos{99};
    std::vector<int> enlaces{99};
    for (const QRectF& r : {QRectF(0, 0, 0, 0), QRectF(-1e6, -1e6, 2e6, 2e6)}) {
        ix.candidatos(m, r, nos, enlaces);
        QVERIFY(nos.empty());
        QVERIFY(enlaces.empty());
    }
}

void TstIndiceEspacial::coordenadasEnormesAlarganACelula()
{
    // Coordenadas muito fora da faixa do mapa não explodem a grade.
    Mapa m;
    m.nos = {dispositivo("a", 0, 0), dispositivo("b", 1e7, 1e7)};
    m.indexar();
    IndiceEspacial ix;
    std::vector<int> nos;
    std::vector<int> enlaces;
    ix.candidatos(m, QRectF(75, 27, 0, 0), nos, enlaces);
    // Nodes 1e7 apart would need about 39,000 cells of 256 per axis, over a billion in all, so the
    // cell side has to grow.
    QVERIFY(ix.celula() > 256);
    QCOMPARE(lista(nos), QList<int>({0}));
    ix.candidatos(m, QRectF(1e7 + 75, 1e7 + 27, 0, 0), nos, enlaces);
    QCOMPARE(lista(nos), QList<int>({1}));
    // Halfway between the two nodes: even with wide cells, a point far from both must not bring
    // them in.
    ix.candidatos(m, QRectF(5e6, 5e6, 0, 0), nos, enlaces);
    QVERIFY(nos.empty());
}

QTEST_GUILESS_MAIN(TstIndiceEspacial)
#include "tst_indiceespacial.moc"
