// A matriz de permissões: origem, recursos sem linha e um bloco por perfil.
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

#include "administracao/paginapermissoes.h"
#include "administracao/telaadministracao.h"
#include "apoio/apoioteste.h"
#include "dialogos/ambiente.h"

using namespace zarn;
using namespace zarn::teste;

// Checks how a JSON reply becomes the matrix: one table per profile, one row per resource and one
// column per action after the "Recurso" column. Most tests hand the object straight to desenhar();
// blocosPorPerfil() goes through carregarMatriz() and the test server, which also covers the
// replacement of one drawing by the next. Server and client are set up once and shared, while each
// test builds its own page on the stack, so no drawing is carried over to another row.
class TestePaginaPermissoes : public QObject {
    Q_OBJECT
    ServidorTeste srv;
    // Created once in initTestCase() and lent to each page as a raw pointer; the pages are locals
    // of the tests and so end before it.
    std::unique_ptr<ClienteApi> api;

    // Collects the text of labels at any depth, for checks that only ask whether a text is
    // somewhere in the page.
    QStringList textos(QWidget* w)
    {
        QStringList r;
        for (QLabel* l : w->findChildren<QLabel*>())
            r << l->text();
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(srv.iniciar());
        api = entrarComPerfil(srv, "ADMINISTRADOR", {"usuarios/ver"});
        QVERIFY(api);
    }

    void origem_data()
    {
        QTest::addColumn<QJsonValue>("origem");
        QTest::addColumn<bool>("tabela");
        QTest::newRow("tabela") << QJsonValue("tabela") << true;
        // Only the exact string "tabela" selects the first text. Another string, a missing key and
        // a number all end in the one that mentions the migration.
        QTest::newRow("codigo") << QJsonValue("codigo") << false;
        QTest::newRow("ausente") << QJsonValue() << false;
        QTest::newRow("tipo errado") << QJsonValue(1) << false;
    }
    void origem()
    {
        QFETCH(QJsonValue, origem);
        QFETCH(bool, tabela);
        PaginaPermissoes p(api.get());
        QJsonObject r;
        // QJsonValue() is null, and for that row the key is left out altogether, so the row tests
        // absence and not an explicit null.
        if (!origem.isNull())
            r.insert("origem", origem);
        p.desenhar(r);
        const QString texto = p.findChild<QLabel*>("rotuloOrigemMatriz")->text();
        QCOMPARE(texto.startsWith("Vindo da tabela PERMISSAO_PERFIL"), tabela);
        QCOMPARE(texto.contains("migração 21"), !tabela);
    }

