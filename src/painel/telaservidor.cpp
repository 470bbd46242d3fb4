#include "painel/telaservidor.h"

#include <QVBoxLayout>

#include "nucleo/paginaprovisoria.h"

namespace zarn {

TelaServidor::TelaServidor(ClienteApi* api, QWidget* parent) : QWidget(parent), m_api(api), m_tema(Tema::escuroPadrao())
{
    auto* caixa = new QVBoxLayout(this);
    caixa->addWidget(criarPaginaProvisoria(tr("Servidor"), this));
}

void TelaServidor::definirTema(const Tema& tema)
{
    m_tema = tema;
}

}
