#pragma once
#include <QWidget>

#include "nucleo/tema.h"

namespace zarn {

class ClienteApi;

// E-mails e WhatsApp: duas páginas que vão para dentro de "Configurações".
class TelaComunicacao : public QWidget {
    Q_OBJECT
public:
    explicit TelaComunicacao(ClienteApi* api, QWidget* parent = nullptr);

    QWidget* paginaEmail = nullptr;
    QWidget* paginaWhatsapp = nullptr;

    void definirTema(const Tema& tema);
    void atualizar();

signals:
    void aviso(QString texto);

private:
    ClienteApi* m_api;
    Tema m_tema;
};

}
