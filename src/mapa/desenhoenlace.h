#pragma once
#include <QColor>
#include <QPointF>

#include "mapa/geometriamapa.h"
#include "nucleo/enlace.h"
#include "nucleo/prefsmapa.h"

class QPainter;

namespace zarn {

// Nível de animação de um enlace: quanto se desenha e quão rápido se move.
struct NivelAnim {
    double intensidade = 60;
    double velocidade = 55;
    bool ligado = false;
};

NivelAnim nivelAnimacaoEnlace(const PrefsMapa& prefs, const Enlace& enlace);

// Todas as funções abaixo são funções puras do relógio da animação (fase, em
// ms): nada é guardado entre quadros.
void desenharTracoBrilhante(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                            double largura, double brilho, double alfa);
void desenharLuzesFibra(QPainter& p, const QPointF& a, const QPointF& b);
void desenharPulsosFibra(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                         const NivelAnim& nivel, double fase);
void desenharCorrenteCabo(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                          double largura, const NivelAnim& nivel, double fase);
void desenharPratosPtp(QPainter& p, const GeoPtp& geo, const QColor& cor);
void desenharOndasEstaticasPtp(QPainter& p, const GeoPtp& geo, const QColor& cor);
void desenharOndasRadio(QPainter& p, const GeoPtp& geo, const QColor& cor, const NivelAnim& nivel,
                        double fase);

}
