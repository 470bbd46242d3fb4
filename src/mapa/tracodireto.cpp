#include "mapa/tracodireto.h"

#include "mapa/contasdesenho.h"
#include "mapa/escritadireta.h"

#include <QRect>
#include <QRgb>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarn::desenho {

namespace {

// Os traços de uma linha direta, um sobre o outro, prontos para misturar: cada
// traço cobre o pixel pelo tanto da faixa [d − meia, d + meia] que cai nele
// (d, a distância do centro do pixel à linha) e mistura sua cor
// pré-multiplicada por cima, como o pintor faz com a cobertura do
// antialiasing. Traços todos da mesma cor (o brilho em volta de um traço) vão
// numa mistura só, com a opacidade somada em ponto flutuante: o mesmo
// resultado a menos do arredondamento de cada mistura.
struct Tinta {
    static constexpr int MAX = MAX_TRACOS_DIRETOS;
    int n = 0;
    quint32 premul[MAX] = {};
    float meia[MAX] = {};
    float alfa[MAX] = {};
    bool mesmaCor = false;
    quint32 corOpaca = 0;
    // Todos com meia largura de meio pixel ou mais: o lado de fora da faixa
    // nunca passa do pixel, e a cobertura é só r + 1/2 − d, entre 0 e 1.
    bool largos = true;
    float mais[MAX] = {}; // meia + 1/2

    Tinta(const TracoReto* tracos, int nTracos)
        : n(nTracos)
    {
        // Montada a cada traço direto (milhares por quadro afastado): cada
        // cor é lida uma vez e o alfa sai de uma tabela, sem divisão.
        static const std::array<float, 256> porAlfa = [] {
            std::array<float, 256> t{};
            for (int a = 0; a < 256; ++a)
                t[static_cast<size_t>(a)] = static_cast<float>(a / 255.0);
            return t;
        }();
        mesmaCor = n > 1;
        const QRgb primeira = n > 0 ? tracos[0].cor.rgba() : 0;
        for (int k = 0; k < n; ++k) {
            const QRgb cor = k == 0 ? primeira : tracos[k].cor.rgba();
            premul[k] = qPremultiply(cor);
            meia[k] = static_cast<float>(tracos[k].largura / 2);
            alfa[k] = porAlfa[qAlpha(cor)];
            mais[k] = meia[k] + 0.5f;
            largos = largos && meia[k] >= 0.5f;
            mesmaCor = mesmaCor && (cor & 0xffffffu) == (primeira & 0xffffffu);
        }
        corOpaca = primeira | 0xff000000u;
    }

    // Quanto o traço k cobre do pixel a 'dp' da linha, de 0 a 1.
    float cobertura(float dp, int k) const
    {
        return std::clamp(std::min(dp + meia[k], 0.5f) - std::max(dp - meia[k], -0.5f), 0.0f, 1.0f);
    }
#if defined(__SSE2__)
    __m128 cobertura(__m128 dp, int k) const
    {
        const __m128 m = _mm_set1_ps(meia[k]);
        const __m128 c = _mm_sub_ps(_mm_min_ps(_mm_add_ps(dp, m), _mm_set1_ps(0.5f)),
                                    _mm_max_ps(_mm_sub_ps(dp, m), _mm_set1_ps(-0.5f)));
        return _mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    }
#endif

#if defined(__SSE2__)
    // 'quatro' para N traços da mesma cor, todos largos: o número de traços
    // fixo deixa as constantes em registradores (o brilho do rastro da
    // corrente, que cobre muitos pixels por quadro).
    template<int N>
    void quatroLargos(quint32* dest, __m128 q, __m128 perto) const
    {
        const __m128 zero = _mm_setzero_ps();
        const __m128 um = _mm_set1_ps(1.0f);
        const __m128 dp = _mm_sqrt_ps(q);
        __m128 resta = um;
        for (int k = 0; k < N; ++k) {
            const __m128 c = _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_set1_ps(mais[k]), dp), zero), um);
            resta = _mm_mul_ps(resta, _mm_sub_ps(um, _mm_mul_ps(c, _mm_set1_ps(alfa[k]))));
        }
        misturarOpacidade(dest, _mm_sub_ps(um, resta), perto);
    }

    // Mistura corOpaca com a opacidade a (0..1) em cada um dos quatro pixels
    // marcados em 'perto'.
    void misturarOpacidade(quint32* dest, __m128 a, __m128 perto) const
    {
        __m128i a255 = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a255, _mm_setzero_si128())) == 0xffff)
            return;
        auto* pd = reinterpret_cast<__m128i*>(dest);
        const __m128i antes = _mm_loadu_si128(pd);
        a255 = _mm_or_si128(a255, _mm_slli_epi32(a255, 16));
        const __m128i sc = EscritaDireta::multByte4(_mm_set1_epi32(static_cast<int>(corOpaca)), a255);
        const __m128i inverso = _mm_sub_epi16(_mm_set1_epi32(0x00ff00ff), a255);
        const __m128i v = _mm_add_epi8(sc, EscritaDireta::multByte4(antes, inverso));
        const __m128i mascara = _mm_castps_si128(perto);
        _mm_storeu_si128(pd, _mm_or_si128(_mm_and_si128(mascara, v), _mm_andnot_si128(mascara, antes)));
    }
