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

void escrever(quint32* d, const quint32* f, int n, bool mistura)
{
    if (mistura)
        EscritaDireta::misturarLinha(d, f, n, 255);
    else
        std::memcpy(d, f, sizeof(quint32) * static_cast<size_t>(n));
}

}

void CamadaEsparsa::analisar(const QImage& imagem, quint64 chave)
{
    m_faixas.clear();
    m_inicio.clear();
    m_pixels.clear();
    m_tamanho = imagem.size();
    m_chave = chave;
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
    // Só o conteúdo das faixas fica guardado; a imagem pode ir embora.
    size_t total = 0;
    for (const Faixa& f : m_faixas)
        total += static_cast<size_t>(f.x1 - f.x0);
    m_pixels.resize(total);
    m_pixels.shrink_to_fit();
    quint32* destino = m_pixels.data();
    for (int y = 0; y < m_tamanho.height(); ++y) {
        const auto* fileira = reinterpret_cast<const quint32*>(imagem.constScanLine(y));
        for (int k = m_inicio[static_cast<size_t>(y)]; k < m_inicio[static_cast<size_t>(y) + 1]; ++k) {
            Faixa& f = m_faixas[static_cast<size_t>(k)];
            f.pixel = static_cast<int>(destino - m_pixels.data());
            std::memcpy(destino, fileira + f.x0, sizeof(quint32) * static_cast<size_t>(f.x1 - f.x0));
            destino += f.x1 - f.x0;
        }
    }
    m_faixas.shrink_to_fit();
}

void CamadaEsparsa::limpar()
{
    // Troca por vazios: a memória volta de verdade.
    std::vector<Faixa>().swap(m_faixas);
    std::vector<int>().swap(m_inicio);
    std::vector<quint32>().swap(m_pixels);
    m_tamanho = QSize();
    m_valida = false;
}

qint64 CamadaEsparsa::bytes() const
{
    return qint64(m_pixels.capacity() * sizeof(quint32) + m_faixas.capacity() * sizeof(Faixa)
                  + m_inicio.capacity() * sizeof(int));
}

void CamadaEsparsa::analisarFileira(const quint32* f, int largura, bool opaca)
{
    if (opaca) {
        m_faixas.push_back({0, largura, 0, false});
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
            if (ultima.mistura && !opaca && vao < MENOR_VAO) {
                ultima.x1 = x1;
                return;
            }
            if (vao > 0 && vao < MENOR_VAO) {
                // O vão curto vai misturado junto da faixa que o aceita.
                if (ultima.mistura) {
                    ultima.x1 = x0;
                } else if (!opaca) {
                    m_faixas.push_back({ultima.x1, x1, 0, true});
                    return;
                } else {
                    m_faixas.push_back({ultima.x1, x0, 0, true});
                }
            }
        }
        m_faixas.push_back({x0, x1, 0, !opaca});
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

void CamadaEsparsa::por(const EscritaDireta& escrita, QPoint canto, const CamadaEsparsa* sob,
                        QPoint cantoSob) const
{
    const QRect area(canto, m_tamanho);
    const int dx = canto.x();
    const int sx = cantoSob.x();
    for (const QRect& recorte : escrita.recortes()) {
        const QRect r = area.intersected(recorte);
        if (r.isEmpty())
            continue;
        const int esquerda = r.left();
        const int direita = r.right() + 1;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const int fy = y - canto.y();
            quint32* d = escrita.fileira(y);
            const Faixa* k = m_faixas.data() + m_inicio[static_cast<size_t>(fy)];
            const Faixa* fim = m_faixas.data() + m_inicio[static_cast<size_t>(fy) + 1];
            // As faixas de cima nesta fileira, se houver.
            const Faixa* s = nullptr;
            const Faixa* sFim = nullptr;
            const int sy = y - cantoSob.y();
            if (sob && sy >= 0 && sy < sob->m_tamanho.height()) {
                s = sob->m_faixas.data() + sob->m_inicio[static_cast<size_t>(sy)];
                sFim = sob->m_faixas.data() + sob->m_inicio[static_cast<size_t>(sy) + 1];
            }
            for (; k != fim; ++k) {
                const int a = std::max(k->x0 + dx, esquerda);
                const int b = std::min(k->x1 + dx, direita);
                if (a >= b)
                    continue;
                // O conteúdo guardado da faixa começa no x 'base' do dispositivo.
                const quint32* f = m_pixels.data() + k->pixel;
                const int base = k->x0 + dx;
                // O trecho menos as faixas opacas de cima (ordenadas, sem sobreposição).
                while (s != sFim && s->x1 + sx <= a)
                    ++s;
                int x = a;
                for (const Faixa* t = s; t != sFim && t->x0 + sx < b && x < b; ++t) {
                    if (t->mistura)
                        continue;
                    if (t->x0 + sx > x)
                        escrever(d + x, f + (x - base), t->x0 + sx - x, k->mistura);
                    x = std::max(x, t->x1 + sx);
                }
                if (x < b)
                    escrever(d + x, f + (x - base), b - x, k->mistura);
            }
        }
    }
}

QImage CamadaEsparsa::imagem(double razao) const
{
    QImage img(m_tamanho, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    for (int y = 0; y < m_tamanho.height() && m_valida; ++y) {
        auto* fileira = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int k = m_inicio[static_cast<size_t>(y)]; k < m_inicio[static_cast<size_t>(y) + 1]; ++k) {
            const Faixa& f = m_faixas[static_cast<size_t>(k)];
            std::memcpy(fileira + f.x0, m_pixels.data() + f.pixel, sizeof(quint32) * static_cast<size_t>(f.x1 - f.x0));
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
