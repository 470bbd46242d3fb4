// A página de cidades: a tabela da resposta, os direitos do "pode", o
// alerta sem estados, o filtro e editar / excluir na linha certa.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

#include "cadastros/apoiocadastros.h"
#include "cadastros/paginacidades.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

const QString CIDADES = QStringLiteral("/app/cidades.php");
const QString ITEM = QStringLiteral("/app/hierarquia_item.php");
const QString SALVAR = QStringLiteral("/app/cidade_salvar.php");
const QString EXCLUIR = QStringLiteral("/app/cidade_excluir.php");

// The counts derive from the code so that a cell gives away its row and column: city 3 has 3
// companies and 6 networks, city 9 has 9 and 18.
QJsonObject cidade(int codigo, const QString& nome, const QString& descricao = {})
{
    return {{"codigo", codigo}, {"nome", nome}, {"estado", "Paraná"}, {"sigla", "PR"}, {"descricao", descricao},
            {"empresas", codigo}, {"redes", 2 * codigo}, {"cadastrado", "ana"}, {"alterado", "—"}};
}

// By default there are two states and full rights, so a test that takes one of them away knows
// that the change comes from that alone.
QJsonObject resposta(const QJsonArray& cidades, bool comEstados = true,
                     const QJsonObject& pode = {{"editar", true}, {"criar", true}, {"excluir", true}})
{
    const QJsonArray estados = comEstados ? QJsonArray{QJsonObject{{"codigo", 1}, {"nome", "Paraná"}, {"sigla", "PR"}},
                                                       QJsonObject{{"codigo", 2}, {"nome", "Santa Catarina"}, {"sigla", "SC"}}}
                                          : QJsonArray{};
    return {{"ok", true}, {"cidades", cidades}, {"estados", estados}, {"pode", pode}};
}

// Codes follow the list order, so row i holds code i + 1: row 2 is Maringá with code 3, row 6 is
// Foz with code 7.
QJsonArray sete()
{
    QJsonArray r;
    const QStringList nomes{"Curitiba", "Londrina", "Maringá", "Cascavel", "Campo Largo", "Ponta Grossa", "Foz"};
    for (int i = 0; i < nomes.size(); ++i)
        r.append(cidade(i + 1, nomes.at(i)));
    return r;
}

}

// Each test loads the page through carregar(), acts on its public widgets or methods, and then
// checks the cells, the signals of the owning screen and the requests that reached the scripted
// server. Forms and message boxes are answered by handlers set up before the action that opens
// them.
class TestePaginaCidades : public QObject {
    Q_OBJECT
    AmbienteCadastros amb;
    // Taken from amb.tela and not deleted here. cleanup() replaces the whole environment, so
    // init() must fetch the pointer again for each test.
    PaginaCidades* pagina = nullptr;

    // Scripts the reply, loads and waits for the continuation; false means it was not called in
    // time. The request log is cleared before the load, so afterwards the load itself counts as
    // one request to CIDADES, which is why later checks expect 2 after one more fetch.
    bool carregar(const QJsonObject& r)
    {
        amb.srv->roteirizar("GET", CIDADES, RespostaRoteirizada::json(r));
        amb.srv->limparRequisicoes();
        bool pronto = false;
        pagina->carregarCidades([&] { pronto = true; });
        return QTest::qWaitFor([&] { return pronto; });
    }

private slots:
    void init()
    {
        // Only the right to view is granted here. Creating, editing and deleting depend on the
        // "pode" object of each reply.
        QVERIFY(amb.preparar({"hierarquia/ver"}));
        pagina = amb.tela->paginaDeCidades();
    }
    void cleanup()
    {
        amb = AmbienteCadastros();
    }

    // A descrição vem do servidor: a dica a mostra como é.
    void descricaoQueSoPareceHtml()
    {
        QVERIFY(carregar(resposta({cidade(3, "Curitiba", HTML_DO_SERVIDOR)})));
        QCOMPARE(dicaComoAparece(pagina->tabelaCidades->item(0, 2)->toolTip()), HTML_DO_SERVIDOR);
    }

