#include "mapa/camadaesparsa.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mapa/escritadireta.h"
#include "mapa/pacote4.h"

namespace zarn {

namespace {

// As faixas de uma fileira são curtas e muitas (afastado, milhares por
// quadro): as contas vão em linha, com o pacote que todo processador tem, em
// vez de uma chamada que escolha a largura a cada faixa.
namespace comQuatro {
using namespace desenho;
#include "mapa/nucleodireto.h"
}

// Faixas curtas não compensam uma chamada própria: um vão vazio curto entre
// duas faixas vai junto na mistura (pixel vazio não muda o destino) e um
// trecho opaco curto é misturado em vez de copiado (dá o mesmo).
constexpr int MENOR_VAO = 8;
constexpr int MENOR_OPACA = 8;
// Dentro do opaco, uma sequência de pixels iguais a partir deste tamanho vira
// preenchimento: o corpo dos cartões e o fundo liso não são mais lidos.
constexpr int MENOR_COR = 16;
// A largura de cada balde dos atalhos das fileiras (e abaixo de quantas
// faixas uma fileira é percorrida direto, sem atalho).
constexpr int BALDE_ATALHO = 64;
constexpr int MENOS_FAIXAS_SEM_ATALHO = 8;

enum Classe { Vazio, Translucido, Opaco };

Classe classe(quint32 s)
{
    return s == 0 ? Vazio : s >= 0xff000000u ? Opaco : Translucido;
}

#if defined(__SSE2__)
// Os quatro pacotes de quatro pixels a partir de f.
struct Dezesseis {
    __m128i a;
    __m128i b;
    __m128i c;
    __m128i d;
    explicit Dezesseis(const quint32* f)
        : a(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f)))
        , b(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 4)))
        , c(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 8)))
        , d(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 12)))
    {
    }
};

bool todosIguais(__m128i v, __m128i alvo)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(v, alvo)) == 0xffff;
}

bool dezesseisVazios(const quint32* f)
{
    const Dezesseis q(f);
    return todosIguais(_mm_or_si128(_mm_or_si128(q.a, q.b), _mm_or_si128(q.c, q.d)), _mm_setzero_si128());
}

bool dezesseisOpacos(const quint32* f)
{
    const Dezesseis q(f);
    const __m128i todos = _mm_and_si128(_mm_and_si128(q.a, q.b), _mm_and_si128(q.c, q.d));
    return todosIguais(_mm_srli_epi32(todos, 24), _mm_set1_epi32(255));
}

bool dezesseisDaCor(const quint32* f, __m128i cor)
{
    const Dezesseis q(f);
    const __m128i iguais = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(q.a, cor), _mm_cmpeq_epi32(q.b, cor)),
                                         _mm_and_si128(_mm_cmpeq_epi32(q.c, cor), _mm_cmpeq_epi32(q.d, cor)));
    return _mm_movemask_epi8(iguais) == 0xffff;
}
#endif

void preencher(quint32* d, quint32 cor, int n)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(cor));
    for (; x + 4 <= n; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), v);
#endif
    for (; x < n; ++x)
        d[x] = cor;
}

}

// 'desde' pixels depois do começo da faixa, 'n' pixels dela em d.
void CamadaEsparsa::escrever(quint32* d, const Faixa& faixa, int desde, int n) const
{
    switch (faixa.tipo) {
    case Mistura:
        comQuatro::misturarLinha<desenho::PacoteComum>(d, m_pixels.data() + faixa.pixel + desde, n, 255);
        break;
    case Copia:
        std::memcpy(d, m_pixels.data() + faixa.pixel + desde, sizeof(quint32) * static_cast<size_t>(n));
        break;
    case Cor:
        preencher(d, faixa.pixel, n);
        break;
    }
}

bool CamadaEsparsa::analisada(quint64 chave, const CamadaEsparsa* sob, QPoint desvio) const
{
    return m_valida && m_chave == chave && cortadaSob(sob, desvio);
}

