#include "comunicacao/telacomunicacao.h"

#include "nucleo/paginaprovisoria.h"

namespace zarn {

TelaComunicacao::TelaComunicacao(ClienteApi* api, QWidget* parent)
    : QWidget(parent), m_api(api), m_tema(Tema::escuroPadrao())
{
    paginaEmail = criarPaginaProvisoria(tr("E-mails"), this);
    paginaWhatsapp = criarPaginaProvisoria(tr("WhatsApp"), this);
    paginaEmail->hide();
    paginaWhatsapp->hide();
}

void TelaComunicacao::definirTema(const Tema& tema)
{
    m_tema = tema;
}

void TelaComunicacao::atualizar() {}

}
