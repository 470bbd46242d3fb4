#pragma once
#include <QMetaType>

namespace zarn {

// Provisório: o leitor completo vem com o modelo.
struct Catalogos {
};

}

Q_DECLARE_METATYPE(zarn::Catalogos)
