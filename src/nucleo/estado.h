#pragma once
#include <QMetaType>
#include <QString>

namespace zarn {

// Estado ao vivo de um nó; -1 nos números quer dizer sem valor.
struct Estado {
    QString status;
    double cpu = -1;
    double memoria = -1;
    double latencia = -1;
    int idade_seg = -1;
};

}

Q_DECLARE_METATYPE(zarn::Estado)
