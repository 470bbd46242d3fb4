#include "mapa/desenhoenlace.h"

#include "mapa/escritadireta.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRadialGradient>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace zarn {

namespace {

const QColor BRANCO(255, 255, 255);
const QColor COBRE(194, 118, 58);
const QColor AMBAR(251, 191, 36);
const QColor CEU(125, 211, 252);

// Cópia da cor com o alfa trocado; o alfa próprio da cor é ignorado.
QColor comAlfa(const QColor& cor, double alfa)
{
    QColor c = cor;
    c.setAlphaF(static_cast<float>(std::clamp(alfa, 0.0, 1.0)));
    return c;
}

double fracao(double x)
{
    return x - std::trunc(x);
}

double comprimento(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

double graus(double rad)
{
    return rad * 180.0 / M_PI;
}

// Ângulos de arco do pintor em dezesseis avos, truncados para zero.
int dezesseisAvos(double grausArco)
{
    return static_cast<int>(std::trunc(grausArco * 16.0));
}

// Intensidade e velocidade como frações 0..1.
double fracaoNivel(double valor)
{
    return std::clamp(valor / 100.0, 0.0, 1.0);
}

// floor e ceil até inteiro sem a chamada da biblioteca (o x86-64 básico não
// tem instrução de arredondar), para valores dentro do alcance do tipo.
inline qint64 piso64(double x)
{
    const auto i = static_cast<qint64>(x);
    return i - (x < static_cast<double>(i));
}

inline int pisoInt(double x)
{
    const int i = static_cast<int>(x);
    return i - (x < i);
}

inline int tetoInt(double x)
{
    const int i = static_cast<int>(x);
    return i + (x > i);
}

// Seno para as decorações, que o pedem dezenas de vezes por enlace a cada
// quadro: redução a [−π/2, π/2] e a série até a 15ª potência (erro abaixo de
// 1e-10, muito menos que um pixel) em vez da rotina geral da biblioteca.
double seno(double x)
{
    constexpr double DOIS_PI = 6.283185307179586;
    double r = x - DOIS_PI * static_cast<double>(piso64(x / DOIS_PI + 0.5));
    if (r > M_PI / 2)
        r = M_PI - r;
    else if (r < -M_PI / 2)
        r = -M_PI - r;
    const double r2 = r * r;
    return r
        * (1 + r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880
        + r2 * (-1.0 / 39916800 + r2 * (1.0 / 6227020800 - r2 / 1307674368000.0)))))));
}

// Arredonda para o inteiro mais perto (meios para cima), sem a chamada de
// lround: valores positivos ou já inteiros, nas contas de pixel.
int arredondar(double x)
{
    return pisoInt(x + 0.5);
}

// Ruído suave em [-1, 1] que muda com q e com o tempo.
constexpr double RUIDO_Q1 = 12.9898;
constexpr double RUIDO_Q2 = 78.233;
constexpr double RUIDO_T1 = 0.017;
constexpr double RUIDO_T2 = 0.031;
double ruido(double q, double t)
{
    return 0.5 * seno(RUIDO_Q1 * q + RUIDO_T1 * t) + 0.5 * seno(RUIDO_Q2 * q + RUIDO_T2 * t);
}

// Os senos de x0, x0 + d, x0 + 2d...: cada passo é uma rotação, não um seno
// novo (o erro acumulado em dezenas de passos fica perto de 1e-15).
class Giro {
public:
    Giro(double x0, double d)
        : m_s(seno(x0))
        , m_c(seno(x0 + M_PI / 2))
        , m_ps(seno(d))
        , m_pc(seno(d + M_PI / 2))
    {
    }
    double valor() const { return m_s; }
    void avancar()
    {
        const double s = m_s * m_pc + m_c * m_ps;
        m_c = m_c * m_pc - m_s * m_ps;
        m_s = s;
    }

private:
    double m_s;
    double m_c;
    double m_ps;
    double m_pc;
};

// Nada do desenho (o segmento a-b com a folga ao redor) cai no dispositivo:
// o quadro sai igual sem ele. Evita o custo do traçado fora da tela, já que
// a vista chama estas funções para todos os enlaces a cada quadro.
bool foraDaTela(const QPainter& p, const QPointF& a, const QPointF& b, double folga)
{
    const QRectF caixa = QRectF(a, b).normalized().adjusted(-folga, -folga, folga, folga);
    if (const QImage* img = EscritaDireta::imagemDoMotor(p))
        return !p.deviceTransform().mapRect(caixa).intersects(QRectF(img->rect()));
    const QPaintDevice* dispositivo = p.device();
    // Só em dispositivos de tamanho fixo; um QPicture, por exemplo, cresce com o desenho.
    if (!dispositivo)
        return false;
    const int tipo = dispositivo->devType();
    if (tipo != QInternal::Widget && tipo != QInternal::Image && tipo != QInternal::Pixmap)
        return false;
    const QRectF naTela = p.combinedTransform().mapRect(caixa);
    return !naTela.intersects(QRectF(0, 0, dispositivo->width(), dispositivo->height()));
}

QPen caneta(const QColor& cor, double largura, Qt::PenCapStyle ponta = Qt::SquareCap,
            Qt::PenJoinStyle juncao = Qt::BevelJoin)
{
    return QPen(QBrush(cor), largura, Qt::SolidLine, ponta, juncao);
}

void desenharPontoDeLuz(QPainter& p, const QPointF& centro, const QColor& corNucleo,
                        const QColor& corHalo, double raio, double alfa)
{
    p.setPen(Qt::NoPen);
    const double raioHalo = 3.2 * raio;
    QRadialGradient g(centro, raioHalo);
    g.setColorAt(0, comAlfa(corHalo, 0.55 * alfa));
    g.setColorAt(1, comAlfa(corHalo, 0));
    p.setBrush(g);
    p.drawEllipse(centro, raioHalo, raioHalo);
    p.setBrush(comAlfa(corNucleo, alfa));
    p.drawEllipse(centro, raio, raio);
}

// Frações de pixel em que o centro de um ponto de luz pronto pode cair.
constexpr int FRACOES = 8;

// Todas as imagens prontas das decorações dividem um orçamento só de
// memória: passou dele, tudo é jogado fora e refeito conforme o uso. Assim a
// memória fica limitada por mais que a vista passeie por escalas e fases.
constexpr qint64 ORCAMENTO_PRONTAS = 4 * 1024 * 1024;

class Orcamento {
public:
    using Limpar = std::function<void()>;
    void registrar(Limpar limpar) { m_limpezas.push_back(std::move(limpar)); }
    // Reserva espaço para uma imagem nova; se não cabe, limpa todas as guardas.
    void reservar(qint64 bytes)
    {
        if (m_bytes + bytes > ORCAMENTO_PRONTAS) {
            for (const Limpar& l : m_limpezas)
                l();
            m_bytes = 0;
        }
        m_bytes += bytes;
    }

private:
    std::vector<Limpar> m_limpezas;
    qint64 m_bytes = 0;
};

