// A moldura da tela de cadastros: gravar um formulário, confirmar exclusão,
// a barra de filtro e o tema das páginas.
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

#include "cadastros/barradefiltro.h"
#include "cadastros/apoiocadastros.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// Exercises the frame around the registration pages: opening a form and saving it, confirming a
// deletion, filtering a list and applying the theme. Tests run against a scripted server held in
// the shared environment, which is set up before each test and replaced after it. The order inside
// a save test matters: script the reply, attach the signal spies, register what to do when the
// form opens, and then call abrirFormulario, which returns once the form has closed. The filter
// tests need no server and use loose widgets.
const QString SALVAR = QStringLiteral("/app/hierarquia_salvar.php");

// Two fields are enough: "nome" is what the tests type, and "tipo" exists so that a fixed value
// can collide with a typed one.
QList<CampoForm> camposDeNome()
{
    return {CampoForm::texto("nome", "Nome", true, 0), CampoForm::texto("tipo", "Tipo", false, 0)};
}

// Tabela de n linhas, "linha i" na primeira coluna e uma segunda coluna variada.
void encher(QTableWidget& t, int n)
{
    // The dimensions come first because setItem needs the cell to exist in the grid.
    t.setColumnCount(2);
    t.setRowCount(n);
    for (int i = 0; i < n; ++i) {
        t.setItem(i, 0, new QTableWidgetItem(QString("linha %1").arg(i)));
        // Rows 0, 3, 6 and so on get no second cell, so the filter also meets null items. With 7
        // rows, 2 and 5 say "Curitiba" while 1 and 4 say "Londrina".
        if (i % 3 != 0)
            t.setItem(i, 1, new QTableWidgetItem(i == 2 || i == 5 ? "Curitiba" : "Londrina"));
    }
}

// Reads the hidden flag of each row, which works even though the table is not shown on screen.
int visiveis(const QTableWidget& t)
{
    int n = 0;
    for (int i = 0; i < t.rowCount(); ++i)
        n += t.isRowHidden(i) ? 0 : 1;
    return n;
}

}

class TesteTelaCadastros : public QObject {
    Q_OBJECT
    AmbienteCadastros amb;

private slots:
    void init()
    {
        // A failure here makes QtTest skip the test body, so the tests can use the server and the
        // screen without checking them.
        QVERIFY(amb.preparar());
    }
    void cleanup()
    {
        // Dropping the whole environment keeps the requests of one data row out of the counts of
        // the next.
        amb = AmbienteCadastros();
    }

    // Fixos por cima do digitado, ajuste do corpo, aviso, cadastroMudou e recarga.
    void gravaComFixosEAjuste()
    {
        amb.srv->roteirizar("POST", SALVAR, ok());
        QSignalSpy avisos(amb.tela.get(), &TelaCadastros::aviso);
        QSignalSpy mudou(amb.tela.get(), &TelaCadastros::cadastroMudou);
        TelaCadastros::OpcoesFormulario opcoes;
        int montado = 0;
        // The hook runs once, before the form is shown. The check inside the lambda leaves just
        // the lambda when it fails, so the counter is compared outside as well.
        opcoes.aoMontar = [&](FormularioGenerico* f) {
            ++montado;
            QVERIFY(!f->isVisible());
        };
        opcoes.ajustarCorpo = [](QJsonObject& corpo) { corpo.insert("extra", 1); };
        opcoes.mensagemDeSucesso = [](const QJsonObject& corpo) { return QString("Salvou %1.").arg(corpo["nome"].toString()); };
        quandoFormularioAbrir([](FormularioGenerico* f) {
            digitar(f, "nome", "Paraná");
            digitar(f, "tipo", "digitado");
            botaoSalvar(f)->click();
        });
        // The fixed "tipo" replaces the typed "digitado" with "estados", and "pai" enters the body
        // without having a field.
        amb.tela->abrirFormulario("Novo: Estado", camposDeNome(), SALVAR, {{"tipo", "estados"}, {"pai", 3}}, opcoes);
        QCOMPARE(montado, 1);
        const auto pedidos = amb.em(SALVAR);
        QCOMPARE(pedidos.size(), 1);
        // QJsonObject keeps its keys sorted, so "extra" comes first although the adjustment added
        // it.
        QCOMPARE(compacto(pedidos.first().json()), QByteArray(R"({"extra":1,"nome":"Paraná","pai":3,"tipo":"estados"})"));
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(avisos.first().first().toString(), QString("Salvou Paraná."));
        QCOMPARE(mudou.size(), 1);
        // atualizar(): a hierarquia e as cidades pedidas de novo.
        QVERIFY(amb.srv->esperarRequisicoes(3));
        // A total of three requests, the save included, does not say which ones they were, so each
        // path is awaited by itself; the reload is asynchronous.
        QTRY_VERIFY(!amb.em("/app/hierarquia.php").isEmpty());
        QTRY_VERIFY(!amb.em("/app/cidades.php").isEmpty());
    }

