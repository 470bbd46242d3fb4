/*
 * Flows the items of a Qt layout over as many rows as the width demands. Measuring and placing
 * share one routine, distribuir: heightForWidth runs it only to measure, setGeometry runs it to
 * move the items, so the height promised to Qt and the rows on screen follow the same breaks. The
 * item list is the shared state, and the layout owns the item objects in it until takeAt hands one
 * over.
 */
#include "nucleo/layoutfluxo.h"

#include <QSpacerItem>
#include <QWidget>
#include <algorithm>

namespace zarn {

LayoutFluxo::LayoutFluxo(QWidget* pai, int espacoHorizontal, int espacoVertical)
    : QLayout(pai)
    , espacoHorizontal(espacoHorizontal)
    , espacoVertical(espacoVertical)
{
}

LayoutFluxo::~LayoutFluxo()
{
    // O widget de um item é do widget pai; aqui só some o item.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void LayoutFluxo::addItem(QLayoutItem* item)
{
    itens.append(item);
}

Qt::Orientations LayoutFluxo::expandingDirections() const
{
    return {};
}

QSize LayoutFluxo::minimumSize() const
{
    // Itens ocultos também contam: ao reaparecer, cabem sem pular a janela.
    int largura = -1;
    int altura = -1;
    for (QLayoutItem* item : itens) {
        const QSize m = item->minimumSize();
        largura = std::max(largura, m.width());
        altura = std::max(altura, m.height());
    }
    const QMargins mg = contentsMargins();
    return QSize(largura + mg.left() + mg.right(), altura + mg.top() + mg.bottom());
}

void LayoutFluxo::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    distribuir(rect, false);
}

QLayoutItem* LayoutFluxo::itemAt(int i) const
{
    return i >= 0 && i < itens.size() ? itens.at(i) : nullptr;
}

QLayoutItem* LayoutFluxo::takeAt(int i)
{
    // An index out of range gives null, which is also what ends the destructor's loop. A valid
    // call removes the item and passes its ownership to the caller.
    if (i < 0 || i >= itens.size())
        return nullptr;
    return itens.takeAt(i);
}

int LayoutFluxo::count() const
{
    return int(itens.size());
}

bool LayoutFluxo::hasHeightForWidth() const
{
    return true;
}

int LayoutFluxo::heightForWidth(int largura) const
{
    // The height of 0 does not matter: distribuir reads only the position and the width of the
    // rect.
    return distribuir(QRect(0, 0, largura, 0), true);
}

QSize LayoutFluxo::sizeHint() const
{
    // Tudo numa linha só: a largura que dispensaria qualquer quebra.
    int largura = 0;
    int altura = 0;
    for (QLayoutItem* item : itens) {
        if (item->isEmpty() && !item->spacerItem())
            continue;
        const QSize tam = item->sizeHint();
        largura += tam.width() + espacoHorizontal;
        altura = std::max(altura, tam.height());
    }
    const QMargins mg = contentsMargins();
    return QSize(largura + mg.left() + mg.right(), altura + mg.top() + mg.bottom());
}

void LayoutFluxo::adicionarEspaco(int largura)
{
    addItem(new QSpacerItem(largura, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

int LayoutFluxo::distribuir(const QRect& rect, bool soMedir) const
{
    struct Posto {
        QLayoutItem* item;
        int x;
        int y;
    };
    const QMargins mg = contentsMargins();
    const int esquerda = rect.x() + mg.left();
    const int limite = rect.x() + rect.width() - mg.right();
    int x = esquerda;
    int y = rect.y() + mg.top();
    int alturaLinha = 0;
    QList<Posto> linha;

    // Centraliza cada item na altura da linha.
    auto fecharLinha = [&]() {
        // Must run before alturaLinha is reset, since it reads the final row height by reference:
        // an item 20 high in a row of 30 moves down by 5.
        if (!soMedir) {
            for (const Posto& p : linha) {
                const QSize tam = p.item->sizeHint();
                p.item->setGeometry(QRect(p.x, p.y + (alturaLinha - tam.height()) / 2, tam.width(), tam.height()));
            }
        }
        linha.clear();
    };

    for (QLayoutItem* item : itens) {
        const bool espaco = item->spacerItem() != nullptr;
        if (item->isEmpty() && !espaco)
            continue;
        const QSize tam = item->sizeHint();
        if (espaco && x == esquerda)
            continue;
        // With width 100, no margins and gaps of 10 and 5, three items 40 wide sit at x 0, 50 and,
        // as 100 + 40 > 100, 0 on the next row. Demanding alturaLinha > 0 keeps an item wider than
        // the whole row from leaving an empty row above it.
        if (x + tam.width() > limite && alturaLinha > 0) {
            fecharLinha();
            y += alturaLinha + espacoVertical;
            alturaLinha = 0;
            x = esquerda;
            // Um vão não abre linha nova.
            if (espaco)
                continue;
        }
        linha.append({item, x, y});
        x += tam.width() + espacoHorizontal;
        alturaLinha = std::max(alturaLinha, tam.height());
    }
    fecharLinha();
    return y + alturaLinha + mg.bottom() - rect.y();
}

}
