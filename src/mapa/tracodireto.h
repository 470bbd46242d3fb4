#pragma once
// Traços diretos: uma linha de vários pontos, em pixels do dispositivo, com
// pontas e junções redondas, escrita direto nos pixels de uma EscritaDireta
// em vez de passar pelo pintor. A cobertura de cada pixel vem da distância
// dele à linha, com as contas de mistura do Qt (escritadireta.h); o quadro
// difere do do pintor só no antialiasing das bordas. Os traços vão na ordem
// dada, cada um sobre o anterior, como traços seguidos do pintor. Só para
// linhas pequenas, em que o custo de cada chamada do pintor pesa mais que os
// pixels. Usa um espaço de trabalho estático: só a linha da interface pinta.
// Não é interface para fora do desenho dos enlaces.
#include <QPointF>

#include "mapa/desenhoenlace.h"

namespace zarn {
class EscritaDireta;
}

namespace zarn::desenho {

// Quem mistura fileira por fileira no quadro pede à memória as fileiras
// desta distância adiante: o quadro não cabe no cache e cada fileira de uma
// decoração é curta demais para a memória adivinhar a próxima.
constexpr int ADIANTE = 4;

// Quantos traços uma linha direta leva de uma vez.
constexpr int MAX_TRACOS_DIRETOS = 6;

// Lado máximo, em pixels, de um traço pintado direto pela vista.
constexpr int LADO_LINHA_DIRETA = 512;

// A linha pts[0..n-1] com os traços tracos[0..nTracos-1] (larguras em pixels
// do dispositivo), só dentro dos recortes da escrita. Falso quando não dá (a
// escrita não vale, menos de dois pontos, linha de comprimento zero, traços
// demais ou sem largura, linha grande ou longe demais), e aí quem chama usa o
// pintor; nada foi escrito. Verdadeiro também quando nada cai nos recortes.
bool linhaDireta(const EscritaDireta& escrita, const QPointF* pts, int n, const TracoReto* tracos, int nTracos);

}
