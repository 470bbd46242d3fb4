/*
 * Reads headers, bearer token and JSON body out of a captured request; lookups lowercase the asked
 * name, so they rely on the stored names being lowercase already, and absent or malformed data
 * comes back empty.
 */
#include "servidor/requisicaogravada.h"

#include <QJsonDocument>

namespace zarn::teste {

QByteArray RequisicaoGravada::cabecalho(const QByteArray& nomeMinusculo) const
{
    return cabecalhos.value(nomeMinusculo.toLower());
}

bool RequisicaoGravada::temCabecalho(const QByteArray& nomeMinusculo) const
{
    return cabecalhos.contains(nomeMinusculo.toLower());
}

QByteArray RequisicaoGravada::token() const
{
    const QByteArray valor = cabecalho("authorization");
    static const QByteArray prefixo = "Bearer ";
    if (!valor.startsWith(prefixo))
        return {};
    return valor.mid(prefixo.size());
}

QJsonObject RequisicaoGravada::json() const
{
    return QJsonDocument::fromJson(corpo).object();
}

} // namespace zarn::teste
