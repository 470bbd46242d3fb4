/*
 * Starts each page with the theme in force and builds the bold style of result lines from a
 * colour.
 */
#include "administracao/paginaadministracao.h"
#include "nucleo/temaatual.h"

namespace zarn {

PaginaAdministracao::PaginaAdministracao(ClienteApi* api, QWidget* parent)
    : QWidget(parent), m_api(api), m_tema(TemaAtual::tema())
{
}

QString PaginaAdministracao::estiloResultado(const QColor& cor)
{
    return QStringLiteral("color: %1; font-weight: 600;").arg(cor.name());
}

}
