#pragma once
#include <functional>

namespace zarn {

class TelaCadastros;

// As listas de redes e salas que os formulários de dispositivo e de objeto
// oferecem, carregadas pela tela de cadastros.

// Roda pronto quando `redes` e `salas` estão carregadas, pedindo só as que
// faltam (as duas juntas). Uma carga que falha não roda pronto: o cliente já
// avisou, e a próxima chamada pede de novo o que ainda falta.
void comListasDeCadastro(TelaCadastros* tela, std::function<void()> pronto);

// Recarrega redes e hierarquia juntas e roda pronto uma vez, depois da
// última resposta; com mesmoComErro, também quando alguma falha.
void recarregarListasDeCadastro(TelaCadastros* tela, std::function<void()> pronto, bool mesmoComErro);

}
