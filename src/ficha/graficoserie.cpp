/*
 * Draws one or two time series as a line chart with grid, legend and a reading under the mouse.
 * New data pass through dadosMudaram, which derives the scale and invalidates a cached layer; the
 * next paint rebuilds that layer as a pixmap and draws the reading over it, so moving the mouse
 * does not redraw the curves. Anything that changes what the layer shows, including the theme and
 * the phase of the load notice, must clear m_camada.valida. Both curves share one vertical scale,
 * but the reading, the gap threshold and the time labels follow series A.
 */
#include "ficha/graficoserie.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ficha/tracadografico.h"
#include "nucleo/auxiliares.h"

namespace zarn {

namespace {

constexpr int ALTURA_MINIMA = 150;
constexpr double TETO_PERCENTUAL = 100;
constexpr double FOLGA_TETO = 1.15;
constexpr double MARGEM_MIN = 40;
constexpr double MARGEM_MAX = 120;
constexpr double MARGEM_DIREITA = 12;
constexpr double MARGEM_BAIXO = 22;
constexpr double LARGURA_MINIMA_PLOT = 10;
constexpr double TOPO_UMA_LINHA = 26;
constexpr double TOPO_DUAS_LINHAS = 42;
constexpr double FOLGA_HOVER = 4;
constexpr double OPACIDADE_GRADE = 0.55;
constexpr double OPACIDADE_AREA = 0.16;
constexpr double LARGURA_CURVA = 1.8;
constexpr double RAIO_MARCA = 3.2;
constexpr double RAIO_PONTO_SOLTO = 2;
constexpr double RAIO_HOVER = 3.5;
constexpr int LINHAS_GRADE = 4;
constexpr int LARGURA_ROTULO_TEMPO = 90;
// Vão entre o título, a nota de amostras e a legenda numa linha.
constexpr double VAO_CABECALHO = 16;

// Pontos por pedaço de linha (com o de emenda repetido).
constexpr qsizetype PONTOS_POR_PEDACO = 16;

// Traça a linha em pedaços curtos que se emendam num ponto comum. O traço
// largo de uma linha de milhares de pontos custa muito mais que a soma dos
// pedaços (o contorno inteiro cruza cada linha de varredura muitas vezes);
// com caneta opaca a emenda não se vê. Caneta translúcida escureceria as
// emendas: aí vai a linha inteira.
void tracar(QPainter& p, const QPolygonF& linha)
{
    if (p.pen().color().alpha() < 255 || linha.size() <= PONTOS_POR_PEDACO) {
        p.drawPolyline(linha);
        return;
    }
    // Advancing one point less than the piece length repeats the joining point: 31 points give 0
    // to 15 and 15 to 30. The i + 1 test avoids a last piece of a single point.
    for (qsizetype i = 0; i + 1 < linha.size(); i += PONTOS_POR_PEDACO - 1) {
        const qsizetype n = std::min(PONTOS_POR_PEDACO, linha.size() - i);
        p.drawPolyline(linha.constData() + i, int(n));
    }
}

bool temValores(const SerieMetrica& s)
{
    return !s.valores.isEmpty();
}

// O maior valor finito; 0 quando não há nenhum.
double maximoFinito(const SerieMetrica& s)
{
    bool achou = false;
    double m = 0;
    for (double v : s.valores) {
        // The achou flag lets the first finite value replace the initial 0, so a series with only
        // negative values returns its real maximum.
        if (std::isfinite(v) && (!achou || v > m)) {
            m = v;
            achou = true;
        }
    }
    return m;
}

// O último valor da série; 0 quando não tem.
double ultimoValor(const SerieMetrica& s)
{
    return s.valores.isEmpty() ? 0 : s.valores.last();
}

// Tempo do índice i; 0 quando a lista de tempos é mais curta que a de valores.
double tempoEm(const SerieMetrica& s, qsizetype i)
{
    return i < s.tempos.size() ? s.tempos.at(i) : 0;
}

}

// The unit is chosen before rounding: 89 gives "89 s", 90 gives "2 min" (1.5 rounded up) and 5400
// gives "1.5 h".
QString textoDuracao(double segundos)
{
    if (segundos < 90)
        return QStringLiteral("%1 s").arg(std::llround(segundos));
    if (segundos < 5400)
        return QStringLiteral("%1 min").arg(std::llround(segundos / 60));
    return QStringLiteral("%1 h").arg(QString::number(segundos / 3600, 'f', 1));
}

GraficoSerie::GraficoSerie(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is pressed, and the reading would
    // not follow a plain hover.
    setMouseTracking(true);
    setMinimumHeight(ALTURA_MINIMA);
    m_aviso = new AvisoDeCarga(this, m_tema);
    // Passed as a function rather than a fixed rectangle, because the plot area changes with the
    // widget's size, the title, the legend and the scale.
    m_aviso->definirArea([this] { return areaDoPlot().toAlignedRect(); });
    // Sem aviso o plot vazio diz "Sem dados"; com ele, não: a camada se refaz.
    connect(m_aviso, &AvisoDeCarga::faseMudou, this, [this] {
        m_camada.valida = false;
        update();
    });
    // Fills the derived values and the published properties once, so they exist before any series
    // arrives.
    dadosMudaram();
}

void GraficoSerie::definirTema(const Tema& tema)
{
    m_tema = tema;
    m_aviso->definirTema(tema);
    // Theme colours are baked into the pixmap, so a repaint without this would show the old ones.
    m_camada.valida = false;
    update();
}

void GraficoSerie::definirSerie(const SerieMetrica& serie, const QString& titulo, Unidade modo, const QColor& cor)
{
    m_serieA = serie;
    m_titulo = titulo;
    m_unidade = modo;
    m_corA = cor;
    // Drops the second curve left by an earlier definirParDeSeries; otherwise it would still be
    // drawn and would count towards the scale.
    m_serieB = SerieMetrica();
    dadosMudaram();
    m_aviso->pronto();
}

void GraficoSerie::definirParDeSeries(const SerieMetrica& serieA, const QString& rotuloA, const QColor& corA,
                                      const SerieMetrica& serieB, const QString& rotuloB, const QColor& corB,
                                      const QString& titulo, Unidade modo)
{
    m_serieA = serieA;
    m_rotuloA = rotuloA;
    m_corA = corA;
    m_serieB = serieB;
    m_rotuloB = rotuloB;
    m_corB = corB;
    m_titulo = titulo;
    m_unidade = modo;
    dadosMudaram();
    m_aviso->pronto();
}

// Unlike the two setters it does not touch the load notice, so whether the emptied chart writes
// its "no data" text depends on the notice's current phase. Unit and colours stay as they were.
void GraficoSerie::limpar()
{
    m_serieA = SerieMetrica();
    m_serieB = SerieMetrica();
    m_titulo.clear();
    dadosMudaram();
}

// Must run after every change to the series, title, unit or colours. It recalculates what depends
// on them, and the properties are published after the ceiling because they include it.
void GraficoSerie::dadosMudaram()
{
    if (m_unidade == Percentual) {
        m_teto = TETO_PERCENTUAL;
    } else {
        const double maior = std::max(maximoFinito(m_serieA), maximoFinito(m_serieB));
        // Leaves 15% of headroom above the highest point: a maximum of 200 gives a ceiling of 230.
        // With no positive value the ceiling is 1, so the scale never has zero height.
        m_teto = maior > 0 ? maior * FOLGA_TETO : 1;
    }
    m_limiarA = limiarDeLacuna(m_serieA.tempos);
    m_temposACrescentes = temposCrescentes(m_serieA.tempos);
    m_camada.valida = false;
    // The same index may now hold another value, so the next mouse move must not take it as
    // already drawn.
    m_indiceDesenhado = -1;
    publicarParaBancada();
    update();
}

// Exposes the chart's state as dynamic properties that can be read without access to the members.
// The colour of B is empty when B has no values, which tells an unused colour from one on screen.
void GraficoSerie::publicarParaBancada()
{
    setProperty("zarn_titulo", m_titulo);
    setProperty("zarn_curvas", temValores(m_serieB) ? 2 : temValores(m_serieA) ? 1 : 0);
    setProperty("zarn_teto", m_teto);
    setProperty("zarn_cor", m_corA.name());
    setProperty("zarn_cor_b", temValores(m_serieB) ? m_corB.name() : QString());
    setProperty("zarn_rotulo_a", m_rotuloA);
    setProperty("zarn_rotulo_b", m_rotuloB);
}

double GraficoSerie::teto() const
{
    return m_teto;
}

QFont GraficoSerie::fonte(int px, int peso) const
{
    // Starts from the widget's own font and changes just size and weight. Text widths therefore
    // depend on font(), which is why the layer remembers the font it was built with.
    QFont f = font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(peso));
    return f;
}

