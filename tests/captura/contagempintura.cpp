/*
 * Adds up the area repainted by a widget and by the descendants it has at construction, watching
 * their paint events as an event filter. Each paint event feeds running totals, and a timer
 * replaces the output file with them once a second, so a reader sees sums since the start.
 */
#include "contagempintura.h"

#include <QPaintEvent>
#include <QSaveFile>
#include <QWidget>

namespace zarn {

namespace {

constexpr int GRAVAR_A_CADA_MS = 1000;

}

ContagemPintura::ContagemPintura(QWidget* alvo, const QString& arquivo) : QObject(alvo), m_arquivo(arquivo)
{
    alvo->installEventFilter(this);
    for (QWidget* filho : alvo->findChildren<QWidget*>())
        filho->installEventFilter(this);
    connect(&m_timer, &QTimer::timeout, this, &ContagemPintura::gravar);
    m_timer.start(GRAVAR_A_CADA_MS);
}

bool ContagemPintura::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::Paint) {
        ++m_quadros;
        // Repeated paints count again: two full repaints of a 100 × 50 widget add 10000.
        for (const QRect& r : static_cast<QPaintEvent*>(evento)->region())
            m_pixels += qint64(r.width()) * r.height();
        m_retangulos += static_cast<QPaintEvent*>(evento)->region().rectCount();
    }
    return QObject::eventFilter(objeto, evento);
}

void ContagemPintura::gravar()
{
    // Inteiro de uma vez: quem lê no meio nunca vê meia linha.
    QSaveFile f(m_arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(QByteArray::number(m_pixels) + ' ' + QByteArray::number(m_quadros) + ' ' + QByteArray::number(m_retangulos) + '\n');
    f.commit();
}

}
