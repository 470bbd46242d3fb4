#pragma once
// O caminho barato das partes de uma decoração de enlace que saem menores
// que um pixel na escala do quadro (o mapa afastado), onde o custo de cada
// chamada dos caminhos gerais (fileiras adiantadas, pacotes de vetores,
// espaço de trabalho das linhas) pesa muito mais que os poucos pixels da
// parte. Um ponto de luz sai das mesmas imagens prontas do completo, posto
// pixel a pixel; um traço fino, com a conta de cobertura dos traços diretos
// num laço simples sobre a caixa dele. As contas são as do completo, então
// o quadro sai igual a menos de arredondamentos; um teste o prende ao do
// desenho completo (a até 8 níveis por canal em 99,5% dos pixels, como o
// caminho barato pode ficar). Só escreve pela escrita direta, dentro dos
// recortes dela; quem chama confere antes, com AlvoDesenho::pequena, que o
// caminho vale. Só a linha da interface pinta. Não é interface para fora do
// desenho dos enlaces.
#include <QColor>
#include <QPointF>

#include "mapa/escritadireta.h"

namespace zarn::desenho {

class PingosDiretos {
public:
    // Abaixo desta medida no dispositivo (o diâmetro de um ponto de luz, a
    // largura de um traço), a parte é menor que um pixel.
    static constexpr double MEDIDA_PEQUENA = 1.0;

    // Liga ou desliga o caminho barato em toda a vista (testes e benches
    // comparam os dois; ligado por padrão).
    static void usar(bool ligado);
    static bool emUso();

    // A parte de 'medida' pixels do dispositivo vai pelo caminho barato.
    static bool pequena(double medida) { return emUso() && medida < MEDIDA_PEQUENA; }

    explicit PingosDiretos(const EscritaDireta& escrita)
        : m_escrita(escrita)
    {
    }

    // O ponto de luz de AlvoDesenho::pontoDeLuz com o centro no ponto 'centro'
    // do dispositivo e o raio em pixels: as mesmas imagens prontas (halo e
    // núcleo), postas pixel a pixel com a mesma conta.
    void luz(const QPointF& centro, const QColor& corNucleo, const QColor& corHalo, double raio, double alfa) const;
    // Uma linha fina de poucos pixels, pts[0..n-1] (pixels do dispositivo),
    // de 'largura' pixels e pontas redondas, com a conta de cobertura dos
    // traços diretos (tracodireto.h) pixel a pixel.
    void tracoFino(const QPointF* pts, int n, double largura, const QColor& cor) const;

private:
    const EscritaDireta& m_escrita;
};

}