QString GraficoSerie::formatar(double valor) const
{
    // Não finito não é um número que se possa mostrar.
    if (!std::isfinite(valor))
        return QStringLiteral("—");
    switch (m_unidade) {
    case Percentual:
        // One decimal below 10 and none from there on: 9.5 gives "9.5%" and 42.3 gives "42%".
        return QStringLiteral("%1%").arg(QString::number(valor, 'f', std::fabs(valor) < 10 ? 1 : 0));
    case BitsPorSegundo:
        return valor < 0 ? QStringLiteral("—") : humanoBps(valor);
    case Numero:
        break;
    }
    return QString::number(valor, 'g', 4);
}

// Measures every grid label with the font that will draw it and takes the widest plus 14, held
// between MARGEM_MIN and MARGEM_MAX. It reads m_teto, so the scale has to be up to date first.
double GraficoSerie::margemEsquerda() const
{
    const QFontMetricsF fm(fonte(10, QFont::Normal));
    double maior = 0;
    for (int i = 0; i <= LINHAS_GRADE; ++i)
        maior = std::max(maior, fm.horizontalAdvance(formatar(i * m_teto / LINHAS_GRADE)));
    return std::clamp(maior + 14, MARGEM_MIN, MARGEM_MAX);
}

// Serves mainly for measuring: with two curves, desenharCamada writes each half separately in its
// own colour, so a change of wording here must be repeated there.
QString GraficoSerie::textoLegenda() const
{
    if (temValores(m_serieB))
        return QStringLiteral("%1 %2   %3 %4")
            .arg(m_rotuloA, formatar(ultimoValor(m_serieA)), m_rotuloB, formatar(ultimoValor(m_serieB)));
    if (temValores(m_serieA))
        return formatar(ultimoValor(m_serieA));
    return {};
}

