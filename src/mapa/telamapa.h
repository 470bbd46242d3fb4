#pragma once
#include <QCursor>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVarLengthArray>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "mapa/arranjoselecao.h"
#include "mapa/camadadeslizante.h"
#include "mapa/chavedefonte.h"
#include "mapa/compositorcamadas.h"
#include "mapa/desenhoenlace.h"
#include "mapa/gestomapa.h"
#include "mapa/graderemendo.h"
#include "mapa/formasrepetidas.h"
#include "mapa/indiceespacial.h"
#include "mapa/regiaosuja.h"
#include "mapa/textosprontos.h"
#include "mapa/transformacaovista.h"
#include "nucleo/enlace.h"
#include "nucleo/estado.h"
#include "nucleo/mapa.h"
#include "nucleo/no.h"
#include "nucleo/prefsmapa.h"
#include "nucleo/seriemetrica.h"
#include "nucleo/tema.h"

class QSvgRenderer;

namespace zarn {

class EscritaDireta;
class HintMapa;
class Minimapa;

// Como o mapa cabe na miniatura: ponto p do mapa vai a p*escala + deslocamento.
struct TransformacaoMiniatura {
    bool valida = false;
    double escala = 1.0;
    QPointF deslocamento;
};

// Um objeto JSON guardado como texto compacto numa chave das configurações.
// Texto ausente, inválido ou que não seja objeto dá objeto vazio.
QJsonObject lerObjetoSalvo(const char* chave);
void gravarObjetoSalvo(const char* chave, const QJsonObject& obj);

// A tela do mapa: desenha uma rede, os nós sem rede ou a vista de todas as
// redes, com o estado ao vivo. Nunca fala com o servidor: recebe o mapa, o
// estado, o tema, as preferências e os direitos, e responde com sinais.
class TelaMapa : public QWidget {
    Q_OBJECT
public:
    enum ModoEdicao {
        Navegar = 0,
        InserirDispositivo = 1,
        InserirObjeto = 2,
        Ligar = 3,
        Excluir = 4,
        Religar = 5,
    };
    Q_ENUM(ModoEdicao)

    // Códigos de vista: todas as redes; os nós sem rede (qualquer código
    // negativo serve, a janela usa este); um positivo é uma rede.
    // definirVista(VISTA_PADRAO) mostra VISTA_REDES.
    static constexpr int VISTA_REDES = -2;
    static constexpr int VISTA_SEM_REDE = -1;
    static constexpr int VISTA_PADRAO = 0;

    // Consumo de um enlace recebido para o gráfico do hint.
    struct ConsumoHint {
        qint64 recebidoEm = 0;
        QList<double> temposEntrada;
        QList<double> valoresEntrada;
        QList<double> temposSaida;
        QList<double> valoresSaida;
    };

    explicit TelaMapa(QWidget* parent = nullptr);
    ~TelaMapa() override;

    // Direitos de edição vindos da sessão; a janela principal escreve direto.
    bool podeEditarMapa = false;
    bool podeEditarRedes = false;

    // --- conteúdo, vista raiz e estado ao vivo
    void definirTema(const Tema& tema);
    void definirMapa(const Mapa& mapa);
    void definirPrefs(const PrefsMapa& prefs);
    void aplicarEstado(const QHash<QString, Estado>& porNo, const QHash<int, Enlace>& porEnlace);
    int enlacesAnimandoPorTrafego() const;
    bool temEnlaceAnimavelNaVista() const;
    void aplicarPreviaNo(const No& comoFicaria);
    void aplicarPreviaEnlace(const Enlace& comoFicaria);
    void definirVista(int codigo);
    void restaurarOuEnquadrar();
    void definirDireitos(bool criar, bool excluir, const QSet<int>& proprios, bool criarObjeto,
                         const QSet<int>& objetosProprios);

    // Leitura do estado da tela.
    int redeAtual() const { return m_redeAtual; }
    double escala() const { return m_escala; }
    QPointF deslocamento() const { return m_deslocamento; }
    ModoEdicao modoEdicao() const { return m_modo; }
    QString ligarOrigem() const { return m_ligarOrigem; }
    QString religarFica() const { return m_religarFica; }
    bool modoMover() const { return m_modoMover; }
    QStringList selecao() const { return m_selecao; }
    QString escopo() const { return m_escopo; }
    const Mapa& mapa() const { return m_mapa; }
    const Mapa& raiz() const { return m_raiz; }
    const PrefsMapa& prefs() const { return m_prefs; }
    const Tema& tema() const { return m_tema; }
    const QHash<QString, Estado>& estados() const { return m_estados; }
    Minimapa* minimapa() const { return m_minimapa; }
    HintMapa* hint() const { return m_hint; }
    int hintEnlace() const { return m_hintEnlace; }

