#pragma once
#include <QObject>

namespace zarn {

// Filtro de eventos da aplicação inteira: faz a lista aberta de qualquer
// combo caber os seus itens (altura e largura), inclusive se a lista muda
// enquanto está aberta. Um por aplicação, filho do objeto da aplicação.
class AjustadorDePopupDeCombo : public QObject {
    Q_OBJECT
public:
    explicit AjustadorDePopupDeCombo(QObject* pai = nullptr);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
};

// Instala o ajustador uma única vez por objeto de aplicação; sem aplicação não faz nada.
void instalarAjusteDePopupDeCombo();

}
