/*
 * Builds the outline of a network node, a hexagon with rounded corners, and paints the white glyph
 * drawn on nodes. caminhoRede takes its path from hexagonoNaOrigem, cached by size at the origin,
 * and shifts it into place. larguraRedeNaFaixa works from the same inset fraction, so changing
 * that constant moves both the outline and the width it reports. pintarGlifo is independent of
 * them and draws with the painter it receives.
 */
#include "mapa/formasrede.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zarn {

namespace {

// Recuo das arestas de cima e de baixo do hexágono, em fração da largura.
constexpr double recuoHexagono = 0.24;

// Ponto a distância c de v em direção a alvo; alvo colado em v dá o próprio v.
QPointF rumo(const QPointF& v, const QPointF& alvo, double c)
{
    const QPointF d = alvo - v;
    const double n = std::hypot(d.x(), d.y());
    // Avoids dividing by a zero length when the two points coincide.
    if (n < 0.000001)
        return v;
    return v + d * (c / n);
}

QPainterPath hexagonoNaOrigem(double w, double h)
{
    // Clockwise from the upper left. For 100 x 50 the top edge runs from x = 24 to x = 76 and the
    // side tips sit at y = 25.
    const QPointF v[6] = {
        {recuoHexagono * w, 0}, {(1 - recuoHexagono) * w, 0}, {w, h / 2},
        {(1 - recuoHexagono) * w, h}, {recuoHexagono * w, h}, {0, h / 2},
    };
    const double c = 0.1 * std::min(w, h);
    QPainterPath caminho;
    // Starting in the middle of an edge leaves the first corner a straight stretch to arrive by,
    // like the others.
    caminho.moveTo((v[5] + v[0]) / 2);
    for (int k = 0; k < 6; ++k) {
        const QPointF& vk = v[k];
        const QPointF& prox = v[(k + 1) % 6];
        // The current position lies on the incoming edge, so this stops c short of the vertex. The
        // curve then uses the vertex as its control point and ends c along the next edge; for 100
        // x 50, c is 5.
        caminho.lineTo(rumo(vk, caminho.currentPosition(), c));
        caminho.quadTo(vk, rumo(vk, (vk + prox) / 2, c));
    }
    caminho.closeSubpath();
    return caminho;
}

}

QPainterPath caminhoRede(const QRectF& r)
{
    // O contorno só depende do tamanho: guarda-se um por tamanho e desloca-se.
    // O mapa tem poucas medidas distintas, então o cache fica pequeno.
    static QHash<QPair<double, double>, QPainterPath> cache;
    const QPair<double, double> chave(r.width(), r.height());
    auto it = cache.constFind(chave);
    if (it == cache.constEnd()) {
        // Sizes can keep changing, for instance with zoom, so the cache is emptied whole at 256
        // entries rather than growing without limit.
        if (cache.size() >= 256)
            cache.clear();
        it = cache.insert(chave, hexagonoNaOrigem(r.width(), r.height()));
    }
    if (r.x() == 0 && r.y() == 0)
        return *it;
    return it->translated(r.x(), r.y());
}

double larguraRedeNaFaixa(const QRectF& r, double topo, double base)
{
    const double meiaAltura = r.height() / 2;
    // Written as negated comparisons so that NaN sizes also return 0.
    if (!(meiaAltura > 0) || !(r.width() > 0))
        return 0;
    // Mesmos vértices de hexagonoNaOrigem: as pontas laterais no meio da altura.
    auto larguraEm = [&](double y) {
        // t is 0 at mid-height and 1 at the top or bottom edge and beyond. At the top of a
        // 100-wide hexagon the width is 100 * (1 - 0.48) = 52, ignoring the corner rounding.
        const double t = std::clamp(std::abs(y - r.center().y()) / meiaAltura, 0.0, 1.0);
        return r.width() * (1 - 2 * recuoHexagono * t);
    };
    // The width only shrinks away from the middle, so the narrowest point of the band is at one of
    // its ends. For 100 x 50 at y = 0, a band from 15 to 30 gives 80.8 and 90.4, hence 80.8.
    return std::min(larguraEm(topo), larguraEm(base));
}