    // --- pintura
    QColor corDoNo(const No& no) const;
    QColor corDoEnlace(const Enlace& enlace) const;
    QSvgRenderer* icone(const QString& nome);
    // Fundo do mapa: a cor das preferências, senão a do tema.
    QColor corDeFundo() const;
    QPainterPath caminhoForma(const No& no, const QRectF& r) const;

    // --- navegação e vista guardada
    QRectF extensaoDaVista() const;
    QRectF extensaoDoMapa() const;
    void enquadrar();
    void aproximar(double fator);
    void aplicarCentro(const QPointF& centro, double escala);
    void agendarSalvarVista();
    void gravarVistaAgendada();
    bool restaurarVistaSalva(int rede);
    void esquecerVistaSalva();
    void reajustar();
    void definirEscopoVista(const QString& chave);
    void carregarPreferenciaMover();
    void aplicarCursor(Qt::CursorShape forma);
    void lembrarVistaAberta(int codigo);
    int vistaLembrada(int padrao) const;

    // --- minimapa
    TransformacaoMiniatura transformacaoMiniatura(const QSize& tamanho) const;
    void desenharMiniatura(QPainter& p, const QSize& tamanho) const;
    void navegarPeloMinimapa(const QPointF& ponto);
    void fimDoArrastoNoMinimapa();
    qint64 assinaturaMiniatura() const;
    bool minimapaVisivel() const;
    void definirMinimapaVisivel(bool visivel);
    void gravarCampoMinimapa(const QString& campo, const QJsonValue& valor);
    void gravarPosicaoMinimapa(const QPoint& pos);
    void esquecerPosicaoMinimapa();
    void carregarPreferenciaMinimapa();

    // --- entrada e modos de edição
    void definirModoEdicao(ModoEdicao modo, const QString& chaveInicial);
    void definirModoReligar(const QString& fica, const QString& nomeQueSai);
    void definirModoMover(bool ligado);
    const No* noSobCursor(const QPointF& mundo) const;
    const Enlace* enlaceSobCursor(const QPointF& mundo) const;
    bool tratarCliqueDeModo(const QPointF& mundo);
    QCursor cursorDoModo();
    bool podeMover(const No& no) const;

    // --- seleção e arranjo
    bool limparSelecao();
    void definirSelecao(const QStringList& chaves);
    void alternarSelecao(const QString& chave);
    QStringList selecionados() const;
    int quantidadeNaVista() const;
    void selecionarTudo();
    QStringList nosNoRetangulo(const QRectF& r) const;
    void moverSelecao(double dx, double dy);
    void gravarPosicoes(const QStringList& chaves);
    void alinharSelecao(const QString& como);
    void distribuirSelecao(bool horizontal);
    void organizarEmGrade();

    // --- hint
    void atualizarHint(const QPointF& pontoNaTela);
    QString statusAgregadoDaRede(int rede, int* quantidade) const;
    void entregarConsumoHint(int codigo, const SerieMetrica& entrada, const SerieMetrica& saida);

    // Memória das camadas prontas do quadro (de repouso e dos gestos), sem os
    // cartões e rótulos prontos de cada item.
    qint64 memoriaDasCamadas() const;

    // Para testes e benches: o relógio da animação parado em 'ms' (negativo:
    // o relógio de verdade), para dois quadros saírem no mesmo instante.
    void fixarRelogioAnimacao(double ms) { m_relogioFixo = ms; }

