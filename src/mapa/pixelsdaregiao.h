#pragma once
#include <QRect>

#include <vector>

class QImage;

namespace zarn {

// Os pixels de um retângulo de uma imagem de 32 bits numa lista plana, fileira
// por fileira, e de volta: o que os atalhos de pintura guardam de um desenho
// para repeti-lo noutro lugar. O retângulo tem de estar dentro da imagem.
namespace pixelsdaregiao {

void ler(const QImage& imagem, const QRect& r, std::vector<quint32>& saida);
void escrever(QImage& imagem, const QRect& r, const std::vector<quint32>& pixels);
// A imagem tem em 'r' exatamente 'pixels' (do tamanho de 'r').
bool iguais(const QImage& imagem, const QRect& r, const std::vector<quint32>& pixels);
// Todos os pixels de 'r' transparentes (zero).
bool vazia(const QImage& imagem, const QRect& r);

}

}
