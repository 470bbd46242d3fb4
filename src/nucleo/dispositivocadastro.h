#pragma once
#include <QMetaType>

namespace zarn {

// Provisório: o leitor completo vem com o modelo.
struct DispositivoCadastro {
};

}

Q_DECLARE_METATYPE(zarn::DispositivoCadastro)