    // O que um passo do arrasto de nós suja, na tela: os nós que se movem
    // (com os contornos) e os enlaces presos a eles com tudo o que um enlace
    // pinta em volta, no lugar de agora. O passo pede a união disto antes e
    // depois de mover. Fora de um arrasto já pintado, a tela toda.
    QRect retanguloDoArrasto() const;

signals:
    void noAberto(zarn::No no);
    void enlaceAberto(zarn::Enlace enlace);
    void noMovido(int codigo, bool ehObjeto, int x, int y);
    void modoEdicaoMudou(zarn::TelaMapa::ModoEdicao modo);
    void insercaoPedida(bool objeto, QPointF mundo);
    void ligacaoPedida(zarn::No a, zarn::No b);
    void exclusaoNoPedida(zarn::No no);
    void exclusaoEnlacePedida(zarn::Enlace enlace);
    void religacaoPedida(zarn::No novoDestino);
    void redeMovida(int codigo, int x, int y);
    void redeAberta(int redeCodigo);
    void aviso(QString texto);
    void menuNoPedido(zarn::No no, QPoint posicaoTela);
    void menuEnlacePedido(zarn::Enlace enlace, QPoint posicaoTela);
    void menuFundoPedido(QPointF mundo, QPoint posicaoTela);
    void menuSelecaoPedido(zarn::No noClicado, int quantidade, QPoint posicaoTela);
    void selecaoMudou(int quantidade);
    void minimapaMudou(bool visivel);
    void exclusaoPedida(QStringList chaves);
    void consumoHintPedido(int enlaceCodigo);

protected:
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void wheelEvent(QWheelEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;
    void leaveEvent(QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;

private:
    struct ChaveElisao {
        QString texto;
        int pixel = 0;
        int peso = 0;
        int largura = 0;
        bool operator==(const ChaveElisao& o) const
        {
            return pixel == o.pixel && peso == o.peso && largura == o.largura && texto == o.texto;
        }
    };
    friend size_t qHash(const ChaveElisao& c, size_t semente)
    {
        return qHashMulti(semente, c.texto, c.pixel, c.peso, c.largura);
    }

    const Mapa& mapaDaVista() const;
    Mapa& mapaDaVistaMut();
    bool noNaVista(const No& no) const;
    bool enlaceNaVista(const Enlace& enlace, const No** a, const No** b) const;
    // Escala e deslocamento como um valor, para as contas da vista.
    TransformacaoVista transformacao() const;
    void aplicarTransformacao(const TransformacaoVista& t);
    QPointF paraMundo(const QPointF& ponto) const;
    QRectF retanguloVisivel() const;
    void invalidarMembros();
    void invalidarGrade();
    // Os membros e a grade da vista atual (o índice vive em m_indice).
    const MembrosDaVista& membros() const;
    const MembrosDaVista& grade() const;
    void candidatos(const QRectF& r, std::vector<int>& nos, std::vector<int>& enlaces) const;
    QString elidido(const QFont& fonte, const QString& texto, double largura) const;

    void reconstruirRaiz();
    void atualizarCoresRaiz();
    void tickAnimacao();
    void retomarAnimacao();
    void gravarSelecaoAgendada();
    // Arranjos da seleção: o direito da vista, as caixas das chaves e a
    // aplicação das posições novas, com o relato na ordem do arranjo.
    bool podeArranjar() const;
    std::vector<arranjo::Item> itensDoArranjo(const QStringList& chaves) const;
    void aplicarArranjo(const QStringList& chaves, const arranjo::Resultado& resultado);
    void descarregarEmpurroPendente();
    void tratarRestauracaoPendente();
    void abrirRede(const No& no);

    // A grade e o limite do mapa que caem em 'onde' (unidades do mapa, pode
    // passar da tela): as faixas do pan pedem só um filete, e o resto nem é
    // riscado.
    void desenharGrade(QPainter& p, const QRectF& onde);
    void desenharLimiteDoMapa(QPainter& p, const QRectF& onde);
    void desenharEnlace(QPainter& p, const Enlace& enlace);
    void desenharEnlace(QPainter& p, const Enlace& enlace, const No& a, const No& b);
    void desenharNo(QPainter& p, const No& no);
    void desenharNoSoImagem(QPainter& p, const No& no, QSvgRenderer* renderizador);
    void desenharTextosCartao(QPainter& p, const No& no, double k, double xEsquerda,
                              double xDireita);
    void desenharTextosCartaoV(QPainter& p, const No& no, double k, double x, double largura,
                               double topo, double altura);

    using Pronto = CompositorCamadas::Pronto;
    using Camada = CompositorCamadas::Camada;
    void desenharRotuloEnlace(QPainter& p, const Enlace& enlace, const QPointF& meio);
    // O rótulo do enlace 'codigo' pela imagem pronta dele, feita do fundo
    // pronto (refeito só quando a caixa muda) com os textos por cima.
    void desenharRotuloPronto(QPainter& p, int codigo, const QRectF& caixa, quint64 textos,
                              const CompositorCamadas::Desenho& fundo, const CompositorCamadas::Desenho& escrita);
    // 'textos', quando dado, recebe o hash dos textos do rótulo.
    QRectF caixaRotuloEnlace(const QFont& base, const Enlace& enlace, const QPointF& meio,
                             quint64* textos = nullptr) const;
    double larguraRotulo(const QFont& fonte, const QString& t1, const QString& t2) const;
    // Os dois textos do rótulo de tráfego; só dependem do tráfego, e os do
    // último tráfego de cada enlace ficam guardados (o remendo e a pintura
    // pedem os mesmos).
    void textosRotulo(const Enlace& enlace, QString* t1, QString* t2) const;
    // 'cor': a de corDoEnlace, quando quem chama já a tem.
    void desenharEnlaceFixo(QPainter& p, const Enlace& enlace, const No& a, const No& b, const QColor* cor = nullptr);
    // A decoração animada de cada tipo de enlace.
    enum class Animacao : quint8 { Nenhuma, Ondas, Corrente, Corrente100, Pulsos };
    static Animacao animacaoDoTipo(const QString& tipo);
    void desenharEnlaceAnimado(QPainter& p, const Enlace& enlace, const No& a, const No& b,
                               const Cobertura* cobertura, const QColor* corPronta = nullptr);
    void desenharEnlaceAnimado(QPainter& p, const Enlace& enlace, const No& a, const No& b,
                               const Cobertura* cobertura, const QColor* corPronta, Animacao animacao);
    bool cartaoOpaco(const No& no, QRectF* interno) const;

    // Os enlaces do quadro em camadas: as partes que não mudam com o relógio
    // (traços, pratos, rótulos) ficam prontas em imagens e as animadas são
    // pintadas entre elas a cada quadro. Cada pedaço vai para a camada mais
    // baixa que mantém a ordem de tudo que se sobrepõe a ele no quadro, então
    // o resultado é o mesmo de pintar enlace por enlace.
    enum ParteEnlace : quint8 { ParteFixa, ParteAnimada, ParteRotulo };
    struct PedacoEnlace {
        int k = 0; // posição em membros().enlaces
        ParteEnlace parte = ParteFixa;
        int nivel = 0;
        QRectF caixa; // onde pode pintar, em unidades do mapa
        int cobertura = -1;
        // O que o estado ao vivo muda no desenho de uma parte fixa ou de um
        // rótulo (a cor e se anima; os textos): o remendo compara.
        quint64 aspecto = 0;
        // Onde o pedaço conta para o nível: a caixa, ou, num rótulo, a do
        // maior texto de tráfego, para o tráfego novo não mudar os níveis.
        QRectF envoltorio;
        QColor cor; // do enlace, para as partes fixas e animadas
        Animacao animacao = Animacao::Nenhuma; // das partes animadas
        // Das partes animadas: ms até a decoração andar um pixel do
        // dispositivo (0: muda a todo quadro) e o relógio do último quadro
        // depois do qual tudo o que ela deixou na tela cabe nas caixas daquele
        // instante (negativo: não se sabe; vale a caixa inteira).
        double msPorPixel = 0;
        double pintadoEm = -1;
        // O último tique a pediu inteira (onde estava e onde está) na região dele.
        bool pedidaNoTique = false;
        // O trecho da decoração (unidades do mapa), a largura da corrente e o
        // nível, para saber por onde ela passa num instante.
        QPointF p0;
        QPointF p1;
        double largura = 0;
        NivelAnim nivelAnim;
    };
    // O que a cor de um enlace vê de uma ponta (o nó achado na vista por
    // Enlace::origem ou Enlace::destino): ponta que falta, objeto ou status
    // que não é "online" nem "offline" contam como sem status.
    enum class StatusPonta : quint8 { SemStatus, Online, Offline };
    StatusPonta statusDaPonta(const No* no) const;
    // Falso quando a cor do enlace não depende das pontas (cor própria, cabo).
    bool corVemDasPontas(const Enlace& enlace) const;
    // corDoEnlace com o status das pontas já achado.
    QColor corDoEnlaceEntre(const Enlace& enlace, StatusPonta a, StatusPonta b) const;
    // O aspecto de uma parte fixa: do estado ela só vê a cor e se o enlace
    // anima (ondas e luzes paradas).
    static quint64 aspectoDaParteFixa(const QColor& cor, bool ligado) { return qHashMulti(0, cor.rgba(), ligado); }
    struct CamadasEnlaces {
        bool valida = false;
        quint64 chave = 0;
        std::vector<PedacoEnlace> pedacos;
        std::vector<std::vector<int>> porNivel;
        std::vector<Cobertura> coberturas;
        std::vector<Camada> fixas; // níveis fixos acima do primeiro
        // A área (unidades do mapa) em que cada nível fixo foi feito: o
        // remendo a mantém enquanto os pedaços couberem nela.
        std::vector<QRectF> areasFixas;
        QHash<int, QRectF> opacos; // os cartões opacos da vista, por índice de nó
    };
    void montarCamadasEnlaces(const QTransform& paraDispositivo, const QSize& dispositivo, quint64 chave);
    // Os pedaços, os níveis e as coberturas de 'c' para a vista e o estado de
    // agora. Com 'niveisDe' (os de antes, na mesma vista), cada pedaço fica
    // no nível que tinha, sem refazer a grade dos níveis: vale se os pedaços
    // e os cartões opacos são os de antes, com as mesmas caixas; senão, falso.
    bool montarPedacos(CamadasEnlaces& c, const QTransform& paraDispositivo, const QSize& dispositivo,
                       const CamadasEnlaces* niveisDe = nullptr) const;

    // O estado ao vivo muda o aspecto de poucos nós e enlaces: as camadas
    // guardadas são remendadas só onde eles caem, sem refazê-las
    // (telamaparemendo.cpp). O que mudou desde a última pintura delas:
    struct RemendoDeEstado {
        QSet<QString> nos; // chaves dos nós de estado novo
        bool enlaces = false; // algum enlace de tráfego novo
        bool pendente() const { return enlaces || !nos.isEmpty(); }
        void limpar()
        {
            nos.clear();
            enlaces = false;
        }
    };
    // Onde remendar, em pixels do dispositivo: a camada de nós e cada nível
    // fixo dos enlaces (o 0 é o da camada de baixo).
    struct RegioesDoRemendo {
        bool ativo = false;
        GradeRemendo nos;
        std::vector<GradeRemendo> niveis;
    };
    // Anota os nós cujo estado muda com 'porNo' (antes de ele virar o
    // estado); falso quando nada muda na tela, nem o tráfego.
    bool anotarEstadoNovo(const QHash<QString, Estado>& porNo, bool trafegoMudou);
    // Refaz os pedaços dos enlaces no estado de agora e diz onde as camadas
    // mudam: os pedaços dos enlaces e nós que mudaram, e os que trocaram de
    // nível ou de caixa.
    void remendarPedacos(const QTransform& paraDispositivo, const QSize& dispositivo, RegioesDoRemendo* regioes);
    // Os pedaços de 'c' no estado de agora sem refazer a lista: vale quando
    // o estado só muda cores e textos (as caixas das partes fixas e
    // animadas, os envoltórios dos rótulos e os cartões opacos ficam);
    // senão, falso e 'novos' não serve.
    bool renovarPedacos(const CamadasEnlaces& c, std::vector<PedacoEnlace>& novos) const;
    // A área da camada do nível fixo 'i' para os pedaços que cobrem 'agora'
    // (já cortada à vista): a de quando as camadas foram feitas, enquanto
    // couber, para um remendo não refazer a camada inteira porque um rótulo
    // na borda cresceu.
    QRectF areaDoNivelFixo(size_t i, const QRectF& agora);
    // A caixa do rótulo de tráfego com a largura do maior texto que o
    // tráfego dá (ou a dele, se maior), centrada no mesmo meio.
    QRectF envoltorioDoRotulo(const QFont& base, const QRectF& caixa) const;
    void desenharPedaco(QPainter& p, const PedacoEnlace& pedaco);
    quint64 chaveDoNo(const No& no) const;

    // --- quadros durante os gestos (telamapagesto.cpp)
    // Arrastando a vista, os nós ou girando a roda, o quadro sai de duas
    // camadas deslizantes (fundo com os enlaces fixos; nós) sem o que se
    // move, com as decorações animadas e o que se move pintados por cima.
    bool pintaPeloGesto() const;
    void pintarGesto(QPainter& p);
    void desenharFixaDoGesto(QPainter& q, const QRectF& area);
    void desenharNosDoGesto(QPainter& q, const QRectF& area);
    void desenharInternosDoGesto(QPainter& p, const QRectF& visivel, const EscritaDireta& escrita);
    void desenharRotuloMovel(QPainter& p, const Enlace& enlace, const EnlaceDaVista& ev);
    void prepararMoveisDoGesto();
    // As camadas do arrasto prontas para o pintor; falso quando não dá para
    // guardá-las ou escrevê-las direto (vão as deslizantes). 'cantoNos': o
    // canto da camada de nós no dispositivo.
    bool prepararCamadasDoArrasto(QPainter& p, quint64 conteudo, QPoint* cantoNos);
    void esquecerCamadasDoArrasto();
    // O nó de índice i, que se move, no lugar de onde partiu.
    No noNaPartida(int i) const;
    // Quanto os nós que se movem andaram desde o começo do arrasto: todos
    // andam o mesmo passo (arranjo::passoDoGrupo).
    QPointF desvioDoArrasto() const;
    // cartaoOpaco do nó de índice i durante o arrasto, no lugar de agora.
    bool opacoNoGesto(int i, QRectF* interno);
    void prepararAnimadosDoGesto();
    void iniciarRoda();
    void encerrarRoda();
    void pintarRoda(QPainter& p, quint64 conteudo);
    void desenharAnimadosDoGesto(QPainter& p, const QRectF& visivel);
    // O retângulo do mapa que a pintura em curso pode mudar: o visível
    // cortado pelo recorte do sistema (a região pedida).
    QRectF visivelNaPintura(const QPainter& p) const;
    // O que o tique da animação precisa repintar para o quadro do instante
    // 'agora': na tela, as caixas das decorações animadas que mudariam desde
    // que foram pintadas, onde estavam e onde estarão.
    QRegion regiaoAnimada(double agora);
    // O relógio da animação (ms), o de verdade ou o fixo dos testes.
    double relogioAnimacao() const;
    // A caixa na tela que uma parte animada pode pintar.
    QRect caixaNaTela(const PedacoEnlace& pedaco) const;
    // Um retângulo do mapa na tela, com a margem do antialiasing.
    QRect naTela(const QRectF& mundo) const;
    // As caixas, na tela, por onde a decoração de uma parte animada passa
    // entre os instantes t0 e t1; falso quando ela não anda por partes (as
    // ondas do rádio pulsam inteiras) e vale a caixa toda.
    bool caixasAndadas(const PedacoEnlace& pedaco, double t0, double t1, CaixasSujas* saida) const;
    // Depois de um quadro pintado em 'regiao' no instante 'agora': se tudo o
    // que a parte deixou na tela agora cabe nas caixas de 'agora'.
    void anotarQuadro(PedacoEnlace& pedaco, const QRegion& regiao, double agora) const;
    // A corrente do cabo e os pulsos da fibra: andam por partes, com caixas
    // menores que a do enlace.
    static bool andaPorPartes(Animacao animacao);
    // Largura da corrente desenhada num cabo.
    static double larguraDaCorrente(Animacao animacao, bool monitorar);
    // Seleção e banda de seleção, por cima de tudo; o pintor vem na tela.
    // 'semOsQueAndam': arrastando, os contornos dos nós que se movem vêm com
    // eles (desenharGrupoDoArrasto).
    void desenharSobreposicoes(QPainter& p, bool semOsQueAndam = false);
    // O contorno de um nó selecionado, em pixels da tela fora da caixa dele.
    static constexpr double FOLGA_CONTORNO_SELECAO = 4;
    QPen canetaDaSelecao() const;
    QRectF contornoDeSelecao(const No& no) const;
    void desenharGrupoDoArrasto(QPainter& p, quint64 conteudo, const EscritaDireta& escrita);
    // Onde a decoração animada de um enlace pode pintar (unidades do mapa);
    // falso quando ela não aparece.
    bool caixaAnimada(const Enlace& enlace, const No& na, const No& nb, Animacao animacao, QRectF* caixa,
                      QPointF* p0 = nullptr, QPointF* p1 = nullptr, double* alcance = nullptr) const;

    void montarHintNo(const No& no, const QPointF& pontoNaTela);
    void montarHintEnlace(const Enlace& enlace, const QPointF& pontoNaTela);

    Mapa m_mapa;
    Mapa m_raiz;
    Tema m_tema;
    QHash<QString, Estado> m_estados;
    int m_redeAtual = VISTA_REDES;
    bool m_podeCriar = false;
    bool m_podeExcluir = false;
    QSet<int> m_proprios;
    bool m_podeCriarObjeto = false;
    QSet<int> m_objetosProprios;
    bool m_mapaCarregado = false;
    double m_escala = 1.0;
    QPointF m_deslocamento;
    QSize m_ultimoTamanho{-1, -1};
    QString m_escopo;
    bool m_vistaDefinida = false;
    bool m_restauracaoPendente = false;
    QTimer m_timerVista;
    bool m_gravacaoPendente = false;
    int m_gravacaoRede = 0;
    double m_gravacaoEscala = 1.0;
    QPointF m_gravacaoCentro;
    QSize m_gravacaoTamanho{-1, -1};
    QSet<QString> m_chavesConhecidas;
    bool m_ignorarSoltura = false;
    EstadoGesto m_gesto;
    QPointF m_pontoPressionado;
    QString m_redePressionada;
    bool m_ignorarDuploClique = false;
    QStringList m_selecao;
    bool m_modoMover = false;
    ModoEdicao m_modo = Navegar;
    QString m_ligarOrigem;
    QString m_religarFica;
    QString m_religarNomeQueSai;
    QCursor m_cursorModo;
    ModoEdicao m_cursorModoModo = Navegar; // de qual modo é m_cursorModo
    double m_cursorModoRazao = -1.0;
    bool m_espacoPressionado = false;
    PrefsMapa m_prefs;
    QTimer m_timerAnimacao;
    QTimer m_timerGravarSelecao;
    QElapsedTimer m_relogioAnimacao;
    QHash<QString, std::shared_ptr<QSvgRenderer>> m_icones;
    Minimapa* m_minimapa = nullptr;
    HintMapa* m_hint = nullptr;
    int m_hintEnlace = -1;
    QHash<int, ConsumoHint> m_consumoGuardado;
    QHash<int, qint64> m_consumoPedido;

    // Nós empurrados pelo teclado que ainda não foram informados, com a vista
    // em que foram empurrados.
    QStringList m_empurrados;
    int m_empurradosRede = VISTA_REDES;
    mutable IndiceEspacial m_indice;
    mutable QHash<ChaveElisao, QString> m_cacheElisao;
    mutable QHash<quint64, double> m_largurasRotulo;
    struct TextosDoRotulo {
        double entrada = 0;
        double saida = 0;
        QString t1;
        QString t2;
    };
    mutable QHash<int, TextosDoRotulo> m_textosRotulo; // por código do enlace
    mutable ChaveDeFonte m_chaveFonteRotulo;
    ChaveDeFonte m_chaveFonteQuadro;
    QHash<QString, Pronto> m_nosProntos;
    QHash<int, Pronto> m_rotulosProntos;
    // A modelagem dos textos de cartões e rótulos, que não muda com a escala.
    TextosProntos m_textosProntos;
    // Os corpos de cartão já pintados, para os iguais saírem copiados.
    FormasRepetidas m_formasRepetidas;
    qint64 m_bytesItens = 0; // das imagens em m_nosProntos e m_rotulosProntos
    // O fundo de cada rótulo de tráfego pronto (a caixa arredondada, sem os
    // textos): com a mesma caixa, o tráfego novo só escreve os textos de novo.
    QHash<int, Pronto> m_fundosRotulo;
    qint64 m_bytesFundosRotulo = 0;
    // As imagens dos rótulos que mudaram de largura, para os próximos.
    CompositorCamadas::Reserva m_reservaRotulos;
    Camada m_camadaFundo;
    // O fundo, a grade e o limite do mapa, de que a camada de baixo parte.
    Camada m_camadaGrade;
    // Todos os nós da vista numa camada só (ficam acima de todos os enlaces,
    // então a ordem do quadro não muda); a versão sobe a cada mudança.
    Camada m_camadaNos;
    CompositorCamadas m_compositor;
    // As camadas cortadas na área das decorações que andam, de onde sai o
    // quadro do tique.
    CompositorCamadas::Recorte m_recorteTique;
    CamadasEnlaces m_camadas;
    quint64 m_versaoNos = 0;
    // Sobe com tudo o que muda as camadas do repouso, menos o estado ao vivo,
    // que as remenda (m_remendo).
    quint64 m_versaoCamadas = 0;
    RemendoDeEstado m_remendo;
    // A extensão dos nós da vista, guardada para a versão dos nós em que foi
    // medida: todo quadro a pergunta e medir percorre todos os nós.
    mutable QRectF m_extensaoVista;
    mutable quint64 m_versaoExtensao = ~quint64(0);
    quint64 m_chaveFonte = 0;
    // As cores dos nós para a assinatura da miniatura, da versão dada.
    mutable std::vector<QRgb> m_coresMiniatura;
    mutable quint64 m_versaoCoresMiniatura = ~quint64(0);

    // Os quadros dos gestos. As camadas guardam uma margem além da tela
    // (pixels do dispositivo): o pan pinta uma faixa larga a cada tantos
    // passos em vez de uma fina a cada passo.
    static constexpr int MARGEM_DO_PAN = 32;
    CamadaDeslizante m_gestoFixa{MARGEM_DO_PAN};
    CamadaDeslizante m_gestoNos{MARGEM_DO_PAN};
    // Arrastando nós a vista fica parada: as mesmas duas camadas, guardadas
    // como as do repouso (só o que tem pixels, o fundo sem o que os cartões
    // cobrem), em vez das deslizantes. Soltas quando o gesto acaba.
    Camada m_arrastoFixa;
    Camada m_arrastoNos;
    Camada m_arrastoGrupo; // os nós que se movem e os contornos deles
    Camada m_arrastoInternos; // os enlaces de pontas que andam juntas
    // Os nós que o arrasto move (índices no mapa da vista) e os enlaces
    // presos a eles (posições em membros().enlaces); 'geracao' muda a cada
    // arrasto, para as camadas sem eles serem refeitas.
    struct MoveisDoGesto {
        bool validos = false;
        quint64 geracao = 0;
        std::vector<char> movel; // por índice de nó
        std::vector<int> nos;
        std::vector<QPointF> partida; // por índice de nó, onde cada um estava quando o arrasto começou
        QRectF caixaGrupo; // os nós que se movem e os contornos deles, no lugar de partida
        std::vector<int> enlaces; // presos a um nó que se move e a um parado
        std::vector<QColor> cores; // corDoEnlace de cada um deles, na versão versaoCores
        quint64 versaoCores = 0;
        // Os enlaces com as duas pontas andando se movem inteiros, como os
        // nós: saem de uma camada só (m_arrastoInternos), pintada no lugar de partida.
        std::vector<int> internos;
        QRectF caixaInternos; // no lugar de partida, em unidades do mapa
        // O cartão opaco de cada nó (cartaoOpaco, com o nó no lugar de
        // partida), guardado na primeira vez que é pedido: a cobertura dos
        // enlaces que se movem é refeita a cada quadro. Vale para uma versão
        // do conteúdo (a cor do estado decide se o cartão é opaco).
        std::vector<QRectF> opacos; // vazio: não é opaco
        std::vector<char> opacoSabido;
        quint64 versaoOpacos = 0;
    };
    MoveisDoGesto m_moveis;
    // As decorações animadas da vista inteira (não só da parte visível: a
    // vista anda durante o gesto), refeitas quando o conteúdo muda.
    struct AnimadoDoGesto {
        int k = 0;
        Animacao animacao = Animacao::Nenhuma;
        QRectF caixa;
        QColor cor;
        bool movel = false;
        Cobertura cobertura;
    };
    std::vector<AnimadoDoGesto> m_animados;
    quint64 m_chaveAnimados = 0;
    bool m_animadosValidos = false;
    QTimer m_timerRoda;
    // O primeiro quadro da roda, na vista em que foi pintado; posto em escala
    // até a roda parar.
    struct QuadroDaRoda {
        QImage imagem; // a tela com a margem do pan em volta
        bool valido = false;
        quint64 conteudo = 0;
        double escala = 0;
        QPointF deslocamento;
    };
    QuadroDaRoda m_quadroDaRoda;
    // Os passos do arrasto no minimapa em curso: do segundo em diante (o
    // primeiro é o clique, que leva a vista exata ao ponto), a vista anda
    // por pixels inteiros e o quadro sai das camadas do pan.
    int m_passosNoMinimapa = 0;
    // Um quadro da animação já pedido e ainda não pintado: o tique não pede outro.
    bool m_quadroAnimadoPedido = false;
    // O relógio do quadro em pintura (negativo fora dela): todos os enlaces
    // do quadro andam com o mesmo instante, o que as caixas do tique contam.
    double m_faseDoQuadro = -1;
    // O instante do quadro que o tique pediu (negativo: nenhum): a região
    // pedida cobre as decorações nele, então o quadro sai nele.
    double m_faseDoTique = -1;
    // A região que ele pediu, e para quais camadas dos enlaces (a chave).
    QRegion m_regiaoDoTique;
    quint64 m_chaveDoTique = 0;
    double m_relogioFixo = -1;
};

}
