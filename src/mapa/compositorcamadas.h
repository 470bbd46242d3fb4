#pragma once
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRegion>
#include <QRectF>
#include <QSize>

#include <functional>
#include <unordered_map>
#include <vector>

#include "mapa/camadaesparsa.h"

class QPainter;

namespace zarn {

class EscritaDireta;

// Os pedaços do quadro do mapa já pintados em pixels do dispositivo e como
// voltam ao quadro. Uma imagem pronta (um cartão, um rótulo, os enlaces de
// um grupo que se move) ou uma camada do tamanho da tela serve enquanto a
// chave (conteúdo, escala e fase subpixel da transformação do pintor) não
// muda; pô-la no quadro dá o mesmo resultado de pintar direto. As camadas
// ficam guardadas só no que tem pixels (CamadaEsparsa) e vão direto nos
// pixels quando o pintor deixa (EscritaDireta); senão, por uma imagem
// inteira remontada uma vez.
class CompositorCamadas {
public:
    // Pinta, nas coordenadas do pintor, o que cabe no retângulo pedido.
    using Desenho = std::function<void(QPainter&)>;

    struct Pronto {
        quint64 chave = 0;
        QImage imagem;
        QPointF posicao; // canto da imagem, em coordenadas lógicas da tela
    };
    // Uma camada do tamanho da tela pronta, guardada só no que tem pixels.
    struct Camada {
        quint64 chave = 0;
        QPointF posicao; // canto, em coordenadas lógicas da tela
        QPoint origem; // o mesmo canto em pixels do dispositivo
        double razao = 1; // pixels do dispositivo por unidade lógica
        bool aoVivo = false; // não coube no teto de memória: pintada a cada quadro
        CamadaEsparsa faixas;
        // A imagem inteira de volta, só quando não dá para escrever direto;
        // serve até a camada ser refeita.
        QImage inteira;
        // Muda (para um valor nunca usado) a cada vez que o conteúdo guardado
        // muda: quem guarda um pedaço dela sabe quando ficou velho.
        quint64 geracao = 0;
    };

    // As camadas de um quadro cortadas numa área pequena da tela (a das
    // decorações que andam): o quadro do tique, todo dentro dela, as põe
    // daqui, com poucos dados juntos na memória, em vez de percorrer as
    // camadas da tela inteira. A primeira vai como os pixels que ela escreve
    // (opaca); as outras, na ordem, só no que têm dentro da área. O quadro
    // sai igual, pixel a pixel, ao de pôr as camadas inteiras.
    class Recorte {
    public:
        // Uma camada pronta do quadro e o canto dela no dispositivo.
        struct Posta {
            const Camada* camada = nullptr;
            QPoint canto;
        };
        // Deixa o recorte pronto para 'area' (pixels do dispositivo) e as
        // camadas dadas, de baixo para cima; a primeira é posta como no
        // quadro, pulando o opaco de 'sobDaPrimeira' (canto 'cantoSob').
        // Refeito só quando a área, os cantos ou a geração de alguma camada
        // mudam. Falso quando não serve: área vazia, ou a primeira deixa
        // pixels não opacos onde a última não cobre de opaco.
        bool preparar(const QRect& area, const std::vector<Posta>& camadas, const Camada* sobDaPrimeira,
                      QPoint cantoSob);
        // Os recortes da escrita cabem todos na área.
        bool cobre(const EscritaDireta& escrita) const;
        // Põe a camada i (na ordem dada a preparar) no quadro.
        void por(const EscritaDireta& escrita, size_t i) const;
        void limpar();
        qint64 bytes() const;

    private:
        quint64 m_chave = 0;
        bool m_valido = false;
        QRect m_area;
        QImage m_primeira;
        std::vector<CamadaEsparsa> m_outras;
    };

    // Imagens de prontos que mudaram de tamanho, guardadas para o próximo
    // pronto refeito com o tamanho delas: um rótulo cuja largura muda troca
    // de imagem sem alocar outra nem abrir outro motor de pintura (a imagem
    // guarda o seu). Tem teto de imagens; passado dele, as que sobram vão fora.
    class Reserva {
    public:
        // Guarda 'imagem' (vazia não conta) para um próximo pedido.
        void guardar(QImage&& imagem);
        // Uma imagem do tamanho e formato dados, guardada ou nova; o conteúdo
        // é o que sobrou (quem pede pinta tudo por cima).
        QImage tomar(const QSize& tamanho, QImage::Format formato);
        int quantas() const { return m_quantas; }
        qint64 bytes() const { return m_bytes; }
        void limpar();

    private:
        static quint64 chave(const QSize& tamanho, QImage::Format formato);
        std::unordered_map<quint64, std::vector<QImage>> m_porTamanho;
        int m_quantas = 0;
        qint64 m_bytes = 0;
    };

