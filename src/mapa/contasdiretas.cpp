#include "mapa/contasdiretas.h"

#include "mapa/contasdesenho.h"
#include "mapa/escritadireta.h"
#include "mapa/tracodireto.h"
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

// As contas por pixel uma vez para cada largura de vetor.
namespace comQuatro {
#include "mapa/nucleodireto.h"
#include "mapa/nucleotraco.h"
}
#if defined(TAVRIN_PACOTE8)
#pragma GCC push_options
#pragma GCC target("avx2")
namespace comOito {
#include "mapa/nucleodireto.h"
#include "mapa/nucleotraco.h"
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

void pintarLinhaDireta(const EscritaDireta& escrita, const QPointF* pts, int n, const TracoReto* tracos, int nTracos,
                       const QRect& caixa, double r, float longe)
{
#if defined(TAVRIN_PACOTE8)
    if (vetoresEmUso() == Vetores::Oito) {
        comOito::pintarLinha<Pacote8>(escrita, pts, n, tracos, nTracos, caixa, r, longe);
        return;
    }
#endif
    comQuatro::pintarLinha<PacoteComum>(escrita, pts, n, tracos, nTracos, caixa, r, longe);
}

void misturarLinha(quint32* d, const quint32* f, int n, quint32 ca)
{
#if defined(TAVRIN_PACOTE8)
    if (vetoresEmUso() == Vetores::Oito) {
        comOito::misturarLinha<Pacote8>(d, f, n, ca);
        return;
    }
#endif
    comQuatro::misturarLinha<PacoteComum>(d, f, n, ca);
}

}
