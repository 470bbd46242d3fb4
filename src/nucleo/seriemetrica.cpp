#include "nucleo/seriemetrica.h"

namespace zarn {

double SerieMetrica::maximo() const
{
    if (valores.isEmpty())
        return 0;
    // Parte do primeiro valor, não de 0: uma série toda negativa tem máximo negativo.
    double m = valores.first();
    for (double v : valores)
        if (v > m)
            m = v;
    return m;
}

}
