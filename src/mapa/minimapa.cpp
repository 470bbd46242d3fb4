#include "mapa/minimapa.h"

#include "mapa/telamapa.h"

namespace zarn {

Minimapa::Minimapa(TelaMapa* mapa) : QWidget(mapa), m_mapa(mapa), m_tema(Tema::escuroPadrao())
{
    resize(198, 168);
}

void Minimapa::definirTema(const Tema& tema) { m_tema = tema; update(); }
void Minimapa::definirPosicaoLembrada(const QPoint& p) { m_posicaoLembrada = true; move(p); }
void Minimapa::reancorar() { m_posicaoLembrada = false; }
void Minimapa::reposicionar() {}
void Minimapa::sincronizar() {}
QPoint Minimapa::presoNoPai(const QPoint& p) const { return p; }
void Minimapa::navegarPara(const QPointF&) {}
void Minimapa::paintEvent(QPaintEvent*) {}
void Minimapa::mousePressEvent(QMouseEvent* e) { QWidget::mousePressEvent(e); }
void Minimapa::mouseMoveEvent(QMouseEvent* e) { QWidget::mouseMoveEvent(e); }
void Minimapa::mouseReleaseEvent(QMouseEvent* e) { QWidget::mouseReleaseEvent(e); }
void Minimapa::mouseDoubleClickEvent(QMouseEvent* e) { QWidget::mouseDoubleClickEvent(e); }

}
