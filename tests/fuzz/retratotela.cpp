/*
 * Turns widget trees into text, so that two drawings of a screen can be compared as strings.
 * retrato() walks each root, writes lines for the visible widgets of the types it knows and evens
 * out ages that move with the clock. diferenca() takes two such texts, cancels the lines they
 * share and reports what is left on either side.
 */
#include "retratotela.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace zarn::teste {

// O que se vê: o texto de cada widget à vista que mostra texto, com o nome do
// objeto. Dois desenhos iguais dão o mesmo retrato.
QString retrato(const QList<QWidget*>& raizes)
{
    QStringList linhas;
    auto linha = [&](const QWidget* w, const QString& texto) {
        // arg() with three strings fills the places in one pass, so a %1 inside the widget's own
        // text stays as it is.
        linhas << QStringLiteral("%1#%2 %3").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), texto);
    };
    for (QWidget* raiz : raizes) {
        // findChildren() goes down through all levels but leaves out the root, which is put in
        // front. isVisibleTo() below asks relative to that root, so children still count when its
        // window was never shown.
        QList<QWidget*> todos = raiz->findChildren<QWidget*>();
        todos.prepend(raiz);
        for (const QWidget* w : std::as_const(todos)) {
            // Só o que está à vista: o que fica escondido (abas de trás, seções
            // vazias) pode variar com a história da tela sem ninguém ver.
            if (!w->isVisibleTo(raiz))
                continue;
            if (const auto* l = qobject_cast<const QLabel*>(w)) {
                // Uma imagem (o código do pareamento) conta pelo tamanho.
                const QPixmap imagem = l->pixmap();
                linha(w, imagem.isNull() ? l->text()
                                         : QStringLiteral("%1 [imagem %2x%3]").arg(l->text()).arg(imagem.width()).arg(imagem.height()));
            } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
                // Enabled and checked are written as 1 or 0, so a button that only turns grey
                // changes the portrait too.
                linha(w, QStringLiteral("%1 %2 %3").arg(b->text()).arg(b->isEnabled()).arg(b->isChecked()));
            } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
                linha(w, e->text());
            } else if (const auto* p = qobject_cast<const QPlainTextEdit*>(w)) {
                linha(w, p->toPlainText());
            } else if (const auto* t = qobject_cast<const QTextEdit*>(w)) {
                linha(w, t->toPlainText());
            } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
                QStringList itens;
                for (int i = 0; i < c->count(); ++i)
                    itens << c->itemText(i);
                linha(w, QStringLiteral("%1 [%2]").arg(c->currentIndex()).arg(itens.join(QLatin1Char('|'))));
            } else if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
                linha(w, s->text());
            } else if (const auto* tab = qobject_cast<const QTableWidget*>(w)) {
                linha(w, QStringLiteral("%1x%2").arg(tab->rowCount()).arg(tab->columnCount()));
                for (int r = 0; r < tab->rowCount(); ++r) {
                    QStringList celulas;
                    for (int col = 0; col < tab->columnCount(); ++col) {
                        // A cell that was never filled has no item. The ∅ keeps it apart from a
                        // cell with empty text.
                        const QTableWidgetItem* it = tab->item(r, col);
                        celulas << (it ? it->text() : QStringLiteral("∅"));
                    }
                    linhas << QStringLiteral("  %1: %2").arg(r).arg(celulas.join(QLatin1Char('|')));
                }
            } else if (const auto* arv = qobject_cast<const QTreeWidget*>(w)) {
                // Top-level items give the text of column 0 and their number of children; the
                // children's own texts don't enter.
                linha(w, QString::number(arv->topLevelItemCount()));
                for (int r = 0; r < arv->topLevelItemCount(); ++r)
                    linhas << QStringLiteral("  %1: %2 (%3)")
                                  .arg(r)
                                  .arg(arv->topLevelItem(r)->text(0))
                                  .arg(arv->topLevelItem(r)->childCount());
            } else if (const auto* lista = qobject_cast<const QListWidget*>(w)) {
                QStringList itens;
                for (int i = 0; i < lista->count(); ++i)
                    itens << lista->item(i)->text();
                linha(w, itens.join(QLatin1Char('|')));
            } else if (const auto* abas = qobject_cast<const QTabWidget*>(w)) {
                QStringList titulos;
                for (int i = 0; i < abas->count(); ++i)
                    titulos << abas->tabText(i);
                linha(w, QStringLiteral("%1 [%2]").arg(abas->currentIndex()).arg(titulos.join(QLatin1Char('|'))));
            }
        }
    }
    // "agora" vira "há 16 s" e depois "há 17 s" só com o relógio de parede andando.
    static const QRegularExpression idade(QStringLiteral("há \\d+ \\w+|\\bagora\\b"));
    // Runs over the joined text, so "há 16 s" and "agora" both end as "há #", wherever they stand,
    // even in the middle of a longer message.
    return linhas.join(QLatin1Char('\n')).replace(idade, QStringLiteral("há #"));
}

// As linhas que um retrato tem e o outro não, para o relatório.
QString diferenca(const QString& esperado, const QString& obtido)
{
    QStringList a = esperado.split(QLatin1Char('\n'));
    QStringList b = obtido.split(QLatin1Char('\n'));
    // Each line cancels one equal line, so repeats count: x, x, y against x, y leaves one x. Going
    // backwards keeps the indexes still to be visited valid after removeAt(). Order is ignored, so
    // portraits with the same lines in another order give an empty difference.
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        const qsizetype j = b.indexOf(a.at(i));
        if (j >= 0) {
            a.removeAt(i);
            b.removeAt(j);
        }
    }
    // Lines are cut at 300 characters, so two long ones that differ further on look equal in the
    // report.
    QStringList saida;
    for (const QString& l : std::as_const(a).mid(0, 12))
        saida << QStringLiteral("  só no esperado: ") + l.left(300);
    for (const QString& l : std::as_const(b).mid(0, 12))
        saida << QStringLiteral("  só no obtido:   ") + l.left(300);
    return saida.join(QLatin1Char('\n'));
}

}