    void mensagemVaziaViraGravado()
    {
        amb.srv->roteirizar("POST", SALVAR, ok());
        QSignalSpy avisos(amb.tela.get(), &TelaCadastros::aviso);
        TelaCadastros::OpcoesFormulario opcoes;
        opcoes.mensagemDeSucesso = [](const QJsonObject&) { return QString(); };
        quandoFormularioAbrir([](FormularioGenerico* f) {
            digitar(f, "nome", "x");
            botaoSalvar(f)->click();
        });
        amb.tela->abrirFormulario("T", camposDeNome(), SALVAR, {}, opcoes);
        // value(0) gives an empty value when no notice was sent, so the comparison fails cleanly
        // where first() would hit an empty list.
        QCOMPARE(avisos.value(0).value(0).toString(), QString("Gravado."));
    }

    // Erro: o formulário fica aberto com a mensagem (como o servidor a
    // escreveu, mesmo parecendo HTML); confirmar de novo reenvia o atual.
    void erroMantemOFormulario_data()
    {
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("texto") << "Nome repetido.";
        QTest::newRow("parece HTML") << HTML_DO_SERVIDOR;
    }
    void erroMantemOFormulario()
    {
        QFETCH(QString, mensagem);
        // The queue answers in order: the first save is refused and the second accepted.
        amb.srv->roteirizarFila("POST", SALVAR, {recusa(mensagem), ok()});
        QSignalSpy mudou(amb.tela.get(), &TelaCadastros::cadastroMudou);
        QString erroVisto;
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            digitar(f, "nome", "um");
            botaoSalvar(f)->click();
            // Waits for the button to be usable again, the sign that the refusal has been handled;
            // the message is read after that.
            QTRY_VERIFY(botaoSalvar(f)->isEnabled());
            // Copied out because the form is gone when abrirFormulario returns, and the comparison
            // is made there.
            erroVisto = erroDoFormulario(f);
            QCOMPARE(mudou.size(), 0);
            digitar(f, "nome", "dois");
            botaoSalvar(f)->click();
        });
        amb.tela->abrirFormulario("Gravar", camposDeNome(), SALVAR);
        QCOMPARE(erroVisto, mensagem);
        const auto pedidos = amb.em(SALVAR);
        QCOMPARE(pedidos.size(), 2);
        QCOMPARE(pedidos.at(1).json().value("nome").toString(), QString("dois"));
        QCOMPARE(mudou.size(), 1);
    }

    // Cancelou durante a gravação e o servidor gravou: ainda avisa e recarrega.
    void canceladoMasGravado()
    {
        // The delay keeps the reply pending while the form is rejected right after the click.
        amb.srv->roteirizar("POST", SALVAR, ok().comAtraso(200));
        QSignalSpy avisos(amb.tela.get(), &TelaCadastros::aviso);
        QSignalSpy mudou(amb.tela.get(), &TelaCadastros::cadastroMudou);
        quandoFormularioAbrir([](FormularioGenerico* f) {
            digitar(f, "nome", "x");
            botaoSalvar(f)->click();
            f->reject();
        });
        amb.tela->abrirFormulario("T", camposDeNome(), SALVAR);
        // Still zero here: the form has closed but the reply has not arrived. The notice must
        // therefore come from a reply handled after the form is gone.
        QCOMPARE(mudou.size(), 0);
        QTRY_COMPARE(mudou.size(), 1);
        QCOMPARE(avisos.first().first().toString(), QString("Gravado."));
        QTRY_VERIFY(!amb.em("/app/hierarquia.php").isEmpty());
    }

    // Cancelou e o servidor recusou: nada de aviso nem recarga (o cliente já relatou).
    void canceladoERecusado()
    {
        amb.srv->roteirizar("POST", SALVAR, recusa("não").comAtraso(100));
        QSignalSpy avisos(amb.tela.get(), &TelaCadastros::aviso);
        quandoFormularioAbrir([](FormularioGenerico* f) {
            digitar(f, "nome", "x");
            botaoSalvar(f)->click();
            f->reject();
        });
        amb.tela->abrirFormulario("T", camposDeNome(), SALVAR);
        // An absence cannot be awaited, so this waits well past the 100 ms of the refusal before
        // checking that nothing happened.
        QTest::qWait(300);
        QCOMPARE(avisos.size(), 0);
        QVERIFY(amb.em("/app/hierarquia.php").isEmpty());
    }

    void destinos_data()
    {
        QTest::addColumn<QString>("destino");
        QTest::addColumn<QString>("caminho");
        // A destination that starts with a slash is used as it is; the short names become a path,
        // as "objeto" becomes "/objeto_salvar.php".
        QTest::newRow("rota do app") << "/app/cidade_salvar.php" << "/app/cidade_salvar.php";
        QTest::newRow("objeto") << "objeto" << "/objeto_salvar.php";
        QTest::newRow("dispositivo") << "dispositivo" << "/dispositivo_salvar.php";
    }
    void destinos()
    {
        QFETCH(QString, destino);
        QFETCH(QString, caminho);
        amb.srv->roteirizar("POST", caminho, ok());
        QSignalSpy mudou(amb.tela.get(), &TelaCadastros::cadastroMudou);
        quandoFormularioAbrir([](FormularioGenerico* f) {
            digitar(f, "nome", "x");
            botaoSalvar(f)->click();
        });
        amb.tela->abrirFormulario("T", camposDeNome(), destino);
        QCOMPARE(amb.em(caminho).size(), 1);
        QCOMPARE(amb.em(caminho).first().metodo, QString("POST"));
        QCOMPARE(mudou.size(), 1);
    }

    void destinoDesconhecidoNaoEnvia()
    {
        quandoFormularioAbrir([](FormularioGenerico* f) {
            digitar(f, "nome", "x");
            botaoSalvar(f)->click();
            // Gives a stray request time to reach the server before the count is checked.
            QTest::qWait(100);
            // With nothing sent, no reply will close the form; without this abrirFormulario would
            // not return.
            f->reject();
        });
        amb.tela->abrirFormulario("T", camposDeNome(), "app/sem_barra.php");
        QCOMPARE(amb.srv->requisicoes().size(), 0);
    }

    void confirmarExclusao_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("detalhe");
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("resposta");
        QTest::newRow("só a pergunta, cancela") << "" << "" << "Cancelar" << "Excluir?" << false;
        // The name goes between curly quotes, and each part that is present is set off by a blank
        // line. An empty name or detail leaves no gap behind.
        QTest::newRow("com nome, exclui") << "Curitiba" << "" << "Excluir" << "Excluir?\n\n“Curitiba”" << true;
        QTest::newRow("com detalhe") << "" << "Perde 3 redes." << "Excluir" << "Excluir?\n\nPerde 3 redes." << true;
        QTest::newRow("tudo") << "<b>A</b>" << "d" << "Cancelar" << "Excluir?\n\n“<b>A</b>”\n\nd" << false;
    }
    void confirmarExclusao()
    {
        QFETCH(QString, nome);
        QFETCH(QString, detalhe);
        QFETCH(QString, botao);
        QFETCH(QString, texto);
        QFETCH(bool, resposta);
        // Must exist before the call, which blocks until a button is chosen.
        RespondedorDeCaixas respondedor(botao);
        QCOMPARE(amb.tela->confirmarExclusao("Excluir?", nome, detalhe), resposta);
        // Comparing with a list of one also proves that a single box was opened.
        QCOMPARE(respondedor.titulos, QStringList{"Confirmar exclusão"});
        QCOMPARE(respondedor.textos, QStringList{texto});
    }

    // Enter (o padrão é "Cancelar") e Esc dizem não.
    void enterEEscDizemNao_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("esc") << int(Qt::Key_Escape);
    }
    void enterEEscDizemNao()
    {
        QFETCH(int, tecla);
        // Scheduled beforehand so that it fires inside the modal loop of the box, when the test
        // itself is blocked.
        QTimer::singleShot(50, [tecla] {
            if (QWidget* caixa = QApplication::activeModalWidget())
                QTest::keyClick(caixa, Qt::Key(tecla));
        });
        QVERIFY(!amb.tela->confirmarExclusao("Excluir?", "x", ""));
    }

    void barraDeFiltro_data()
    {
        QTest::addColumn<int>("linhas");
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<bool>("barraVisivel");
        QTest::addColumn<int>("mostradas");
        QTest::addColumn<QString>("contagem");
        // The bar appears from 7 rows on. With 6, "curitiba" would match rows 2 and 5, but all six
        // stay visible because the filter does not apply.
        QTest::newRow("6 linhas: sem barra, filtro ignorado") << 6 << "curitiba" << false << 6 << "6 registro(s)";
        QTest::newRow("7 linhas sem filtro") << 7 << "" << true << 7 << "7 registro(s)";
        QTest::newRow("7 linhas, 2 batem") << 7 << "curitiba" << true << 2 << "2 de 7 registro(s)";
        QTest::newRow("brancos e caixa") << 7 << "  CURITIBA " << true << 2 << "2 de 7 registro(s)";
        // No single cell holds this text: row 2 matches through "linha 2" and "Curitiba" together,
        // while row 5 has the city but not the number.
        QTest::newRow("junta as células") << 7 << "linha 2 curitiba" << true << 1 << "1 de 7 registro(s)";
        QTest::newRow("nada bate") << 7 << "zzz" << true << 0 << "0 de 7 registro(s)";
    }
    void barraDeFiltro()
    {
        QFETCH(int, linhas);
        QFETCH(QString, filtro);
        QFETCH(bool, barraVisivel);
        QFETCH(int, mostradas);
        QFETCH(QString, contagem);
        QWidget pai;
        QLineEdit* texto = nullptr;
        QLabel* conta = nullptr;
        QWidget* barra = montarBarraDeFiltro(&pai, "dica", &texto, &conta);
        // The bar starts hidden; it is aplicarFiltroDaLista that decides to show it, from the
        // number of rows.
        QVERIFY(barra->isHidden());
        QCOMPARE(texto->objectName(), QString("filtroDaLista"));
        QCOMPARE(conta->objectName(), QString("contagemDoFiltro"));
        QCOMPARE(texto->placeholderText(), QString("dica"));
        QTableWidget tabela;
        encher(tabela, linhas);
        texto->setText(filtro);
        aplicarFiltroDaLista(&tabela, texto, conta, barra);
        // Uses isHidden because the parent is not shown, and isVisible would be false in either
        // case.
        QCOMPARE(!barra->isHidden(), barraVisivel);
        QCOMPARE(visiveis(tabela), mostradas);
        QCOMPARE(conta->text(), contagem);
    }

    // A tabela encolhe de 10 para 5 com filtro digitado: barra some, tudo aparece, texto fica.
    void tabelaQueEncolhe()
    {
        QWidget pai;
        QLineEdit* texto = nullptr;
        QLabel* conta = nullptr;
        QWidget* barra = montarBarraDeFiltro(&pai, "", &texto, &conta);
        QTableWidget tabela;
        encher(tabela, 10);
        // Among rows 0 to 9 this matches just row 1; an eleventh row, "linha 10", would match too.
        texto->setText("linha 1");
        aplicarFiltroDaLista(&tabela, texto, conta, barra);
        QCOMPARE(visiveis(tabela), 1);
        // Rows 0, 2, 3 and 4 are still hidden by the earlier filter at this point, so the next
        // call has to show them again, not just skip filtering.
        tabela.setRowCount(5);
        aplicarFiltroDaLista(&tabela, texto, conta, barra);
        QVERIFY(barra->isHidden());
        QCOMPARE(visiveis(tabela), 5);
        QCOMPARE(conta->text(), QString("5 registro(s)"));
        QCOMPARE(texto->text(), QString("linha 1"));
    }

    void temaNasPaginas()
    {
        const Tema claro = Tema::claro();
        amb.tela->definirTema(claro);
        QCOMPARE(amb.tela->tema().nome, claro.nome);
        const QString folha = folhaDosCadastros(claro);
        // Makes sure the sheet really carries the theme, so that the pages below are not compared
        // with an empty or unrelated text.
        QVERIFY(folha.contains(claro.fundo.name()));
        for (QWidget* p : {amb.tela->paginaHierarquia, amb.tela->paginaCidades, amb.tela->paginaRedes,
                           amb.tela->paginaDispositivos, amb.tela->paginaObjetos})
            QCOMPARE(p->styleSheet(), folha);
    }

    // Nenhuma página carrega nada sozinha: só quando a janela pede.
    void construirNaoPedeNada()
    {
        // Built on the same client, so a request made by the constructor would reach the server
        // counted below. The wait lets queued work run first.
        TelaCadastros outra(amb.api.get());
        QTest::qWait(100);
        QCOMPARE(amb.srv->requisicoes().size(), 0);
    }
};

// Generates a main that creates the application object before the test class, as widgets cannot
// exist without it.
QTEST_MAIN(TesteTelaCadastros)
#include "tst_telacadastros.moc"
