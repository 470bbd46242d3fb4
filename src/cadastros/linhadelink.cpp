/*
 * Builds a label that shows muted text followed by a highlighted link, and ties the link's
 * activation to the given action.
 */
#include "cadastros/linhadelink.h"

#include <QLabel>

#include "nucleo/tema.h"

namespace zarn {

QLabel* criarLinhaDeLink(const QString& texto, const QString& textoLink, const QString& dica,
                         std::function<void()> acao, const Tema& tema, QWidget* pai)
{
    auto* rotulo = new QLabel(pai);
    rotulo->setObjectName(QStringLiteral("linkDoFormulario"));
    rotulo->setWordWrap(true);
    rotulo->setTextFormat(Qt::RichText);
    rotulo->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Both texts are escaped because the label renders rich text; "a<b" goes in as "a&lt;b".
    // HexRgb leaves out alpha, giving the "#rrggbb" form for the colours.
    rotulo->setText(QStringLiteral("<span style=\"color:%1\">%2</span> <a href=\"#\" style=\"color:%3\">%4</a>")
                        .arg(tema.textoSuave.name(QColor::HexRgb).toLower(), texto.toHtmlEscaped(),
                             tema.destaque.name(QColor::HexRgb).toLower(), textoLink.toHtmlEscaped()));
    rotulo->setToolTip(dica);
    QObject::connect(rotulo, &QLabel::linkActivated, rotulo, [acao = std::move(acao)] {
        if (acao)
            acao();
    });
    return rotulo;
}

}
