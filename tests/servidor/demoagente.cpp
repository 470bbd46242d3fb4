#include "servidor/rotasdemo.h"
#include "servidor/servidordemo.h"

namespace zarn::teste {

void registrarDemoAgente(ServidorDemo& demo)
{
    (void)demo;
}

} // namespace zarn::teste
