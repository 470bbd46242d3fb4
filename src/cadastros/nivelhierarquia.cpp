/*
 * Turns one JSON description of a hierarchy level into a NivelHierarquia, with deJson reading the
 * names and handing each entry of "campos" to campoDeJson. The level created inside another one
 * does not come from that JSON: nivelFilho answers it from a fixed table, so a new level has to be
 * added there as well.
 */
#include "cadastros/nivelhierarquia.h"

#include <QHash>

#include "nucleo/leituras.h"

namespace zarn {

NivelHierarquia NivelHierarquia::deJson(const QJsonObject& nivel)
{
    NivelHierarquia n;
    n.tipo = lerTexto(nivel.value(QStringLiteral("tipo")));
    n.singular = lerTexto(nivel.value(QStringLiteral("singular")));
    n.plural = lerTexto(nivel.value(QStringLiteral("plural")));
    n.pai = lerTexto(nivel.value(QStringLiteral("pai")));
    for (const QJsonValue& c : lerArray(nivel.value(QStringLiteral("campos"))))
        n.campos.append(campoDeJson(lerObjeto(c)));
    return n;
}

CampoForm NivelHierarquia::campoDeJson(const QJsonObject& campo)
{
    CampoForm c;
    // The JSON name "nome" becomes chave and "max" becomes tamanhoMaximo, with 0 as the fallback
    // passed for the limit.
    c.chave = lerTexto(campo.value(QStringLiteral("nome")));
    c.rotulo = lerTexto(campo.value(QStringLiteral("rotulo")));
    c.obrigatorio = lerFlag(campo.value(QStringLiteral("obrigatorio")), false);
    c.tamanhoMaximo = lerInteiro(campo.value(QStringLiteral("max")), 0);
    c.maiusculo = lerFlag(campo.value(QStringLiteral("maiusculo")), false);
    c.tipo = lerTexto(campo.value(QStringLiteral("tipo"))) == QLatin1String("textarea") ? TipoCampo::Longo
                                                                                        : TipoCampo::Texto;
    return c;
}

QString nivelFilho(const QString& tipo)
{
    static const QHash<QString, QString> filhos{{QStringLiteral("estados"), QStringLiteral("cidades")},
                                                {QStringLiteral("cidades"), QStringLiteral("empresas")},
                                                {QStringLiteral("empresas"), QStringLiteral("salas")}};
    // QHash::value gives a default-constructed QString for a key it lacks: "cidades" gives
    // "empresas", "salas" gives an empty string.
    return filhos.value(tipo);
}

}
