/*
 * Compares cells by text, ignoring case, and looks first in the role where a covered cell keeps
 * its text.
 */
#include "ficha/itemtexto.h"

namespace zarn {

ItemTexto::ItemTexto(const QString& texto) : QTableWidgetItem(texto) {}

bool ItemTexto::operator<(const QTableWidgetItem& outro) const
{
    return QString::compare(textoDe(*this), textoDe(outro), Qt::CaseInsensitive) < 0;
}

QString ItemTexto::textoDe(const QTableWidgetItem& item)
{
    const QVariant coberto = item.data(PAPEL_TEXTO_COBERTO);
    return coberto.isValid() ? coberto.toString() : item.text();
}

void ItemTexto::cobrirTexto(QTableWidgetItem& item)
{
    // A second call would store the now empty display text over the saved one.
    if (item.data(PAPEL_TEXTO_COBERTO).isValid())
        return;
    item.setData(PAPEL_TEXTO_COBERTO, item.text());
    item.setText(QString());
}

}