    // 'mundo' pela imagem pronta, refeita quando a chave muda; grande demais
    // para guardar (muito perto), direto. 'contagem', quando dada, acompanha
    // os bytes das imagens refeitas; 'reserva', quando dada, troca a imagem
    // que muda de tamanho por uma guardada.
    static void desenharPronto(QPainter& p, Pronto& pronto, quint64 conteudo, const QRectF& mundo,
                               const Desenho& desenho, qint64* contagem = nullptr, Reserva* reserva = nullptr);
    // Deixa a imagem pronta para a transformação atual do pintor; falso
    // quando ela seria grande demais para guardar.
    static bool prepararPronto(QPainter& p, Pronto& pronto, quint64 conteudo, const QRectF& mundo,
                               const Desenho& desenho, qint64* contagem = nullptr, Reserva* reserva = nullptr);
    // Como prepararPronto, mas a imagem parte da de 'base' (pronta agora, para
    // o mesmo 'mundo' e a mesma transformação) em vez do vazio: dá o mesmo que
    // pintar o desenho da base e depois 'desenho', sem pintar a base de novo.
    // Falso, como lá, quando não fica guardada (ou a base não está pronta).
    static bool prepararProntoSobre(QPainter& p, Pronto& pronto, const Pronto& base, quint64 conteudo,
                                    const QRectF& mundo, const Desenho& desenho, qint64* contagem = nullptr,
                                    Reserva* reserva = nullptr);
    // A chave que a imagem pronta de 'mundo' teria com a transformação atual
    // do pintor, sem pintá-la; falso quando ela não ficaria guardada.
    static bool chaveDoPronto(const QPainter& p, quint64 conteudo, const QRectF& mundo, quint64* chave);
    static void pintarPronto(QPainter& p, const Pronto& pronto);

    // Falso quando a camada não fica guardada (grande demais, ou passou de
    // 'teto' bytes, se dado) e é para pintá-la direto.
    // 'sob': a camada que vai por cima desta, já pronta; o que ficar debaixo
    // do opaco dela não é guardado.
    bool prepararCamada(QPainter& p, Camada& camada, quint64 conteudo, const QRectF& mundo, const Desenho& desenho,
                        qint64 teto = -1, const Camada* sob = nullptr);
    // Refaz só 'regiao' (pixels do dispositivo) de uma camada pronta, no lugar
    // e na chave de agora: ali a camada volta ao vazio (ou ao que 'base',
    // pronta no mesmo lugar, tem) e 'desenho' pinta de novo (tudo o que toca
    // a região, inteiro); o resto fica como estava. Falso quando a camada não está pronta
    // assim (prepararCamada a refaz inteira). 'sob' como em prepararCamada.
    // 'opacoMudou', quando dado, diz se o opaco da camada mudou.
    bool remendarCamada(QPainter& p, Camada& camada, quint64 conteudo, const QRectF& mundo, const QRegion& regiao,
                        const Desenho& desenho, const Camada* base = nullptr, const Camada* sob = nullptr,
                        bool* opacoMudou = nullptr);
    // Põe a camada pronta no quadro (o pintor tem a transformação da tela).
    // Com 'sob' (a camada de cima, com o canto em 'cantoSob' no
    // dispositivo), o que o opaco dela cobre nem é posto.
    static void porCamada(QPainter& p, Camada& camada, const EscritaDireta& escrita, const Camada* sob,
                          QPoint cantoSob);
    // Memória do rascunho em que as camadas são pintadas antes de guardadas.
    qint64 bytesRascunho() const { return m_rascunho.sizeInBytes(); }

private:
    // Onde fica e que chave tem a imagem pronta de 'mundo' com a transformação
    // atual do pintor.
    struct LugarPronto {
        QPoint origem; // em pixels do dispositivo
        QSize tamanho;
        double razao = 1;
        quint64 chave = 0;
    };
    static bool lugarPronto(const QPainter& p, quint64 conteudo, const QRectF& mundo, LugarPronto* lugar);
    static void pintarNoLugar(QImage& img, const LugarPronto& lugar, const QPainter& p, const Desenho& desenho,
                              Reserva* reserva = nullptr);
    // 'img' com o tamanho do lugar e o formato dos prontos: a mesma, se já
    // tem; senão uma da reserva (a velha fica nela) ou uma nova.
    static void imagemDoLugar(QImage& img, const QSize& tamanho, Reserva* reserva);
    // O desenho sobre o que a imagem já tem, na transformação do lugar.
    static void pintarPorCima(QImage& img, const LugarPronto& lugar, const QPainter& p, const Desenho& desenho);

    // O rascunho de uma camada do tamanho dado, sobre m_rascunho.
    QImage rascunhoDe(const QSize& tamanho);
    QImage m_rascunho; // sempre o mesmo, sem alocar a cada camada refeita
};

}
