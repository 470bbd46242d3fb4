#include "nucleo/filtroderoda.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace zarn {

namespace {

const char* const PROP_INSTALADO = "zarn_filtro_de_roda";

// Sem o bit da roda, o clique e o Tab continuam dando foco.
void tirarFocoPelaRoda(QWidget* w)
{
    if ((w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
}

}

FiltroDeRoda::FiltroDeRoda(QObject* pai) : QObject(pai) {}

bool FiltroDeRoda::mudaValorComRoda(const QWidget* w)
{
    if (!w)
        return false;
    if (qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w))
        return true;
    // A barra de rolagem é um QAbstractSlider, mas rolar é justamente o que ela faz.
    return qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w);
}

bool FiltroDeRoda::eventFilter(QObject* alvo, QEvent* evento)
{
    const QEvent::Type tipo = evento->type();
    if (tipo != QEvent::Wheel && tipo != QEvent::Polish)
        return QObject::eventFilter(alvo, evento);
    auto* w = qobject_cast<QWidget*>(alvo);
    if (!mudaValorComRoda(w))
        return QObject::eventFilter(alvo, evento);
    if (tipo == QEvent::Polish) {
        tirarFocoPelaRoda(w);
        return QObject::eventFilter(alvo, evento);
    }
    if (w->hasFocus())
        return false;
    // Engolido aqui e recusado: a aplicação passa a roda ao pai do editor.
    evento->ignore();
    return true;
}

void instalarFiltroDeRoda()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->property(PROP_INSTALADO).toBool())
        return;
    app->setProperty(PROP_INSTALADO, true);
    app->installEventFilter(new FiltroDeRoda(app));
}

}