void pintarGlifo(QPainter& p, double cx, double cy, double tamanho, const QString& glifo)
{
    const double R = tamanho;
    const QColor branco(255, 255, 255, 235);
    // The floor keeps strokes visible on small glyphs: R = 10 would give 1 and gets 1.5, while R =
    // 20 gives 2.
    const QPen caneta(QBrush(branco), std::max(0.1 * R, 1.5), Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    auto pt = [&](double x, double y) { return QPointF(cx + x * R, cy + y * R); };
    auto linha = [&](const QPointF& a, const QPointF& b) { p.drawLine(a, b); };
    // Restores the stroke pen and empty brush afterwards, since the outlines and lines that follow
    // rely on them.
    auto ponto = [&](const QPointF& c, double raio) {
        p.setPen(Qt::NoPen);
        p.setBrush(branco);
        p.drawEllipse(c, raio * R, raio * R);
        p.setPen(caneta);
        p.setBrush(Qt::NoBrush);
    };

    p.save();
    p.setPen(caneta);
    p.setBrush(Qt::NoBrush);

    if (glifo == QLatin1String("GLOBO")) {
        p.drawEllipse(QRectF(cx - R, cy - R, 2 * R, 2 * R));
        p.drawEllipse(QRectF(cx - 0.45 * R, cy - R, 0.9 * R, 2 * R));
        linha(pt(-1, 0), pt(1, 0));
        // Half the chord of the circle at half its radius, cos 30° = 0.866, trimmed by 2% to about
        // 0.849 so the ends stay inside the outline.
        const double meia = 0.98 * std::cos(M_PI / 6);
        linha(pt(-meia, -0.5), pt(meia, -0.5));
        linha(pt(-meia, 0.5), pt(meia, 0.5));
    } else if (glifo == QLatin1String("SWITCH")) {
        p.drawRoundedRect(QRectF(cx - R, cy - 0.55 * R, 2 * R, 1.1 * R), 0.18 * R, 0.18 * R);
        auto seta = [&](double x1, double x2, double y) {
            const double d = x1 < x2 ? 1 : -1;
            // The shaft stops short of the tip so its round cap does not poke through the point;
            // the head begins further back and overlaps it.
            p.drawLine(QPointF(x1, y), QPointF(x2 - 0.18 * R * d, y));
            const QPointF ponta[3] = {
                {x2, y}, {x2 - 0.26 * R * d, y - 0.15 * R}, {x2 - 0.26 * R * d, y + 0.15 * R}};
            p.setPen(Qt::NoPen);
            p.setBrush(branco);
            p.drawPolygon(ponta, 3);
            p.setPen(caneta);
            p.setBrush(Qt::NoBrush);
        };
        seta(cx - 0.7 * R, cx + 0.7 * R, cy - 0.22 * R);
        seta(cx + 0.7 * R, cx - 0.7 * R, cy + 0.22 * R);
    } else if (glifo == QLatin1String("ANEL")) {
        static const double angulos[6] = {90, 30, -30, -90, -150, 150};
        QPointF pts[7];
        for (int k = 0; k < 6; ++k) {
            const double a = angulos[k] * M_PI / 180;
            // Sine is negated because y grows downwards, and 0.8 flattens the ring.
            pts[k] = pt(std::cos(a), -0.8 * std::sin(a));
        }
        pts[6] = pts[0];
        p.drawPolyline(pts, 7);
        for (int k = 0; k < 6; ++k)
            ponto(pts[k], 0.17);
    } else if (glifo == QLatin1String("WIFI")) {
        const QPointF c = pt(0, 0.75);
        ponto(c, 0.16);
        for (double r : {0.45, 0.8, 1.15}) {
            const double rr = r * R;
            // Qt measures arcs in sixteenths of a degree: from 45° through 90°, so the waves open
            // upwards from the dot.
            p.drawArc(QRectF(c.x() - rr, c.y() - rr, 2 * rr, 2 * rr), 45 * 16, 90 * 16);
        }
    } else if (glifo == QLatin1String("MALHA")) {
        const QPointF v[5] = {pt(0, -0.85), pt(0.9511, -0.2627), pt(0.5878, 0.6877), pt(-0.5878, 0.6877),
                              pt(-0.9511, -0.2627)};
        // Starting b after a joins each pair once, giving 10 lines for 5 points.
        for (int a = 0; a < 5; ++a)
            for (int b = a + 1; b < 5; ++b)
                linha(v[a], v[b]);
        for (const QPointF& q : v)
            ponto(q, 0.16);
    } else {
        // Qualquer outro id (HUB, vazio, desconhecido) vira o hub.
        const QPointF c = pt(0, 0);
        const QPointF pontas[4] = {pt(-1, -0.35), pt(1, -0.35), pt(-0.62, 0.75), pt(0.62, 0.75)};
        for (const QPointF& q : pontas)
            linha(c, q);
        ponto(c, 0.3);
        for (const QPointF& q : pontas)
            ponto(q, 0.2);
    }
    p.restore();
}

}
