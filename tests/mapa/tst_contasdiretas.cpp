/*
 * Tests desenho::misturarLinha, which blends a row of premultiplied pixels into a destination row
 * in place. At opacity 255 the reference is QPainter's drawImage; at other opacities the four-wide
 * and eight-wide results are compared with each other. The vector width is state held outside the
 * test object, so each test selects it before blending.
 */
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <vector>

#include "mapa/contasdiretas.h"

using namespace zarn;

namespace {

// Uma fileira de fonte pré-multiplicada com vazios, opacos e translúcidos
// misturados, e um destino que muda pixel a pixel.
std::vector<quint32> fonte(int n, int tipo)
{
    std::vector<quint32> f(static_cast<size_t>(n));
    for (int x = 0; x < n; ++x) {
        // Type 0 is opaque and type 1 varies alpha per pixel. Type 2 repeats three empty pixels
        // and six of varying alpha: x = 2 gives 0, x = 3 gives 159, x = 9 gives 0 again.
        const int a = tipo == 0 ? 255 : tipo == 1 ? (x * 37) % 256 : ((x / 3) % 3 == 0 ? 0 : (x * 53) % 256);
        const QRgb c = qRgba((x * 11) % 256, (x * 29) % 256, (x * 71) % 256, a);
        f[static_cast<size_t>(x)] = qPremultiply(c);
    }
    return f;
}

std::vector<quint32> destino(int n)
{
    std::vector<quint32> d(static_cast<size_t>(n));
    for (int x = 0; x < n; ++x)
        d[static_cast<size_t>(x)] = qPremultiply(qRgba((x * 7) % 256, 200 - x % 200, (x * 13) % 256, 255));
    return d;
}

}

class TstContasDiretas : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each data row, even a failed one, so a forced width does not carry
    // over.
    void cleanup() { desenho::usarVetores(desenho::vetoresDoProcessador()); }
    void misturaComoOPintor_data();
    void misturaComoOPintor();
    void misturaOitoComoQuatro_data();
    void misturaOitoComoQuatro();
};

void TstContasDiretas::misturaComoOPintor_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("tipo");
    // Larguras que deixam sobras de oito, de quatro e de um.
    for (int n : {1, 3, 4, 7, 8, 13, 37})
        for (int tipo : {0, 1, 2})
            QTest::addRow("%d pixels, fonte %d", n, tipo) << n << tipo;
}

// Sem opacidade, a mistura é a do drawImage do pintor, bit a bit, com as
// duas larguras de vetor.
void TstContasDiretas::misturaComoOPintor()
{
    QFETCH(int, n);
    QFETCH(int, tipo);
    const std::vector<quint32> f = fonte(n, tipo);
    const std::vector<quint32> d0 = destino(n);
    QImage img(reinterpret_cast<const uchar*>(f.data()), n, 1, n * 4, QImage::Format_ARGB32_Premultiplied);
    QImage pintado(reinterpret_cast<const uchar*>(d0.data()), n, 1, n * 4, QImage::Format_ARGB32_Premultiplied);
    // The image wraps d0's memory; the copy owns its pixels, leaving d0 intact as the starting
    // point for each width.
    pintado = pintado.copy();
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&pintado);
        p.drawImage(0, 0, img);
    }
    for (desenho::Vetores v : {desenho::Vetores::Quatro, desenho::Vetores::Oito}) {
        // A width that cannot be selected is skipped, not failed.
        if (!desenho::usarVetores(v))
            continue;
        std::vector<quint32> d = d0;
        desenho::misturarLinha(d.data(), f.data(), n, 255);
        for (int x = 0; x < n; ++x)
            QCOMPARE(d[static_cast<size_t>(x)], reinterpret_cast<const quint32*>(pintado.constScanLine(0))[x]);
    }
}

void TstContasDiretas::misturaOitoComoQuatro_data()
{
    // 29 pixels are three eights plus five, or seven fours plus one, so the leftovers differ
    // between widths.
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("ca");
    for (int n : {5, 8, 12, 29})
        for (int tipo : {0, 1, 2})
            for (int ca : {255, 128, 7})
                QTest::addRow("%d pixels, fonte %d, opacidade %d", n, tipo, ca) << n << tipo << ca;
}

// Com opacidade também: oito e quatro dão os mesmos pixels.
void TstContasDiretas::misturaOitoComoQuatro()
{
    if (desenho::vetoresDoProcessador() != desenho::Vetores::Oito)
        QSKIP("o processador não tem vetores de oito (AVX2)");
    QFETCH(int, n);
    QFETCH(int, tipo);
    QFETCH(int, ca);
    const std::vector<quint32> f = fonte(n, tipo);
    std::vector<quint32> quatro = destino(n);
    std::vector<quint32> oito = quatro;
    QVERIFY(desenho::usarVetores(desenho::Vetores::Quatro));
    desenho::misturarLinha(quatro.data(), f.data(), n, static_cast<quint32>(ca));
    QVERIFY(desenho::usarVetores(desenho::Vetores::Oito));
    desenho::misturarLinha(oito.data(), f.data(), n, static_cast<quint32>(ca));
    // Without this check, two blends that both left the row untouched would compare equal and
    // pass.
    QVERIFY(quatro != destino(n));
    QCOMPARE(oito, quatro);
}

QTEST_MAIN(TstContasDiretas)
#include "tst_contasdiretas.moc"
