#include "servidor/rotasdemo.h"
#include "servidor/servidordemo.h"

namespace zarn::teste {

void registrarDemoFicha(ServidorDemo& demo)
{
    (void)demo;
}

} // namespace zarn::teste
