#pragma once
#include <QMetaType>
#include <QString>

namespace zarn {

// Como o servidor coleta o dispositivo. Os padrões valem para um
// dispositivo novo; lido do inventário, o que falta vira 0.
struct Coleta {
    QString metodo;
    QString snmp_versao;
    int ssh_porta = 22;
    bool acesso_ssh = false;
    int routeros_porta = 8728;
    bool routeros_ssl = false;
    int intervalo_seg = 60;
};

}

Q_DECLARE_METATYPE(zarn::Coleta)
