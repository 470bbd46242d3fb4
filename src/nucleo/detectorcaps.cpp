/*
 * Works out Caps Lock from the case of a typed letter against the Shift state carried by the same
 * key event, and toggles a label it is handed but does not own; digits, symbols and empty key text
 * leave the label as it was.
 */
#include "nucleo/detectorcaps.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

namespace zarn {

DetectorCaps::DetectorCaps(QLabel* aviso_, QObject* parent) : QObject(parent), aviso(aviso_) {}

bool DetectorCaps::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() == QEvent::FocusOut) {
        aviso->hide();
    } else if (evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        const QString texto = tecla->text();
        if (texto.size() == 1 && texto.at(0).isLetter()) {
            const QChar c = texto.at(0);
            const bool shift = tecla->modifiers().testFlag(Qt::ShiftModifier);
            // Letra que não é nem maiúscula nem minúscula não diz nada do
            // Caps Lock: esconde.
            const bool capsLigado = (c.isUpper() && !shift) || (c.isLower() && shift);
            // A typed "A" without Shift shows the notice, while "A" with Shift hides it.
            aviso->setVisible(capsLigado);
        }
    }
    return QObject::eventFilter(alvo, evento);
}

}
