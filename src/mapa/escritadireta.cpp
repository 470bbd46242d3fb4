/*
 * Decides whether the pixels behind a painter can be written directly, and gathers what that
 * needs. imagemDoMotor finds the image under the raster engine, then abrir checks the painter and
 * fills the pointer, the stride and the writable rectangles. A refusal leaves the pointer null,
 * which is what valida() reports.
 */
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
    abrir(p, img, sistema);
}

void EscritaDireta::abrir(const QPainter& p, QImage* img, const QRegion& sistema)
{
    // Cleared first so that an early return leaves a reused object invalid instead of pointing at
    // the previous image.
    m_bits = nullptr;
    m_bpl = 0;
    m_recortes.clear();
    if (!img || p.hasClipping() || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return;
    if (img->format() != QImage::Format_ARGB32_Premultiplied && img->format() != QImage::Format_RGB32)
        return;
    const QRect inteira = img->rect();
    // An empty region means no system clip, so the whole image is writable.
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
    // The device type is checked first because the static_cast itself verifies nothing.
    return d && d->devType() == QInternal::Image ? static_cast<QImage*>(d) : nullptr;
}


}
