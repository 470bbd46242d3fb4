#pragma once
#include <QMetaType>

namespace zarn {

// Provisório: o leitor completo vem com o modelo.
struct PrefsMapa {
};

}

Q_DECLARE_METATYPE(zarn::PrefsMapa)
