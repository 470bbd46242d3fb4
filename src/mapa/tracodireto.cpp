#include "mapa/tracodireto.h"

#include "mapa/contasdesenho.h"
#include "mapa/escritadireta.h"
#include "mapa/pacote4.h"
#include "mapa/pacote8.h"

#include <QRect>
#include <QRgb>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace zarn::desenho {

namespace {

// Espaço de trabalho dos traços diretos: distâncias e, por fileira, o
// trecho tocado (só a linha da interface pinta).
struct EspacoLinha {
    std::vector<float> dist = std::vector<float>(LADO_LINHA_DIRETA * LADO_LINHA_DIRETA);
    std::vector<int> ini = std::vector<int>(LADO_LINHA_DIRETA);
    std::vector<int> fim = std::vector<int>(LADO_LINHA_DIRETA);
};

EspacoLinha& espacoLinha()
{
    static EspacoLinha e;
    return e;
}

// O alfa de 0 a 255 como fração, de uma tabela: a tinta é montada a cada
// traço direto (milhares por quadro afastado), sem divisão.
float fracaoDoAlfa(int alfa)
{
    static const std::array<float, 256> porAlfa = [] {
        std::array<float, 256> t{};
        for (int a = 0; a < 256; ++a)
            t[static_cast<size_t>(a)] = static_cast<float>(a / 255.0);
        return t;
    }();
    return porAlfa[static_cast<size_t>(alfa)];
}

#if !defined(__SSE2__)
// Sem vetores: emPacotes vai pixel a pixel.
struct SemPacote {
    static constexpr int N = 1;
};
#endif

// As contas por pixel uma vez para cada largura de vetor.
namespace comQuatro {
#include "mapa/tracodiretonucleo.h"
}
#if defined(TAVRIN_PACOTE8)
#pragma GCC push_options
#pragma GCC target("avx2")
namespace comOito {
#include "mapa/tracodiretonucleo.h"
}
#pragma GCC pop_options
#endif

Vetores maiorDoProcessador()
{
#if defined(TAVRIN_PACOTE8)
    if (__builtin_cpu_supports("avx2"))
        return Vetores::Oito;
#endif
    return Vetores::Quatro;
}

std::atomic<Vetores>& emUso()
{
    static std::atomic<Vetores> v{maiorDoProcessador()};
    return v;
}

}

Vetores vetoresDoProcessador()
{
    return maiorDoProcessador();
}

Vetores vetoresEmUso()
{
    return emUso().load(std::memory_order_relaxed);
}

bool usarVetores(Vetores v)
{
    if (v == Vetores::Oito && maiorDoProcessador() != Vetores::Oito)
        return false;
    emUso().store(v, std::memory_order_relaxed);
    return true;
}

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
    double x0 = pts[0].x();
    double x1 = x0;
    double y0 = pts[0].y();
    double y1 = y0;
    for (int k = 1; k < n; ++k) {
        x0 = std::min(x0, pts[k].x());
        x1 = std::max(x1, pts[k].x());
        y0 = std::min(y0, pts[k].y());
        y1 = std::max(y1, pts[k].y());
    }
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
#if defined(TAVRIN_PACOTE8)
    if (vetoresEmUso() == Vetores::Oito) {
        comOito::pintarLinha<Pacote8>(escrita, pts, n, tracos, nTracos, caixa, r, longe);
        return true;
    }
#endif
#if defined(__SSE2__)
    comQuatro::pintarLinha<Pacote4>(escrita, pts, n, tracos, nTracos, caixa, r, longe);
#else
    comQuatro::pintarLinha<SemPacote>(escrita, pts, n, tracos, nTracos, caixa, r, longe);
#endif
    return true;
}

}
