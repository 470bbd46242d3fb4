/*
 * Paints the same text twice into transparent images, once with QPainter::drawText as the
 * reference and once through TextosProntos, and demands identical pixels. Both paths share one
 * helper that sets up the painter the same way, so a difference can only come from the text
 * drawing itself. A data row supplies text, box, alignment and direction, and the test body
 * crosses it with scales, offsets and fonts. One TextosProntos lives through the whole row, so
 * what it keeps from one combination is at hand in the next.
 */
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "mapa/textosprontos.h"

using namespace zarn;

namespace {

// O texto pintado numa imagem, com a escala e o deslocamento dados (a vista
// do mapa), pelo drawText ou pelos textos prontos.
QImage pintado(TextosProntos* prontos, const QString& texto, const QRectF& r, int alinhamento, double escala,
               const QPointF& desvio, Qt::LayoutDirection direcao, int pixel, QFont::Weight peso)
{
    // Large enough for the biggest combination: the usual box ends at 124 * 2.3 + 10.37 = 295.57
    // across and 29 * 2.3 + 20.81 = 87.51 down.
    QImage img(360, 120, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setLayoutDirection(direcao);
    // The translation goes first so that the offset stays in device pixels: a logical x lands at
    // desvio.x + escala * x, for example 10.37 + 0.2 * 4 = 11.17. Swapped, the offset would be
    // scaled too and lose its chosen pixel fraction.
    p.translate(desvio);
    p.scale(escala, escala);
    QFont f;
    f.setPixelSize(pixel);
    f.setWeight(peso);
    p.setFont(f);
    p.setPen(QColor(226, 232, 240));
    if (prontos)
        prontos->desenhar(p, r, alinhamento, texto);
    else
        p.drawText(r, alinhamento, texto);
    p.end();
    return img;
}

}

class TstTextosProntos : public QObject {
    Q_OBJECT
private slots:
    void comoDrawText_data();
    void comoDrawText();
};

void TstTextosProntos::comoDrawText_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QRectF>("caixa");
    QTest::addColumn<int>("alinhamento");
    QTest::addColumn<int>("direcao");
    // The column is declared int and QTest wants the streamed type to match it exactly, so flags
    // are converted before they go into a row.
    const int centro = Qt::AlignCenter;
    const int esquerda = Qt::AlignLeft | Qt::AlignVCenter;
    const int automatica = Qt::LayoutDirectionAuto;
    const QRectF caixa(4, 3, 120, 26);
    QTest::newRow("centro") << QStringLiteral("RX ↓ 12,5 Mbit/s") << caixa << centro << automatica;
    QTest::newRow("esquerda") << QStringLiteral("roteador-borda-01") << caixa << esquerda << automatica;
    QTest::newRow("embaixo") << QStringLiteral("CPU 12%") << caixa << int(Qt::AlignBottom | Qt::AlignHCenter)
                             << automatica;
    QTest::newRow("em cima") << QStringLiteral("CPU 12%") << caixa << int(Qt::AlignTop | Qt::AlignLeft)
                             << automatica;
    // Maior que a caixa: cortado nela.
    QTest::newRow("cortado") << QStringLiteral("um nome bem mais longo que a coluna do cartão") << caixa << centro
                             << automatica;
    QTest::newRow("baixo demais") << QStringLiteral("Ág") << QRectF(4, 3, 120, 8) << esquerda << automatica;
    QTest::newRow("espaços no fim") << QStringLiteral("nome   ") << caixa << centro << automatica;
    QTest::newRow("da direita para a esquerda") << QStringLiteral("שלום עולם") << caixa << centro << automatica;
    QTest::newRow("misto") << QStringLiteral("link مرحبا 3") << caixa << esquerda << automatica;
    QTest::newRow("da esquerda para a direita") << QStringLiteral("abc") << caixa << centro
                                                << int(Qt::LeftToRight);
    // Os que vão direto ao drawText.
    QTest::newRow("quebra de linha") << QStringLiteral("dois\nníveis") << caixa << centro << automatica;
    QTest::newRow("tabulação") << QStringLiteral("a\tb") << caixa << esquerda << automatica;
    QTest::newRow("à direita") << QStringLiteral(" à direita") << caixa << int(Qt::AlignRight | Qt::AlignVCenter)
                               << automatica;
    // With a right-to-left painter Qt mirrors AlignLeft, so this text belongs at the right edge of
    // the box.
    QTest::newRow("pintor da direita para a esquerda") << QStringLiteral("abc") << caixa << esquerda
                                                       << int(Qt::RightToLeft);
    QTest::newRow("vazio") << QString() << caixa << centro << automatica;
}

// Os textos prontos dão o mesmo que o drawText, pixel a pixel, em várias
// escalas e frações de pixel, também quando a modelagem guardada numa escala
// é reaproveitada em outra; o mesmo texto em outra fonte é outro.
void TstTextosProntos::comoDrawText()
{
    QFETCH(QString, texto);
    QFETCH(QRectF, caixa);
    QFETCH(int, alinhamento);
    QFETCH(int, direcao);
    const auto d = static_cast<Qt::LayoutDirection>(direcao);
    TextosProntos prontos;
    const struct {
        int pixel;
        QFont::Weight peso;
    } fontes[] = {{13, QFont::DemiBold}, {11, QFont::Normal}};
    // Scale is the outer loop, so a text first shaped at 1.0 comes back at 0.2, 0.37 and 2.3,
    // while the two fonts alternate innermost and would expose a lookup that ignored the font.
    // That makes 4 * 2 * 2 = 16 comparisons per row.
    for (const double escala : {1.0, 0.2, 0.37, 2.3})
        for (const QPointF desvio : {QPointF(10, 20), QPointF(10.37, 20.81)})
            for (const auto& f : fontes) {
                const QImage esperado =
                    pintado(nullptr, texto, caixa, alinhamento, escala, desvio, d, f.pixel, f.peso);
                // Two blank images would compare equal, so the reference must show some ink; only
                // the empty text is exempt.
                if (!texto.isEmpty()) {
                    QImage vazia(esperado.size(), esperado.format());
                    vazia.fill(Qt::transparent);
                    QVERIFY(esperado != vazia);
                }
                QCOMPARE(pintado(&prontos, texto, caixa, alinhamento, escala, desvio, d, f.pixel, f.peso),
                         esperado);
            }
}

QTEST_MAIN(TstTextosProntos)
#include "tst_textosprontos.moc"
