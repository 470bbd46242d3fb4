#include "administracao/paginaadministracao.h"

namespace zarn {

PaginaAdministracao::PaginaAdministracao(ClienteApi* api, QWidget* parent)
    : QWidget(parent), m_api(api), m_tema(Tema::escuroPadrao())
{
}

QString PaginaAdministracao::estiloResultado(const QColor& cor)
{
    return QStringLiteral("color: %1; font-weight: 600;").arg(cor.name());
}

}
