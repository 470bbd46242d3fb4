#pragma once
#include <QWidget>

#include "nucleo/tema.h"

namespace zarn {

class ClienteApi;

// A tela do próprio servidor de monitoramento (ainda só o marcador).
class TelaServidor : public QWidget {
    Q_OBJECT
public:
    explicit TelaServidor(ClienteApi* api, QWidget* parent = nullptr);

    void definirTema(const Tema& tema);

signals:
    void aviso(QString texto);

private:
    ClienteApi* m_api;
    Tema m_tema;
};

}
