/*
 * Builds the panel's translated age and summary strings from bare numbers, with each word looked
 * up in the same translation context.
 */
#include "painel/textospainel.h"

#include <QCoreApplication>
#include <QStringList>

namespace zarn {

namespace {

constexpr int LIMITE_SEGUNDOS = 90;
constexpr int LIMITE_MINUTOS = 5400;

// O mesmo contexto de tradução do tr() da tela dona destes textos.
QString tr(const char* texto)
{
    return QCoreApplication::translate("zarn::TelaPainel", texto);
}

}

QString textoIdadeAmostra(int s)
{
    if (s < 0)
        return tr("nunca");
    if (s < LIMITE_SEGUNDOS)
        return tr("%1 s").arg(s);
    // Integer division drops the leftover seconds: 90 gives "1 min" and 5399 gives "89 min", while
    // 5400 falls through to "1.5 h".
    if (s < LIMITE_MINUTOS)
        return tr("%1 min").arg(s / 60);
    return tr("%1 h").arg(QString::number(s / 3600.0, 'f', 1));
}

QString linhaResumoPainel(const ContagemPainel& c)
{
    // The total goes in even at 0, so the joined line is never empty.
    QStringList partes{tr("%1 dispositivo(s)").arg(c.total)};
    if (c.online > 0)
        partes << tr("%1 online").arg(c.online);
    if (c.offline > 0)
        partes << tr("%1 OFFLINE").arg(c.offline);
    if (c.semDado > 0)
        partes << tr("%1 sem dado").arg(c.semDado);
    if (c.mostrando != c.total)
        partes << tr("mostrando %1").arg(c.mostrando);
    return partes.join(QStringLiteral("   ·   "));
}

}
