/*
 * Turns a series of values and times into the polygons a chart draws, and finds the sample nearest
 * to a given time. trechosDaSerie takes the start and span from inicioEVao, maps each finite
 * sample with pontoNoPlot and passes it through Enxugador, which thins the points of a pixel
 * column before they reach the current stretch. A stretch can then go to contornoDaArea for its
 * filled area, and limiarDeLacuna gives a threshold that fits the limiar parameter.
 */
#include "ficha/tracadografico.h"

#include <algorithm>
#include <cmath>

namespace zarn {

double limiarDeLacuna(const QList<double>& tempos)
{
    if (tempos.size() < 3)
        return 0;
    QList<double> difs;
    difs.reserve(tempos.size() - 1);
    for (qsizetype i = 1; i < tempos.size(); ++i) {
        const double d = tempos.at(i) - tempos.at(i - 1);
        if (std::isfinite(d))
            difs.append(d);
    }
    if (difs.isEmpty())
        return 0;
    // Só a mediana interessa: nth_element evita ordenar dezenas de milhares.
    const auto meio = difs.begin() + difs.size() / 2;
    std::nth_element(difs.begin(), meio, difs.end());
    // Times 0, 10, 20, 60 give differences 10, 10, 40; the element at index 1 is 10, so the
    // threshold is 30 and the jump of 40 counts as a gap.
    return 3 * *meio;
}

bool temposCrescentes(const QList<double>& tempos)
{
    for (qsizetype i = 1; i < tempos.size(); ++i) {
        // Written as a negated >= so that a NaN, which fails every comparison, also makes the
        // answer false; the binary search in indiceMaisProximo relies on ordered times.
        if (!(tempos.at(i) >= tempos.at(i - 1)))
            return false;
    }
    return true;
}

int indiceMaisProximo(const QList<double>& tempos, double alvo, bool crescentes)
{
    if (tempos.isEmpty())
        return -1;
    if (!crescentes) {
        int melhor = -1;
        double menor = 0;
        for (qsizetype i = 0; i < tempos.size(); ++i) {
            const double d = std::fabs(tempos.at(i) - alvo);
            if (melhor < 0 || d < menor) {
                melhor = int(i);
                menor = d;
            }
        }
        return melhor < 0 ? 0 : melhor;
    }
    // lower_bound gives the first time not below alvo, so the nearest is that one or the one
    // before it. The <= below settles a tie for the earlier: with times 0 and 10 and alvo 5, it
    // goes from index 1 to 0.
    const auto it = std::lower_bound(tempos.cbegin(), tempos.cend(), alvo);
    qsizetype i = it - tempos.cbegin();
    if (i >= tempos.size())
        i = tempos.size() - 1;
    if (i > 0 && std::fabs(tempos.at(i - 1) - alvo) <= std::fabs(tempos.at(i) - alvo))
        --i;
    // Tempos repetidos: o primeiro deles.
    while (i > 0 && tempos.at(i - 1) == tempos.at(i))
        --i;
    return int(i);
}

QPointF pontoNoPlot(double valor, double tempo, double t0, double vao, double teto, const QRectF& plot)
{
    // The minimum span of 1 avoids a division by zero when the series has a single time; that
    // point lands on the left edge. Since y grows downwards, the height is subtracted from the
    // bottom: a value of 25 under a teto of 50 falls halfway up.
    const double x = plot.left() + (tempo - t0) / std::max(vao, 1.0) * plot.width();
    const double y = plot.top() + plot.height() - std::clamp(valor / teto, 0.0, 1.0) * plot.height();
    return QPointF(x, y);
}

QPolygonF contornoDaArea(const QPolygonF& trecho, double base)
{
    QPolygonF area;
    if (trecho.isEmpty())
        return area;
    area.reserve(trecho.size() + 2);
    qsizetype i = 0;
    while (i < trecho.size()) {
        const double coluna = std::floor(trecho.at(i).x());
        const double xPrimeiro = trecho.at(i).x();
        double xUltimo = xPrimeiro;
        double topo = trecho.at(i).y();
        qsizetype j = i + 1;
        for (; j < trecho.size() && std::floor(trecho.at(j).x()) == coluna; ++j) {
            xUltimo = trecho.at(j).x();
            // The smallest y is the highest point on screen. Points (3.1, 20), (3.6, 8), (3.9, 15)
            // share column 3 and become (3.1, 8) and (3.9, 8), which keeps the column's width.
            topo = std::min(topo, trecho.at(j).y());
        }
        if (j == i + 1) {
            area.append(trecho.at(i));
        } else {
            area.append(QPointF(xPrimeiro, topo));
            if (xUltimo != xPrimeiro)
                area.append(QPointF(xUltimo, topo));
        }
        i = j;
    }
    area.append(QPointF(trecho.last().x(), base));
    area.append(QPointF(trecho.first().x(), base));
    return area;
}

void inicioEVao(const QList<double>& tempos, double& t0, double& vao)
{
    t0 = 0;
    vao = 0;
    qsizetype primeiro = 0;
    while (primeiro < tempos.size() && !std::isfinite(tempos.at(primeiro)))
        ++primeiro;
    if (primeiro == tempos.size())
        return;
    qsizetype ultimo = tempos.size() - 1;
    // Needs no lower bound: the search above has already found a finite time, so this one stops
    // there at the latest.
    while (!std::isfinite(tempos.at(ultimo)))
        --ultimo;
    t0 = tempos.at(primeiro);
    vao = tempos.at(ultimo) - t0;
}

namespace {

// Junta pontos de uma coluna de pixel: primeiro, extremos e último, na ordem em que vieram.
class Enxugador {
public:
    explicit Enxugador(QPolygonF& saida) : m_saida(saida) {}

