#pragma once
#include <QObject>

class QLabel;

namespace zarn {

// Filtro de eventos do campo de senha: pelas letras digitadas percebe o
// Caps Lock ligado e mostra ou esconde o aviso. Nunca consome o evento.
class DetectorCaps : public QObject {
    Q_OBJECT
public:
    DetectorCaps(QLabel* aviso, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    QLabel* aviso;
};

}
