#pragma once
#include <QString>

#include "nucleo/mapa.h"

namespace zarn {

// Chave do nó que junta, na vista de todas as redes, os nós sem rede.
inline const QString CHAVE_NO_SEM_REDE = QStringLiteral("rede:sem");

// Monta o mapa da vista de todas as redes a partir do mapa recebido: um nó por
// rede (chave "rede:<código>", na posição dela ou, sem posição, na próxima
// casa de uma grade de 4 colunas a partir de 30, 30), mais o nó "Sem rede"
// (código -1, na casa seguinte) quando algum dispositivo ou objeto não tem
// rede, e um enlace por conexão entre redes. Volta já indexado; as cores dos
// nós são as das redes, e quem mostra o estado as recalcula.
Mapa montarVistaDasRedes(const Mapa& mapa, const QString& nomeSemRede);

}
