#include "nucleo/sessao.h"

namespace zarn {

bool Sessao::pode(const QString& modulo, const QString& acao) const
{
    const auto it = permissoes.constFind(modulo);
    return it != permissoes.constEnd() && it->contains(acao);
}

}
