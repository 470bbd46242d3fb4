/*
 * Turns live states, looked up by node key, into the figures and colours shown for a network. The
 * counting functions classify each device through estadoDoDispositivo and tally it with contar,
 * and corDaRedeNaRaiz picks a colour from such a tally. agregarStatusDaRede reads the raw status
 * instead, so a lone device with "sem_dado" counts as offline in the tally but yields "sem_dado"
 * there.
 */
#include "mapa/estadorede.h"

namespace zarn {

EstadoDispositivo estadoDoDispositivo(const QHash<QString, Estado>& estados, const QString& chave)
{
    const auto it = estados.constFind(chave);
    if (it == estados.constEnd() || it->status.isEmpty())
        return EstadoDispositivo::SemDado;
    return it->status == STATUS_ONLINE ? EstadoDispositivo::Online : EstadoDispositivo::Offline;
}

namespace {

void contar(ContagemEstados& c, EstadoDispositivo e)
{
    switch (e) {
    case EstadoDispositivo::Online:
        ++c.online;
        break;
    case EstadoDispositivo::Offline:
        ++c.offline;
        break;
    case EstadoDispositivo::SemDado:
        ++c.semDado;
        break;
    }
}

}

ContagemEstados contarEstadosDaRede(const Mapa& mapa, const QHash<QString, Estado>& estados, int rede)
{
    ContagemEstados c;
    for (const No& no : mapa.nos)
        if (ehDispositivo(no) && no.rede == rede)
            contar(c, estadoDoDispositivo(estados, no.chave));
    return c;
}

QHash<int, ContagemEstados> contarEstadosPorRede(const Mapa& mapa, const QHash<QString, Estado>& estados)
{
    QHash<int, ContagemEstados> porRede;
    // The first device of a network creates its zeroed entry, so a network without devices has no
    // key in the result.
    for (const No& no : mapa.nos)
        if (ehDispositivo(no))
            contar(porRede[no.rede], estadoDoDispositivo(estados, no.chave));
    return porRede;
}

int contarDispositivos(const Mapa& mapa)
{
    int n = 0;
    for (const No& no : mapa.nos)
        if (ehDispositivo(no))
            ++n;
    return n;
}

QColor corDaRedeNaRaiz(const ContagemEstados& contagem, const Mapa& mapa, int codigoDoNo, const Tema& tema)
{
    // One offline device outweighs the rest: 9 online and 1 offline still give the offline colour.
    if (contagem.offline > 0)
        return tema.enlaceOffline;
    for (const Rede& r : mapa.redes)
        if (r.codigo == codigoDoNo) {
            if (r.cor.isValid())
                return r.cor;
            // The first matching code settles the search; if its colour is invalid, the choice
            // falls to the device states.
            break;
        }
    return contagem.online > 0 ? tema.enlaceOnline : tema.semEstado;
}

StatusAgregado agregarStatusDaRede(const Mapa& mapa, const QHash<QString, Estado>& estados, int rede)
{
    StatusAgregado r;
    bool online = false;
    bool offline = false;
    for (const No& no : mapa.nos) {
        if (no.ehRede || no.rede != rede)
            continue;
        if (no.ehObjeto) {
            ++r.objetos;
            continue;
        }
        // Counted before the state lookup, so devices without a state still enter the total.
        ++r.dispositivos;
        const auto it = estados.constFind(no.chave);
        if (it == estados.constEnd())
            continue;
        if (it->status == STATUS_OFFLINE)
            offline = true;
        else if (it->status == STATUS_ONLINE)
            online = true;
    }
    r.status = offline ? QString(STATUS_OFFLINE) : online ? QString(STATUS_ONLINE) : QString(STATUS_SEM_DADO);
    return r;
}

}
