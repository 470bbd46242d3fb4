#pragma once
// Peças comuns aos testes da tela do mapa e do minimapa.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>
#include <QWidget>

#include "nucleo/mapa.h"

namespace fixtura {

// Cada executável de teste tem a sua casa: os testes rodam em paralelo e o
// modo de teste do QStandardPaths, sozinho, faria todos dividirem o mesmo
// arquivo de configurações.
inline void isolarConfiguracoes()
{
    static QTemporaryDir casa;
    static const bool trocada = qputenv("HOME", casa.path().toLocal8Bit());
    Q_UNUSED(trocada);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Cliente"));
    QSettings().clear();
}

inline zarn::No dispositivo(const QString& chave, int rede, double x, double y,
                            const QString& nome = QString())
{
    zarn::No n;
    n.chave = chave;
    n.codigo = chave.toInt();
    n.nome = nome.isEmpty() ? QStringLiteral("disp ") + chave : nome;
    n.tipo = QStringLiteral("ROTEADOR");
    n.rede = rede;
    n.x = x;
    n.y = y;
    n.temPosicao = true;
    return n;
}

inline zarn::No objeto(const QString& chave, int rede, double x, double y)
{
    zarn::No n = dispositivo(chave, rede, x, y, QStringLiteral("obj ") + chave);
    n.ehObjeto = true;
    return n;
}

inline zarn::Enlace enlace(int codigo, const QString& origem, const QString& destino,
                           const QString& tipo = QString())
{
    zarn::Enlace e;
    e.codigo = codigo;
    e.origem = origem;
    e.destino = destino;
    e.tipo = tipo;
    return e;
}

inline zarn::Rede rede(int codigo, const QString& nome)
{
    zarn::Rede r;
    r.codigo = codigo;
    r.nome = nome;
    return r;
}

inline void mouse(QWidget* w, QEvent::Type tipo, const QPointF& p, Qt::MouseButton botao,
                  Qt::MouseButtons botoes, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    QMouseEvent e(tipo, p, w->mapToGlobal(p), botao, botoes, mod);
    QCoreApplication::sendEvent(w, &e);
}

inline void pressionar(QWidget* w, const QPointF& p, Qt::MouseButton b = Qt::LeftButton,
                       Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonPress, p, b, b, mod);
}

inline void mover(QWidget* w, const QPointF& p, Qt::MouseButtons botoes = Qt::LeftButton)
{
    mouse(w, QEvent::MouseMove, p, Qt::NoButton, botoes);
}

inline void soltar(QWidget* w, const QPointF& p, Qt::MouseButton b = Qt::LeftButton,
                   Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton, mod);
}

// Conta os eventos de pintura de um widget.
class ContadorPintura : public QObject {
public:
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++n;
        return false;
    }
};

// Espera a pintura inicial acabar: um intervalo de 50 ms sem pintura (com a
// máquina carregada, a primeira pode chegar bem depois do show).
inline void esperarSemPintura(QWidget* w)
{
    ContadorPintura contador;
    w->installEventFilter(&contador);
    for (int volta = 0; volta < 40; ++volta) {
        contador.n = 0;
        QTest::qWait(50);
        if (contador.n == 0)
            break;
    }
    w->removeEventFilter(&contador);
}

}
