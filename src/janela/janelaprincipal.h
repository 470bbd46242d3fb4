#pragma once
#include <QMainWindow>

namespace zarn {

class ClienteApi;

// Provisório: a janela que hospeda as telas chega depois.
class JanelaPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit JanelaPrincipal(ClienteApi* api, QWidget* parent = nullptr);

private:
    ClienteApi* m_api;
};

}
