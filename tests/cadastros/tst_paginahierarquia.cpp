// A página da hierarquia: a árvore montada da resposta, os botões pela
// seleção e pelos direitos, e novo / editar / excluir em cada nível.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include "cadastros/apoiocadastros.h"
#include "cadastros/paginahierarquia.h"

using namespace zarn;
using namespace zarn::teste;

// Checks the hierarchy page against a scripted server: how the JSON tree becomes tree items, what
// the selection and the rights do to buttons and hint, and which bodies are sent on saving and
// deleting. Field definitions and tree come from two separate requests, and preparar waits for
// both before a test selects an item by name. An item carries its type, code and parent code, and
// the requests are built from these. Tests that need one of the answers missing or different
// script the server themselves instead of calling preparar. The metatype declaration lets
// TipoCampo pass through the data tables of Qt Test.
Q_DECLARE_METATYPE(zarn::TipoCampo)

namespace {

const QString CAMPOS = QStringLiteral("/app/hierarquia_campos.php");
const QString ARVORE = QStringLiteral("/app/hierarquia.php");
const QString ITEM = QStringLiteral("/app/hierarquia_item.php");
const QString SALVAR = QStringLiteral("/app/hierarquia_salvar.php");
const QString EXCLUIR = QStringLiteral("/app/hierarquia_excluir.php");

// Builds one level with a single required field, nome. The plural is just the singular plus “s”,
// which suits the four names used here.
QJsonObject nivel(const char* tipo, const char* singular)
{
    return {{"tipo", tipo}, {"singular", singular}, {"plural", QString(singular) + "s"},
            {"campos", QJsonArray{QJsonObject{{"nome", "nome"}, {"rotulo", "Nome"}, {"obrigatorio", true}, {"max", 80}}}}};
}

// Defines the four levels from the outermost to the innermost. The page stores them by type, so
// tests look them up as niveis.value("estados").
QJsonObject definicoes()
{
    return {{"ok", true},
            {"niveis", QJsonArray{nivel("estados", "Estado"), nivel("cidades", "Cidade"), nivel("empresas", "Empresa"),
                                  nivel("salas", "Sala")}}};
}

// PR > Curitiba > Araucária > Sala 1 (3 dispositivos) e Sala 2 (sem a chave);
// SC sem "cidades".
QJsonObject arvore()
{
    // The codes 1, 2, 10, 5, 7 and 8 are all different, so a code or parent code in a request body
    // points to exactly one item. Children sit under a key named after their type, such as “salas”
    // inside a company.
    const QJsonObject sala1{{"codigo", 7}, {"nome", "Sala 1"}, {"cadastrado", "ana"}, {"dispositivos", 3}};
    const QJsonObject sala2{{"codigo", 8}, {"nome", "Sala 2"}};
    const QJsonObject empresa{{"codigo", 5}, {"nome", "Araucária"}, {"endereco", "Rua XV, 1"}, {"salas", QJsonArray{sala1, sala2}}};
    const QJsonObject cidade{{"codigo", 10}, {"nome", "Curitiba"}, {"empresas", QJsonArray{empresa}}};
    const QJsonObject pr{{"codigo", 1}, {"nome", "Paraná"}, {"sigla", "PR"}, {"cadastrado", "bia"},
                         {"cidades", QJsonArray{cidade}}};
    const QJsonObject sc{{"codigo", 2}, {"nome", "Santa Catarina"}, {"sigla", "SC"}};
    return {{"ok", true}, {"estados", QJsonArray{pr, sc}}};
}

// Searches the first column at every depth and returns null when nothing matches. With equal names
// the first match would win, so the names in arvore are kept distinct.
QTreeWidgetItem* itemComNome(QTreeWidget* t, const QString& nome)
{
    const auto achados = t->findItems(nome, Qt::MatchExactly | Qt::MatchRecursive);
    return achados.value(0);
}

}

// Each test, and each row of a data table, gets a new environment because cleanup replaces amb.
// The pointer pagina is borrowed from the screen inside amb.
class TestePaginaHierarquia : public QObject {
    Q_OBJECT
    AmbienteCadastros amb;
    PaginaHierarquia* pagina = nullptr;

