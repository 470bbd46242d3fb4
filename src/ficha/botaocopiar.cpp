#include "ficha/botaocopiar.h"
#include "nucleo/textopuro.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

#include "ficha/textoquebrado.h"

namespace zarn {

namespace {

// Quebra só entre palavras, à esquerda e no meio da altura.
constexpr int FLAGS_TEXTO = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

}

BotaoCopiar::BotaoCopiar(const QString& texto, QWidget* pai) : QPushButton(texto, pai)
{
    QSizePolicy politica = sizePolicy();
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

QRect BotaoCopiar::retanguloDoTexto(const QRect& botao) const
{
    QStyleOptionButton opcao;
    initStyleOption(&opcao);
    opcao.rect = botao;
    return style()->subElementRect(QStyle::SE_PushButtonContents, &opcao, this);
}

int BotaoCopiar::heightForWidth(int largura) const
{
    const int umaLinha = sizeHint().height();
    const QRect texto = retanguloDoTexto(QRect(0, 0, largura, umaLinha));
    const int linhas =
        fontMetrics().boundingRect(QRect(0, 0, texto.width(), 0), FLAGS_TEXTO, colarValores(text())).height();
    return umaLinha - texto.height() + std::max(linhas, texto.height());
}

int BotaoCopiar::larguraMinimaDoTexto() const
{
    const QRect texto = retanguloDoTexto(QRect(0, 0, sizeHint().width(), sizeHint().height()));
    return sizeHint().width() - texto.width() + larguraDaMaiorPalavra(colarValores(text()), font());
}

void BotaoCopiar::paintEvent(QPaintEvent*)
{
    // O fundo e a borda pelo estilo; o texto, quebrado, por cima.
    QStylePainter pintor(this);
    QStyleOptionButton opcao;
    initStyleOption(&opcao);
    const QString texto = colarValores(opcao.text);
    opcao.text.clear();
    pintor.drawControl(QStyle::CE_PushButton, opcao);
    pintor.drawItemText(retanguloDoTexto(rect()), FLAGS_TEXTO, palette(), isEnabled(), texto, QPalette::ButtonText);
}

QPushButton* criarBotaoCopiar(const QString& texto, const QString& valor, QWidget* pai)
{
    auto* botao = new BotaoCopiar(texto, pai);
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
        QTimer::singleShot(MS_CONFIRMACAO_COPIA, botao, [botao, texto] { botao->setText(texto); });
    });
    return botao;
}

}
