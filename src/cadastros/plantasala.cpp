/*
 * Draws the devices of a room as coloured boxes and turns mouse gestures into positions and
 * signals. definirItens copies the list and runs posicionarItens, which settles every x and y in
 * plan units. Painting and hit testing both go through caixaNaTela, so a box is hit where it is
 * seen; pontoNaPlanta does the reverse conversion for dragging. A drag lives in m_arrastando, the
 * grab offset and m_movido from press to release, and the list's order decides which box lies on
 * top.
 */
#include "cadastros/plantasala.h"
#include "nucleo/temaatual.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>

namespace zarn {

namespace {

// Equal to 5 columns by 4 rows, so one search looks at each slot of the grid once.
constexpr int VAGAS_TENTADAS = 20;
constexpr int COLUNAS_VAGAS = 5;
constexpr int LINHAS_VAGAS = 4;
// Both steps exceed the box size (130 by 48), so neighbouring slots leave gaps of 40 across and 52
// down and do not cover each other.
constexpr double PASSO_X_VAGA = 170;
constexpr double PASSO_Y_VAGA = 100;
constexpr double MARGEM_VAGA = 30;

// Slots run left to right, then down, and wrap after 20. Slot 7 is column 2, row 1, at (370, 130);
// slot 20 falls on slot 0 again, at (30, 30).
QPointF vaga(int i)
{
    const double x = (i % COLUNAS_VAGAS) * PASSO_X_VAGA + MARGEM_VAGA;
    const double y = ((i / COLUNAS_VAGAS) % LINHAS_VAGAS) * PASSO_Y_VAGA + MARGEM_VAGA;
    return {qMin(x, PlantaSala::MAX_X), qMin(y, PlantaSala::MAX_Y)};
}

// Uma vaga está tomada quando uma caixa já posta a cobre, ainda que em parte.
bool tomada(const QList<QPointF>& tomados, const QPointF& p)
{
    for (const QPointF& t : tomados) {
        // Boxes of equal size overlap when their corners are closer than one box on both axes. For
        // a slot at x 30 on the same line, a box at x 150 takes it (120 < 130), while one at x 160
        // just touches and leaves it free.
        if (qAbs(t.x() - p.x()) < PlantaSala::CAIXA_L && qAbs(t.y() - p.y()) < PlantaSala::CAIXA_A)
            return true;
    }
    return false;
}

}

PlantaSala::PlantaSala(QWidget* parent) : QWidget(parent), m_tema(TemaAtual::tema())
{
    setMinimumSize(640, 420);
    setMouseTracking(true);
}

void PlantaSala::definirItens(const QList<ItemPlanta>& itens, bool podeMover)
{
    m_podeMover = podeMover;
    m_itens = itens;
    // Os índices de um arrasto em curso não valem para a lista nova.
    m_arrastando = -1;
    m_movido = false;
    posicionarItens();
    update();
}

void PlantaSala::definirTema(const Tema& tema)
{
    m_tema = tema;
    update();
}

QColor PlantaSala::corDoTipo(const QString& tipo)
{
    static const QHash<QString, QColor> cores = [] {
        QHash<QString, QColor> c;
        auto pintar = [&c](std::initializer_list<const char*> tipos, const char* cor) {
            for (const char* t : tipos)
                c.insert(QLatin1String(t), QColor(QLatin1String(cor)));
        };
        pintar({"SERVIDOR", "SERVIDOR_FREEBSD", "SERVIDOR_LINUX", "SERVIDOR_APPLE", "SERVIDOR_WINDOWS"}, "#16a34a");
        pintar({"ROTEADOR", "ROTEADOR_JUNIPER", "ROTEADOR_CISCO", "ROTEADOR_MIKROTIK"}, "#2563eb");
        pintar({"COMPUTADOR_WINDOWS", "COMPUTADOR_LINUX", "COMPUTADOR_APPLE", "ACCESS_POINT"}, "#7c3aed");
        pintar({"CLIENTE_WIRELESS"}, "#ea580c");
        pintar({"SWITCH"}, "#0891b2");
        pintar({"FIREWALL"}, "#dc2626");
        return c;
    }();
    return cores.value(tipo, QColor(QStringLiteral("#475569")));
}

QString PlantaSala::abreviar(const QString& texto, int maximo)
{
    // The "…" counts towards the limit: with 16, a name of 20 characters keeps 15 plus the sign,
    // and one of exactly 16 stays whole.
    if (texto.size() > maximo)
        return texto.left(maximo - 1) + QChar(0x2026);
    return texto;
}

double PlantaSala::escala() const
{
    const double w = width();
    const double h = height();
    // Keeps the scale above zero, since pontoNaPlanta divides by it.
    if (w < 1 || h < 1)
        return 1;
    // At 640 by 420 the ratios are about 0.71 and 0.81, so 0.71 is used and the whole plan fits.
    return qMin(qMin(w / LARGURA, h / ALTURA), 1.0);
}

QPointF PlantaSala::origem() const
{
    const double s = escala();
    // Splits the leftover space evenly. At 640 by 420 the plan fills the width and leaves about 25
    // pixels above and below.
    return {(width() - LARGURA * s) / 2, (height() - ALTURA * s) / 2};
}

QRectF PlantaSala::caixaNaTela(int i) const
{
    if (i < 0 || i >= m_itens.size())
        return {};
    const double s = escala();
    const QPointF o = origem();
    const ItemPlanta& it = m_itens.at(i);
    return {o.x() + it.x * s, o.y() + it.y * s, CAIXA_L * s, CAIXA_A * s};
}

QPointF PlantaSala::pontoNaPlanta(const QPointF& tela) const
{
    return (tela - origem()) / escala();
}

int PlantaSala::itemEm(const QPointF& tela) const
{
    // Goes backwards because paintEvent draws in list order, so where boxes overlap the later one
    // is the one seen.
    for (int i = int(m_itens.size()) - 1; i >= 0; --i) {
        if (caixaNaTela(i).contains(tela))
            return i;
    }
    return -1;
}

void PlantaSala::posicionarItens()
{
    QList<QPointF> tomados;
    // All given positions are limited and recorded first; otherwise an unplaced item early in the
    // list could take a slot that a later placed one covers.
    for (ItemPlanta& it : m_itens) {
        if (!it.posicionado)
            continue;
        it.x = qBound(0.0, it.x, MAX_X);
        it.y = qBound(0.0, it.y, MAX_Y);
        tomados.append({it.x, it.y});
    }
    int c = 0;
    for (ItemPlanta& it : m_itens) {
        if (it.posicionado)
            continue;
        // Sem vaga livre entre as tentadas, fica na última mesmo (por cima).
        int usada = c + VAGAS_TENTADAS - 1;
        // After 20 unplaced items on an empty plan, the 21st starts at c = 20, finds the whole
        // grid taken and keeps 39, which is the same place as slot 19.
        for (int i = c; i < c + VAGAS_TENTADAS; ++i) {
            if (!tomada(tomados, vaga(i))) {
                usada = i;
                break;
            }
        }
        const QPointF p = vaga(usada);
        // posicionado stays false: a slot given here is just for display and is not reported
        // through noMovido.
        it.x = p.x();
        it.y = p.y();
        tomados.append(p);
        // The next search starts after the slot just used, so the items without a position keep
        // their list order across the grid.
        c = usada + 1;
    }
}

void PlantaSala::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), m_tema.fundo);
    if (m_itens.isEmpty()) {
        p.setPen(m_tema.neutro);
        p.drawText(rect(), Qt::AlignCenter,
                   tr("Nenhum dispositivo nesta sala.\nEscolha a sala no cadastro do dispositivo para ele "
                      "aparecer aqui."));
        return;
    }
    const double s = escala();
    const QPointF o = origem();
    p.setPen(QPen(m_tema.borda, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(o, QSizeF(LARGURA * s, ALTURA * s)));

    QFont base = p.font();
    QFont fonteNome = base;
    fonteNome.setWeight(QFont::Bold);
    // The font shrinks with the plan but stops at a readable floor: at scale 0.5 the name would be
    // 5.25 points and is drawn at 6.
    fonteNome.setPointSizeF(qMax(10.5 * s, 6.0));
    QFont fonteTipo = base;
    fonteTipo.setWeight(QFont::Normal);
    fonteTipo.setPointSizeF(qMax(9 * s, 5.5));
    for (int i = 0; i < m_itens.size(); ++i) {
        const ItemPlanta& it = m_itens.at(i);
        const QRectF caixa = caixaNaTela(i);
        p.setPen(Qt::NoPen);
        p.setBrush(corDoTipo(it.tipo));
        p.drawRoundedRect(caixa, 8 * s, 8 * s);
        p.setPen(QColor(Qt::white));
        // Cortado também pela largura: em telas de mais pontos por polegada o
        // texto abreviado ainda passaria da caixa, e o "…" sumiria no corte.
        const QRectF linhaNome(caixa.left() + 10 * s, caixa.top() + 6 * s, 116 * s, 18 * s);
        // Each text line starts 10 units in and is 116 wide, leaving 4 units free at the right of
        // the 130 box; this one ends at 42 of its 48 units of height.
        const QRectF linhaTipo(caixa.left() + 10 * s, caixa.top() + 24 * s, 116 * s, 18 * s);
        p.setFont(fonteNome);
        p.drawText(linhaNome, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(abreviar(it.nome, 16), Qt::ElideRight, int(linhaNome.width())));
        p.setFont(fonteTipo);
        p.drawText(linhaTipo, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(abreviar(it.tipo_rotulo.isEmpty() ? it.tipo : it.tipo_rotulo, 18),
                                              Qt::ElideRight, int(linhaTipo.width())));
    }
}

