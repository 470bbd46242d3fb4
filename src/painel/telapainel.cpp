#include "painel/telapainel.h"

#include <QVBoxLayout>

#include "nucleo/clienteapi.h"
#include "nucleo/paginaprovisoria.h"

namespace zarn {

TelaPainel::TelaPainel(ClienteApi* api, QWidget* parent) : QWidget(parent), m_api(api), m_tema(Tema::escuroPadrao())
{
    auto* caixa = new QVBoxLayout(this);
    caixa->addWidget(criarPaginaProvisoria(tr("Dashboard"), this));
}

void TelaPainel::definirTema(const Tema& tema)
{
    m_tema = tema;
}

void TelaPainel::recarregar()
{
    m_api->buscarPainel();
    m_api->buscarAlertas();
}

}
