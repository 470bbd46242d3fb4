#pragma once
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>

#include "nucleo/enlace.h"
#include "nucleo/no.h"
#include "nucleo/rede.h"
#include "nucleo/redeconexao.h"
#include "nucleo/sala.h"

namespace zarn {

// As coordenadas do mapa ficam em 0..LIMITE_COORDENADA_MAPA nos dois eixos.
constexpr int LIMITE_COORDENADA_MAPA = 20000;

// O mapa de uma resposta, com o índice de chave para posição em nos e os
// direitos do operador sobre o mapa.
struct Mapa {
    QList<No> nos;
    QList<Enlace> enlaces;
    QList<Rede> redes;
    QList<RedeConexao> redeConexoes;
    QList<Sala> salas;
    QHash<QString, int> indice;
    bool criar = false;
    bool excluir = false;
    QSet<int> protegidos;
    QSet<int> proprios;
    bool criar_objeto = false;
    QSet<int> objetos_proprios;

    // Quem mexe em nos chama de novo: a busca não reconstrói o índice.
    void indexar();
    const No* no(const QString& chave) const;
    No* no(const QString& chave);
};

}

Q_DECLARE_METATYPE(zarn::Mapa)
