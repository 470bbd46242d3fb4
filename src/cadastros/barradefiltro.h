#pragma once
#include <QString>

class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace zarn {

// A barra de filtro das tabelas dos cadastros: uma linha de texto e o
// contador de registros. Fica escondida enquanto a tabela tem poucas linhas
// (LINHAS_PARA_FILTRO): aí o texto digitado antes é ignorado.

inline constexpr int LINHAS_PARA_FILTRO = 7;

// Monta a barra (escondida) como filha de pai; filtro e contagem recebem a
// linha de texto ("filtroDaLista") e o contador ("contagemDoFiltro").
QWidget* montarBarraDeFiltro(QWidget* pai, const QString& dica, QLineEdit** filtro, QLabel** contagem);

// Aplica o filtro à tabela: mostra a barra conforme o total de linhas,
// esconde as linhas cujo texto (todas as células, sem caixa) não contém o
// filtro aparado, e escreve a contagem. Chame depois de cada carga e a cada
// mudança do texto.
void aplicarFiltroDaLista(QTableWidget* tabela, QLineEdit* filtro, QLabel* contagem, QWidget* barra);

}
