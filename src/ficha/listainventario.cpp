/*
 * Builds the filterable table of an inventory page and keeps its parts in step with the rows.
 * montar must run first, because the other two functions dereference the widgets it stores in the
 * ListaInventario. Typing runs aplicarFiltro, which hides rows without removing them, and
 * mostrarVazio swaps the table for a message when there is nothing to list.
 */
#include "ficha/listainventario.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ficha/itemtexto.h"
#include "ficha/tabelaajustada.h"
#include "nucleo/avisodecarga.h"

namespace zarn {

void ListaInventario::montar(ListaInventario& lista, const QObject* contexto, const QString& chave,
                             const QList<QString>& colunas, const QString& placeholder)
{
    lista.chave = chave;
    QWidget* pagina = lista.pagina;
    // A page that already has a vertical layout keeps it, and the list is appended below its
    // contents.
    auto* caixa = qobject_cast<QVBoxLayout*>(pagina->layout());
    if (!caixa) {
        caixa = new QVBoxLayout(pagina);
        caixa->setContentsMargins(0, 6, 0, 0);
    }

    lista.barra = new QWidget(pagina);
    auto* linha = new QHBoxLayout(lista.barra);
    linha->setContentsMargins(0, 0, 0, 0);
    lista.filtro = new QLineEdit(lista.barra);
    lista.filtro->setObjectName(QStringLiteral("filtroInventario"));
    lista.filtro->setPlaceholderText(placeholder);
    lista.filtro->setClearButtonEnabled(true);
    lista.contagem = new QLabel(lista.barra);
    lista.contagem->setObjectName(QStringLiteral("contagemInventario"));
    linha->addWidget(lista.filtro, 1);
    linha->addWidget(lista.contagem, 0);
    lista.barra->hide();
    caixa->addWidget(lista.barra);

    lista.tabela = new TabelaAjustada(0, int(colunas.size()), pagina);
    lista.tabela->setHorizontalHeaderLabels(colunas);
    lista.tabela->verticalHeader()->hide();
    lista.tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista.tabela->setAlternatingRowColors(true);
    lista.tabela->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Enabling sorting sorts at once by the indicated column. Clearing the indicator first keeps
    // rows in insertion order until a header is clicked.
    lista.tabela->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    lista.tabela->setSortingEnabled(true);
    caixa->addWidget(lista.tabela, 1);
    // A lista nasce esperando: o primeiro pedido sai junto com a ficha.
    lista.aviso = new AvisoDeCarga(lista.tabela, Tema::escuroPadrao());
    lista.aviso->carregando();

    lista.vazio = new QLabel(pagina);
    lista.vazio->setObjectName(QStringLiteral("vazioInventario"));
    lista.vazio->setWordWrap(true);
    lista.vazio->setTextFormat(Qt::PlainText);
    lista.vazio->hide();
    caixa->addWidget(lista.vazio);
    lista.rodape = new QLabel(pagina);
    lista.rodape->setObjectName(QStringLiteral("rodapeInventario"));
    lista.rodape->setWordWrap(true);
    lista.rodape->setTextFormat(Qt::PlainText);
    caixa->addWidget(lista.rodape);

    // A struct vive na ficha enquanto a ficha vive: o ponteiro vale enquanto
    // a ligação (dona: contexto) existir.
    ListaInventario* l = &lista;
    QObject::connect(lista.filtro, &QLineEdit::textChanged, contexto, [l] { aplicarFiltro(*l); });
}

// Only typing triggers this from here, so after the rows change it must be called again to update
// the bar, the hidden rows and the count.
void ListaInventario::aplicarFiltro(ListaInventario& lista)
{
    QTableWidget* t = lista.tabela;
    const int n = t->rowCount();
    const bool longa = n >= LINHAS_PARA_FILTRO;
    lista.barra->setVisible(longa);
    // In a short list the typed text is ignored but kept, so a list that shrinks shows every row.
    const QString filtro = longa ? lista.filtro->text().trimmed().toLower() : QString();
    int visiveis = 0;
    const int colunas = t->columnCount();
    for (int r = 0; r < n; ++r) {
        bool mostra = true;
        if (!filtro.isEmpty()) {
            QStringList textos;
            textos.reserve(colunas);
            for (int c = 0; c < colunas; ++c) {
                if (const QTableWidgetItem* it = t->item(r, c))
                    textos << ItemTexto::textoDe(*it);
            }
            // Cells are joined with a space, so a filter can span neighbouring columns: "eth0 up"
            // matches the cells "eth0" and "up".
            mostra = textos.join(QLatin1Char(' ')).toLower().contains(filtro);
        }
        // Equality means the row is in the wrong state, hidden but wanted or visible but unwanted,
        // so only those rows are touched.
        if (t->isRowHidden(r) == mostra)
            t->setRowHidden(r, !mostra);
        visiveis += mostra ? 1 : 0;
    }
    if (filtro.isEmpty())
        lista.contagem->clear();
    else
        lista.contagem->setText(QCoreApplication::translate("FichaDispositivo", "%1 de %2").arg(visiveis).arg(n));
}

// Ends the loading notice whether or not there are rows.
void ListaInventario::mostrarVazio(ListaInventario& lista, bool vazia, const QString& texto)
{
    lista.aviso->pronto();
    lista.vazio->setText(texto);
    lista.vazio->setVisible(vazia);
    lista.tabela->setVisible(!vazia);
}

}