    // Returns a bool instead of checking by itself, so that the QVERIFY in the caller ends the
    // test when the setup fails.
    bool preparar(const QStringList& permissoes = {"hierarquia/ver", "hierarquia/criar", "hierarquia/editar",
                                                   "hierarquia/excluir"})
    {
        if (!amb.preparar(permissoes))
            return false;
        amb.srv->roteirizar("GET", CAMPOS, RespostaRoteirizada::json(definicoes()));
        amb.srv->roteirizar("GET", ARVORE, RespostaRoteirizada::json(arvore()));
        pagina = amb.tela->paginaDeHierarquia();
        amb.tela->atualizarHierarquia();
        // Waits for both answers, as they may arrive in either order: two states in the tree, and
        // the field definitions. Buttons, hint and forms depend on both.
        return QTest::qWaitFor([this] { return pagina->arvore->topLevelItemCount() == 2 && !pagina->niveis.isEmpty(); });
    }

    // Changes the current item from code, and buttons and hint follow as they would after a click.
    // The name must exist in the tree, otherwise the current item becomes null.
    void selecionar(const QString& nome)
    {
        pagina->arvore->setCurrentItem(itemComNome(pagina->arvore, nome));
    }

private slots:
    void cleanup()
    {
        amb = AmbienteCadastros();
        // The old page belonged to the environment just replaced, so the pointer is cleared until
        // the next test fetches its own.
        pagina = nullptr;
    }

    void arvoreMontada()
    {
        QVERIFY(preparar());
        QTreeWidget* t = pagina->arvore;
        QCOMPARE(t->columnCount(), 4);
        QTreeWidgetItem* pr = t->topLevelItem(0);
        QCOMPARE(pr->text(0), QString("Paraná"));
        QCOMPARE(pr->text(1), QString("PR"));
        // The third column counts the items one level down: Paraná holds Curitiba and shows 1,
        // while Santa Catarina has no “cidades” key and shows 0.
        QCOMPARE(pr->text(2), QString("1 cidade(s)"));
        QCOMPARE(pr->text(3), QString("bia"));
        QCOMPARE(t->topLevelItem(1)->text(2), QString("0 cidade(s)"));
        QCOMPARE(t->topLevelItem(1)->childCount(), 0);
        QTreeWidgetItem* empresa = itemComNome(t, "Araucária");
        QCOMPARE(empresa->text(1), QString("Rua XV, 1"));
        QCOMPARE(empresa->text(2), QString("2 sala(s)"));
        // The parent role holds the code of the item above: 10 is Curitiba. A state has nothing
        // above it and holds 0.
        QCOMPARE(empresa->data(0, PaginaHierarquia::PAPEL_PAI).toInt(), 10);
        QTreeWidgetItem* sala = itemComNome(t, "Sala 1");
        // A room has no child items in the tree, so its count is the number sent under
        // “dispositivos”; Sala 2 comes without that key and shows 0.
        QCOMPARE(sala->text(2), QString("3 dispositivo(s)"));
        QCOMPARE(itemComNome(t, "Sala 2")->text(2), QString("0 dispositivo(s)"));
        QCOMPARE(sala->data(0, PaginaHierarquia::PAPEL_TIPO).toString(), QString("salas"));
        QCOMPARE(sala->data(0, PaginaHierarquia::PAPEL_CODIGO).toInt(), 7);
        QCOMPARE(sala->data(0, PaginaHierarquia::PAPEL_PAI).toInt(), 5);
        QCOMPARE(pr->data(0, PaginaHierarquia::PAPEL_PAI).toInt(), 0);
        QVERIFY(itemComNome(t, "Curitiba")->isExpanded());
        // Loading the tree also refills the room choices used by other forms. Each label is the
        // path from the city down, without the state, and the code is kept as text.
        QCOMPARE(amb.tela->salas, (TelaCadastros::Opcoes{{"Curitiba / Araucária / Sala 1", "7"},
                                                         {"Curitiba / Araucária / Sala 2", "8"}}));
        // Qt can have a current item that is not selected, so both cases are accepted; what
        // matters is that loading selects nothing.
        QVERIFY(!pagina->arvore->currentItem() || !pagina->arvore->currentItem()->isSelected());
    }

