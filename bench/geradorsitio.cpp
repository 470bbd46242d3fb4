/*
 * Builds two compact JSON bodies for one synthetic site: the map with its devices, objects and
 * links, and the live state of those devices and links. Both functions reserve the last twentieth
 * of the nodes for objects and number devices from 1, so a state key finds its device in the map.
 * Each seeds its own generator, so they can be called in either order. Within a function the order
 * of the random draws is part of the result: adding, removing or moving one changes the values
 * drawn after it.
 */
#include "geradorsitio.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <utility>

namespace zarn::bench {

namespace {

const char* const TIPOS_DISP[] = {"ROTEADOR", "SWITCH", "SERVIDOR", "RADIO", "OLT", "FIREWALL"};
const char* const ICONES[] = {"roteador.svg", "switch.svg", "servidor.svg", "radio.svg", "olt.svg", "firewall.svg"};
const char* const FORMAS_OBJ[] = {"RETANGULO", "CIRCULO", "NUVEM", "OVAL"};

// With n = 40 and objetos = 2, index 37 gives "38", a device code, and index 38 gives "obj38". The
// prefix keeps object keys apart from device codes, and links must use the same keys as the nodes
// they join.
QString chaveDo(int i, int objetos, int n)
{
    // Os últimos 'objetos' nós são objetos do mapa, com chave própria.
    return i >= n - objetos ? QStringLiteral("obj%1").arg(i) : QString::number(i + 1);
}

// Tipo do enlace numa mistura parecida com a de um provedor.
QString tipoEnlace(quint32 r)
{
    // The limits are cumulative, so each share is the gap to the previous limit: 237 becomes 37
    // and falls in the 20% for FIBRA. Values from 90 up leave the link without a type.
    const quint32 v = r % 100;
    if (v < 30)
        return QStringLiteral("CABO");
    if (v < 50)
        return QStringLiteral("FIBRA");
    if (v < 60)
        return QStringLiteral("PTP");
    if (v < 70)
        return QStringLiteral("CABO_100M");
    if (v < 80)
        return QStringLiteral("VPN");
    if (v < 85)
        return QStringLiteral("WIFI");
    if (v < 90)
        return QStringLiteral("TRUNK");
    return QString();
}

}

QByteArray gerarRespostaMapa(const ParametrosSitio& p)
{
    QRandomGenerator r(p.semente);
    // Integer division: 5000 nodes give 250 objects, and fewer than 20 give none. The state
    // response must keep the same split.
    const int objetos = p.nos / 20;
    QJsonArray dispositivos;
    QJsonArray objs;
    for (int i = 0; i < p.nos; ++i) {
        // Nodes fill the grid row by row. Index 100 lands in column 38, row 1, at x = 40 + 38 *
        // 152 = 5816 and y = 106.
        const int col = i % COLUNAS_SITIO;
        const int lin = i / COLUNAS_SITIO;
        QJsonObject o;
        o.insert("x", ORIGEM_SITIO + col * PASSO_X);
        o.insert("y", ORIGEM_SITIO + lin * PASSO_Y);
        o.insert("nome", QStringLiteral("Equipamento %1 do anel %2").arg(i + 1).arg(lin + 1));
        o.insert("rede", 1);
        if (i >= p.nos - objetos) {
            o.insert("id", i + 1);
            o.insert("codigo", chaveDo(i, objetos, p.nos));
            o.insert("forma", FORMAS_OBJ[r.bounded(4)]);
            o.insert("larg", 130);
            o.insert("alt", 54);
            if (r.bounded(3) == 0)
                o.insert("cor", "#0ea5e9");
            objs.append(o);
        } else {
            o.insert("codigo", i + 1);
            // One draw picks both the type and the icon, so the two tables must keep the same
            // order and length.
            const quint32 t = r.bounded(6);
            o.insert("tipo", TIPOS_DISP[t]);
            // The index is written in base 256 to give each device its own address: 70000 becomes
            // 10.1.17.112.
            o.insert("endereco", QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256));
            o.insert("monitorado", true);
            if (r.bounded(4) == 0)
                o.insert("imagem", ICONES[t]);
            dispositivos.append(o);
        }
    }
    // Enlaces entre vizinhos da grade (direita, baixo, diagonal), embaralhados.
    QList<std::pair<int, int>> pares;
    // Links only go to higher indexes, so no pair appears twice. The column test stops the last
    // node of a row from being joined to the first of the next.
    for (int i = 0; i < p.nos; ++i) {
        const int col = i % COLUNAS_SITIO;
        if (col + 1 < COLUNAS_SITIO && i + 1 < p.nos)
            pares.append({i, i + 1});
        if (i + COLUNAS_SITIO < p.nos)
            pares.append({i, i + COLUNAS_SITIO});
        if (col + 1 < COLUNAS_SITIO && i + COLUNAS_SITIO + 1 < p.nos)
            pares.append({i, i + COLUNAS_SITIO + 1});
    }
    // Fisher-Yates shuffle from the end; k + 1 lets an item stay in place. Without it, the cut
    // below would keep only links from the top rows.
    for (int k = pares.size() - 1; k > 0; --k)
        std::swap(pares[k], pares[static_cast<int>(r.bounded(k + 1))]);
    QJsonArray conexoes;
    // A small grid may have fewer neighbour pairs than the links requested, so the smaller number
    // wins.
    for (int k = 0; k < std::min<int>(p.enlaces, pares.size()); ++k) {
        QJsonObject e;
        e.insert("codigo", k + 1);
        e.insert("origem", chaveDo(pares[k].first, objetos, p.nos));
        e.insert("destino", chaveDo(pares[k].second, objetos, p.nos));
        e.insert("tipo", tipoEnlace(r.generate()));
        const bool monitorar = r.bounded(10) < 3;
        e.insert("monitorar", monitorar);
        if (monitorar) {
            // The upper bound is excluded: names run from ether1 to ether8, and the index below
            // from 1 to 47.
            e.insert("if_nome", QStringLiteral("ether%1").arg(r.bounded(1, 9)));
            e.insert("if_dispositivo", pares[k].first + 1);
            e.insert("if_indice", QString::number(r.bounded(1, 48)));
        }
        conexoes.append(e);
    }
    QJsonObject mapa;
    mapa.insert("dispositivos", dispositivos);
    mapa.insert("objetos", objs);
    mapa.insert("conexoes", conexoes);
    mapa.insert("redes", QJsonArray{QJsonObject{{"codigo", 1}, {"nome", "Backbone"}, {"cidade", "Curitiba"},
                                                {"x", 60}, {"y", 60}, {"cor", "#2563eb"}, {"glifo", "ANEL"}}});
    mapa.insert("redeConexoes", QJsonArray());
    QJsonObject raiz;
    raiz.insert("ok", true);
    raiz.insert("mapa", mapa);
    raiz.insert("salas", QJsonArray{QJsonObject{{"codigo", 1}, {"nome", "CPD"}, {"dispositivos", 12}}});
    raiz.insert("operador_mapa", QJsonObject{{"criar", true}, {"excluir", true}, {"criar_objeto", true},
                                             {"protegidos", QJsonArray{1, 2}}, {"proprios", QJsonArray{3}},
                                             {"objetos_proprios", QJsonArray()}});
    raiz.insert("catalogos", QJsonObject{{"tipos_enlace", QJsonArray{"CABO", "FIBRA", "PTP", "VPN"}},
                                         {"cores_mapa", QJsonArray{"#2563eb", "#16a34a"}}});
    raiz.insert("prefs", QJsonObject{{"grade", true}, {"animacao", true}, {"intensidade", 60},
                                     {"velocidade", 50}});
    return QJsonDocument(raiz).toJson(QJsonDocument::Compact);
}

