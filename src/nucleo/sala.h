/*
 * Plain value record with zero or empty defaults, storable in QVariant.
 */
#pragma once
#include <QMetaType>
#include <QString>

namespace zarn {

struct Sala {
    int codigo = 0;
    QString nome;
    QString empresa;
    QString cidade;
    int dispositivos = 0;
};

}

Q_DECLARE_METATYPE(zarn::Sala)
