#pragma once
#include <QMessageBox>
#include <QString>


namespace zarn {

// Texto que vem do servidor aparece como texto, nunca como HTML. Num QLabel
// basta setTextFormat(Qt::PlainText); a caixa de mensagem e a dica (tooltip)
// pedem as funções abaixo: o Qt mostra uma dica como rich text sempre que ela
// parece HTML, então ela vai escapada.

// A dica que mostra `texto` tal como é. Um texto que o Qt não tomaria por HTML
// volta igual; um que tomaria vira HTML escapado, que mostra os mesmos sinais.
QString dicaLiteral(const QString& texto);

// Caixa de mensagem cujo texto e texto informativo aparecem tal como são.
// Chame depois de pôr o texto informativo: o rótulo dele só nasce ali, e o
// formato da caixa não chega a ele.
void textoPuro(QMessageBox* caixa);

// Caixa de pergunta (ícone de pergunta, Sim e Não) em texto puro, modal sobre
// `pai`; true só quando o operador escolhe Sim. `padrao` é o botão do Enter
// (NoButton: o que o Qt escolher).
bool perguntarEmTextoPuro(QWidget* pai, const QString& titulo, const QString& texto,
                          QMessageBox::StandardButton padrao = QMessageBox::NoButton);

}
