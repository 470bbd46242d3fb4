/*
 * Draws a metric card: title and value are child labels, while the frame, optional bar and history
 * curve are painted by hand. definirPercentual() and definirValor() store the state and request a
 * repaint; paintEvent() only reads it. m_corValor colours the bar, curve, fill and dot alike.
 * pontosDaLinha() turns the history into widget coordinates, with the oldest sample on the left.
 */
#include "ficha/cartaometrica.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zarn {

namespace {

constexpr int LARGURA_MIN = 200;
constexpr int ALTURA_MIN = 118;
constexpr double NIVEL_CRITICO = 90;
constexpr double NIVEL_ALERTA = 70;
// Geometria da pintura, em pixels.
constexpr int MARGEM_BARRA = 12;
// Measured from the bottom edge, like the curve. The bar ends 64 px above the bottom and the curve
// peaks at 15 + 40 = 55 px, which leaves 9 px between them at any height.
constexpr int DISTANCIA_BARRA_DO_FIM = 70;
constexpr int ALTURA_BARRA = 6;
constexpr int MARGEM_LINHA = 15;
constexpr double ALTURA_LINHA = 40;
constexpr double RAIO_PONTO = 2.6;
constexpr int ALFA_AREA = 34;

}

CartaoMetrica::CartaoMetrica(const QString& titulo, bool percentual, const Tema& tema, QWidget* parent)
    : QWidget(parent), m_comBarra(percentual)
{
    setMinimumSize(LARGURA_MIN, ALTURA_MIN);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(6);
    auto* linha = new QHBoxLayout;
    m_rotuloTitulo = new QLabel(titulo, this);
    m_rotuloValor = new QLabel(QStringLiteral("—"), this);
    QFont ft = m_rotuloTitulo->font();
    ft.setPixelSize(11);
    ft.setCapitalization(QFont::AllUppercase);
    ft.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    m_rotuloTitulo->setFont(ft);
    QFont fv = m_rotuloValor->font();
    fv.setPixelSize(20);
    fv.setWeight(QFont::Bold);
    m_rotuloValor->setFont(fv);
    linha->addWidget(m_rotuloTitulo);
    linha->addStretch();
    linha->addWidget(m_rotuloValor);
    v->addLayout(linha);
    v->addStretch(1);
    definirTema(tema);
}

// Needs both labels to exist, so the constructor calls it last. It leaves m_corValor alone, since
// that colour follows the value and not the theme.
void CartaoMetrica::definirTema(const Tema& tema)
{
    m_corCartao = tema.cartao;
    m_corBorda = tema.borda;
    m_corTexto = tema.texto;
    m_corTextoSuave = tema.textoSuave;
    m_corTrilho = tema.fundo;
    const QString folha = QStringLiteral("color: %1; background: transparent;");
    m_rotuloTitulo->setStyleSheet(folha.arg(m_corTextoSuave.name()));
    m_rotuloValor->setStyleSheet(folha.arg(m_corTexto.name()));
    update();
}

QColor CartaoMetrica::corDoNivel(double valor, bool temDado)
{
    if (!temDado)
        return QColor(QStringLiteral("#9ca3af"));
    // Highest threshold first, both inclusive: 90 is red, 70 is amber and 69.9 is green.
    if (valor >= NIVEL_CRITICO)
        return QColor(QStringLiteral("#b91c1c"));
    if (valor >= NIVEL_ALERTA)
        return QColor(QStringLiteral("#d97706"));
    return QColor(QStringLiteral("#16a34a"));
}

void CartaoMetrica::definirPercentual(double valor, bool temDado, const QList<double>& historico)
{
    // -1 means "no bar", and paintEvent() then draws just the empty track. Colour comes from the
    // unrounded value, so 89.96 is displayed as 90.0 yet stays amber.
    m_percentual = temDado ? valor : -1;
    m_historico = historico;
    m_corValor = corDoNivel(valor, temDado);
    m_rotuloValor->setText(temDado ? QStringLiteral("%1 %").arg(QLocale().toString(valor, 'f', 1))
                                   : QStringLiteral("—"));
    update();
}

void CartaoMetrica::definirValor(const QString& texto, const QList<double>& historico, const QColor& cor)
{
    // Clears any earlier percentage, so a card with a bar goes back to an empty track.
    m_percentual = -1;
    m_historico = historico;
    m_corValor = cor;
    m_rotuloValor->setText(texto);
    update();
}

