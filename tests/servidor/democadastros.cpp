#include "servidor/rotasdemo.h"
#include "servidor/servidordemo.h"

namespace zarn::teste {

void registrarDemoCadastros(ServidorDemo& demo)
{
    (void)demo;
}

} // namespace zarn::teste
