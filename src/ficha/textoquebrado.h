#pragma once
#include <QString>

class QFont;

namespace zarn {

// Quebra de texto em linhas só entre palavras, a mesma do QLabel e das células
// com quebra: as tabelas que repartem a largura medem e desenham por aqui.

// O texto de uma célula de valores como ele é desenhado: a linha só quebra
// num espaço, nunca dentro de um valor ("4C:5E:…", "20MHz/2S": entre os
// caracteres vai um juntador de palavras, que não aparece), e um separador
// " / " ou " · " fica no fim da linha, nunca no começo da seguinte (o espaço
// antes dele não quebra).
QString colarValores(const QString& texto);

// A largura da maior palavra (separada por espaço comum) do texto: abaixo dela, a
// quebra teria de partir uma palavra. Arredondada para cima, como a medida
// do texto desenhado.
int larguraDaMaiorPalavra(const QString& texto, const QFont& fonte);
// A largura do texto numa linha só, arredondada para cima.
int larguraNumaLinha(const QString& texto, const QFont& fonte);

// O texto com uma quebra de linha ("\n") onde ele não cabe na largura.
QString quebrarEmLinhas(const QString& texto, const QFont& fonte, int largura);

}
