#pragma once
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarn {

// Decide a camada de cada pedaço de enlace do quadro para que pintar as
// camadas de baixo para cima dê o mesmo que pintar enlace por enlace, na
// ordem da lista (a parte fixa, depois a decoração animada de cada um).
// Os pedaços chegam nessa ordem; cada um vai ao nível mais baixo acima de
// tudo o que já foi pintado nas células (pixels do dispositivo, 'lado' de
// lado) que ele toca: fixos em níveis pares, animados em ímpares. Assim o
// nível 0 (fixos que nada animado cobre antes) fica pronto numa imagem e só
// o que precisa ficar sobre uma decoração sobe. As células inteiras sob
// cartões opacos (cobrir) não contam: a ordem do que fica embaixo deles não
// muda o quadro.
class GradeNiveis {
public:
    GradeNiveis(const QSize& dispositivo, int lado)
        : m_lado(lado)
        , m_colunas(std::max(1, dispositivo.width() / lado + 1))
        , m_linhas(std::max(1, dispositivo.height() / lado + 1))
        , m_niveis(static_cast<size_t>(m_colunas) * static_cast<size_t>(m_linhas), 0)
        , m_livres(m_niveis.size(), LIVRE)
    {
    }

    // Marca as células inteiras dentro de r (pixels do dispositivo).
    void cobrir(const QRectF& r)
    {
        const int c0 = std::max(0, static_cast<int>(std::ceil(r.left() / m_lado)));
        const int c1 = std::min(m_colunas, static_cast<int>(std::floor(r.right() / m_lado)));
        const int l0 = std::max(0, static_cast<int>(std::ceil(r.top() / m_lado)));
        const int l1 = std::min(m_linhas, static_cast<int>(std::floor(r.bottom() / m_lado)));
        for (int l = l0; l < l1; ++l)
            for (int c = c0; c < c1; ++c) {
                m_livres[indice(c, l)] = 0;
                m_niveis[indice(c, l)] = 0;
            }
    }

    // Nível do pedaço que pinta até 'raio' do segmento a-b (pixels do
    // dispositivo): acima de tudo o que já foi pintado nas mesmas células
    // descobertas; fixos em níveis pares, animados em ímpares.
    int nivelSegmento(const QPointF& a, const QPointF& b, double raio, bool animado)
    {
        int maximo = 0;
        celulas(a, b, raio, [&](size_t i, int n) { maximo = std::max(maximo, maximoDoTrecho(i, n)); });
        const int nivel = proximo(maximo, animado);
        celulas(a, b, raio, [&](size_t i, int n) { elevarTrecho(i, n, nivel + 1); });
        return nivel;
    }

    int nivelRetangulo(const QRectF& r, bool animado)
    {
        int maximo = 0;
        retangulo(r, [&](size_t i, int n) { maximo = std::max(maximo, maximoDoTrecho(i, n)); });
        const int nivel = proximo(maximo, animado);
        retangulo(r, [&](size_t i, int n) { elevarTrecho(i, n, nivel + 1); });
        return nivel;
    }

private:
    static int proximo(int maximo, bool animado)
    {
        if (maximo == 0)
            return animado ? 1 : 0;
        const int abaixo = maximo - 1;
        return (abaixo % 2 == 1) == animado ? abaixo : abaixo + 1;
    }

    size_t indice(int c, int l) const { return static_cast<size_t>(l) * m_colunas + c; }

    // Uma célula coberta fica sempre em zero (a máscara dela é zero): entra
    // nas contas de um trecho inteiro sem mudar nada, e os trechos de uma
    // fileira vão de oito em oito.
    static constexpr quint16 LIVRE = 0xffff;

    int maximoDoTrecho(size_t i, int n) const
    {
        const quint16* v = m_niveis.data() + i;
        int k = 0;
        int maximo = 0;
#if defined(__SSE2__)
        // Os níveis cabem com folga no inteiro de 16 bits com sinal.
        __m128i m = _mm_setzero_si128();
        for (; k + 8 <= n; k += 8)
            m = _mm_max_epi16(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + k)));
        m = _mm_max_epi16(m, _mm_srli_si128(m, 8));
        m = _mm_max_epi16(m, _mm_srli_si128(m, 4));
        m = _mm_max_epi16(m, _mm_srli_si128(m, 2));
        maximo = _mm_extract_epi16(m, 0);
#endif
        for (; k < n; ++k)
            maximo = std::max<int>(maximo, v[k]);
        return maximo;
    }

    void elevarTrecho(size_t i, int n, int nivel)
    {
        quint16* v = m_niveis.data() + i;
        const quint16* livre = m_livres.data() + i;
        int k = 0;
#if defined(__SSE2__)
        const __m128i alvo = _mm_set1_epi16(static_cast<short>(nivel));
        for (; k + 8 <= n; k += 8) {
            auto* q = reinterpret_cast<__m128i*>(v + k);
            const __m128i mascara = _mm_loadu_si128(reinterpret_cast<const __m128i*>(livre + k));
            _mm_storeu_si128(q, _mm_and_si128(_mm_max_epi16(_mm_loadu_si128(q), alvo), mascara));
        }
#endif
        for (; k < n; ++k)
            v[k] = static_cast<quint16>(std::max<int>(v[k], nivel) & livre[k]);
    }

    template<typename F>
    void retangulo(const QRectF& r, F f) const
    {
        const int c0 = std::max(0, static_cast<int>(std::floor(r.left() / m_lado)));
        const int c1 = std::min(m_colunas - 1, static_cast<int>(std::floor(r.right() / m_lado)));
        const int l0 = std::max(0, static_cast<int>(std::floor(r.top() / m_lado)));
        const int l1 = std::min(m_linhas - 1, static_cast<int>(std::floor(r.bottom() / m_lado)));
        if (c0 > c1)
            return;
        for (int l = l0; l <= l1; ++l)
            f(indice(c0, l), c1 - c0 + 1);
    }

    // Células que a cápsula (segmento a-b com 'raio') pode tocar: por linha
    // da grade, o trecho do segmento dentro da faixa alargada, mais o raio.
    template<typename F>
    void celulas(const QPointF& a, const QPointF& b, double raio, F f) const
    {
        const double topo = std::min(a.y(), b.y()) - raio;
        const double base = std::max(a.y(), b.y()) + raio;
        const int l0 = std::max(0, static_cast<int>(std::floor(topo / m_lado)));
        const int l1 = std::min(m_linhas - 1, static_cast<int>(std::floor(base / m_lado)));
        const double dy = b.y() - a.y();
        for (int l = l0; l <= l1; ++l) {
            const double y0 = l * m_lado - raio;
            const double y1 = (l + 1) * m_lado + raio;
            double t0 = 0;
            double t1 = 1;
            if (std::abs(dy) < 1e-9) {
                if (a.y() < y0 || a.y() > y1)
                    continue;
            } else {
                t0 = (y0 - a.y()) / dy;
                t1 = (y1 - a.y()) / dy;
                if (t0 > t1)
                    std::swap(t0, t1);
                t0 = std::max(t0, 0.0);
                t1 = std::min(t1, 1.0);
                if (t0 > t1)
                    continue;
            }
            const double xa = a.x() + (b.x() - a.x()) * t0;
            const double xb = a.x() + (b.x() - a.x()) * t1;
            const int c0 = std::max(0, static_cast<int>(std::floor((std::min(xa, xb) - raio) / m_lado)));
            const int c1 = std::min(m_colunas - 1, static_cast<int>(std::floor((std::max(xa, xb) + raio) / m_lado)));
            if (c0 <= c1)
                f(indice(c0, l), c1 - c0 + 1);
        }
    }

    int m_lado;
    int m_colunas;
    int m_linhas;
    std::vector<quint16> m_niveis;
    std::vector<quint16> m_livres; // LIVRE, ou zero sob um cartão opaco
};

}