    // Os campos só são pedidos enquanto não chegaram.
    void camposPedidosUmaVez()
    {
        QVERIFY(preparar());
        amb.tela->atualizarHierarquia();
        QVERIFY(amb.srv->esperarRequisicoes(1));
        // A request that should not happen cannot be waited for, so the test gives it time to show
        // up before counting.
        QTest::qWait(100);
        QCOMPARE(amb.em(CAMPOS).size(), 1);
        // One tree request comes from preparar and one from the second update: the tree is read
        // again each time, the definitions are not.
        QCOMPARE(amb.em(ARVORE).size(), 2);
    }

    void tipoDoCampo_data()
    {
        QTest::addColumn<QJsonValue>("tipo");
        QTest::addColumn<TipoCampo>("esperado");
        QTest::newRow("textarea") << QJsonValue("textarea") << TipoCampo::Longo;
        // The comparison is case sensitive, so only “textarea” in lower case gives the long field;
        // other values and a missing key fall back to plain text.
        QTest::newRow("maiúsculas") << QJsonValue("TEXTAREA") << TipoCampo::Texto;
        QTest::newRow("outro") << QJsonValue("text") << TipoCampo::Texto;
        QTest::newRow("ausente") << QJsonValue(QJsonValue::Undefined) << TipoCampo::Texto;
    }
    void tipoDoCampo()
    {
        QFETCH(QJsonValue, tipo);
        QFETCH(TipoCampo, esperado);
        QJsonObject c{{"nome", "descricao"}, {"rotulo", "Descrição"}, {"max", 500}, {"maiusculo", true}};
        if (!tipo.isUndefined())
            c.insert("tipo", tipo);
        const CampoForm campo = NivelHierarquia::campoDeJson(c);
        QCOMPARE(campo.tipo, esperado);
        QCOMPARE(campo.chave, QString("descricao"));
        QCOMPARE(campo.tamanhoMaximo, 500);
        QVERIFY(campo.maiusculo && !campo.obrigatorio);
        // The JSON “max” limits the length of the text and lands in tamanhoMaximo. The separate
        // maximo is not in the JSON and keeps its default of 65535.
        QCOMPARE(campo.maximo, 65535);
        QVERIFY(campo.valor.isNull());
    }

    // Levels are stored by type, so a second “estados” replaces the first instead of standing
    // beside it. The definitions are requested directly, without loading a tree.
    void nivelRepetidoFicaComOUltimo()
    {
        QVERIFY(amb.preparar());
        QJsonObject outro = nivel("estados", "Unidade federativa");
        amb.srv->roteirizar("GET", CAMPOS,
                            RespostaRoteirizada::json({{"ok", true}, {"niveis", QJsonArray{nivel("estados", "Estado"), outro}}}));
        pagina = amb.tela->paginaDeHierarquia();
        pagina->carregarCamposHierarquia();
        QTRY_COMPARE(pagina->niveis.value("estados").singular, QString("Unidade federativa"));
    }

