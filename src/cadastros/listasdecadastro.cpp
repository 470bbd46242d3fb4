/*
 * Starts the network and room loads together and uses a shared countdown to run one continuation
 * after both, whichever answers first.
 */
#include "cadastros/listasdecadastro.h"

#include <memory>

#include "cadastros/telacadastros.h"

namespace zarn {

void comListasDeCadastro(TelaCadastros* tela, std::function<void()> pronto)
{
    const bool faltaRedes = tela->redes.isEmpty();
    const bool faltaSalas = tela->salas.isEmpty();
    if (!faltaRedes && !faltaSalas) {
        if (pronto)
            pronto();
        return;
    }
    // The callback is copied into each load, so the copies share one counter. With both lists
    // missing it starts at 2: the first answer leaves 1, the second runs pronto.
    auto faltam = std::make_shared<int>(int(faltaRedes) + int(faltaSalas));
    auto umaChegou = [faltam, pronto] {
        if ((*faltam)-- <= 1 && pronto)
            pronto();
    };
    if (faltaRedes)
        tela->carregarRedes(umaChegou, false);
    if (faltaSalas)
        tela->carregarHierarquia(umaChegou, false);
}

void recarregarListasDeCadastro(TelaCadastros* tela, std::function<void()> pronto, bool mesmoComErro)
{
    auto faltam = std::make_shared<int>(2);
    auto umaChegou = [faltam, pronto] {
        if (--*faltam == 0 && pronto)
            pronto();
    };
    tela->carregarRedes(umaChegou, mesmoComErro);
    tela->carregarHierarquia(umaChegou, mesmoComErro);
}

}
