#pragma once
#include <QMetaType>
#include <QString>

namespace zarn {

// Rede ou sala citada por um dispositivo; código 0 é nenhuma.
struct CodigoNome {
    int codigo = 0;
    QString nome;
};

}

Q_DECLARE_METATYPE(zarn::CodigoNome)
