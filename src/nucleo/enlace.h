#pragma once
#include <QMetaType>

namespace zarn {

// Provisório: o leitor completo vem com o modelo.
struct Enlace {
};

}

Q_DECLARE_METATYPE(zarn::Enlace)
