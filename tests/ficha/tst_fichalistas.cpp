// As listas da ficha sem servidor: interfaces por categoria atualizadas no
// lugar, as tabelas de IP, rotas e Wi-Fi, o filtro e o rodapé.
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "ficha/abainterfaces.h"
#include "ficha/formatosficha.h"
#include "ficha/itemtexto.h"
#include "ficha/listainventario.h"
#include "ficha/pintorinventario.h"
#include "nucleo/auxiliares.h"

using namespace zarn;

namespace {

// Stands for one interface as the server's reply describes it. entrada is a QJsonValue so that a
// test can pass null as well as a number. Speed and saida are fixed, so two calls with the same
// name and category differ at most in entrada.
QJsonObject interface(const QString& nome, const QString& categoria, QJsonValue entrada = 1000.0)
{
    return QJsonObject{{"nome", nome}, {"categoria", categoria}, {"velocidade", 1e9}, {"entrada", entrada},
                       {"saida", 2000.0}};
}

// Titles in tab order, so one comparison checks the order of the pages, the category names and the
// counts in parentheses.
QStringList titulos(QTabWidget* abas)
{
    QStringList t;
    for (int i = 0; i < abas->count(); ++i)
        t << abas->tabText(i);
    return t;
}

// A página de uma categoria sem passar por tabelas(), que enche as pendentes.
int indiceDa(AbaInterfaces& aba, const QString& chave)
{
    // The search uses the key kept in the tab data, such as "VLAN", because the visible title
    // carries a count and changes with the replies. A category without a page gives -1.
    for (int i = 0; i < aba.abas()->count(); ++i)
        if (aba.abas()->tabBar()->tabData(i).toString() == chave)
            return i;
    return -1;
}

// A tabela na página da categoria; nula enquanto a página espera.
QTableWidget* paginaDa(AbaInterfaces& aba, const QString& chave)
{
    // The category must have a page: for index -1 QTabWidget::widget returns null and the call
    // through it would crash. Unlike tabelas(), this leaves a waiting page waiting, so a test can
    // still see that it has no table.
    return aba.abas()->widget(indiceDa(aba, chave))->findChild<QTableWidget*>();
}

// A cell with no item becomes "<sem item>", so it can't pass for an item with empty text when two
// tables are compared.
QList<QStringList> celulas(QTableWidget* t)
{
    QList<QStringList> linhas;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList l;
        for (int c = 0; c < t->columnCount(); ++c)
            l << (t->item(r, c) ? t->item(r, c)->text() : QStringLiteral("<sem item>"));
        linhas << l;
    }
    return linhas;
}

// Uma lista montada numa página solta, como a ficha faz.
struct Lista {
    // l.pagina keeps the address of this member, so the page has to stay where it is. QWidget
    // can't be copied, which keeps Lista from being copied too. Members are destroyed in reverse
    // order: l goes first, the page last.
    QWidget pagina;
    QObject dono;
    ListaInventario l;
    explicit Lista(int colunas)
    {
        // montar receives no page as an argument, it can reach it just through l, so the pointer
        // is set before the call.
        l.pagina = &pagina;
        QList<QString> cab;
        // The headings are placeholders (c0, c1…); what matters is the number of columns. The
        // tests ask for 4 for IPs, 6 for routes and 10 for Wi-Fi, since the painters write by
        // column position.
        for (int i = 0; i < colunas; ++i)
            cab << QStringLiteral("c%1").arg(i);
        ListaInventario::montar(l, &dono, QStringLiteral("ips"), cab, QStringLiteral("Filtrar…"));
    }
};

// Row i gets address 10.0.i.1, mask 24 and interface vlan<i>. The mask is the same in every row
// and the interface differs, which the filter test uses: with nine rows "vlan3" matches one row,
// while "/24" alone would match nine.
QJsonArray ipsNumerados(int n)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(QJsonObject{{"ip", QStringLiteral("10.0.%1.1").arg(i)}, {"prefixo", 24},
                             {"interface", QStringLiteral("vlan%1").arg(i)}});
    return a;
}

// Reads through ItemTexto::textoDe and not text(), because a cell under a copy button has an empty
// display text while its value stays in the item. A missing item gives an empty string here.
QStringList coluna(QTableWidget* t, int c)
{
    QStringList s;
    for (int r = 0; r < t->rowCount(); ++r)
        s << (t->item(r, c) ? ItemTexto::textoDe(*t->item(r, c)) : QString());
    return s;
}

}

// Qt Test calls each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name, which runs once per row. The class has no fields and the tests build their own
// widgets, so none depends on what another left behind.
class TesteFichaListas : public QObject {
    Q_OBJECT

private slots:
    void interfacesAgrupadasSemOlharCaixa()
    {
        // Three spellings of ethernet share one page, while "TUNNEL" and the empty category go to
        // "Outras": 3 + 2 = 5 interfaces, none lost.
        AbaInterfaces aba;
        aba.pintar(QJsonArray{interface("e1", "ethernet"), interface("e2", "Ethernet"), interface("e3", "ETHERNET"),
                              interface("t1", "TUNNEL"), interface("x", "")});
        QCOMPARE(titulos(aba.abas()), (QStringList{"Ethernet (3)", "Outras (2)"}));
        // The map key is the category in capitals, whatever spelling arrived first.
        QTableWidget* eth = aba.tabelas().value(QStringLiteral("ETHERNET"));
        QCOMPARE(coluna(eth, 0), (QStringList{"e1", "e2", "e3"}));
    }

