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
// dispositivo, a imagem desliza e só o que ficou descoberto é pintado; o
// resultado é o de pintá-la inteira na vista nova. Qualquer outra mudança
// (conteúdo, escala, fração do deslocamento, tamanho) a repinta inteira.
//
// A imagem guarda também uma margem em volta da tela: enquanto a tela anda
// dentro dela nada é pintado, e quando sai a margem é refeita de uma vez em
// volta da tela de agora. Pintar uma faixa custa quase o mesmo com 3 ou com
// 30 pixels (cada enlace que a cruza é traçado inteiro), então poucas faixas
// largas saem bem mais baratas que uma fina a cada passo do pan.
//
// Deslizar não move pixels: a imagem é circular, com o canto do que ela
// guarda num ponto dela, e o que é refeito é escrito por cima do que saiu.
// Quem põe a camada na tela usa desenhar(), que a leva em até quatro pedaços.
class CamadaDeslizante {
public:
    // Pinta, com o pintor em coordenadas lógicas da tela, o que toca 'area'
    // (também lógica); o que cai fora dela pode ser pintado ou não.
    using Desenho = std::function<void(QPainter& p, const QRectF& area)>;

    // 'margem': pixels do dispositivo guardados além de cada borda da tela.
    explicit CamadaDeslizante(int margem = 0)
        : m_margem(margem)
    {
    }

    // Deixa a camada pronta para a vista dada. 'opaca': o desenho cobre tudo
    // (sem transparência, a imagem não precisa de canal alfa).
    void preparar(const QSize& logico, double razao, bool opaca, quint64 conteudo, double escala,
                  const QPointF& deslocamento, const Desenho& desenho);
    bool valida() const { return !m_imagem.isNull(); }
    void limpar();
    // Põe a camada com o canto da tela em (0, 0) das coordenadas do pintor,
    // na escala da vista em que foi pintada (a razão do dispositivo da
    // imagem), só a tela.
    void desenhar(QPainter& p) const;
    // A camada como a tela a vê (uma cópia, para os testes).
    QImage imagemNaTela() const;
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
    // 'naTela' (pixels do dispositivo, dentro do guardado): a imagem dá a
    // volta nas bordas.
    template <typename F>
    void porPedacos(const QRect& naTela, F&& f) const;
    // Fileira por fileira dos pedaços de 'ret': f(fileira na imagem, byte do
    // começo nela, fileira e byte numa imagem plana com o canto de 'ret' em
    // (0, 0), bytes da fileira).
    template <typename F>
    void porFileiras(const QRect& ret, F&& f) const;
    // Os pixels de 'ret' numa imagem plana, com o canto de 'ret' em (0, 0).
    void copiarPara(QImage& plana, const QRect& ret) const;

    const int m_margem;
    QImage m_imagem;
    QImage m_rascunho; // das faixas, reaproveitado entre quadros
    bool m_opaca = false;
    quint64 m_conteudo = 0;
    double m_razao = 1;
    double m_escala = 0;
    QPointF m_deslocamento;
    QSize m_tela; // em pixels do dispositivo
    // O que a imagem guarda, em pixels do dispositivo da tela de agora (a
    // tela e a margem, quando pintada; anda com o pan), e onde o canto disso
    // fica na imagem; o resto segue, dando a volta.
    QRect m_guardado;
    QPoint m_origem;
    int m_repinturas = 0;
    int m_faixas = 0;
};

}
