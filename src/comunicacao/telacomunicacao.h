#pragma once
#include <QWidget>

#include "nucleo/tema.h"

namespace zarn {

class ClienteApi;
class PaginaEmail;
class PaginaWhatsapp;

// E-mails e WhatsApp: a tela nunca aparece sozinha; monta as duas páginas
// (PaginaEmail, com a seção ContasEmail, e PaginaWhatsapp) e a janela as põe
// como abas de "Configurações", cada uma só quando o perfil vê o módulo.
// Aqui ficam o que é das duas: os botões pela permissão da sessão (as
// respostas do servidor podem sobrepor até o próximo atualizar), a recarga
// por permissão, o tema e o aviso para a barra de status. Não carrega nada
// ao nascer: a primeira carga é o primeiro atualizar().
class TelaComunicacao : public QWidget {
    Q_OBJECT
public:
    explicit TelaComunicacao(ClienteApi* api, QWidget* parent = nullptr);

    // As páginas como a janela as põe nas abas.
    QWidget* paginaEmail() const;
    QWidget* paginaWhatsapp() const;
    PaginaEmail* email() const { return m_abaEmail; }
    PaginaWhatsapp* whatsapp() const { return m_abaWhatsapp; }

    // Copia o tema e reestiliza as páginas; as células já coloridas ficam
    // como estão até a próxima carga.
    void definirTema(const Tema& tema);
    // Reaplica as permissões da sessão e recarrega o que o perfil vê.
    void atualizar();

signals:
    void aviso(QString texto);

private:
    void aplicarPermissoesDaSessao();

    ClienteApi* m_api;
    Tema m_tema;
    PaginaEmail* m_abaEmail = nullptr;
    PaginaWhatsapp* m_abaWhatsapp = nullptr;
};

}
