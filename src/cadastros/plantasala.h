#pragma once
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "nucleo/tema.h"

namespace zarn {

// Um dispositivo na planta de uma sala. x e y são o canto de cima à
// esquerda da caixa, em unidades da planta.
struct ItemPlanta {
    int codigo = 0;
    QString nome;
    QString tipo;
    QString tipo_rotulo;
    QString endereco;
    bool posicionado = false; // posição dada pelo servidor ou por um arrasto
    double x = 0;
    double y = 0;
};

// A planta de uma sala: os dispositivos como caixas numa planta de tamanho
// lógico fixo (900 × 520), escalada por igual para caber no widget (nunca
// ampliada) e centrada. Os sem posição ganham vagas livres em ordem; com
// podeMover, uma caixa arrastada informa o lugar novo ao soltar (noMovido);
// um duplo clique numa caixa pede a ficha (noAberto). Não fala com o
// servidor: quem a usa grava o que ela informa.
class PlantaSala : public QWidget {
    Q_OBJECT
public:
    static constexpr double LARGURA = 900;
    static constexpr double ALTURA = 520;
    static constexpr double CAIXA_L = 130;
    static constexpr double CAIXA_A = 48;
    static constexpr double MAX_X = LARGURA - CAIXA_L; // 770
    static constexpr double MAX_Y = ALTURA - CAIXA_A;  // 472

    explicit PlantaSala(QWidget* parent = nullptr);

    void definirItens(const QList<ItemPlanta>& itens, bool podeMover);
    void definirTema(const Tema& tema);

    const QList<ItemPlanta>& itensAtuais() const { return m_itens; }
    bool podeMoverItens() const { return m_podeMover; }

    // Escala e origem da planta no tamanho atual do widget.
    double escala() const;
    QPointF origem() const;
    // Caixa do item i na tela; vazia quando i não existe.
    QRectF caixaNaTela(int i) const;

    // Cor da caixa pelo tipo (comparação exata); "#475569" para os outros.
    static QColor corDoTipo(const QString& tipo);
    // Texto com no máximo `maximo` caracteres, cortado com "…".
    static QString abreviar(const QString& texto, int maximo);

signals:
    void noMovido(int codigo, int x, int y);
    void noAberto(int codigo, QString nome);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void posicionarItens();
    QPointF pontoNaPlanta(const QPointF& tela) const;
    // Índice da caixa de cima que contém o ponto da tela; −1 quando nenhuma.
    int itemEm(const QPointF& tela) const;

    Tema m_tema;
    QList<ItemPlanta> m_itens;
    bool m_podeMover = false;
    int m_arrastando = -1;
    double m_pegaX = 0;
    double m_pegaY = 0;
    bool m_movido = false;
};

}
