/*
 * Makes Qt show text literally: tooltips are escaped only when Qt would take them for markup, and
 * message boxes get plain text format before they open.
 */
#include "nucleo/textopuro.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace zarn {

QString dicaLiteral(const QString& texto)
{
    if (!Qt::mightBeRichText(texto))
        return texto;
    // Espaços preservados e sem quebra, como a dica de texto puro.
    return Qt::convertFromPlainText(texto, Qt::WhiteSpacePre);
}

void textoPuro(QMessageBox* caixa)
{
    if (!caixa)
        return;
    caixa->setTextFormat(Qt::PlainText);
    // Found by the object name Qt gives this label; if it does not exist yet, only the main text
    // is covered.
    if (auto* informativo = caixa->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informativo->setTextFormat(Qt::PlainText);
}

bool perguntarEmTextoPuro(QWidget* pai, const QString& titulo, const QString& texto,
                          QMessageBox::StandardButton padrao)
{
    QMessageBox caixa(QMessageBox::Question, titulo, texto, QMessageBox::Yes | QMessageBox::No, pai);
    if (padrao != QMessageBox::NoButton)
        caixa.setDefaultButton(padrao);
    textoPuro(&caixa);
    return caixa.exec() == QMessageBox::Yes;
}

}