QString CartaoMetrica::textoValor() const
{
    return m_rotuloValor->text();
}

QList<QPointF> CartaoMetrica::pontosDaLinha(const QList<double>& historico, int w, int h)
{
    const qsizetype n = historico.size();
    // One sample makes no line, and it would also make the divisor m - 1 below zero in value.
    if (n < 2)
        return {};
    QList<double> valores;
    if (n > MAX_PONTOS_LINHA) {
        // Division rounded up, so the sampled points never exceed the cap. If the cap were 100,
        // 250 samples would give a step of 3 and 84 points, plus the newest one appended below.
        const qsizetype passo = (n + MAX_PONTOS_LINHA - 1) / MAX_PONTOS_LINHA;
        for (qsizetype i = 0; i < n; i += passo)
            valores.append(historico.at(i));
        // Termina sempre no mais novo, mesmo que ele já tenha entrado.
        valores.append(historico.last());
    } else {
        valores = historico;
    }
    double lo = valores.first();
    double hi = lo;
    for (double x : std::as_const(valores)) {
        lo = qMin(lo, x);
        hi = qMax(hi, x);
    }
    // A flat history would divide by zero. Widening the range puts it at mid-height: all values at
    // 5 give a range of 4 to 6, so the line runs 20 px above the base.
    if (hi - lo < 1e-9) {
        hi += 1;
        lo -= 1;
    }
    const double base = h - MARGEM_LINHA;
    const qsizetype m = valores.size();
    QList<QPointF> pontos;
    pontos.reserve(m);
    for (qsizetype i = 0; i < m; ++i) {
        // The first point sits on the left margin and the last on the right one: with w = 200 and
        // three points, x is 15, 100 and 185.
        const double x = MARGEM_LINHA + double(i) * (w - 2 * MARGEM_LINHA) / double(m - 1);
        const double y = base - ALTURA_LINHA * (valores.at(i) - lo) / (hi - lo);
        pontos.append(QPointF(x, y));
    }
    return pontos;
}

void CartaoMetrica::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();

    p.setPen(QPen(m_corBorda, 1));
    p.setBrush(m_corCartao);
    // The half-pixel inset centres the 1 px border on whole pixels, keeping it sharp and inside
    // the widget.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 10, 10);

    if (m_comBarra) {
        const QRectF trilho(MARGEM_BARRA, h - DISTANCIA_BARRA_DO_FIM, w - 2 * MARGEM_BARRA, ALTURA_BARRA);
        p.setPen(Qt::NoPen);
        p.setBrush(m_corTrilho);
        p.drawRoundedRect(trilho, 3, 3);
        if (m_percentual >= 0) {
            QRectF cheio = trilho;
            // Values above 100 fill the track without overflowing it. On a 200 px card the track
            // is 176 px wide, so 50 % fills 88 px.
            cheio.setWidth(qMin(m_percentual, 100.0) * trilho.width() / 100.0);
            p.setBrush(m_corValor);
            p.drawRoundedRect(cheio, 3, 3);
        }
    }

    const QList<QPointF> pontos = pontosDaLinha(m_historico, w, h);
    if (pontos.isEmpty())
        return;
    const double base = h - MARGEM_LINHA;
    QPainterPath linha(pontos.first());
    for (qsizetype i = 1; i < pontos.size(); ++i)
        linha.lineTo(pontos.at(i));
    // Starts and ends on the base line, under the first and last points, so the closed shape is
    // the region beneath the curve.
    QPainterPath area(QPointF(MARGEM_LINHA, base));
    for (const QPointF& pt : pontos)
        area.lineTo(pt);
    area.lineTo(QPointF(pontos.last().x(), base));
    area.closeSubpath();

    // A copy, so that the transparency affects the fill and not the line and dot drawn afterwards.
    QColor corArea = m_corValor;
    corArea.setAlpha(ALFA_AREA);
    p.setPen(Qt::NoPen);
    p.setBrush(corArea);
    p.drawPath(area);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(m_corValor, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawPath(linha);

    p.setPen(Qt::NoPen);
    p.setBrush(m_corValor);
    const QPointF ultimo = pontos.last();
    p.drawEllipse(QRectF(ultimo.x() - RAIO_PONTO, ultimo.y() - RAIO_PONTO, 2 * RAIO_PONTO, 2 * RAIO_PONTO));
}

}
