/*
 * Builds a placeholder page, one centred label in a layout; both belong to the returned widget, so
 * deleting that frees them.
 */
#include "nucleo/paginaprovisoria.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace zarn {

QWidget* criarPaginaProvisoria(const QString& titulo, QWidget* pai)
{
    auto* pagina = new QWidget(pai);
    auto* rotulo = new QLabel(QCoreApplication::translate("zarn", "%1 — esta tela chega numa próxima versão.").arg(titulo),
                              pagina);
    rotulo->setObjectName(QStringLiteral("suave"));
    // Plain text keeps any markup in the title literal.
    rotulo->setTextFormat(Qt::PlainText);
    rotulo->setAlignment(Qt::AlignCenter);
    auto* caixa = new QVBoxLayout(pagina);
    caixa->addWidget(rotulo);
    return pagina;
}

}
