/*
 * Builds a flat button holding two strings, the one shown and the one copied, both captured by
 * value so the click handler can outlive the call.
 */
#include "ficha/botaocopiar.h"
#include "nucleo/textopuro.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>

namespace zarn {

QPushButton* criarBotaoCopiar(const QString& texto, const QString& valor, QWidget* pai)
{
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QStringLiteral("botaoCopiar"));
    botao->setFlat(true);
    botao->setCursor(Qt::PointingHandCursor);
    botao->setToolTip(dicaLiteral(QObject::tr("Clique para copiar %1").arg(valor)));
    botao->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; border: 0; padding: 0 4px; background: transparent; }"));
    QObject::connect(botao, &QPushButton::clicked, botao, [botao, texto, valor] {
        if (QClipboard* area = QGuiApplication::clipboard())
            area->setText(valor, QClipboard::Clipboard);
        botao->setText(QObject::tr("copiado!"));
        // The button is the context of both the connection and the timer, so neither lambda runs
        // once it is destroyed.
        QTimer::singleShot(MS_CONFIRMACAO_COPIA, botao, [botao, texto] { botao->setText(texto); });
    });
    return botao;
}

}