    // The column habilitados has one place per button: new, edit, delete, floor plan and clear,
    // with a dot for a disabled one. “NEX.L” means that everything but the floor plan is on.
    void botoesPelaSelecao_data()
    {
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<QString>("selecionado");
        QTest::addColumn<QString>("habilitados"); // N E X P L
        QTest::addColumn<QString>("dica");
        const QStringList todas{"hierarquia/ver", "hierarquia/criar", "hierarquia/editar", "hierarquia/excluir"};
        QTest::newRow("nada") << todas << "" << "N...."
                              << "Nada selecionado: “Novo…” cria um estado. Selecione um item para editar, excluir ou criar dentro dele.";
        QTest::newRow("estado") << todas << "Paraná" << "NEX.L"
                                << "Selecionado: Estado “Paraná”. “Novo” cria cidade dentro dele.";
        // A room is the reverse of the other levels: nothing can be created inside it, so the
        // first place is a dot, and it alone has a floor plan to open.
        QTest::newRow("sala") << todas << "Sala 1" << ".EXPL"
                              << "Selecionado: Sala “Sala 1”. A sala é o último nível — não há o que criar dentro dela. "
                                 "Para criar um estado, use “Limpar seleção”.";
        // The hint describes the selection and not the rights, so it still says what “Novo” would
        // create although that button is off. Clearing the selection needs no right.
        QTest::newRow("só ver") << QStringList{"hierarquia/ver"} << "Curitiba" << "....L"
                                << "Selecionado: Cidade “Curitiba”. “Novo” cria empresa dentro dele.";
        // An empty hint means that the hint is not compared in this row.
        QTest::newRow("só criar") << QStringList{"hierarquia/criar"} << "" << "N...." << "";
    }
    void botoesPelaSelecao()
    {
        QFETCH(QStringList, permissoes);
        QFETCH(QString, selecionado);
        QFETCH(QString, habilitados);
        QFETCH(QString, dica);
        QVERIFY(preparar(permissoes));
        if (!selecionado.isEmpty())
            selecionar(selecionado);
        // The order must match the letters in “NEXPL”, because the loop below pairs button and
        // letter by position.
        const QList<QPushButton*> botoes{pagina->botaoNovoNivel, pagina->botaoEditarNivel, pagina->botaoExcluirNivel,
                                         pagina->botaoAbrirPlanta, pagina->botaoLimparSelecao};
        QString visto;
        for (int i = 0; i < botoes.size(); ++i)
            visto += botoes.at(i)->isEnabled() ? QString("NEXPL").at(i) : QChar('.');
        QCOMPARE(visto, habilitados);
        if (!dica.isEmpty())
            QCOMPARE(pagina->dicaHierarquia->text(), dica);
        // Only the room explains through a tooltip why nothing can be created. With Curitiba and
        // the view right alone, the button is disabled too but has no tooltip.
        QCOMPARE(pagina->botaoNovoNivel->toolTip().isEmpty(), selecionado != "Sala 1");
    }

    // Selecionado antes dos campos chegarem: a dica sai com os nomes vazios.
    void dicaSemOsNiveis()
    {
        QVERIFY(amb.preparar());
        // preparar cannot be used here: it waits for the definitions, and this script never
        // delivers them.
        amb.srv->roteirizar("GET", CAMPOS, RespostaRoteirizada::nunca());
        amb.srv->roteirizar("GET", ARVORE, RespostaRoteirizada::json(arvore()));
        pagina = amb.tela->paginaDeHierarquia();
        amb.tela->atualizarHierarquia();
        QTRY_COMPARE(pagina->arvore->topLevelItemCount(), 2);
        selecionar("Paraná");
        // The two missing level names leave double spaces in the text. The hint is still built, so
        // a selection made early does no harm.
        QCOMPARE(pagina->dicaHierarquia->text(), QString("Selecionado:  “Paraná”. “Novo” cria  dentro dele."));
    }