#endif

#if defined(__SSE2__)
    // Quatro pixels com o quadrado da distância em q (todos mais perto que o
    // alcance ou não: quem chama só manda se algum estiver perto).
    void quatro(quint32* dest, __m128 q, __m128 perto) const
    {
        const __m128i cheio = _mm_set1_epi32(255);
        const __m128 um = _mm_set1_ps(1.0f);
        const __m128 dp = _mm_sqrt_ps(q);
        if (mesmaCor) {
            __m128 resta = um; // o quanto do fundo passa por todos os traços
            for (int k = 0; k < n; ++k)
                resta = _mm_mul_ps(resta, _mm_sub_ps(um, _mm_mul_ps(cobertura(dp, k), _mm_set1_ps(alfa[k]))));
            misturarOpacidade(dest, _mm_sub_ps(um, resta), perto);
            return;
        }
        auto* pd = reinterpret_cast<__m128i*>(dest);
        __m128i v = _mm_loadu_si128(pd);
        const __m128i antes = v;
        for (int k = 0; k < n; ++k) {
            __m128i c255 =
                _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(cobertura(dp, k), _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
            // Cobertura nula nos quatro: o traço não muda nada; cheia: a cor
            // vai inteira (multByte por 255 devolve o próprio valor).
            const int nulos = _mm_movemask_epi8(_mm_cmpeq_epi32(c255, _mm_setzero_si128()));
            if (nulos == 0xffff)
                continue;
            const int cheios = _mm_movemask_epi8(_mm_cmpeq_epi32(c255, cheio));
            const __m128i cor = _mm_set1_epi32(static_cast<int>(premul[k]));
            c255 = _mm_or_si128(c255, _mm_slli_epi32(c255, 16));
            const __m128i sc = cheios == 0xffff ? cor : EscritaDireta::multByte4(cor, c255);
            __m128i inverso = _mm_sub_epi32(cheio, _mm_srli_epi32(sc, 24));
            inverso = _mm_or_si128(inverso, _mm_slli_epi32(inverso, 16));
            v = _mm_add_epi8(sc, EscritaDireta::multByte4(v, inverso));
        }
        const __m128i mascara = _mm_castps_si128(perto);
        _mm_storeu_si128(pd, _mm_or_si128(_mm_and_si128(mascara, v), _mm_andnot_si128(mascara, antes)));
    }
#endif

    // Um pixel, mais perto que o alcance.
    void um(quint32* dest, float q) const
    {
        const float dp = std::sqrt(q);
        quint32 v = *dest;
        if (mesmaCor) {
            float resta = 1;
            for (int k = 0; k < n; ++k)
                resta *= 1 - cobertura(dp, k) * alfa[k];
            const auto a255 = static_cast<quint32>((1 - resta) * 255.0f + 0.5f);
            const quint32 sc = EscritaDireta::multByte(corOpaca, a255);
            *dest = sc + EscritaDireta::multByte(v, 255u - a255);
            return;
        }
        for (int k = 0; k < n; ++k) {
            const int c255 = static_cast<int>(cobertura(dp, k) * 255.0f + 0.5f);
            const quint32 sc = EscritaDireta::multByte(premul[k], static_cast<quint32>(c255));
            v = sc + EscritaDireta::multByte(v, 255u - (sc >> 24));
        }
        *dest = v;
    }
};