void CamadaEsparsa::analisar(const QImage& imagem, quint64 chave, const CamadaEsparsa* sob, QPoint desvio)
{
    m_faixas.clear();
    m_inicio.clear();
    m_pixels.clear();
    m_opacos.clear();
    m_inicioOpacos.clear();
    m_tamanho = imagem.size();
    m_chave = chave;
    m_cortada = sob && sob->m_valida;
    m_chaveSob = m_cortada ? sob->m_chave : 0;
    m_desvioSob = m_cortada ? desvio : QPoint();
    const bool rgb = imagem.format() == QImage::Format_RGB32;
    m_valida = rgb || imagem.format() == QImage::Format_ARGB32_Premultiplied;
    if (!m_valida)
        return;
    m_inicio.reserve(static_cast<size_t>(m_tamanho.height()) + 1);
    for (int y = 0; y < m_tamanho.height(); ++y) {
        m_inicio.push_back(static_cast<int>(m_faixas.size()));
        analisarFileira(reinterpret_cast<const quint32*>(imagem.constScanLine(y)), m_tamanho.width(), rgb);
    }
    m_inicio.push_back(static_cast<int>(m_faixas.size()));
    // Só o conteúdo das faixas fica guardado (a imagem pode ir embora), na
    // memória certa de uma vez.
    size_t total = 0;
    for (const Faixa& f : m_faixas)
        total += static_cast<size_t>(f.x1 - f.x0);
    m_pixels.reserve(total);
    std::vector<Faixa> achadas;
    achadas.swap(m_faixas);
    m_faixas.reserve(achadas.size());
    std::vector<Faixa> cortadas;
    for (int y = 0; y < m_tamanho.height(); ++y) {
        const Faixa* primeira = achadas.data() + m_inicio[static_cast<size_t>(y)];
        const Faixa* fim = achadas.data() + m_inicio[static_cast<size_t>(y) + 1];
        m_inicio[static_cast<size_t>(y)] = static_cast<int>(m_faixas.size());
        guardarCortada(imagem, y, primeira, fim, sob, desvio, cortadas);
    }
    m_inicio.back() = static_cast<int>(m_faixas.size());
    m_faixas.shrink_to_fit();
    m_pixels.shrink_to_fit();
    juntarOpacos();
    montarAtalhos();
}

void CamadaEsparsa::juntarOpacos()
{
    m_opacos.clear();
    m_inicioOpacos.clear();
    // O opaco de cada fileira em trechos contínuos, para as camadas de baixo.
    m_inicioOpacos.reserve(static_cast<size_t>(m_tamanho.height()) + 1);
    for (int y = 0; y < m_tamanho.height(); ++y) {
        m_inicioOpacos.push_back(static_cast<int>(m_opacos.size()));
        const size_t primeiro = m_opacos.size();
        for (int k = m_inicio[static_cast<size_t>(y)]; k < m_inicio[static_cast<size_t>(y) + 1]; ++k) {
            const Faixa& f = m_faixas[static_cast<size_t>(k)];
            if (f.tipo == Mistura)
                continue;
            if (m_opacos.size() > primeiro && m_opacos.back().x1 == f.x0)
                m_opacos.back().x1 = f.x1;
            else
                m_opacos.push_back({f.x0, f.x1});
        }
    }
    m_inicioOpacos.push_back(static_cast<int>(m_opacos.size()));
    m_opacos.shrink_to_fit();
}

void CamadaEsparsa::montarAtalhos()
{
    m_atalhos.clear();
    m_baldes = (m_tamanho.width() + BALDE_ATALHO - 1) / BALDE_ATALHO;
    m_atalhos.reserve(static_cast<size_t>(m_baldes) * static_cast<size_t>(m_tamanho.height()));
    for (int y = 0; y < m_tamanho.height(); ++y) {
        const int primeira = m_inicio[static_cast<size_t>(y)];
        const int fim = m_inicio[static_cast<size_t>(y) + 1];
        int k = primeira;
        for (int b = 0; b < m_baldes; ++b) {
            while (k != fim && m_faixas[static_cast<size_t>(k)].x1 <= b * BALDE_ATALHO)
                ++k;
            // Uma fileira tem no máximo uma faixa por pixel.
            m_atalhos.push_back(static_cast<quint16>(std::min(k - primeira, 0xffff)));
        }
    }
    m_atalhos.shrink_to_fit();
}