    void textosDasInterfaces()
    {
        AbaInterfaces aba;
        // Zero means different things by column: a speed of 0 shows a dash, as unknown, but
        // incoming traffic of 0 is a real measurement and is formatted as a rate. A null saida
        // shows a dash.
        QJsonObject semNada{{"nome", "z"}, {"categoria", "VLAN"}, {"velocidade", 0}, {"entrada", 0},
                            {"saida", QJsonValue::Null}};
        // A negative speed counts as unknown as well, and here entrada is absent instead of null:
        // both cases must end in a dash. This row also has the description that the first one
        // lacks.
        QJsonObject negativa{{"nome", "n"}, {"categoria", "VLAN"}, {"velocidade", -5}, {"descricao", "gerência"}};
        // The number 7 in place of an object must not stop the painting or drop the entry; it
        // becomes a row of its own in another page.
        aba.pintar(QJsonArray{semNada, negativa, QJsonValue(7)});
        QTableWidget* vlan = aba.tabelas().value(QStringLiteral("VLAN"));
        QCOMPARE(vlan->item(0, 1)->text(), QStringLiteral("—"));
        QCOMPARE(vlan->item(0, 2)->text(), QStringLiteral("—"));
        QCOMPARE(vlan->item(0, 3)->text(), humanoBps(0));
        QCOMPARE(vlan->item(0, 4)->text(), QStringLiteral("—"));
        QCOMPARE(vlan->item(1, 1)->text(), QStringLiteral("gerência"));
        QCOMPARE(vlan->item(1, 2)->text(), QStringLiteral("—"));
        QCOMPARE(vlan->item(1, 3)->text(), QStringLiteral("—"));
        // Item que não é objeto: "Outras", nome vazio.
        QTableWidget* outras = aba.tabelas().value(QStringLiteral("OUTRA"));
        // value() gives null for a key that isn't in the map, so this check has to come before the
        // table is used. The key is "OUTRA" although the tab title says "Outras".
        QVERIFY(outras);
        QCOMPARE(outras->item(0, 0)->text(), QString());
    }

    void paginaNovaNoFimMantemEscolhida()
    {
        AbaInterfaces aba;
        aba.pintar(QJsonArray{interface("e1", "ETHERNET"), interface("v1", "VLAN"), interface("v2", "VLAN")});
        // Chooses VLAN, at index 1. The next reply brings PPPOE first, so a page inserted in reply
        // order would push VLAN to another index.
        aba.abas()->setCurrentIndex(1);
        aba.pintar(QJsonArray{interface("p1", "PPPOE"), interface("e1", "ETHERNET"), interface("v1", "VLAN"),
                              interface("v2", "VLAN")});
        // The pages keep the order in which the categories first appeared, not the order of the
        // last reply: PPPOE came first in the array and still goes to the end.
        QCOMPARE(titulos(aba.abas()), (QStringList{"Ethernet (1)", "VLAN (2)", "PPPoE (1)"}));
        // The chosen page is checked by key, since an unchanged index wouldn't prove that the same
        // category is still in view.
        QCOMPARE(aba.abas()->tabBar()->tabData(aba.abas()->currentIndex()).toString(), QStringLiteral("VLAN"));

        // Some a VLAN: a página sai; volta depois, no fim.
        aba.pintar(QJsonArray{interface("e1", "ETHERNET"), interface("p1", "PPPOE")});
        QCOMPARE(titulos(aba.abas()), (QStringList{"Ethernet (1)", "PPPoE (1)"}));
        QVERIFY(!aba.tabelas().contains(QStringLiteral("VLAN")));
        aba.pintar(QJsonArray{interface("e1", "ETHERNET"), interface("p1", "PPPOE"), interface("v1", "VLAN")});
        // A category that returns is treated as new. VLAN had been second and now comes after
        // PPPoE, which stayed in place meanwhile.
        QCOMPARE(titulos(aba.abas()), (QStringList{"Ethernet (1)", "PPPoE (1)", "VLAN (1)"}));

        // Resposta sem interfaces: nenhuma página.
        aba.pintar(QJsonArray{});
        QCOMPARE(aba.abas()->count(), 0);
        QVERIFY(aba.tabelas().isEmpty());
    }

