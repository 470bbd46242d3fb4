// A página "Minha senha": conferências antes de mandar, um pedido só por
// troca, a conta de IA (quem a vê, o que a recarga preserva) e a revelação.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include "administracao/paginaminhasenha.h"
#include "administracao/telaadministracao.h"
#include "apoio/apoioteste.h"
#include "dialogos/ambiente.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// Each path constant serves both to script a reply and to count the requests, so the two halves of
// a test cannot name different paths.
const QString TROCAR = QStringLiteral("/app/minha_senha.php");
const QString CONTA = QStringLiteral("/app/minha_conta_ia.php");
const QString SALVAR_CONTA = QStringLiteral("/app/minha_conta_ia_salvar.php");
const QString CREDENCIAL = QStringLiteral("/app/credencial_ver.php");

// Puts the fields inside the "conta" object, the shape that the page reads both when it loads the
// account and when it saves it.
QJsonObject conta(QJsonObject c)
{
    return {{"conta", c}};
}

}

// Drives the page through its widgets and watches what the widgets show, the notices collected in
// avisos and the requests that reached srv. The server lives for the whole run, while init()
// rebuilds client and page before each test row. A test therefore scripts its replies first, then
// loads or clicks, then waits with a QTRY macro, because the answers arrive through the event
// loop. Widgets are found by object name and buttons by their text, so changing either in the page
// means changing it here too.
class TestePaginaMinhaSenha : public QObject {
    Q_OBJECT
    ServidorTeste srv;
    // Declared before pagina so that it is destroyed after it: the page keeps working with the raw
    // pointer it got from here.
    std::unique_ptr<ClienteApi> api;
    std::unique_ptr<PaginaMinhaSenha> pagina;
    // Compared as a whole list, which checks the text and also that no other notice came with it.
    QStringList avisos;

    // The result is null when no descendant has both this name and this type, and callers use it
    // directly, so the names must match those set by the page.
    template <typename W>
    W* w(const char* nome) { return pagina->findChild<W*>(QLatin1String(nome)); }
    QPushButton* botao(const QString& t) { return botaoComTexto<QPushButton>(pagina.get(), t); }

    // The page goes first because it was built on the old client, which the next line replaces.
    // Recorded requests are dropped at the end so that the counts in a test start from zero.
    void entrarComo(const QString& perfil)
    {
        pagina.reset();
        api = entrarComPerfil(srv, perfil, {});
        QVERIFY(api);
        pagina = std::make_unique<PaginaMinhaSenha>(api.get());
        pagina->definirTema(Tema::claro());
        connect(pagina.get(), &PaginaAdministracao::aviso, this, [this](const QString& t) { avisos << t; });
        srv.limparRequisicoes();
    }

    void carregarConta(const QJsonObject& c)
    {
        srv.roteirizar("GET", CONTA, ok(conta(c)));
        // Taken before the load because some tests load twice, and only a count relative to this
        // one fits both calls.
        const int antes = srv.contar("GET", CONTA);
        pagina->carregarMinhaContaIa();
        QTRY_COMPARE(srv.contar("GET", CONTA), antes + 1);
        // The count only says that the request arrived. The extra 30 ms keep the event loop
        // running so that the page can handle the reply.
        QTest::qWait(30);
    }

    void digitar(const QString& atual, const QString& nova, const QString& repetida)
    {
        w<QLineEdit>("campoSenhaAtual")->setText(atual);
        w<QLineEdit>("campoSenhaNova")->setText(nova);
        w<QLineEdit>("campoSenhaRepetida")->setText(repetida);
    }

private slots:
    void initTestCase() { QVERIFY(srv.iniciar()); }
    // Runs before each data row too, not just once per function. A test that needs another profile
    // calls entrarComo() again and replaces this page.
    void init()
    {
        avisos.clear();
        srv.limparRoteiro();
        entrarComo("ADMINISTRADOR");
    }
    void cleanup() { pagina.reset(); }

    void notaComSessaoEscapada()
    {
        QCOMPARE(w<QLabel>("notaMinhaSenha")->text(),
                 QStringLiteral("Trocando a senha de <b>op</b> (Ana). Só você pode trocar a sua senha — nem o "
                                "administrador vê a atual."));
    }