const CamadaEsparsa::Faixa* CamadaEsparsa::atalho(int fy, int x) const
{
    const int primeira = m_inicio[static_cast<size_t>(fy)];
    const Faixa* k = m_faixas.data() + primeira;
    if (m_inicio[static_cast<size_t>(fy) + 1] - primeira < MENOS_FAIXAS_SEM_ATALHO || x < BALDE_ATALHO
        || m_baldes == 0)
        return k;
    const int b = std::min(x / BALDE_ATALHO, m_baldes - 1);
    return k + m_atalhos[static_cast<size_t>(fy) * static_cast<size_t>(m_baldes) + static_cast<size_t>(b)];
}

void CamadaEsparsa::guardarTrechoDaImagem(const QImage& imagem, int y, int x0, int x1, const CamadaEsparsa* sob,
                                          QPoint desvio, std::vector<Faixa>& achadas, std::vector<Faixa>& cortadas)
{
    const size_t antes = m_faixas.size();
    analisarFileira(reinterpret_cast<const quint32*>(imagem.constScanLine(y)) + x0, x1 - x0,
                    imagem.format() == QImage::Format_RGB32);
    achadas.assign(m_faixas.begin() + static_cast<std::ptrdiff_t>(antes), m_faixas.end());
    m_faixas.resize(antes);
    for (Faixa& f : achadas) {
        f.x0 += x0;
        f.x1 += x0;
    }
    guardarCortada(imagem, y, achadas.data(), achadas.data() + achadas.size(), sob, desvio, cortadas);
}

void CamadaEsparsa::guardarCortada(const QImage& imagem, int y, const Faixa* primeira, const Faixa* fim,
                                   const CamadaEsparsa* sob, QPoint desvio, std::vector<Faixa>& cortadas)
{
    const Coberto* o = nullptr;
    const Coberto* oFim = nullptr;
    if (m_cortada)
        sob->opacosDaFileira(y - desvio.y(), &o, &oFim);
    if (o != oFim) {
        cortadas.clear();
        cortar(primeira, fim, o, oFim, desvio.x(), cortadas);
        primeira = cortadas.data();
        fim = cortadas.data() + cortadas.size();
    }
    guardarFileira(reinterpret_cast<const quint32*>(imagem.constScanLine(y)), primeira, fim);
}

bool CamadaEsparsa::remendar(const QImage& imagem, const std::vector<char>& fileiras, const CamadaEsparsa* sob,
                             QPoint desvio)
{
    std::vector<std::vector<Trecho>> trechos(fileiras.size());
    for (size_t y = 0; y < fileiras.size(); ++y)
        if (fileiras[y])
            trechos[y].push_back({0, m_tamanho.width()});
    return remendarTrechos(imagem, trechos, sob, desvio);
}

