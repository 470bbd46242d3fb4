#pragma once
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QVarLengthArray>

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

// Retângulos, nas coordenadas do pintor, que serão cobertos depois por
// pintura opaca (os cartões dos nós). Um pedaço da decoração que cai inteiro
// dentro de um deles não aparece no quadro e nem chega a ser desenhado.
struct Cobertura {
    QVarLengthArray<QRectF, 6> opacos;
    // A direção do enlace muda a cada quadro (uma ponta sendo arrastada): as
    // imagens prontas que dependem dela não voltariam, e guardá-las enche o
    // orçamento das imagens e joga fora as de todo o resto.
    bool mudaDeDirecao = false;
};

// Todas as funções abaixo são funções puras do relógio da animação (fase, em
// ms): o que fica guardado entre chamadas (imagens prontas, as contas das
// cabeças da corrente por quadro e nível) é só atalho, e o desenho depende
// só dos argumentos.
void desenharTracoBrilhante(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                            double largura, double brilho, double alfa);
// Traços retos de a até b com pontas redondas, cada um sobre o anterior,
// como drawLine seguidos; saem direto nos pixels quando o pintor deixa.
struct TracoReto {
    double largura = 0;
    QColor cor;
};
void desenharTracosRetos(QPainter& p, const QPointF& a, const QPointF& b, const TracoReto* tracos, int n);
// Os traços de desenharTracoBrilhante, na mesma ordem: halos e núcleo.
int tracosBrilhantes(const QColor& cor, double largura, double brilho, double alfa, TracoReto* saida);
void desenharLuzesFibra(QPainter& p, const QPointF& a, const QPointF& b,
                        const Cobertura* cobertura = nullptr);
void desenharPulsosFibra(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                         const NivelAnim& nivel, double fase, const Cobertura* cobertura = nullptr);
void desenharCorrenteCabo(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                          double largura, const NivelAnim& nivel, double fase,
                          const Cobertura* cobertura = nullptr);
// Até onde, para os lados do segmento (a-b, ou o vão do rádio), cada
// decoração animada pode pintar, em unidades do pintor.
double alcancePulsosFibra(const NivelAnim& nivel);
double alcanceCorrenteCabo(double largura, const NivelAnim& nivel);
double alcanceOndasRadio(const NivelAnim& nivel);
// Quanto tempo (ms) os pulsos da fibra levam para andar um pixel num enlace
// de 'comprimento' pixels: antes disso o quadro sai igual ao último. A
// corrente do cabo e as ondas do rádio cintilam a cada quadro e não têm isso.
double msPorPixelPulsosFibra(double comprimento, const NivelAnim& nivel);
// As caixas de uma decoração num instante ou intervalo (os trechos longos e
// inclinados vão em pedaços, então são várias por cabeça).
using CaixasDecoracao = QVarLengthArray<QRectF, 24>;
// Onde a corrente do cabo e os pulsos da fibra pintam entre os instantes
// fase0 e fase1 (ms; iguais: só naquele instante): uma caixa por trecho
// andado de cada cabeça ou pulso, com o rastro e o alcance, em unidades do
// pintor. Fora delas o desenho desses instantes não deixa marca.
void caixasCorrenteCabo(const QPointF& a, const QPointF& b, double largura, const NivelAnim& nivel, double fase0,
                        double fase1, CaixasDecoracao* saida);
void caixasPulsosFibra(const QPointF& a, const QPointF& b, const NivelAnim& nivel, double fase0, double fase1,
                       CaixasDecoracao* saida);

void desenharPratosPtp(QPainter& p, const GeoPtp& geo, const QColor& cor);
void desenharOndasEstaticasPtp(QPainter& p, const GeoPtp& geo, const QColor& cor);
void desenharOndasRadio(QPainter& p, const GeoPtp& geo, const QColor& cor, const NivelAnim& nivel,
                        double fase, const Cobertura* cobertura = nullptr);

}
