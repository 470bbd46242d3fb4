/*
 * Builds the filter bar used above the registry tables and applies it. The first function creates
 * the widgets and hands back the text line and counter. The second takes those same pointers along
 * with the table, and rereads every cell on each call, so no state is kept between calls.
 */
#include "cadastros/barradefiltro.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace zarn {

QWidget* montarBarraDeFiltro(QWidget* pai, const QString& dica, QLineEdit** filtro, QLabel** contagem)
{
    auto* barra = new QWidget(pai);
    auto* linha = new QHBoxLayout(barra);
    linha->setContentsMargins(0, 0, 0, 0);
    auto* texto = new QLineEdit(barra);
    texto->setPlaceholderText(dica);
    texto->setClearButtonEnabled(true);
    texto->setObjectName(QStringLiteral("filtroDaLista"));
    linha->addWidget(texto, 1);
    auto* conta = new QLabel(barra);
    conta->setObjectName(QStringLiteral("contagemDoFiltro"));
    linha->addWidget(conta, 0);
    // An explicit hide keeps the bar from appearing with its parent before aplicarFiltroDaLista
    // has counted the rows.
    barra->hide();
    if (filtro)
        *filtro = texto;
    if (contagem)
        *contagem = conta;
    return barra;
}

void aplicarFiltroDaLista(QTableWidget* tabela, QLineEdit* filtro, QLabel* contagem, QWidget* barra)
{
    if (!tabela)
        return;
    const int total = tabela->rowCount();
    const bool comBarra = total >= LINHAS_PARA_FILTRO;
    if (barra)
        barra->setVisible(comBarra);
    // Numa barra escondida o texto que ficou não vale.
    const QString procura = comBarra && filtro ? filtro->text().trimmed().toLower() : QString();
    const int colunas = tabela->columnCount();
    int visiveis = 0;
    // Esconder linha por linha com a vista acordada custa um relayout por
    // linha; com ela parada, um só no fim.
    const bool atualizava = tabela->updatesEnabled();
    tabela->setUpdatesEnabled(false);
    QString linha;
    for (int r = 0; r < total; ++r) {
        bool mostra = true;
        // With nothing to search for, no cell is read and every row, including those hidden by an
        // earlier filter, is shown.
        if (!procura.isEmpty()) {
            // As células juntas por um espaço, num texto reaproveitado.
            linha.clear();
            bool primeira = true;
            for (int c = 0; c < colunas; ++c) {
                // A cell without an item adds neither text nor space: "Ana", no item, "Rio" gives
                // "Ana Rio", so a search may span columns.
                if (const QTableWidgetItem* item = tabela->item(r, c)) {
                    if (!primeira)
                        linha += QLatin1Char(' ');
                    linha += item->text();
                    primeira = false;
                }
            }
            mostra = linha.contains(procura, Qt::CaseInsensitive);
        }
        // Equal values mean the row is in the wrong state; the others are left untouched.
        if (tabela->isRowHidden(r) == mostra)
            tabela->setRowHidden(r, !mostra);
        if (mostra)
            ++visiveis;
    }
    // Restores the earlier state, so a caller that had already stopped updates keeps them stopped.
    tabela->setUpdatesEnabled(atualizava);
    if (contagem) {
        // With 3 matches in 12 rows this reads "3 de 12 registro(s)".
        contagem->setText(procura.isEmpty()
                              ? QCoreApplication::translate("TelaCadastros", "%1 registro(s)").arg(total)
                              : QCoreApplication::translate("TelaCadastros", "%1 de %2 registro(s)")
                                    .arg(visiveis)
                                    .arg(total));
    }
}

}
