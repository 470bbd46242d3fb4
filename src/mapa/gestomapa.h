#pragma once
#include <QHash>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace zarn {

// O gesto em curso na tela do mapa: um só por vez, com o que cada um guarda
// desde o começo. Durante os gestos que mudam a vista ou movem nós, a
// pintura usa as camadas deslizantes em vez das camadas de repouso.
enum class Gesto : quint8 {
    Nenhum,
    ArrastandoVista, // botão do meio, espaço ou modo mover sobre o fundo
    ArrastandoNos, // um nó, ou a seleção inteira
    SelecionandoArea, // a banda de seleção sobre o fundo
    Roda, // a roda girando; acaba quando ela para um instante
};

struct EstadoGesto {
    Gesto tipo = Gesto::Nenhum;

    // ArrastandoVista: onde o arrasto começou e a vista de então.
    QPointF inicioVista;
    QPointF deslocamentoInicial;

    // ArrastandoNos. O nó pego é guardado pela chave, não por ponteiro: a
    // lista de nós pode ser realocada durante o arrasto (estado ao vivo,
    // prévia).
    QString noArrastado;
    QPointF pega; // do canto do nó até o ponto pego, em unidades do mapa
    bool moveu = false; // passou da folga de clique
    bool emGrupo = false;
    QHash<QString, QPointF> posicoesIniciais; // da seleção, quando em grupo

    // SelecionandoArea, em coordenadas da tela.
    QPointF areaInicio;
    QPointF areaFim;
    bool areaAcumula = false;
    QStringList selecaoAntesDaArea;

    bool eh(Gesto g) const { return tipo == g; }
    void encerrar() { *this = EstadoGesto(); }
};

}
