#pragma once
#include <QList>
#include <QString>

namespace zarn::versao {

// As únicas regras de versão do programa: o "Sobre" e o atualizador usam só
// estas. Duas formas valem: "1.0.12" (três partes) e data "2026.1.15[.n]";
// qualquer versão de três partes é mais nova que qualquer versão de data.
bool valida(const QString& v);
// Chave de cinco inteiros comparada em ordem: [-1,0,0,0,0] para o que não é
// versão, [0,ano,mês,dia,build] para data, [1,x,y,z,0] para três partes.
QList<int> partes(const QString& v);
// -1, 0 ou 1 conforme a chave de a é menor, igual ou maior que a de b.
int comparar(const QString& a, const QString& b);

}
