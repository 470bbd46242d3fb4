#pragma once
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

#include "nucleo/retornoapi.h"

class QDialog;
class QHBoxLayout;
class QLabel;
class QObject;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace zarn {

struct Tema;

// Folha de estilo comum aos diálogos abertos pelo mapa (comando, enlace, aparência).
QString folhaDeEstiloDialogo(const Tema& tema);

// Rótulo só de texto: nomes e mensagens do servidor nunca viram HTML.
QLabel* rotuloTexto(const QString& texto, QWidget* pai);

// Estilo das mensagens de erro dos diálogos.
QString estiloDeErro(const Tema& tema);

// Erro no rótulo, com o estilo de erro, e o rótulo à vista.
void exibirErro(QLabel* rotulo, const QString& texto, const Tema& tema);

// Andamento ("Salvando…") no rótulo, sem o estilo de erro, e o rótulo à vista.
void exibirAndamento(QLabel* rotulo, const QString& texto);

// Linha de erro vazia, com quebra de linha, escondida até haver erro.
QLabel* rotuloDeErro(QWidget* pai);

// Pé dos diálogos que gravam, no fim da coluna: "Cancelar" rejeita e
// "Salvar" é o botão padrão, devolvido para quem chama ligá-lo.
QPushButton* linhaCancelarSalvar(QDialog* dialogo, QVBoxLayout* coluna);

// Cada gravação troca o contexto: só a resposta da última tentativa age sobre o diálogo.
void renovarContexto(QObject*& contexto, QObject* dono);

// Retorno de uma gravação pelo Salvar, no contexto da tentativa: o sucesso
// chama aoGravar e aceita o diálogo; a falha mostra o erro na linha e devolve o Salvar.
RetornoApi retornoDoSalvar(QDialog* dialogo, const QObject* contexto, QLabel* linha, QPushButton* salvar,
                           const Tema& tema, const std::function<void()>& aoGravar);

// Linha de uma barra: a ponta menor, a barra, a ponta maior e o valor.
QHBoxLayout* linhaDeBarra(QWidget* pai, QSlider* barra, QLabel* valor,
                          const QString& pontaMenor = QStringLiteral("▪"),
                          const QString& pontaMaior = QStringLiteral("◼"));

// Marca só os botões cuja propriedade é exatamente o valor escolhido.
template <typename Botao>
void marcarPorPropriedade(const QList<Botao*>& botoes, const char* propriedade, const QString& escolhido)
{
    for (Botao* b : botoes)
        b->setChecked(b->property(propriedade).toString() == escolhido);
}

// Valor ao lado de uma barra, à direita, com largura mínima para não pular.
QLabel* rotuloDeValor(const QString& texto, QWidget* pai, int larguraMinima);

}
