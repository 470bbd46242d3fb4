/*
 * Copies a rectangle of a 32-bit image to and from a flat list without padding, and compares the
 * two. Pixel (x, y) of the rectangle sits at index y * width + x, so a list only makes sense with
 * a rectangle of the size it was read with. Nothing is clipped: the caller keeps the rectangle
 * inside the image.
 */
#include "mapa/pixelsdaregiao.h"

#include <QImage>

#include <cstring>

namespace zarn::pixelsdaregiao {

namespace {

size_t bytesDaFileira(const QRect& r)
{
    return static_cast<size_t>(r.width()) * sizeof(quint32);
}

const quint32* naLista(const std::vector<quint32>& pixels, const QRect& r, int y)
{
    return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(r.width());
}

}

void ler(const QImage& imagem, const QRect& r, std::vector<quint32>& saida)
{
    saida.resize(static_cast<size_t>(r.width()) * static_cast<size_t>(r.height()));
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(saida.data() + static_cast<size_t>(y) * static_cast<size_t>(r.width()),
                    imagem.constScanLine(r.top() + y) + r.left() * 4, bytesDaFileira(r));
}

void escrever(QImage& imagem, const QRect& r, const std::vector<quint32>& pixels)
{
    // The list must already hold width * height entries, as ler leaves it.
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(imagem.scanLine(r.top() + y) + r.left() * 4, naLista(pixels, r, y), bytesDaFileira(r));
}

bool iguais(const QImage& imagem, const QRect& r, const std::vector<quint32>& pixels)
{
    if (pixels.size() != static_cast<size_t>(r.width()) * static_cast<size_t>(r.height()))
        return false;
    for (int y = 0; y < r.height(); ++y)
        if (std::memcmp(naLista(pixels, r, y), imagem.constScanLine(r.top() + y) + r.left() * 4, bytesDaFileira(r))
            != 0)
            return false;
    return true;
}

bool vazia(const QImage& imagem, const QRect& r)
{
    // Oito bytes de cada vez.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* bytes = imagem.constScanLine(y) + r.left() * 4;
        const size_t n = bytesDaFileira(r);
        quint64 ou = 0;
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            quint64 v;
            std::memcpy(&v, bytes + i, 8);
            ou |= v;
        }
        // The tail of the row: 3 pixels are 12 bytes, one step of eight and then four single
        // bytes.
        for (; i < n; ++i)
            ou |= bytes[i];
        if (ou != 0)
            return false;
    }
    return true;
}

}
