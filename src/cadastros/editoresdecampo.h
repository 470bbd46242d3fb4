#pragma once
#include <QJsonObject>
#include <QString>

#include <functional>

#include "cadastros/campoform.h"

class QWidget;

namespace zarn {

struct Tema;

// Os editores do FormularioGenerico, um por tipo de campo: montar com o
// valor inicial, ligar a mudança, travar para leitura e ler o valor de volta.
// Tudo aqui é por campo; o formulário só junta as linhas.
namespace editores {

// Textos fixos que o formulário também usa.
QString textoManterSenha();     // "deixe em branco para manter a atual"
QString textoNaoInformado();    // "— não informado"
QString textoNenhumPadrao();    // "— nenhum —"
inline constexpr const char* COR_PADRAO = "#3B82F6";
inline constexpr const char* PROPRIEDADE_COR = "cor";

// O texto que um editor de texto mostra para o valor inicial: a string, ou
// o número escrito por extenso (o servidor às vezes manda números onde o
// campo é texto; mostrar vazio apagaria o valor ao salvar); o resto, vazio.
QString textoInicial(const QJsonValue& valor);

// O inteiro de um valor como uma QVariant o leria: número arredondado,
// texto com um inteiro, o resto 0.
int inteiroDoValor(const QJsonValue& valor);

// Monta o editor do campo, filho de pai, já com o valor inicial; nulo para
// um tipo fora de 0..8. aoMudar é chamado nas mudanças que o tipo anuncia
// (a ligação só é feita depois do valor inicial: montar não avisa nada).
QWidget* montar(const CampoForm& campo, const Tema& tema, QWidget* pai, std::function<void()> aoMudar);

// Trava (ou destrava) o editor para leitura, conforme o tipo.
void travar(const CampoForm& campo, QWidget* editor, bool somenteLeitura);

// Põe em destino, sob campo.chave, o valor atual do editor; alguns tipos
// podem não pôr nada (Senha em branco, tipo desconhecido).
void ler(const CampoForm& campo, QWidget* editor, QJsonObject& destino);

}

}