Orcamento& orcamento()
{
    static Orcamento o;
    return o;
}

// Guarda de imagens prontas que se repetem de quadro em quadro. Cada imagem
// depende só da chave, então o quadro não depende do que já foi guardado.
// Só a linha da interface pinta: nada aqui precisa de trava.
template<typename Chave, typename Valor>
class Guarda {
public:
    Guarda()
    {
        orcamento().registrar([this] { m_valores.clear(); });
    }

    template<typename Criar>
    const Valor& obter(const Chave& chave, Criar criar)
    {
        auto it = m_valores.constFind(chave);
        if (it != m_valores.constEnd())
            return *it;
        Valor novo = criar(chave);
        orcamento().reservar(novo.bytes());
        return *m_valores.insert(chave, std::move(novo));
    }

private:
    QHash<Chave, Valor> m_valores;
};

// Pontos de luz prontos em imagens, por cor, raio e fração de pixel do
// centro (em oitavos). O alfa entra na hora de pôr a imagem (opacidade), que
// é linear como o do gradiente: halo e núcleo vão em duas imagens para a
// composição sair a mesma de pintar as duas elipses.
struct ChaveLuz {
    quint64 v = 0;
    int borda = 0;
    bool operator==(const ChaveLuz& o) const { return v == o.v && borda == o.borda; }
};

size_t qHash(const ChaveLuz& c, size_t semente)
{
    return qHashMulti(semente, c.v, c.borda);
}

