#pragma once
#include <QDialog>
#include <QString>

namespace zarn {

struct Enlace;
struct Mapa;
struct Tema;

// "Religar enlace": pergunta qual ponta SAI do enlace. Um botão "Sai “%1”"
// por ponta, com o nome do nó no mapa ("?" quando ele não está), e
// "Cancelar". Um "Sai" guarda "origem" ou "destino" e aceita; "Cancelar" e
// Esc rejeitam com pontaQueSai() vazia. Só pergunta: quem abre é que religa.
class DialogoReligarEnlace : public QDialog {
    Q_OBJECT
public:
    DialogoReligarEnlace(const Mapa& mapa, const Enlace& enlace, const Tema& tema, QWidget* parent = nullptr);

    // "origem", "destino" ou vazio quando nada foi escolhido.
    QString pontaQueSai() const { return ponta; }

private:
    QString ponta;
};

}