bool GraficoSerie::legendaEmOutraLinha() const
{
    const QString legenda = textoLegenda();
    if (legenda.isEmpty() || m_titulo.isEmpty())
        return false;
    const QFontMetricsF fm(fonte(12, QFont::DemiBold));
    // Repeats the width formula of areaDoPlot instead of calling it, since areaDoPlot calls this
    // method and the two would recurse without end. For a width of 300, a title of 120 and a
    // legend of 100 take 236 with the gap and fit; a note of 60 brings it to 312 and forces the
    // second line.
    const double w = std::max(width() - margemEsquerda() - MARGEM_DIREITA, LARGURA_MINIMA_PLOT);
    double ocupado = fm.horizontalAdvance(m_titulo) + fm.horizontalAdvance(legenda) + VAO_CABECALHO;
    // A nota de amostras também precisa caber entre os dois.
    const QString nota = textoAmostras();
    if (!nota.isEmpty())
        ocupado += QFontMetricsF(fonte(9, QFont::Normal)).horizontalAdvance(nota) + VAO_CABECALHO;
    return ocupado > w;
}

QString GraficoSerie::textoAmostras() const
{
    // No note when nothing was thinned out, that is, when the series holds at least as many values
    // as brutos.
    if (m_serieA.valores.isEmpty() || m_serieA.valores.size() >= m_serieA.brutos)
        return {};
    return tr("%1 de %2 amostras").arg(m_serieA.valores.size()).arg(m_serieA.brutos);
}

// Layer text goes through here so that the rectangle it really occupied, not the one offered, is
// recorded in m_camada.textos; montarCamada empties that list before each rebuild.
void GraficoSerie::escrever(QPainter& p, const QRectF& r, int alinhamento, const QString& texto)
{
    if (texto.isEmpty())
        return;
    QRectF ocupado;
    p.drawText(r, alinhamento, texto, &ocupado);
    m_camada.textos << ocupado;
}

QRectF GraficoSerie::areaDoPlot() const
{
    const double esquerda = margemEsquerda();
    const double topo = legendaEmOutraLinha() ? TOPO_DUAS_LINHAS : TOPO_UMA_LINHA;
    // The minimum keeps width and height positive in a tiny widget; pontoNoCursor divides by this
    // width.
    const double w = std::max(width() - esquerda - MARGEM_DIREITA, LARGURA_MINIMA_PLOT);
    const double h = std::max(height() - topo - MARGEM_BAIXO, LARGURA_MINIMA_PLOT);
    return QRectF(esquerda, topo, w, h);
}

