#include "mapa/escritadireta.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

namespace zarn {

EscritaDireta::EscritaDireta(const QPainter& p)
    : EscritaDireta(p, imagemDoMotor(p), p.paintEngine() ? p.paintEngine()->systemClip() : QRegion())
{
}

EscritaDireta::EscritaDireta(const QPainter& p, QImage* img, const QRegion& sistema)
{
    if (!img || p.hasClipping() || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return;
    if (img->format() != QImage::Format_ARGB32_Premultiplied && img->format() != QImage::Format_RGB32)
        return;
    const QRect inteira = img->rect();
    if (sistema.isEmpty()) {
        m_recortes.append(inteira);
    } else {
        if (sistema.rectCount() > m_recortes.capacity())
            return;
        for (const QRect& r : sistema) {
            const QRect dentro = r.intersected(inteira);
            if (!dentro.isEmpty())
                m_recortes.append(dentro);
        }
    }
    // bits() destaca a imagem se ela for compartilhada; o motor já a tem
    // só para si enquanto pinta, então o ponteiro é o mesmo que ele usa.
    m_bits = img->bits();
    m_bpl = img->bytesPerLine();
}

QImage* EscritaDireta::imagemDoMotor(const QPainter& p)
{
    QPaintEngine* motor = p.paintEngine();
    QPaintDevice* d = motor && motor->type() == QPaintEngine::Raster ? motor->paintDevice() : nullptr;
    return d && d->devType() == QInternal::Image ? static_cast<QImage*>(d) : nullptr;
}

void EscritaDireta::misturarLinha(quint32* d, const quint32* f, int n, quint32 ca)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i fator = _mm_set1_epi16(static_cast<short>(ca));
    const __m128i cheio = _mm_set1_epi32(255);
    for (; x + 4 <= n; x += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff)
            continue;
        // Quatro opacos sem opacidade: o destino nem precisa ser lido.
        if (ca == 255 && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), cheio)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), s);
            continue;
        }
        if (ca != 255)
            s = multByte4(s, fator);
        __m128i inverso = _mm_sub_epi32(cheio, _mm_srli_epi32(s, 24));
        inverso = _mm_or_si128(inverso, _mm_slli_epi32(inverso, 16));
        auto* pd = reinterpret_cast<__m128i*>(d + x);
        _mm_storeu_si128(pd, _mm_add_epi8(s, multByte4(_mm_loadu_si128(pd), inverso)));
    }
#endif
    for (; x < n; ++x) {
        quint32 s = f[x];
        if (s == 0)
            continue;
        if (ca != 255)
            s = multByte(s, ca);
        d[x] = s + multByte(d[x], 255u - (s >> 24));
    }
}

}
