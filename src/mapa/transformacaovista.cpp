/*
 * Solves the offset so that a chosen map point lands on a chosen screen point.
 */
#include "mapa/transformacaovista.h"

#include "mapa/apoiotelamapa.h"

namespace zarn {

using namespace apoiomapa;

TransformacaoVista TransformacaoVista::aproximada(double fator, const QPointF& fixo) const
{
    const double nova = prender(m_escala * fator, ESCALA_MIN, ESCALA_MAX);
    // Uses the clamped ratio, not fator: at a scale limit it is 1 and nothing moves.
    return TransformacaoVista(nova, fixo - (fixo - m_deslocamento) * (nova / m_escala));
}

TransformacaoVista TransformacaoVista::centrada(const QPointF& centro, double escala, const QSizeF& tela)
{
    const double e = prender(escala, ESCALA_MIN, ESCALA_MAX);
    return TransformacaoVista(e, QPointF(tela.width() / 2.0, tela.height() / 2.0) - e * centro);
}

}
