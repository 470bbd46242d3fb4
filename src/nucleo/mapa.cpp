#include "nucleo/mapa.h"

namespace zarn {

void Mapa::indexar()
{
    indice.clear();
    indice.reserve(nos.size());
    // Chave repetida: fica a posição da última (objetos vêm depois dos dispositivos).
    for (int i = 0; i < nos.size(); ++i)
        indice.insert(nos.at(i).chave, i);
}

const No* Mapa::no(const QString& chave) const
{
    const auto it = indice.constFind(chave);
    // O índice pode estar velho: posição fora da lista não vale.
    if (it == indice.constEnd() || *it < 0 || *it >= nos.size())
        return nullptr;
    return &nos.at(*it);
}

No* Mapa::no(const QString& chave)
{
    const auto it = indice.constFind(chave);
    if (it == indice.constEnd() || *it < 0 || *it >= nos.size())
        return nullptr;
    return &nos[*it];
}

}
