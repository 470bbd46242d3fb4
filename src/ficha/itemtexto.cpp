#include "ficha/itemtexto.h"

namespace zarn {

ItemTexto::ItemTexto(const QString& texto) : QTableWidgetItem(texto) {}

bool ItemTexto::operator<(const QTableWidgetItem& outro) const
{
    return QString::compare(text(), outro.text(), Qt::CaseInsensitive) < 0;
}

}
