#pragma once
#include <QLayout>
#include <QList>

namespace zarn {

// Layout que põe os itens em linhas, da esquerda para a direita, e quebra a
// linha quando o próximo passaria da borda direita (como palavras num
// parágrafo). A altura depende da largura: a barra do mapa cresce para baixo
// quando a janela estreita, e nada some.
class LayoutFluxo : public QLayout {
public:
    LayoutFluxo(QWidget* pai, int espacoHorizontal, int espacoVertical);
    ~LayoutFluxo() override;

    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int i) const override;
    QLayoutItem* takeAt(int i) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int largura) const override;
    QSize sizeHint() const override;

    // Vão fixo de largura pixels; nunca abre linha nem fica no começo dela.
    void adicionarEspaco(int largura);

    // Distribui os itens em rect (ou só mede) e devolve a altura usada.
    int distribuir(const QRect& rect, bool soMedir) const;

private:
    QList<QLayoutItem*> itens;
    int espacoHorizontal;
    int espacoVertical;
};

}
