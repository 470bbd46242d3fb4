#pragma once

namespace zarn {

// A versão deste programa: a do "--versao", do "Sobre" e do atualizador.
inline constexpr char VERSAO_PROGRAMA[] = "1.0.12";

}
