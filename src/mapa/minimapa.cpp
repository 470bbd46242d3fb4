/*
 * Shows a small picture of the whole map in a child widget and turns mouse actions into navigation
 * or into moving the widget itself. Painting keeps the picture in a pixmap and redraws it when the
 * map signature, background, size or pixel ratio differs; sincronizar() asks for a repaint when
 * the signature has moved on from the last one painted. A left press picks one of two modes by
 * height, bar drag or navigation, and the mode lasts until release. The remembered-position flag
 * decides whether reposicionar() keeps the place or returns to the corner.
 */
#include "mapa/minimapa.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "mapa/telamapa.h"

namespace zarn {

namespace {

constexpr int ALTURA_BARRA = 24;
constexpr int MARGEM_CANTO = 12;

}

Minimapa::Minimapa(TelaMapa* mapa)
    : QWidget(mapa)
    , m_mapa(mapa)
    , m_tema(Tema::escuroPadrao())
{
    resize(198, 168);
    // Without tracking, move events would arrive only with a button held and the hover cursor
    // would not change.
    setMouseTracking(true);
    setToolTip(tr("Minimapa: clique ou arraste dentro dele para mover a visão.\n"
                  "Arraste pela barra de título para colocá-lo onde quiser (duplo-clique na barra volta ao canto)."));
}

void Minimapa::definirTema(const Tema& tema)
{
    m_tema = tema;
    // The theme is not part of the image key, so the cached picture has to be dropped by hand.
    m_imagemValida = false;
    update();
}

QPoint Minimapa::presoNoPai(const QPoint& p) const
{
    const QWidget* pai = parentWidget();
    if (!pai)
        return p;
    // A parent smaller than the widget gives a limit of 0, which keeps the clamp range valid and
    // pins the widget to the top or left edge.
    const int mx = std::max(pai->width() - width(), 0);
    const int my = std::max(pai->height() - height(), 0);
    return QPoint(std::clamp(p.x(), 0, mx), std::clamp(p.y(), 0, my));
}

void Minimapa::definirPosicaoLembrada(const QPoint& p)
{
    m_posicaoLembrada = true;
    move(presoNoPai(p));
}

void Minimapa::reancorar()
{
    m_posicaoLembrada = false;
    if (m_mapa)
        m_mapa->esquecerPosicaoMinimapa();
    reposicionar();
}

void Minimapa::reposicionar()
{
    if (m_posicaoLembrada) {
        move(presoNoPai(pos()));
        return;
    }
    const QWidget* pai = parentWidget();
    if (!pai)
        return;
    // In an 800 × 600 parent, the initial 198 × 168 widget goes to (590, 420).
    move(std::max(pai->width() - width() - MARGEM_CANTO, 0),
         std::max(pai->height() - height() - MARGEM_CANTO, 0));
}

void Minimapa::sincronizar()
{
    if (!isVisible() || !m_mapa)
        return;
    if (!m_assinaturaValida || m_mapa->assinaturaMiniatura() != m_assinatura)
        update();
}

void Minimapa::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(m_tema.bordaRealce.isValid() ? m_tema.bordaRealce : m_tema.borda, 1));
    p.setBrush(m_tema.cartao);
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 8, 8);

    QFont f = font();
    // A font sized in pixels reports -1 points, so it also ends up at the 7.5 minimum.
    f.setPointSizeF(std::max(f.pointSizeF() - 2, 7.5));
    p.setFont(f);
    p.setPen(m_tema.textoSuave);
    const QRectF barra(6, 4, width() - 12, 20);
    p.drawText(barra, Qt::AlignLeft | Qt::AlignVCenter, tr("Minimapa"));
    p.drawText(barra, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("⠿"));

    if (width() > 12 && height() > 32 && m_mapa) {
        const QSize area(width() - 8, height() - 28);
        const qint64 assinatura = m_mapa->assinaturaMiniatura();
        // Mixing in the background lets a colour change alone redraw the picture.
        const qint64 chave = assinatura ^ static_cast<qint64>(m_mapa->corDeFundo().rgba());
        const qreal razao = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
        if (!m_imagemValida || chave != m_chaveImagem || m_imagem.deviceIndependentSize() != QSizeF(area)
            || !qFuzzyCompare(m_imagem.devicePixelRatio(), razao)) {
            m_imagem = QPixmap(area * razao);
            // Set before the painter opens, so the map draws in logical units: at ratio 2, a 190 ×
            // 140 area is backed by 380 × 280 pixels.
            m_imagem.setDevicePixelRatio(razao);
            m_imagem.fill(Qt::transparent);
            QPainter pm(&m_imagem);
            pm.setRenderHint(QPainter::Antialiasing, true);
            m_mapa->desenharMiniatura(pm, area);
            pm.end();
            m_chaveImagem = chave;
            m_imagemValida = true;
            ++m_desenhos;
        }
        p.save();
        p.setClipRect(QRect(QPoint(4, ALTURA_BARRA), area));
        p.drawPixmap(QPoint(4, ALTURA_BARRA), m_imagem);
        p.restore();
        m_assinatura = assinatura;
        m_assinaturaValida = true;
    }
}