void PlantaSala::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    update();
}

void PlantaSala::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int i = itemEm(e->position());
    // A press outside every box stores -1, which the move and release handlers take as no drag.
    m_arrastando = i;
    m_movido = false;
    if (i < 0)
        return;
    const QPointF p = pontoNaPlanta(e->position());
    // Remembers where inside the box it was grabbed, so it does not jump to the pointer: a box at
    // x 200 pressed at 250 keeps 50, and a pointer at 400 puts it at 350.
    m_pegaX = p.x() - m_itens.at(i).x;
    m_pegaY = p.y() - m_itens.at(i).y;
}

void PlantaSala::mouseMoveEvent(QMouseEvent* e)
{
    // The press records a box even when moving is not allowed; this check is what keeps it in
    // place.
    if (m_arrastando < 0 || !m_podeMover || m_arrastando >= m_itens.size())
        return;
    const QPointF p = pontoNaPlanta(e->position());
    ItemPlanta& it = m_itens[m_arrastando];
    it.x = qBound(0.0, p.x() - m_pegaX, MAX_X);
    it.y = qBound(0.0, p.y() - m_pegaY, MAX_Y);
    it.posicionado = true;
    m_movido = true;
    update();
}

void PlantaSala::mouseReleaseEvent(QMouseEvent*)
{
    // m_movido tells a drag from a plain click, which reports nothing. The position is cut to
    // whole units, so 123.9 is sent as 123.
    if (m_arrastando >= 0 && m_arrastando < m_itens.size() && m_movido && m_podeMover) {
        const ItemPlanta& it = m_itens.at(m_arrastando);
        emit noMovido(it.codigo, int(it.x), int(it.y));
    }
    m_arrastando = -1;
    m_movido = false;
}

void PlantaSala::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt delivers this event in place of the second press, and the first release has already
    // cleared m_arrastando, so moving during a double click drags nothing.
    const int i = itemEm(e->position());
    if (i >= 0)
        emit noAberto(m_itens.at(i).codigo, m_itens.at(i).nome);
}

}
