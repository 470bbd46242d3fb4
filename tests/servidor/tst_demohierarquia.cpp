// As rotas de demonstração da hierarquia e das cidades: o que se grava
// aparece na próxima carga, e nada se perde por uma exclusão.
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "apoio/apoiodemo.h"

using namespace zarn;

namespace {

using Resposta = zarn::teste::RespostaDemo;
using Demo = zarn::teste::DemoConectado;

// Procura pelo nome num nível da árvore.
QJsonObject achar(const QJsonArray& itens, const QString& nome)
{
    // The first match wins, and the search stays on the given level without going down into
    // children, so callers walk the tree one level at a time.
    for (const QJsonValue& v : itens)
        if (v[QLatin1String("nome")].toString() == nome)
            return v.toObject();
    // An empty object means not found. Reading a key from it gives an undefined value, so a chain
    // of lookups ends in a failed comparison, and isEmpty() serves as the test for absence.
    return {};
}

}

// The slots share one server and run in declaration order, so what criarDentroDoSelecionado
// creates is still there for the later ones. New slots should count on additions to the tree and
// search by name, not by position.
class TesteDemoHierarquia : public QObject {
    Q_OBJECT
    Demo d;

private slots:
    void initTestCase()
    {
        QVERIFY(d.iniciar());
    }

    void niveisDescrevemOsCampos()
    {
        const Resposta r = d.get("/hierarquia_campos.php");
        QVERIFY(r.ok);
        const QJsonArray niveis = r.json["niveis"].toArray();
        QCOMPARE(niveis.size(), 4);
        QStringList tipos;
        for (const QJsonValue& n : niveis) {
            tipos << n["tipo"].toString();
            QVERIFY(!n["singular"].toString().isEmpty());
            QVERIFY(!n["campos"].toArray().isEmpty());
        }
        // The order matters as well as the content: it runs from the top level down, and each
        // level is the parent of the next one.
        QCOMPARE(tipos, (QStringList{"estados", "cidades", "empresas", "salas"}));
        // Indexes start at zero, so at(1) picks "cidades" and then its second field, which must be
        // described as a multi-line text.
        QCOMPARE(niveis.at(1)["campos"].toArray().at(1)["tipo"].toString(), QString("textarea"));
    }

    // As salas da árvore são as do mapa, com os dispositivos de cada uma.
    void arvoreTemAsSalasDoMapa()
    {
        const Resposta r = d.get("/hierarquia.php");
        QVERIFY(r.ok);
        // The loops go down state, city, company and room, counting rooms one by one, while
        // "dispositivos" is already a number in each room and is just added up.
        int salas = 0, dispositivos = 0;
        for (const QJsonValue& e : r.json["estados"].toArray())
            for (const QJsonValue& c : e["cidades"].toArray())
                for (const QJsonValue& m : c["empresas"].toArray())
                    for (const QJsonValue& s : m["salas"].toArray()) {
                        ++salas;
                        dispositivos += s["dispositivos"].toInt();
                    }
        // The spy must exist before buscarMapa() is called, or a reply could come with nobody
        // counting it. Its first record holds the arguments of the first signal, and the map is
        // the first of them.
        QSignalSpy mapa(&d.api, &ClienteApi::mapaRecebido);
        d.api.buscarMapa();
        QVERIFY(mapa.wait(5000));
        const Mapa m = mapa.first().first().value<Mapa>();
        QCOMPARE(salas, m.salas.size());
        QVERIFY(dispositivos > 0);
    }

    // Criar estado > cidade > empresa > sala, cada um dentro do anterior; a sala chega ao mapa.
    void criarDentroDoSelecionado()
    {
        // The abbreviation goes in lower case on purpose: "rs" must come back as "RS" from both
        // the tree and the city list.
        Resposta r = d.post("/hierarquia_salvar.php", {{"tipo", "estados"}, {"nome", "Rio Grande do Sul"}, {"sigla", "rs"}});
        QVERIFY2(r.ok, qPrintable(r.erro));
        // The code in each reply becomes the parent of the next level, so these posts must keep
        // their order, and each is checked before its code is used.
        const int estado = r.json["codigo"].toInt();
        // Cities are saved by their own route, with other field names: the parent goes as text in
        // "estado" and not as a number in "pai".
        r = d.post("/cidade_salvar.php", {{"estado", QString::number(estado)}, {"nome_cidade", "Pelotas"}, {"descricao", ""}});
        QVERIFY2(r.ok, qPrintable(r.erro));
        const int cidade = r.json["codigo"].toInt();
        r = d.post("/hierarquia_salvar.php", {{"tipo", "empresas"}, {"pai", cidade}, {"nome", "Sul Redes"}});
        QVERIFY2(r.ok, qPrintable(r.erro));
        // The argument is built before r is assigned, so r.json here is still the reply that
        // created the company, and its code becomes the parent of the room.
        r = d.post("/hierarquia_salvar.php", {{"tipo", "salas"}, {"pai", r.json["codigo"].toInt()}, {"nome", "Rack 1"}});
        QVERIFY2(r.ok, qPrintable(r.erro));

        const QJsonObject rs = achar(d.get("/hierarquia.php").json["estados"].toArray(), "Rio Grande do Sul");
        QCOMPARE(rs["sigla"].toString(), QString("RS"));
        const QJsonObject pelotas = achar(rs["cidades"].toArray(), "Pelotas");
        QCOMPARE(achar(pelotas["empresas"].toArray(), "Sul Redes")["salas"].toArray().first()["nome"].toString(),
                 QString("Rack 1"));
        const QJsonObject naLista = achar(d.get("/cidades.php").json["cidades"].toArray(), "Pelotas");
        QCOMPARE(naLista["sigla"].toString(), QString("RS"));
        // In this list "empresas" is a count, while in the tree the same key holds an array. One
        // company was created in Pelotas, so it must be 1.
        QCOMPARE(naLista["empresas"].toInt(), 1);

        QSignalSpy mapa(&d.api, &ClienteApi::mapaRecebido);
        d.api.buscarMapa();
        QVERIFY(mapa.wait(5000));
        bool achou = false;
        // Matching all three names proves that the map ties the room to its company and city, and
        // that it did not just find another room called "Rack 1".
        for (const Sala& s : mapa.first().first().value<Mapa>().salas)
            achou = achou || (s.nome == "Rack 1" && s.empresa == "Sul Redes" && s.cidade == "Pelotas");
        QVERIFY(achou);
    }

