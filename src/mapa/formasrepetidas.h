#pragma once
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRgb>
#include <QSize>

#include <vector>

class QImage;

namespace zarn {

// Formas cheias de uma cor só (o corpo de cada cartão) que começam uma
// imagem vazia, como a imagem pronta de um cartão. Cartões do mesmo tamanho
// e da mesma cor, na mesma fase subpixel, caem em imagens iguais com a forma
// deslocada por pixels inteiros, exatamente (conferido ponto a ponto nas
// coordenadas do dispositivo): o resultado da primeira é copiado, sem passar
// de novo pelo preenchimento com antialiasing do Qt. Qualquer diferença
// (fase, tamanho, cor, o que já havia na imagem) pinta de verdade.
class FormasRepetidas {
public:
    // Quantas formas ficam guardadas (cores e fases diferentes de uma vez).
    static constexpr int GUARDADAS = 8;

    // 'desenho' pinta 'forma' (coordenadas do pintor) com o pincel do
    // pintor, sem caneta; ou os pixels de uma igual já pintada são copiados.
    template<typename Desenho>
    void pintar(QPainter& p, const QPainterPath& forma, const Desenho& desenho)
    {
        Feita chave;
        if (!preparar(p, forma, &chave)) {
            desenho();
            return;
        }
        if (copiar(chave))
            return;
        desenho();
        guardar(std::move(chave));
    }
    // Quantas formas saíram copiadas (para os testes verem o caminho).
    int copiadas() const { return m_copiadas; }

private:
    struct Feita {
        QImage* imagem = nullptr; // a da pintura de agora; não vale depois dela
        QSize tamanho;
        QPoint canto; // o pixel do primeiro ponto da forma
        QRgb cor = 0;
        QPainter::RenderHints dicas;
        Qt::FillRule regra = Qt::OddEvenFill;
        std::vector<QPointF> relativos; // os pontos menos o canto, exatos
        std::vector<int> tipos;
        QRect regiao; // na imagem
        std::vector<quint32> pixels;
    };
    // A chave da forma; falso quando não dá para copiar (o pintor tem
    // recorte, caneta, outra composição, a imagem já tem algo onde ela cai).
    bool preparar(const QPainter& p, const QPainterPath& forma, Feita* chave) const;
    // Os pixels de uma guardada igual, se houver, postos no lugar.
    bool copiar(const Feita& chave);
    // Guarda o que o desenho deixou na região da forma.
    void guardar(Feita&& feita);

    std::vector<Feita> m_feitas;
    int m_proxima = 0;
    int m_copiadas = 0;
};

}
