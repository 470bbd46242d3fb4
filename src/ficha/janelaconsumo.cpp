#include "ficha/janelaconsumo.h"

namespace zarn {

JanelaConsumo::JanelaConsumo(ClienteApi* api, const Enlace& enlace, const QString& titulo, const Tema& tema,
                             QWidget* parent)
    : QDialog(parent), m_api(api), m_codigo(enlace.codigo), m_tema(tema)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(titulo);
    resize(820, 480);
    definirTema(tema);
}

void JanelaConsumo::definirTema(const Tema& tema)
{
    m_tema = tema;
}

}
