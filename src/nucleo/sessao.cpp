#include "nucleo/sessao.h"

namespace zarn {

namespace {

// O nome do perfil de administrador, como o servidor manda em "permissao".
constexpr QLatin1String PERFIL_ADMINISTRADOR("ADMINISTRADOR");

}

bool Sessao::pode(const QString& modulo, const QString& acao) const
{
    const auto it = permissoes.constFind(modulo);
    return it != permissoes.constEnd() && it->contains(acao);
}

bool Sessao::ehAdministrador() const
{
    return permissao == PERFIL_ADMINISTRADOR;
}

}