    void tabelaEListas()
    {
        // Sixty characters is the longest description shown whole. With 61, the cell keeps the
        // first 60 and adds an ellipsis, while the tooltip keeps the full text.
        const QString sessenta(60, 'a');
        QVERIFY(carregar(resposta({cidade(3, "Curitiba", sessenta), cidade(9, "Joinville", sessenta + "b"),
                                   cidade(4, "Lapa")})));
        QTableWidget* t = pagina->tabelaCidades;
        QCOMPARE(t->rowCount(), 3);
        QCOMPARE(t->item(0, 0)->text(), QString("Curitiba"));
        // The first cell of a row carries the city code, which ties the row back to its record.
        QCOMPARE(t->item(0, 0)->data(PaginaCidades::PAPEL_CODIGO).toInt(), 3);
        QCOMPARE(t->item(0, 1)->text(), QString("Paraná (PR)"));
        QCOMPARE(t->item(0, 2)->text(), sessenta);
        QCOMPARE(t->item(0, 2)->toolTip(), sessenta);
        QCOMPARE(t->item(1, 2)->text(), sessenta + "…");
        QCOMPARE(t->item(1, 2)->toolTip(), sessenta + "b");
        QCOMPARE(t->item(2, 2)->text(), QString("—"));
        QVERIFY(t->item(2, 2)->toolTip().isEmpty());
        QCOMPARE(t->item(0, 3)->text(), QString("3"));
        QCOMPARE(t->item(0, 4)->text(), QString("6"));
        // Tested as a bit, since the alignment value may also hold a vertical flag.
        QVERIFY(t->item(0, 4)->textAlignment() & Qt::AlignRight);
        QCOMPARE(t->item(0, 5)->text(), QString("ana"));
        // The load also fills the option lists of the screen as label and code pairs, with the
        // code as text. States read "name (sigla)", cities "name / sigla".
        QCOMPARE(amb.tela->estados, (TelaCadastros::Opcoes{{"Paraná (PR)", "1"}, {"Santa Catarina (SC)", "2"}}));
        QCOMPARE(amb.tela->cidades.value(1), std::make_pair(QString("Joinville / PR"), QString("9")));
        QVERIFY(pagina->alertaCidades->isHidden());
        QCOMPARE(pagina->contagemCidades->text(), QString("3 registro(s)"));
    }

