#include <QtTest>

#include "mapa/gradeniveis.h"

using namespace zarn;

namespace {

// Um pedaço de enlace como a pintura o entrega à grade: um segmento com raio
// (traço ou decoração) ou um retângulo (rótulo), em pixels do dispositivo.
struct Pedaco {
    QPointF a;
    QPointF b;
    double raio = 0;
    QRectF retangulo; // válido: é um rótulo
    bool animado = false;
};

Pedaco segmento(QPointF a, QPointF b, bool animado, double raio = 3)
{
    return {a, b, raio, QRectF(), animado};
}

Pedaco rotulo(QRectF r)
{
    return {QPointF(), QPointF(), 0, r, false};
}

}

Q_DECLARE_METATYPE(Pedaco)

class TstGradeNiveis : public QObject {
    Q_OBJECT
private slots:
    void niveis_data();
    void niveis();
};

void TstGradeNiveis::niveis_data()
{
    QTest::addColumn<QList<Pedaco>>("pedacos");
    QTest::addColumn<QRectF>("coberto");
    QTest::addColumn<QList<int>>("esperados");
    const Pedaco horizontalAnimada = segmento({20, 100}, {380, 100}, true);
    const Pedaco verticalFixa = segmento({200, 20}, {200, 180}, false);
    QTest::newRow("fixos que se cruzam ficam embaixo")
        << QList<Pedaco>{segmento({20, 100}, {380, 100}, false), verticalFixa} << QRectF() << QList<int>{0, 0};
    QTest::newRow("fixo depois de uma decoração que ele cruza sobe")
        << QList<Pedaco>{horizontalAnimada, verticalFixa} << QRectF() << QList<int>{1, 2};
    QTest::newRow("fixo longe da decoração fica embaixo")
        << QList<Pedaco>{horizontalAnimada, segmento({20, 170}, {380, 170}, false)} << QRectF()
        << QList<int>{1, 0};
    QTest::newRow("decoração sobre o fixo que subiu sobe junto")
        << QList<Pedaco>{horizontalAnimada, verticalFixa, segmento({150, 60}, {250, 60}, true)} << QRectF()
        << QList<int>{1, 2, 3};
    QTest::newRow("decoração sem nada por baixo fica no primeiro nível animado")
        << QList<Pedaco>{verticalFixa, segmento({20, 100}, {380, 100}, true)} << QRectF() << QList<int>{0, 1};
    QTest::newRow("rótulo sobre uma decoração sobe")
        << QList<Pedaco>{horizontalAnimada, rotulo(QRectF(180, 90, 40, 20))} << QRectF() << QList<int>{1, 2};
    // O cruzamento inteiro sob um cartão opaco: a ordem ali não aparece.
    QTest::newRow("cruzamento sob cartão opaco não conta")
        << QList<Pedaco>{segmento({150, 100}, {250, 100}, true), segmento({200, 80}, {200, 120}, false, 1)}
        << QRectF(140, 60, 120, 80) << QList<int>{1, 0};
}

// Pintar os níveis de baixo para cima tem de dar a ordem da lista: o que vem
// depois e toca o que já está pintado fica acima dele, e só isso sobe.
void TstGradeNiveis::niveis()
{
    QFETCH(QList<Pedaco>, pedacos);
    QFETCH(QRectF, coberto);
    QFETCH(QList<int>, esperados);
    GradeNiveis grade(QSize(400, 200), 2);
    if (coberto.isValid())
        grade.cobrir(coberto);
    QList<int> niveis;
    for (const Pedaco& pd : std::as_const(pedacos))
        niveis << (pd.retangulo.isValid() ? grade.nivelRetangulo(pd.retangulo, pd.animado)
                                          : grade.nivelSegmento(pd.a, pd.b, pd.raio, pd.animado));
    QCOMPARE(niveis, esperados);
}

QTEST_MAIN(TstGradeNiveis)
#include "tst_gradeniveis.moc"
