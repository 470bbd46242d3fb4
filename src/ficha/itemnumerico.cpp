#include "ficha/itemnumerico.h"

namespace zarn {

ItemNumerico::ItemNumerico(const QString& texto, double valor)
    : QTableWidgetItem(texto), valor(valor)
{
    // Guardado como alinhamento: troca de texto depois não o desfaz.
    setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

ItemNumerico::~ItemNumerico() = default;

bool ItemNumerico::operator<(const QTableWidgetItem& outro) const
{
    if (const auto* n = dynamic_cast<const ItemNumerico*>(&outro))
        return valor < n->valor;
    return QTableWidgetItem::operator<(outro);
}

}