    void conferenciasAntesDeMandar_data()
    {
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QString>("nova");
        QTest::addColumn<QString>("repetida");
        QTest::addColumn<QString>("erro");
        QTest::newRow("atual vazia") << "" << "12345678" << "12345678" << "Informe a senha atual e a nova.";
        // The repetition is left empty, so it differs from the new password as well. The expected
        // text shows that length is checked before equality.
        QTest::newRow("sete caracteres") << "a" << "1234567" << "" << "A nova senha precisa de pelo menos 8 caracteres.";
        QTest::newRow("repeticao diferente") << "a" << "12345678" << "12345679" << "A confirmação não confere com a nova senha.";
        // Eight characters against nine: the comparison does not trim, so a trailing space is a
        // mismatch.
        QTest::newRow("espaco a mais na repeticao") << "a" << "12345678" << "12345678 " << "A confirmação não confere com a nova senha.";
    }
    void conferenciasAntesDeMandar()
    {
        QFETCH(QString, atual);
        QFETCH(QString, nova);
        QFETCH(QString, repetida);
        QFETCH(QString, erro);
        digitar(atual, nova, repetida);
        botao("Alterar senha")->click();
        QCOMPARE(w<QLabel>("retornoMinhaSenha")->text(), erro);
        // Errors and successes share this label, and only the theme colour in its style sheet
        // tells them apart.
        QVERIFY(w<QLabel>("retornoMinhaSenha")->styleSheet().contains(Tema::claro().erro.name()));
        // An absence cannot be waited for with QTRY, which would pass at once. The pause gives an
        // unwanted request time to arrive before the count.
        QTest::qWait(30);
        QCOMPARE(srv.contar("POST", TROCAR), 0);
    }

    // Um segundo clique mandaria de novo; a segunda troca falharia e esconderia o sucesso.
    void trocaUmaVezSoComEspacos()
    {
        // The 200 ms keep the reply pending during both clicks; with an instant answer there would
        // be no blocked state to observe.
        srv.roteirizar("POST", TROCAR, ok().comAtraso(200));
        digitar(" atual ", " nova senha ", " nova senha ");
        botao("Alterar senha")->click();
        QVERIFY(!botao("Alterar senha")->isEnabled());
        botao("Alterar senha")->click();
        QTRY_COMPARE(avisos, QStringList{"Senha alterada. Use a nova no próximo login."});
        QCOMPARE(srv.contar("POST", TROCAR), 1);
        // Spaces are part of a password, so the three values must travel exactly as typed.
        QCOMPARE(compacto(srv.requisicoes().last().json()),
                 compacto({{"senha_atual", " atual "}, {"senha_nova", " nova senha "}, {"senha_confirma", " nova senha "}}));
        QVERIFY(botao("Alterar senha")->isEnabled());
        QCOMPARE(w<QLineEdit>("campoSenhaNova")->text(), QString());
        QVERIFY(w<QLabel>("retornoMinhaSenha")->styleSheet().contains(Tema::claro().sucesso.name()));
    }

    // The server's own message goes to the label, the fields stay filled so that only the wrong
    // one needs retyping, and no notice is emitted.
    void trocaRecusadaMantemOsCampos()
    {
        srv.roteirizar("POST", TROCAR, RespostaRoteirizada::json({{"mensagem", "senha atual errada"}}, 403));
        digitar("x", "12345678", "12345678");
        botao("Alterar senha")->click();
        QTRY_COMPARE(w<QLabel>("retornoMinhaSenha")->text(), QStringLiteral("senha atual errada"));
        QVERIFY(botao("Alterar senha")->isEnabled());
        QCOMPARE(w<QLineEdit>("campoSenhaAtual")->text(), QStringLiteral("x"));
        QVERIFY(avisos.isEmpty());
    }