// Uma fileira de pixels sob os traços; d2 traz o quadrado da distância de
// cada pixel à linha, 'longe' o quadrado do alcance.
void comporFileira(quint32* d, const float* d2, int n, float longe, const Tinta& tinta)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128 vLonge = _mm_set1_ps(longe);
    for (; x + 4 <= n; x += 4) {
        const __m128 q = _mm_loadu_ps(d2 + x);
        const __m128 perto = _mm_cmplt_ps(q, vLonge);
        if (_mm_movemask_ps(perto) != 0)
            tinta.quatro(d + x, q, perto);
    }
#endif
    for (; x < n; ++x)
        if (d2[x] < longe)
            tinta.um(d + x, d2[x]);
}

// Um trecho reto p0-p1 de uma linha direta, dentro da caixa dela: por
// fileira, os pixels cujo centro fica a menos de 'alcance' dele e o quadrado
// da distância de cada um.
class Trecho {
public:
    // r: a maior meia largura dos traços; o alcance é r + 1/2.
    Trecho(const QPointF& p0, const QPointF& p1, const QRect& caixa, double r)
        : m_p0(p0)
    {
        const double alcance = r + 0.5;
        const QPointF dd = p1 - p0;
        const double l2 = dd.x() * dd.x() + dd.y() * dd.y();
        const double comp = std::sqrt(l2);
        m_px0 = std::max(caixa.left(), pisoInt(std::min(p0.x(), p1.x()) - r));
        m_px1 = std::min(caixa.right(), pisoInt(std::max(p0.x(), p1.x()) + r));
        m_py0 = std::max(caixa.top(), pisoInt(std::min(p0.y(), p1.y()) - r));
        m_py1 = std::min(caixa.bottom(), pisoInt(std::max(p0.y(), p1.y()) + r));
        // Na fileira, só os centros a menos de 'alcance' da reta do trecho:
        // x = x0 + cy·dx/dy ± alcance·|trecho|/|dy|.
        m_inclinado = std::abs(dd.y()) > 1e-9;
        m_passo = m_inclinado ? dd.x() / dd.y() : 0;
        m_meio = m_inclinado ? alcance * comp / std::abs(dd.y()) : 0;
        m_dx = static_cast<float>(dd.x());
        m_dy = static_cast<float>(dd.y());
        m_inv = static_cast<float>(l2 > 0 ? 1 / l2 : 0);
        m_base = static_cast<float>(0.5 - p0.x());
    }

    int primeira() const { return m_py0; }
    int ultima() const { return m_py1; }

    // Os pixels [xa, xb] da fileira py que o trecho pode cobrir.
    bool fileira(int py, int* xa, int* xb) const
    {
        *xa = m_px0;
        *xb = m_px1;
        if (m_inclinado) {
            const double xc = m_p0.x() + (py + 0.5 - m_p0.y()) * m_passo;
            *xa = std::max(*xa, pisoInt(xc - m_meio - 0.5));
            *xb = std::min(*xb, tetoInt(xc + m_meio - 0.5));
        }
        return *xa <= *xb;
    }

