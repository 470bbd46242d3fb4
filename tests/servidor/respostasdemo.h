#pragma once
// As respostas das rotas do demo no formato do servidor: o objeto com
// "ok": true, ou a recusa com a mensagem e o status HTTP.
#include <QJsonObject>
#include <QString>

#include "servidor/respostaroteirizada.h"

namespace zarn::teste {

inline RespostaRoteirizada ok(QJsonObject corpo = {})
{
    corpo.insert(QStringLiteral("ok"), true);
    return RespostaRoteirizada::json(corpo);
}

inline RespostaRoteirizada falha(int status, const QString& mensagem)
{
    return RespostaRoteirizada::json(
        QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("mensagem"), mensagem}}, status);
}

}