    void respostaIgualNaoTrocaCelula()
    {
        AbaInterfaces aba;
        const QJsonArray a{interface("e1", "ETHERNET"), interface("e2", "ETHERNET")};
        aba.pintar(a);
        QTableWidget* t = aba.tabelas().value(QStringLiteral("ETHERNET"));
        // Column 3 is the incoming traffic. The pointer is kept to tell an item updated in place
        // from a new item with the same text; the latter would lose what is attached to the old
        // one.
        QTableWidgetItem* antes = t->item(1, 3);
        // The spy starts after the first painting, so it counts just what the later replies change
        // in the model.
        QSignalSpy mudou(t->model(), &QAbstractItemModel::dataChanged);
        aba.pintar(a);
        QCOMPARE(mudou.count(), 0);
        QCOMPARE(t->item(1, 3), antes);
        // Só a célula que mudou recebe texto novo, no mesmo item.
        aba.pintar(QJsonArray{interface("e1", "ETHERNET"), interface("e2", "ETHERNET", 5000.0)});
        // Of the two rows only e2 has a new value, 1000 to 5000, and only in column 3, so one
        // signal is expected. Two or more would mean that equal cells are rewritten too.
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(t->item(1, 3), antes);
        QCOMPARE(antes->text(), humanoBps(5000));
    }

