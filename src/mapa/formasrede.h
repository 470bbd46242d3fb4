#pragma once
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace zarn {

// Contorno da rede na vista raiz: hexágono de cantos arredondados que cabe em r.
QPainterPath caminhoRede(const QRectF& r);

// Glifo branco do tipo de rede centrado em (cx, cy), na escala 'tamanho'.
// Preserva caneta, pincel e transformação de quem chama.
void pintarGlifo(QPainter& p, double cx, double cy, double tamanho, const QString& glifo);

}
