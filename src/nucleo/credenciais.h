#pragma once
#include <QMetaType>
#include <QString>

namespace zarn {

// Dados de acesso do dispositivo; só vêm preenchidos quando pedidos, e
// ficam só em memória para as telas que editam dispositivos.
struct Credenciais {
    QString usuario;
    QString senha;
    QString comunidade_snmp;
};

}

Q_DECLARE_METATYPE(zarn::Credenciais)