// Gives the index in series A nearest to the cursor in time, or -1 for no reading. A negative x is
// the mark leaveEvent sets when the mouse is gone.
int GraficoSerie::pontoNoCursor() const
{
    if (!temValores(m_serieA) || m_posCursor.x() < 0)
        return -1;
    // Com a camada montada a área já está calculada; sem ela, calcula agora.
    const QRectF plot = m_camada.valida ? m_camada.plot : areaDoPlot();
    if (!plot.adjusted(-FOLGA_HOVER, -FOLGA_HOVER, FOLGA_HOVER, FOLGA_HOVER).contains(m_posCursor))
        return -1;
    // The two lists may differ in length, so the search is limited to indexes that have both a
    // value and a time.
    const qsizetype n = std::min(m_serieA.valores.size(), m_serieA.tempos.size());
    if (n < 2)
        return 0;
    double t0 = 0, vao = 0;
    inicioEVao(m_serieA.tempos, t0, vao);
    // Maps the cursor's fraction of the width to a time: with t0 1000 and a span of 600, a quarter
    // of the way gives 1150. The clamp is needed because the hover tolerance accepts positions
    // slightly outside the plot.
    const double alvo = t0 + std::clamp((m_posCursor.x() - plot.left()) / plot.width(), 0.0, 1.0) * std::max(vao, 1.0);
    return std::max(0, indiceMaisProximo(m_serieA.tempos.mid(0, n), alvo, m_temposACrescentes));
}

QString GraficoSerie::textoLeitura() const
{
    const int i = pontoNoCursor();
    if (i < 0)
        return {};
    const QString valor = formatar(m_serieA.valores.value(i));
    const double ultimo = m_serieA.tempos.isEmpty() ? 0 : m_serieA.tempos.last();
    const double idade = ultimo - tempoEm(m_serieA, i);
    // Written as a negation so that a NaN age, from a non-finite time, also returns the value
    // alone. With a last time of 1000, a point at 880 gets "-2 min".
    if (!(idade >= 1))
        return valor;
    return QStringLiteral("%1  ·  -%2").arg(valor, textoDuracao(idade));
}

QRectF GraficoSerie::caixaDaLeitura() const
{
    const int i = pontoNoCursor();
    // leituraEm places its box from the layer's plot, which has no meaning until the layer is
    // built.
    return i < 0 || !m_camada.valida ? QRectF() : leituraEm(i).caixa;
}

void GraficoSerie::mouseMoveEvent(QMouseEvent* e)
{
    m_posCursor = e->position();
    const int indice = pontoNoCursor();
    // Mesmo ponto sob o mouse, mesmo desenho: nada a repintar.
    if (indice == m_indiceDesenhado)
        return;
    // Without a valid layer there is no plot from which to work out a partial region, so
    // everything is repainted and paintEvent records the index.
    if (!m_camada.valida) {
        update();
        return;
    }
    QRect sujo = regiaoDaLeitura(m_indiceDesenhado) | regiaoDaLeitura(indice);
    m_indiceDesenhado = indice;
    update(sujo);
}

void GraficoSerie::leaveEvent(QEvent*)
{
    m_posCursor = QPointF(-1, -1);
    if (m_indiceDesenhado >= 0)
        update(regiaoDaLeitura(m_indiceDesenhado));
    m_indiceDesenhado = -1;
}

QRect GraficoSerie::regiaoDaLeitura(int indice) const
{
    // An empty rectangle is neutral in the union made by mouseMoveEvent, so entering from "no
    // point" needs no special case.
    if (indice < 0 || !m_camada.valida)
        return {};
    const QRectF plot = m_camada.plot;
    const Leitura l = leituraEm(indice);
    // A guia na altura do plot, o ponto e a caixa, com folga para o antialiasing.
    const QRectF guia(l.ponto.x() - RAIO_HOVER - 2, plot.top() - 2, 2 * RAIO_HOVER + 4, plot.height() + 4);
    return (guia | l.caixa.adjusted(-2, -2, 2, 2)).toAlignedRect();
}

