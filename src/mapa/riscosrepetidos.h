#pragma once
#include <QRect>

#include <vector>

class QImage;
class QPainter;
class QPointF;

namespace zarn {

// Riscos retos de uma caneta só, paralelos a um eixo (as linhas da grade),
// num pintor que escreve direto numa imagem. O mesmo risco noutro lugar, na
// mesma fase subpixel, do mesmo comprimento e sobre os mesmos pixels, sai
// com os mesmos pixels, deslocados: o resultado do primeiro é copiado, sem
// passar de novo pelo traçador do Qt (que custa centenas de instruções por
// pixel de uma linha fina com antialiasing). Qualquer diferença (fase,
// comprimento, o que havia embaixo, a borda da imagem) risca de verdade.
class RiscosRepetidos {
public:
    // 'vertical': os riscos vão de cima para baixo (senão, da esquerda para a
    // direita). 'faixa' (pixels do dispositivo): o recorte que o pintor tem,
    // posto por quem chama; nula, o pintor não pode ter recorte nenhum.
    RiscosRepetidos(QPainter& p, bool vertical, const QRect& faixa = QRect());
    // De 'a' a 'b', nas coordenadas do pintor, com a caneta dele.
    void riscar(const QPointF& a, const QPointF& b);
    // Quantos riscos saíram copiados (para os testes verem o caminho).
    int copiados() const { return m_copiados; }

private:
    // Um risco feito: onde caiu e os pixels da região dele antes e depois.
    struct Feito {
        double fase = 0;
        double inicio = 0;
        double fim = 0;
        int comeco = 0; // a região ao longo do risco, em pixels (absoluta)
        int tamanho = 0;
        std::vector<quint32> antes;
        std::vector<quint32> depois;
    };
    // A região do risco (pixels do dispositivo); falso quando não dá para copiar.
    bool regiaoDe(double perpendicular, double inicio, double fim, QRect* regiao) const;

    QPainter& m_p;
    QImage* m_imagem = nullptr;
    bool m_vertical;
    QRect m_limite; // onde o risco pode escrever: a imagem, ou a faixa nela
    int m_margem = 0; // pixels além do risco que a caneta e o antialiasing tocam
    // Duas fases bastam para a grade (50 unidades numa escala como 1,25 dão
    // meio pixel); a mais velha dá lugar à nova.
    Feito m_feitos[2];
    int m_proximo = 0;
    int m_copiados = 0;
};

}
