/*
 * Turns the JSON fields of an interface into text: its index and its list label.
 */
#include "dialogos/interfacesaovivo.h"

#include <QVariant>

#include <cmath>

#include "nucleo/auxiliares.h"

namespace zarn {

QString textoDoIndice(const QJsonValue& indice)
{
    if (!indice.isDouble())
        return indice.toVariant().toString();
    const double d = indice.toDouble();
    // Whole numbers below 9.0e15 are under 2^53, where a double is still exact, and they fit a
    // qint64: 1000001.0 gives 1000001.
    if (std::floor(d) == d && std::fabs(d) < 9.0e15)
        return QString::number(static_cast<qint64>(d));
    // Seventeen significant digits are enough to read the same double back.
    return QString::number(d, 'g', 17);
}

QString textoDaInterface(const QJsonObject& interface)
{
    QString texto = interface.value(QStringLiteral("nome")).toString();
    const QString descricao = interface.value(QStringLiteral("descricao")).toString();
    if (!descricao.isEmpty())
        texto += QStringLiteral(" (%1)").arg(descricao);
    // Velocidade nula, ausente ou zero não aparece.
    const QJsonValue velocidade = interface.value(QStringLiteral("velocidade"));
    if (velocidade.isDouble() && velocidade.toDouble() > 0)
        texto += QStringLiteral(" — %1").arg(humanoBps(velocidade.toDouble()));
    return texto;
}

}
