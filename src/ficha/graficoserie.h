#pragma once
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QWidget>

#include "nucleo/avisodecarga.h"
#include "nucleo/seriemetrica.h"
#include "nucleo/tema.h"
#include "nucleo/temaatual.h"

namespace zarn {

// O gráfico de série temporal do sistema: uma ou duas curvas num cartão de
// cantos arredondados, com título, legenda dos últimos valores, grade de
// cinco linhas, tempos relativos ("-8 h" … "agora"), área sob a primeira
// curva, lacunas, marca do ponto mais novo e leitura sob o mouse. Nunca fala
// com o servidor: recebe SerieMetrica e o tema.
//
// Publica o que mostra em propriedades "zarn_*" (título, curvas, teto, cores,
// rótulos; e, a cada montagem do desenho, o título desenhado, o cabeçalho em
// duas linhas, o topo do plot e o texto vazio) para inspeção de fora.
//
// Tudo o que não muda entre dois movimentos do mouse (escala, margens,
// lacunas, traçados e o próprio desenho) fica guardado numa camada pronta; o
// hover só pinta a camada e a leitura por cima. A camada se refaz quando os
// dados, o tema, o tamanho ou a fonte mudam. Valores não finitos não se
// desenham (partem a curva) nem entram na escala.
//
// Enquanto o pedido das séries não volta, o aviso de carga (aviso()) ocupa a
// área do plot e o texto de vazio não se desenha; uma série nova o apaga.
// O cabeçalho nunca sobrepõe textos: a nota de amostras afinadas só fica
// entre o título e a legenda quando cabe ali; senão a legenda e a nota vão
// para a linha de baixo, a nota encurtada ao que sobra.
class GraficoSerie : public QWidget {
    Q_OBJECT
public:
    enum Unidade { Percentual = 0, BitsPorSegundo = 1, Numero = 2 };
    Q_ENUM(Unidade)

    explicit GraficoSerie(QWidget* parent = nullptr);

    void definirTema(const Tema& tema);
    // Uma curva; a segunda some por inteiro, os rótulos ficam como estavam.
    void definirSerie(const SerieMetrica& serie, const QString& titulo, Unidade modo, const QColor& cor);
    void definirParDeSeries(const SerieMetrica& serieA, const QString& rotuloA, const QColor& corA,
                            const SerieMetrica& serieB, const QString& rotuloB, const QColor& corB,
                            const QString& titulo, Unidade modo);
    // Esvazia as duas séries e o título; rótulos, cores e unidade ficam.
    void limpar();

    // O que o desenho usa, aberto para os testes.
    double teto() const;
    double margemEsquerda() const;
    QString formatar(double valor) const;
    QString textoLegenda() const;
    bool legendaEmOutraLinha() const;
    QRectF areaDoPlot() const;
    int pontoNoCursor() const;
    // Texto e caixa da leitura sob o mouse; vazios sem ponto.
    QString textoLeitura() const;
    QRectF caixaDaLeitura() const;
    // Onde ficou cada texto do último desenho (título, legenda, nota, rótulos).
    QList<QRectF> retangulosDeTexto() const { return m_camada.textos; }
    // A nota de série afinada pelo servidor; vazia quando não foi afinada.
    QString textoAmostras() const;

    AvisoDeCarga* aviso() const { return m_aviso; }
    // Alguma das curvas tem valores.
    bool temDados() const { return !m_serieA.valores.isEmpty() || !m_serieB.valores.isEmpty(); }

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void publicarParaBancada();
    void dadosMudaram();
    void montarCamada();
    void desenharCamada(QPainter& p);
    void desenharLeitura(QPainter& p, int indice) const;
    QFont fonte(int px, int peso) const;
    // Escreve e anota o retângulo que o texto ocupou.
    void escrever(QPainter& p, const QRectF& r, int alinhamento, const QString& texto);
    struct Leitura {
        QPointF ponto;
        bool comPonto = false;
        QRectF caixa;
        QString texto;
    };
    Leitura leituraEm(int indice) const;
    // A área do hover num índice: guia, ponto e caixa da leitura.
    QRect regiaoDaLeitura(int indice) const;

    Tema m_tema = TemaAtual::tema();
    SerieMetrica m_serieA;
    QString m_titulo;
    Unidade m_unidade = Numero;
    QColor m_corA = QColor(QStringLiteral("#22c55e"));
    QPointF m_posCursor = QPointF(-1, -1);
    SerieMetrica m_serieB;
    QString m_rotuloA;
    QString m_rotuloB;
    QColor m_corB = QColor(QStringLiteral("#f59e0b"));

    // Derivado dos dados (refeito quando mudam).
    double m_teto = 1;
    double m_limiarA = 0;
    bool m_temposACrescentes = true;

    // A camada pronta e o que valia quando foi montada.
    struct Camada {
        bool valida = false;
        QSize tamanho;
        qreal razao = 1;
        QFont fonte;
        QPixmap imagem;
        double esquerda = 40;
        bool duasLinhas = false;
        QRectF plot;
        QList<QRectF> textos;
    } m_camada;
    AvisoDeCarga* m_aviso = nullptr;
    int m_indiceDesenhado = -1;
};

// Duração como texto: "%1 s" abaixo de 90, "%1 min" abaixo de 5400, senão "%1 h" com uma casa.
QString textoDuracao(double segundos);

}
