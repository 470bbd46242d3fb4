#include "servidor/rotasdemo.h"
#include "servidor/servidordemo.h"

namespace zarn::teste {

void registrarDemoComunicacao(ServidorDemo& demo)
{
    (void)demo;
}

} // namespace zarn::teste
