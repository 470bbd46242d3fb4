#pragma once
#include <QImage>

#include <algorithm>
#include <cstdlib>

// Quanto duas imagens do mesmo tamanho diferem, para os testes que seguram
// um caminho de desenho ao do pintor.
namespace fixtura {

// A maior diferença num canal (o alfa incluído).
inline int diferencaMaxima(const QImage& a, const QImage& b)
{
    int maior = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            maior = std::max({maior, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                              std::abs(qBlue(pa) - qBlue(pb)), std::abs(qAlpha(pa) - qAlpha(pb))});
        }
    return maior;
}

// A média da diferença por canal de cor, em níveis de 0 a 255, nos pixels em
// que a ou b não tem a cor do fundo.
inline double diferencaMedia(const QImage& a, const QImage& b, QRgb fundo)
{
    double soma = 0;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            if ((pa & 0xffffff) == (fundo & 0xffffff) && (pb & 0xffffff) == (fundo & 0xffffff))
                continue;
            soma += std::abs(qRed(pa) - qRed(pb)) + std::abs(qGreen(pa) - qGreen(pb)) + std::abs(qBlue(pa) - qBlue(pb));
            n += 3;
        }
    return n ? soma / n : 0;
}

}
