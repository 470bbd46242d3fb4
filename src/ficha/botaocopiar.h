#pragma once
#include <QPushButton>
#include <QString>

class QWidget;

namespace zarn {

// Quanto "copiado!" fica no botão antes de o texto voltar.
inline constexpr int MS_CONFIRMACAO_COPIA = 900;

// Botão chato de célula cujo texto quebra em linhas quando a coluna fica mais
// estreita que ele: a dica de tamanho é a do texto numa linha só (a largura
// que a coluna pede), a altura segue a largura dada, e o texto nunca é cortado
// enquanto a largura couber a maior palavra (larguraMinimaDoTexto). Quebra
// como as células de valores (colarValores): o MAC não se parte.
class BotaoCopiar : public QPushButton {
    Q_OBJECT
public:
    BotaoCopiar(const QString& texto, QWidget* pai);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largura) const override;
    // A menor largura em que o texto quebra só entre palavras.
    int larguraMinimaDoTexto() const;
    // Onde o texto é desenhado, para a largura dada do botão.
    QRect retanguloDoTexto(const QRect& botao) const;

protected:
    void paintEvent(QPaintEvent* evento) override;
};

// Botão para pôr numa célula de tabela: mostra texto e, ao clique,
// copia valor para a área de transferência, confirma com "copiado!" e volta
// ao texto depois de MS_CONFIRMACAO_COPIA. Filho de pai; tudo o que ele
// agenda morre com ele.
QPushButton* criarBotaoCopiar(const QString& texto, const QString& valor, QWidget* pai);

}