    void contaSemEdicaoSoMostraOAcesso()
    {
        // The page is not shown in this test, so isVisible() would be false for every widget;
        // isHidden() tells whether the page itself hid it.
        QVERIFY(w<QLabel>("tituloContaIa")->isHidden());
        carregarConta({{"pode_editar", false}, {"acesso_ia_rotulo", "Conta padrão do sistema"}});
        QVERIFY(!w<QLabel>("tituloContaIa")->isHidden());
        QCOMPARE(w<QLabel>("acessoContaIa")->text(), QStringLiteral("Seu acesso à IA: Conta padrão do sistema."));
        QVERIFY(!w<QLabel>("acessoContaIa")->isHidden());
        QVERIFY(w<QWidget>("caixaContaIa")->isHidden());
        // A second reply on the same page must undo the first: the access line goes away and the
        // edit box appears.
        carregarConta({{"pode_editar", true}});
        QVERIFY(w<QLabel>("acessoContaIa")->isHidden());
        QVERIFY(!w<QWidget>("caixaContaIa")->isHidden());
    }

    void modeloForaDaListaVemPrimeiro()
    {
        carregarConta({{"pode_editar", true}, {"modelo", "z"}, {"modelos", QJsonArray{"a", "b"}}, {"usuario", "eu"},
                       {"senha_configurada", true}});
        auto* combo = w<QComboBox>("comboModeloContaIa");
        // The saved "z" is missing from the list "a", "b", so it is put in front: three items,
        // with "z" selected. Without it the combo could only show a model that the account does
        // not use.
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemData(0).toString(), QStringLiteral("z"));
        QCOMPARE(combo->currentData().toString(), QStringLiteral("z"));
        QCOMPARE(w<QLineEdit>("campoSenhaContaIa")->placeholderText(),
                 QStringLiteral("configurada — deixe em branco para manter"));
    }

    void mostrarSoAoAdministrador_data()
    {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<bool>("visivel");
        QTest::newRow("administrador") << "ADMINISTRADOR" << true;
        // The profile is compared with case, so the lower-case spelling does not get the button.
        QTest::newRow("caixa diferente") << "administrador" << false;
        QTest::newRow("operador") << "OPERADOR" << false;
    }
    void mostrarSoAoAdministrador()
    {
        QFETCH(QString, perfil);
        QFETCH(bool, visivel);
        entrarComo(perfil);
        // Editing is allowed and a password is stored, which leaves the profile as the only thing
        // that decides the button.
        carregarConta({{"pode_editar", true}, {"senha_configurada", true}});
        QCOMPARE(!w<QPushButton>("botaoVerSenhaContaIa")->isHidden(), visivel);
    }

    void revelarEOcultar()
    {
        carregarConta({{"pode_editar", true}, {"senha_configurada", true}});
        srv.roteirizar("GET", CREDENCIAL, ok({{"configurado", true}, {"valor", "segredo"}}));
        auto* campo = w<QLineEdit>("campoSenhaContaIa");
        auto* ver = w<QPushButton>("botaoVerSenhaContaIa");
        ver->click();
        QTRY_COMPARE(campo->text(), QStringLiteral("segredo"));
        QCOMPARE(srv.requisicoes().last().consulta, QStringLiteral("contexto=usuario.nimbra_senha&codigo=5"));
        QCOMPARE(campo->echoMode(), QLineEdit::Normal);
        // Hiding is checked without waiting because it happens within the click. The revealed
        // value was not edited, so the field goes back to empty.
        ver->click();
        QCOMPARE(campo->text(), QString());
        QCOMPARE(campo->echoMode(), QLineEdit::Password);
        // Uma resposta que já não deixa revelar devolve a máscara.
        ver->click();
        QTRY_COMPARE(campo->echoMode(), QLineEdit::Normal);
        carregarConta({{"pode_editar", true}, {"senha_configurada", false}});
        QCOMPARE(campo->echoMode(), QLineEdit::Password);
        QVERIFY(ver->isHidden());
        QCOMPARE(ver->text(), QStringLiteral("Mostrar"));
    }

    void edicaoSobreviveARecargaAteSalvar()
    {
        // The name "servidor" appears in this reply alone, so finding it in the field later proves
        // where it came from.
        srv.roteirizar("POST", SALVAR_CONTA,
                       ok(conta({{"pode_editar", true}, {"usuario", "servidor"}, {"modelos", QJsonArray{"a"}},
                                 {"modelo", "a"}})));
        carregarConta({{"pode_editar", true}, {"usuario", "antes"}, {"modelos", QJsonArray{"a", "b"}}, {"modelo", "a"}});
        auto* login = w<QLineEdit>("campoUsuarioContaIa");
        login->setFocus();
        // The key lands before the existing text, "X" plus "antes" giving "Xantes", so the test
        // relies on the load leaving the cursor at the start.
        QTest::keyClicks(login, "X");
        // Only the login was typed in, yet the model must also stay at "a": one edit protects the
        // whole form from a reload.
        carregarConta({{"pode_editar", true}, {"usuario", "outro"}, {"modelos", QJsonArray{"c"}}, {"modelo", "c"}});
        QCOMPARE(login->text(), QStringLiteral("Xantes"));
        QCOMPARE(w<QComboBox>("comboModeloContaIa")->currentData().toString(), QStringLiteral("a"));
        botao("Salvar conta de IA")->click();
        QTRY_COMPARE(avisos, QStringList{"Conta de IA salva."});
        QCOMPARE(compacto(srv.requisicoes().last().json()),
                 compacto({{"nimbra_usuario", "Xantes"}, {"nimbra_senha", ""}, {"nimbra_modelo", "a"}}));
        // Saving ends the protection, and the fields are filled again from the save reply.
        QCOMPARE(login->text(), QStringLiteral("servidor"));
        QVERIFY(w<QLabel>("retornoContaIa")->isVisibleTo(pagina.get()));
    }

    // Na janela de 1280 × 800, com tudo o que a página pode mostrar, nada
    // rola e os dois botões ficam inteiros à vista, nos dois temas.
    void cabeNaJanelaSemBarras_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::newRow("claro") << "claro";
        QTest::newRow("escuro") << "escuro";
    }
    void cabeNaJanelaSemBarras()
    {
        QFETCH(QString, tema);
        pagina->definirTema(Tema::porNome(tema));
        // The style sheet belongs to the surrounding screen, which does not exist here, and it can
        // change the sizes measured below.
        pagina->setStyleSheet(TelaAdministracao::folhaDeEstilo(Tema::porNome(tema)));
        carregarConta({{"pode_editar", true}, {"usuario", "eu"}, {"senha_configurada", true},
                       {"modelos", QJsonArray{"a", "b"}}, {"aviso", "O modelo a sai da conta em janeiro."}});
        // Five characters stop at the length check, so the click adds the error line to the layout
        // without sending anything.
        digitar("x", "curta", "curta");
        botao("Alterar senha")->click();
        pagina->resize(PAGINA_NA_JANELA_1280X800);
        pagina->show();
        QVERIFY(QTest::qWaitForWindowExposed(pagina.get()));
        QVERIFY(pagina->minimumSizeHint().height() <= PAGINA_NA_JANELA_1280X800.height());
        // Scroll bars can exist as children while not needed, so visibility is checked and not
        // their absence.
        for (QScrollBar* b : pagina->findChildren<QScrollBar*>())
            QVERIFY(!b->isVisible());
        QVERIFY(inteiroAVista(botao("Alterar senha"), pagina.get()));
        QVERIFY(inteiroAVista(botao("Salvar conta de IA"), pagina.get()));
        QVERIFY(inteiroAVista(w<QLabel>("retornoMinhaSenha"), pagina.get()));
    }

    void salvarContaRecusadoMantemAEdicao()
    {
        srv.roteirizar("POST", SALVAR_CONTA, RespostaRoteirizada::json({{"mensagem", "conta inválida"}}, 422));
        carregarConta({{"pode_editar", true}, {"usuario", "antes"}});
        auto* login = w<QLineEdit>("campoUsuarioContaIa");
        QTest::keyClicks(login, "Y");
        botao("Salvar conta de IA")->click();
        QVERIFY(!botao("Salvar conta de IA")->isEnabled());
        QTRY_COMPARE(w<QLabel>("retornoContaIa")->text(), QStringLiteral("conta inválida"));
        QVERIFY(botao("Salvar conta de IA")->isEnabled());
        // A refusal does not end the edit: this later reply brings "outro" and the typed text must
        // still win.
        carregarConta({{"pode_editar", true}, {"usuario", "outro"}});
        QCOMPARE(login->text(), QStringLiteral("Yantes"));
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is declared in a
// .cpp and not in a header.
QTEST_MAIN(TestePaginaMinhaSenha)
#include "tst_paginaminhasenha.moc"
