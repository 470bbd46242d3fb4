#include "mapa/tracodireto.h"

#include "mapa/contasdiretas.h"
#include "mapa/contasdesenho.h"
#include "mapa/escritadireta.h"

#include <QRect>

#include <algorithm>
#include <cmath>

namespace zarn::desenho {

bool linhaDireta(const EscritaDireta& escrita, const QPointF* pts, int n, const TracoReto* tracos, int nTracos)
{
    if (!escrita.valida() || n < 2 || nTracos < 1 || nTracos > MAX_TRACOS_DIRETOS)
        return false;
    // Linha de comprimento zero: fica com o pintor, que decide o que ela mostra.
    bool degenerada = true;
    for (int k = 1; k < n && degenerada; ++k)
        degenerada = pts[k] == pts[0];
    if (degenerada)
        return false;
    double r = 0;
    for (int k = 0; k < nTracos; ++k) {
        if (!(tracos[k].largura > 0))
            return false;
        r = std::max(r, tracos[k].largura / 2);
    }
    const auto [x0, y0, x1, y1] = extremosDe(pts, n);
    if (!(x1 - x0 + 2 * r < LADO_LINHA_DIRETA - 4 && y1 - y0 + 2 * r < LADO_LINHA_DIRETA - 4))
        return false;
    // Longe demais para contas de pixel em int (ou NaN): fica com o pintor.
    constexpr double LONGE = 1e9;
    if (!(std::abs(x0) < LONGE && std::abs(y0) < LONGE))
        return false;
    // Pixels cujo centro fica a menos de r + 0,5 da linha.
    const QRect caixa(QPoint(pisoInt(x0 - r), pisoInt(y0 - r)), QPoint(pisoInt(x1 + r), pisoInt(y1 + r)));
    bool visivel = false;
    for (const QRect& recorte : escrita.recortes())
        visivel = visivel || recorte.intersects(caixa);
    if (!visivel)
        return true;
    // Além de r + 1/2 nenhum traço cobre o pixel. As contas guardam o
    // quadrado da distância: a raiz só sai para quem é pintado.
    const double alcance = r + 0.5;
    const float longe = static_cast<float>(alcance * alcance);
    pintarLinhaDireta(escrita, pts, n, tracos, nTracos, caixa, r, longe);
    return true;
}

}
