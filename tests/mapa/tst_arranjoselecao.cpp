#include <QtTest>

#include "mapa/arranjoselecao.h"

using namespace zarn;
using arranjo::Item;
using arranjo::Resultado;

Q_DECLARE_METATYPE(std::vector<zarn::arranjo::Item>)

namespace {

Item caixa(double x, double y, double w = 100, double h = 50)
{
    Item it;
    it.temNo = true;
    it.caixa = QRectF(x, y, w, h);
    return it;
}

// Chave da seleção sem nó na vista.
Item semNo()
{
    Item it;
    it.caixa = QRectF(9000, 9000, 10, 10);
    return it;
}

// Onde cada item fica: o canto novo ou o de antes.
QList<QPointF> onde(const std::vector<Item>& itens, const Resultado& r)
{
    QList<QPointF> l;
    for (size_t i = 0; i < itens.size(); ++i)
        l << r.posicoes[i].value_or(itens[i].caixa.topLeft());
    return l;
}

QList<int> ordem(const Resultado& r)
{
    return QList<int>(r.ordem.begin(), r.ordem.end());
}

// O item sem nó não ganha posição, e os com nó terminam como esperado.
void conferir(const std::vector<Item>& itens, const Resultado& r, const QList<QPointF>& esperado)
{
    QCOMPARE(r.posicoes.size(), itens.size());
    const QList<QPointF> obtido = onde(itens, r);
    for (size_t i = 0; i < itens.size(); ++i) {
        if (!itens[i].temNo) {
            QVERIFY2(!r.posicoes[i], qPrintable(QStringLiteral("item %1 sem nó ganhou posição").arg(i)));
            continue;
        }
        QCOMPARE(obtido.at(static_cast<int>(i)), esperado.at(static_cast<int>(i)));
    }
}

}

class TstArranjoSelecao : public QObject {
    Q_OBJECT
private slots:
    void alinhar_data();
    void alinhar();
    void distribuir_data();
    void distribuir();
    void organizarEmGrade_data();
    void organizarEmGrade();
    void passoDoGrupo_data();
    void passoDoGrupo();
};

void TstArranjoSelecao::alinhar_data()
{
    QTest::addColumn<QString>("como");
    QTest::addColumn<QList<QPointF>>("esperado");
    // A (10.4, 20, 150x54), B (300, 100.6, 100x40), C (50, 400, 200x80) e uma
    // chave sem nó, que não entra na união: R = (10.4, 20) a (400, 480).
    QTest::newRow("esquerda") << "esquerda" << QList<QPointF>{{10, 20}, {10, 101}, {10, 400}, {}};
    QTest::newRow("direita") << "direita" << QList<QPointF>{{250, 20}, {300, 101}, {200, 400}, {}};
    QTest::newRow("topo") << "topo" << QList<QPointF>{{10, 20}, {300, 20}, {50, 20}, {}};
    QTest::newRow("base") << "base" << QList<QPointF>{{10, 426}, {300, 440}, {50, 400}, {}};
    // Centro de R em x = 205,2: A 130,2, B 155,2, C 105,2.
    QTest::newRow("centro-x") << "centro-x" << QList<QPointF>{{130, 20}, {155, 101}, {105, 400}, {}};
    QTest::newRow("centro-y") << "centro-y" << QList<QPointF>{{10, 223}, {300, 230}, {50, 210}, {}};
    // Valor desconhecido (a comparação é exata): só arredonda.
    QTest::newRow("desconhecido") << "Esquerda" << QList<QPointF>{{10, 20}, {300, 101}, {50, 400}, {}};
}

void TstArranjoSelecao::alinhar()
{
    QFETCH(QString, como);
    QFETCH(QList<QPointF>, esperado);
    const std::vector<Item> itens{caixa(10.4, 20, 150, 54), caixa(300, 100.6, 100, 40), caixa(50, 400, 200, 80),
                                  semNo()};
    const Resultado r = arranjo::alinhar(itens, como);
    conferir(itens, r, esperado);
    QCOMPARE(ordem(r), QList<int>({0, 1, 2, 3}));
}

void TstArranjoSelecao::distribuir_data()
{
    QTest::addColumn<std::vector<Item>>("itens");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QList<QPointF>>("esperado");
    QTest::addColumn<QList<int>>("ordemEsperada");
    QTest::newRow("dois ficam onde estão")
        << std::vector<Item>{caixa(500, 0), caixa(0, 30)} << true << QList<QPointF>{{500, 0}, {0, 30}}
        << QList<int>{0, 1};
    // Centros 1050, 50 e 250 (B tem 200 de largura): o do meio vai a 550.
    QTest::newRow("três na horizontal, fora de ordem")
        << std::vector<Item>{caixa(1000, 0), caixa(0, 10), caixa(150, 30.4, 200, 50)} << true
        << QList<QPointF>{{1000, 0}, {0, 10}, {450, 30.4}} << QList<int>{1, 2, 0};
    // Centros 25, 35, 45 e 650: passo 208,33.
    QTest::newRow("quatro na vertical")
        << std::vector<Item>{caixa(0, 0), caixa(7.5, 10), caixa(3, 20), caixa(9, 625)} << false
        << QList<QPointF>{{0, 0}, {7.5, 208}, {3, 417}, {9, 625}} << QList<int>{0, 1, 2, 3};
    // A chave sem nó vale 0 e vira a primeira ponta: a = 0, b = 1050.
    QTest::newRow("chave sem nó conta como zero")
        << std::vector<Item>{caixa(500, 0), caixa(1000, 0), semNo()} << true
        << QList<QPointF>{{475, 0}, {1000, 0}, {}} << QList<int>{2, 0, 1};
}

