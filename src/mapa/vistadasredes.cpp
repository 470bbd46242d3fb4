/*
 * Turns each network of the map into a node and each connection between networks into a link.
 * Nodes and links meet through the text key "rede:" plus the code, so both loops have to build it
 * the same way. indexar runs last, once both lists are full.
 */
#include "mapa/vistadasredes.h"

#include <QPointF>

#include <algorithm>

namespace zarn {

namespace {

// A grade das redes sem posição: 4 por linha, 250 x 190 entre as casas.
QPointF casaDaGrade(int n)
{
    // n = 5 is column 1 of row 1: x = 30 + 250 = 280, y = 30 + 190 = 220.
    return QPointF(30 + (n % 4) * 250, 30 + (n / 4) * 190);
}

No noDeRede(const QString& chave, int codigo, const QString& nome, const QPointF& pos)
{
    No n;
    n.chave = chave;
    n.codigo = codigo;
    n.nome = nome;
    n.forma = QStringLiteral("REDE");
    n.glifo = QStringLiteral("HUB");
    n.temPosicao = true;
    n.ehRede = true;
    n.exibir_nome = true;
    n.imagem_escala = 100;
    n.rede = 0;
    n.sala = 0;
    n.x = pos.x();
    n.y = pos.y();
    return n;
}

}

Mapa montarVistaDasRedes(const Mapa& mapa, const QString& nomeSemRede)
{
    Mapa raiz;
    int semPosicao = 0;
    raiz.nos.reserve(mapa.redes.size() + 1);
    for (const Rede& r : mapa.redes) {
        // semPosicao advances only for networks without a position, so the grid has no gaps.
        const QPointF pos = r.temPosicao ? QPointF(r.x, r.y) : casaDaGrade(semPosicao++);
        No n = noDeRede(QStringLiteral("rede:%1").arg(r.codigo), r.codigo, r.nome, pos);
        if (!r.glifo.isEmpty())
            n.glifo = r.glifo;
        n.cor = r.cor;
        n.larg = r.larg > 0 ? r.larg : 160;
        n.alt = r.alt > 0 ? r.alt : 100;
        raiz.nos.append(n);
    }
    // Network nodes also carry rede 0, hence the ehRede test.
    const bool temSemRede = std::any_of(mapa.nos.cbegin(), mapa.nos.cend(),
                                        [](const No& n) { return n.rede == 0 && !n.ehRede; });
    if (temSemRede)
        raiz.nos.append(noDeRede(CHAVE_NO_SEM_REDE, -1, nomeSemRede, casaDaGrade(semPosicao)));
    raiz.enlaces.reserve(mapa.redeConexoes.size());
    for (const RedeConexao& c : mapa.redeConexoes) {
        Enlace e;
        e.codigo = c.codigo;
        e.origem = QStringLiteral("rede:%1").arg(c.origem);
        e.destino = QStringLiteral("rede:%1").arg(c.destino);
        e.tipo = c.tipo;
        e.ehRede = true;
        raiz.enlaces.append(e);
    }
    raiz.indexar();
    return raiz;
}

}
