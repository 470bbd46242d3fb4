#pragma once
#include <QHeaderView>

namespace zarn {

// Cabeçalho horizontal cujos títulos quebram entre palavras quando a seção
// fica mais estreita que eles: a largura natural de cada seção é a do título
// numa linha só e a mínima a da maior palavra dele, as duas com as margens (e
// a seta, só na seção ordenada), e a altura do cabeçalho é a
// do título com mais linhas nas larguras de agora. A medida usa a fonte em
// negrito, como o QHeaderView (a seção realçada fica em negrito).
class CabecalhoQuebrado : public QHeaderView {
    Q_OBJECT
public:
    explicit CabecalhoQuebrado(QWidget* pai = nullptr);

    int larguraNatural(int secao) const;
    int larguraMinima(int secao) const;
    // O título como é desenhado na largura de agora, com "\n" nas quebras, e
    // a largura que o texto tem dentro da seção.
    QString tituloQuebrado(int secao) const;
    int larguraDoTexto(int secao) const;

    QSize sizeHint() const override;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* opcao, int secao) const override;

private:
    QString titulo(int secao) const;
    QFont fonteDaMedida() const;
    // O que a seção gasta além do texto (margens e, se ordenada, a seta).
    int folga(int secao) const;
    // O tamanho da seção com o título numa linha só.
    QSize tamanhoNumaLinha(int secao) const;

    // Enquanto a base mede, o título não quebra.
    mutable bool m_numaLinha = false;
};

}
