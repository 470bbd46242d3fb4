#pragma once
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace zarn {

struct Tema;

// Uma linha de link de formulário: um texto curto e um link que roda uma
// ação de quem abriu o formulário. Os textos entram escapados (nunca viram
// marcação); qualquer alvo do link chama a ação; ação vazia não faz nada.
QLabel* criarLinhaDeLink(const QString& texto, const QString& textoLink, const QString& dica,
                         std::function<void()> acao, const Tema& tema, QWidget* pai);

}