bool CamadaEsparsa::remendarTrechos(const QImage& imagem, const std::vector<std::vector<Trecho>>& trechos,
                                    const CamadaEsparsa* sob, QPoint desvio)
{
    if (!m_valida || imagem.size() != m_tamanho || trechos.size() != static_cast<size_t>(m_tamanho.height()))
        return false;
    // A camada de cima pode ter sido remendada também: o corte segue o opaco dela de agora.
    if (m_cortada && !(sob && sob->m_valida))
        return false;
    std::vector<Coberto> opacos;
    opacos.swap(m_opacos);
    std::vector<int> inicioOpacos;
    inicioOpacos.swap(m_inicioOpacos);
    std::vector<Faixa> velhas;
    velhas.swap(m_faixas);
    std::vector<int> inicio;
    inicio.swap(m_inicio);
    m_faixas.reserve(velhas.size());
    m_inicio.reserve(inicio.size());
    std::vector<Faixa> achadas;
    std::vector<Faixa> cortadas;
    const int largura = m_tamanho.width();
    for (int y = 0; y < m_tamanho.height(); ++y) {
        m_inicio.push_back(static_cast<int>(m_faixas.size()));
        // As faixas guardadas da fileira que caem em [a, b), cortadas nele; o
        // conteúdo delas fica onde está em m_pixels (o novo vai no fim).
        const Faixa* k = velhas.data() + inicio[static_cast<size_t>(y)];
        const Faixa* fim = velhas.data() + inicio[static_cast<size_t>(y) + 1];
        auto guardadas = [&](int a, int b) {
            while (k != fim && k->x1 <= a)
                ++k;
            for (; k != fim && k->x0 < b; ++k) {
                Faixa f = *k;
                f.x0 = std::max(f.x0, a);
                f.x1 = std::min(f.x1, b);
                if (f.tipo != Cor)
                    f.pixel = k->pixel + static_cast<quint32>(f.x0 - k->x0);
                m_faixas.push_back(f);
                // Uma faixa que passa de b continua depois do trecho.
                if (k->x1 > b)
                    break;
            }
        };
        int x = 0;
        for (const Trecho& t : trechos[static_cast<size_t>(y)]) {
            const int x0 = std::clamp(t.x0, x, largura);
            const int x1 = std::clamp(t.x1, x0, largura);
            if (x0 == x1)
                continue;
            guardadas(x, x0);
            // O trecho vem da imagem nova.
            guardarTrechoDaImagem(imagem, y, x0, x1, sob, desvio, achadas, cortadas);
            x = x1;
        }
        guardadas(x, largura);
    }
    m_inicio.push_back(static_cast<int>(m_faixas.size()));
    compactarPixels();
    juntarOpacos();
    montarAtalhos();
    for (int y = 0; y < m_tamanho.height(); ++y) {
        if (trechos[static_cast<size_t>(y)].empty())
            continue;
        const Coberto* a = opacos.data() + inicioOpacos[static_cast<size_t>(y)];
        const Coberto* aFim = opacos.data() + inicioOpacos[static_cast<size_t>(y) + 1];
        const Coberto* b = m_opacos.data() + m_inicioOpacos[static_cast<size_t>(y)];
        const Coberto* bFim = m_opacos.data() + m_inicioOpacos[static_cast<size_t>(y) + 1];
        if (aFim - a != bFim - b)
            return true;
        for (; a != aFim; ++a, ++b)
            if (a->x0 != b->x0 || a->x1 != b->x1)
                return true;
    }
    return false;
}

void CamadaEsparsa::compactarPixels()
{
    size_t vivos = 0;
    for (const Faixa& f : m_faixas)
        if (f.tipo != Cor)
            vivos += static_cast<size_t>(f.x1 - f.x0);
    // Os remendos deixam para trás o conteúdo que trocaram: passado de
    // metade a mais, o vivo é copiado de novo, em ordem.
    if (m_pixels.size() <= vivos + vivos / 2)
        return;
    std::vector<quint32> pixels;
    pixels.reserve(vivos);
    for (Faixa& f : m_faixas) {
        if (f.tipo == Cor)
            continue;
        const quint32* de = m_pixels.data() + f.pixel;
        f.pixel = static_cast<quint32>(pixels.size());
        pixels.insert(pixels.end(), de, de + (f.x1 - f.x0));
    }
    m_pixels.swap(pixels);
}