void Minimapa::navegarPara(const QPointF& posicao)
{
    if (!m_mapa)
        return;
    // The area must match the one used in paintEvent(), or clicks would land away from what is
    // drawn. With offset (0, 10) and scale 0.1, a click at (104, 94) becomes (100, 60) and then
    // map point (1000, 600).
    const TransformacaoMiniatura t = m_mapa->transformacaoMiniatura(QSize(width() - 8, height() - 28));
    if (!t.valida)
        return;
    const QPointF local = QPointF(posicao.toPoint()) - QPointF(4, ALTURA_BARRA) - t.deslocamento;
    m_mapa->navegarPeloMinimapa(local / t.escala);
}

void Minimapa::mousePressEvent(QMouseEvent* evento)
{
    if (evento->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(evento);
        return;
    }
    if (evento->position().y() < ALTURA_BARRA) {
        m_arrastandoBarra = true;
        m_pontoDePega = evento->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    m_navegando = true;
    navegarPara(evento->position());
}

void Minimapa::mouseMoveEvent(QMouseEvent* evento)
{
    if (m_arrastandoBarra) {
        // The event position is relative to a widget that is itself moving, so it is converted to
        // the parent first. Grabbed at (10, 8) with the widget at (100, 50), a cursor at local
        // (30, 18) is (130, 68) in the parent and moves it to (120, 60).
        const QPoint noPai = mapToParent(evento->position().toPoint());
        m_posicaoLembrada = true;
        move(presoNoPai(noPai - m_pontoDePega));
        return;
    }
    // The mode is checked before the height, so a navigation drag that strays over the bar keeps
    // navigating.
    if (m_navegando) {
        navegarPara(evento->position());
        return;
    }
    setCursor(evento->position().y() < ALTURA_BARRA ? Qt::OpenHandCursor : Qt::PointingHandCursor);
}

void Minimapa::mouseReleaseEvent(QMouseEvent* evento)
{
    if (m_arrastandoBarra) {
        m_arrastandoBarra = false;
        setCursor(Qt::OpenHandCursor);
        move(presoNoPai(pos()));
        m_posicaoLembrada = true;
        // The position is saved once, at the end of the drag and after clamping, not on each move.
        if (m_mapa)
            m_mapa->gravarPosicaoMinimapa(pos());
        return;
    }
    if (m_navegando) {
        m_navegando = false;
        if (m_mapa)
            m_mapa->fimDoArrastoNoMinimapa();
        return;
    }
    QWidget::mouseReleaseEvent(evento);
}

void Minimapa::mouseDoubleClickEvent(QMouseEvent* evento)
{
    if (evento->position().y() < ALTURA_BARRA) {
        // The first click of the pair has already saved a position on release, so it is forgotten
        // here. The flag must drop before reposicionar(), which would otherwise keep the current
        // place.
        m_posicaoLembrada = false;
        if (m_mapa)
            m_mapa->esquecerPosicaoMinimapa();
        reposicionar();
        return;
    }
    QWidget::mouseDoubleClickEvent(evento);
}

}