    // Qt Test runs recusas() once for each row here. The values of a row must follow the order and
    // the types of the columns, because QFETCH reads them by name and type.
    void recusas_data()
    {
        QTest::addColumn<QString>("rota");
        QTest::addColumn<QJsonObject>("corpo");
        QTest::addColumn<QString>("erro");
        QTest::newRow("sem nome") << "/hierarquia_salvar.php" << QJsonObject{{"tipo", "estados"}, {"sigla", "XX"}}
                                  << "Informe o nome.";
        QTest::newRow("nível desconhecido") << "/hierarquia_salvar.php" << QJsonObject{{"tipo", "bairros"}, {"nome", "x"}}
                                            << "Nível desconhecido.";
        QTest::newRow("pai que não existe")
            << "/hierarquia_salvar.php" << QJsonObject{{"tipo", "empresas"}, {"pai", 999}, {"nome", "x"}}
            << "Escolha onde criar: o nível de cima não existe.";
        QTest::newRow("cidade sem estado") << "/cidade_salvar.php" << QJsonObject{{"estado", ""}, {"nome_cidade", "x"}}
                                           << "Escolha o estado da cidade.";
        // This row and the next two try to delete something that still has children. The text must
        // name the item, so they depend on what code 1 is in the sample at each level.
        QTest::newRow("estado com cidades") << "/hierarquia_excluir.php"
                                            << QJsonObject{{"tipo", "estados"}, {"codigo", 1}, {"pai", 0}}
                                            << "O estado Paraná ainda tem cidades: exclua-as antes.";
        QTest::newRow("cidade com empresas") << "/cidade_excluir.php" << QJsonObject{{"codigo", 1}}
                                          << "A cidade Curitiba ainda tem empresas: exclua-as antes.";
        QTest::newRow("sala com dispositivos") << "/hierarquia_excluir.php"
                                               << QJsonObject{{"tipo", "salas"}, {"codigo", 1}, {"pai", 1}}
                                               << "A sala Datacenter — Sala 1 ainda tem dispositivos: mude-os de sala antes.";
    }
    void recusas()
    {
        QFETCH(QString, rota);
        QFETCH(QJsonObject, corpo);
        QFETCH(QString, erro);
        const Resposta r = d.post(rota, corpo);
        QVERIFY(!r.ok);
        QCOMPARE(r.erro, erro);
    }

    // Renomear a cidade leva o nome novo às redes e às salas; excluir a vazia some da lista.
    void renomearEExcluir()
    {
        // The code is taken from the list by name, which spares the test a fixed number for the
        // city. The check that follows keeps an absent city from sending an empty code.
        const QJsonObject joinville = achar(d.get("/cidades.php").json["cidades"].toArray(), "Joinville");
        QVERIFY(!joinville.isEmpty());
        // Sending "codigo" makes this a change to the existing city, where the post for Pelotas
        // had no code and created one. The state goes as the text "2" and is read back below as
        // the parent number 2.
        Resposta r = d.post("/cidade_salvar.php", {{"codigo", joinville["codigo"]}, {"estado", "2"},
                                                   {"nome_cidade", "Joinville (SC)"}, {"descricao", "Polo norte"}});
        QVERIFY2(r.ok, qPrintable(r.erro));
        r = d.get(QString("/hierarquia_item.php?tipo=cidades&codigo=%1").arg(joinville["codigo"].toInt()));
        QCOMPARE(r.json["item"].toObject()["nome"].toString(), QString("Joinville (SC)"));
        QCOMPARE(r.json["item"].toObject()["descricao"].toString(), QString("Polo norte"));
        QCOMPARE(r.json["pai"].toInt(), 2);
        QVERIFY(achar(d.get("/cidades.php").json["cidades"].toArray(), "Joinville (SC)")["alterado"].toString() != "—");

        // The same code still works after the rename. The deletion is accepted because this city
        // has no companies; recusas_data shows the refusal when there are some.
        r = d.post("/cidade_excluir.php", {{"codigo", joinville["codigo"]}});
        QVERIFY2(r.ok, qPrintable(r.erro));
        QVERIFY(achar(d.get("/cidades.php").json["cidades"].toArray(), "Joinville (SC)").isEmpty());
    }
};

QTEST_MAIN(TesteDemoHierarquia)
#include "tst_demohierarquia.moc"
