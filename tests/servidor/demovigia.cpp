#include "servidor/rotasdemo.h"
#include "servidor/servidordemo.h"

namespace zarn::teste {

void registrarDemoVigia(ServidorDemo& demo)
{
    (void)demo;
}

} // namespace zarn::teste