    // Uma categoria que cresce: as linhas que já existiam ficam com os mesmos
    // itens e só avisam a troca que houve; as novas chegam com o texto certo.
    void categoriaQueCresce()
    {
        AbaInterfaces aba;
        aba.pintar(QJsonArray{interface("e1", "ETHERNET"), interface("e2", "ETHERNET")});
        QTableWidget* t = aba.tabelas().value(QStringLiteral("ETHERNET"));
        // e2 is the row to follow: it exists before the growth, has its traffic changed by it and
        // is the last one left after the shrink.
        QTableWidgetItem* e2 = t->item(1, 0);
        QSignalSpy mudou(t->model(), &QAbstractItemModel::dataChanged);
        // One reply mixes the cases: e1 is unchanged, e2 goes from 1000 to 5000, e3 is new with a
        // number and e4 is new with null traffic.
        aba.pintar(QJsonArray{interface("e1", "ETHERNET"), interface("e2", "ETHERNET", 5000.0),
                              interface("e3", "ETHERNET"), interface("e4", "ETHERNET", QJsonValue::Null)});
        QCOMPARE(titulos(aba.abas()), (QStringList{"Ethernet (4)"}));
        QCOMPARE(t->item(1, 0), e2);
        QCOMPARE(t->item(1, 3)->text(), humanoBps(5000));
        QCOMPARE(coluna(t, 0), (QStringList{"e1", "e2", "e3", "e4"}));
        QCOMPARE(t->item(2, 3)->text(), humanoBps(1000));
        QCOMPARE(t->item(3, 3)->text(), QStringLiteral("—"));
        // A troca na linha 1 e um aviso só pelas duas linhas novas.
        QCOMPARE(mudou.count(), 2);
        // E encolhe de novo sem perder as que ficaram.
        aba.pintar(QJsonArray{interface("e1", "ETHERNET"), interface("e2", "ETHERNET", 5000.0)});
        // Back to two rows. The surplus is removed from the end, so the item of e2 must be the
        // same one as before the growth.
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->item(1, 0), e2);
    }

    // Uma categoria ainda não escolhida guarda a última resposta; escolhida,
    // fica com as mesmas células de uma página enchida na hora com ela.
    void categoriaEnchidaAoEscolher_data()
    {
        // Each row holds the replies in order of arrival. The last one is what the page must show
        // once chosen; the earlier ones are there to leave traces if they could.
        QTest::addColumn<QList<QJsonArray>>("respostas");
        const QJsonObject e1 = interface("e1", "ETHERNET");
        QTest::newRow("uma resposta") << QList<QJsonArray>{{e1, interface("v1", "VLAN"), interface("v2", "VLAN")}};
        QTest::newRow("outra resposta antes de escolher")
            << QList<QJsonArray>{{e1, interface("v1", "VLAN"), interface("v2", "VLAN")},
                                 {e1, interface("v1", "VLAN", 9000.0), interface("v3", "VLAN", QJsonValue::Null),
                                  interface("v4", "VLAN")}};
        // The last reply has one VLAN where the first had three. Any row left over from v1 or v3
        // would make the tables differ.
        QTest::newRow("lista menor antes de escolher")
            << QList<QJsonArray>{{e1, interface("v1", "VLAN"), interface("v2", "VLAN"), interface("v3", "VLAN")},
                                 {e1, interface("v2", "VLAN", 7.0)}};
        // The category disappears in the second reply, and with it what was waiting. On return it
        // must show v9 alone, not v1 and v2 from the removed page.
        QTest::newRow("some e volta antes de escolher")
            << QList<QJsonArray>{{e1, interface("v1", "VLAN"), interface("v2", "VLAN")},
                                 {e1},
                                 {e1, interface("v9", "VLAN", 3000.0)}};
    }

    void categoriaEnchidaAoEscolher()
    {
        // e1 comes first in every reply, so Ethernet gets the first tab and QTabWidget makes it
        // the current one. VLAN therefore stays unchosen until the test asks for it.
        QFETCH(QList<QJsonArray>, respostas);
        const QString vlan = QStringLiteral("VLAN");
        AbaInterfaces aba;
        for (const QJsonArray& r : respostas)
            aba.pintar(r);
        // A escolhida (a primeira) está cheia; a outra espera, ainda sem tabela.
        QCOMPARE(paginaDa(aba, QStringLiteral("ETHERNET"))->rowCount(), 1);
        // These two checks use aEncher and paginaDa because tabelas() would fill the page and
        // erase the very state being tested.
        QVERIFY(aba.aEncher(vlan));
        QVERIFY(!paginaDa(aba, vlan));

        // The reference for the comparison: given just the VLAN entries of the last reply, this
        // widget has VLAN as its first and current page and fills it at once.
        AbaInterfaces direta;
        QJsonArray soVlan;
        for (const QJsonValue& v : respostas.last())
            if (v.toObject().value("categoria") == vlan)
                soVlan.append(v);
        direta.pintar(soVlan);
        QVERIFY(!direta.aEncher(vlan));

        // Changing the current tab is what triggers the filling; no new reply arrives between the
        // choice and the comparison.
        aba.abas()->setCurrentIndex(indiceDa(aba, vlan));
        QVERIFY(!aba.aEncher(vlan));
        QCOMPARE(celulas(paginaDa(aba, vlan)), celulas(paginaDa(direta, vlan)));
        QCOMPARE(aba.abas()->tabText(indiceDa(aba, vlan)), direta.abas()->tabText(0));

        // Já enchida, segue atualizada no lugar mesmo fora da vista.
        aba.abas()->setCurrentIndex(indiceDa(aba, QStringLiteral("ETHERNET")));
        // The first row is v1, v2 or v9, depending on the data row. Its name is reused in the next
        // reply so that row 0 keeps its identity and just the traffic changes.
        QTableWidgetItem* primeiro = paginaDa(aba, vlan)->item(0, 0);
        aba.pintar(QJsonArray{interface("e1", "ETHERNET"), interface(primeiro->text(), "VLAN", 123456.0)});
        QVERIFY(!aba.aEncher(vlan));
        QCOMPARE(paginaDa(aba, vlan)->item(0, 0), primeiro);
        QCOMPARE(paginaDa(aba, vlan)->item(0, 3)->text(), humanoBps(123456));
        // The other VLAN rows are gone from the reply, so they must leave the table too, even with
        // the page out of view.
        QCOMPARE(paginaDa(aba, vlan)->rowCount(), 1);
    }

    // A tabela que nasce quando a página é escolhida fica como a de uma
    // página cheia desde a primeira resposta: ocupa a página inteira, mesmas
    // larguras, mesmos pixels.
    void paginaEscolhidaDepoisComoADireta()
    {
        // The names run from vlan0 to vlan1443 and the rates from 0 to 1,521,000, so the texts
        // vary in length and a column width worked out from other rows or at another moment would
        // show up as a difference.
        QJsonArray vlans;
        for (int i = 0; i < 40; ++i)
            vlans.append(interface(QStringLiteral("vlan%1").arg(i * 37), "VLAN", 1000.0 * i * i));
        QJsonArray todas{interface("e1", "ETHERNET")};
        for (const QJsonValue& v : vlans)
            todas.append(v);
        // In depois the VLAN page starts behind Ethernet and waits; in direta it is the first page
        // and is filled straight away.
        AbaInterfaces depois, direta;
        depois.pintar(todas);
        direta.pintar(vlans);
        for (AbaInterfaces* a : {&depois, &direta}) {
            // Both windows need the same size and must already be exposed, because geometry and
            // column widths are settled by the layout when a widget is shown.
            a->resize(700, 400);
            a->show();
            QVERIFY(QTest::qWaitForWindowExposed(a));
        }
        // Showing the window must not fill a page that isn't in view; otherwise the rest of the
        // test would compare two tables made the same way.
        QVERIFY(!paginaDa(depois, QStringLiteral("VLAN")));
        depois.abas()->setCurrentIndex(indiceDa(depois, QStringLiteral("VLAN")));
        // Lets the posted layout events run before geometry is read; the table was created in a
        // window that is already visible.
        QCoreApplication::processEvents();

        QTableWidget* t = paginaDa(depois, QStringLiteral("VLAN"));
        QTableWidget* d = paginaDa(direta, QStringLiteral("VLAN"));
        QVERIFY(t && d);
        for (AbaInterfaces* a : {&depois, &direta}) {
            // The table's geometry is in the coordinates of its page, so equality with rect()
            // means that it starts at 0,0 and leaves no margin.
            QWidget* pagina = a->abas()->currentWidget();
            QCOMPARE(pagina->findChild<QTableWidget*>()->geometry(), pagina->rect());
        }
        QCOMPARE(celulas(t), celulas(d));
        for (int c = 0; c < t->columnCount(); ++c)
            QCOMPARE(t->columnWidth(c), d->columnWidth(c));
        // The last check, after texts and widths, so that a failure here points to what those
        // don't cover, such as colours, alignment or row heights.
        QCOMPARE(t->grab().toImage(), d->grab().toImage());
    }

    // A categoria que o operador escolheu, quando some e volta, reaparece no fim
    // já cheia se ainda for a escolhida; a que estava escolhida antes da
    // resposta continua escolhida e cheia.
    void escolhidaContinuaCheia()
    {
        AbaInterfaces aba;
        aba.pintar(QJsonArray{interface("e1", "ETHERNET"), interface("v1", "VLAN"), interface("p1", "PPPOE")});
        // PPPOE is at index 2. The next reply has no Ethernet, so that page goes and PPPOE moves
        // to index 1: the choice must follow the category, not the number.
        aba.abas()->setCurrentIndex(indiceDa(aba, QStringLiteral("PPPOE")));
        aba.pintar(QJsonArray{interface("v1", "VLAN"), interface("p1", "PPPOE"), interface("p2", "PPPOE")});
        QCOMPARE(aba.abas()->tabBar()->tabData(aba.abas()->currentIndex()).toString(), QStringLiteral("PPPOE"));
        QCOMPARE(coluna(paginaDa(aba, QStringLiteral("PPPOE")), 0), (QStringList{"p1", "p2"}));
        // VLAN has been in both replies but never in view, so it still waits. This has to be asked
        // without tabelas(), which would fill it.
        QVERIFY(aba.aEncher(QStringLiteral("VLAN")));
        // Sem a escolhida na resposta, a página que fica à vista é enchida.
        aba.pintar(QJsonArray{interface("v1", "VLAN"), interface("v2", "VLAN")});
        // With PPPOE gone, the tab widget moves on to VLAN by itself. Nobody chose it, yet it is
        // in view, so it can't be left without a table.
        QCOMPARE(titulos(aba.abas()), (QStringList{"VLAN (2)"}));
        QVERIFY(!aba.aEncher(QStringLiteral("VLAN")));
        QCOMPARE(coluna(paginaDa(aba, QStringLiteral("VLAN")), 0), (QStringList{"v1", "v2"}));
    }

    void ipsOrdenamPorNumero()
    {
        Lista lista(4);
        QJsonArray ips{
            QJsonObject{{"ip", "10.0.0.2"}, {"prefixo", 24}, {"interface", "ether1"}},
            QJsonObject{{"ip", "9.255.255.255"}, {"prefixo", 0}, {"interface", ""}, {"indice", 7}},
            QJsonObject{{"ip", "2804::1"}, {"interface", ""}, {"dinamico", true}},
            QJsonObject{{"ip", "300.1.1.1"}},
            QJsonObject{{"ip", ""}, {"prefixo", QJsonValue::Null}},
        };
        PintorInventario::pintarIps(lista.l, ips);
        QTableWidget* t = lista.l.tabela;
        t->sortItems(0, Qt::AscendingOrder);
        const QStringList ordem = coluna(t, 0);
        QCOMPARE(ordem.mid(0, 2), (QStringList{"9.255.255.255", "10.0.0.2"}));
        // What has no IPv4 number goes after those that have one. A set is compared because the
        // order among these three isn't part of what is checked.
        QCOMPARE(QSet<QString>(ordem.begin() + 2, ordem.end()), (QSet<QString>{"2804::1", "300.1.1.1", "—"}));
        // Sorting moved the rows, so each address is looked up again before its other columns are
        // read.
        const int r9 = ordem.indexOf(QStringLiteral("9.255.255.255"));
        // A mask of 0 is a valid value and shows as "/0"; only a missing or null one becomes a
        // dash. In the next column the empty interface name gives way to the index, 7.
        QCOMPARE(t->item(r9, 1)->text(), QStringLiteral("/0"));
        QCOMPARE(t->item(r9, 2)->text(), QStringLiteral("7"));
        QCOMPARE(t->item(r9, 3)->text(), QStringLiteral("fixo"));
        const int r6 = ordem.indexOf(QStringLiteral("2804::1"));
        QCOMPARE(t->item(r6, 1)->text(), QStringLiteral("—"));
        // Without a name and without an index there is nothing to fall back on, so a dash is
        // shown.
        QCOMPARE(t->item(r6, 2)->text(), QStringLiteral("—"));
        QCOMPARE(t->item(r6, 3)->text(), QStringLiteral("dinâmico (DHCP/PPP)"));
        QVERIFY(t->item(0, 0)->textAlignment() & Qt::AlignLeft);
        // isHidden() tells whether the widget itself was hidden. isVisible() would be false here
        // in any case, because the page is never shown.
        QVERIFY(lista.l.vazio->isHidden());
    }

    void botoesDeCopiaSeguemAOrdem()
    {
        Lista lista(4);
        PintorInventario::pintarIps(lista.l, QJsonArray{QJsonObject{{"ip", "10.0.0.9"}}, QJsonObject{{"ip", ""}},
                                                          QJsonObject{{"ip", "10.0.0.1"}}});
        QTableWidget* t = lista.l.tabela;
        t->sortItems(0, Qt::AscendingOrder);
        // The same reply again, now over a table already sorted. Rows written in server order
        // while the table reorders them could leave a button above another row's address.
        PintorInventario::pintarIps(lista.l, QJsonArray{QJsonObject{{"ip", "10.0.0.9"}}, QJsonObject{{"ip", ""}},
                                                          QJsonObject{{"ip", "10.0.0.1"}}});
        for (int r = 0; r < t->rowCount(); ++r) {
            auto* b = qobject_cast<QPushButton*>(t->cellWidget(r, 0));
            // The empty address shows its own dash and has nothing to copy, so that row must have
            // no button, not even one left from the painting before the sort.
            if (t->item(r, 0)->text() == QStringLiteral("—")) {
                QVERIFY(!b);
                continue;
            }
            QVERIFY(b);
            QCOMPARE(b->text(), ItemTexto::textoDe(*t->item(r, 0)));
        }
    }

    // A célula coberta por um botão de copiar não pinta texto próprio (senão o
    // texto sai duas vezes); o botão o mostra, e ordenar e filtrar seguem o valor.
    void celulaSobBotaoNaoRepeteTexto_data()
    {
        QTest::addColumn<bool>("wifi");
        QTest::newRow("ips") << false;
        QTest::newRow("wifi") << true;
    }
    void celulaSobBotaoNaoRepeteTexto()
    {
        QFETCH(bool, wifi);
        // The column count follows the painter in use: 10 for Wi-Fi, 4 for IPs.
        Lista lista(wifi ? 10 : 4);
        QWidget resumo;
        // The layout belongs to resumo through its parent argument; the Wi-Fi painter receives
        // that widget for its summary labels.
        new QHBoxLayout(&resumo);
        QStringList esperada;
        if (wifi) {
            // Names and MACs are in the same relative order (Alfa with aa, beta with bb, gama with
            // cc), so the expected order holds whichever part of the text leads. "Alfa" has a
            // capital so that case can matter in the sort.
            PintorInventario::pintarWifi(lista.l, &resumo,
                                         QJsonArray{QJsonObject{{"mac", "cc:01"}, {"nome", "gama"}},
                                                    QJsonObject{{"mac", "aa:01"}, {"nome", "Alfa"}},
                                                    QJsonObject{{"mac", "bb:01"}, {"nome", "beta"}}},
                                         Tema::claro());
        } else {
            PintorInventario::pintarIps(lista.l, QJsonArray{QJsonObject{{"ip", "10.0.0.10"}},
                                                            QJsonObject{{"ip", "10.0.0.9"}},
                                                            QJsonObject{{"ip", "10.0.0.100"}}});
        }
        QTableWidget* t = lista.l.tabela;
        t->sortItems(0, Qt::AscendingOrder);
        const QStringList ordem = coluna(t, 0);
        if (wifi) {
            QCOMPARE(ordem.size(), 3);
            QVERIFY(ordem.at(0).contains(QStringLiteral("aa:01"), Qt::CaseInsensitive));
            QVERIFY(ordem.at(2).contains(QStringLiteral("cc:01"), Qt::CaseInsensitive));
        } else {
            QCOMPARE(ordem, (QStringList{"10.0.0.9", "10.0.0.10", "10.0.0.100"}));
        }
        t->sortItems(0, Qt::DescendingOrder);
        QCOMPARE(coluna(t, 0).first(), ordem.last());
        for (int r = 0; r < t->rowCount(); ++r) {
            auto* b = qobject_cast<QPushButton*>(t->cellWidget(r, 0));
            QVERIFY(b);
            // The display text must be empty while textoDe still returns the value: the first
            // keeps the cell from painting under the button, the second feeds sorting and
            // filtering.
            QCOMPARE(t->item(r, 0)->data(Qt::DisplayRole).toString(), QString());
            QCOMPARE(b->text(), ItemTexto::textoDe(*t->item(r, 0)));
            QVERIFY(!b->text().isEmpty());
        }
    }

    void listaVaziaTemTexto()
    {
        Lista lista(4);
        PintorInventario::pintarIps(lista.l, QJsonArray{});
        // An empty list swaps the table for a sentence, so both sides are checked: the label
        // visible, the table hidden.
        QVERIFY(!lista.l.vazio->isHidden());
        QCOMPARE(lista.l.vazio->text(), QStringLiteral("Nenhum IP coletado ainda."));
        QVERIFY(lista.l.tabela->isHidden());
    }

    void rotasInativasApagadas()
    {
        Lista lista(6);
        const Tema tema = Tema::claro();
        // The second route has no "ativa" field and counts as inactive. It also lacks the
        // distance, and the first lacks the gateway, to exercise the dashes.
        PintorInventario::pintarRotas(lista.l,
                                      QJsonArray{QJsonObject{{"destino", "0.0.0.0/0"}, {"distancia", 1}, {"ativa", true}},
                                                 QJsonObject{{"destino", "10.0.0.0/8"}, {"gateway", "10.0.0.1"}}},
                                      tema);
        QTableWidget* t = lista.l.tabela;
        QCOMPARE(t->item(1, 5)->text(), QStringLiteral("inativa"));
        QCOMPARE(t->item(1, 3)->text(), QStringLiteral("—"));
        // The muted colour must cover the whole row, including the cells that hold just a dash.
        for (int c = 0; c < 6; ++c)
            QCOMPARE(t->item(1, c)->foreground().color(), tema.neutro);
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("—"));
        QCOMPARE(t->item(0, 5)->text(), QStringLiteral("ativa"));
        // NoBrush means that no colour was set, so an active route follows the palette of the
        // table.
        QVERIFY(t->item(0, 0)->foreground().style() == Qt::NoBrush);
        QVERIFY(!t->cellWidget(0, 0));
    }

    void filtroSoEmListaLonga()
    {
        Lista lista(4);
        // The text is typed before any data exists. With eight rows the bar is hidden and the text
        // must have no effect, or rows would vanish with no visible field to explain it.
        lista.l.filtro->setText(QStringLiteral("VLAN3"));
        PintorInventario::pintarIps(lista.l, ipsNumerados(8));
        QVERIFY(lista.l.barra->isHidden());
        QCOMPARE(lista.l.contagem->text(), QString());
        for (int r = 0; r < 8; ++r)
            QVERIFY(!lista.l.tabela->isRowHidden(r));

        // Nove linhas: a barra aparece e o texto que já estava filtra na hora.
        PintorInventario::pintarIps(lista.l, ipsNumerados(9));
        QVERIFY(!lista.l.barra->isHidden());
        // Rows go from vlan0 to vlan8, so "VLAN3" leaves one of nine, and the capitals show that
        // case is ignored.
        QCOMPARE(lista.l.contagem->text(), QStringLiteral("1 de 9"));
        int visiveis = 0;
        for (int r = 0; r < 9; ++r)
            visiveis += lista.l.tabela->isRowHidden(r) ? 0 : 1;
        QCOMPARE(visiveis, 1);

        // Atravessa colunas: "/24 vlan5" junta a máscara e a placa.
        lista.l.filtro->setText(QStringLiteral("  /24 VLAN5 "));
        // Spaces at the ends and capitals are ignored. Every row has "/24", so it is vlan5 that
        // brings the result down to one.
        QCOMPARE(lista.l.contagem->text(), QStringLiteral("1 de 9"));
        lista.l.filtro->clear();
        QCOMPARE(lista.l.contagem->text(), QString());
    }

    // Um servidor que passa do teto: a ficha pinta no máximo 500 linhas (cada
    // uma com o botão de copiar; 10.000 travavam a ficha) e o rodapé diz.
    void listaAlemDoTetoCortada()
    {
        Lista lista(4);
        // 700 rows pass the ceiling of 500 by 200. The footer gets the complete list without a
        // "truncado" field, and must notice the cut from its length.
        const QJsonArray ips = ipsNumerados(700);
        PintorInventario::pintarIps(lista.l, ips);
        QCOMPARE(lista.l.tabela->rowCount(), 500);
        QCOMPARE(PintorInventario::textoRodape(QJsonObject{{"idade_seg", 5}, {"ips", ips}}, QStringLiteral("ips")),
                 QStringLiteral("Coletado há 5s. Mostrando as primeiras 500 linhas."));
    }

    void rodape_data()
    {
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<QString>("ips");
        QTest::addColumn<QString>("rotas");
        // Without an age there was no collection, and the sentence is the same for both lists.
        QTest::newRow("sem coleta") << QJsonObject{}
                                    << "Inventário ainda não coletado — o coletor busca ao abrir esta janela."
                                    << "Inventário ainda não coletado — o coletor busca ao abrir esta janela.";
        // "truncado" names the lists that the server cut. Only ips is there, so the routes footer
        // has just the age; with no "teto" the sentence uses 500.
        QTest::newRow("cortada sem teto")
            << QJsonObject{{"idade_seg", 59}, {"truncado", QJsonArray{"ips"}}}
            << "Coletado há 59s. Mostrando as primeiras 500 linhas." << "Coletado há 59s.";
        // "IPS" in capitals doesn't match "ips", so that footer carries no notice, while "rotas"
        // does match and uses the given ceiling of 80. The age of 3600 s becomes "1h 0min".
        QTest::newRow("teto dado") << QJsonObject{{"idade_seg", 3600}, {"truncado", QJsonArray{"rotas", "IPS"}},
                                                  {"teto", 80}}
                                   << "Coletado há 1h 0min." << "Coletado há 1h 0min. Mostrando as primeiras 80 linhas.";
    }
    void rodape()
    {
        QFETCH(QJsonObject, resposta);
        QFETCH(QString, ips);
        QFETCH(QString, rotas);
        QCOMPARE(PintorInventario::textoRodape(resposta, QStringLiteral("ips")), ips);
        QCOMPARE(PintorInventario::textoRodape(resposta, QStringLiteral("rotas")), rotas);
    }

    void wifiChipsETabela()
    {
        Lista lista(10);
        QWidget resumo;
        new QHBoxLayout(&resumo);
        const Tema tema = Tema::claro();
        // One complete client, two with the same weak signal and an empty object. The last one
        // still counts as a client but has nothing to add to sums or averages.
        QJsonArray clientes{
            QJsonObject{{"mac", "AA"}, {"identificacao", "note"}, {"ip", "10.0.0.5"}, {"sinal", -66},
                        {"sinal_ch0", -67}, {"throughput_tx", 1000}, {"throughput_rx", 500}, {"bytes_tx", 1024},
                        {"ccq_rx", 45}, {"taxa_tx_texto", "130M"}, {"taxa_rx_texto", "130M"}, {"tempo", 3600},
                        {"distancia", 2}, {"versao", "7.1"}},
            QJsonObject{{"mac", "BB"}, {"sinal", -79}, {"taxa_rx_texto", "65M"}, {"taxa_tx", 1e6}},
            QJsonObject{{"mac", "CC"}, {"sinal", -79}},
            QJsonObject{},
        };
        PintorInventario::pintarWifi(lista.l, &resumo, clientes, tema);
        QStringList chips;
        for (QLabel* l : resumo.findChildren<QLabel*>(QStringLiteral("chipWifi")))
            chips << l->text();
        // The rate adds both directions, 1000 + 500 = 1500. The average leaves out the client
        // without signal: (-66 - 79 - 79) / 3 = -74.67, shown as -75. BB and CC tie at -79 and the
        // first one is named.
        QCOMPARE(chips, (QStringList{"4 cliente(s)", QStringLiteral("passando agora %1").arg(humanoBps(1500)),
                                     "sinal médio -75 dBm", "total desde a conexão 1.0 KB",
                                     "pior sinal: BB (-79 dBm)"}));
        QTableWidget* t = lista.l.tabela;
        QCOMPARE(ItemTexto::textoDe(*t->item(0, 0)), QStringLiteral("note · AA · 10.0.0.5"));
        QCOMPARE(t->item(3, 0)->text(), QStringLiteral("—"));
        // With no name, MAC or address there is nothing to copy, so the dash stays without a
        // button.
        QVERIFY(!t->cellWidget(3, 0));
        QCOMPARE(qobject_cast<QPushButton*>(t->cellWidget(0, 0))->text(), QStringLiteral("note · AA · 10.0.0.5"));
        // Signal has levels: -66 gets the attention colour and -79, in the next client, the error
        // colour of the theme.
        QCOMPARE(t->item(0, 2)->foreground().color(), COR_ATENCAO_WIFI);
        QCOMPARE(t->item(0, 2)->toolTip(), QStringLiteral("o que o AP recebe do cliente · por cadeia: ch0 -67 dBm"));
        QCOMPARE(t->item(1, 2)->foreground().color(), tema.erro);
        QCOMPARE(t->item(0, 5)->text(), QStringLiteral("45%"));
        QCOMPARE(t->item(0, 5)->foreground().color(), tema.erro);
        // Both directions have the same text, so it appears once instead of "130M / 130M".
        QCOMPARE(t->item(0, 7)->text(), QStringLiteral("130M"));
        // BB lacks the tx text, so the cell uses the numeric rates: 1e6 for tx and none for rx.
        // The lone rx text, 65M, isn't mixed in.
        QCOMPARE(t->item(1, 7)->text(), QStringLiteral("%1 / —").arg(humanoBps(1e6)));
        QCOMPARE(t->item(0, 8)->text(), QStringLiteral("1.0 KB / —"));
        // Time, distance and version are joined into one cell, leaving out what is missing; with
        // none of the three, as in row 3, a dash remains.
        QCOMPARE(t->item(0, 9)->text(), QStringLiteral("1h 0min · 2 km · RouterOS 7.1"));
        QCOMPARE(t->item(3, 9)->text(), QStringLiteral("—"));
        QVERIFY(!resumo.isHidden());

        // Sem clientes: sem chips, texto de vazio, tabela escondida.
        PintorInventario::pintarWifi(lista.l, &resumo, QJsonArray{}, tema);
        // Checked right after the call, with no event loop in between: the old labels must already
        // be out of resumo, and can't merely be waiting to be deleted.
        QVERIFY(resumo.findChildren<QLabel*>().isEmpty());
        QVERIFY(resumo.isHidden());
        QCOMPARE(lista.l.vazio->text(), QStringLiteral("Nenhum cliente conectado agora."));
        QVERIFY(!lista.l.vazio->isHidden());
    }

    void wifiUmClienteSemPiorSinal()
    {
        // With a single client the worst signal would repeat the average, so that label is left
        // out. The current rate is left out too, as no throughput came, but the total appears even
        // at 0 B.
        Lista lista(10);
        QWidget resumo;
        new QHBoxLayout(&resumo);
        PintorInventario::pintarWifi(lista.l, &resumo, QJsonArray{QJsonObject{{"mac", "AA"}, {"sinal", -90}}},
                                     Tema::claro());
        QStringList chips;
        for (QLabel* l : resumo.findChildren<QLabel*>())
            chips << l->text();
        QCOMPARE(chips, (QStringList{"1 cliente(s)", "sinal médio -90 dBm", "total desde a conexão 0 B"}));
    }
};

// Creates the application object that widgets need and runs the slots. The .moc include below it
// is required because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TesteFichaListas)
#include "tst_fichalistas.moc"