void CamadaEsparsa::escreverRetangulo(QImage& imagem, const QRect& r) const
{
    const QRect area = r.intersected(QRect(QPoint(), m_tamanho)).intersected(imagem.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* d = reinterpret_cast<quint32*>(imagem.scanLine(y));
        std::memset(d + area.left(), 0, sizeof(quint32) * static_cast<size_t>(area.width()));
        if (!m_valida)
            continue;
        for (int k = m_inicio[static_cast<size_t>(y)]; k < m_inicio[static_cast<size_t>(y) + 1]; ++k) {
            const Faixa& f = m_faixas[static_cast<size_t>(k)];
            const int a = std::max(f.x0, area.left());
            const int b = std::min(f.x1, area.right() + 1);
            if (a >= b)
                continue;
            if (f.tipo == Cor)
                preencher(d + a, f.pixel, b - a);
            else
                std::memcpy(d + a, m_pixels.data() + f.pixel + (a - f.x0), sizeof(quint32) * static_cast<size_t>(b - a));
        }
    }
}

// Guarda o conteúdo das faixas achadas numa fileira; no opaco, as sequências
// longas de uma cor viram faixas de preenchimento.
void CamadaEsparsa::guardarFileira(const quint32* fileira, const Faixa* k, const Faixa* fim)
{
    auto guardar = [&](int x0, int x1, Tipo tipo) {
        if (tipo == Cor) {
            m_faixas.push_back({x0, x1, fileira[x0], Cor});
            return;
        }
        m_faixas.push_back({x0, x1, static_cast<quint32>(m_pixels.size()), tipo});
        m_pixels.insert(m_pixels.end(), fileira + x0, fileira + x1);
    };
    for (; k != fim; ++k) {
        if (k->tipo == Mistura) {
            guardar(k->x0, k->x1, Mistura);
            continue;
        }
        int literal = k->x0;
        int x = k->x0;
        while (x < k->x1) {
            const quint32 cor = fileira[x];
            int j = x + 1;
#if defined(__SSE2__)
            const __m128i v = _mm_set1_epi32(static_cast<int>(cor));
            auto quatroDaCor = [&] {
                return j + 4 <= k->x1
                    && todosIguais(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fileira + j)), v);
            };
            // As sequências curtas (texto, bordas) param nos primeiros
            // quatro; as longas (o corpo dos cartões) vão de dezesseis.
            if (quatroDaCor()) {
                j += 4;
                while (j + 16 <= k->x1 && dezesseisDaCor(fileira + j, v))
                    j += 16;
                while (quatroDaCor())
                    j += 4;
            }
#endif
            while (j < k->x1 && fileira[j] == cor)
                ++j;
            if (j - x >= MENOR_COR) {
                if (literal < x)
                    guardar(literal, x, Copia);
                guardar(x, j, Cor);
                literal = j;
            }
            x = j;
        }
        if (literal < k->x1)
            guardar(literal, k->x1, Copia);
    }
}

void CamadaEsparsa::cortar(const Faixa* k, const Faixa* fim, const Coberto* o, const Coberto* oFim, int sx,
                           std::vector<Faixa>& saida)
{
    for (; k != fim; ++k) {
        int x = k->x0;
        // Os trechos estão em ordem e sem sobreposição: os que acabam antes
        // desta faixa não cortam as seguintes.
        while (o != oFim && o->x1 + sx <= x)
            ++o;
        for (const Coberto* c = o; c != oFim && c->x0 + sx < k->x1 && x < k->x1; ++c) {
            if (c->x0 + sx > x)
                saida.push_back({x, c->x0 + sx, 0, k->tipo});
            x = std::max(x, c->x1 + sx);
        }
        if (x < k->x1)
            saida.push_back({x, k->x1, 0, k->tipo});
    }
}

void CamadaEsparsa::opacosDaFileira(int y, const Coberto** o, const Coberto** oFim) const
{
    *o = *oFim = nullptr;
    if (!m_valida || y < 0 || y >= m_tamanho.height())
        return;
    *o = m_opacos.data() + m_inicioOpacos[static_cast<size_t>(y)];
    *oFim = m_opacos.data() + m_inicioOpacos[static_cast<size_t>(y) + 1];
}

