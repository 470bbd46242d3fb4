#include "mapa/regiaosuja.h"

#include <algorithm>
#include <utility>

namespace zarn::regiaosuja {

namespace {

// A caixa das duas pode ter até QUARTOS_ACEITOS/4 dos pixels que elas cobrem.
constexpr qint64 QUARTOS_ACEITOS = 5;

qint64 areaDe(const QRect& q)
{
    return q.isEmpty() ? 0 : qint64(q.width()) * q.height();
}

bool valeJuntar(const QRect& a, const QRect& b)
{
    // Longe uma da outra, a caixa das duas é quase toda vazia.
    if (!a.adjusted(-1, -1, 1, 1).intersects(b))
        return false;
    const qint64 cobertas = areaDe(a) + areaDe(b) - areaDe(a & b);
    return 4 * areaDe(a | b) <= QUARTOS_ACEITOS * cobertas;
}

}

void juntarVizinhas(CaixasSujas& caixas)
{
    caixas.erase(std::remove_if(caixas.begin(), caixas.end(), [](const QRect& q) { return q.isEmpty(); }),
                 caixas.end());
    // Cada junção pode aproximar a caixa nova de outras: repete até nada mudar.
    for (bool juntou = true; juntou;) {
        juntou = false;
        for (qsizetype i = 0; i < caixas.size(); ++i) {
            for (qsizetype j = i + 1; j < caixas.size();) {
                if (valeJuntar(caixas[i], caixas[j])) {
                    caixas[i] |= caixas[j];
                    caixas[j] = caixas.back();
                    caixas.removeLast();
                    juntou = true;
                } else {
                    ++j;
                }
            }
        }
    }
}

QRegion regiao(const CaixasSujas& caixas)
{
    // As fileiras de faixas começam e acabam nas bordas de cima e de baixo das caixas.
    QVarLengthArray<int, 128> ys;
    for (const QRect& q : caixas) {
        if (q.isEmpty())
            continue;
        ys.append(q.top());
        ys.append(q.bottom() + 1);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    using Trecho = std::pair<int, int>; // [x0, x1)
    QVarLengthArray<QRect, 256> faixas;
    QVarLengthArray<Trecho, 64> trechos;
    QVarLengthArray<Trecho, 64> anteriores;
    int fimAnterior = 0; // onde a fileira anterior acaba
    for (qsizetype k = 0; k + 1 < ys.size(); ++k) {
        const int y0 = ys[k];
        const int y1 = ys[k + 1];
        trechos.clear();
        for (const QRect& q : caixas) {
            if (!q.isEmpty() && q.top() <= y0 && q.bottom() + 1 >= y1)
                trechos.append({q.left(), q.right() + 1});
        }
        std::sort(trechos.begin(), trechos.end());
        // Trechos que se sobrepõem ou se encostam viram um só.
        qsizetype n = 0;
        for (const Trecho& t : std::as_const(trechos)) {
            if (n > 0 && t.first <= trechos[n - 1].second)
                trechos[n - 1].second = std::max(trechos[n - 1].second, t.second);
            else
                trechos[n++] = t;
        }
        trechos.resize(n);
        if (trechos.isEmpty())
            continue;
        // A mesma fileira logo abaixo da anterior só a estica para baixo.
        if (fimAnterior == y0 && trechos == anteriores) {
            for (qsizetype i = faixas.size() - n; i < faixas.size(); ++i)
                faixas[i].setBottom(y1 - 1);
        } else {
            for (const Trecho& t : std::as_const(trechos))
                faixas.append(QRect(QPoint(t.first, y0), QPoint(t.second - 1, y1 - 1)));
            anteriores = trechos;
        }
        fimAnterior = y1;
    }
    QRegion r;
    r.setRects(faixas.constData(), static_cast<int>(faixas.size()));
    return r;
}

}
