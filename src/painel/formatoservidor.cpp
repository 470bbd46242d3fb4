/*
 * Turns raw server readings into short display texts for durations, percentages, sizes and rates.
 * Sizes and rates share one path: indiceUnidade() picks the unit, the value is divided by the base
 * raised to that index, and localeNumeros() formats the result without thousands separators. The
 * functions keep no state between calls.
 */
#include "painel/formatoservidor.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <cmath>

namespace zarn {

namespace {

const QString TRACO = QStringLiteral("—");
constexpr qint64 SEG_MINUTO = 60;
constexpr qint64 SEG_HORA = 3600;
constexpr qint64 SEG_DIA = 86400;

// O mesmo contexto de tradução do tr() da tela dona destes textos.
QString tr(const char* texto)
{
    return QCoreApplication::translate("zarn::TelaServidor", texto);
}

// Números sem separador de milhar: "1024,0 PB", não "1.024,0 PB".
QLocale localeNumeros()
{
    QLocale l;
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l;
}

bool ausente(const QJsonValue& v)
{
    return v.isNull() || v.isUndefined();
}

// Índice da unidade: o expoente na base, entre 0 e o último.
int indiceUnidade(double x, double base, int ultimo)
{
    // The logarithm below is only defined for positive values, so zero and negatives stay in the
    // smallest unit.
    if (x <= 0)
        return 0;
    // In base 1024, 1536 gives about 1.06, so index 1; 0.5 gives -1, which the clamp raises to 0.
    const int e = int(std::floor(std::log(x) / std::log(base)));
    return qBound(0, e, ultimo);
}

}

QString humanoDuracao(qint64 s)
{
    if (s <= 0)
        return TRACO;
    QStringList partes;
    // The singular covers everything under two days: 93600 s gives one day and 2 h.
    if (s >= SEG_DIA)
        partes << (s < 2 * SEG_DIA ? tr("1 dia") : tr("%1 dias").arg(s / SEG_DIA));
    if (s % SEG_DIA >= SEG_HORA)
        partes << tr("%1 h").arg((s % SEG_DIA) / SEG_HORA);
    // Minutos só abaixo de um dia.
    if (s < SEG_DIA && s % SEG_HORA >= SEG_MINUTO)
        partes << tr("%1 min").arg((s % SEG_HORA) / SEG_MINUTO);
    // Only durations under a minute reach this point with no parts.
    if (partes.isEmpty())
        return tr("%1 s").arg(s);
    return partes.join(QStringLiteral(", "));
}

QString humanoPercentual(const QJsonValue& valor)
{
    if (ausente(valor))
        return TRACO;
    return localeNumeros().toString(valor.toDouble(0), 'f', 1) + QLatin1Char('%');
}

QString humanoTamanho(double bytes)
{
    if (bytes <= 0)
        return QStringLiteral("0 B");
    static const QStringList unidades{QStringLiteral("B"),  QStringLiteral("KB"), QStringLiteral("MB"),
                                      QStringLiteral("GB"), QStringLiteral("TB"), QStringLiteral("PB")};
    const int i = indiceUnidade(bytes, 1024, int(unidades.size()) - 1);
    const double numero = bytes / std::pow(1024.0, i);
    // The smallest unit has no decimals, larger ones have one: 512 stays whole, 1536 becomes 1.5
    // KB.
    return QStringLiteral("%1 %2").arg(localeNumeros().toString(numero, 'f', i > 0 ? 1 : 0), unidades.at(i));
}

QString humanoTaxa(const QJsonValue& bps)
{
    if (ausente(bps))
        return TRACO;
    static const QStringList unidades{QStringLiteral("bps"), QStringLiteral("kbps"), QStringLiteral("Mbps"),
                                      QStringLiteral("Gbps")};
    // A value that is present but not a number counts as 0, unlike a missing one, which has
    // already returned the dash.
    const double v = bps.toDouble(0);
    const int i = indiceUnidade(v, 1000, int(unidades.size()) - 1);
    const double numero = v / std::pow(1000.0, i);
    return QStringLiteral("%1 %2").arg(localeNumeros().toString(numero, 'f', i > 0 ? 1 : 0), unidades.at(i));
}

}