    void novo_data()
    {
        QTest::addColumn<QString>("selecionado");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QByteArray>("corpo");
        // QJsonObject keeps its keys sorted, so the compact text can be compared as a whole. A new
        // state has no “pai” key at all, unlike the deletion of a state, which sends 0.
        QTest::newRow("nada: estado sem pai") << "" << "Novo: Estado" << QByteArray(R"({"nome":"RS","tipo":"estados"})");
        // The new item goes one level below the selected one: with the city of code 10 selected,
        // it is a company with parent 10.
        QTest::newRow("cidade: empresa dentro dela")
            << "Curitiba" << "Novo: Empresa" << QByteArray(R"({"nome":"RS","pai":10,"tipo":"empresas"})");
    }
    void novo()
    {
        QFETCH(QString, selecionado);
        QFETCH(QString, titulo);
        QFETCH(QByteArray, corpo);
        QVERIFY(preparar());
        amb.srv->roteirizar("POST", SALVAR, ok());
        if (!selecionado.isEmpty())
            selecionar(selecionado);
        QSignalSpy avisos(amb.tela.get(), &TelaCadastros::aviso);
        QString tituloVisto;
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            tituloVisto = f->windowTitle();
            digitar(f, "nome", "RS");
            botaoSalvar(f)->click();
        });
        // The checks that follow do not wait: the form was filled in, saved and closed before
        // click returns.
        pagina->botaoNovoNivel->click();
        QCOMPARE(tituloVisto, titulo);
        QCOMPARE(compacto(amb.em(SALVAR).value(0).json()), corpo);
        QCOMPARE(avisos.value(0).value(0).toString(), QString("Gravado."));
    }

    void novoRecusado_data()
    {
        QTest::addColumn<bool>("comNiveis");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("sem os campos") << false << "Os campos da hierarquia ainda não chegaram do servidor.";
        QTest::newRow("dentro de uma sala") << true << "A sala é o último nível: não há o que criar dentro dela.";
    }
    void novoRecusado()
    {
        QFETCH(bool, comNiveis);
        QFETCH(QString, aviso);
        QVERIFY(preparar());
        // Clearing the levels after a complete setup gives the state of a page whose definitions
        // have not arrived.
        if (!comNiveis)
            pagina->niveis.clear();
        else
            selecionar("Sala 1");
        QSignalSpy avisos(amb.tela.get(), &TelaCadastros::aviso);
        // Called directly, because with a room selected the button is disabled and click would do
        // nothing. The method has to refuse by itself.
        pagina->novoNivel();
        QCOMPARE(avisos.value(0).value(0).toString(), aviso);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Editar lê o item e grava com código e pai; a seleção é a do clique.
    void editar()
    {
        QVERIFY(preparar());
        // The name differs from the one in the tree, so title and field show whether the form was
        // filled from this answer or from the selected item.
        amb.srv->roteirizar("GET", ITEM, ok({{"item", QJsonObject{{"nome", "Araucária Ltda"}}}}));
        amb.srv->roteirizar("POST", SALVAR, ok());
        selecionar("Araucária");
        QString titulo, nomeMostrado;
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            titulo = f->windowTitle();
            nomeMostrado = qobject_cast<QLineEdit*>(f->editorDe("nome"))->text();
            botaoSalvar(f)->click();
        });
        pagina->botaoEditarNivel->click();
        pagina->limparSelecao(); // a troca de seleção durante a leitura não muda o editado
        // The reading is still under way when click returns; this wait runs the event loop in
        // which the answer arrives, the form opens and the callback saves.
        QTRY_COMPARE(amb.em(SALVAR).size(), 1);
        QCOMPARE(amb.em(ITEM).first().consulta, QString("tipo=empresas&codigo=5"));
        QCOMPARE(titulo, QString("Editar Empresa: Araucária Ltda"));
        QCOMPARE(nomeMostrado, QString("Araucária Ltda"));
        // Code 5 and parent 10 were fixed at the click. The address shown in the tree is not sent,
        // since the level defines only the field nome.
        QCOMPARE(compacto(amb.em(SALVAR).first().json()),
                 QByteArray(R"({"codigo":5,"nome":"Araucária Ltda","pai":10,"tipo":"empresas"})"));
    }

    // Sem os campos do nível não há formulário vazio: recusa, e nem lê o item.
    void editarSemOsCamposRecusa()
    {
        QVERIFY(preparar());
        pagina->niveis.clear();
        selecionar("Paraná");
        QSignalSpy avisos(amb.tela.get(), &TelaCadastros::aviso);
        pagina->editarNivel();
        QCOMPARE(avisos.value(0).value(0).toString(), QString("Os campos da hierarquia ainda não chegaram do servidor."));
        QTest::qWait(100);
        QCOMPARE(amb.em(ITEM).size(), 0);
    }

    void excluir_data()
    {
        QTest::addColumn<QString>("selecionado");
        QTest::addColumn<QByteArray>("corpo");
        // On deletion the parent is always part of these bodies: 0 for a state, and for Sala 2 the
        // code 5 of its company.
        QTest::newRow("estado: pai 0") << "Paraná" << QByteArray(R"({"codigo":1,"pai":0,"tipo":"estados"})");
        QTest::newRow("sala: pai é a empresa") << "Sala 2" << QByteArray(R"({"codigo":8,"pai":5,"tipo":"salas"})");
    }
    void excluir()
    {
        QFETCH(QString, selecionado);
        QFETCH(QByteArray, corpo);
        QVERIFY(preparar());
        amb.srv->roteirizar("POST", EXCLUIR, ok());
        selecionar(selecionado);
        QSignalSpy avisos(amb.tela.get(), &TelaCadastros::aviso);
        QSignalSpy mudou(amb.tela.get(), &TelaCadastros::cadastroMudou);
        // Drops the requests made by preparar, so that a tree request found at the end must be the
        // reload after the deletion.
        amb.srv->limparRequisicoes();
        {
            // Must be alive before the click, since the confirmation box blocks it until “Excluir”
            // is pressed. Comparing the whole list of texts also shows that exactly one box
            // appeared.
            RespondedorDeCaixas respondedor("Excluir");
            pagina->botaoExcluirNivel->click();
            QCOMPARE(respondedor.textos, QStringList{QString("Excluir este item?\n\n“%1”").arg(selecionado)});
        }
        QTRY_COMPARE(mudou.size(), 1);
        QCOMPARE(compacto(amb.em(EXCLUIR).first().json()), corpo);
        QCOMPARE(avisos.value(0).value(0).toString(), QString("Excluído."));
        QTRY_VERIFY(!amb.em(ARVORE).isEmpty()); // recarrega tudo
    }

    // Cancelling must end in no request. The short wait gives an unwanted one time to reach the
    // server before the log is read.
    void excluirCanceladoNaoEnvia()
    {
        QVERIFY(preparar());
        selecionar("Paraná");
        RespondedorDeCaixas respondedor("Cancelar");
        pagina->excluirNivel();
        QTest::qWait(100);
        QCOMPARE(amb.em(EXCLUIR).size(), 0);
    }

    void plantaDaSala()
    {
        QVERIFY(preparar());
        QSignalSpy planta(amb.tela.get(), &TelaCadastros::abrirPlantaPedida);
        QSignalSpy avisos(amb.tela.get(), &TelaCadastros::aviso);
        // Nothing is selected and the button is off, so the method is called directly. It must
        // answer with the notice and emit no signal, which the count of 1 further down confirms.
        pagina->abrirPlanta();
        QCOMPARE(avisos.value(0).value(0).toString(), QString("Escolha uma SALA na árvore para abrir a planta."));
        selecionar("Sala 1");
        pagina->botaoAbrirPlanta->click();
        QCOMPARE(planta.size(), 1);
        QCOMPARE(planta.first().at(0).toInt(), 7);
        QCOMPARE(planta.first().at(1).toString(), QString("Sala 1"));
    }

    // Esc com o foco na árvore limpa a seleção; com o foco fora, não.
    void escLimpaASelecao()
    {
        QVERIFY(preparar());
        amb.tela->resize(600, 400);
        amb.tela->show();
        // The page is sized and shown by hand, since keyboard focus works only on visible widgets
        // in an active window.
        amb.tela->paginaHierarquia->setGeometry(0, 0, 600, 400);
        amb.tela->paginaHierarquia->show();
        QVERIFY(QTest::qWaitForWindowActive(amb.tela.get()));
        selecionar("Curitiba");
        // A child of the page but outside the tree, so the key is pressed on the same page and the
        // position of the focus is the only difference.
        auto* fora = new QLineEdit(amb.tela->paginaHierarquia);
        fora->show();
        fora->setFocus();
        QTest::keyClick(fora, Qt::Key_Escape);
        QCOMPARE(pagina->botaoLimparSelecao->isEnabled(), true);
        pagina->arvore->setFocus();
        QTest::keyClick(pagina->arvore, Qt::Key_Escape);
        QVERIFY(!pagina->botaoLimparSelecao->isEnabled());
        QVERIFY(pagina->dicaHierarquia->text().startsWith("Nada selecionado"));
    }

    // The tree request fails with status 500 in both rows. The flag decides whether the caller is
    // told that loading has ended, even though no tree came.
    void prontoMesmoComErro_data()
    {
        QTest::addColumn<bool>("mesmoComErro");
        QTest::newRow("avisa a falha") << true;
        QTest::newRow("fica calado") << false;
    }
    void prontoMesmoComErro()
    {
        QFETCH(bool, mesmoComErro);
        QVERIFY(amb.preparar());
        amb.srv->roteirizar("GET", ARVORE, RespostaRoteirizada::json({{"ok", false}, {"mensagem", "x"}}, 500));
        int prontos = 0;
        amb.tela->carregarHierarquia([&] { ++prontos; }, mesmoComErro);
        QVERIFY(amb.srv->esperarRequisicoes(1));
        // For the silent row the expected result is that nothing happens, so the failed answer
        // gets time to be handled before the counter is read.
        QTest::qWait(150);
        QCOMPARE(prontos, mesmoComErro ? 1 : 0);
    }
};

QTEST_MAIN(TestePaginaHierarquia)
#include "tst_paginahierarquia.moc"
