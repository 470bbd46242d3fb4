/*
 * Keeps widgets painted with the current theme, held in one lazily created object. Widgets and
 * labels register a rule or a template together with the last result written, and aplicar
 * recomputes each result on a change, skipping those whose current text no longer matches. Items
 * carry their role as item data, so they need no registry and are found by walking the existing
 * widgets. Entries are keyed by raw pointer, so the destroyed signal must remove them before the
 * next aplicar.
 */
#include "nucleo/temaatual.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace zarn {

namespace {

// "@@cor:N@@": não aparece em texto de tela nem em HTML.
const QString MARCA_COR = QStringLiteral("@@cor:%1@@");
// Relies on Aviso being the last enumerator and on values running from 0 without gaps: Aviso is
// 10, so this is 11. A role added after Aviso would never be replaced in label templates.
constexpr int PAPEIS = static_cast<int>(PapelCor::Aviso) + 1;

template <typename Item>
void pintarPeloPapel(Item* item, const Tema& tema)
{
    const QVariant papel = item->data(TemaAtual::PAPEL_DO_ITEM);
    // An item that colorir never touched has no data under this role and keeps its own foreground.
    if (papel.isValid())
        item->setForeground(tema.cor(static_cast<PapelCor>(papel.toInt())));
}

}

TemaAtual::TemaAtual(QObject* pai) : QObject(pai) {}

TemaAtual* TemaAtual::instancia()
{
    // Filho do objeto da aplicação quando há um: morre com ela.
    static QPointer<TemaAtual> unico;
    // The QPointer turns null once the application object deletes its child, so a later call
    // builds a fresh instance with the default theme and empty tables.
    if (!unico)
        unico = new TemaAtual(QCoreApplication::instance());
    return unico;
}

const Tema& TemaAtual::tema()
{
    return instancia()->m_tema;
}

void TemaAtual::aplicar(const Tema& tema)
{
    TemaAtual* eu = instancia();
    // Stored before anything is notified, so code that calls tema() during the change already sees
    // the new theme.
    eu->m_tema = tema;
    alinharAparenciaDoSistema(tema);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(tema.folhaDeEstilo());
    for (auto i = eu->m_folhas.begin(); i != eu->m_folhas.end(); ++i) {
        // A mismatch means other code replaced the sheet, which then wins. The rule called below
        // must not register or release widgets, because that would alter the hash being iterated.
        if (i.key()->styleSheet() != i->posta)
            continue;
        i->posta = i->folha(tema);
        i.key()->setStyleSheet(i->posta);
    }
    for (auto i = eu->m_textos.begin(); i != eu->m_textos.end(); ++i) {
        if (i.key()->text() != i->posto)
            continue;
        i->posto = textoNoTema(i->modelo, tema);
        i.key()->setText(i->posto);
    }
    emit eu->trocou(tema);
    // Runs after the signal so that items rebuilt by its receivers are repainted as well.
    recolorirItens(tema);
}

void TemaAtual::estilizar(QWidget* widget, const Tema& agora, Folha folha)
{
    TemaAtual* eu = instancia();
    if (!folha) {
        eu->m_folhas.remove(widget);
        widget->setStyleSheet(QString());
        return;
    }
    const QString posta = folha(agora);
    // A mesma folha de novo só custaria o repolimento do widget e dos filhos.
    if (widget->styleSheet() != posta)
        widget->setStyleSheet(posta);
    // A widget already in the table has its cleanup connection, so changing its rule adds no
    // second one.
    if (!eu->m_folhas.contains(widget))
        connect(widget, &QObject::destroyed, eu, [eu, widget] { eu->m_folhas.remove(widget); });
    eu->m_folhas.insert(widget, Folhagem{std::move(folha), posta});
}

QString TemaAtual::corNoTexto(PapelCor papel)
{
    return MARCA_COR.arg(static_cast<int>(papel));
}

QString TemaAtual::textoNoTema(const QString& modelo, const Tema& tema)
{
    QString texto = modelo;
    // The closing @@ keeps role 1 from matching inside role 10: "@@cor:1@@" does not occur in
    // "@@cor:10@@". A template without marks comes back unchanged, which escrever uses as its
    // test.
    for (int p = 0; p < PAPEIS; ++p)
        texto.replace(MARCA_COR.arg(p), tema.cor(static_cast<PapelCor>(p)).name());
    return texto;
}

void TemaAtual::escrever(QLabel* rotulo, const QString& modelo, const Tema& agora)
{
    TemaAtual* eu = instancia();
    const QString posto = textoNoTema(modelo, agora);
    rotulo->setText(posto);
    // Sem cor do tema no texto não há o que refazer.
    if (posto == modelo) {
        eu->m_textos.remove(rotulo);
        return;
    }
    if (!eu->m_textos.contains(rotulo))
        connect(rotulo, &QObject::destroyed, eu, [eu, rotulo] { eu->m_textos.remove(rotulo); });
    eu->m_textos.insert(rotulo, Escrita{modelo, posto});
}

TemaAtual::Folha TemaAtual::corDoTexto(PapelCor papel, bool negrito)
{
    // Both values are captured by copy, since the rule is stored and called again long after this
    // method returns.
    return [papel, negrito](const Tema& t) {
        const QString cor = t.cor(papel).name();
        return negrito ? QStringLiteral("font-weight: 600; color: %1;").arg(cor) : QStringLiteral("color: %1;").arg(cor);
    };
}

void TemaAtual::acompanhar(QObject* dono, Tema* copia)
{
    // A cópia é membro do dono: a ligação morre com ele.
    connect(instancia(), &TemaAtual::trocou, dono, [copia](const Tema& t) { *copia = t; });
}

void TemaAtual::colorir(QTableWidgetItem* item, PapelCor papel, const Tema& agora)
{
    item->setData(PAPEL_DO_ITEM, static_cast<int>(papel));
    item->setForeground(agora.cor(papel));
}

void TemaAtual::colorir(QListWidgetItem* item, PapelCor papel, const Tema& agora)
{
    item->setData(PAPEL_DO_ITEM, static_cast<int>(papel));
    item->setForeground(agora.cor(papel));
}

void TemaAtual::colorir(QTreeWidgetItem* item, int coluna, PapelCor papel, const Tema& agora)
{
    item->setData(coluna, PAPEL_DO_ITEM, static_cast<int>(papel));
    item->setForeground(coluna, agora.cor(papel));
}

void TemaAtual::recolorirItens(const Tema& tema)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* t = qobject_cast<QTableWidget*>(w)) {
            for (int r = 0; r < t->rowCount(); ++r) {
                for (int c = 0; c < t->columnCount(); ++c) {
                    // Cells that never received an item return null.
                    if (QTableWidgetItem* it = t->item(r, c))
                        pintarPeloPapel(it, tema);
                }
            }
        } else if (auto* l = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < l->count(); ++i)
                pintarPeloPapel(l->item(i), tema);
        } else if (auto* a = qobject_cast<QTreeWidget*>(w)) {
            for (QTreeWidgetItemIterator i(a); *i; ++i) {
                // Tree items hold one role per column, so the single-role helper above does not
                // fit. The iterator also reaches nested children.
                for (int c = 0; c < (*i)->columnCount(); ++c) {
                    const QVariant papel = (*i)->data(c, PAPEL_DO_ITEM);
                    if (papel.isValid())
                        (*i)->setForeground(c, tema.cor(static_cast<PapelCor>(papel.toInt())));
                }
            }
        }
    }
}

}
