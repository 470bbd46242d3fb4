#pragma once
#include <QScrollArea>

namespace zarn {

// A rolagem das linhas do formulário genérico. Diferente de um QScrollArea
// comum, o tamanho que ela pede é o do conteúdo inteiro:
//   - altura mínima: todas as linhas, até a altura máxima dela (só além disso
//     rola); assim o diálogo abre alto o bastante e, quando algo aparece fora
//     dela (a linha de erro), é o diálogo que cresce, não as linhas que encolhem;
//   - largura mínima: a maior linha (rótulo ou campo) mais a barra de rolagem,
//     nunca menos que a largura mínima dada; nada fica cortado de lado.
// Quando as linhas mudam (uma linha mostrada ou escondida), ela avisa o
// leiaute de fora para ele medir de novo.
class RolagemDoFormulario : public QScrollArea {
    Q_OBJECT
public:
    explicit RolagemDoFormulario(QWidget* pai = nullptr);

    void definirLarguraMinima(int largura);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    int larguraDaBarra() const;
    // Altura do conteúdo inteiro na largura em que ele vai ficar.
    int alturaDoConteudo() const;

    int m_larguraMinima = 0;
};

}
