/*
 * Builds the scripted replies for a test route: the factories start from the defaults (status 200,
 * token required) and set a body or a mode, while the adjusters return changed copies.
 */
#include "servidor/respostaroteirizada.h"

#include <QJsonDocument>

namespace zarn::teste {

RespostaRoteirizada::RespostaRoteirizada(int status_, const QByteArray& corpo_,
                                         const QByteArray& tipo_)
    : status(status_), corpo(corpo_), tipo(tipo_)
{
}

RespostaRoteirizada RespostaRoteirizada::json(const QJsonObject& objeto, int status)
{
    return RespostaRoteirizada(status, QJsonDocument(objeto).toJson(QJsonDocument::Compact));
}

RespostaRoteirizada RespostaRoteirizada::bruto(const QByteArray& corpo, int status,
                                               const QByteArray& tipo)
{
    return RespostaRoteirizada(status, corpo, tipo);
}

RespostaRoteirizada RespostaRoteirizada::fechar()
{
    RespostaRoteirizada r;
    r.modo = FecharSemResposta;
    return r;
}

RespostaRoteirizada RespostaRoteirizada::nunca()
{
    RespostaRoteirizada r;
    r.modo = NuncaResponder;
    return r;
}

RespostaRoteirizada RespostaRoteirizada::lixo(const QByteArray& bytes)
{
    RespostaRoteirizada r;
    r.modo = LixoBruto;
    r.corpo = bytes;
    return r;
}

RespostaRoteirizada RespostaRoteirizada::cortada(const QJsonObject& objeto, int status)
{
    RespostaRoteirizada r = json(objeto, status);
    // The serialized body and the status stay in place, because the cut reply still sends headers
    // and half of a body.
    r.modo = CortarNoMeio;
    return r;
}

RespostaRoteirizada RespostaRoteirizada::comAtraso(int ms) const
{
    // Works on a copy, so the reply kept by the caller stays as it was; a second delay replaces
    // the first.
    RespostaRoteirizada r = *this;
    r.atrasoMs = ms;
    return r;
}

RespostaRoteirizada RespostaRoteirizada::semToken() const
{
    RespostaRoteirizada r = *this;
    r.exigeToken = false;
    return r;
}

} // namespace zarn::teste
