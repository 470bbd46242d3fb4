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
    const QImage& imagem() const { return m_imagem; }
    quint64 conteudo() const { return m_conteudo; }
    // A vista com que a imagem foi pintada.
    double escala() const { return m_escala; }
    QPointF deslocamento() const { return m_deslocamento; }
    qint64 bytes() const;
    // Quantas faixas e repinturas inteiras houve (para os testes verem o caminho).
    int repinturas() const { return m_repinturas; }
    int faixas() const { return m_faixas; }

    // Move os pixels de 'img' por 'd' (o que sai some; o descoberto fica como estava).
    static void deslizar(QImage& img, const QPoint& d);

private:
    void pintar(const QRect& faixa, const Desenho& desenho);

    QImage m_imagem;
    QImage m_rascunho; // das faixas, reaproveitado entre quadros
    bool m_opaca = false;
    quint64 m_conteudo = 0;
    double m_razao = 1;
    double m_escala = 0;
    QPointF m_deslocamento;
    int m_repinturas = 0;
    int m_faixas = 0;
};

}