// Imagem vazia para uma imagem pronta pequena, com a largura completada até
// múltiplo de quatro com pixels vazios: cada fileira é misturada de quatro em
// quatro, sem o resto pixel a pixel, e um pixel vazio não muda o destino.
QImage imagemVazia(int largura, int altura)
{
    QImage img((largura + 3) & ~3, altura, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Uma imagem pronta com as medidas e os pixels à mão: ficam junto da chave
// na guarda, e pôr a imagem não vai buscar cada um no QImage.
struct Pronta {
    QImage imagem;
    const uchar* bits = nullptr;
    qsizetype linha = 0;
    int largura = 0;
    int altura = 0;
    bool premultiplicada = false;

    Pronta() = default;
    explicit Pronta(QImage img)
        : imagem(std::move(img))
        , bits(imagem.constBits())
        , linha(imagem.bytesPerLine())
        , largura(imagem.width())
        , altura(imagem.height())
        , premultiplicada(imagem.format() == QImage::Format_ARGB32_Premultiplied)
    {
    }
    qint64 bytes() const { return imagem.sizeInBytes(); }
};

Guarda<ChaveLuz, Pronta>& luzes()
{
    static Guarda<ChaveLuz, Pronta> g;
    return g;
}

// nucleo: disco cheio; senão o halo em gradiente (alfa 0,55 no centro).
const Pronta& imagemLuz(bool nucleo, const QColor& cor, int raio16, int qx, int qy, int borda)
{
    ChaveLuz chave;
    chave.v = (quint64(nucleo) << 60) | (quint64(cor.rgb() & 0xffffff) << 32) | (quint64(raio16) << 8)
        | quint64(qx << 4 | qy);
    chave.borda = borda;
    return luzes()
        .obter(chave,
               [&](const ChaveLuz&) {
                   const int lado = 2 * borda + 1;
                   QImage img = imagemVazia(lado, lado);
                   QPainter q(&img);
                   q.setRenderHint(QPainter::Antialiasing, true);
                   q.setPen(Qt::NoPen);
                   const QPointF c(borda + qx / double(FRACOES), borda + qy / double(FRACOES));
                   const double r = raio16 / 16.0;
                   if (nucleo) {
                       q.setBrush(QColor(cor.rgb()));
                   } else {
                       QRadialGradient g(c, r);
                       g.setColorAt(0, comAlfa(cor, 0.55));
                       g.setColorAt(1, comAlfa(cor, 0));
                       q.setBrush(g);
                   }
                   q.drawEllipse(c, r, r);
                   q.end();
                   return Pronta(std::move(img));
               });
}

// Fração de pixel (em oitavos) e o pixel inteiro de um ponto do dispositivo.
void fracaoDePixel(const QPointF& d, int fracoes, double* ix, double* iy, int* qx, int* qy)
{
    *ix = pisoInt(d.x());
    *iy = pisoInt(d.y());
    *qx = arredondar((d.x() - *ix) * fracoes);
    *qy = arredondar((d.y() - *iy) * fracoes);
    if (*qx == fracoes) {
        *qx = 0;
        *ix += 1;
    }
    if (*qy == fracoes) {
        *qy = 0;
        *iy += 1;
    }
}

// Um pulso inteiro da fibra (as sete luzes, cabeça e cauda) numa imagem: o
// passo entre as luzes e os raios só mudam com o enlace e a escala.
struct ChavePulso {
    qint32 px = 0;
    qint32 py = 0;
    qint32 raio = 0;
    QRgb cor = 0;
    quint8 qx = 0;
    quint8 qy = 0;
    bool operator==(const ChavePulso& o) const
    {
        return px == o.px && py == o.py && raio == o.raio && cor == o.cor && qx == o.qx && qy == o.qy;
    }
};

size_t qHash(const ChavePulso& c, size_t semente)
{
    return qHashMulti(semente, c.px, c.py, c.raio, c.cor, c.qx, c.qy);
}

struct ImagemPulso {
    Pronta pronta;
    QPoint origem;
    qint64 bytes() const { return pronta.bytes(); }
};

// Frações de pixel da cabeça de um pulso pronto (quartos: o pulso é largo).
constexpr int FRACOES_PULSO = 4;

ImagemPulso criarPulso(const ChavePulso& c)
{
    const QPointF passo(c.px / 64.0, c.py / 64.0);
    const double r0 = c.raio / 64.0;
    const double halo = 3.2 * r0;
    ImagemPulso ip;
    ip.origem = QPoint(static_cast<int>(std::ceil(halo + std::max(0.0, -6 * passo.x()))) + 2,
                       static_cast<int>(std::ceil(halo + std::max(0.0, -6 * passo.y()))) + 2);
    const QSize tamanho(static_cast<int>(std::ceil(ip.origem.x() + std::max(0.0, 6 * passo.x()) + halo)) + 3,
                        static_cast<int>(std::ceil(ip.origem.y() + std::max(0.0, 6 * passo.y()) + halo)) + 3);
    QImage img = imagemVazia(tamanho.width(), tamanho.height());
    QPainter q(&img);
    q.setRenderHint(QPainter::Antialiasing, true);
    const QPointF cabeca(ip.origem.x() + c.qx / double(FRACOES_PULSO), ip.origem.y() + c.qy / double(FRACOES_PULSO));
    const QColor cor = QColor::fromRgb(c.cor);
    for (int j = 0; j < 7; ++j) {
        const double raio = j == 0 ? r0 : r0 * (2.4 / 3.4) * (7 - j) / 7;
        const double alfa = j == 0 ? 0.9 : 0.9 * (7 - j) / 7;
        desenharPontoDeLuz(q, cabeca + passo * j, BRANCO, cor, raio, alfa);
    }
    q.end();
    ip.pronta = Pronta(std::move(img));
    return ip;
}

Guarda<ChavePulso, ImagemPulso>& pulsos()
{
    static Guarda<ChavePulso, ImagemPulso> g;
    return g;
}

// Os traços de uma linha direta, um sobre o outro, prontos para misturar: cada
// traço cobre o pixel pelo tanto da faixa [d − meia, d + meia] que cai nele
// (d, a distância do centro do pixel à linha) e mistura sua cor
// pré-multiplicada por cima, como o pintor faz com a cobertura do
// antialiasing. Traços todos da mesma cor (o brilho em volta de um traço) vão
// numa mistura só, com a opacidade somada em ponto flutuante: o mesmo
// resultado a menos do arredondamento de cada mistura.
struct Tinta {
    static constexpr int MAX = 6;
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

// Quem mistura fileira por fileira no quadro pede à memória as fileiras
// desta distância adiante: o quadro não cabe no cache e cada fileira de uma
// decoração é curta demais para a memória adivinhar a próxima.
constexpr int ADIANTE = 4;

// Lado máximo, em pixels, de um traço pintado direto pela vista.
constexpr int LADO_LINHA_DIRETA = 512;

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

// Como o pintor leva ao dispositivo o desenho de uma decoração. Serve para
// poupar o que cai fora da tela ou sob a Cobertura e, quando a transformação
// é só escala uniforme e translação, para desenhar direto em pixels do
// dispositivo: os pontos de luz viram imagens prontas e os traços saem com a
// largura já na escala (o mesmo resultado, sem um gradiente por ponto).
// Deve ser criado depois de um save() do pintor, que o restore() desfaz.
class Alvo {
public:
    Alvo(QPainter& p, const Cobertura* cobertura)
        : m_p(p)
    {
        m_m = p.deviceTransform();
        QImage* imagem = EscritaDireta::imagemDoMotor(p);
        const QPaintDevice* dispositivo = imagem ? imagem : p.device();
        const int tipo = dispositivo ? dispositivo->devType() : 0;
        // O recorte do sistema serve à vista e à escrita direta: lido uma vez.
        const QRegion sistema = p.paintEngine() ? p.paintEngine()->systemClip() : QRegion();
        m_temVista = tipo == QInternal::Widget || tipo == QInternal::Image || tipo == QInternal::Pixmap;
        if (m_temVista) {
            const double dpr = tipo == QInternal::Image ? 1.0 : dispositivo->devicePixelRatioF();
            m_vista = QRectF(0, 0, dispositivo->width() * dpr, dispositivo->height() * dpr);
            if (!sistema.isEmpty())
                m_vista = m_vista.intersected(QRectF(sistema.boundingRect()));
            if (p.hasClipping())
                m_vista = m_vista.intersected(m_m.mapRect(p.clipBoundingRect()));
        }
        const double sx = m_m.m11();
        m_direto = m_m.type() <= QTransform::TxScale && m_m.m12() == 0 && m_m.m21() == 0 && sx > 0
            && std::abs(m_m.m22() - sx) <= 1e-9 * sx && (p.renderHints() & QPainter::Antialiasing);
        if (!m_direto)
            return;
        m_s = sx;
        m_opacidade = p.opacity();
        m_escrita = EscritaDireta(p, imagem, sistema);
        if (cobertura)
            for (const QRectF& r : cobertura->opacos)
                m_opacos.append(m_m.mapRect(r));
        const QTransform mundo = p.worldTransform();
        if (qFuzzyCompare(mundo, m_m))
            p.resetTransform();
        else
            p.setWorldTransform(m_m.inverted() * mundo);
    }

    bool direto() const { return m_direto; }

    // Ponto e medida nas coordenadas em que se desenha.
    // Direto, a transformação é só escala m_s e translação: a conta do map
    // aqui mesmo, sem a chamada.
    QPointF pt(const QPointF& q) const
    {
        return m_direto ? QPointF(q.x() * m_s + m_m.dx(), q.y() * m_s + m_m.dy()) : q;
    }
    double w(double l) const { return m_direto ? l * m_s : l; }

    // A caixa (nas coordenadas do chamador) crescida de 'folga' não deixa
    // marca no quadro: está fora da tela ou inteira sob a cobertura. Um
    // pixel a mais de margem cobre o antialiasing das bordas.
    bool poupar(const QRectF& caixa, double folga) const
    {
        // Chamado muitas vezes por decoração: com escala e translação só,
        // as contas vão aqui mesmo, sem as funções gerais de retângulo.
        double x0;
        double y0;
        double x1;
        double y1;
        const QRectF c = caixa.normalized();
        if (m_direto) {
            x0 = (c.left() - folga) * m_s + m_m.dx() - 1;
            x1 = (c.right() + folga) * m_s + m_m.dx() + 1;
            y0 = (c.top() - folga) * m_s + m_m.dy() - 1;
            y1 = (c.bottom() + folga) * m_s + m_m.dy() + 1;
        } else {
            const QRectF d = m_m.mapRect(c.adjusted(-folga, -folga, folga, folga)).adjusted(-1, -1, 1, 1);
            x0 = d.left();
            x1 = d.right();
            y0 = d.top();
            y1 = d.bottom();
        }
        if (m_temVista
            && !(std::max(x0, m_vista.left()) < std::min(x1, m_vista.right())
                 && std::max(y0, m_vista.top()) < std::min(y1, m_vista.bottom())))
            return true;
        for (const QRectF& o : m_opacos)
            if (o.left() <= x0 && x1 <= o.right() && o.top() <= y0 && y1 <= o.bottom())
                return true;
        return false;
    }

    bool pouparPonto(const QPointF& c, double raio) const
    {
        return poupar(QRectF(c, c), raio);
    }

    // Encurta o traço a-b (coordenadas de desenho, meia largura r) tirando
    // das pontas o que fica inteiro sob a cobertura: a ponta nova cai dentro
    // dela, então o quadro não muda. Falso quando não sobra nada à mostra.
    bool aparar(QPointF& a, QPointF& b, double r) const
    {
        if (m_opacos.isEmpty())
            return true;
        double t0 = 0;
        double t1 = 1;
        const QPointF d = b - a;
        for (int volta = 0; volta < 2; ++volta)
            for (const QRectF& o : m_opacos) {
                double ta = 0;
                double tb = 0;
                if (!trechoDentro(a, d, o.adjusted(r + 1.5, r + 1.5, -r - 1.5, -r - 1.5), &ta, &tb))
                    continue;
                if (ta <= t0 && tb > t0)
                    t0 = tb;
                if (tb >= t1 && ta < t1)
                    t1 = ta;
            }
        if (t1 <= t0)
            return false;
        const QPointF a0 = a;
        a = a0 + d * t0;
        b = a0 + d * t1;
        return true;
    }

    // O mesmo para uma linha de vários pontos, cortada só nos vértices.
    template<typename Pontos>
    void aparar(Pontos& pts, double r) const
    {
        if (m_opacos.isEmpty())
            return;
        // Os dois pontos longe das bordas do cartão o bastante para a caneta
        // não sair dele; um cartão estreito demais não esconde nada.
        const double m = r + 1.5;
        auto escondido = [&](const QPointF& p, const QPointF& q) {
            for (const QRectF& o : m_opacos) {
                const double x0 = o.left() + m;
                const double x1 = o.right() - m;
                const double y0 = o.top() + m;
                const double y1 = o.bottom() - m;
                if (x0 <= p.x() && p.x() <= x1 && y0 <= p.y() && p.y() <= y1 && x0 <= q.x() && q.x() <= x1
                    && y0 <= q.y() && q.y() <= y1)
                    return true;
            }
            return false;
        };
        int ini = 0;
        while (pts.size() - ini >= 2 && escondido(pts[ini], pts[ini + 1]))
            ++ini;
        int fim = static_cast<int>(pts.size());
        while (fim - ini >= 2 && escondido(pts[fim - 2], pts[fim - 1]))
            --fim;
        if (ini > 0 || fim < pts.size()) {
            Pontos resto;
            for (int k = ini; k < fim; ++k)
                resto.append(pts[k]);
            pts = resto;
        }
    }

    // desenharPontoDeLuz, poupando o que não aparece.
    void pontoDeLuz(const QPointF& centro, const QColor& corNucleo, const QColor& corHalo, double raio,
                    double alfa)
    {
        if (!(alfa > 0) || pouparPonto(centro, 3.2 * raio))
            return;
        const double rHalo = 3.2 * raio * m_s;
        if (!m_direto || rHalo > 60) {
            desenharPontoDeLuz(m_p, pt(centro), corNucleo, corHalo, w(raio), alfa);
            return;
        }
        double ix = 0;
        double iy = 0;
        int qx = 0;
        int qy = 0;
        fracaoDePixel(m_m.map(centro), FRACOES, &ix, &iy, &qx, &qy);
        const double o = m_opacidade * std::min(alfa, 1.0);
        blit(false, corHalo, rHalo, ix, iy, qx, qy, o);
        blit(true, corNucleo, raio * m_s, ix, iy, qx, qy, o);
    }

    // Um pulso inteiro da fibra com a cabeça em 'cabeca' e as luzes de trás a
    // 'passo' uma da outra; falso quando é preciso desenhar luz por luz.
    bool pulsoPronto(const QPointF& cabeca, const QPointF& passo, double raio, const QColor& cor)
    {
        if (!m_direto)
            return false;
        const QPointF dc = m_m.map(cabeca);
        const QPointF dp = m_m.map(cabeca + passo) - dc;
        const double r = raio * m_s;
        if (r > 40 || std::abs(dp.x()) + std::abs(dp.y()) > 40)
            return false;
        ChavePulso chave;
        chave.px = static_cast<qint32>(std::lround(dp.x() * 64));
        chave.py = static_cast<qint32>(std::lround(dp.y() * 64));
        chave.raio = static_cast<qint32>(std::lround(r * 64));
        chave.cor = cor.rgb();
        double ix = 0;
        double iy = 0;
        int qx = 0;
        int qy = 0;
        fracaoDePixel(dc, FRACOES_PULSO, &ix, &iy, &qx, &qy);
        chave.qx = static_cast<quint8>(qx);
        chave.qy = static_cast<quint8>(qy);
        const ImagemPulso& ip = pulsos().obter(chave, criarPulso);
        porImagem(ip.pronta, QPointF(ix - ip.origem.x(), iy - ip.origem.y()), m_opacidade);
        return true;
    }

private:
    // Parte [ta, tb] do segmento a + t·d (t em 0..1) dentro do retângulo r.
    static bool trechoDentro(const QPointF& a, const QPointF& d, const QRectF& r, double* ta, double* tb)
    {
        if (r.width() <= 0 || r.height() <= 0)
            return false;
        double t0 = 0;
        double t1 = 1;
        auto cortar = [&](double p, double q) {
            if (p == 0)
                return q >= 0;
            const double t = q / p;
            if (p < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            return t0 <= t1;
        };
        if (!cortar(-d.x(), a.x() - r.left()) || !cortar(d.x(), r.right() - a.x())
            || !cortar(-d.y(), a.y() - r.top()) || !cortar(d.y(), r.bottom() - a.y()))
            return false;
        *ta = t0;
        *tb = t1;
        return true;
    }

    void blit(bool nucleo, const QColor& cor, double raio, double ix, double iy, int qx, int qy, double opacidade)
    {
        const int raio16 = arredondar(raio * 16);
        if (raio16 <= 0)
            return;
        const int borda = tetoInt(raio16 / 16.0) + 1;
        porImagem(imagemLuz(nucleo, cor, raio16, qx, qy, borda), QPointF(ix - borda, iy - borda), opacidade);
    }

    // Põe uma imagem pronta (pré-multiplicada) com o canto num pixel inteiro
    // do dispositivo e a opacidade dada: o mesmo que drawImage faz, com a
    // mesma conta (fonte vezes opacidade, sobre o destino), sem o custo de
    // cada chamada do pintor para imagens pequenas.
    void porImagem(const Pronta& img, const QPointF& canto, double opacidade)
    {
        const int alfa256 = arredondar(opacidade * 256);
        if (alfa256 <= 0)
            return;
        const int w = img.largura;
        const int h = img.altura;
        if (!m_escrita.valida() || w * h > 128 * 128 || !img.premultiplicada) {
            m_p.setOpacity(opacidade);
            m_p.drawImage(canto, img.imagem);
            m_p.setOpacity(m_opacidade);
            return;
        }
        const int x0 = arredondar(canto.x());
        const int y0 = arredondar(canto.y());
        const QRect alvo(x0, y0, w, h);
        const uint ca = alfa256 >= 256 ? 255u : static_cast<uint>((alfa256 * 255) >> 8);
        const uchar* fonte = img.bits;
        const qsizetype linhaFonte = img.linha;
        for (const QRect& recorte : m_escrita.recortes()) {
            const QRect r = alvo.intersected(recorte);
            if (r.isEmpty())
                continue;
            m_escrita.porFileiras<ADIANTE>(
                r.top(), r.bottom(),
                [&](int, int* xa, int* xb) {
                    *xa = r.left();
                    *xb = r.right();
                    return true;
                },
                [&](int y, int xa, int xb) {
                    EscritaDireta::misturarLinha(
                        m_escrita.fileira(y) + xa,
                        reinterpret_cast<const quint32*>(fonte + qsizetype(y - y0) * linhaFonte) + (xa - x0),
                        xb - xa + 1, ca);
                });
        }
    }

public:
    using Traco = TracoReto;
    static constexpr int MAX_TRACOS = Tinta::MAX;

    // Uma linha de vários pontos (em pixels do dispositivo) com pontas e
    // junções redondas, pintada direto nos pixels: a cobertura de cada pixel
    // vem da distância à linha. Os traços vão na ordem dada, cada um sobre o
    // anterior, como traços seguidos do pintor. Só para linhas pequenas, em
    // que o custo de cada chamada do pintor pesa mais que os pixels; falso
    // quando não dá, e aí quem chama usa o pintor.
    bool linhaDireta(const QPointF* pts, int n, const Traco* tracos, int nTracos)
    {
        if (!m_escrita.valida() || n < 2 || nTracos < 1 || nTracos > MAX_TRACOS)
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
        for (const QRect& recorte : m_escrita.recortes())
            visivel = visivel || recorte.intersects(caixa);
        if (!visivel)
            return true;
        const Tinta tinta(tracos, nTracos);
        // Além de r + 1/2 nenhum traço cobre o pixel. O espaço guarda o
        // quadrado da distância: a raiz só sai para quem é pintado.
        const double alcance = r + 0.5;
        const float longe = static_cast<float>(alcance * alcance);
        if (n == 2) {
            segmento(pts[0], pts[1], caixa, r, longe, tinta);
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
        for (const QRect& recorte : m_escrita.recortes()) {
            const QRect area = caixa.intersected(recorte);
            m_escrita.porFileiras<ADIANTE>(
                area.top(), area.bottom(),
                [&](int py, int* xa, int* xb) {
                    const int fila = py - caixa.top();
                    *xa = std::max(area.left(), ini[fila]);
                    *xb = std::min(area.right(), fim[fila]);
                    return *xa <= *xb;
                },
                [&](int py, int xa, int xb) {
                    const int fila = py - caixa.top();
                    comporFileira(m_escrita.fileira(py) + xa, dist + fila * w + (xa - caixa.left()), xb - xa + 1,
                                  longe, tinta);
                });
        }
        return true;
    }

    // Uma linha de um trecho só: distância e mistura na mesma passada, sem
    // passar pelo espaço de trabalho.
    void segmento(const QPointF& p0, const QPointF& p1, const QRect& caixa, double r, float longe,
                  const Tinta& tinta)
    {
        const Trecho trecho(p0, p1, caixa, r);
#if defined(__SSE2__)
        // O brilho do rastro (quatro traços largos da mesma cor) tem a conta própria.
        if (tinta.mesmaCor && tinta.largos && tinta.n == 4) {
            segmento(trecho, longe, tinta,
                     [&](quint32* d, __m128 d2, __m128 perto) { tinta.quatroLargos<4>(d, d2, perto); });
            return;
        }
#endif
        segmento(trecho, longe, tinta,
#if defined(__SSE2__)
                 [&](quint32* d, __m128 d2, __m128 perto) { tinta.quatro(d, d2, perto); }
#else
                 nullptr
#endif
        );
    }

    template<typename Quatro>
    void segmento(const Trecho& trecho, float longe, const Tinta& tinta, const Quatro& quatro)
    {
#if defined(__SSE2__)
        const __m128 vLonge = _mm_set1_ps(longe);
#else
        Q_UNUSED(quatro);
#endif
        for (const QRect& recorte : m_escrita.recortes()) {
            const int y0 = std::max(recorte.top(), trecho.primeira());
            const int y1 = std::min(recorte.bottom(), trecho.ultima());
            auto pixels = [&](int py, int* xa, int* xb) {
                if (!trecho.fileira(py, xa, xb))
                    return false;
                *xa = std::max(*xa, recorte.left());
                *xb = std::min(*xb, recorte.right());
                return *xa <= *xb;
            };
            m_escrita.porFileiras<ADIANTE>(y0, y1, pixels, [&](int py, int xa, int xb) {
                quint32* d = m_escrita.fileira(py);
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

    bool linhaDireta(const QPointF* pts, int n, double largura, const QColor& cor)
    {
        const Traco t{largura, cor};
        return linhaDireta(pts, n, &t, 1);
    }

    // desenharTracoBrilhante de a a b (pixels do dispositivo), direto.
    bool tracoBrilhanteDireto(const QPointF& a, const QPointF& b, const QColor& cor, double largura,
                              double brilho, double alfa)
    {
        const QPointF pts[2] = {a, b};
        Traco tracos[4];
        const int n = tracosBrilhantes(cor, largura, brilho, alfa, tracos);
        return linhaDireta(pts, 2, tracos, n);
    }

private:

    QPainter& m_p;
    QTransform m_m;
    bool m_temVista = false;
    QRectF m_vista;
    bool m_direto = false;
    double m_s = 1;
    double m_opacidade = 1;
    QVarLengthArray<QRectF, 6> m_opacos;
    EscritaDireta m_escrita;
};

// Alcance dos garfos a partir da cabeça: dois trechos de g1 e g2 no máximo.
double alcanceGarfos(double i)
{
    return (5 * i + 4) * std::sqrt(1.25) + (6 * i + 4) * std::sqrt(0.74) + (0.5 * i + 1);
}

// Um prato de antena com a concavidade voltada para +x depois da rotação.
void desenharPrato(QPainter& p, const QColor& cor, const QPointF& ponto, double angulo)
{
    p.save();
    p.translate(ponto);
    p.rotate(graus(angulo));
    p.setBrush(Qt::NoBrush);
    const QRectF circulo(0, -9, 18, 18);
    p.setPen(caneta(cor, 2.6, Qt::RoundCap));
    p.drawArc(circulo, 126 * 16, 108 * 16);
    p.setPen(caneta(QColor(255, 255, 255, 217), 1));
    p.drawArc(circulo, 140 * 16, 80 * 16);
    p.setPen(caneta(cor, 1.4));
    p.drawLine(QPointF(1.5, 0), QPointF(7, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(BRANCO);
    p.drawEllipse(QRectF(5.8, -1.7, 3.4, 3.4));
    p.restore();
}

// Arco de raio r cujo ápice fica em 'apice' e cujo meio aponta na direção
// theta (radianos de tela); o centro do círculo fica r atrás do ápice.
void arcoDeOnda(QPainter& p, const QPointF& apice, double theta, double r, int inicio16, int vao16)
{
    const QPointF dir(std::cos(theta), std::sin(theta));
    const QPointF c = apice - dir * r;
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), inicio16, vao16);
}

}

NivelAnim nivelAnimacaoEnlace(const PrefsMapa& prefs, const Enlace& enlace)
{
    const NivelAnim parado{60, 55, false};
    if (!prefs.animacao)
        return parado;
    if (!prefs.por_dados)
        return {double(prefs.intensidade), double(prefs.velocidade), true};
    if (!enlace.monitorar || (enlace.entrada_bps < 0 && enlace.saida_bps < 0))
        return parado;
    const double total = std::max(enlace.entrada_bps, 0.0) + std::max(enlace.saida_bps, 0.0);
    const double limiar = double(prefs.limiar);
    if (total <= limiar)
        return parado;
    const double x = std::min((total - limiar) / std::max(double(prefs.banda_cheia) - limiar, 1.0), 1.0);
    const double nivel = std::round(12 + 88 * x);
    return {nivel, nivel, true};
}

void desenharTracoBrilhante(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                            double largura, double brilho, double alfa)
{
    if (foraDaTela(p, a, b, (largura + std::max(brilho, 0.0)) / 2 + 2)) {
        // O contrato deixa a caneta do núcleo armada, mesmo sem desenhar.
        p.setPen(caneta(comAlfa(cor, alfa), largura, Qt::RoundCap));
        return;
    }
    TracoReto tracos[4];
    const int n = tracosBrilhantes(cor, largura, brilho, alfa, tracos);
    for (int k = 0; k < n; ++k) {
        p.setPen(caneta(tracos[k].cor, tracos[k].largura, Qt::RoundCap));
        p.drawLine(a, b);
    }
}

int tracosBrilhantes(const QColor& cor, double largura, double brilho, double alfa, TracoReto* saida)
{
    int n = 0;
    if (brilho > 0) {
        saida[n++] = {largura + brilho, comAlfa(cor, 0.1 * alfa)};
        saida[n++] = {largura + 2 * brilho / 3, comAlfa(cor, 0.1 * alfa * 2 / 3)};
        saida[n++] = {largura + brilho / 3, comAlfa(cor, 0.1 * alfa / 3)};
    }
    saida[n++] = {largura, comAlfa(cor, alfa)};
    return n;
}

void desenharTracosRetos(QPainter& p, const QPointF& a, const QPointF& b, const TracoReto* tracos, int n)
{
    if (n <= 0)
        return;
    double maior = 0;
    for (int k = 0; k < n; ++k)
        maior = std::max(maior, tracos[k].largura);
    if (foraDaTela(p, a, b, maior / 2 + 2))
        return;
    p.save();
    Alvo alvo(p, nullptr);
    const QPointF pts[2] = {alvo.pt(a), alvo.pt(b)};
    QVarLengthArray<TracoReto, 6> escalados;
    for (int k = 0; k < n; ++k)
        escalados.append({alvo.w(tracos[k].largura), tracos[k].cor});
    if (!alvo.linhaDireta(pts, 2, escalados.constData(), n)) {
        p.setBrush(Qt::NoBrush);
        for (const TracoReto& t : std::as_const(escalados)) {
            p.setPen(caneta(t.cor, t.largura, Qt::RoundCap));
            p.drawLine(pts[0], pts[1]);
        }
    }
    p.restore();
}

double alcancePulsosFibra(const NivelAnim& nivel)
{
    return 3.2 * 3.4 * (0.6 * fracaoNivel(nivel.intensidade) + 0.7);
}

double alcanceCorrenteCabo(double largura, const NivelAnim& nivel)
{
    const double i = fracaoNivel(nivel.intensidade);
    const double larguraRastro = largura > 0 ? 1.15 * largura : 2.875;
    const double rastro = (larguraRastro + 7 * i + 9) / 2;
    const double zigue = 3.6 * i + 1.8 + (1.8 * i + 3) / 2;
    const double faisca = (11 * i + 7) * std::sqrt(1.2025) + 3.2 * (0.9 * i + 1);
    return std::max({rastro, zigue, alcanceGarfos(i), faisca, 3.2 * (1.7 * i + 2)});
}

double alcanceOndasRadio(const NivelAnim& nivel)
{
    // O arco fica à frente do centro, a no máximo o raio dele para os lados.
    const double i = fracaoNivel(nivel.intensidade);
    return 11 + 3 * i + (1.4 * i + 2.6) / 2;
}

namespace {

// Quanto um pulso leva de uma ponta à outra do enlace, em ms.
double periodoPulsosFibra(const NivelAnim& nivel)
{
    return 3000 - 2200 * fracaoNivel(nivel.velocidade);
}

}

double msPorPixelPulsosFibra(double comprimento, const NivelAnim& nivel)
{
    // Os pulsos são só deslocados ao longo do enlace: a velocidade é toda a mudança.
    if (!(comprimento > 0))
        return std::numeric_limits<double>::infinity();
    return periodoPulsosFibra(nivel) / comprimento;
}

void desenharLuzesFibra(QPainter& p, const QPointF& a, const QPointF& b, const Cobertura* cobertura)
{
    const QPointF d = b - a;
    const double l = comprimento(d);
    if (l < 24)
        return;
    const int n = static_cast<int>(l / 26);
    if (n < 2 || foraDaTela(p, a, b, 8))
        return;
    p.save();
    Alvo alvo(p, cobertura);
    for (int k = 1; k < n; ++k)
        alvo.pontoDeLuz(a + d * (double(k) / n), BRANCO, BRANCO, 1.6, 0.95);
    p.restore();
}

void desenharPulsosFibra(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                         const NivelAnim& nivel, double fase, const Cobertura* cobertura)
{
    const QPointF d = b - a;
    if (comprimento(d) < 8 || foraDaTela(p, a, b, 16))
        return;
    const double i = fracaoNivel(nivel.intensidade);
    const int pulsos = static_cast<int>(std::round(3 * i)) + 1;
    const double periodo = periodoPulsosFibra(nivel);
    const double escala = 0.6 * i + 0.7;
    p.save();
    Alvo alvo(p, cobertura);
    for (int k = 0; k < pulsos; ++k) {
        const double h = fracao(double(k) / pulsos + fase / periodo);
        // O pulso inteiro (da cabeça ao fim da cauda) sob a cobertura ou fora da tela.
        const double cauda = std::max(h - 0.12, 0.0);
        if (alvo.poupar(QRectF(a + d * cauda, a + d * std::min(h, 1.0)), 3.2 * 3.4 * escala))
            continue;
        // Com as sete luzes dentro do enlace, o pulso sai pronto de uma imagem.
        if (h >= 0.12 && alvo.pulsoPronto(a + d * h, -d * 0.02, 3.4 * escala, cor))
            continue;
        for (int j = 0; j < 7; ++j) {
            const double pos = h - 0.02 * j;
            if (pos < 0 || pos > 1)
                continue;
            const double raio = j == 0 ? 3.4 * escala : 2.4 * escala * (7 - j) / 7;
            const double alfa = j == 0 ? 0.9 : 0.9 * (7 - j) / 7;
            alvo.pontoDeLuz(a + d * pos, BRANCO, cor, raio, alfa);
        }
    }
    p.restore();
}

void desenharCorrenteCabo(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                          double largura, const NivelAnim& nivel, double fase, const Cobertura* cobertura)
{
    Q_UNUSED(cor); // a corrente tem cores próprias, não tinge com a do enlace
    const QPointF d = b - a;
    const double l = comprimento(d);
    if (l < 10 || foraDaTela(p, a, b, 45 + largura))
        return;
    const QPointF u = d / l;
    const QPointF n(-u.y(), u.x());
    const double t = fase;
    const double i = fracaoNivel(nivel.intensidade);
    const double v = fracaoNivel(nivel.velocidade);

    const int cabecas = static_cast<int>(std::round(2 * i)) + 1;
    const double cauda = std::min(34 * i + 26, l / 2);
    const double ciclo = t / (2600 - 1900 * v);
    const double larguraRastro = largura > 0 ? 1.15 * largura : 2.875;
    const double amplitude = 3.6 * i + 1.8;
    const double numeroOnda = 2 * M_PI / (26 - 10 * i);
    const double faseOnda = t * (0.014 * v + 0.005);
    const int garfos = i > 0.55 ? 3 : 2;
    const int faiscas = static_cast<int>(std::round(3 * i)) + 2;
    const double periodoFaisca = 420 - 260 * v;

    // Quanto cada parte de uma cabeça se afasta do segmento rastro-cabeça.
    const double brilhoRastro = 7 * i + 9;
    const double folgaRastro = (larguraRastro + brilhoRastro) / 2;
    const double larguraZigue = 1.8 * i + 3;
    const double folgaZigue = amplitude + larguraZigue / 2;
    const double larguraGarfo = 0.5 * i + 1;
    const double folgaGarfo = alcanceGarfos(i);
    const double raioCabeca = 1.7 * i + 2;
    const double folgaCabeca = alcanceCorrenteCabo(largura, nivel);

    p.save();
    Alvo alvo(p, cobertura);
    p.setBrush(Qt::NoBrush);
    for (int h = 0; h < cabecas; ++h) {
        const double pos = fracao(double(h) / cabecas + ciclo) * l;
        const double ini = std::max(pos - cauda, 0.0);
        const QPointF cabeca = a + u * pos;
        const QPointF rabo = a + u * ini;
        const QRectF trecho = QRectF(rabo, cabeca).normalized();
        if (alvo.poupar(trecho, folgaCabeca))
            continue;
        const double cintila = 0.72 + 0.28 * std::abs(std::sin(1.7 * h + t * (0.05 * v + 0.02)));

        if (!alvo.poupar(trecho, folgaRastro)) {
            QPointF r0 = alvo.pt(rabo);
            QPointF r1 = alvo.pt(cabeca);
            if (alvo.aparar(r0, r1, alvo.w(folgaRastro))
                && !alvo.tracoBrilhanteDireto(r0, r1, COBRE, alvo.w(larguraRastro), alvo.w(brilhoRastro),
                                              0.55 * cintila))
                desenharTracoBrilhante(p, r0, r1, COBRE, alvo.w(larguraRastro), alvo.w(brilhoRastro),
                                       0.55 * cintila);
        }

        // Zigue-zague do raio: o envelope o apaga nas duas pontas do rastro.
        p.setBrush(Qt::NoBrush);
        if (!alvo.poupar(trecho, folgaZigue)) {
            // Pontos a cada 3,5 ao longo do rastro: o envelope (meia onda de
            // ini até pos), a onda e o ruído são senos de passo fixo.
            constexpr double PASSO = 3.5;
            const double q0 = 0.05 * ini + h;
            Giro envelope(0, M_PI * PASSO / std::max(cauda, 1.0));
            Giro onda((ini - pos) * numeroOnda + faseOnda, PASSO * numeroOnda);
            Giro ruido1(RUIDO_Q1 * q0 + RUIDO_T1 * t, RUIDO_Q1 * 0.05 * PASSO);
            Giro ruido2(RUIDO_Q2 * q0 + RUIDO_T2 * t, RUIDO_Q2 * 0.05 * PASSO);
            QVarLengthArray<QPointF, 32> zigue;
            for (int k = 0;; ++k) {
                const double s = ini + PASSO * k;
                if (s > pos)
                    break;
                const double r = 0.5 * ruido1.valor() + 0.5 * ruido2.valor();
                const double desvio = amplitude * envelope.valor() * onda.valor() * (0.75 + 0.25 * r);
                zigue.append(alvo.pt(a + u * s + n * desvio));
                envelope.avancar();
                onda.avancar();
                ruido1.avancar();
                ruido2.avancar();
            }
            if (zigue.size() > 1) {
                const double larguraFino = 0.7 * i + 1.1;
                QVarLengthArray<QPointF, 32> fino = zigue;
                alvo.aparar(zigue, alvo.w(larguraZigue / 2));
                alvo.aparar(fino, alvo.w(larguraFino / 2));
                const QColor ceu = comAlfa(CEU, 0.6 * cintila);
                const QColor branco = comAlfa(BRANCO, 0.95 * cintila);
                // Aparadas do mesmo jeito (o comum), as duas linhas saem numa
                // passada só, a branca sobre a azul.
                const TracoReto juntos[2] = {{alvo.w(larguraZigue), ceu}, {alvo.w(larguraFino), branco}};
                const bool numaSo = zigue.size() > 1 && zigue == fino
                    && alvo.linhaDireta(zigue.constData(), int(zigue.size()), juntos, 2);
                if (!numaSo && zigue.size() > 1
                    && !alvo.linhaDireta(zigue.constData(), int(zigue.size()), alvo.w(larguraZigue), ceu)) {
                    p.setPen(caneta(ceu, alvo.w(larguraZigue), Qt::RoundCap, Qt::RoundJoin));
                    p.drawPolyline(zigue.constData(), int(zigue.size()));
                }
                if (!numaSo && fino.size() > 1
                    && !alvo.linhaDireta(fino.constData(), int(fino.size()), alvo.w(larguraFino), branco)) {
                    p.setPen(caneta(branco, alvo.w(larguraFino), Qt::RoundCap));
                    p.drawPolyline(fino.constData(), int(fino.size()));
                }
            }
        }

        // Garfos voltados para trás, alternando os lados.
        if (!alvo.poupar(QRectF(cabeca, cabeca), folgaGarfo)) {
            const QColor corGarfo = comAlfa(CEU, 0.85 * cintila);
            bool comCaneta = false; // a caneta só é montada se o pintor for preciso
            for (int m = 0; m < garfos; ++m) {
                const double lado = m % 2 == 0 ? 1 : -1;
                const double q1 = 3.1 * m + h;
                const double q2 = 7.7 * m + h + 5;
                const double g1 = (5 * i + 4) * (0.6 + 0.4 * std::abs(ruido(q1, t)));
                const double g2 = (6 * i + 4) * (0.6 + 0.4 * std::abs(ruido(q2, t)));
                const QPointF p1 = cabeca - u * (g1 / 2) + n * (lado * g1);
                const QPointF p2 = p1 - u * (0.7 * g2) + n * (lado * 0.5 * g2 * ruido(q2, t));
                const QPointF garfo[3] = {alvo.pt(cabeca), alvo.pt(p1), alvo.pt(p2)};
                if (alvo.linhaDireta(garfo, 3, alvo.w(larguraGarfo), corGarfo))
                    continue;
                if (!comCaneta)
                    p.setPen(caneta(corGarfo, alvo.w(larguraGarfo), Qt::RoundCap));
                comCaneta = true;
                p.drawPolyline(garfo, 3);
            }
        }

        // Faíscas saem de lado e somem enquanto se afastam.
        for (int j = 0; j < faiscas; ++j) {
            const double f = fracao(double(j) / faiscas + t / periodoFaisca + 0.13 * h);
            const double dist = f * (11 * i + 7);
            const double lado = j % 2 == 0 ? 1 : -1;
            const QPointF ponto = cabeca + n * (lado * dist) + u * (0.45 * dist * ruido(h + 5.3 * j, t));
            alvo.pontoDeLuz(ponto, AMBAR, AMBAR, (1 - 0.5 * f) * (0.9 * i + 1), (1 - f) * 0.95 * cintila);
        }

        alvo.pontoDeLuz(cabeca, BRANCO, CEU, raioCabeca, cintila);
    }
    p.restore();
}

void desenharPratosPtp(QPainter& p, const GeoPtp& geo, const QColor& cor)
{
    if (!geo.valida || foraDaTela(p, geo.inicio, geo.fim, 22))
        return;
    desenharPrato(p, cor, geo.inicio, geo.angulo);
    desenharPrato(p, cor, geo.fim, geo.angulo + M_PI);
}

void desenharOndasEstaticasPtp(QPainter& p, const GeoPtp& geo, const QColor& cor)
{
    if (!geo.valida || foraDaTela(p, geo.inicio, geo.fim, 25))
        return;
    struct Anel {
        double raio;
        double apice;
        double alfa;
    };
    static const Anel aneis[3] = {{7, 11, 0.6}, {12, 16, 0.44}, {17, 21, 0.28}};
    const double m = 0.35 * geo.vao;
    const int vao16 = 71 * 16;
    const double voltaTheta = geo.angulo + M_PI;
    p.save();
    p.setBrush(Qt::NoBrush);
    for (const Anel& anel : aneis) {
        // Um anel só entra quando os menores entraram; sem o teto de 17 a conta dá o mesmo.
        if (m < anel.raio)
            break;
        p.setPen(caneta(comAlfa(cor, anel.alfa), 1.6, Qt::RoundCap));
        arcoDeOnda(p, geo.inicio + geo.direcao * anel.apice, geo.angulo, anel.raio,
                   dezesseisAvos(graus(-(geo.angulo + 0.62))), vao16);
        arcoDeOnda(p, geo.fim - geo.direcao * anel.apice, voltaTheta, anel.raio,
                   dezesseisAvos(graus(-(voltaTheta + 0.62))), vao16);
    }
    p.restore();
}

void desenharOndasRadio(QPainter& p, const GeoPtp& geo, const QColor& cor, const NivelAnim& nivel,
                        double fase, const Cobertura* cobertura)
{
    if (!geo.valida || foraDaTela(p, geo.inicio, geo.fim, 25))
        return;
    const double t = fase;
    const double i = fracaoNivel(nivel.intensidade);
    const double v = fracaoNivel(nivel.velocidade);
    const double pulsar = 0.8 + 0.2 * std::abs(std::sin(0.004 * t));
    const int ondas = static_cast<int>(std::round(2 * i)) + 2;
    const double periodo = 2600 - 1950 * v;
    const double beta = 0.22 * i + 0.5;
    const double betaCrista = 0.6 * beta;
    const int ini16 = dezesseisAvos(graus(-(geo.angulo + beta)));
    const int vao16 = dezesseisAvos(graus(2 * beta));
    const int iniCrista16 = dezesseisAvos(graus(-(geo.angulo + betaCrista)));
    const int vaoCrista16 = dezesseisAvos(graus(2 * betaCrista));
    const double larguraOnda = 1.4 * i + 2.6;
    p.save();
    Alvo alvo(p, cobertura);
    p.setBrush(Qt::NoBrush);
    // O arco de raio r com ápice em 'apice' mora no círculo de centro r atrás.
    const QPointF dir(std::cos(geo.angulo), std::sin(geo.angulo));
    auto arco = [&](const QPointF& apice, double r, int inicio16, int vao) {
        const QPointF c = alvo.pt(apice - dir * r);
        const double rr = alvo.w(r);
        p.drawArc(QRectF(c.x() - rr, c.y() - rr, 2 * rr, 2 * rr), inicio16, vao);
    };
    for (int g = 0; g < ondas; ++g) {
        const double h = fracao(double(g) / ondas + t / periodo);
        const QPointF apice = geo.inicio + geo.direcao * (6 + (geo.vao - 12) * h);
        const double r = 5 * h + 3 * i + 6;
        const double e = std::sin(M_PI * h);
        const QPointF centro = apice - dir * r;
        if (alvo.poupar(QRectF(centro, centro), r + larguraOnda / 2))
            continue;
        p.setPen(caneta(comAlfa(cor, (0.5 * i + 0.28) * e * pulsar), alvo.w(larguraOnda), Qt::RoundCap));
        arco(apice, r, ini16, vao16);
        p.setPen(caneta(comAlfa(BRANCO, 0.85 * e * pulsar), alvo.w(1), Qt::RoundCap));
        arco(apice, r, iniCrista16, vaoCrista16);
    }
    p.restore();
}

}