void CamadaEsparsa::limpar()
{
    // Troca por vazios: a memória volta de verdade.
    std::vector<Faixa>().swap(m_faixas);
    std::vector<int>().swap(m_inicio);
    std::vector<Coberto>().swap(m_opacos);
    std::vector<int>().swap(m_inicioOpacos);
    std::vector<quint16>().swap(m_atalhos);
    m_baldes = 0;
    std::vector<quint32>().swap(m_pixels);
    m_tamanho = QSize();
    m_valida = false;
    m_cortada = false;
}

qint64 CamadaEsparsa::bytes() const
{
    return qint64(m_pixels.capacity() * sizeof(quint32) + m_faixas.capacity() * sizeof(Faixa)
                  + m_inicio.capacity() * sizeof(int) + m_opacos.capacity() * sizeof(Coberto)
                  + m_inicioOpacos.capacity() * sizeof(int) + m_atalhos.capacity() * sizeof(quint16));
}

void CamadaEsparsa::analisarFileira(const quint32* f, int largura, bool opaca)
{
    if (opaca) {
        m_faixas.push_back({0, largura, 0, Copia});
        return;
    }
    const size_t primeira = m_faixas.size();
    // Junta um trecho [x0, x1) da classe c às faixas da fileira.
    auto juntar = [&](Classe c, int x0, int x1) {
        if (c == Vazio)
            return;
        const bool opaca = c == Opaco && x1 - x0 >= MENOR_OPACA;
        if (m_faixas.size() > primeira) {
            Faixa& ultima = m_faixas.back();
            const int vao = x0 - ultima.x1;
            if (ultima.tipo == Mistura && !opaca && vao < MENOR_VAO) {
                ultima.x1 = x1;
                return;
            }
            if (vao > 0 && vao < MENOR_VAO) {
                // O vão curto vai misturado junto da faixa que o aceita.
                if (ultima.tipo == Mistura) {
                    ultima.x1 = x0;
                } else if (!opaca) {
                    m_faixas.push_back({ultima.x1, x1, 0, Mistura});
                    return;
                } else {
                    m_faixas.push_back({ultima.x1, x0, 0, Mistura});
                }
            }
        }
        m_faixas.push_back({x0, x1, 0, opaca ? Copia : Mistura});
    };
    Classe atual = classe(f[0]);
    int inicio = 0;
    int x = 0;
    while (x < largura) {
#if defined(__SSE2__)
        // O vazio e o opaco vêm em trechos longos (uma camada de linhas finas
        // é quase toda vazia): dezesseis pixels por vez enquanto não mudam.
        if (atual == Vazio)
            while (x + 16 <= largura && dezesseisVazios(f + x))
                x += 16;
        else if (atual == Opaco)
            while (x + 16 <= largura && dezesseisOpacos(f + x))
                x += 16;
        if (x >= largura)
            break;
        // Quatro pixels da mesma classe que a corrente passam de uma vez.
        if (x + 4 <= largura) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + x));
            const int vazios = _mm_movemask_epi8(_mm_cmpeq_epi32(s, _mm_setzero_si128()));
            const int opacos = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_set1_epi32(255)));
            if ((atual == Vazio && vazios == 0xffff) || (atual == Opaco && opacos == 0xffff)
                || (atual == Translucido && vazios == 0 && opacos == 0)) {
                x += 4;
                continue;
            }
        }
#endif
        const Classe c = classe(f[x]);
        if (c != atual) {
            juntar(atual, inicio, x);
            atual = c;
            inicio = x;
        }
        ++x;
    }
    juntar(atual, inicio, largura);
}

void CamadaEsparsa::por(const EscritaDireta& escrita, QPoint canto, const CamadaEsparsa* sob,
                        QPoint cantoSob) const
{
    const QRect area(canto, m_tamanho);
    const int dx = canto.x();
    // Já cortada sob ela, neste desvio: o que ficaria debaixo nem está aqui.
    if (sob && cortadaSob(sob, cantoSob - canto))
        sob = nullptr;
    for (const QRect& recorte : escrita.recortes()) {
        const QRect r = area.intersected(recorte);
        if (r.isEmpty())
            continue;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // O opaco de cima nesta fileira, se houver.
            const Coberto* o = nullptr;
            const Coberto* oFim = nullptr;
            if (sob)
                sob->opacosDaFileira(y - cantoSob.y(), &o, &oFim);
            fileiraSob(escrita.fileira(y), y - canto.y(), dx, r.left(), r.right() + 1, o, oFim, cantoSob.x());
        }
    }
}

