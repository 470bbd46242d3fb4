#pragma once
#include <QDialog>

#include "nucleo/enlace.h"
#include "nucleo/tema.h"

namespace zarn {

class ClienteApi;

// Consumo de um enlace numa janela própria; por ora só o título e o tema.
class JanelaConsumo : public QDialog {
    Q_OBJECT
public:
    JanelaConsumo(ClienteApi* api, const Enlace& enlace, const QString& titulo, const Tema& tema,
                  QWidget* parent = nullptr);

    void definirTema(const Tema& tema);
    int codigoEnlace() const { return m_codigo; }

private:
    ClienteApi* m_api;
    int m_codigo;
    Tema m_tema;
};

}
