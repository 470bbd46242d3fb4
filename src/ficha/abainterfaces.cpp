/*
 * Shows network interfaces in one tab per category and updates them in place with each response.
 * pintar() groups the objects by category, creates or drops tabs, and then either refreshes a
 * table or stores the list for later. encherPendente() is where a table is born, reached from the
 * tab change signal, from the end of pintar() and from tabelas(). Each tab carries its category
 * key as tab data, which ties it to the hashes. A category with a page is in exactly one of
 * m_pendentes and m_tabelas.
 */
#include "ficha/abainterfaces.h"

#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "ficha/enchimentoembloco.h"
#include "ficha/formatosficha.h"
#include "ficha/tabelaajustada.h"
#include "nucleo/auxiliares.h"
#include "nucleo/avisodecarga.h"

namespace zarn {

namespace {

// Must match the header labels in novaTabela() and the order of the array built below.
constexpr int COLUNAS = 5;
const QString TRACO = QStringLiteral("—");

std::array<QString, COLUNAS> textosDaInterface(const QJsonObject& o)
{
    const double velocidade = o.value(QStringLiteral("velocidade")).toDouble();
    const QJsonValue entrada = o.value(QStringLiteral("entrada"));
    const QJsonValue saida = o.value(QStringLiteral("saida"));
    const QString descricao = o.value(QStringLiteral("descricao")).toString();
    return {
        o.value(QStringLiteral("nome")).toString(),
        descricao.isEmpty() ? TRACO : descricao,
        velocidade > 0 ? humanoBps(velocidade) : TRACO,
        presente(entrada) ? humanoBps(entrada.toDouble()) : TRACO,
        presente(saida) ? humanoBps(saida.toDouble()) : TRACO,
    };
}

// Linhas que já existiam trocam só o texto que mudou, célula por célula; as
// novas entram num bloco só.
void encher(QTableWidget* t, const QList<QJsonObject>& lista)
{
    const int n = int(lista.size());
    // Taken before the resize, while rowCount() is still the old count. Going from 10 rows to 12
    // reuses rows 0 to 9 and creates 10 and 11; going from 10 to 7 reuses 0 to 6 and creates none.
    const int existentes = std::min(t->rowCount(), n);
    if (t->rowCount() != n)
        t->setRowCount(n);
    for (int r = 0; r < existentes; ++r) {
        const std::array<QString, COLUNAS> textos = textosDaInterface(lista.at(r));
        for (int c = 0; c < COLUNAS; ++c) {
            // item() returns null for a cell that was never set, so that cell gets a new item,
            // which the table then owns.
            if (QTableWidgetItem* it = t->item(r, c)) {
                if (it->text() != textos[c])
                    it->setText(textos[c]);
            } else {
                t->setItem(r, c, new QTableWidgetItem(textos[c]));
            }
        }
    }
    // Stays alive until the function returns, so it spans only the insertion of the new rows.
    const EnchimentoEmBloco bloco(t, existentes);
    for (int r = existentes; r < n; ++r) {
        const std::array<QString, COLUNAS> textos = textosDaInterface(lista.at(r));
        for (int c = 0; c < COLUNAS; ++c)
            t->setItem(r, c, new QTableWidgetItem(textos[c]));
    }
}

}

AbaInterfaces::AbaInterfaces(QWidget* parent) : QWidget(parent)
{
    auto* caixa = new QVBoxLayout(this);
    auto* legenda = new QLabel(tr("Consumo por interface (atualiza sozinho)."), this);
    legenda->setObjectName(QStringLiteral("suave"));
    caixa->addWidget(legenda);
    m_abas = new QTabWidget(this);
    m_abas->setDocumentMode(true);
    caixa->addWidget(m_abas, 1);
    m_aviso = new AvisoDeCarga(m_abas, Tema::escuroPadrao());
    m_aviso->carregando();
    connect(m_abas, &QTabWidget::currentChanged, this, &AbaInterfaces::encherPendente);
}

// Also the list that pintar() walks: a group whose key is not here gets no tab.
const QList<QString>& AbaInterfaces::categorias()
{
    static const QList<QString> chaves{
        QStringLiteral("ETHERNET"), QStringLiteral("VLAN"),     QStringLiteral("PPPOE"),
        QStringLiteral("VPN"),      QStringLiteral("WIRELESS"), QStringLiteral("LOOPBACK"),
        QStringLiteral("VIRTUAL"),  QStringLiteral("OUTRA"),
    };
    return chaves;
}

QString AbaInterfaces::rotulo(const QString& chave)
{
    // Fixados na primeira pintura, como pede a tradução de cada texto.
    static const QHash<QString, QString> rotulos{
        {QStringLiteral("ETHERNET"), tr("Ethernet")}, {QStringLiteral("VLAN"), tr("VLAN")},
        {QStringLiteral("PPPOE"), tr("PPPoE")},       {QStringLiteral("VPN"), tr("VPN")},
        {QStringLiteral("WIRELESS"), tr("Wireless")}, {QStringLiteral("LOOPBACK"), tr("Loopback")},
        {QStringLiteral("VIRTUAL"), tr("Virtual/Bridges")}, {QStringLiteral("OUTRA"), tr("Outras")},
    };
    return rotulos.value(chave);
}

// Created without a parent, since addTab() adopts it. The layout has to exist from the start
// because encherPendente() later adds the table through it.
QWidget* AbaInterfaces::novaPagina()
{
    auto* pagina = new QWidget;
    auto* caixa = new QVBoxLayout(pagina);
    caixa->setContentsMargins(0, 0, 0, 0);
    return pagina;
}

QTableWidget* AbaInterfaces::novaTabela()
{
    // Sem pai até entrar na página: nascida sob a folha de estilo da ficha, a
    // tabela e cada filho dela herdariam o estilo duas vezes (ao nascer e ao
    // trocar de pai), e isso pesava mais que as linhas de uma categoria pequena.
    auto* t = new TabelaAjustada(0, COLUNAS);
    t->setHorizontalHeaderLabels({tr("Interface"), tr("Descrição"), tr("Velocidade"), tr("↓ Entrada"), tr("↑ Saída")});
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setAlternatingRowColors(true);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return t;
}

void AbaInterfaces::pintar(const QJsonArray& interfaces)
{
    QHash<QString, QList<QJsonObject>> grupos;
    for (const QJsonValue& v : interfaces) {
        const QJsonObject o = v.toObject();
        grupos[categoriaDaInterface(o.value(QStringLiteral("categoria")).toString())].append(o);
    }

    // As trocas de página durante a pintura não enchem nada: a lista nova de
    // cada categoria ainda não foi guardada; a escolhida é enchida no fim.
    m_pintando = true;
    // The selection is remembered by key, not by index, because removing tabs shifts the indices
    // of those after them.
    const int atual = m_abas->currentIndex();
    const QString anterior = atual >= 0 ? m_abas->tabBar()->tabData(atual).toString() : QString();

    for (const QString& chave : categorias()) {
        const QList<QJsonObject> lista = grupos.value(chave);
        const int n = int(lista.size());
        QWidget* pagina = m_paginas.value(chave);
        const QString titulo = QStringLiteral("%1 (%2)").arg(rotulo(chave)).arg(n);
        if (n == 0) {
            if (!pagina)
                continue;
            // removeTab() does not delete the page, so it is deleted separately and its table goes
            // with it as a child. The key leaves all three hashes first, so that no later call
            // finds a dying widget.
            const int i = m_abas->indexOf(pagina);
            if (i >= 0)
                m_abas->removeTab(i);
            m_paginas.remove(chave);
            m_tabelas.remove(chave);
            m_pendentes.remove(chave);
            pagina->deleteLater();
            continue;
        }
        if (pagina) {
            const int i = m_abas->indexOf(pagina);
            if (i >= 0 && m_abas->tabText(i) != titulo)
                m_abas->setTabText(i, titulo);
        } else {
            pagina = novaPagina();
            // New tabs go to the end: the fixed order holds among tabs created in the same
            // response, but a category that shows up later lands after the existing ones. Adding
            // the first tab also changes the current index before its key is set, which m_pintando
            // makes harmless.
            const int i = m_abas->addTab(pagina, titulo);
            m_abas->tabBar()->setTabData(i, chave);
            m_paginas.insert(chave, pagina);
            // The empty entry marks the page as waiting; the lookup just below finds it and stores
            // the real list.
            m_pendentes.insert(chave, {});
        }
        // Página ainda não escolhida: guarda só a resposta.
        auto pendente = m_pendentes.find(chave);
        if (pendente != m_pendentes.end())
            *pendente = lista;
        else
            encher(m_tabelas.value(chave), lista);
    }

    // If the former category has vanished, no key matches and the tab that Qt selected stays
    // current.
    if (!anterior.isEmpty()) {
        for (int i = 0; i < m_abas->count(); ++i) {
            if (m_abas->tabBar()->tabData(i).toString() == anterior) {
                if (m_abas->currentIndex() != i)
                    m_abas->setCurrentIndex(i);
                break;
            }
        }
    }
    // The flag must drop before the call, or encherPendente() would return at once. The call must
    // come before the isEmpty() test: with at least one tab, the current one has its table by
    // then, so m_tabelas is empty only when there are no tabs.
    m_pintando = false;
    encherPendente(m_abas->currentIndex());
    if (m_tabelas.isEmpty())
        m_aviso->vazio(tr("Nenhuma interface coletada ainda."));
    else
        m_aviso->pronto();
}

// Builds every waiting table, so it can be costly with many interfaces. The pointers last only
// until pintar() drops their category.
const QHash<QString, QTableWidget*>& AbaInterfaces::tabelas()
{
    for (int i = 0; i < m_abas->count(); ++i)
        encherPendente(i);
    return m_tabelas;
}

void AbaInterfaces::encherPendente(int indice)
{
    // The index is -1 when there are no tabs. A page already filled has no pending entry and
    // leaves a little further down, so repeated calls do nothing.
    if (m_pintando || indice < 0)
        return;
    const QString chave = m_abas->tabBar()->tabData(indice).toString();
    const auto pendente = m_pendentes.find(chave);
    if (pendente == m_pendentes.end())
        return;
    // Copied before erase(), which invalidates the iterator.
    const QList<QJsonObject> lista = *pendente;
    m_pendentes.erase(pendente);
    QTableWidget* t = novaTabela();
    m_paginas.value(chave)->layout()->addWidget(t);
    m_tabelas.insert(chave, t);
    encher(t, lista);
}

}
