#pragma once
#include <QRect>
#include <QRegion>
#include <QSize>

#include <algorithm>
#include <vector>

namespace zarn {

// Onde uma camada pronta precisa ser refeita, em células de LADO pixels do
// dispositivo: marcar um retângulo marca as células que ele toca, e
// perguntar se um retângulo toca a área olha só as células dele (uma região
// de milhares de retângulos responderia percorrendo todos). A região que sai
// é a das células inteiras: quem repinta nela pinta tudo o que toca essas
// células, então o que fica dentro dela sai igual ao de uma pintura inteira.
class GradeRemendo {
public:
    static constexpr int LADO = 8;

    explicit GradeRemendo(const QSize& dispositivo = QSize())
        : m_colunas(std::max(0, (dispositivo.width() + LADO - 1) / LADO))
        , m_linhas(std::max(0, (dispositivo.height() + LADO - 1) / LADO))
        , m_celulas(static_cast<size_t>(m_colunas) * static_cast<size_t>(m_linhas), 0)
    {
    }

    bool vazia() const { return m_vazia; }

    void marcar(const QRect& r)
    {
        int c0, c1, l0, l1;
        if (!celulas(r, &c0, &c1, &l0, &l1))
            return;
        for (int l = l0; l <= l1; ++l)
            std::fill_n(m_celulas.begin() + indice(c0, l), c1 - c0 + 1, 1);
        m_vazia = false;
    }

    void juntar(const GradeRemendo& outra)
    {
        if (outra.m_vazia || outra.m_celulas.size() != m_celulas.size())
            return;
        for (size_t i = 0; i < m_celulas.size(); ++i)
            m_celulas[i] |= outra.m_celulas[i];
        m_vazia = false;
    }

    bool toca(const QRect& r) const
    {
        int c0, c1, l0, l1;
        if (m_vazia || !celulas(r, &c0, &c1, &l0, &l1))
            return false;
        for (int l = l0; l <= l1; ++l)
            for (int c = c0; c <= c1; ++c)
                if (m_celulas[indice(c, l)])
                    return true;
        return false;
    }

    // As células marcadas, fileira de células por fileira, em retângulos
    // ordenados e sem sobreposição (o formato de QRegion::setRects).
    QRegion regiao() const
    {
        std::vector<QRect> rs;
        for (int l = 0; l < m_linhas && !m_vazia; ++l) {
            for (int c = 0; c < m_colunas;) {
                if (!m_celulas[indice(c, l)]) {
                    ++c;
                    continue;
                }
                int fim = c;
                while (fim < m_colunas && m_celulas[indice(fim, l)])
                    ++fim;
                rs.emplace_back(c * LADO, l * LADO, (fim - c) * LADO, LADO);
                c = fim;
            }
        }
        QRegion r;
        if (!rs.empty())
            r.setRects(rs.data(), static_cast<int>(rs.size()));
        return r;
    }

private:
    size_t indice(int c, int l) const { return static_cast<size_t>(l) * m_colunas + c; }

    bool celulas(const QRect& r, int* c0, int* c1, int* l0, int* l1) const
    {
        if (r.isEmpty() || m_colunas == 0 || m_linhas == 0)
            return false;
        *c0 = std::max(0, floorDiv(r.left()));
        *c1 = std::min(m_colunas - 1, floorDiv(r.right()));
        *l0 = std::max(0, floorDiv(r.top()));
        *l1 = std::min(m_linhas - 1, floorDiv(r.bottom()));
        return *c0 <= *c1 && *l0 <= *l1;
    }

    static int floorDiv(int v) { return v >= 0 ? v / LADO : -((-v + LADO - 1) / LADO); }

    int m_colunas;
    int m_linhas;
    std::vector<char> m_celulas;
    bool m_vazia = true;
};

}
