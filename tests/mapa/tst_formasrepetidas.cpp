#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include "mapa/formasrepetidas.h"

using namespace zarn;

namespace {

const QSize TAMANHO(60, 40);

// Uma imagem pronta de cartão: vazia, o corpo na vista dada e, por cima,
// um traço que depende do lugar (como os textos de cada cartão).
QImage cartao(FormasRepetidas* repetidas, const QRectF& caixa, double escala, const QPointF& desloc,
              const QColor& cor, bool elipse, bool sujar)
{
    QImage img(TAMANHO, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (sujar)
        p.fillRect(QRect(3, 3, 4, 4), QColor(10, 200, 30, 90));
    p.translate(desloc);
    p.scale(escala, escala);
    QPainterPath forma;
    if (elipse)
        forma.addEllipse(caixa);
    else
        forma.addRoundedRect(caixa, 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(cor);
    if (repetidas)
        repetidas->pintar(p, forma, [&] { p.drawPath(forma); });
    else
        p.drawPath(forma);
    p.setPen(QPen(Qt::white, 1.3));
    p.drawLine(caixa.topLeft() + QPointF(4, 6), caixa.center());
    return img;
}

}

class TstFormasRepetidas : public QObject {
    Q_OBJECT
private slots:
    void comoPintarCadaUma_data();
    void comoPintarCadaUma();
};

void TstFormasRepetidas::comoPintarCadaUma_data()
{
    QTest::addColumn<double>("escala");
    QTest::addColumn<bool>("elipse");
    QTest::addColumn<bool>("copia");
    QTest::addRow("1,0") << 1.0 << false << true;
    QTest::addRow("1,25") << 1.25 << false << true;
    QTest::addRow("0,25 elipse") << 0.25 << true << true;
    QTest::addRow("0,2") << 0.2 << false << false;
    QTest::addRow("0,37 elipse") << 0.37 << true << false;
}

// Cartões em fileira (o mesmo passo do sítio grande), em duas cores, com e
// sem algo já na imagem: cada imagem sai igual, pixel a pixel, à pintada
// direto; e onde a escala deixa as fases se repetirem exatamente, os corpos
// saem copiados.
void TstFormasRepetidas::comoPintarCadaUma()
{
    QFETCH(double, escala);
    QFETCH(bool, elipse);
    QFETCH(bool, copia);
    FormasRepetidas repetidas;
    const QColor cores[] = {QColor(22, 163, 74), QColor(220, 38, 38, 230)};
    for (int i = 0; i < 40; ++i) {
        const QRectF caixa(40 + (i % 8) * 152, 40 + (i / 8) * 66, 150 * 0.3, 54 * 0.3);
        // O canto de cada imagem, como o das imagens prontas: dois pixels
        // antes do primeiro pixel da caixa.
        const QPointF tela = caixa.topLeft() * escala;
        const QPointF desloc = QPointF(2 - std::floor(tela.x()), 2 - std::floor(tela.y()));
        const QColor& cor = cores[i % 3 == 0 ? 1 : 0];
        const bool sujar = i % 7 == 3;
        QCOMPARE(cartao(&repetidas, caixa, escala, desloc, cor, elipse, sujar),
                 cartao(nullptr, caixa, escala, desloc, cor, elipse, sujar));
    }
    if (copia)
        QVERIFY(repetidas.copiadas() > 0);
}

QTEST_MAIN(TstFormasRepetidas)
#include "tst_formasrepetidas.moc"
