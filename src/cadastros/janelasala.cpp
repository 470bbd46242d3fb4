#include "cadastros/janelasala.h"

#include <QVBoxLayout>

#include "nucleo/paginaprovisoria.h"

namespace zarn {

JanelaSala::JanelaSala(ClienteApi* api, int sala, const QString& nome, const Tema& tema, QWidget* parent)
    : QWidget(parent, Qt::Window), m_api(api), m_sala(sala), m_tema(tema)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(nome);
    resize(900, 640);
    auto* caixa = new QVBoxLayout(this);
    caixa->addWidget(criarPaginaProvisoria(nome, this));
}

void JanelaSala::definirTema(const Tema& tema)
{
    m_tema = tema;
}

}
