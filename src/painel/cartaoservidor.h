#pragma once
#include <QWidget>

#include "nucleo/tema.h"

class QLabel;

namespace zarn {

// Cartão de valor da tela do servidor: título em maiúsculas, a porcentagem
// grande e duas linhas de detalhe. A borda esquerda e o número mudam de cor
// com a porcentagem (verde, âmbar a partir de 75, vermelho a partir de 90).
// O dono escreve o tema em `tema` e chama repintar(); sem tema, nada é pintado.
// Publica a cor do estado em "zarn_corEstado" e a do número em "zarn_corValor".
class CartaoServidor : public QWidget {
    Q_OBJECT
public:
    explicit CartaoServidor(const QString& titulo, QWidget* parent = nullptr);

    // percentual negativo: sem valor ("—").
    void definirValor(double percentual, const QString& detalhe, const QString& complemento);
    void repintar();
    void definirTitulo(const QString& texto);

    QLabel* titulo;
    QLabel* valor;
    QLabel* detalhe;
    QLabel* complemento;
    Tema tema;
    double percentual = -1;

    static constexpr double LIMITE_ATENCAO = 75;
    static constexpr double LIMITE_CRITICO = 90;
    // Âmbar fixo, o mesmo em qualquer tema.
    static constexpr const char* AMBAR = "#ca8a04";
};

}