    // Uma recarga reaproveita as células: nada da lista anterior pode sobrar.
    void recargaNaoDeixaRestos()
    {
        QVERIFY(carregar(resposta({cidade(1, "Curitiba", "com descrição"), cidade(2, "Lapa"), cidade(3, "Tijucas")})));
        // This text would hide Joinville after the reload if it were still applied, which is what
        // the last row checks rule out.
        pagina->filtroCidades->setText("lapa");
        // Row 0 goes from a city with a description to one without, so the dash and the empty
        // tooltip prove that the reused cell was cleared. Overriding only "empresas" gives 4
        // beside 18, which tells the two count columns apart.
        QJsonObject outra = cidade(9, "Joinville");
        outra["empresas"] = 4;
        QVERIFY(carregar(resposta({outra, cidade(2, "Lapa", "nova")})));
        QTableWidget* t = pagina->tabelaCidades;
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->item(0, 0)->text(), QString("Joinville"));
        QCOMPARE(t->item(0, 0)->data(PaginaCidades::PAPEL_CODIGO).toInt(), 9);
        QCOMPARE(t->item(0, 2)->text(), QString("—"));
        QVERIFY(t->item(0, 2)->toolTip().isEmpty());
        QCOMPARE(t->item(0, 3)->text(), QString("4"));
        QCOMPARE(t->item(0, 4)->text(), QString("18"));
        QCOMPARE(t->item(1, 2)->toolTip(), QString("nova"));
        // Poucas linhas: a barra some e tudo aparece.
        QVERIFY(!t->isRowHidden(0) && !t->isRowHidden(1));
        QCOMPARE(pagina->listaCidades.size(), 2);
    }

    void direitosDoPode_data()
    {
        QTest::addColumn<QJsonObject>("pode");
        QTest::addColumn<QString>("habilitados"); // novo, editar, excluir
        QTest::newRow("todos") << QJsonObject{{"editar", true}, {"criar", true}, {"excluir", true}} << "NEX";
        QTest::newRow("nenhum") << QJsonObject{} << "...";
        QTest::newRow("só editar") << QJsonObject{{"editar", true}} << ".E.";
        // Only a JSON true grants a right: the string "true" and the number 1 leave the buttons
        // off, just like a missing key.
        QTest::newRow("texto não vale") << QJsonObject{{"criar", "true"}, {"excluir", 1}} << "...";
    }
    void direitosDoPode()
    {
        QFETCH(QJsonObject, pode);
        QFETCH(QString, habilitados);
        QVERIFY(carregar(resposta({cidade(1, "Curitiba")}, true, pode)));
        // One letter per enabled button, so that a failed comparison shows at once which button is
        // wrong: ".E." means only edit is on.
        QString visto;
        visto += pagina->botaoNovaCidade->isEnabled() ? 'N' : '.';
        visto += pagina->botaoEditarCidade->isEnabled() ? 'E' : '.';
        visto += pagina->botaoExcluirCidade->isEnabled() ? 'X' : '.';
        QCOMPARE(visto, habilitados);
        // The states button does not depend on "pode": it must stay on even in the row with no
        // rights.
        QVERIFY(pagina->botaoEstados->isEnabled());
    }

    // Sem estados: "Nova cidade…" desligado, o alerta aparece e o link pede a hierarquia.
    void semEstados()
    {
        // Rights are still full here, so the disabled button can only come from the empty state
        // list.
        QVERIFY(carregar(resposta({}, false)));
        QVERIFY(!pagina->botaoNovaCidade->isEnabled());
        QCOMPARE(pagina->botaoNovaCidade->toolTip(), QString("Cadastre um estado antes, na Hierarquia."));
        QVERIFY(!pagina->alertaCidades->isHidden());
        QVERIFY(pagina->alertaCidades->text().contains(amb.tela->tema().erro.name()));
        QSignalSpy pedida(amb.tela.get(), &TelaCadastros::abrirHierarquiaPedida);
        emit pagina->alertaCidades->linkActivated("#");
        pagina->botaoEstados->click();
        // One signal from the alert's link and one from the states button.
        QCOMPARE(pedida.size(), 2);

        QSignalSpy avisos(amb.tela.get(), &TelaCadastros::aviso);
        // Called directly, because the button is disabled and a click would do nothing. The method
        // fetches the list again, so the warning arrives asynchronously and has to be waited for.
        pagina->novaCidade();
        QTRY_COMPARE(avisos.size(), 1);
        QCOMPARE(avisos.first().first().toString(), QString("Nenhum estado cadastrado. Cadastre o estado na aba Hierarquia."));
        QCOMPARE(amb.em(CIDADES).size(), 2); // lista fresca antes de decidir
    }

    void filtro()
    {
        QVERIFY(carregar(resposta(sete())));
        QVERIFY(!pagina->barraFiltroCidades->isHidden());
        // The filter trims spaces and ignores case: "  CA " becomes a search for "ca", found in
        // Cascavel and Campo Largo but not in Curitiba, which is row 0.
        pagina->filtroCidades->setText("  CA ");
        QCOMPARE(pagina->contagemCidades->text(), QString("2 de 7 registro(s)")); // Cascavel e Campo Largo
        QVERIFY(pagina->tabelaCidades->isRowHidden(0));
        QVERIFY(!pagina->tabelaCidades->isRowHidden(3));
        // A próxima carga reaplica o filtro digitado.
        QVERIFY(carregar(resposta(sete())));
        QCOMPARE(pagina->contagemCidades->text(), QString("2 de 7 registro(s)"));
    }

    // Linhas escondidas pelo filtro guardam os índices: edita a cidade certa.
    void editarAcheACidadeCerta()
    {
        QVERIFY(carregar(resposta(sete())));
        // The form mixes two sources: name, description and parent state come from this reply,
        // while the footer comes from the row in the list. "pai" 1 is what selects Paraná.
        amb.srv->roteirizar("GET", ITEM, ok({{"item", QJsonObject{{"nome", "Foz"}, {"descricao", "fronteira"}}}, {"pai", 1}}));
        amb.srv->roteirizar("POST", SALVAR, ok());
        pagina->filtroCidades->setText("foz");
        // Foz is the only visible row but keeps index 6. Reading the selection as a position among
        // visible rows would pick the wrong city, not code 7.
        pagina->tabelaCidades->setCurrentCell(6, 0);
        QString titulo, estadoMostrado, rodape;
        // Set before the click so that it is ready when the form opens. It copies the texts out
        // while the form exists, and the comparisons come after.
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            titulo = f->windowTitle();
            estadoMostrado = qobject_cast<QComboBox*>(f->editorDe("estado"))->currentText();
            rodape = f->findChild<QLabel*>("rodapeDoFormulario")->text();
            botaoSalvar(f)->click();
        });
        pagina->botaoEditarCidade->click();
        QTRY_COMPARE(amb.em(SALVAR).size(), 1);
        QCOMPARE(amb.em(ITEM).first().consulta, QString("tipo=cidades&codigo=7"));
        QCOMPARE(titulo, QString("Editar cidade: Foz"));
        QCOMPARE(estadoMostrado, QString("Paraná (PR)"));
        QCOMPARE(rodape, QString("Cadastrado por ana."));
        // The code goes as a number but the state as text, since that is how the option list holds
        // it. The description also shows the item reply was used, because the list row had none.
        QCOMPARE(compacto(amb.em(SALVAR).first().json()),
                 QByteArray(R"({"codigo":7,"descricao":"fronteira","estado":"1","nome_cidade":"Foz"})"));
    }

    void rodape_data()
    {
        QTest::addColumn<QString>("cadastrado");
        QTest::addColumn<QString>("alterado");
        QTest::addColumn<QString>("rodape");
        QTest::newRow("os dois") << "ana" << "10/05 por bia" << "Cadastrado por ana. Última alteração: 10/05 por bia.";
        QTest::newRow("só alterado") << "" << "ontem" << "Última alteração: ontem.";
        // A dash counts as no value, the same as an empty string, so the "last change" part is
        // left out.
        QTest::newRow("travessão") << "ana" << "—" << "Cadastrado por ana.";
        QTest::newRow("nenhum") << "" << "" << "";
    }
    void rodape()
    {
        QFETCH(QString, cadastrado);
        QFETCH(QString, alterado);
        QFETCH(QString, rodape);
        QJsonObject c = cidade(1, "Curitiba");
        c["cadastrado"] = cadastrado;
        c["alterado"] = alterado;
        QVERIFY(carregar(resposta({c})));
        amb.srv->roteirizar("GET", ITEM, ok({{"item", QJsonObject{{"nome", "Curitiba"}}}, {"pai", 1}}));
        pagina->tabelaCidades->setCurrentCell(0, 0);
        // No data row expects "?", so the wait below cannot end before the form has opened, not
        // even in the row whose footer is empty.
        QString visto = "?";
        bool visivel = false;
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            auto* r = f->findChild<QLabel*>("rodapeDoFormulario");
            visto = r->text();
            visivel = !r->isHidden();
            f->reject();
        });
        pagina->editarCidade();
        QTRY_COMPARE(visto, rodape);
        // With neither part present the label is hidden as well as empty.
        QCOMPARE(visivel, !rodape.isEmpty());
    }

    void recusas_data()
    {
        QTest::addColumn<int>("linha");
        QTest::addColumn<bool>("podeEditar");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("sem linha") << -1 << true << "Escolha uma cidade na lista.";
        QTest::newRow("sem direito") << 0 << false << "Seu perfil só vê as cidades — não as edita.";
    }
    void recusas()
    {
        QFETCH(int, linha);
        QFETCH(bool, podeEditar);
        QFETCH(QString, aviso);
        QVERIFY(carregar(resposta({cidade(1, "Curitiba")}, true, {{"editar", podeEditar}})));
        // Row -1 leaves the table with no current cell, which is the "no city chosen" case.
        pagina->tabelaCidades->setCurrentCell(linha, 0);
        QSignalSpy avisos(amb.tela.get(), &TelaCadastros::aviso);
        // O duplo clique edita a linha.
        if (linha >= 0)
            emit pagina->tabelaCidades->cellDoubleClicked(linha, 0);
        else
            pagina->editarCidade();
        // Compared without waiting: both refusals must come at once, before anything is sent.
        QCOMPARE(avisos.value(0).value(0).toString(), aviso);
        if (linha < 0) {
            // Deleting with no row chosen gives the same warning as editing, recorded here as the
            // second one.
            pagina->excluirCidade();
            QCOMPARE(avisos.value(1).value(0).toString(), aviso);
        }
        // Gives a stray request time to arrive, so that the zero below means something.
        QTest::qWait(50);
        QCOMPARE(amb.em(ITEM).size(), 0);
    }

    // Exclui, avisa, anuncia uma vez e recarrega só as cidades.
    void excluir()
    {
        QVERIFY(carregar(resposta(sete())));
        amb.srv->roteirizar("POST", EXCLUIR, ok());
        pagina->tabelaCidades->setCurrentCell(2, 0);
        QSignalSpy avisos(amb.tela.get(), &TelaCadastros::aviso);
        QSignalSpy mudou(amb.tela.get(), &TelaCadastros::cadastroMudou);
        {
            // The responder has to exist before the click, because it answers the confirmation box
            // the click opens. The scope ends it once its recorded text has been compared.
            RespondedorDeCaixas respondedor("Excluir");
            pagina->botaoExcluirCidade->click();
            QCOMPARE(respondedor.textos, QStringList{"Excluir esta cidade?\n\n“Maringá”"});
        }
        // The first request is the initial load and the second is the reload after deleting.
        QTRY_COMPARE(amb.em(CIDADES).size(), 2);
        QCOMPARE(compacto(amb.em(EXCLUIR).value(0).json()), QByteArray(R"({"codigo":3})"));
        QCOMPARE(avisos.value(0).value(0).toString(), QString("Cidade excluída."));
        QCOMPARE(mudou.size(), 1);
        // The pause lets a late hierarchy request or a second change signal appear; without it
        // both counts would be taken too early.
        QTest::qWait(100);
        QCOMPARE(amb.em("/app/hierarquia.php").size(), 0);
        QCOMPARE(mudou.size(), 1);
    }

    void listaForaDeLugar()
    {
        QVERIFY(carregar(resposta(sete())));
        // The cell now says 99 while the second city in the loaded list has code 2. The page must
        // notice the mismatch and refuse, instead of deleting by either code.
        pagina->tabelaCidades->item(1, 0)->setData(PaginaCidades::PAPEL_CODIGO, 99);
        pagina->tabelaCidades->setCurrentCell(1, 0);
        QSignalSpy avisos(amb.tela.get(), &TelaCadastros::aviso);
        // Present even though no box is expected: its empty record proves that the refusal came
        // before any confirmation.
        RespondedorDeCaixas respondedor("Excluir");
        pagina->excluirCidade();
        QCOMPARE(avisos.value(0).value(0).toString(), QString("A lista mudou de lugar. Recarregue a aba antes de excluir."));
        QVERIFY(respondedor.textos.isEmpty());
    }

    void novaCidade()
    {
        QVERIFY(carregar(resposta({cidade(1, "Curitiba")})));
        amb.srv->roteirizar("POST", SALVAR, ok());
        QString titulo;
        QStringList opcoes;
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            titulo = f->windowTitle();
            auto* estado = qobject_cast<QComboBox*>(f->editorDe("estado"));
            for (int i = 0; i < estado->count(); ++i)
                opcoes << estado->itemText(i);
            // Both missing fields are reported together and the form stays open, so the same
            // handler can go on to fill it in.
            botaoSalvar(f)->click(); // sem estado nem nome: não envia
            QCOMPARE(erroDoFormulario(f), QString("Informe: Estado. Informe: Nome da cidade."));
            // Index 0 is the placeholder, so index 2 is Santa Catarina, whose code 2 appears in
            // the body.
            estado->setCurrentIndex(2);
            digitar(f, "nome_cidade", " Blumenau ");
            botaoSalvar(f)->click();
        });
        pagina->botaoNovaCidade->click();
        // Exactly one request after two clicks on save: the incomplete attempt sent nothing.
        QTRY_COMPARE(amb.em(SALVAR).size(), 1);
        QCOMPARE(titulo, QString("Nova cidade"));
        QCOMPARE(opcoes, (QStringList{"(escolha o estado)", "Paraná (PR)", "Santa Catarina (SC)"}));
        // A new city has no "codigo" key, unlike an edit, and the spaces typed around the name are
        // gone.
        QCOMPARE(compacto(amb.em(SALVAR).first().json()),
                 QByteArray(R"({"descricao":"","estado":"2","nome_cidade":"Blumenau"})"));
    }

    // Uma falha na carga deixa tudo como estava e não chama a continuação.
    void falhaNaCarga()
    {
        QVERIFY(carregar(resposta({cidade(1, "Curitiba")})));
        // The status is 200 but the body is not valid JSON, so the failure lies in reading the
        // reply, not in the HTTP result.
        amb.srv->roteirizar("GET", CIDADES, RespostaRoteirizada::bruto("{quebrado", 200));
        bool pronto = false;
        // Called directly rather than through carregar(), which would wait for a continuation that
        // must not run here.
        pagina->carregarCidades([&] { pronto = true; });
        QVERIFY(amb.srv->esperarRequisicoes(1));
        QTest::qWait(100);
        QVERIFY(!pronto);
        QCOMPARE(pagina->tabelaCidades->rowCount(), 1);
        // The states on the screen also survive from the first load, so a failed reload does not
        // empty the option list.
        QCOMPARE(amb.tela->estados.size(), 2);
    }
};

QTEST_MAIN(TestePaginaCidades)
#include "tst_paginacidades.moc"
