/*
 * Lets a solid fill that was already painted once be put back as plain pixels. For each shape, the
 * key built here describes everything the resulting pixels depend on. An equal stored key leads to
 * a copy, and otherwise the caller paints and the fresh pixels are stored. The key also carries
 * the target image from one step to the next, so preparing, copying and storing belong to a single
 * paint on one image.
 */
#include "mapa/formasrepetidas.h"

#include <QImage>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>

#include "mapa/escritadireta.h"
#include "mapa/pixelsdaregiao.h"

namespace zarn {

namespace {

// Além dos pontos da forma, o que o antialiasing alcança, em pixels (o
// pixel do ponto mais à direita ou mais abaixo já conta o dele).
constexpr int FOLGA_DA_FORMA = 1;

}

bool FormasRepetidas::preparar(const QPainter& p, const QPainterPath& forma, Feita* chave) const
{
    QImage* img = EscritaDireta::imagemDoMotor(p);
    const QPaintEngine* motor = p.paintEngine();
    // These painter states are not part of the key, so a painter with a clip, a pen, partial
    // opacity or another composition must be refused here. Otherwise two different results could
    // share one key.
    if (!img || img->devicePixelRatio() != 1 || img->format() != QImage::Format_ARGB32_Premultiplied || !motor
        || !motor->systemClip().isEmpty() || p.hasClipping() || p.pen().style() != Qt::NoPen
        || p.brush().style() != Qt::SolidPattern || p.opacity() != 1
        || p.compositionMode() != QPainter::CompositionMode_SourceOver || forma.elementCount() == 0)
        return false;
    const QTransform t = p.combinedTransform();
    // Translation and scaling pass. Rotation, shear and perspective go to normal painting.
    if (t.type() > QTransform::TxScale)
        return false;
    const int n = forma.elementCount();
    chave->relativos.resize(static_cast<size_t>(n));
    chave->tipos.resize(static_cast<size_t>(n));
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = forma.elementAt(i);
        const QPointF d = t.map(QPointF(e.x, e.y));
        // Só coordenadas positivas: o arredondamento de quem pinta é o mesmo
        // em qualquer lugar da imagem.
        if (!(d.x() >= 0 && d.y() >= 0 && d.x() < img->width() && d.y() < img->height()))
            return false;
        if (i == 0) {
            // The corner is the whole pixel of the first point, and the relative points keep the
            // fraction: a first point at x = 12.25 gives corner 12 and relative 0.25.
            chave->canto = QPoint(static_cast<int>(std::floor(d.x())), static_cast<int>(std::floor(d.y())));
            x0 = x1 = d.x();
            y0 = y1 = d.y();
        }
        x0 = std::min(x0, d.x());
        x1 = std::max(x1, d.x());
        y0 = std::min(y0, d.y());
        y1 = std::max(y1, d.y());
        chave->relativos[static_cast<size_t>(i)] = d - QPointF(chave->canto);
        chave->tipos[static_cast<size_t>(i)] = e.type;
    }
    const QRect regiao(QPoint(static_cast<int>(std::floor(x0)) - FOLGA_DA_FORMA,
                              static_cast<int>(std::floor(y0)) - FOLGA_DA_FORMA),
                       QPoint(static_cast<int>(std::floor(x1)) + FOLGA_DA_FORMA,
                              static_cast<int>(std::floor(y1)) + FOLGA_DA_FORMA));
    // The margin counts too: a shape starting at x = 0.5 has its region begin at -1 and is
    // refused.
    if (!img->rect().contains(regiao))
        return false;
    // A imagem vazia onde a forma cai: pintar sobre ela dá só os pixels da forma.
    if (!pixelsdaregiao::vazia(*img, regiao))
        return false;
    chave->imagem = img;
    chave->tamanho = img->size();
    chave->cor = p.brush().color().rgba();
    chave->dicas = p.renderHints();
    chave->regra = forma.fillRule();
    chave->regiao = regiao;
    return true;
}

bool FormasRepetidas::copiar(const Feita& chave)
{
    // Corner and region must be equal as well, so the pixels return to the same coordinates they
    // were read from.
    for (const Feita& f : m_feitas) {
        if (f.tamanho != chave.tamanho || f.canto != chave.canto || f.cor != chave.cor || f.dicas != chave.dicas
            || f.regra != chave.regra || f.regiao != chave.regiao || f.tipos != chave.tipos
            || f.relativos != chave.relativos)
            continue;
        pixelsdaregiao::escrever(*chave.imagem, chave.regiao, f.pixels);
        ++m_copiadas;
        return true;
    }
    return false;
}

void FormasRepetidas::guardar(Feita&& feita)
{
    // Must run after the drawing, while the image pointer still holds. The pointer is then cleared
    // because the entry outlives that paint.
    pixelsdaregiao::ler(*feita.imagem, feita.regiao, feita.pixels);
    feita.imagem = nullptr;
    if (m_feitas.size() < static_cast<size_t>(GUARDADAS)) {
        m_feitas.push_back(std::move(feita));
        return;
    }
    // Once full, the list works as a ring: the ninth shape replaces slot 0, the tenth slot 1, so
    // the oldest goes first.
    m_feitas[static_cast<size_t>(m_proxima)] = std::move(feita);
    m_proxima = (m_proxima + 1) % GUARDADAS;
}

}
