#include "mapa/camadaesparsa.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mapa/escritadireta.h"

namespace zarn {

namespace {

// Faixas curtas não compensam uma chamada própria: um vão vazio curto entre
// duas faixas vai junto na mistura (pixel vazio não muda o destino) e um
// trecho opaco curto é misturado em vez de copiado (dá o mesmo).
constexpr int MENOR_VAO = 8;
constexpr int MENOR_OPACA = 8;

enum Classe { Vazio, Translucido, Opaco };

Classe classe(quint32 s)
{
    return s == 0 ? Vazio : s >= 0xff000000u ? Opaco : Translucido;
}

}

void CamadaEsparsa::analisar(const QImage& imagem, quint64 chave)
{
    m_faixas.clear();
    m_inicio.clear();
    m_tamanho = imagem.size();
    m_chave = chave;
    const bool rgb = imagem.format() == QImage::Format_RGB32;
    m_valida = rgb || imagem.format() == QImage::Format_ARGB32_Premultiplied;
    if (!m_valida)
        return;
    m_inicio.reserve(static_cast<size_t>(m_tamanho.height()) + 1);
    for (int y = 0; y < m_tamanho.height(); ++y) {
        m_inicio.push_back(static_cast<int>(m_faixas.size()));
        if (rgb)
            m_faixas.push_back({0, m_tamanho.width(), true});
        else
            analisarFileira(reinterpret_cast<const quint32*>(imagem.constScanLine(y)), m_tamanho.width());
    }
    m_inicio.push_back(static_cast<int>(m_faixas.size()));
}

void CamadaEsparsa::analisarFileira(const quint32* f, int largura)
{
    const size_t primeira = m_faixas.size();
    // Junta um trecho [x0, x1) da classe c às faixas da fileira.
    auto juntar = [&](Classe c, int x0, int x1) {
        if (c == Vazio)
            return;
        const bool opaca = c == Opaco && x1 - x0 >= MENOR_OPACA;
        if (m_faixas.size() > primeira) {
            Faixa& ultima = m_faixas.back();
            if (!ultima.opaca && !opaca && x0 - ultima.x1 < MENOR_VAO) {
                ultima.x1 = x1;
                return;
            }
            if (x0 > ultima.x1 && x0 - ultima.x1 < MENOR_VAO) {
                // O vão curto vai como faixa translúcida entre as duas.
                if (!ultima.opaca) {
                    ultima.x1 = x0;
                } else if (!opaca) {
                    m_faixas.push_back({ultima.x1, x1, false});
                    return;
                } else {
                    m_faixas.push_back({ultima.x1, x0, false});
                }
            }
        }
        m_faixas.push_back({x0, x1, opaca});
    };
    Classe atual = classe(f[0]);
    int inicio = 0;
    int x = 0;
    while (x < largura) {
#if defined(__SSE2__)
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

void CamadaEsparsa::por(const EscritaDireta& escrita, const QImage& imagem, QPoint canto) const
{
    const QRect area(canto, m_tamanho);
    for (const QRect& recorte : escrita.recortes()) {
        const QRect r = area.intersected(recorte);
        if (r.isEmpty())
            continue;
        const int esquerda = r.left();
        const int direita = r.right() + 1;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const int fy = y - canto.y();
            quint32* d = escrita.fileira(y);
            const auto* f = reinterpret_cast<const quint32*>(imagem.constScanLine(fy)) - canto.x();
            const Faixa* k = m_faixas.data() + m_inicio[static_cast<size_t>(fy)];
            const Faixa* fim = m_faixas.data() + m_inicio[static_cast<size_t>(fy) + 1];
            for (; k != fim; ++k) {
                const int a = std::max(k->x0 + canto.x(), esquerda);
                const int b = std::min(k->x1 + canto.x(), direita);
                if (a >= b)
                    continue;
                if (k->opaca)
                    std::memcpy(d + a, f + a, sizeof(quint32) * static_cast<size_t>(b - a));
                else
                    EscritaDireta::misturarLinha(d + a, f + a, b - a, 255);
            }
        }
    }
}

void CamadaEsparsa::porFundoSob(const EscritaDireta& escrita, const QImage& fundo, QPoint cantoFundo,
                                QPoint canto) const
{
    const QRect area(cantoFundo, fundo.size());
    auto copiar = [](quint32* d, const quint32* f, int a, int b) {
        if (a < b)
            std::memcpy(d + a, f + a, sizeof(quint32) * static_cast<size_t>(b - a));
    };
    for (const QRect& recorte : escrita.recortes()) {
        const QRect r = area.intersected(recorte);
        if (r.isEmpty())
            continue;
        const int esquerda = r.left();
        const int direita = r.right() + 1;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            quint32* d = escrita.fileira(y);
            const auto* f = reinterpret_cast<const quint32*>(fundo.constScanLine(y - cantoFundo.y()))
                - cantoFundo.x();
            int x = esquerda;
            const int fy = y - canto.y();
            if (fy >= 0 && fy < m_tamanho.height()) {
                const Faixa* k = m_faixas.data() + m_inicio[static_cast<size_t>(fy)];
                const Faixa* fim = m_faixas.data() + m_inicio[static_cast<size_t>(fy) + 1];
                for (; k != fim && x < direita; ++k) {
                    if (!k->opaca)
                        continue;
                    const int a = k->x0 + canto.x();
                    const int b = k->x1 + canto.x();
                    if (b <= x)
                        continue;
                    copiar(d, f, x, std::min(a, direita));
                    x = b;
                }
            }
            copiar(d, f, x, direita);
        }
    }
}

bool CamadaEsparsa::cantoNoDispositivo(const QPainter& p, const QImage& imagem, const QPointF& posicao,
                                       QPoint* canto)
{
    const QTransform t = p.deviceTransform();
    const double d = imagem.devicePixelRatio();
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