    // O quadrado da distância de cada pixel de [xa, xb] na fileira py:
    // quatro(px, d2) para px..px+3 (com SSE2) e um(px, d2) para o resto.
    template<typename Um
#if defined(__SSE2__)
             , typename Quatro
#endif
             >
    void distancias(int py, int xa, int xb,
#if defined(__SSE2__)
                    const Quatro& quatro,
#endif
                    const Um& um) const
    {
        const float fcy = static_cast<float>(py + 0.5 - m_p0.y());
        int px = xa;
#if defined(__SSE2__)
        // As mesmas contas, quatro pixels de cada vez.
        const __m128 vdx = _mm_set1_ps(m_dx);
        const __m128 vdy = _mm_set1_ps(m_dy);
        const __m128 vinv = _mm_set1_ps(m_inv);
        const __m128 vcy = _mm_set1_ps(fcy);
        const __m128 ycomp = _mm_mul_ps(vcy, vdy);
        const __m128 vbase = _mm_set1_ps(m_base);
        const __m128 zero = _mm_setzero_ps();
        const __m128 vum = _mm_set1_ps(1.0f);
        for (; px + 3 <= xb; px += 4) {
            const __m128 cx = _mm_add_ps(_mm_cvtepi32_ps(_mm_setr_epi32(px, px + 1, px + 2, px + 3)), vbase);
            __m128 t = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(cx, vdx), ycomp), vinv);
            t = _mm_min_ps(_mm_max_ps(t, zero), vum);
            const __m128 ex = _mm_sub_ps(cx, _mm_mul_ps(t, vdx));
            const __m128 ey = _mm_sub_ps(vcy, _mm_mul_ps(t, vdy));
            quatro(px, _mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)));
        }
#endif
        for (; px <= xb; ++px) {
            const float cx = static_cast<float>(px) + m_base;
            const float t = std::clamp((cx * m_dx + fcy * m_dy) * m_inv, 0.0f, 1.0f);
            const float ex = cx - t * m_dx;
            const float ey = fcy - t * m_dy;
            um(px, ex * ex + ey * ey);
        }
    }

private:
    QPointF m_p0;
    int m_px0 = 0;
    int m_px1 = 0;
    int m_py0 = 0;
    int m_py1 = -1;
    bool m_inclinado = false;
    double m_passo = 0;
    double m_meio = 0;
    float m_dx = 0;
    float m_dy = 0;
    float m_inv = 0;
    float m_base = 0;
};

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

// Um trecho só, com quatro(d, d2, perto) para quatro pixels de cada vez
// (com SSE2) e tinta.um para o resto.
template<typename Quatro>
void segmento(const EscritaDireta& escrita, const Trecho& trecho, float longe, const Tinta& tinta,
              const Quatro& quatro)
{
#if defined(__SSE2__)
    const __m128 vLonge = _mm_set1_ps(longe);
#else
    Q_UNUSED(quatro);
#endif
    for (const QRect& recorte : escrita.recortes()) {
        const int y0 = std::max(recorte.top(), trecho.primeira());
        const int y1 = std::min(recorte.bottom(), trecho.ultima());
        auto pixels = [&](int py, int* xa, int* xb) {
            if (!trecho.fileira(py, xa, xb))
                return false;
            *xa = std::max(*xa, recorte.left());
            *xb = std::min(*xb, recorte.right());
            return *xa <= *xb;
        };
        escrita.porFileiras<ADIANTE>(y0, y1, pixels, [&](int py, int xa, int xb) {
            quint32* d = escrita.fileira(py);
            trecho.distancias(
                py, xa, xb,
#if defined(__SSE2__)
                [&](int px, __m128 d2) {
                    const __m128 perto = _mm_cmplt_ps(d2, vLonge);
                    if (_mm_movemask_ps(perto) != 0)
                        quatro(d + px, d2, perto);
                },
#endif
                [&](int px, float d2) {
                    if (d2 < longe)
                        tinta.um(d + px, d2);
                });
        });
    }
}

