/*
 * Glues the cell text in the style option, which Qt uses for both painting and measuring.
 */
#include "ficha/delegatedevalores.h"

#include "ficha/textoquebrado.h"

namespace zarn {

void DelegateDeValores::initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const
{
    QStyledItemDelegate::initStyleOption(opcao, indice);
    opcao->text = colarValores(opcao->text);
}

}
