#pragma once
#include <QMetaType>

namespace zarn {

// Provisório: o leitor completo vem com o modelo.
struct ItemPainel {
};

}

Q_DECLARE_METATYPE(zarn::ItemPainel)