// Uma linha de um trecho só: distância e mistura na mesma passada, sem
// passar pelo espaço de trabalho.
void segmento(const EscritaDireta& escrita, const QPointF& p0, const QPointF& p1, const QRect& caixa, double r,
              float longe, const Tinta& tinta)
{
    const Trecho trecho(p0, p1, caixa, r);
#if defined(__SSE2__)
    // O brilho do rastro (quatro traços largos da mesma cor) tem a conta própria.
    if (tinta.mesmaCor && tinta.largos && tinta.n == 4) {
        segmento(escrita, trecho, longe, tinta,
                 [&](quint32* d, __m128 d2, __m128 perto) { tinta.quatroLargos<4>(d, d2, perto); });
        return;
    }
#endif
    segmento(escrita, trecho, longe, tinta,
#if defined(__SSE2__)
             [&](quint32* d, __m128 d2, __m128 perto) { tinta.quatro(d, d2, perto); }
#else
             nullptr
#endif
    );
}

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
    const Tinta tinta(tracos, nTracos);
    // Além de r + 1/2 nenhum traço cobre o pixel. O espaço guarda o
    // quadrado da distância: a raiz só sai para quem é pintado.
    const double alcance = r + 0.5;
    const float longe = static_cast<float>(alcance * alcance);
    if (n == 2) {
        segmento(escrita, pts[0], pts[1], caixa, r, longe, tinta);
        return true;
    }
    // Distância de cada pixel à linha: a menor entre os trechos. Cada
    // fileira guarda só o trecho [ini, fim] que alguma parte tocou.
    EspacoLinha& esp = espacoLinha();
    float* dist = esp.dist.data();
    int* ini = esp.ini.data();
    int* fim = esp.fim.data();
    const int w = caixa.width();
    const int h = caixa.height();
    std::fill(ini, ini + h, std::numeric_limits<int>::max());
    std::fill(fim, fim + h, std::numeric_limits<int>::min());
    const int esq = caixa.left();
    for (int k = 0; k + 1 < n; ++k) {
        const Trecho trecho(pts[k], pts[k + 1], caixa, r);
        for (int py = trecho.primeira(); py <= trecho.ultima(); ++py) {
            int xa = 0;
            int xb = 0;
            if (!trecho.fileira(py, &xa, &xb))
                continue;
            const int fila = py - caixa.top();
            // A fileira começa no pixel caixa.left(): casa k = pixel left + k.
            float* linha = dist + fila * w;
            // Abre a fileira até [xa, xb], com as casas novas ainda longe.
            if (ini[fila] > fim[fila]) {
                std::fill(linha + (xa - esq), linha + (xb - esq) + 1, longe);
                ini[fila] = xa;
                fim[fila] = xb;
            } else {
                if (xa < ini[fila]) {
                    std::fill(linha + (xa - esq), linha + (ini[fila] - esq), longe);
                    ini[fila] = xa;
                }
                if (xb > fim[fila]) {
                    std::fill(linha + (fim[fila] - esq) + 1, linha + (xb - esq) + 1, longe);
                    fim[fila] = xb;
                }
            }
            trecho.distancias(
                py, xa, xb,
#if defined(__SSE2__)
                [&](int px, __m128 d2) {
                    float* casa = linha + (px - esq);
                    _mm_storeu_ps(casa, _mm_min_ps(_mm_loadu_ps(casa), d2));
                },
#endif
                [&](int px, float d2) {
                    float& casa = linha[px - esq];
                    casa = std::min(casa, d2);
                });
        }
    }
    for (const QRect& recorte : escrita.recortes()) {
        const QRect area = caixa.intersected(recorte);
        escrita.porFileiras<ADIANTE>(
            area.top(), area.bottom(),
            [&](int py, int* xa, int* xb) {
                const int fila = py - caixa.top();
                *xa = std::max(area.left(), ini[fila]);
                *xb = std::min(area.right(), fim[fila]);
                return *xa <= *xb;
            },
            [&](int py, int xa, int xb) {
                const int fila = py - caixa.top();
                comporFileira(escrita.fileira(py) + xa, dist + fila * w + (xa - caixa.left()), xb - xa + 1,
                              longe, tinta);
            });
    }
    return true;
}

}
