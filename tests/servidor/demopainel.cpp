#include "servidor/rotasdemo.h"
#include "servidor/servidordemo.h"

namespace zarn::teste {

void registrarDemoPainel(ServidorDemo& demo)
{
    (void)demo;
}

} // namespace zarn::teste
