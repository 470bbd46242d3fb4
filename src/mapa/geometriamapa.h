#pragma once
#include <QPointF>
#include <QRectF>

#include <functional>

#include "nucleo/enlace.h"
#include "nucleo/mapa.h"
#include "nucleo/no.h"

namespace zarn {

// Geometria de um enlace rádio ponto a ponto entre duas caixas de nó.
// Inválida (tudo zero) quando os nós estão perto demais para os pratos.
struct GeoPtp {
    bool valida = false;
    QPointF direcao;
    double angulo = 0;
    QPointF inicio;
    QPointF fim;
    double vao = 0;
};

// O mesmo limite das coordenadas, para as contas em double da tela.
constexpr double LIMITE_MAPA = LIMITE_COORDENADA_MAPA;

using FiltroNo = std::function<bool(const No&)>;

// Tamanho do nó: o próprio quando positivo, senão o do tipo (rede, objeto, dispositivo).
double largNo(const No& no);
double altNo(const No& no);
QPointF centroNo(const No& no);
QRectF caixaNo(const No& no);

GeoPtp geometriaPtp(const No& a, const No& b);

// Nó sob o ponto, o de cima primeiro; filtro vazio aceita todos.
const No* noEm(const Mapa& mapa, const QPointF& ponto, const FiltroNo& filtro);

// Enlace mais próximo do ponto dentro da tolerância (em pixels de tela,
// limitada a 14 unidades do mapa).
const Enlace* enlaceEm(const Mapa& mapa, const QPointF& ponto, double escala, bool folgaLarga,
                       const FiltroNo& filtro);

// Dá posição aos nós que chegaram sem ela e prende todos dentro de 0..20000.
void posicionarNovos(Mapa& mapa);

}
