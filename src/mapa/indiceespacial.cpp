/*
 * Finds which nodes and links of a map view may touch a rectangle, without scanning the whole map.
 * Control runs in layers: candidatos() asks grade(), which asks membros(), and each of these two
 * rebuilds its cached part when its valid flag is down. The membership step filters the map and
 * resolves link ends to positions; the grid step puts those positions into square cells. A query
 * then walks the cells under the rectangle and uses stamp marks to drop repeats.
 */
#include "mapa/indiceespacial.h"

#include <algorithm>
#include <cmath>

#include "mapa/apoiotelamapa.h"

namespace zarn {

using namespace apoiomapa;

namespace {

constexpr double CELULA_INICIAL = 256;
// Mapas enormes (coordenadas fora da faixa normal) não explodem a grade: a
// célula dobra até caber.
constexpr qint64 CELULAS_MAX = 400000;

}

IndiceEspacial::IndiceEspacial(FiltroNo pertence, FiltroEnlace animavel)
    : m_pertence(std::move(pertence))
    , m_animavel(std::move(animavel))
{
}

// The grid goes too: its link cells hold positions in the member list, which the next membros()
// call may renumber.
void IndiceEspacial::invalidarMembros()
{
    m_membrosValidos = false;
    m_gradeValida = false;
}

// Membership stays valid, so moved nodes are put into cells again without running the filters.
void IndiceEspacial::invalidarGrade()
{
    m_gradeValida = false;
}

const MembrosDaVista& IndiceEspacial::membros(const Mapa& m)
{
    MembrosDaVista& ix = m_membros;
    if (m_membrosValidos)
        return ix;
    auto pertence = [this](const No& no) { return !m_pertence || m_pertence(no); };
    ix.nos.clear();
    ix.enlaces.clear();
    ix.temAnimavel = false;
    ix.nos.reserve(static_cast<size_t>(m.nos.size()));
    for (int i = 0; i < m.nos.size(); ++i)
        if (pertence(m.nos.at(i)))
            ix.nos.push_back(i);
    // m.no() has to point into this same list, because the subtraction below turns its pointer
    // into a position.
    const No* base = m.nos.constData();
    ix.enlaces.reserve(static_cast<size_t>(m.enlaces.size()));
    for (int i = 0; i < m.enlaces.size(); ++i) {
        const Enlace& e = m.enlaces.at(i);
        const No* a = m.no(e.origem);
        const No* b = m.no(e.destino);
        // A link with a missing or filtered end is left out, so positions here can differ from the
        // map's: if link 0 is dropped, link 1 sits at position 0 with i = 1.
        if (!a || !b || !pertence(*a) || !pertence(*b))
            continue;
        ix.enlaces.push_back({i, static_cast<int>(a - base), static_cast<int>(b - base)});
        if (!ix.temAnimavel && m_animavel && m_animavel(e))
            ix.temAnimavel = true;
    }
    m_membrosValidos = true;
    m_gradeValida = false;
    return ix;
}

const MembrosDaVista& IndiceEspacial::grade(const Mapa& m)
{
    const MembrosDaVista& ix = membros(m);
    if (m_gradeValida)
        return ix;
    QRectF lim;
    for (int i : ix.nos)
        lim = lim.united(caixaNo(m.nos.at(i)).adjusted(-FOLGA_NO, -FOLGA_NO, FOLGA_NO, FOLGA_NO));
    for (const EnlaceDaVista& e : ix.enlaces) {
        const QRectF r = retanguloDoEnlace(centroNo(m.nos.at(e.a)), centroNo(m.nos.at(e.b)));
        lim = lim.united(r.adjusted(-FOLGA_ENLACE, -FOLGA_ENLACE, FOLGA_ENLACE, FOLGA_ENLACE));
    }
    m_celula = CELULA_INICIAL;
    m_origem = lim.topLeft();
    auto dimensionar = [&]() {
        // The extra column gives the far edge a cell of its own: a width of 512 with cells of 256
        // makes 3 columns, and an edge at 512 falls in column 2.
        m_colunas = std::max(1, static_cast<int>(std::ceil(lim.width() / m_celula)) + 1);
        m_linhas = std::max(1, static_cast<int>(std::ceil(lim.height() / m_celula)) + 1);
    };
    dimensionar();
    // A 256000 by 256000 area needs 1001 × 1001 cells of 256, over the limit; at 512 it needs 501
    // × 501 = 251001 and fits. The product is taken in 64 bits so that it cannot overflow an int.
    while (static_cast<qint64>(m_colunas) * m_linhas > CELULAS_MAX) {
        m_celula *= 2;
        dimensionar();
    }
    const size_t total = static_cast<size_t>(m_colunas) * static_cast<size_t>(m_linhas);
    m_celNos.assign(total, {});
    m_celEnlaces.assign(total, {});
    auto celulaDe = [this](double v, double o, int n) {
        return std::clamp(static_cast<int>(std::floor((v - o) / m_celula)), 0, n - 1);
    };
    for (int i : ix.nos) {
        const QRectF r = caixaNo(m.nos.at(i)).adjusted(-FOLGA_NO, -FOLGA_NO, FOLGA_NO, FOLGA_NO);
        const int c0 = celulaDe(r.left(), m_origem.x(), m_colunas);
        const int c1 = celulaDe(r.right(), m_origem.x(), m_colunas);
        const int l0 = celulaDe(r.top(), m_origem.y(), m_linhas);
        const int l1 = celulaDe(r.bottom(), m_origem.y(), m_linhas);
        for (int l = l0; l <= l1; ++l)
            for (int c = c0; c <= c1; ++c)
                m_celNos[static_cast<size_t>(l) * m_colunas + c].push_back(i);
    }
    // No point of a cell is farther from its centre than this (about 181 for a side of 256). A
    // centre farther from the segment than this plus the slack therefore rules out the whole cell.
    // The test may keep a cell that the band just misses, but it does not lose one that the band
    // touches.
    const double meiaDiagonal = m_celula * std::sqrt(0.5);
    for (size_t k = 0; k < ix.enlaces.size(); ++k) {
        const EnlaceDaVista& e = ix.enlaces[k];
        const QPointF a = centroNo(m.nos.at(e.a));
        const QPointF b = centroNo(m.nos.at(e.b));
        const QRectF r = retanguloDoEnlace(a, b).adjusted(-FOLGA_ENLACE, -FOLGA_ENLACE,
                                                          FOLGA_ENLACE, FOLGA_ENLACE);
        const int c0 = celulaDe(r.left(), m_origem.x(), m_colunas);
        const int c1 = celulaDe(r.right(), m_origem.x(), m_colunas);
        const int l0 = celulaDe(r.top(), m_origem.y(), m_linhas);
        const int l1 = celulaDe(r.bottom(), m_origem.y(), m_linhas);
        // With at most 2 × 2 cells, the distance test is skipped and the link goes into all of
        // them.
        const bool pequeno = (c1 - c0) <= 1 && (l1 - l0) <= 1;
        for (int l = l0; l <= l1; ++l)
            for (int c = c0; c <= c1; ++c) {
                // Só as células por onde o segmento (com a folga) passa.
                if (!pequeno) {
                    const QPointF centro(m_origem.x() + (c + 0.5) * m_celula,
                                         m_origem.y() + (l + 0.5) * m_celula);
                    if (distanciaAoEnlace(centro, a, b) > meiaDiagonal + FOLGA_ENLACE)
                        continue;
                }
                m_celEnlaces[static_cast<size_t>(l) * m_colunas + c].push_back(static_cast<int>(k));
            }
    }
    m_marcaNos.assign(static_cast<size_t>(m.nos.size()), 0);
    m_marcaEnlaces.assign(ix.enlaces.size(), 0);
    // Marks and stamp restart at zero together; the first query raises the stamp to 1, so nothing
    // looks already seen.
    m_carimbo = 0;
    m_gradeValida = true;
    return ix;
}

void IndiceEspacial::candidatos(const Mapa& mapa, const QRectF& r, std::vector<int>& nos,
                                std::vector<int>& enlaces)
{
    nos.clear();
    enlaces.clear();
    const MembrosDaVista& ix = grade(mapa);
    if (ix.nos.empty() && ix.enlaces.empty())
        return;
    const double x0 = (r.left() - m_origem.x()) / m_celula;
    const double x1 = (r.right() - m_origem.x()) / m_celula;
    const double y0 = (r.top() - m_origem.y()) / m_celula;
    const double y1 = (r.bottom() - m_origem.y()) / m_celula;
    // This must come before the clamping, which would pull a rectangle outside the grid onto the
    // border cells and return their content.
    if (x1 < 0 || y1 < 0 || x0 >= m_colunas || y0 >= m_linhas)
        return;
    const int c0 = std::clamp(static_cast<int>(std::floor(x0)), 0, m_colunas - 1);
    const int c1 = std::clamp(static_cast<int>(std::floor(x1)), 0, m_colunas - 1);
    const int l0 = std::clamp(static_cast<int>(std::floor(y0)), 0, m_linhas - 1);
    const int l1 = std::clamp(static_cast<int>(std::floor(y1)), 0, m_linhas - 1);
    // When the unsigned stamp wraps to 0, old marks could match a reused number and hide items, so
    // they are cleared and counting restarts at 1.
    if (++m_carimbo == 0) {
        std::fill(m_marcaNos.begin(), m_marcaNos.end(), 0);
        std::fill(m_marcaEnlaces.begin(), m_marcaEnlaces.end(), 0);
        m_carimbo = 1;
    }
    const unsigned c = m_carimbo;
    for (int l = l0; l <= l1; ++l)
        for (int k = c0; k <= c1; ++k) {
            const size_t cel = static_cast<size_t>(l) * m_colunas + k;
            for (int i : m_celNos[cel])
                if (m_marcaNos[static_cast<size_t>(i)] != c) {
                    m_marcaNos[static_cast<size_t>(i)] = c;
                    nos.push_back(i);
                }
            for (int e : m_celEnlaces[cel])
                if (m_marcaEnlaces[static_cast<size_t>(e)] != c) {
                    m_marcaEnlaces[static_cast<size_t>(e)] = c;
                    enlaces.push_back(e);
                }
        }
    // Items were gathered cell by cell; sorting restores map order, for links too, since the
    // member list follows it.
    std::sort(nos.begin(), nos.end());
    std::sort(enlaces.begin(), enlaces.end());
}

}
