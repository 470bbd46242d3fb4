#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace zarn {

// Leitura da lista de "/interfaces_ao_vivo.php", igual no enlace novo e na
// aparência do enlace.

// Índice numérico vai em dígitos decimais, sem expoente: 1000001 e não 1e+06.
QString textoDoIndice(const QJsonValue& indice);

// Texto da interface na lista: o nome, " (descrição)" e " — velocidade".
QString textoDaInterface(const QJsonObject& interface);

}
