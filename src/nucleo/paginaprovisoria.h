#pragma once
#include <QString>

class QWidget;

namespace zarn {

// Página simples com um aviso centralizado, para telas que ainda não chegaram.
QWidget* criarPaginaProvisoria(const QString& titulo, QWidget* pai);

}