void GraficoSerie::paintEvent(QPaintEvent*)
{
    const qreal razao = devicePixelRatioF();
    // Besides the explicit flag, a new size, pixel ratio or font makes the stored pixmap unusable,
    // and none of these passes through dadosMudaram.
    if (!m_camada.valida || m_camada.tamanho != size() || m_camada.razao != razao || m_camada.fonte != font())
        montarCamada();
    QPainter p(this);
    p.drawPixmap(0, 0, m_camada.imagem);
    // Looked up again after the layer is ready, because the plot may have moved or the data
    // changed under a mouse that stayed still. Storing it lets mouseMoveEvent skip moves within
    // the same point.
    const int indice = pontoNoCursor();
    m_indiceDesenhado = indice;
    if (indice >= 0) {
        p.setRenderHint(QPainter::Antialiasing);
        desenharLeitura(p, indice);
    }
}

// The measurements are stored before drawing starts, since desenharCamada reads the plot and the
// line layout from m_camada instead of calculating them again.
void GraficoSerie::montarCamada()
{
    const qreal razao = devicePixelRatioF();
    m_camada.tamanho = size();
    m_camada.razao = razao;
    m_camada.fonte = font();
    m_camada.esquerda = margemEsquerda();
    m_camada.duasLinhas = legendaEmOutraLinha();
    m_camada.plot = areaDoPlot();
    m_camada.textos.clear();
    // Allocated in physical pixels and then given the ratio, so drawing stays in widget
    // coordinates: 400 x 150 at ratio 2 uses 800 x 300 pixels. The transparent fill matters
    // because a new pixmap has undefined content and the rounded corners leave some of it
    // uncovered.
    m_camada.imagem = QPixmap(size() * razao);
    m_camada.imagem.setDevicePixelRatio(razao);
    m_camada.imagem.fill(Qt::transparent);
    m_camada.valida = true;
    QPainter p(&m_camada.imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    desenharCamada(p);
}

void GraficoSerie::desenharCamada(QPainter& p)
{
    const double W = width();
    const double H = height();
    const QRectF plot = m_camada.plot;
    const double left = plot.left();
    const double top = plot.top();
    const double w = plot.width();
    const double h = plot.height();
    const bool duasLinhas = m_camada.duasLinhas;
    const double yLegenda = duasLinhas ? 20 : 4;

    p.setPen(Qt::NoPen);
    p.setBrush(m_tema.cartao);
    p.drawRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), 8, 8);

    // Título.
    QFont f12 = fonte(12, QFont::DemiBold);
    p.setFont(f12);
    p.setPen(m_tema.texto);
    const QFontMetricsF fm12(f12);
    const double larguraTitulo =
        duasLinhas ? w : std::max(w - fm12.horizontalAdvance(textoLegenda()) - 16, 40.0);
    const QString tituloDesenhado = fm12.elidedText(m_titulo, Qt::ElideRight, larguraTitulo);
    escrever(p, QRectF(left, 4, larguraTitulo, 18), Qt::AlignLeft | Qt::AlignVCenter, tituloDesenhado);
    setProperty("zarn_titulo_desenhado", tituloDesenhado);
    setProperty("zarn_cabecalho_duas_linhas", duasLinhas);
    setProperty("zarn_topo_plot", top);

    if (!temValores(m_serieA) && !temValores(m_serieB)) {
        // Esperando ou falhou: o aviso de carga fala no lugar do vazio.
        if (m_aviso->fase() != AvisoDeCarga::Fase::Pronto)
            return;
        p.setPen(m_tema.textoSuave);
        p.setFont(fonte(12, QFont::Normal));
        const QString vazio = tr("Sem dados no período.");
        escrever(p, plot, Qt::AlignCenter, vazio);
        setProperty("zarn_texto_vazio", vazio);
        return;
    }

    // Legenda.
    const QRectF linhaLegenda(left, yLegenda, w, 18);
    if (temValores(m_serieB)) {
        // B is set against the right edge and A ends 12 pixels before it, so B's text has to be
        // known and measured before A can be placed.
        const QString textoB = QStringLiteral("%1 %2").arg(m_rotuloB, formatar(ultimoValor(m_serieB)));
        const QString textoA = QStringLiteral("%1 %2").arg(m_rotuloA, formatar(ultimoValor(m_serieA)));
        p.setPen(m_corB);
        escrever(p, linhaLegenda, Qt::AlignRight | Qt::AlignVCenter, textoB);
        p.setPen(m_corA);
        escrever(p, QRectF(left, yLegenda, w - fm12.horizontalAdvance(textoB) - 12, 18),
                 Qt::AlignRight | Qt::AlignVCenter, textoA);
    } else {
        p.setPen(m_corA);
        escrever(p, linhaLegenda, Qt::AlignRight | Qt::AlignVCenter, formatar(ultimoValor(m_serieA)));
    }

    // Grade e rótulos de valor.
    p.setFont(fonte(10, QFont::Normal));
    for (int i = 0; i <= LINHAS_GRADE; ++i) {
        const double y = top + h - i * h / LINHAS_GRADE;
        p.setOpacity(OPACIDADE_GRADE);
        p.setPen(QPen(m_tema.grade, 1));
        p.drawLine(QPointF(left, y), QPointF(left + w, y));
        // Opacity stays on the painter until changed; without this reset the labels and the curves
        // that follow would be faded too.
        p.setOpacity(1);
        p.setPen(m_tema.textoSuave);
        escrever(p, QRectF(2, y - 8, left - 8, 16), Qt::AlignRight | Qt::AlignVCenter,
                 formatar(i * m_teto / LINHAS_GRADE));
    }

    // Tempos relativos.
    double t0A = 0, vaoA = 0;
    // The labels count back from the end of series A: a span of 600 s gives "-10 min" on the left
    // and "-5 min" in the middle. Times beyond the last value are cut off first.
    inicioEVao(m_serieA.tempos.mid(0, m_serieA.valores.size()), t0A, vaoA);
    const double yTempo = top + h + 4;
    escrever(p, QRectF(left, yTempo, LARGURA_ROTULO_TEMPO, 16), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("-%1").arg(textoDuracao(vaoA)));
    escrever(p, QRectF(left + w / 2 - LARGURA_ROTULO_TEMPO / 2.0, yTempo, LARGURA_ROTULO_TEMPO, 16),
             Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("-%1").arg(textoDuracao(vaoA / 2)));
    escrever(p, QRectF(left + w - LARGURA_ROTULO_TEMPO, yTempo, LARGURA_ROTULO_TEMPO, 16),
             Qt::AlignRight | Qt::AlignVCenter, tr("agora"));

    // Marca do ponto mais novo: o último ponto desenhável da série.
    auto marcarUltimo = [&](const SerieMetrica& s, const QColor& cor) {
        const qsizetype n = std::min(s.valores.size(), s.tempos.size());
        double t0 = 0, vao = 0;
        inicioEVao(s.tempos.mid(0, n), t0, vao);
        // Walks back from the end so that trailing non-finite samples do not cost the curve its
        // marker. The legend still uses the very last value and may show a dash at the same time.
        for (qsizetype i = n - 1; i >= 0; --i) {
            if (!std::isfinite(s.valores.at(i)) || !std::isfinite(s.tempos.at(i)))
                continue;
            p.setPen(QPen(m_tema.cartao, 1.5));
            p.setBrush(cor);
            p.drawEllipse(pontoNoPlot(s.valores.at(i), s.tempos.at(i), t0, vao, m_teto, plot), RAIO_MARCA,
                          RAIO_MARCA);
            return;
        }
    };

    // Curva A: trechos com área, pontos soltos como ponto.
    if (temValores(m_serieA)) {
        const QList<QPolygonF> trechos =
            trechosDaSerie(m_serieA.valores, m_serieA.tempos, m_teto, plot, m_limiarA, true);
        QColor corArea = m_corA;
        corArea.setAlphaF(OPACIDADE_AREA);
        const QPen caneta(m_corA, LARGURA_CURVA);
        for (const QPolygonF& t : trechos) {
            // A point isolated between gaps has no segment to stroke, so it is drawn as a small
            // dot or it would be invisible.
            if (t.size() == 1) {
                p.setPen(Qt::NoPen);
                p.setBrush(m_corA);
                p.drawEllipse(t.first(), RAIO_PONTO_SOLTO, RAIO_PONTO_SOLTO);
                continue;
            }
            p.setPen(Qt::NoPen);
            p.setBrush(corArea);
            // The area is filled down to the bottom of the plot before the line is stroked, so the
            // translucent fill does not tint the curve.
            p.drawPolygon(contornoDaArea(t, top + h));
            p.setPen(caneta);
            p.setBrush(Qt::NoBrush);
            tracar(p, t);
        }
        marcarUltimo(m_serieA, m_corA);
    }

    // Curva B: uma linha só, sem área nem partida nas lacunas.
    if (temValores(m_serieB)) {
        p.setPen(QPen(m_corB, LARGURA_CURVA));
        p.setBrush(Qt::NoBrush);
        const QList<QPolygonF> trechos = trechosDaSerie(m_serieB.valores, m_serieB.tempos, m_teto, plot, 0, false);
        for (const QPolygonF& t : trechos) {
            // Stretches of one point are skipped here, unlike in curve A; a lone last point still
            // shows through marcarUltimo.
            if (t.size() > 1)
                tracar(p, t);
        }
        marcarUltimo(m_serieB, m_corB);
    }

    // Série afinada pelo servidor: a nota vai no vão entre o título e a
    // legenda (centrada nele) ou, em duas linhas, à esquerda da legenda,
    // encurtada ao que sobra ao lado dela.
    const QString nota = textoAmostras();
    if (!nota.isEmpty()) {
        const double larguraLegenda = fm12.horizontalAdvance(textoLegenda());
        QRectF vao;
        if (duasLinhas) {
            vao = QRectF(left, yLegenda, w - larguraLegenda - VAO_CABECALHO, 16);
        } else {
            const double inicio = left + fm12.horizontalAdvance(tituloDesenhado) + VAO_CABECALHO;
            vao = QRectF(inicio, yLegenda, left + w - larguraLegenda - VAO_CABECALHO - inicio, 16);
        }
        const QFont f9 = fonte(9, QFont::Normal);
        p.setFont(f9);
        p.setPen(m_tema.textoSuave);
        // The gap can come out negative in a narrow widget, so its width is floored at zero before
        // eliding.
        const QString cabe = QFontMetricsF(f9).elidedText(nota, Qt::ElideRight, std::max(vao.width(), 0.0));
        escrever(p, vao, (duasLinhas ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter, cabe);
    }
}

