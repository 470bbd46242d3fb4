/*
 * Computes new corners for a selection of map nodes without touching the map. Each arrangement
 * starts from a result with no positions and the selection order, reads the original boxes, and
 * fills in a corner just for the items it moves. Distributing and gridding also sort the order,
 * and there an item without a node still holds its turn. Limiting a group's step is separate: it
 * works on corners alone.
 */
#include "mapa/arranjoselecao.h"

#include <QLatin1String>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "mapa/apoiotelamapa.h"

namespace zarn::arranjo {

using namespace apoiomapa;

namespace {

// Rounds before clamping, so -3.6 becomes -4 and then 0. The limit applies to the corner, not to
// the far edge of the box.
QPointF canto(double x, double y)
{
    return QPointF(prenderMapa(arredondar(x)), prenderMapa(arredondar(y)));
}

Resultado inicial(const std::vector<Item>& itens)
{
    Resultado r;
    r.posicoes.resize(itens.size());
    r.ordem.resize(itens.size());
    std::iota(r.ordem.begin(), r.ordem.end(), 0);
    return r;
}

// A união das caixas dos itens com nó.
QRectF uniao(const std::vector<Item>& itens)
{
    // Without any node the result stays an empty rectangle; the callers then skip each item and
    // never place anything by it.
    QRectF r;
    bool algum = false;
    for (const Item& it : itens)
        if (it.temNo) {
            r = algum ? r.united(it.caixa) : it.caixa;
            algum = true;
        }
    return r;
}

}

Resultado alinhar(const std::vector<Item>& itens, const QString& como)
{
    Resultado res = inicial(itens);
    const QRectF r = uniao(itens);
    for (size_t i = 0; i < itens.size(); ++i) {
        if (!itens[i].temNo)
            continue;
        const QRectF& c = itens[i].caixa;
        double x = c.x();
        double y = c.y();
        if (como == QLatin1String("esquerda"))
            x = r.left();
        else if (como == QLatin1String("direita"))
            x = r.right() - c.width();
        else if (como == QLatin1String("topo"))
            y = r.top();
        else if (como == QLatin1String("base"))
            y = r.bottom() - c.height();
        else if (como == QLatin1String("centro-x"))
            x = r.left() + r.width() / 2 - c.width() / 2;
        else if (como == QLatin1String("centro-y"))
            y = r.top() + r.height() / 2 - c.height() / 2;
        // Both coordinates pass through canto, so the axis that is not being aligned may also
        // shift by rounding or clamping. For "direita", a union ending at 300 and a box 80 wide
        // give x = 220.
        res.posicoes[i] = canto(x, y);
    }
    return res;
}

Resultado distribuir(const std::vector<Item>& itens, bool horizontal)
{
    Resultado res = inicial(itens);
    const int n = static_cast<int>(itens.size());
    // With fewer than three items there is nothing between the ends to space, and the division by
    // n - 1 below stays away from zero.
    if (n < 3)
        return res;
    auto centro = [&](int i) {
        const Item& it = itens[static_cast<size_t>(i)];
        if (!it.temNo)
            return 0.0;
        return horizontal ? it.caixa.center().x() : it.caixa.center().y();
    };
    // A stable sort keeps the selection order between equal centres, so the result does not vary.
    std::stable_sort(res.ordem.begin(), res.ordem.end(), [&](int a, int b) { return centro(a) < centro(b); });
    const double a = centro(res.ordem.front());
    const double b = centro(res.ordem.back());
    // Centres 100, 130 and 400 give a step of 150: the middle one goes to 250, and a box 60 wide
    // gets x = 220.
    const double passo = (b - a) / (n - 1);
    for (int k = 1; k < n - 1; ++k) {
        const int i = res.ordem[static_cast<size_t>(k)];
        const Item& it = itens[static_cast<size_t>(i)];
        if (!it.temNo)
            continue;
        // The other axis keeps its value as it is, without rounding or clamping.
        QPointF p = it.caixa.topLeft();
        if (horizontal)
            p.setX(prenderMapa(arredondar(a + k * passo - it.caixa.width() / 2)));
        else
            p.setY(prenderMapa(arredondar(a + k * passo - it.caixa.height() / 2)));
        res.posicoes[static_cast<size_t>(i)] = p;
    }
    return res;
}

Resultado organizarEmGrade(const std::vector<Item>& itens)
{
    Resultado res = inicial(itens);
    const int n = static_cast<int>(itens.size());
    if (n == 0)
        return res;
    double W = 0;
    double H = 0;
    for (const Item& it : itens)
        if (it.temNo) {
            W = std::max(W, it.caixa.width());
            H = std::max(H, it.caixa.height());
        }
    const QRectF r = uniao(itens);
    // Boxes fall into the same reading row when their centres round to the same multiple of this
    // height. With H = 50 it is 40: centres at 85 and 95 share row 2, while 110 goes to row 3. The
    // minimum of 1 avoids dividing by zero.
    const double alturaLinha = std::max(arredondar(0.8 * H), 1);
    auto linhaDe = [&](int i) -> double {
        const Item& it = itens[static_cast<size_t>(i)];
        return it.temNo ? std::round(it.caixa.center().y() / alturaLinha) : 0.0;
    };
    auto centroX = [&](int i) -> double {
        const Item& it = itens[static_cast<size_t>(i)];
        return it.temNo ? it.caixa.center().x() : 0.0;
    };
    std::stable_sort(res.ordem.begin(), res.ordem.end(), [&](int a, int b) {
        const double la = linhaDe(a);
        const double lb = linhaDe(b);
        if (!quaseIgual(la + 1, lb + 1))
            return la < lb;
        return centroX(a) < centroX(b);
    });
    // Seven items give three columns and three rows, the last one partly filled.
    const int colunas = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
    const int linhas = (n + colunas - 1) / colunas;
    const int usadas = std::min(colunas, n);
    const double passoX = arredondar(0.35 * W) + W;
    const double passoY = arredondar(0.5 * H) + H;
    // The grid's extent has no gap after the last cell: three columns with W = 100 step by 135 and
    // take 370. If that would pass the limit, the origin moves back.
    double ox = std::min(r.left(), LIMITE_MAPA - ((usadas - 1) * passoX + W));
    double oy = std::min(r.top(), LIMITE_MAPA - ((linhas - 1) * passoY + H));
    // A grid larger than the map starts at zero, and canto then holds the excess cells at the
    // edge.
    if (ox <= 0)
        ox = 0;
    if (oy <= 0)
        oy = 0;
    for (int k = 0; k < n; ++k) {
        const int i = res.ordem[static_cast<size_t>(k)];
        const Item& it = itens[static_cast<size_t>(i)];
        // The skipped item still uses up its k, leaving an empty cell in the grid.
        if (!it.temNo)
            continue;
        const int col = k % colunas;
        const int lin = k / colunas;
        res.posicoes[static_cast<size_t>(i)] = canto(ox + col * passoX + (W - it.caixa.width()) / 2,
                                                     oy + lin * passoY + (H - it.caixa.height()) / 2);
    }
    return res;
}

QPointF passoDoGrupo(const std::vector<QPointF>& cantos, const QPointF& d)
{
    if (cantos.empty())
        return {};
    // The extremes start reversed so that the first corner within the map replaces them.
    double minX = LIMITE_MAPA, minY = LIMITE_MAPA, maxX = 0, maxY = 0;
    for (const QPointF& c : cantos) {
        minX = std::min(minX, c.x());
        minY = std::min(minY, c.y());
        maxX = std::max(maxX, c.x());
        maxY = std::max(maxY, c.y());
    }
    // The group's extremes set the limits: with the leftmost corner at 30, a step of -50 becomes
    // -30. A corner already outside the map pushes the group back even with a zero step.
    return QPointF(prender(d.x(), -minX, LIMITE_MAPA - maxX), prender(d.y(), -minY, LIMITE_MAPA - maxY));
}

}
