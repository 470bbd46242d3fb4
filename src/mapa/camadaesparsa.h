#pragma once
#include <QPoint>
#include <QSize>
#include <QtGlobal>

#include <vector>

class QImage;
class QPainter;
class QPointF;

namespace zarn {

class EscritaDireta;

// Onde uma imagem pronta do tamanho da tela tem pixels, fileira por fileira:
// faixas vazias, translúcidas e opacas. Pôr a imagem no quadro lê só o que
// não é vazio, copia o opaco sem mistura, e o que vai ficar debaixo das
// faixas opacas de outra camada nem é posto. O resultado é o mesmo do drawImage.
class CamadaEsparsa {
public:
    // Lê a imagem (pré-multiplicada ou RGB32); 'chave' identifica o conteúdo lido.
    void analisar(const QImage& imagem, quint64 chave);
    bool analisada(quint64 chave) const { return m_valida && m_chave == chave; }

    // Põe a imagem analisada com o canto no pixel 'canto' do dispositivo.
    // Com 'sob', pula o que as faixas opacas dela (com o canto em 'cantoSob')
    // vão cobrir: quem chama a põe depois, por cima, na mesma escrita.
    void por(const EscritaDireta& escrita, const QImage& imagem, QPoint canto,
             const CamadaEsparsa* sob = nullptr, QPoint cantoSob = QPoint()) const;

    // O canto da imagem em pixels do dispositivo quando ela cai pixel a pixel
    // sobre ele (sem escala, fração nem opacidade do pintor).
    static bool cantoNoDispositivo(const QPainter& p, const QImage& imagem, const QPointF& posicao,
                                   QPoint* canto);

private:
    struct Faixa {
        int x0;
        int x1; // exclusivo
        bool mistura; // senão, opaca: vai copiada
    };
    void analisarFileira(const quint32* fileira, int largura, bool opaca);
    static void escreverTrecho(quint32* d, const quint32* f, const Faixa& faixa, int a, int b);

    std::vector<Faixa> m_faixas;
    std::vector<int> m_inicio; // primeira faixa de cada fileira; uma a mais no fim
    QSize m_tamanho;
    quint64 m_chave = 0;
    bool m_valida = false;
};

}
