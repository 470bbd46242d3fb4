#pragma once
#include <QString>

namespace zarn {

struct Tema;

// Folha de estilo comum aos diálogos abertos pelo mapa (comando, enlace, aparência).
QString folhaDeEstiloDialogo(const Tema& tema);

}
