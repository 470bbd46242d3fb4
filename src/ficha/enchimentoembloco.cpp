/*
 * Silences a table's model during a bulk fill, then announces the filled range once.
 */
#include "ficha/enchimentoembloco.h"

#include <QTableWidget>

namespace zarn {

EnchimentoEmBloco::EnchimentoEmBloco(QTableWidget* tabela, int primeiraLinha)
    : m_tabela(tabela), m_primeira(primeiraLinha), m_calado(tabela->model())
{
}

EnchimentoEmBloco::~EnchimentoEmBloco()
{
    // Unblocked by hand: the member is destroyed only after this body, so the emit below would be
    // swallowed.
    m_calado.unblock();
    QAbstractItemModel* m = m_tabela->model();
    const int linhas = m->rowCount();
    const int colunas = m->columnCount();
    if (m_primeira < linhas && colunas > 0)
        emit m->dataChanged(m->index(m_primeira, 0), m->index(linhas - 1, colunas - 1));
}

}
