/*
 * Draws an animated brand banner of fixed height. Child labels and chips are laid out once in the
 * constructor, while background, rings and emblem are painted by hand underneath them. A timer
 * advances fase and asks for a repaint, and paintEvent derives both rings from that single value.
 * Showing and hiding the widget start and stop the timer, so the phase resumes where it was left.
 */
#include "nucleo/painelmarca.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace zarn {

namespace {

QLabel* rotulo(const QString& texto, const QString& estilo, QWidget* pai)
{
    // Styles passed here set a transparent background, since an inherited opaque QWidget rule
    // would cover the gradient painted by the parent.
    auto* r = new QLabel(texto, pai);
    r->setStyleSheet(estilo);
    return r;
}

}

PainelMarca::PainelMarca(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(150);

    auto* coluna = new QVBoxLayout(this);
    // A margem esquerda deixa lugar para o emblema pintado.
    coluna->setContentsMargins(112, 0, 16, 0);
    coluna->setSpacing(0);
    coluna->addStretch();
    coluna->addWidget(rotulo(tr("Tavrin"),
                             QStringLiteral("color:#ffffff;font-size:23px;font-weight:800;background:transparent;"),
                             this));
    coluna->addWidget(rotulo(tr("MONITORAMENTO DE REDE"),
                             QStringLiteral("color:#DDB25A;font-size:10px;font-weight:700;letter-spacing:2px;"
                                            "background:transparent;"),
                             this));
    auto* lema = rotulo(tr("Cem olhos sobre a sua rede."),
                        QStringLiteral("color:#cdeef0;font-size:13px;font-weight:600;background:transparent;"),
                        this);
    lema->setContentsMargins(0, 6, 0, 0);
    coluna->addWidget(lema);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->setContentsMargins(0, 10, 0, 0);
    const QString estiloChip = QStringLiteral(
        "color:#dff6f4;font-size:10px;font-weight:600;background:rgba(255,255,255,0.08);"
        "border:1px solid rgba(255,255,255,0.16);border-radius:9px;padding:3px 9px;");
    for (const QString& t : {tr("SNMP"), tr("SSH"), tr("IA")})
        chips->addWidget(rotulo(t, estiloChip, this));
    chips->addStretch();
    coluna->addLayout(chips);
    coluna->addStretch();

    temporizador.setInterval(33);
    connect(&temporizador, &QTimer::timeout, this, [this] {
        // At 0.012 every 33 ms a full cycle takes about 84 ticks, roughly 2.8 s.
        fase += 0.012;
        // Subtracting 1 instead of resetting to 0 keeps the overshoot, so the rhythm does not
        // jump.
        if (fase > 1.0)
            fase -= 1.0;
        update();
    });
}

// Só anima à vista: escondido não gasta processador.
void PainelMarca::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    temporizador.start();
}

void PainelMarca::hideEvent(QHideEvent* evento)
{
    QWidget::hideEvent(evento);
    temporizador.stop();
}

void PainelMarca::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    // The emblem centre is fixed at x = 58; its outer ellipse ends near x = 90, short of the 112
    // px text margin.
    const QPointF e(58.0, h / 2.0);
    const QColor verdeAgua(0x38, 0xb9, 0xb3);

    QRadialGradient fundo(QPointF(0.3 * w, 0.1 * h), 0.95 * w);
    fundo.setColorAt(0.0, QColor(0x0f, 0x5c, 0x64));
    fundo.setColorAt(0.72, QColor(0x07, 0x1a, 0x20));
    p.fillRect(rect(), fundo);

    // Dois anéis meio período defasados, crescendo de 48 a 96 e sumindo.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(verdeAgua, 2.0));
    // The second phase wraps to stay within 0..1: fase 0.3 gives 0.8, and 0.7 gives 0.2. A value
    // above 1 would make the opacity below negative.
    for (double t : {fase, fase + 0.5 > 1.0 ? fase - 0.5 : fase + 0.5}) {
        p.setOpacity((1.0 - t) * 0.5);
        const double r = 48.0 * (1.0 + t);
        p.drawEllipse(e, r, r);
    }
    // Opacity is painter state; without this reset the halo and emblem would inherit the last
    // ring's fade.
    p.setOpacity(1.0);

    QRadialGradient brilho(e, 64.0);
    QColor centro = verdeAgua;
    centro.setAlphaF(0.22f);
    QColor borda = verdeAgua;
    borda.setAlphaF(0.0f);
    brilho.setColorAt(0.0, centro);
    brilho.setColorAt(1.0, borda);
    p.setPen(Qt::NoPen);
    p.setBrush(brilho);
    p.drawEllipse(e, 64.0, 64.0);

    struct Elipse {
        QColor cor;
        double x, y, largura, altura;
    };
    // Medidas de desenho; a elipse de fora fica com 80 px de altura.
    const Elipse emblema[] = {
        {QColor(0xdd, 0xb2, 0x5a), 0.0, -5.0, 118.0, 149.0},
        {QColor(0x38, 0xb9, 0xb3), 0.0, 0.5, 87.5, 112.0},
        {QColor(0x4a, 0x78, 0xe8), 0.0, 6.0, 57.0, 72.5},
        {QColor(0x06, 0x14, 0x1a), 0.0, 7.0, 31.5, 31.5},
        {QColor(0xf2, 0xfb, 0xfa), -7.0, -1.5, 10.0, 10.0},
    };
    const double escala = 80.0 / 149.0;
    for (const Elipse& el : emblema) {
        p.setBrush(el.cor);
        const QPointF c = e + QPointF(el.x * escala, el.y * escala);
        // drawEllipse takes radii, hence the halving: 149 scaled by 80/149 is 80 px high, radius
        // 40.
        p.drawEllipse(c, el.largura * escala / 2.0, el.altura * escala / 2.0);
    }
}

}
