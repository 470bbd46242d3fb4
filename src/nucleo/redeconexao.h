#pragma once
#include <QMetaType>
#include <QString>

namespace zarn {

// Ligação entre duas redes da vista raiz, pelos códigos das redes.
struct RedeConexao {
    int codigo = 0;
    int origem = 0;
    int destino = 0;
    QString tipo;
};

}

Q_DECLARE_METATYPE(zarn::RedeConexao)
