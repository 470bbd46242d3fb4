#pragma once
#include <QColor>
#include <QString>

#include "nucleo/tema.h"

class QTableWidget;

namespace zarn {

// Papel do dado em que a primeira célula de cada linha guarda o código do registro.
constexpr int PAPEL_CODIGO = Qt::UserRole + 1;

// A célula de situação de uma mensagem: o rótulo traduzido e o tom ("ok",
// "aviso", "erro", "neutro") cuja cor corDoTom dá.
struct SituacaoMensagem {
    QString texto;
    QString tom;
};

// Situação de um e-mail recebido, pelo status e por "tem_rascunho".
SituacaoMensagem situacaoEntrada(const QString& status, bool temRascunho);
// Situação de uma mensagem de saída.
SituacaoMensagem situacaoSaida(const QString& status);
// Cor de um tom (comparação exata); tom desconhecido fica no texto suave.
QColor corDoTom(const Tema& tema, const QString& tom);
// O papel no tema dessa cor (para um item que segue a troca de tema).
PapelCor papelDoTom(const QString& tom);
// A folha de estilo das duas páginas para um tema (a da administração).
QString folhaDeEstiloComunicacao(const Tema& tema);
// Uma linha única, cinza e inerte, com o texto, ocupando todas as colunas.
void mostrarTabelaVazia(QTableWidget* tabela, const QString& texto, PapelCor papel, const Tema& tema);
// Tabela só de leitura, linha inteira, sem cabeçalho vertical, colunas pelo conteúdo.
void prepararTabela(QTableWidget* tabela, bool alternada);
// O código guardado na primeira célula da linha; 0 sem célula ou linha.
int codigoDaLinha(const QTableWidget* tabela, int linha);

}
