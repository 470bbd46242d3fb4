#pragma once
#include <QStyledItemDelegate>

namespace zarn {

// Delegate das tabelas que quebram as células em linhas: desenha e mede o
// texto colado (colarValores): a quebra só cai entre valores, e os
// separadores " / " e " · " ficam no fim da linha.
class DelegateDeValores : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override;
};

}
