#pragma once
// O texto como o operador o lê: o que o Qt desenha de um texto, dado o
// formato do rótulo, da caixa ou da dica. Um texto tomado por HTML perde as
// marcas (e uma imagem vira U+FFFC); um texto puro aparece como é.
#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <QTextDocument>

namespace zarn::teste {

// O texto que um teste manda como se viesse do servidor.
inline const QString HTML_DO_SERVIDOR = QStringLiteral("<b>x</b><img src='y.png'>");

inline QString comoAparece(const QString& texto, Qt::TextFormat formato)
{
    const bool rico = formato == Qt::RichText || (formato == Qt::AutoText && Qt::mightBeRichText(texto));
    if (!rico)
        return texto;
    QTextDocument d;
    d.setHtml(texto);
    return d.toPlainText();
}

// A dica (tooltip) não tem formato: o Qt decide pelo jeito do texto.
inline QString dicaComoAparece(const QString& dica)
{
    return comoAparece(dica, Qt::AutoText);
}

inline QString comoAparece(const QLabel* rotulo)
{
    return comoAparece(rotulo->text(), rotulo->textFormat());
}

// O texto da caixa e, quando há, o informativo, separados por uma linha.
inline QString comoAparece(const QMessageBox* caixa)
{
    QString visto = comoAparece(caixa->text(), caixa->textFormat());
    if (auto* info = caixa->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        visto += QLatin1Char('\n') + comoAparece(info);
    return visto;
}

}
