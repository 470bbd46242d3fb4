#pragma once
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace zarn::arranjo {

// Os arranjos da seleção do mapa como contas puras: recebem as caixas dos
// nós, na ordem da seleção, e devolvem onde cada um fica. Quem chama aplica
// as posições no mapa e relata na ordem dada.
//
// Contrato comum:
// - Um item sem nó (chave da seleção que não está na vista) não se move e,
//   onde a ordem conta, vale 0 como centro.
// - Toda coordenada nova sai arredondada (metades para longe do zero) e presa
//   a 0..LIMITE_MAPA.
// - 'posicoes' tem, por item, o canto novo, ou nada quando ele fica onde está;
//   'ordem' são os índices dos itens na ordem do relato, que é também a ordem
//   de aplicar (uma chave repetida na seleção fica com a última posição).

struct Item {
    bool temNo = false;
    QRectF caixa; // x, y, largura e altura do nó
};

struct Resultado {
    std::vector<std::optional<QPointF>> posicoes;
    std::vector<int> ordem;
};

// como: "esquerda", "direita", "topo", "base", "centro-x" ou "centro-y",
// exato; outro valor só arredonda e prende. Relato na ordem da seleção.
Resultado alinhar(const std::vector<Item>& itens, const QString& como);

// Espaça os centros igualmente num eixo entre o primeiro e o último (que
// ficam onde estão). Relato na ordem dos centros.
Resultado distribuir(const std::vector<Item>& itens, bool horizontal);

// Grade de ceil(√n) colunas em ordem de leitura, cada nó centrado numa célula
// do tamanho do maior, a partir do canto da seleção (recuada para caber no
// mapa). Relato na ordem de leitura.
Resultado organizarEmGrade(const std::vector<Item>& itens);

// O passo d limitado em cada eixo para que nenhum dos cantos saia de
// 0..LIMITE_MAPA: o grupo mantém o desenho e para na borda. Sem cantos, zero.
QPointF passoDoGrupo(const std::vector<QPointF>& cantos, const QPointF& d);

}
