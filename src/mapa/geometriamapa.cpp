/*
 * Measures node boxes and answers geometric questions about the map: the free gap between two
 * nodes, which node or link lies under a point, and where nodes without a position go. The
 * calculations share the same width and height functions, so hit testing, link ends and placement
 * agree on one box per node. Node coordinates are the top left corner, while links run from centre
 * to centre.
 */
#include "mapa/geometriamapa.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarn {

namespace {

// Folga entre a borda do nó e o começo do vão do rádio.
constexpr double FOLGA_PTP = 8;
constexpr double VAO_MINIMO_PTP = 34;

// Distância do centro até a borda da caixa ao longo do vetor unitário u.
double distanciaBorda(const No& no, const QPointF& u)
{
    // A zero component never reaches that pair of sides, so infinity leaves the choice to the
    // other axis. For a 150 x 54 box and u = (0.6, 0.8), the distances are 125 and 33.75, and the
    // smaller one is the border.
    const double inf = std::numeric_limits<double>::infinity();
    const double dx = u.x() != 0 ? (largNo(no) / 2) / std::abs(u.x()) : inf;
    const double dy = u.y() != 0 ? (altNo(no) / 2) / std::abs(u.y()) : inf;
    return std::min(dx, dy);
}

}

double largNo(const No& no)
{
    if (no.larg > 0)
        return no.larg;
    if (no.ehRede)
        return 160;
    return no.ehObjeto ? 130 : 150;
}

double altNo(const No& no)
{
    if (no.alt > 0)
        return no.alt;
    if (no.ehRede)
        return 100;
    return no.ehObjeto ? 80 : 54;
}

QPointF centroNo(const No& no)
{
    return QPointF(no.x + largNo(no) / 2, no.y + altNo(no) / 2);
}

QRectF caixaNo(const No& no)
{
    return QRectF(no.x, no.y, largNo(no), altNo(no));
}

GeoPtp geometriaPtp(const No& a, const No& b)
{
    GeoPtp g;
    const QPointF ca = centroNo(a);
    const QPointF cb = centroNo(b);
    const QPointF d = cb - ca;
    const double n = std::hypot(d.x(), d.y());
    // Centres this close give no usable direction, and dividing by n could divide by zero.
    if (n < 1)
        return g;
    const QPointF u = d / n;
    const double ra = distanciaBorda(a, u) + FOLGA_PTP;
    const double rb = distanciaBorda(b, u) + FOLGA_PTP;
    // Two 150-wide boxes side by side with centres 250 apart lose 75 + 8 at each end, leaving 84.
    // At 190 apart only 24 remains, below the minimum, and the result stays invalid.
    const double vao = n - ra - rb;
    if (vao < VAO_MINIMO_PTP)
        return g;
    g.valida = true;
    g.direcao = u;
    g.angulo = std::atan2(d.y(), d.x());
    g.inicio = ca + u * ra;
    g.fim = cb - u * rb;
    g.vao = vao;
    return g;
}

// The returned pointer refers to an element of the map's own list, so it must not be kept across
// changes to that list. Points exactly on the border count as inside.
const No* noEm(const Mapa& mapa, const QPointF& ponto, const FiltroNo& filtro)
{
    // Pintados na ordem da lista: o de cima é o último.
    for (qsizetype i = mapa.nos.size() - 1; i >= 0; --i) {
        const No& no = mapa.nos.at(i);
        if (filtro && !filtro(no))
            continue;
        const double l = largNo(no);
        const double a = altNo(no);
        if (ponto.x() >= no.x && ponto.x() <= no.x + l && ponto.y() >= no.y && ponto.y() <= no.y + a)
            return &no;
    }
    return nullptr;
}

// The tolerance is divided by the scale to turn screen pixels into map units: 10 pixels at scale 2
// become 5 units, while at 0.5 they would be 20 and are capped at 14.
const Enlace* enlaceEm(const Mapa& mapa, const QPointF& ponto, double escala, bool folgaLarga,
                       const FiltroNo& filtro)
{
    if (mapa.enlaces.isEmpty())
        return nullptr;
    // O teto de 14 também cobre escala zero ou negativa.
    const double t = std::min((folgaLarga ? 18.0 : 10.0) / std::max(escala, 0.0001), 14.0);
    const Enlace* melhor = nullptr;
    double melhorDist = std::numeric_limits<double>::infinity();
    for (const Enlace& e : mapa.enlaces) {
        const No* o = mapa.no(e.origem);
        const No* d = mapa.no(e.destino);
        if (!o || !d)
            continue;
        if (filtro && (!filtro(*o) || !filtro(*d)))
            continue;
        const QPointF p0 = centroNo(*o);
        const QPointF v = centroNo(*d) - p0;
        const double v2 = v.x() * v.x() + v.y() * v.y();
        double s = 0;
        // Projects the point onto the link. Coinciding centres leave s at 0, which measures the
        // distance to that centre without dividing by zero.
        if (v2 > 0)
            s = QPointF::dotProduct(ponto - p0, v) / v2;
        // Keeps the nearest point on the segment, so clicks beyond an end are measured to that
        // end's centre.
        s = std::clamp(s, 0.0, 1.0);
        const QPointF q = ponto - (p0 + v * s);
        const double dist = std::hypot(q.x(), q.y());
        // The strict comparison keeps the earlier link in the list when two are equally near.
        if (dist < melhorDist && dist <= t) {
            melhor = &e;
            melhorDist = dist;
        }
    }
    return melhor;
}

void posicionarNovos(Mapa& mapa)
{
    bool algum = false;
    double menorX = 0;
    double maiorBase = 0;
    for (const No& no : std::as_const(mapa.nos)) {
        if (!no.temPosicao)
            continue;
        const double base = no.y + altNo(no);
        if (!algum) {
            menorX = no.x;
            maiorBase = base;
            algum = true;
        } else {
            menorX = std::min(menorX, no.x);
            maiorBase = std::max(maiorBase, base);
        }
    }
    // Os novos entram em fileiras de cinco abaixo de tudo o que já tem lugar.
    const QPointF origem = algum ? QPointF(std::max(menorX, 0.0), maiorBase + 108) : QPointF(30, 30);
    // Counts only the nodes placed here, so already placed ones leave no holes: the sixth new node
    // has i = 5 and opens the second row, 108 lower at column 0.
    int i = 0;
    for (No& no : mapa.nos) {
        if (!no.temPosicao) {
            no.x = origem.x() + (i % 5) * 200;
            no.y = origem.y() + (i / 5) * 108;
            no.temPosicao = true;
            ++i;
        }
        // Applies to nodes that already had a position too.
        no.x = std::clamp(no.x, 0.0, LIMITE_MAPA);
        no.y = std::clamp(no.y, 0.0, LIMITE_MAPA);
    }
}

}
