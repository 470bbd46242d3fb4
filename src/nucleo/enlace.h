#pragma once
#include <QColor>
#include <QMetaType>
#include <QString>

namespace zarn {

// Ligação entre dois nós. A parte ao vivo (tráfego e idade) vem da resposta
// de estado; -1 quer dizer sem amostra.
struct Enlace {
    int codigo = 0;
    QString origem;
    QString destino;
    QString tipo;
    QColor cor;
    bool monitorar = false;
    QString if_nome;
    int if_dispositivo = 0;
    QString if_indice;
    bool ehRede = false;
    double entrada_bps = -1;
    double saida_bps = -1;
    int idade_seg = -1;
};

}

Q_DECLARE_METATYPE(zarn::Enlace)
