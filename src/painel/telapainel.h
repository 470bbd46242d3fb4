#pragma once
#include <QWidget>

#include "nucleo/tema.h"

namespace zarn {

class ClienteApi;

// O painel de dispositivos e alertas. Por ora só recarrega pelo cliente da API.
class TelaPainel : public QWidget {
    Q_OBJECT
public:
    explicit TelaPainel(ClienteApi* api, QWidget* parent = nullptr);

    void definirTema(const Tema& tema);
    void recarregar();

signals:
    void dispositivoAberto(int codigo, QString nome);

private:
    ClienteApi* m_api;
    Tema m_tema;
};

}
