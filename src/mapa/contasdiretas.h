#pragma once
// As contas por pixel da escrita direta, na maior largura de vetor que o
// processador tem: oito (AVX2) ou quatro (SSE2), escolhida uma vez. Os
// pixels saem os mesmos com as duas. Não é interface para fora do desenho
// dos enlaces e das camadas do mapa.
#include <QtGlobal>

class QPointF;
class QRect;

namespace zarn {
class EscritaDireta;
struct TracoReto;
}

namespace zarn::desenho {

enum class Vetores { Quatro, Oito };
Vetores vetoresDoProcessador();
Vetores vetoresEmUso();
// Troca a largura (os testes comparam as duas); falso, sem trocar, quando o
// processador não tem a pedida.
bool usarVetores(Vetores v);

// Os pixels de uma linha direta já conferida por linhaDireta (tracodireto.h):
// 'caixa', os pixels cujo centro fica a menos de r + 0,5 dela; 'longe', o
// quadrado disso.
void pintarLinhaDireta(const EscritaDireta& escrita, const QPointF* pts, int n, const TracoReto* tracos, int nTracos,
                       const QRect& caixa, double r, float longe);

// Uma linha de pixels pré-multiplicados, vezes a constante ca (0..255),
// sobre o destino: d = s·ca + d·(1 − alfa(s·ca)), a conta do Qt para drawImage.
void misturarLinha(quint32* d, const quint32* f, int n, quint32 ca);

}