    // Na janela de 1280 × 800 a matriz rola só na vertical: as tabelas cabem
    // na largura e não aparece barra horizontal, nos dois temas.
    void matrizSoRolaNaVertical_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::newRow("claro") << "claro";
        QTest::newRow("escuro") << "escuro";
    }
    void matrizSoRolaNaVertical()
    {
        QFETCH(QString, tema);
        PaginaPermissoes p(api.get());
        p.definirTema(Tema::porNome(tema));
        p.setStyleSheet(TelaAdministracao::folhaDeEstilo(Tema::porNome(tema)));
        // Nine resources in four profiles make 36 rows plus headers, enough to overflow the height
        // and force the vertical bar.
        const QJsonArray recursos{"mapa", "dispositivos", "redes", "hierarquia", "usuarios", "configuracoes",
                                  "emails", "whatsapp", "servidor"};
        QJsonArray perfis;
        for (const char* perfil : {"ADMINISTRADOR", "OPERADOR", "VISITANTE", "TECNICO"})
            perfis.append(QJsonObject{{"perfil", perfil}, {"resumo", "Tudo, inclusive usuários e o servidor."}});
        p.desenhar({{"origem", "tabela"},
                    {"sem_linha", QJsonArray{"relatorios"}},
                    {"acoes", QJsonArray{"ver", "editar", "criar", "excluir"}},
                    {"recursos", recursos},
                    {"perfis", perfis}});
        p.resize(PAGINA_NA_JANELA_1280X800);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        // Finds the page's own scroll area: QTableWidget derives from QAbstractScrollArea, not
        // from QScrollArea, so a table cannot be returned here.
        auto* rolagem = p.findChild<QScrollArea*>();
        QVERIFY(rolagem);
        // This wait comes first because the vertical bar takes width from the viewport, and the
        // horizontal fit only means something once it is there.
        QTRY_VERIFY(rolagem->verticalScrollBar()->isVisible());
        QVERIFY(!rolagem->horizontalScrollBar()->isVisible());
        const int largura = rolagem->viewport()->width();
        // Maps the right edge of each table to viewport coordinates, which requires the tables to
        // be descendants of the viewport. An edge exactly at the width still fits.
        for (QTableWidget* t : p.findChildren<QTableWidget*>())
            QVERIFY(t->mapTo(rolagem->viewport(), QPoint(t->width(), 0)).x() <= largura);
    }

    void blocosPorPerfil()
    {
        PaginaPermissoes p(api.get());
        p.definirTema(Tema::claro());
        // VISITANTE comes without summary or permissions and must still get its table, hence the
        // two expected below.
        srv.roteirizar("GET", "/app/permissoes.php",
                       ok({{"sem_linha", QJsonArray{"relatorios", "backup"}},
                           {"acoes", QJsonArray{"ver", "editar"}},
                           {"recursos", QJsonArray{"mapa", "usuarios"}},
                           {"perfis", QJsonArray{QJsonObject{{"perfil", "OPERADOR"}, {"resumo", "opera"},
                                                             {"permissoes", QJsonObject{{"mapa", QJsonObject{{"ver", true}, {"editar", 1}}}}}},
                                                 QJsonObject{{"perfil", "VISITANTE"}}}}}));
        p.carregarMatriz();
        QTRY_COMPARE(p.findChildren<QTableWidget*>().size(), 2);
        const QStringList rotulos = textos(&p);
        QVERIFY(rotulos.contains("OPERADOR"));
        const auto alerta = std::find_if(rotulos.cbegin(), rotulos.cend(),
                                         [](const QString& t) { return t.startsWith("ATENÇÃO: relatorios, backup — "); });
        QVERIFY(alerta != rotulos.cend());
        QTableWidget* t = p.findChildren<QTableWidget*>().first();
        // "Recurso" plus two actions. Action number i of the list is therefore in column i + 1,
        // which the cell checks below rely on.
        QCOMPARE(t->columnCount(), 3);
        QCOMPARE(t->horizontalHeaderItem(0)->text(), QStringLiteral("Recurso"));
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("✓"));
        QCOMPARE(t->item(0, 1)->foreground().color(), Tema::claro().sucesso);
        QCOMPARE(t->item(0, 2)->text(), QStringLiteral("—")); // 1 não é true
        QCOMPARE(t->item(1, 1)->text(), QStringLiteral("—"));  // recurso ausente
        // A granted cell takes the success colour and a dash the neutral one, so both mark and
        // colour tell them apart.
        QCOMPARE(t->item(1, 1)->foreground().color(), Tema::claro().neutro);
        // Uma nova resposta troca tudo; sem ações, só a coluna "Recurso".
        srv.roteirizar("GET", "/app/permissoes.php",
                       ok({{"recursos", QJsonArray{"mapa"}}, {"perfis", QJsonArray{QJsonObject{{"perfil", "X"}}}}}));
        p.carregarMatriz();
        // Waiting for exactly one table also waits for the two old ones to be gone.
        QTRY_COMPARE(p.findChildren<QTableWidget*>().size(), 1);
        QCOMPARE(p.findChildren<QTableWidget*>().first()->columnCount(), 1);
    }

    // Ações e recursos repetidos são uma coluna e uma linha só; vazios e os
    // que não são texto ficam de fora (10.000 "ver" travavam a tela).
    void acoesERecursosUmaVezSo()
    {
        PaginaPermissoes p(api.get());
        QJsonArray muitas;
        for (int i = 0; i < 5000; ++i)
            muitas.append("ver");
        muitas.append("editar");
        p.desenhar({{"acoes", muitas},
                    {"recursos", QJsonArray{"mapa", "", 7, "mapa", "usuarios"}},
                    {"perfis", QJsonArray{QJsonObject{{"perfil", "OPERADOR"}}}}});
        const QTableWidget* t = p.findChildren<QTableWidget*>().first();
        // The 5000 "ver" collapse into one column, so the count is "Recurso", "ver" and "editar".
        QCOMPARE(t->columnCount(), 3);
        QCOMPARE(t->horizontalHeaderItem(2)->text(), QStringLiteral("editar"));
        // Of the five entries only "mapa" and "usuarios" remain, in order of first appearance,
        // which puts "usuarios" in row 1.
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->item(1, 0)->text(), QStringLiteral("usuarios"));
    }

    // Uma tabela por perfil que é objeto, no máximo 50, e a conta do resto.
    void perfisSoDeObjetosEAteOMaximo()
    {
        PaginaPermissoes p(api.get());
        // These two are not objects and must be neither drawn nor counted. With 60 objects and 50
        // tables the note says 10; counting them would make it 12.
        QJsonArray perfis{7, "x"};
        for (int i = 0; i < 60; ++i)
            perfis.append(QJsonObject{{"perfil", QStringLiteral("P%1").arg(i)}});
        p.desenhar({{"acoes", QJsonArray{"ver"}}, {"recursos", QJsonArray{"mapa"}}, {"perfis", perfis}});
        QCOMPARE(p.findChildren<QTableWidget*>().size(), 50);
        QVERIFY(textos(&p).contains(QStringLiteral("… e mais 10 perfis que não cabem nesta página.")));
    }
};

// Expands to main(), so these tests run as a program of their own.
QTEST_MAIN(TestePaginaPermissoes)
#include "tst_paginapermissoes.moc"
