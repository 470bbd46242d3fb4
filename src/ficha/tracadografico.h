#pragma once
#include <QList>
#include <QPolygonF>
#include <QRectF>

namespace zarn {

// A geometria das curvas do gráfico de série, sem widget nem pintor: onde
// cada ponto cai, onde a curva se parte nas lacunas e quais pontos bastam
// para desenhar o mesmo traço. Funções puras, testadas à parte.

// Limiar de lacuna: 3 × a mediana (a de cima, quando par) das diferenças entre
// tempos seguidos; 0 (sem limiar) com menos de três tempos.
double limiarDeLacuna(const QList<double>& tempos);

// Índice do tempo mais próximo de alvo; no empate, o menor. -1 sem tempos.
// crescentes diz se os tempos vêm em ordem (busca binária) ou não (varredura).
int indiceMaisProximo(const QList<double>& tempos, double alvo, bool crescentes);

// Tempos em ordem não decrescente?
bool temposCrescentes(const QList<double>& tempos);

// Mapeia uma série na área do plot: x pelo tempo (desde t0, sobre
// max(vão, 1)), y pelo valor sobre o teto, preso ao plot. Pontos com valor ou
// tempo não finitos não se desenham e, com partirNasLacunas, partem a curva;
// com limiar > 0 a curva também se parte onde o tempo salta mais que ele.
// Cada trecho volta já enxuto: numa mesma coluna de pixel ficam só o
// primeiro, o mais alto, o mais baixo e o último ponto, o que dá o mesmo
// traço com poucos milhares de pontos em vez de dezenas de milhares.
QList<QPolygonF> trechosDaSerie(const QList<double>& valores, const QList<double>& tempos, double teto,
                                const QRectF& plot, double limiar, bool partirNasLacunas);

// O contorno da área sob um trecho, fechado na linha de base: o próprio
// trecho quando cada coluna de pixel tem um ponto; numa coluna com vários,
// só o mais alto deles (a área sob o zigue-zague de uma coluna é a área sob
// o seu ponto mais alto). Preencher isso custa uma fração de preencher o
// zigue-zague, que cruza cada linha de varredura dezenas de vezes.
QPolygonF contornoDaArea(const QPolygonF& trecho, double base);

// Primeiro tempo e vão (último − primeiro) de uma série, contando só tempos
// finitos; vão 0 com menos de dois.
void inicioEVao(const QList<double>& tempos, double& t0, double& vao);

// O ponto de índice i no plot, como trechosDaSerie o mapeia.
QPointF pontoNoPlot(double valor, double tempo, double t0, double vao, double teto, const QRectF& plot);

}
