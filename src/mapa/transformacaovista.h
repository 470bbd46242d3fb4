#pragma once
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace zarn {

// Como o mapa cai na tela: o ponto p do mapa vai a p × escala + deslocamento,
// em pixels lógicos da tela. Valor pequeno e sem estado escondido: a tela do
// mapa guarda escala e deslocamento e faz as contas por aqui.
//
// Contrato: a escala é sempre positiva; as que este tipo produz ficam presas a
// ESCALA_MIN..ESCALA_MAX da tela do mapa.
class TransformacaoVista {
public:
    TransformacaoVista() = default;
    TransformacaoVista(double escala, const QPointF& deslocamento)
        : m_escala(escala)
        , m_deslocamento(deslocamento)
    {
    }

    double escala() const { return m_escala; }
    QPointF deslocamento() const { return m_deslocamento; }

    QPointF paraMundo(const QPointF& tela) const { return (tela - m_deslocamento) / m_escala; }
    QPointF paraTela(const QPointF& mundo) const { return mundo * m_escala + m_deslocamento; }
    // O pedaço do mapa que uma tela deste tamanho mostra.
    QRectF visivel(const QSizeF& tela) const { return QRectF(paraMundo(QPointF(0, 0)), tela / m_escala); }

    // A escala vezes 'fator' (presa), com o ponto 'fixo' da tela ainda sobre o
    // mesmo ponto do mapa: a roda aproxima em torno do cursor, os botões em
    // torno do meio.
    TransformacaoVista aproximada(double fator, const QPointF& fixo) const;
    // 'centro' do mapa no meio da tela, com a escala presa.
    static TransformacaoVista centrada(const QPointF& centro, double escala, const QSizeF& tela);

private:
    double m_escala = 1.0;
    QPointF m_deslocamento;
};

}
