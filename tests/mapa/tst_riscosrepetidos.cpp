#include <QImage>
#include <QPainter>
#include <QtTest>

#include "mapa/riscosrepetidos.h"

using namespace zarn;

namespace {

constexpr int PASSO = 50;
const QSize TAMANHO(640, 360);

// Uma grade de linhas finas com antialiasing na escala e no deslocamento
// dados, como a do mapa: verticais em faixas de 'fileiras' e horizontais
// inteiras; 'repetir' liga o atalho. Antes, opcionalmente, uma mancha sob
// algumas linhas: ali o que havia embaixo muda e o atalho não vale.
QImage grade(double escala, const QPointF& desloc, bool repetir, bool mancha, int fileiras, int* copiados)
{
    QImage img(TAMANHO, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(15, 23, 42));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (mancha)
        p.fillRect(QRectF(123.4, 40.2, 70.3, 200.7), QColor(200, 40, 90, 120));
    p.translate(desloc);
    p.scale(escala, escala);
    p.setPen(QPen(QColor(148, 163, 184, 40), 1 / escala, Qt::SolidLine));
    const QRectF area(-desloc.x() / escala - 7, -desloc.y() / escala - 7, TAMANHO.width() / escala + 14,
                      TAMANHO.height() / escala + 14);
    const QTransform mundo = p.worldTransform();
    for (int y = 0; y < TAMANHO.height(); y += fileiras) {
        p.save();
        p.resetTransform();
        const QRect faixa(0, y, TAMANHO.width(), fileiras);
        p.setClipRect(faixa);
        p.setWorldTransform(mundo);
        RiscosRepetidos verticais(p, true, faixa);
        for (double x = std::ceil(area.left() / PASSO) * PASSO; x <= area.right(); x += PASSO) {
            if (repetir)
                verticais.riscar(QPointF(x, area.top()), QPointF(x, area.bottom()));
            else
                p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        }
        *copiados += verticais.copiados();
        p.restore();
    }
    RiscosRepetidos horizontais(p, false);
    for (double y = std::ceil(area.top() / PASSO) * PASSO; y <= area.bottom(); y += PASSO) {
        if (repetir)
            horizontais.riscar(QPointF(area.left(), y), QPointF(area.right(), y));
        else
            p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    *copiados += horizontais.copiados();
    return img;
}

}

class TstRiscosRepetidos : public QObject {
    Q_OBJECT
private slots:
    void comoRiscarTudo_data();
    void comoRiscarTudo();
    void recorteDeOutroNaoCopia();
};

void TstRiscosRepetidos::comoRiscarTudo_data()
{
    QTest::addColumn<double>("escala");
    QTest::addColumn<QPointF>("desloc");
    QTest::addColumn<bool>("mancha");
    QTest::addColumn<bool>("copia");
    QTest::addRow("1,0 inteiro") << 1.0 << QPointF(20, 20) << false << true;
    QTest::addRow("1,0 com fração") << 1.0 << QPointF(20.37, -3.81) << false << true;
    QTest::addRow("1,25 (duas fases)") << 1.25 << QPointF(-61.3, 14.6) << false << true;
    QTest::addRow("2,3") << 2.3 << QPointF(-400.25, -90.5) << false << false;
    QTest::addRow("0,45") << 0.45 << QPointF(11.1, 7.7) << false << false;
    QTest::addRow("0,6 com mancha") << 0.6 << QPointF(3.3, 9.9) << true << false;
    QTest::addRow("1,0 com mancha") << 1.0 << QPointF(0.5, 0.25) << true << true;
}

// Com o atalho, a grade sai igual, pixel a pixel, à riscada linha por linha,
// em qualquer escala e fração, com ou sem algo diferente embaixo de algumas
// linhas; e onde as fases se repetem exatamente, o atalho é usado.
void TstRiscosRepetidos::comoRiscarTudo()
{
    QFETCH(double, escala);
    QFETCH(QPointF, desloc);
    QFETCH(bool, mancha);
    QFETCH(bool, copia);
    int copiados = 0;
    int nenhum = 0;
    for (const int fileiras : {30, 1000}) {
        const QImage atalho = grade(escala, desloc, true, mancha, fileiras, &copiados);
        QCOMPARE(atalho, grade(escala, desloc, false, mancha, fileiras, &nenhum));
    }
    if (copia)
        QVERIFY(copiados > 0);
}

// Um recorte que não é a faixa dada (ou qualquer recorte sem faixa): nada é
// copiado, as linhas são riscadas pelo pintor.
void TstRiscosRepetidos::recorteDeOutroNaoCopia()
{
    QImage img(TAMANHO, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, 1));
    p.setClipRect(QRect(0, 0, 300, 200));
    RiscosRepetidos riscos(p, false);
    for (int y = 10; y < 200; y += 50)
        riscos.riscar(QPointF(0, y + 0.5), QPointF(600, y + 0.5));
    QCOMPARE(riscos.copiados(), 0);
    p.end();
    QCOMPARE(img.pixelColor(400, 60), QColor(Qt::black));
}

QTEST_MAIN(TstRiscosRepetidos)
#include "tst_riscosrepetidos.moc"
