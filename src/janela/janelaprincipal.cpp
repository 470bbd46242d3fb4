#include "janela/janelaprincipal.h"

#include <QLabel>

#include "nucleo/clienteapi.h"

namespace zarn {

JanelaPrincipal::JanelaPrincipal(ClienteApi* api, QWidget* parent) : QMainWindow(parent), m_api(api)
{
    setWindowTitle(QStringLiteral("Tavrin — %1").arg(m_api->servidor()));
    auto* rotulo = new QLabel(tr("Conectado a %1 como %2.").arg(m_api->servidor(), m_api->sessao().nome), this);
    rotulo->setTextFormat(Qt::PlainText);
    rotulo->setAlignment(Qt::AlignCenter);
    setCentralWidget(rotulo);
    resize(1000, 700);
}

}
