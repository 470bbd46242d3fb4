#pragma once
// As imagens prontas das decorações: pontos de luz (núcleo e halo) e pulsos
// inteiros da fibra, guardados por chave para não refazer um gradiente por
// ponto a cada quadro. Cada imagem depende só da chave (o quadro não depende
// do que já foi guardado) e todas dividem um orçamento só de memória: passou
// dele, tudo é jogado fora e refeito conforme o uso. Só a linha da
// interface pinta; nada aqui tem trava. Uma referência devolvida vale até o
// próximo pedido de imagem. Não é interface para fora do desenho dos
// enlaces.
#include <QColor>
#include <QHashFunctions>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QPointF>
#include <QRgb>
#include <QtGlobal>

#include <algorithm>
#include <utility>

#include "mapa/contasdesenho.h"

class QPainter;

namespace zarn::desenho {

// Todas as imagens prontas das decorações dividem um orçamento só de
// memória: passou dele, tudo é jogado fora e refeito conforme o uso. Assim a
// memória fica limitada por mais que a vista passeie por escalas e fases.
// Cabe folgado o que um quadro de perto usa (as faíscas do cabo têm raios
// que variam a cada quadro: ~3 MB num sítio grande); justo, o orçamento
// passava a ser jogado fora e refeito várias vezes por segundo.
constexpr qint64 ORCAMENTO_PRONTAS = 16 * 1024 * 1024;

// O ponto de luz pelo pintor: o halo em gradiente (3,2 raios, alfa 0,55 no
// centro) e o núcleo cheio por cima. É o desenho que as imagens prontas
// reproduzem.
void desenharPontoDeLuz(QPainter& p, const QPointF& centro, const QColor& corNucleo,
                        const QColor& corHalo, double raio, double alfa);

// Frações de pixel em que o centro de um ponto de luz pronto pode cair.
constexpr int FRACOES = 8;

// Frações de pixel da cabeça de um pulso pronto (quartos: o pulso é largo).
constexpr int FRACOES_PULSO = 4;

// Uma imagem pronta com as medidas e os pixels à mão: ficam junto da chave
// na guarda, e pôr a imagem não vai buscar cada um no QImage. A tinta
// (os pixels não vazios) fica numa caixa menor que a imagem: afastado, um
// ponto de luz de menos de um pixel mora numa imagem de 8 × 5 com dois ou
// três pixels pintados, e um pixel vazio não muda o destino.
struct Pronta {
    QImage imagem;
    const uchar* bits = nullptr;
    qsizetype linha = 0;
    int largura = 0;
    int altura = 0;
    bool premultiplicada = false;
    // Os pixels não vazios, em coordenadas da imagem (vazia: tinta nula).
    QRect tinta;

    Pronta() = default;
    explicit Pronta(QImage img)
        : imagem(std::move(img))
        , bits(imagem.constBits())
        , linha(imagem.bytesPerLine())
        , largura(imagem.width())
        , altura(imagem.height())
        , premultiplicada(imagem.format() == QImage::Format_ARGB32_Premultiplied)
        , tinta(caixaDaTinta(imagem))
    {
    }
    qint64 bytes() const { return imagem.sizeInBytes(); }
    // A tinta com as colunas abertas até múltiplos de quatro (dentro da
    // imagem, cuja largura já é um): a mistura de quatro em quatro não
    // ganha resto pixel a pixel.
    QRect tintaEmQuatros() const
    {
        if (tinta.isEmpty())
            return tinta;
        const int x0 = tinta.left() & ~3;
        const int x1 = std::min((tinta.right() + 4) & ~3, largura);
        return QRect(x0, tinta.top(), x1 - x0, tinta.height());
    }

private:
    static QRect caixaDaTinta(const QImage& img);
};

// Ponto de luz pronto com o centro em (borda + qx/FRACOES, borda + qy/FRACOES)
// numa imagem de lado 2·borda + 1 e raio raio16/16.
// nucleo: disco cheio; senão o halo em gradiente (alfa 0,55 no centro).
const Pronta& imagemLuz(bool nucleo, const QColor& cor, int raio16, int qx, int qy, int borda);

// Um pulso inteiro da fibra (as sete luzes, cabeça e cauda) numa imagem: o
// passo entre as luzes e os raios só mudam com o enlace e a escala.
struct ChavePulso {
    qint32 px = 0;
    qint32 py = 0;
    qint32 raio = 0;
    QRgb cor = 0;
    quint8 qx = 0;
    quint8 qy = 0;
    bool operator==(const ChavePulso& o) const
    {
        return px == o.px && py == o.py && raio == o.raio && cor == o.cor && qx == o.qx && qy == o.qy;
    }
};

inline size_t qHash(const ChavePulso& c, size_t semente)
{
    return qHashMulti(semente, c.px, c.py, c.raio, c.cor, c.qx, c.qy);
}

struct ImagemPulso {
    Pronta pronta;
    QPoint origem;
    qint64 bytes() const { return pronta.bytes(); }
};

// O pulso pronto da chave; a cabeça fica no pixel 'origem' da imagem.
const ImagemPulso& imagemPulso(const ChavePulso& chave);

// Fração de pixel (em oitavos) e o pixel inteiro de um ponto do dispositivo.
inline void fracaoDePixel(const QPointF& d, int fracoes, double* ix, double* iy, int* qx, int* qy)
{
    *ix = pisoInt(d.x());
    *iy = pisoInt(d.y());
    *qx = arredondar((d.x() - *ix) * fracoes);
    *qy = arredondar((d.y() - *iy) * fracoes);
    if (*qx == fracoes) {
        *qx = 0;
        *ix += 1;
    }
    if (*qy == fracoes) {
        *qy = 0;
        *iy += 1;
    }
}

}
