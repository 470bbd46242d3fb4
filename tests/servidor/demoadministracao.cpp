#include "servidor/rotasdemo.h"
#include "servidor/servidordemo.h"

namespace zarn::teste {

void registrarDemoAdministracao(ServidorDemo& demo)
{
    (void)demo;
}

} // namespace zarn::teste
