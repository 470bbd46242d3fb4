#pragma once
#include <QMetaType>
#include <QString>

namespace zarn {

// Uma linha de dispositivo do painel; -1 é sem valor.
struct ItemPainel {
    int codigo = 0;
    QString nome;
    QString tipo;
    QString tipo_rotulo;
    QString endereco;
    QString status;
    double cpu = -1;
    double memoria = -1;
    int idade_seg = -1;
};

}

Q_DECLARE_METATYPE(zarn::ItemPainel)
