#pragma once
#include <QWidget>

#include "nucleo/tema.h"

namespace zarn {

class ClienteApi;

// A planta de uma sala numa janela própria (ainda só o marcador).
class JanelaSala : public QWidget {
    Q_OBJECT
public:
    JanelaSala(ClienteApi* api, int sala, const QString& nome, const Tema& tema, QWidget* parent = nullptr);

    void definirTema(const Tema& tema);
    int sala() const { return m_sala; }

signals:
    void aviso(QString texto);
    void dispositivoAberto(int codigo, QString nome);

private:
    ClienteApi* m_api;
    int m_sala;
    Tema m_tema;
};

}