void TstArranjoSelecao::distribuir()
{
    QFETCH(std::vector<Item>, itens);
    QFETCH(bool, horizontal);
    QFETCH(QList<QPointF>, esperado);
    QFETCH(QList<int>, ordemEsperada);
    const Resultado r = arranjo::distribuir(itens, horizontal);
    conferir(itens, r, esperado);
    QCOMPARE(ordem(r), ordemEsperada);
    // As pontas não se mexem.
    if (itens.size() >= 3) {
        QVERIFY(!r.posicoes[static_cast<size_t>(r.ordem.front())]);
        QVERIFY(!r.posicoes[static_cast<size_t>(r.ordem.back())]);
    }
}

void TstArranjoSelecao::organizarEmGrade_data()
{
    QTest::addColumn<std::vector<Item>>("itens");
    QTest::addColumn<QList<QPointF>>("esperado");
    QTest::addColumn<QList<int>>("ordemEsperada");
    // Nós de 100x50: passo 135 na horizontal e 75 na vertical; linha de 40.
    QTest::newRow("dois lado a lado")
        << std::vector<Item>{caixa(600, 210), caixa(100, 200)} << QList<QPointF>{{235, 200}, {100, 200}}
        << QList<int>{1, 0};
    // Linhas 8, 8, 3 e 4: leitura P2, P3, P1, P0 a partir de (200, 100).
    QTest::newRow("quatro em 2x2 na ordem de leitura")
        << std::vector<Item>{caixa(500, 300), caixa(200, 300), caixa(200, 100), caixa(800, 120)}
        << QList<QPointF>{{335, 175}, {200, 175}, {200, 100}, {335, 100}} << QList<int>{2, 3, 1, 0};
    QTest::newRow("cinco em três colunas")
        << std::vector<Item>{caixa(0, 0), caixa(200, 0), caixa(400, 0), caixa(600, 0), caixa(800, 0)}
        << QList<QPointF>{{0, 0}, {135, 0}, {270, 0}, {0, 75}, {135, 75}} << QList<int>{0, 1, 2, 3, 4};
    // O menor (60x30, linha 0) vem primeiro e fica centrado na célula do maior.
    QTest::newRow("tamanhos diferentes centrados")
        << std::vector<Item>{caixa(0, 0), caixa(300, 0, 60, 30), caixa(600, 0)}
        << QList<QPointF>{{135, 0}, {20, 10}, {0, 75}} << QList<int>{1, 0, 2};
    // Junto da borda a origem recua para a grade caber no mapa.
    QTest::newRow("perto da borda")
        << std::vector<Item>{caixa(19950, 19980), caixa(19900, 19990)}
        << QList<QPointF>{{19900, 19950}, {19765, 19950}} << QList<int>{1, 0};
    // A chave sem nó vale 0: é a primeira e a célula dela fica vazia.
    QTest::newRow("chave sem nó ocupa uma célula")
        << std::vector<Item>{semNo(), caixa(400, 400)} << QList<QPointF>{{}, {535, 400}} << QList<int>{0, 1};
}

void TstArranjoSelecao::organizarEmGrade()
{
    QFETCH(std::vector<Item>, itens);
    QFETCH(QList<QPointF>, esperado);
    QFETCH(QList<int>, ordemEsperada);
    const Resultado r = arranjo::organizarEmGrade(itens);
    conferir(itens, r, esperado);
    QCOMPARE(ordem(r), ordemEsperada);
}

void TstArranjoSelecao::passoDoGrupo_data()
{
    QTest::addColumn<QList<QPointF>>("cantos");
    QTest::addColumn<QPointF>("pedido");
    QTest::addColumn<QPointF>("esperado");
    const QList<QPointF> grupo{{100, 100}, {300, 50}};
    QTest::newRow("livre") << grupo << QPointF(-10, 20) << QPointF(-10, 20);
    QTest::newRow("para na borda esquerda") << grupo << QPointF(-150, 0) << QPointF(-100, 0);
    QTest::newRow("para no topo") << grupo << QPointF(0, -80) << QPointF(0, -50);
    QTest::newRow("para na borda direita e embaixo")
        << grupo << QPointF(20000, 20000) << QPointF(19700, 19900);
    QTest::newRow("sem cantos") << QList<QPointF>{} << QPointF(10, 10) << QPointF(0, 0);
}

void TstArranjoSelecao::passoDoGrupo()
{
    QFETCH(QList<QPointF>, cantos);
    QFETCH(QPointF, pedido);
    QFETCH(QPointF, esperado);
    QCOMPARE(arranjo::passoDoGrupo(std::vector<QPointF>(cantos.begin(), cantos.end()), pedido), esperado);
}

QTEST_APPLESS_MAIN(TstArranjoSelecao)
#include "tst_arranjoselecao.moc"
