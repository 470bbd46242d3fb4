#pragma once
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace zarn {

// Contorno da rede na vista raiz: hexágono de cantos arredondados que cabe em r.
QPainterPath caminhoRede(const QRectF& r);

// Largura do hexágono de r na faixa horizontal de topo a base (coordenadas de r):
// a menor das larguras nas duas bordas da faixa, pois as pontas inclinadas apertam
// para cima e para baixo do meio. Serve para cortar o nome da rede sem vazar do
// hexágono (letras brancas fora dele somem nos temas claros).
double larguraRedeNaFaixa(const QRectF& r, double topo, double base);

// Glifo branco do tipo de rede centrado em (cx, cy), na escala 'tamanho'.
// Preserva caneta, pincel e transformação de quem chama.
void pintarGlifo(QPainter& p, double cx, double cy, double tamanho, const QString& glifo);

}