GraficoSerie::Leitura GraficoSerie::leituraEm(int indice) const
{
    Leitura l;
    const QRectF plot = m_camada.plot;
    const double valor = m_serieA.valores.value(indice);
    const double tempo = tempoEm(m_serieA, indice);
    double t0 = 0, vao = 0;
    inicioEVao(m_serieA.tempos.mid(0, m_serieA.valores.size()), t0, vao);
    // Valor ou tempo não finitos: a guia fica no começo e sem ponto.
    l.comPonto = std::isfinite(valor) && std::isfinite(tempo);
    l.ponto = pontoNoPlot(std::isfinite(valor) ? valor : 0, std::isfinite(tempo) ? tempo : t0, t0, vao, m_teto,
                          plot);
    l.texto = textoLeitura();
    const double larguraCaixa = QFontMetricsF(fonte(11, QFont::DemiBold)).horizontalAdvance(l.texto) + 12;
    // Centres the box on the point, then pushes it back inside the plot. With the plot from 40 to
    // 340 and a box of 80, a point at 330 gives 290, corrected to 260; one at 50 gives 10,
    // corrected to 40.
    double x = l.ponto.x() - larguraCaixa / 2;
    if (x < plot.left())
        x = plot.left();
    else
        x = std::min(x, plot.right() - larguraCaixa);
    l.caixa = QRectF(x, plot.top() - 2, larguraCaixa, 18);
    return l;
}

void GraficoSerie::desenharLeitura(QPainter& p, int indice) const
{
    const QRectF plot = m_camada.plot;
    const Leitura l = leituraEm(indice);
    QColor guia = m_corA;
    guia.setAlphaF(0.5);
    p.setPen(QPen(guia, 1, Qt::DashLine));
    p.drawLine(QPointF(l.ponto.x(), plot.top()), QPointF(l.ponto.x(), plot.bottom()));
    // Skipped for a non-finite sample, whose position is just a placeholder; the guide and the box
    // are still drawn.
    if (l.comPonto) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_corA);
        p.drawEllipse(l.ponto, RAIO_HOVER, RAIO_HOVER);
    }
    p.setFont(fonte(11, QFont::DemiBold));
    p.setPen(Qt::NoPen);
    // Fixed dark fill with white text, so the reading keeps its contrast whatever the theme's
    // colours are.
    p.setBrush(QColor(0x0f, 0x17, 0x2a, 210));
    p.drawRoundedRect(l.caixa, 6, 6);
    p.setPen(Qt::white);
    p.drawText(l.caixa, Qt::AlignCenter, l.texto);
}

}
