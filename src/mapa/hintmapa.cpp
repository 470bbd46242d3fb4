/*
 * Shows a floating card beside a point of the map, with a title, a subtitle, label and value rows
 * and optionally a graph of two series. Showing a card replaces all its content and turns the
 * graph off; the graph variant then reserves its space, and the series can arrive later. The
 * height is computed separately from the painting, with the same fonts and gaps, so a change to
 * the vertical layout must be made in both places.
 */
#include "mapa/hintmapa.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <cmath>

namespace zarn {

namespace {

constexpr int LARGURA = 252;
constexpr double MARGEM = 10;
constexpr double ESPACO = 3;
constexpr double ALTURA_GRAFICO = 84;
constexpr int AFASTAMENTO_CURSOR = 14;

const QColor COR_ENTRADA(22, 163, 74);
const QColor COR_SAIDA(220, 38, 38);

QColor comAlfa(const QColor& cor, int alfa)
{
    QColor c = cor;
    c.setAlpha(alfa);
    return c;
}

// Posição num eixo: do lado de cá do cursor, ou do outro se passar da borda.
int posicaoNoEixo(double tamanhoPai, double c, double s)
{
    // With a parent 800 wide and a 252-wide card, a cursor at 600 would need 866, so the card
    // flips to 334. At 100 it simply goes to 114. When the flipped side does not fit either, it is
    // held at 0.
    double r = tamanhoPai < c + AFASTAMENTO_CURSOR + s ? c - s - AFASTAMENTO_CURSOR : c + AFASTAMENTO_CURSOR;
    if (r < 0)
        r = 0;
    return static_cast<int>(r);
}

void desenharSerie(QPainter& p, const QRectF& c, const QList<double>& tempos, const QList<double>& valores,
                   double teto, double span, const QColor& cor)
{
    // Lists of different lengths are cut to the shorter one, and fewer than two points draw
    // nothing. The check on ceiling and span also guards the divisions below.
    const qsizetype n = std::min(tempos.size(), valores.size());
    if (n < 2 || teto <= 0 || span <= 0)
        return;
    QPolygonF linha;
    linha.reserve(n);
    // Four pixels stay free at the top: in the 84-high graph a value equal to the ceiling rises
    // 80, half of it rises 40, and zero sits on the base.
    for (qsizetype k = 0; k < n; ++k)
        linha.append(QPointF(c.x() + c.width() * tempos.at(k) / span,
                             c.y() + c.height() - (c.height() - 4) * valores.at(k) / teto));
    // Closes the curve down to the base for the translucent fill. The line is drawn separately, so
    // the sides and base get no stroke.
    QPolygonF area = linha;
    area.append(QPointF(linha.last().x(), c.bottom()));
    area.append(QPointF(linha.first().x(), c.bottom()));
    p.setPen(Qt::NoPen);
    p.setBrush(comAlfa(cor, 46));
    p.drawPolygon(area);
    p.setPen(QPen(cor, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(linha);
}

}

HintMapa::HintMapa(QWidget* pai)
    : QWidget(pai)
    , tema(Tema::escuroPadrao())
{
    // Mouse events pass through to what is underneath, so the card does not take the hover or
    // clicks when it appears near the cursor.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

QFont HintMapa::fonteNegrito() const
{
    QFont f = font();
    f.setWeight(QFont::Bold);
    return f;
}

QFont HintMapa::fontePequena() const
{
    QFont f = font();
    const double pontos = f.pointSizeF();
    // Qt reports a negative point size for fonts set in pixels, and those keep their size.
    // Otherwise 9 becomes 8, and 8 stops at 7.5.
    if (pontos > 0)
        f.setPointSizeF(std::max(pontos - 1, 7.5));
    return f;
}

void HintMapa::definirTema(const Tema& novo)
{
    tema = novo;
    update();
}

void HintMapa::mostrar(const QString& novoTitulo, const QString& novoSub, const QList<Linha>& novasLinhas)
{
    titulo = novoTitulo;
    sub = novoSub;
    linhas = novasLinhas;
    // Cada cartão começa sem gráfico; só mostrarComGrafico o liga.
    comGrafico = false;
    // Drops the previous card's series, so they cannot appear under a new title while the new data
    // has not arrived.
    rotuloGrafico.clear();
    temposEntrada.clear();
    valoresEntrada.clear();
    temposSaida.clear();
    valoresSaida.clear();

    QStringList textos;
    textos.reserve(linhas.size());
    for (const Linha& l : std::as_const(linhas))
        textos.append(QStringLiteral("%1=%2").arg(l.rotulo, l.valor));
    // Publishes the card's text as dynamic properties, readable through the plain QObject
    // interface.
    setProperty("zarn_titulo", titulo);
    setProperty("zarn_sub", sub);
    setProperty("zarn_linhas", textos);

    // The height depends on the content just stored, so the size is computed only now.
    resize(sizeHint());
    show();
    raise();
    update();
}

void HintMapa::mostrarComGrafico(const QString& novoTitulo, const QString& novoSub,
                                 const QList<Linha>& novasLinhas, const QString& rotulo)
{
    // Must come first, since it turns the graph off and clears its label. The second resize then
    // adds the graph's height.
    mostrar(novoTitulo, novoSub, novasLinhas);
    comGrafico = true;
    rotuloGrafico = rotulo;
    resize(sizeHint());
    update();
}

// Neither turns the graph on nor resizes: the graph's space is fixed, so new data only needs a
// repaint.
void HintMapa::definirGrafico(const QList<double>& tEntrada, const QList<double>& vEntrada,
                              const QList<double>& tSaida, const QList<double>& vSaida, const QString& rotulo)
{
    temposEntrada = tEntrada;
    valoresEntrada = vEntrada;
    temposSaida = tSaida;
    valoresSaida = vSaida;
    rotuloGrafico = rotulo;
    update();
}

void HintMapa::posicionar(const QPointF& ponto)
{
    // The size must be current before placing, because flipping to the other side of the cursor
    // depends on it. The point is in the parent's coordinates.
    const QSize s = sizeHint();
    resize(s);
    const QWidget* pai = parentWidget();
    const double largPai = pai ? pai->width() : double(INT_MAX);
    const double altPai = pai ? pai->height() : double(INT_MAX);
    move(posicaoNoEixo(largPai, ponto.x(), s.width()), posicaoNoEixo(altPai, ponto.y(), s.height()));
}

int HintMapa::alturaConteudo() const
{
    const double hN = QFontMetricsF(font()).height();
    const double hB = QFontMetricsF(fonteNegrito()).height();
    const double hS = QFontMetricsF(fontePequena()).height();
    double y = MARGEM;
    if (!titulo.isEmpty())
        y += hB + ESPACO;
    if (!sub.isEmpty())
        y += hS + ESPACO;
    y += (hN + ESPACO) * linhas.size();
    // Gap above the graph, the graph itself, gap below it and one line of label, matching the
    // offsets used when painting.
    if (comGrafico)
        y += 4 + ALTURA_GRAFICO + 3 + hS;
    return static_cast<int>(std::round(y + MARGEM));
}

QSize HintMapa::sizeHint() const
{
    return QSize(LARGURA, alturaConteudo());
}

void HintMapa::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.setPen(QPen(tema.borda, 1));
    p.setBrush(comAlfa(tema.cartao, 242));
    // The half-pixel inset centres the 1-pixel border on pixel centres, keeping it sharp and
    // inside the widget.
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 8, 8);

    const QFont normal = font();
    const QFont negrito = fonteNegrito();
    const QFont pequena = fontePequena();
    const QFontMetricsF fmN(normal);
    const QFontMetricsF fmB(negrito);
    const QFontMetricsF fmS(pequena);
    const double hN = fmN.height();
    const double hB = fmB.height();
    const double hS = fmS.height();
    const double l = width() - 2 * MARGEM;
    double y = MARGEM;

    if (!titulo.isEmpty()) {
        p.setFont(negrito);
        p.setPen(tema.texto);
        p.drawText(QRectF(MARGEM, y, l, hB), Qt::AlignLeft | Qt::AlignVCenter,
                   fmB.elidedText(titulo, Qt::ElideRight, l));
        y += hB + ESPACO;
    }
    if (!sub.isEmpty()) {
        p.setFont(pequena);
        p.setPen(tema.textoSuave);
        p.drawText(QRectF(MARGEM, y, l, hS), Qt::AlignLeft | Qt::AlignVCenter,
                   fmS.elidedText(sub, Qt::ElideRight, l));
        y += hS + ESPACO;
    }
    p.setFont(normal);
    for (const Linha& linha : std::as_const(linhas)) {
        const QRectF r(MARGEM, y, l, hN);
        p.setPen(tema.textoSuave);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, linha.rotulo);
        // Rows with any other status, or none, keep the normal text colour.
        QColor corValor = tema.texto;
        if (linha.status == QLatin1String("online"))
            corValor = tema.sucesso;
        else if (linha.status == QLatin1String("offline"))
            corValor = tema.erro;
        else if (linha.status == QLatin1String("sem_dado"))
            corValor = tema.neutro;
        p.setPen(corValor);
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, linha.valor);
        y += hN + ESPACO;
    }

