#pragma once
#include <QPoint>
#include <QSize>
#include <QtGlobal>

#include <vector>

class QImage;
class QPainter;
class QPointF;
class QRect;

namespace zarn {

class EscritaDireta;

// Uma imagem pronta do tamanho da tela guardada só no que tem pixels,
// fileira por fileira: faixas translúcidas e opacas (o vazio fica de fora),
// e no opaco as sequências longas de uma cor como um pixel só. Pôr a camada
// no quadro lê só o que não é vazio, copia o opaco sem mistura, preenche o
// liso sem ler nada, e o que vai ficar debaixo das faixas opacas de outra
// camada nem é posto.
// O resultado é o mesmo do drawImage da imagem inteira.
class CamadaEsparsa {
public:
    // Guarda o conteúdo da imagem (pré-multiplicada ou RGB32); 'chave'
    // identifica o que foi guardado. Com 'sob' (a camada que vai por cima,
    // com o canto 'desvio' pixels adiante do desta), o que fica debaixo do
    // opaco dela nem é guardado: pôr esta camada sob aquela, no mesmo
    // desvio, não precisa mais pular nada.
    void analisar(const QImage& imagem, quint64 chave, const CamadaEsparsa* sob = nullptr,
                  QPoint desvio = QPoint());
    bool analisada(quint64 chave, const CamadaEsparsa* sob = nullptr, QPoint desvio = QPoint()) const;
    // Um trecho [x0, x1) de uma fileira.
    struct Trecho {
        int x0;
        int x1;
    };
    // Guarda de novo só os trechos dados de cada fileira (uma lista por
    // fileira da camada, em ordem e sem sobreposição), lidos de 'imagem', do
    // mesmo tamanho; o resto fica como estava. Põe o mesmo que analisar a
    // imagem inteira, se o resto dela fosse o guardado; só o opaco pode sair
    // menor dentro dos trechos (um opaco curto cortado na borda de um trecho
    // fica misturado). 'sob' e 'desvio' são os da análise.
    // Verdadeiro quando o opaco de alguma fileira com trecho mudou (o que as
    // camadas de baixo cortadas sob esta deixam de guardar).
    bool remendarTrechos(const QImage& imagem, const std::vector<std::vector<Trecho>>& trechos,
                         const CamadaEsparsa* sob = nullptr, QPoint desvio = QPoint());
    // O mesmo com as fileiras marcadas em 'fileiras' inteiras: aí dá o mesmo
    // que analisar a imagem inteira, também no opaco.
    bool remendar(const QImage& imagem, const std::vector<char>& fileiras, const CamadaEsparsa* sob = nullptr,
                  QPoint desvio = QPoint());
    // Escreve o retângulo r da camada em 'imagem', no mesmo lugar, sem mistura.
    void escreverRetangulo(QImage& imagem, const QRect& r) const;
    void limpar();
    // Memória ocupada pelo conteúdo guardado.
    qint64 bytes() const;

    // Põe a camada com o canto no pixel 'canto' do dispositivo.
    // Com 'sob', pula o que as faixas opacas dela (com o canto em 'cantoSob')
    // vão cobrir: quem chama a põe depois, por cima, na mesma escrita.
    void por(const EscritaDireta& escrita, QPoint canto, const CamadaEsparsa* sob = nullptr,
             QPoint cantoSob = QPoint()) const;
    // A imagem inteira de volta, para quem não pode escrever direto.
    QImage imagem(double razao) const;

    // O canto da camada em pixels do dispositivo quando ela, guardada com
    // 'razao' pixels por unidade lógica, cai pixel a pixel sobre ele (sem
    // escala, fração nem opacidade do pintor).
    static bool cantoNoDispositivo(const QPainter& p, double razao, const QPointF& posicao, QPoint* canto);

private:
    // Translúcida vai misturada; opaca, copiada; de uma cor só, preenchida
    // com a cor guardada na própria faixa (não há o que ler além dela).
    enum Tipo : quint8 { Mistura, Copia, Cor };
    struct Faixa {
        int x0;
        int x1; // exclusivo
        quint32 pixel; // onde o conteúdo começa em m_pixels; numa faixa Cor, a própria cor
        Tipo tipo;
    };
    void analisarFileira(const quint32* fileira, int largura, bool opaca);
    // As faixas [primeira, fim) achadas na fileira y de 'imagem', cortadas sob
    // 'sob' (quando a camada é cortada) e guardadas no fim.
    void guardarCortada(const QImage& imagem, int y, const Faixa* primeira, const Faixa* fim,
                        const CamadaEsparsa* sob, QPoint desvio, std::vector<Faixa>& cortadas);
    // Acha, corta sob 'sob' e guarda as faixas de [x0, x1) da fileira y de
    // 'imagem', no fim.
    void guardarTrechoDaImagem(const QImage& imagem, int y, int x0, int x1, const CamadaEsparsa* sob,
                               QPoint desvio, std::vector<Faixa>& achadas, std::vector<Faixa>& cortadas);
    // O conteúdo guardado só com o que as faixas usam, quando o que os
    // remendos deixaram para trás passa do teto.
    void compactarPixels();
    // O opaco de cada fileira, refeito das faixas guardadas.
    void juntarOpacos();
    // Os atalhos de cada fileira, refeitos das faixas guardadas.
    void montarAtalhos();
    // A primeira faixa da fileira fy que pode acabar depois de x (da camada):
    // as de antes acabam todas até x.
    const Faixa* atalho(int fy, int x) const;
    void guardarFileira(const quint32* fileira, const Faixa* k, const Faixa* fim);
    void escrever(quint32* d, const Faixa& faixa, int desde, int n) const;

    // Trecho [x0, x1) de uma fileira que a camada cobre de opaco, juntando
    // faixas opacas vizinhas: quem fica debaixo só é posto fora deles.
    struct Coberto {
        int x0;
        int x1;
    };
    void fileiraSob(quint32* d, int fy, int dx, int esquerda, int direita, const Coberto* o, const Coberto* oFim,
                    int sx) const;
    // As faixas [k, fim) menos os trechos [o, oFim) (x deles + sx), em 'saida'.
    static void cortar(const Faixa* k, const Faixa* fim, const Coberto* o, const Coberto* oFim, int sx,
                       std::vector<Faixa>& saida);
    // O opaco da fileira y desta camada, ou nada fora dela.
    void opacosDaFileira(int y, const Coberto** o, const Coberto** oFim) const;
    // Cortada sob o opaco de outra: a chave dela e o desvio.
    bool cortadaSob(const CamadaEsparsa* sob, QPoint desvio) const
    {
        return sob ? m_cortada && sob->m_valida && sob->m_chave == m_chaveSob && desvio == m_desvioSob
                   : !m_cortada;
    }

    std::vector<Faixa> m_faixas;
    std::vector<int> m_inicio; // primeira faixa de cada fileira; uma a mais no fim
    std::vector<Coberto> m_opacos;
    std::vector<int> m_inicioOpacos; // o mesmo para m_opacos
    // Por fileira, a cada BALDE_ATALHO pixels, quantas faixas do começo dela
    // acabam antes: pôr um retângulo no meio de uma fileira de muitas faixas
    // (a grade do fundo) não passa por todas as da esquerda dele.
    std::vector<quint16> m_atalhos;
    int m_baldes = 0; // atalhos por fileira
    std::vector<quint32> m_pixels;
    QSize m_tamanho;
    quint64 m_chave = 0;
    bool m_valida = false;
    bool m_cortada = false;
    quint64 m_chaveSob = 0;
    QPoint m_desvioSob;
};

}
