#pragma once
#include <QString>

class QPushButton;
class QWidget;

namespace zarn {

// Quanto "copiado!" fica no botão antes de o texto voltar.
inline constexpr int MS_CONFIRMACAO_COPIA = 900;

// Botão chato para pôr numa célula de tabela: mostra texto e, ao clique,
// copia valor para a área de transferência, confirma com "copiado!" e volta
// ao texto depois de MS_CONFIRMACAO_COPIA. Filho de pai; tudo o que ele
// agenda morre com ele.
QPushButton* criarBotaoCopiar(const QString& texto, const QString& valor, QWidget* pai);

}