// A fileira fy da camada no dispositivo d (x do dispositivo = x da camada +
// dx), de 'esquerda' a 'direita' (exclusivo), menos os trechos opacos
// [o, oFim) de cima (x deles + sx). Só as faixas que caem nos vãos entre
// eles são postas: debaixo dos cartões o fundo é só pulado.
void CamadaEsparsa::fileiraSob(quint32* d, int fy, int dx, int esquerda, int direita, const Coberto* o,
                               const Coberto* oFim, int sx) const
{
    const Faixa* k = m_faixas.data() + m_inicio[static_cast<size_t>(fy)];
    const Faixa* fim = m_faixas.data() + m_inicio[static_cast<size_t>(fy) + 1];
    // Põe as faixas no vão [g0, g1) do dispositivo. Os vãos vêm da esquerda
    // para a direita e as faixas da fileira estão ordenadas, sem
    // sobreposição: a busca segue de onde o vão anterior parou, em ordem na
    // memória (uma busca binária a cada vão esperava a memória a cada passo).
    auto vao = [&](int g0, int g1) {
        // As faixas que acabam antes do balde do vão ficam para trás de uma vez.
        k = std::max(k, atalho(fy, g0 - dx));
        while (k != fim && k->x1 + dx <= g0)
            ++k;
        for (; k != fim && k->x0 + dx < g1; ++k) {
            const int a = std::max(k->x0 + dx, g0);
            const int b = std::min(k->x1 + dx, g1);
            escrever(d + a, *k, a - (k->x0 + dx), b - a);
            // Uma faixa que passa do vão continua no próximo.
            if (k->x1 + dx > g1)
                break;
        }
    };
    int x = esquerda;
    for (; o != oFim && x < direita; ++o) {
        const int c0 = o->x0 + sx;
        const int c1 = o->x1 + sx;
        if (c1 <= x)
            continue;
        if (c0 > x)
            vao(x, std::min(c0, direita));
        x = std::max(x, c1);
    }
    if (x < direita)
        vao(x, direita);
}

QImage CamadaEsparsa::imagem(double razao) const
{
    QImage img(m_tamanho, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    for (int y = 0; y < m_tamanho.height() && m_valida; ++y) {
        auto* fileira = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int k = m_inicio[static_cast<size_t>(y)]; k < m_inicio[static_cast<size_t>(y) + 1]; ++k) {
            const Faixa& f = m_faixas[static_cast<size_t>(k)];
            if (f.tipo == Cor)
                preencher(fileira + f.x0, f.pixel, f.x1 - f.x0);
            else
                std::memcpy(fileira + f.x0, m_pixels.data() + f.pixel,
                            sizeof(quint32) * static_cast<size_t>(f.x1 - f.x0));
        }
    }
    img.setDevicePixelRatio(razao);
    return img;
}

bool CamadaEsparsa::cantoNoDispositivo(const QPainter& p, double razao, const QPointF& posicao, QPoint* canto)
{
    const QTransform t = p.deviceTransform();
    const double d = razao;
    if (t.type() > QTransform::TxScale || std::abs(t.m11() - d) > 1e-9 * d || std::abs(t.m22() - d) > 1e-9 * d
        || p.opacity() < 1)
        return false;
    const QPointF c = t.map(posicao);
    const QPoint r(qRound(c.x()), qRound(c.y()));
    if (std::abs(c.x() - r.x()) > 1e-6 || std::abs(c.y() - r.y()) > 1e-6)
        return false;
    *canto = r;
    return true;
}

}
