#pragma once
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <functional>

class QPainter;

namespace zarn {

// Uma imagem do tamanho da tela com o que fica parado durante um gesto (o
// fundo com os enlaces fixos, ou os nós), pintada para uma vista (escala e
// deslocamento). Quando só o deslocamento muda, por pixels inteiros do
// dispositivo, a imagem desliza e só as faixas descobertas são pintadas; o
// resultado é o de pintá-la inteira na vista nova. Qualquer outra mudança
// (conteúdo, escala, fração do deslocamento, tamanho) a repinta inteira.
//
// Deslizar não move pixels: a imagem é circular, com a origem da tela num
// ponto dela que anda com o passo, e as faixas descobertas são escritas por
// cima do que saiu. Mover a tela inteira a cada passo do pan custava mais
// que pintar as faixas. Quem põe a camada na tela usa desenhar(), que a
// leva em até quatro pedaços.
class CamadaDeslizante {
public:
    // Pinta, com o pintor em coordenadas lógicas da tela, o que toca 'area'
    // (também lógica); o que cai fora dela pode ser pintado ou não.
    using Desenho = std::function<void(QPainter& p, const QRectF& area)>;

    // Deixa a camada pronta para a vista dada. 'opaca': o desenho cobre tudo
    // (sem transparência, a imagem não precisa de canal alfa).
    void preparar(const QSize& logico, double razao, bool opaca, quint64 conteudo, double escala,
                  const QPointF& deslocamento, const Desenho& desenho);
    bool valida() const { return !m_imagem.isNull(); }
    void limpar();
    // Põe a camada com o canto em (0, 0) das coordenadas do pintor, na
    // escala da vista em que foi pintada (a razão do dispositivo da imagem).
    void desenhar(QPainter& p) const;
    // Volta a origem da imagem ao canto (uma cópia da tela inteira): para
    // pôr a camada em escala, que em pedaços poderia deixar costuras.
    void alinhar();
    bool alinhada() const { return m_origem.isNull(); }
    // A camada como a tela a vê (uma cópia, para os testes).
    QImage imagemNaTela() const;
    quint64 conteudo() const { return m_conteudo; }
    // A vista com que a imagem foi pintada.
    double escala() const { return m_escala; }
    QPointF deslocamento() const { return m_deslocamento; }
    qint64 bytes() const;
    // Quantas faixas e repinturas inteiras houve (para os testes verem o caminho).
    int repinturas() const { return m_repinturas; }
    int faixas() const { return m_faixas; }

private:
    void pintar(const QRect& faixa, const Desenho& desenho);
    // Os pedaços da imagem (origem dela e tamanho) que fazem o retângulo
    // 'naTela' (pixels do dispositivo): a imagem dá a volta nas bordas.
    template <typename F>
    void porPedacos(const QRect& naTela, F&& f) const;

    QImage m_imagem;
    QImage m_rascunho; // das faixas, reaproveitado entre quadros
    bool m_opaca = false;
    quint64 m_conteudo = 0;
    double m_razao = 1;
    double m_escala = 0;
    QPointF m_deslocamento;
    // O pixel (0, 0) da tela está em m_origem da imagem; o resto segue, dando a volta.
    QPoint m_origem;
    int m_repinturas = 0;
    int m_faixas = 0;
};

}