    void por(const QPointF& p)
    {
        const double coluna = std::floor(p.x());
        // Points of one column must come one after another; a change of column writes out the
        // pending one. The strict comparisons below keep the first of equal extremes.
        if (m_n > 0 && coluna != m_coluna)
            despejar();
        if (m_n == 0) {
            m_coluna = coluna;
            m_primeiro = m_alto = m_baixo = m_ultimo = p;
            m_iAlto = m_iBaixo = 0;
        } else {
            if (p.y() < m_alto.y()) {
                m_alto = p;
                m_iAlto = m_n;
            }
            if (p.y() > m_baixo.y()) {
                m_baixo = p;
                m_iBaixo = m_n;
            }
            m_ultimo = p;
        }
        ++m_n;
    }

    void despejar()
    {
        if (m_n == 0)
            return;
        m_saida.append(m_primeiro);
        if (m_n > 1) {
            // Indices, not coordinates, tell whether an extreme is also the first or last point,
            // so none is written twice. Heights y 5, 2, 3, 9, 7 leave 5, 2, 9, 7.
            const int ultimo = m_n - 1;
            // Os extremos no meio, na ordem em que aconteceram.
            QPointF a = m_alto, b = m_baixo;
            int ia = m_iAlto, ib = m_iBaixo;
            if (ib < ia) {
                std::swap(a, b);
                std::swap(ia, ib);
            }
            if (ia != 0 && ia != ultimo)
                m_saida.append(a);
            if (ib != 0 && ib != ultimo && ib != ia)
                m_saida.append(b);
            m_saida.append(m_ultimo);
        }
        m_n = 0;
    }

private:
    QPolygonF& m_saida;
    int m_n = 0;
    double m_coluna = 0;
    QPointF m_primeiro, m_alto, m_baixo, m_ultimo;
    int m_iAlto = 0, m_iBaixo = 0;
};

}

QList<QPolygonF> trechosDaSerie(const QList<double>& valores, const QList<double>& tempos, double teto,
                                const QRectF& plot, double limiar, bool partirNasLacunas)
{
    QList<QPolygonF> trechos;
    const qsizetype n = std::min(valores.size(), tempos.size());
    if (n == 0)
        return trechos;
    double t0 = 0, vao = 0;
    // Cut to n so that times without a matching value do not stretch the span.
    inicioEVao(tempos.mid(0, n), t0, vao);
    QPolygonF atual;
    Enxugador enxuto(atual);
    auto fechar = [&] {
        // The pending column must be flushed before atual is stored, or the stretch would lose its
        // last points. Enxugador holds a reference to atual, so it goes on writing into the fresh
        // polygon assigned below.
        enxuto.despejar();
        if (!atual.isEmpty())
            trechos.append(atual);
        atual = QPolygonF();
    };
    double tAnterior = 0;
    bool temAnterior = false;
    for (qsizetype i = 0; i < n; ++i) {
        const double v = valores.at(i);
        const double t = tempos.at(i);
        if (!std::isfinite(v) || !std::isfinite(t)) {
            if (partirNasLacunas)
                fechar();
            continue;
        }
        if (partirNasLacunas && temAnterior && limiar > 0 && t - tAnterior > limiar)
            fechar();
        enxuto.por(pontoNoPlot(v, t, t0, vao, teto, plot));
        tAnterior = t;
        temAnterior = true;
    }
    fechar();
    return trechos;
}

}
