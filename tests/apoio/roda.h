#pragma once
// A roda do mouse como o sistema a entrega: um evento espontâneo no widget
// mais fundo sob o cursor, que a aplicação passa aos pais enquanto ninguém o
// aceita e que dá foco a quem aceita foco pela roda.
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QStringList>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "nucleo/filtroderoda.h"

namespace zarn::teste {

// Um entalhe da roda é 120; negativo rola para baixo.
constexpr int ENTALHE = 120;

inline void rodarSobre(QWidget* w, int entalhes)
{
    const QPoint local = w->rect().center();
    QWidget* janela = w->window();
    const QPoint naJanela = w->mapTo(janela, local);
    QWidget* alvo = janela->childAt(naJanela);
    if (!alvo)
        alvo = janela;
    const QPointF noAlvo = alvo->mapFrom(janela, naJanela);
    QWheelEvent e(noAlvo, alvo->mapToGlobal(noAlvo), QPoint(), QPoint(0, ENTALHE * entalhes), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    // notify direto: sendEvent marcaria o evento como sintético, e o Qt não
    // passa roda sintética adiante aos pais.
    qApp->notify(alvo, &e);
}

// O valor que a roda mudaria, como texto comparável.
inline QString valorDoEditor(const QWidget* w)
{
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->text();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return QString::number(c->currentIndex());
    if (auto* b = qobject_cast<const QAbstractSlider*>(w))
        return QString::number(b->value());
    return {};
}

// Traz o widget à vista em toda rolagem que o contém.
inline void trazerAVista(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p))
            area->ensureWidgetVisible(w, 0, 0);
    }
}

// Roda para baixo e depois para cima sobre cada editor de valor visível dentro
// de `raiz`, sem dar foco a nenhum. Cada passo é conferido sozinho (um para
// baixo e outro para cima se desfariam). Devolve os editores que mudaram de
// valor ou ganharam foco ("Classe nome: antes -> depois"); conta em `vistos`
// os tocados.
inline QStringList rodarSemFoco(QWidget* raiz, int* vistos = nullptr)
{
    QList<QWidget*> editores;
    for (QWidget* w : raiz->findChildren<QWidget*>()) {
        if (FiltroDeRoda::mudaValorComRoda(w) && w->isVisible() && w->isEnabled())
            editores << w;
    }
    QStringList antes;
    for (QWidget* w : editores)
        antes << valorDoEditor(w);
    QStringList mudados;
    auto nome = [](const QWidget* w) {
        return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    };
    for (QWidget* w : editores) {
        for (const int entalhes : {-1, 1}) {
            if (QWidget* f = QApplication::focusWidget())
                f->clearFocus();
            trazerAVista(w);
            const QString agora = valorDoEditor(w);
            rodarSobre(w, entalhes);
            if (valorDoEditor(w) != agora)
                mudados << QStringLiteral("%1: %2 -> %3").arg(nome(w), agora, valorDoEditor(w));
            if (w->hasFocus())
                mudados << QStringLiteral("%1 ganhou foco").arg(nome(w));
        }
    }
    // Um editor sob o cursor depois que o formulário rolou também conta.
    for (int i = 0; i < editores.size(); ++i) {
        QWidget* w = editores.at(i);
        if (valorDoEditor(w) != antes.at(i))
            mudados << QStringLiteral("%1: %2 -> %3 no fim").arg(nome(w), antes.at(i), valorDoEditor(w));
    }
    mudados.removeDuplicates();
    if (vistos)
        *vistos += editores.size();
    return mudados;
}

}
