#pragma once
#include <QObject>

class QWidget;

namespace zarn {

// Filtro de eventos da aplicação inteira: a roda do mouse só muda o valor de
// um editor de valor (spin box, double spin box, data/hora, combo, slider)
// enquanto ele tem o foco do teclado, ganho por clique ou Tab. Sem foco, a
// roda segue para quem contém o editor (o formulário, a página, o diálogo),
// que rola. A roda sozinha não dá foco: o filtro troca a política de foco
// "roda" desses editores por "forte" quando eles são polidos, antes de
// aparecer. Barras de rolagem, o mapa e os gráficos não são editores de
// valor e ficam com a sua roda. Um por aplicação, filho do objeto da aplicação.
class FiltroDeRoda : public QObject {
    Q_OBJECT
public:
    explicit FiltroDeRoda(QObject* pai = nullptr);

    // A regra: o widget é um editor cujo valor a roda mudaria.
    static bool mudaValorComRoda(const QWidget* w);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
};

// Instala o filtro uma única vez por objeto de aplicação; sem aplicação não faz nada.
void instalarFiltroDeRoda();

}