    if (!comGrafico)
        return;
    y += 4;
    const QRectF c(MARGEM, y, l, ALTURA_GRAFICO);
    // A theme without a valid map background falls back to the alternate one.
    const QColor fundo = tema.fundoMapa.isValid() ? tema.fundoMapa : tema.fundoAlternado;
    p.setPen(QPen(tema.borda, 1));
    p.setBrush(comAlfa(fundo, 160));
    p.drawRect(c);

    // Both series share one ceiling, so their heights can be compared: with peaks of 100 and 50,
    // the second reaches half the height of the first. If all values are zero, the ceiling stays 0
    // and only the frame and label appear.
    double teto = 0;
    for (double v : std::as_const(valoresEntrada))
        teto = std::max(teto, v);
    for (double v : std::as_const(valoresSaida))
        teto = std::max(teto, v);
    // The last time is taken as the largest, so each list must be in ascending order, counted from
    // zero at the left edge.
    double span = temposEntrada.isEmpty() ? 0 : std::max(temposEntrada.last(), 0.0);
    if (!temposSaida.isEmpty())
        span = std::max(span, temposSaida.last());

    // The clip keeps strokes inside the frame and must be undone before the label, which lies
    // below it.
    p.save();
    p.setClipRect(c);
    desenharSerie(p, c, temposEntrada, valoresEntrada, teto, span, COR_ENTRADA);
    desenharSerie(p, c, temposSaida, valoresSaida, teto, span, COR_SAIDA);
    p.restore();

    p.setFont(pequena);
    p.setPen(tema.textoSuave);
    // 87 is the graph's 84 plus the gap of 3 counted in the height calculation.
    p.drawText(QRectF(MARGEM, y + 87, l, hS), Qt::AlignLeft | Qt::AlignVCenter, rotuloGrafico);
}

}