QByteArray gerarRespostaEstado(const ParametrosSitio& p)
{
    // A shifted seed gives a sequence different from the map's, yet just as repeatable.
    QRandomGenerator r(p.semente + 1);
    const int objetos = p.nos / 20;
    QJsonObject disp;
    // Objects come last and have no live state, so the loop stops before them.
    for (int i = 0; i < p.nos - objetos; ++i) {
        const quint32 v = r.bounded(100);
        const QString status = v < 85 ? QStringLiteral("online") : v < 95 ? QStringLiteral("offline")
                                                                           : QStringLiteral("sem_dado");
        QJsonObject e{{"status", status}, {"idade_seg", static_cast<int>(r.bounded(60))}};
        if (status == QLatin1String("online")) {
            // The decimal literal selects the floating-point overload, giving fractional readings
            // from 0 up to, but not including, the limit.
            e.insert("cpu", r.bounded(100.0));
            e.insert("memoria", r.bounded(100.0));
            e.insert("latencia", r.bounded(80.0));
        }
        disp.insert(QString::number(i + 1), e);
    }
    QJsonObject enl;
    // Braced lists are evaluated left to right, which fixes the order of the three draws.
    for (int k = 0; k < p.enlaces; ++k)
        enl.insert(QString::number(k + 1), QJsonObject{{"entrada_bps", r.bounded(2e8)},
                                                       {"saida_bps", r.bounded(2e8)},
                                                       {"idade_seg", static_cast<int>(r.bounded(30))}});
    return QJsonDocument(QJsonObject{{"ok", true}, {"dispositivos", disp}, {"enlaces", enl}})
        .toJson(QJsonDocument::Compact);
}

}
