#pragma once
// A região que o tique da animação suja, montada das caixas (na tela) por
// onde as decorações passam. O tique roda 60 vezes por segundo: montar a
// região somando caixa a caixa (cada soma refaz a região inteira do Qt)
// custava mais que descobrir as próprias caixas. Aqui as caixas vizinhas que
// quase se cobrem viram uma só, e a região sai de uma vez, já em faixas.
#include <QRect>
#include <QRegion>
#include <QVarLengthArray>

namespace zarn {

// As caixas sujas de um tique (algumas dezenas num mapa comum).
using CaixasSujas = QVarLengthArray<QRect, 64>;

namespace regiaosuja {

// Junta as caixas que quase se cobrem (a de antes e a de agora de uma mesma
// cabeça, os pedaços vizinhos de um rastro): quando a caixa das duas tem até
// 5/4 dos pixels que as duas cobrem, vale uma só. Cada retângulo da região
// custa por fileira ao pôr cada camada, e a região do Qt pica os que se
// sobrepõem em mais faixas. Caixas vazias saem.
void juntarVizinhas(CaixasSujas& caixas);

// A região das caixas (que podem se sobrepor): a mesma de somá-las uma a uma,
// montada de uma vez, fileira de faixas por fileira de faixas.
QRegion regiao(const CaixasSujas& caixas);

}

}
