#pragma once
#include <QTimer>
#include <QWidget>

namespace zarn {

// Faixa da marca no alto da tela de entrada: fundo, emblema e dois anéis
// que se expandem enquanto o painel está à vista.
class PainelMarca : public QWidget {
    Q_OBJECT
public:
    explicit PainelMarca(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;

private:
    QTimer temporizador;
    double fase = 0.0;
};

}
