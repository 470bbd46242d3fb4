#pragma once
#include <QFont>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QRectF;
class QTextLayout;

namespace zarn {

// Textos de uma linha já modelados, reaproveitados entre quadros e entre
// escalas: a modelagem (a escolha e a posição dos glifos) só depende do texto
// e da fonte, não da transformação do pintor, e é a maior parte do custo de
// um drawText. desenhar() dá o mesmo que QPainter::drawText(r, alinhamento,
// texto), pixel a pixel; o que foge do caso simples (quebra de linha,
// tabulação, pintor da direita para a esquerda, sublinhado e afins) vai
// direto ao drawText. Os textos guardados têm teto: passado dele, recomeça.
class TextosProntos {
public:
    TextosProntos();
    ~TextosProntos();
    TextosProntos(const TextosProntos&) = delete;
    TextosProntos& operator=(const TextosProntos&) = delete;

    // Com a fonte do pintor, 'alinhamento' só de Qt::Alignment.
    void desenhar(QPainter& p, const QRectF& r, int alinhamento, const QString& texto);
    void limpar();
    int quantos() const { return static_cast<int>(m_textos.size()); }

private:
    struct Chave {
        int fonte;
        Qt::LayoutDirection direcao;
        QString texto;
        bool operator==(const Chave& o) const
        {
            return fonte == o.fonte && direcao == o.direcao && texto == o.texto;
        }
    };
    struct Espalhar {
        size_t operator()(const Chave& c) const;
    };
    struct Texto {
        std::unique_ptr<QTextLayout> layout;
        double largura = 0; // a natural do texto
        double avanco = 0;
        double altura = 0;
    };
    // O texto cabe no caminho guardado (uma linha, da esquerda para a direita).
    static bool simples(const QPainter& p, int alinhamento, const QString& texto);
    // A fonte com a resolução do dispositivo (a de pontos depende dela).
    int idDaFonte(const QFont& fonte, int dpi);
    const Texto& modelado(const QFont& fonte, int dpi, Qt::LayoutDirection direcao, const QString& texto);

    struct Fonte {
        QFont fonte;
        int dpi;
    };
    std::vector<Fonte> m_fontes;
    std::unordered_map<Chave, Texto, Espalhar> m_textos;
};

}
