#pragma once
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <utility>

namespace zarn {

// Listas de valores do último mapa, para os campos de escolha.
// Cada par é (rótulo mostrado, valor gravado).
struct Catalogos {
    using Opcoes = QList<std::pair<QString, QString>>;

    Opcoes tipos_enlace;
    Opcoes formas_objeto;
    Opcoes tipos_dispositivo;
    Opcoes metodos_monitoramento;
    Opcoes snmp_versoes;
    Opcoes tipos_enlace_rede;
    Opcoes glifos_rede;
    Opcoes imagens;
    Opcoes posicoes_imagem;
    QStringList cores_mapa;
};

}

Q_DECLARE_METATYPE(zarn::Catalogos)
