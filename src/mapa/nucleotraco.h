// As contas por pixel dos traços diretos, sobre um pacote de vetores (P, de
// pacote4.h ou pacote8.h), com emPacotes de nucleodireto.h. Sem guarda de
// inclusão, como aquele: contasdiretas.cpp inclui os dois juntos, uma vez
// para cada largura de vetor.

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
        mesmaCor = n > 1;
        const QRgb primeira = n > 0 ? tracos[0].cor.rgba() : 0;
        for (int k = 0; k < n; ++k) {
            const QRgb cor = k == 0 ? primeira : tracos[k].cor.rgba();
            premul[k] = qPremultiply(cor);
            meia[k] = static_cast<float>(tracos[k].largura / 2);
            alfa[k] = fracaoDoAlfa(qAlpha(cor));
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
    template<typename Q>
    typename Q::F cobertura(typename Q::F dp, int k) const
    {
        const typename Q::F m = Q::um(meia[k]);
        const typename Q::F c = Q::menos(Q::minimo(Q::mais(dp, m), Q::um(0.5f)), Q::maximo(Q::menos(dp, m), Q::um(-0.5f)));
        return Q::minimo(Q::maximo(c, Q::zero()), Q::um(1.0f));
    }

    // 'varios' para K traços da mesma cor, todos largos: o número de traços
    // fixo deixa as constantes em registradores (o brilho do rastro da
    // corrente, que cobre muitos pixels por quadro).
    template<typename Q, int K>
    void variosLargos(quint32* dest, typename Q::F q, typename Q::F perto) const
    {
        const typename Q::F zero = Q::zero();
        const typename Q::F um = Q::um(1.0f);
        const typename Q::F dp = Q::raiz(q);
        typename Q::F resta = um;
        for (int k = 0; k < K; ++k) {
            const typename Q::F c = Q::minimo(Q::maximo(Q::menos(Q::um(mais[k]), dp), zero), um);
            resta = Q::vezes(resta, Q::menos(um, Q::vezes(c, Q::um(alfa[k]))));
        }
        misturarOpacidade<Q>(dest, Q::menos(um, resta), perto);
    }

    // Mistura corOpaca com a opacidade a (0..1) em cada pixel do pacote
    // marcado em 'perto'.
    template<typename Q>
    void misturarOpacidade(quint32* dest, typename Q::F a, typename Q::F perto) const
    {
        typename Q::I a255 = Q::truncar(Q::mais(Q::vezes(a, Q::um(255.0f)), Q::um(0.5f)));
        if (Q::todosIguais(a255, Q::zeroI()))
            return;
        const typename Q::I antes = Q::lerPixels(dest);
        a255 = Q::ou(a255, Q::esquerda16(a255));
        const typename Q::I sc = multByte<Q>(Q::inteiro(static_cast<int>(corOpaca)), a255);
        const typename Q::I inverso = Q::menos16(Q::inteiro(0x00ff00ff), a255);
        const typename Q::I v = Q::mais8(sc, multByte<Q>(antes, inverso));
        Q::escreverPixels(dest, Q::escolher(Q::comoInteiro(perto), v, antes));
    }

    // Os pixels de um pacote com o quadrado da distância em q (todos mais
    // perto que o alcance ou não: quem chama só manda se algum estiver perto).
    template<typename Q>
    void varios(quint32* dest, typename Q::F q, typename Q::F perto) const
    {
        const typename Q::I cheio = Q::inteiro(255);
        const typename Q::F um = Q::um(1.0f);
        const typename Q::F dp = Q::raiz(q);
        if (mesmaCor) {
            typename Q::F resta = um; // o quanto do fundo passa por todos os traços
            for (int k = 0; k < n; ++k)
                resta = Q::vezes(resta, Q::menos(um, Q::vezes(cobertura<Q>(dp, k), Q::um(alfa[k]))));
            misturarOpacidade<Q>(dest, Q::menos(um, resta), perto);
            return;
        }
        typename Q::I v = Q::lerPixels(dest);
        const typename Q::I antes = v;
        for (int k = 0; k < n; ++k) {
            typename Q::I c255 = Q::truncar(Q::mais(Q::vezes(cobertura<Q>(dp, k), Q::um(255.0f)), Q::um(0.5f)));
            // Cobertura nula em todos: o traço não muda nada; cheia: a cor
            // vai inteira (multByte por 255 devolve o próprio valor).
            if (Q::todosIguais(c255, Q::zeroI()))
                continue;
            const bool cheios = Q::todosIguais(c255, cheio);
            const typename Q::I cor = Q::inteiro(static_cast<int>(premul[k]));
            c255 = Q::ou(c255, Q::esquerda16(c255));
            const typename Q::I sc = cheios ? cor : multByte<Q>(cor, c255);
            typename Q::I inverso = Q::menos32(cheio, Q::direita24(sc));
            inverso = Q::ou(inverso, Q::esquerda16(inverso));
            v = Q::mais8(sc, multByte<Q>(v, inverso));
        }
        Q::escreverPixels(dest, Q::escolher(Q::comoInteiro(perto), v, antes));
    }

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
template<typename P>
void comporFileira(quint32* d, const float* d2, int n, float longe, const Tinta& tinta)
{
    emPacotes<P>(
        0, n,
        [&](auto pacote, int x) {
            using Q = decltype(pacote);
            const typename Q::F q = Q::ler(d2 + x);
            const typename Q::F perto = Q::menor(q, Q::um(longe));
            if (Q::algum(perto))
                tinta.template varios<Q>(d + x, q, perto);
        },
        [&](int x) {
            if (d2[x] < longe)
                tinta.um(d + x, d2[x]);
        });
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

    // O centro da fileira py, relativo ao começo do trecho.
    float centro(int py) const { return static_cast<float>(py + 0.5 - m_p0.y()); }

    // O quadrado da distância ao trecho do pixel px da fileira de centro cy.
    float distancia(float cy, int px) const
    {
        const float cx = static_cast<float>(px) + m_base;
        const float t = std::clamp((cx * m_dx + cy * m_dy) * m_inv, 0.0f, 1.0f);
        const float ex = cx - t * m_dx;
        const float ey = cy - t * m_dy;
        return ex * ex + ey * ey;
    }
    // As mesmas contas, nos pixels de um pacote a partir de px.
    template<typename Q>
    typename Q::F distancia(float cy, int px) const
    {
        const typename Q::F vdx = Q::um(m_dx);
        const typename Q::F vdy = Q::um(m_dy);
        const typename Q::F vcy = Q::um(cy);
        const typename Q::F cx = Q::mais(Q::seguidos(px), Q::um(m_base));
        typename Q::F t = Q::vezes(Q::mais(Q::vezes(cx, vdx), Q::vezes(vcy, vdy)), Q::um(m_inv));
        t = Q::minimo(Q::maximo(t, Q::zero()), Q::um(1.0f));
        const typename Q::F ex = Q::menos(cx, Q::vezes(t, vdx));
        const typename Q::F ey = Q::menos(vcy, Q::vezes(t, vdy));
        return Q::mais(Q::vezes(ex, ex), Q::vezes(ey, ey));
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

// Um trecho só, com pintar(pacote, d, d2, perto) para os pixels de um pacote
// e tinta.um para o resto.
template<typename P, typename Pintar>
void segmento(const EscritaDireta& escrita, const Trecho& trecho, float longe, const Tinta& tinta,
              const Pintar& pintar)
{
    for (const QRect& recorte : escrita.recortes()) {
        const int y0 = std::max(recorte.top(), trecho.primeira());
        const int y1 = std::min(recorte.bottom(), trecho.ultima());
        auto pixels = [&](int py, int* xa, int* xb) {
            if (!trecho.fileira(py, xa, xb))
                return false;
            *xa = std::max(*xa, recorte.left());
            *xb = std::min(*xb, recorte.right());
            if (*xa > *xb)
                return false;
            // O trecho da fileira aberto até múltiplo de quatro, dentro do
            // recorte: os pixels a mais ficam além do alcance (cobertura
            // nula, o destino não muda) e a fileira curta (o brilho do
            // rastro afastado) vai toda em pacotes, sem o resto um a um.
            const int largura = ((*xb - *xa + 1) + 3) & ~3;
            *xb = std::min(*xa + largura - 1, recorte.right());
            *xa = std::max(*xb - largura + 1, recorte.left());
            return true;
        };
        escrita.porFileiras<ADIANTE>(y0, y1, pixels, [&](int py, int xa, int xb) {
            quint32* d = escrita.fileira(py);
            const float cy = trecho.centro(py);
            emPacotes<P>(
                xa, xb + 1,
                [&](auto pacote, int px) {
                    using Q = decltype(pacote);
                    const typename Q::F d2 = trecho.template distancia<Q>(cy, px);
                    const typename Q::F perto = Q::menor(d2, Q::um(longe));
                    if (Q::algum(perto))
                        pintar(pacote, d + px, d2, perto);
                },
                [&](int px) {
                    const float d2 = trecho.distancia(cy, px);
                    if (d2 < longe)
                        tinta.um(d + px, d2);
                });
        });
    }
}

// Uma linha de um trecho só: distância e mistura na mesma passada, sem
// passar pelo espaço de trabalho.
template<typename P>
void segmento(const EscritaDireta& escrita, const QPointF& p0, const QPointF& p1, const QRect& caixa, double r,
              float longe, const Tinta& tinta)
{
    const Trecho trecho(p0, p1, caixa, r);
    // O brilho do rastro (quatro traços largos da mesma cor) tem a conta própria.
    if (tinta.mesmaCor && tinta.largos && tinta.n == 4) {
        segmento<P>(escrita, trecho, longe, tinta, [&](auto pacote, quint32* d, auto d2, auto perto) {
            tinta.template variosLargos<decltype(pacote), 4>(d, d2, perto);
        });
        return;
    }
    segmento<P>(escrita, trecho, longe, tinta, [&](auto pacote, quint32* d, auto d2, auto perto) {
        tinta.template varios<decltype(pacote)>(d, d2, perto);
    });
}

// Cada fileira py de cada trecho da linha pts[0..n-1], com os pixels
// [xa, xb] que ele pode cobrir: fileira(trecho, py, xa, xb).
template<typename Fileira>
void fileirasDosTrechos(const QPointF* pts, int n, const QRect& caixa, double r, const Fileira& fileira)
{
    for (int k = 0; k + 1 < n; ++k) {
        const Trecho trecho(pts[k], pts[k + 1], caixa, r);
        for (int py = trecho.primeira(); py <= trecho.ultima(); ++py) {
            int xa = 0;
            int xb = 0;
            if (trecho.fileira(py, &xa, &xb))
                fileira(trecho, py, xa, xb);
        }
    }
}

// Até esta área (pixels da caixa, as fileiras abertas até múltiplo de
// quatro), uma linha de vários trechos vai pelo espaço local (linhaPequena).
constexpr int AREA_LINHA_PEQUENA = 24 * 24;

inline int larguraLinhaPequena(const QRect& caixa)
{
    return (caixa.width() + 3) & ~3;
}

// Uma linha de vários trechos com a caixa pequena (o zigue-zague da corrente
// afastado: trechos de menos de um pixel): as mesmas contas do caminho
// grande, com as distâncias num espaço local. O espaço de trabalho grande e
// as fileiras adiantadas custam mais que os poucos pixels dela. Os pixels
// saem os mesmos: a menor distância de cada um é a mesma, e a mistura é a
// mesma comporFileira.
template<typename P>
void linhaPequena(const EscritaDireta& escrita, const QPointF* pts, int n, const Tinta& tinta, const QRect& caixa,
                  double r, float longe)
{
    float dist[AREA_LINHA_PEQUENA];
    // Fileiras de largura múltipla de quatro: as casas a mais ficam longe.
    const int w = larguraLinhaPequena(caixa);
    std::fill(dist, dist + w * caixa.height(), longe);
    fileirasDosTrechos(pts, n, caixa, r, [&](const Trecho& trecho, int py, int xa, int xb) {
        float* linha = dist + (py - caixa.top()) * w - caixa.left();
        const float cy = trecho.centro(py);
        for (int px = xa; px <= xb; ++px)
            linha[px] = std::min(linha[px], trecho.distancia(cy, px));
    });
    for (const QRect& recorte : escrita.recortes()) {
        const QRect area = caixa.intersected(recorte);
        if (area.isEmpty())
            continue;
        // A fileira aberta até múltiplo de quatro, dentro do recorte e das
        // casas: o que passa da caixa está longe e não muda o destino.
        const int largura = (area.width() + 3) & ~3;
        const int xb = std::min({area.left() + largura - 1, recorte.right(), caixa.left() + w - 1});
        const int xa = std::max({xb - largura + 1, recorte.left(), caixa.left()});
        for (int py = area.top(); py <= area.bottom(); ++py) {
            const float* linha = dist + (py - caixa.top()) * w - caixa.left();
            comporFileira<P>(escrita.fileira(py) + xa, linha + xa, xb - xa + 1, longe, tinta);
        }
    }
}

// Os pixels da linha pts[0..n-1], já conferida por linhaDireta: 'caixa', os
// pixels cujo centro fica a menos de r + 0,5 dela; 'longe', o quadrado disso.
template<typename P>
void pintarLinha(const EscritaDireta& escrita, const QPointF* pts, int n, const TracoReto* tracos, int nTracos,
                 const QRect& caixa, double r, float longe)
{
    const Tinta tinta(tracos, nTracos);
    if (n == 2) {
        segmento<P>(escrita, pts[0], pts[1], caixa, r, longe, tinta);
        return;
    }
    if (larguraLinhaPequena(caixa) * caixa.height() <= AREA_LINHA_PEQUENA) {
        linhaPequena<P>(escrita, pts, n, tinta, caixa, r, longe);
        return;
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
    fileirasDosTrechos(pts, n, caixa, r, [&](const Trecho& trecho, int py, int xa, int xb) {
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
        const float cy = trecho.centro(py);
        emPacotes<P>(
            xa, xb + 1,
            [&](auto pacote, int px) {
                using Q = decltype(pacote);
                float* casa = linha + (px - esq);
                Q::escrever(casa, Q::minimo(Q::ler(casa), trecho.template distancia<Q>(cy, px)));
            },
            [&](int px) {
                float& casa = linha[px - esq];
                casa = std::min(casa, trecho.distancia(cy, px));
            });
    });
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
                comporFileira<P>(escrita.fileira(py) + xa, dist + fila * w + (xa - caixa.left()), xb - xa + 1,
                                 longe, tinta);
            });
    }
}
