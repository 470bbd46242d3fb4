// O painel do agente de IA: pedidos, histórico, propostas e os links da página.
#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include "apoio/textovisto.h"
#include "apoio/apoioteste.h"
#include "ficha/paginaconversaia.h"
#include "ficha/painelagenteia.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// These paths have two uses here: they register the server's scripted answers and they pick
// requests out of the recorded ones in em(). A path that differs from what the panel requests
// would leave both without a match.
const QString HISTORICO = QStringLiteral("/app/agente_historico.php");
const QString ENVIAR = QStringLiteral("/app/agente_enviar.php");
const QString DECIDIR = QStringLiteral("/app/agente_decidir.php");
const QString DISPOSITIVO = QStringLiteral("/app/dispositivo.php");
// Goes to the panel as the device name, and it is the text a critical proposal asks the operator
// to type. The accent and the capitals matter to the rows of decisaoCritica_data.
const QString NOME = QStringLiteral("Roteador Núcleo");

// Builds one history entry. The code and status arguments overwrite the same keys in extra, while
// a "pedido" already in extra is kept; without one, item(3, ...) gets "pedido 3".
QJsonObject item(int codigo, const QString& status, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("codigo"), codigo);
    extra.insert(QStringLiteral("status"), status);
    if (!extra.contains(QStringLiteral("pedido")))
        extra.insert(QStringLiteral("pedido"), QStringLiteral("pedido %1").arg(codigo));
    return extra;
}

// A proposal waiting for a decision. The command in it is essential: an entry with the same status
// but no "comandos" is not counted as waiting and gets no decision block. The class decides
// whether applying it asks for the device name.
QJsonObject proposta(int codigo, bool critica)
{
    return item(codigo, QStringLiteral("AGUARDA_APROVACAO"),
                {{"classe", critica ? "CATASTROFICO" : "MODERADO"},
                 {"resposta", "Preparei."},
                 {"comandos", QJsonArray{"/system reboot"}}});
}

// The whole answer of the history request, with both rights granted unless the test says
// otherwise.
QJsonObject historico(const QJsonArray& itens, bool podeAprovar = true, bool podeAlterar = true)
{
    return {{"ok", true}, {"pode_aprovar", podeAprovar}, {"pode_alterar", podeAlterar}, {"itens", itens}};
}

// QJsonObject keeps its keys sorted, so the compact text is stable and can be compared with a
// literal: "acao" comes before "confirmacao" and "interacao", whatever order the panel inserted
// them in. Tests with a local variable called corpo must call this as ::corpo.
QString corpo(const RequisicaoGravada& r)
{
    return QString::fromUtf8(QJsonDocument(r.json()).toJson(QJsonDocument::Compact));
}

// Responde o próximo diálogo de texto que abrir: escreve o texto e aceita
// (ou cancela, com texto nulo). Guarda o que o diálogo mostrava.
struct RespostaAoDialogo {
    // Copied from the dialog just before it is closed, because the dialog may be gone by the time
    // the test compares them. They stay empty if no dialog was answered.
    QString titulo, rotulo, marcador, botaoOk, botaoCancelar;
    void agendar(const QString& texto)
    {
        // The dialog blocks the caller in its own event loop, so the answer has to come from a
        // timer that fires inside that loop. The lambda keeps this, so the object must outlive the
        // wait; the test that uses it holds it on the stack across the blocking click.
        QTimer::singleShot(50, [this, texto] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QInputDialog*>(w);
                if (!d || !d->isVisible())
                    continue;
                titulo = d->windowTitle();
                rotulo = d->labelText();
                botaoOk = d->okButtonText();
                botaoCancelar = d->cancelButtonText();
                if (auto* campo = d->findChild<QLineEdit*>())
                    marcador = campo->placeholderText();
                // Null and empty are different here: QString() cancels, while "" would be typed as
                // an empty name and accepted.
                if (texto.isNull()) {
                    d->reject();
                } else {
                    d->setTextValue(texto);
                    d->accept();
                }
                return;
            }
            // No visible dialog yet: try again in another 50 ms, so the test does not depend on
            // how long the dialog takes to open.
            agendar(texto);
        });
    }
};

}

// Drives the real panel against a local test server. A test scripts the answers, opens the panel,
// acts on its widgets and then checks two records: the requests the server received and the
// notices the panel emitted. The server, client, panel and spy are rebuilt for each test and each
// data row, so request counts and scripted answers do not leak from one to the next.
class TestePainelAgenteIA : public QObject {
    Q_OBJECT
    std::unique_ptr<ServidorTeste> srv;
    // The panel receives this as a bare pointer, so it has to live longer than the panel;
    // cleanup() keeps that order.
    std::unique_ptr<ClienteApi> api;
    // A QPointer because one test deletes the panel in the middle of a dialog. It then turns null
    // by itself, which that test checks and which makes the delete in cleanup() do nothing.
    QPointer<PainelAgenteIA> painel;
    std::unique_ptr<QSignalSpy> avisos;

    // Logs in with the given permissions and shows a panel for device 7, the number expected later
    // in queries and bodies. Returns null if the login fails, so callers wrap it in QVERIFY.
    // Scripted answers that matter at opening must be registered before this call.
    PainelAgenteIA* abrir(const QStringList& permissoes = {QStringLiteral("dispositivos/editar")})
    {
        api = entrarComPerfil(*srv, QStringLiteral("OPERADOR"), permissoes);
        if (!api)
            return nullptr;
        // Drops what the login itself requested. Without this, the counts would not start at zero
        // and semDireitoNaoPedeNada would fail.
        srv->limparRequisicoes();
        painel = new PainelAgenteIA(api.get(), 7, NOME, Tema::claro());
        avisos = std::make_unique<QSignalSpy>(painel.data(), &PainelAgenteIA::aviso);
        painel->resize(600, 500);
        painel->show();
        return painel;
    }
    // Requests to exactly this path, in the order received since abrir() cleared the record.
    QList<RequisicaoGravada> em(const QString& caminho) const
    {
        QList<RequisicaoGravada> r;
        for (const auto& q : srv->requisicoes())
            if (q.caminho == caminho)
                r << q;
        return r;
    }
    // The count is cumulative, not relative: after the request made at opening, waiting for one
    // more history request means passing 2. It proves that the request arrived, not that the panel
    // has handled the answer.
    bool esperar(const QString& caminho, int n)
    {
        return QTest::qWaitFor([&] { return em(caminho).size() >= n; }, 5000);
    }
    QTextBrowser* conversa() { return painel->findChild<QTextBrowser*>(); }
    QPlainTextEdit* campo() { return painel->findChild<QPlainTextEdit*>(); }
    QPushButton* enviar() { return painel->findChild<QPushButton*>(QStringLiteral("botaoEnviar")); }
    // Found by position, the second label in the panel's child tree, so a label added before it
    // would make the tests read the wrong text. With fewer than two labels, value(1) gives a null
    // pointer.
    QLabel* estado() { return painel->findChildren<QLabel*>().value(1); }
    QTimer* temporizador() { return painel->findChild<QTimer*>(QStringLiteral("consultaDaConversa")); }
    QStringList textosDeAviso() const
    {
        QStringList r;
        for (const auto& a : *avisos)
            r << a.at(0).toString();
        return r;
    }
    // Takes the place of the empty history registered by init(). It can also be called with the
    // panel open, to change what the next query brings.
    void roteirizarHistorico(const QJsonObject& h)
    {
        srv->roteirizar(QStringLiteral("GET"), HISTORICO, RespostaRoteirizada::json(h));
    }
    // Abre com esse histórico e espera a página desenhada.
    bool abrirCom(const QJsonObject& h)
    {
        // Must come before abrir(), since the panel asks for the history as soon as it opens.
        roteirizarHistorico(h);
        if (!abrir() || !esperar(HISTORICO, 1))
            return false;
        // The request reaching the server is not enough; the state label leaves its loading text
        // when the answer has been handled, and from then on the page can be read.
        return QTest::qWaitFor([&] { return estado()->text() != QStringLiteral("Carregando a conversa…"); }, 5000);
    }
    void clicar(const QString& url)
    {
        QTextBrowser* c = conversa();
        emit c->anchorClicked(QUrl(url));
    }

private slots:
    // Default answers for a device without restrictions, an empty history and accepted requests.
    // Tests register their own over these, before opening the panel when the first answer matters.
    void init()
    {
        srv = std::make_unique<ServidorTeste>();
        QVERIFY(srv->iniciar());
        srv->roteirizar(QStringLiteral("GET"), DISPOSITIVO, RespostaRoteirizada::json({{"ok", true}}));
        srv->roteirizar(QStringLiteral("POST"), ENVIAR, RespostaRoteirizada::json({{"ok", true}, {"codigo", 9}}));
        srv->roteirizar(QStringLiteral("POST"), DECIDIR, RespostaRoteirizada::json({{"ok", true}}));
        roteirizarHistorico(historico({}));
    }
    void cleanup()
    {
        // The order matters: the panel goes first because it uses the client, and the client goes
        // before the server it talks to.
        delete painel;
        avisos.reset();
        api.reset();
        srv.reset();
    }

    void abrePedindoHistoricoEDisponibilidade()
    {
        QVERIFY(abrir());
        QVERIFY(esperar(HISTORICO, 1));
        QVERIFY(esperar(DISPOSITIVO, 1));
        QCOMPARE(em(HISTORICO).first().consulta, QStringLiteral("dispositivo=7"));
        QCOMPARE(em(DISPOSITIVO).first().consulta, QStringLiteral("codigo=7"));
        QTRY_COMPARE(estado()->text(), QStringLiteral("Nenhuma conversa ainda com este dispositivo."));
        QVERIFY(conversa()->toPlainText().contains(QStringLiteral("Comece a conversa abaixo.")));
        // An empty history has nothing in progress, so there is no reason to keep asking. The
        // interval below is the 2.5 s announced in the state text.
        QVERIFY(!temporizador()->isActive());
        QCOMPARE(temporizador()->interval(), 2500);
    }

    void semDireitoNaoPedeNada()
    {
        QVERIFY(abrir({QStringLiteral("dispositivos/ver")}));
        // An absence can't be waited for, so the test gives a wrong request time to show up before
        // counting zero.
        QTest::qWait(200);
        QCOMPARE(srv->requisicoes().size(), 0);
        QCOMPARE(estado()->text(), QStringLiteral("O Assistente de IA exige poder editar dispositivos — seu perfil só vê."));
        QVERIFY(!enviar()->isEnabled());
        QVERIFY(!campo()->isEnabled());
        // The call that comes from outside the panel must meet the same barrier as the disabled
        // button: it gives the notice and leaves the field empty.
        painel->perguntar(QStringLiteral("qual o uso de CPU"));
        QCOMPARE(textosDeAviso(),
                 QStringList{"O Assistente de IA exige poder editar dispositivos — seu perfil só vê."});
        QVERIFY(campo()->toPlainText().isEmpty());
    }

    // The limit of 2000 applies after trimming: the second row has 2005 characters with its spaces
    // and line breaks, yet it goes through, while 2001 letters do not. A text that trims to
    // nothing gets its own notice.
    void pedido_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("aviso"); // vazio: enviado
        QTest::newRow("2000 caracteres vão") << QString(2000, QLatin1Char('a')) << "";
        QTest::newRow("2000 depois de aparar vão") << "  \n" + QString(2000, QLatin1Char('b')) + " \n" << "";
        QTest::newRow("2001 caracteres não")
            << QString(2001, QLatin1Char('c')) << "Pedido muito longo (máximo de 2000 caracteres).";
        QTest::newRow("só espaços e quebras") << " \n\t \n" << "Escreva o que você quer antes de enviar.";
    }
    void pedido()
    {
        QFETCH(QString, texto);
        QFETCH(QString, aviso);
        QVERIFY(abrir());
        QVERIFY(esperar(HISTORICO, 1));
        campo()->setPlainText(texto);
        enviar()->click();
        if (!aviso.isEmpty()) {
            QCOMPARE(textosDeAviso(), QStringList{aviso});
            QTest::qWait(150);
            QCOMPARE(em(ENVIAR).size(), 0);
            // A refused text stays as typed, untrimmed, so the operator can correct it.
            QCOMPARE(campo()->toPlainText(), texto);
            return;
        }
        // Checked right after the click, before the event loop runs again, so the server's answer
        // can't yet have restored the button.
        QCOMPARE(enviar()->text(), QStringLiteral("Enviando…"));
        QVERIFY(!enviar()->isEnabled());
        // O histórico pedido depois do envio demora: o temporizador já corre antes dele.
        srv->roteirizar(QStringLiteral("GET"), HISTORICO, RespostaRoteirizada::json(historico({})).comAtraso(800));
        QVERIFY(esperar(ENVIAR, 1));
        // What leaves is the trimmed text, even though the field held the spaces around it.
        QCOMPARE(corpo(em(ENVIAR).first()),
                 QStringLiteral("{\"dispositivo\":7,\"pedido\":\"%1\"}").arg(texto.trimmed()));
        QTRY_COMPARE(textosDeAviso(), QStringList{"Pedido enviado. A IA está processando no servidor."});
        QVERIFY(campo()->toPlainText().isEmpty());
        QCOMPARE(enviar()->text(), QStringLiteral("Enviar"));
        QVERIFY(enviar()->isEnabled());
        // This holds because the second history answer is delayed by 800 ms: the timer is started
        // by the sending, not by what the history says. Without the delay, the empty history could
        // stop it before this line.
        QVERIFY(temporizador()->isActive());
        QVERIFY(esperar(HISTORICO, 2));
        // Nada em andamento na resposta: a consulta periódica para.
        QTRY_VERIFY(!temporizador()->isActive());
    }

    // A failed sending must lose nothing: the text stays in the field, the button returns to its
    // normal state, and the notice carries the server's own message after the panel's fixed
    // beginning.
    void pedidoRecusadoPeloServidor()
    {
        srv->roteirizar(QStringLiteral("POST"), ENVIAR,
                        RespostaRoteirizada::json({{"ok", false}, {"mensagem", "fila cheia"}}, 500));
        QVERIFY(abrir());
        campo()->setPlainText(QStringLiteral("mostre as rotas"));
        enviar()->click();
        QTRY_COMPARE(avisos->size(), 1);
        QVERIFY(textosDeAviso().first().startsWith(QStringLiteral("Não consegui enviar o pedido: ")));
        QVERIFY(textosDeAviso().first().contains(QStringLiteral("fila cheia")));
        QCOMPARE(campo()->toPlainText(), QStringLiteral("mostre as rotas"));
        QCOMPARE(enviar()->text(), QStringLiteral("Enviar"));
        QVERIFY(enviar()->isEnabled());
    }

    // O que o servidor escreve aparece letra por letra, nunca como marcação.
    void textoDoServidorLiteral()
    {
        // The plain text of the page reveals the difference: had a tag been taken as markup, it
        // would be missing from it. The "%1" checks that server text isn't used as a template for
        // later arg() calls, which would replace it.
        QVERIFY(abrirCom(historico({item(1, QStringLiteral("RESPONDIDA"),
                                         {{"pedido", "<b>x</b>"},
                                          {"resposta", "a & b <i>c</i> %1"},
                                          {"saida", "<script>alert(1)</script>"},
                                          {"motor", "<u>m</u>"}})})));
        const QString texto = conversa()->toPlainText();
        QVERIFY2(texto.contains(QStringLiteral("<b>x</b>")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("a & b <i>c</i> %1")));
        QVERIFY(texto.contains(QStringLiteral("<script>alert(1)</script>")));
        QVERIFY(texto.contains(QStringLiteral("IA: <u>m</u>")));
        QCOMPARE(estado()->text(), QStringLiteral("1 interação(ões) no histórico."));
    }

    // The panel keeps asking while the server still has work to do. AGUARDA_APROVACAO is not such
    // a case: it waits for a person, so polling stops.
    void consultaPeriodica_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("ativa");
        QTest::newRow("PENDENTE") << "PENDENTE" << true;
        QTest::newRow("APROVADA") << "APROVADA" << true;
        QTest::newRow("EXECUTANDO") << "EXECUTANDO" << true;
        QTest::newRow("EXECUTADA") << "EXECUTADA" << false;
        QTest::newRow("RESPONDIDA") << "RESPONDIDA" << false;
        QTest::newRow("RECUSADA") << "RECUSADA" << false;
        QTest::newRow("ERRO") << "ERRO" << false;
        QTest::newRow("AGUARDA_APROVACAO") << "AGUARDA_APROVACAO" << false;
    }
    void consultaPeriodica()
    {
        QFETCH(QString, status);
        QFETCH(bool, ativa);
        // The finished entry comes along to show that a single entry in progress is enough to keep
        // the timer running.
        QVERIFY(abrirCom(historico({item(1, QStringLiteral("EXECUTADA")), item(2, status)})));
        QCOMPARE(temporizador()->isActive(), ativa);
        if (ativa)
            QCOMPARE(estado()->text(), QStringLiteral("A IA está trabalhando no servidor… (atualizando a cada 2,5 s)"));
    }

    void textoDeEstado_data()
    {
        QTest::addColumn<bool>("podeAprovar");
        QTest::addColumn<QString>("texto");
        QTest::newRow("quem decide") << true << "Há 2 proposta(s) esperando a sua decisão.";
        QTest::newRow("quem espera o administrador") << false << "Há 2 proposta(s) esperando aprovação de um administrador.";
    }
    void textoDeEstado()
    {
        QFETCH(bool, podeAprovar);
        QFETCH(QString, texto);
        // A proposta sem comandos não conta como à espera.
        QVERIFY(abrirCom(historico({proposta(1, false), proposta(2, true),
                                    item(3, QStringLiteral("AGUARDA_APROVACAO"), {{"resposta", "só texto"}})},
                                   podeAprovar)));
        // Three entries have the waiting status, but the third has no commands, so the text says
        // 2.
        QCOMPARE(estado()->text(), texto);
        const QString pagina = conversa()->toPlainText();
        // The page shows one or the other: the buttons for whoever may decide, or the note about
        // the administrator. The critical warning appears in both cases.
        QCOMPARE(pagina.contains(QStringLiteral("Aguardando aprovação de um administrador.")), !podeAprovar);
        QCOMPARE(pagina.contains(QStringLiteral("Recusar")), podeAprovar);
        QVERIFY(pagina.contains(QStringLiteral("⚠ Alteração CRÍTICA — revise com atenção")));
    }

    void somenteLeitura()
    {
        QVERIFY(abrirCom(historico({}, false, false)));
        QVERIFY(painel->findChild<QLabel*>(QStringLiteral("soLeitura"))->isVisible());
    }

    // Links que não são da página, de proposta que não espera, ou de quem não decide: nada.
    void linksQueNaoValem_data()
    {
        // The history of this test holds proposal 1, which waits, and entry 5, already executed.
        // Each row spoils one condition of a valid link, so a failing row points to the check that
        // was lost. In "1x" the number must not be read as 1.
        QTest::addColumn<bool>("podeAprovar");
        QTest::addColumn<QString>("url");
        QTest::newRow("outro esquema") << true << "http://aplicar/1";
        QTest::newRow("esquema parecido") << true << "Decidir2://aplicar/1";
        QTest::newRow("interação que não espera") << true << "decidir://aplicar/5";
        QTest::newRow("código que não é número") << true << "decidir://aplicar/1x";
        QTest::newRow("ação desconhecida") << true << "decidir://apagar/1";
        QTest::newRow("sem direito de aprovar") << false << "decidir://aplicar/1";
        QTest::newRow("sem direito de recusar") << false << "decidir://recusar/1";
    }
    void linksQueNaoValem()
    {
        QFETCH(bool, podeAprovar);
        QFETCH(QString, url);
        QVERIFY(abrirCom(historico({proposta(1, false), item(5, QStringLiteral("EXECUTADA"))}, podeAprovar)));
        clicar(url);
        // Time for a wrong request to arrive. Ignored links are also silent: no notice is expected
        // either.
        QTest::qWait(150);
        QCOMPARE(em(DECIDIR).size(), 0);
        QCOMPARE(avisos->size(), 0);
    }

    // The link and the request use different words: "aplicar" in the link becomes "aprovar" in the
    // body, while "recusar" is the same in both.
    void decisaoSimples_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("corpo");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("aplicar") << "decidir://aplicar/1" << "{\"acao\":\"aprovar\",\"interacao\":1}"
                                 << "Aprovado. O servidor vai executar e trazer a saída.";
        QTest::newRow("recusar") << "decidir://recusar/1" << "{\"acao\":\"recusar\",\"interacao\":1}"
                                 << "Proposta recusada.";
    }
    void decisaoSimples()
    {
        QFETCH(QString, url);
        QFETCH(QString, corpo);
        QFETCH(QString, aviso);
        // The delay of 400 ms keeps the decision in flight long enough to see the sending text and
        // to try the second click.
        srv->roteirizar(QStringLiteral("POST"), DECIDIR, RespostaRoteirizada::json({{"ok", true}}).comAtraso(400));
        QVERIFY(abrirCom(historico({proposta(1, false)})));
        clicar(url);
        // Logo depois do clique, a proposta mostra o envio no lugar dos botões.
        QVERIFY(conversa()->toPlainText().contains(QStringLiteral("Enviando a decisão…")));
        QVERIFY(!conversa()->toPlainText().contains(QStringLiteral("Recusar")));
        // Um segundo clique enquanto a decisão vai não manda outra.
        clicar(url);
        QVERIFY(esperar(DECIDIR, 1));
        QCOMPARE(::corpo(em(DECIDIR).first()), corpo);
        QTRY_COMPARE(textosDeAviso(), QStringList{aviso});
        // Counted after the notice, when the first decision is complete; a second request from the
        // repeated click would make it 2.
        QCOMPARE(em(DECIDIR).size(), 1);
        // A resposta força um redesenho: os botões voltam com o histórico igual.
        QTRY_VERIFY(conversa()->toPlainText().contains(QStringLiteral("Recusar")));
    }

    // After a refusal the buttons must come back, or the proposal would stay stuck on the sending
    // text with no way to try again.
    void decisaoRecusadaPeloServidor()
    {
        srv->roteirizar(QStringLiteral("POST"), DECIDIR,
                        RespostaRoteirizada::json({{"ok", false}, {"mensagem", "já decidida"}}, 409));
        QVERIFY(abrirCom(historico({proposta(1, false)})));
        clicar(QStringLiteral("decidir://recusar/1"));
        QTRY_COMPARE(avisos->size(), 1);
        QVERIFY(textosDeAviso().first().contains(QStringLiteral("já decidida")));
        QTRY_VERIFY(conversa()->toPlainText().contains(QStringLiteral("Recusar")));
    }

    // Spaces around the name are forgiven and do not go in "confirmacao", but capitals and accents
    // must match. Cancelling is not an error: nothing is sent and no notice appears, unlike a
    // wrong name.
    void decisaoCritica_data()
    {
        QTest::addColumn<QString>("digitado"); // nulo: cancela
        QTest::addColumn<QString>("corpo");    // vazio: nada enviado
        QTest::addColumn<QString>("aviso");
        QTest::newRow("nome com espaços em volta") << "  Roteador Núcleo " <<
            "{\"acao\":\"aprovar\",\"confirmacao\":\"Roteador Núcleo\",\"interacao\":1}"
            << "Aprovado. O servidor vai executar e trazer a saída.";
        QTest::newRow("caixa diferente") << "roteador núcleo" << ""
            << "O nome digitado não confere com “Roteador Núcleo” — a proposta não foi aplicada.";
        QTest::newRow("sem acento") << "Roteador Nucleo" << ""
            << "O nome digitado não confere com “Roteador Núcleo” — a proposta não foi aplicada.";
        QTest::newRow("cancelado") << QString() << "" << "";
    }
    void decisaoCritica()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, corpo);
        QFETCH(QString, aviso);
        QVERIFY(abrirCom(historico({proposta(1, true)})));
        QVERIFY(conversa()->toPlainText().contains(
            QStringLiteral("Para aplicar, digite o nome do dispositivo (é pedido ao clicar em Aplicar).")));
        RespostaAoDialogo resposta;
        // Has to be scheduled before the click, because the click does not return while the dialog
        // is open.
        resposta.agendar(digitado);
        clicar(QStringLiteral("decidir://aplicar/1"));
        QCOMPARE(resposta.titulo, QStringLiteral("Alteração CRÍTICA"));
        QCOMPARE(resposta.rotulo, QStringLiteral("Para aplicar, digite o nome do dispositivo:"));
        QCOMPARE(resposta.botaoOk, QStringLiteral("Aplicar"));
        QCOMPARE(resposta.botaoCancelar, QStringLiteral("Cancelar"));
        QCOMPARE(resposta.marcador, NOME);
        // No body expected means nothing may be sent; the notice then tells a wrong name from a
        // cancelled dialog.
        if (corpo.isEmpty()) {
            QTest::qWait(150);
            QCOMPARE(em(DECIDIR).size(), 0);
            QCOMPARE(textosDeAviso(), aviso.isEmpty() ? QStringList() : QStringList{aviso});
            return;
        }
        QVERIFY(esperar(DECIDIR, 1));
        QCOMPARE(::corpo(em(DECIDIR).first()), corpo);
        QTRY_COMPARE(textosDeAviso(), QStringList{aviso});
    }

    // A ficha fecha com o diálogo do nome aberto: nada é enviado e nada quebra.
    void painelSomeComDialogoAberto()
    {
        // A critical proposal is needed here, since it is the kind that opens the name dialog.
        QVERIFY(abrirCom(historico({proposta(1, true)})));
        QTimer::singleShot(100, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (qobject_cast<QInputDialog*>(w) && w->isVisible()) {
                    // Runs inside the dialog's event loop, so when control returns to the panel's
                    // code the panel no longer exists. That code has to notice this before
                    // touching its members or sending the decision.
                    delete painel;
                    return;
                }
            }
        });
        QTimer::singleShot(2000, [] {
            // Rede de segurança: se o diálogo ainda estiver aberto, fecha.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QInputDialog*>(w))
                    d->reject();
        });
        clicar(QStringLiteral("decidir://aplicar/1"));
        // Confirms that the deletion really happened during the dialog; otherwise the zero
        // requests below would prove nothing about this case.
        QVERIFY(painel.isNull());
        QTest::qWait(100);
        QCOMPARE(em(DECIDIR).size(), 0);
    }

    // A missing key means available, so a server that doesn't send it blocks nothing. When the key
    // is present, a value other than true counts as false, even the text "SIM". The reason is
    // trimmed and shown literally, with a standard sentence when there is none.
    void indisponivel_data()
    {
        QTest::addColumn<QJsonObject>("acoes");
        QTest::addColumn<QString>("motivo"); // vazio: disponível
        QTest::newRow("sem a chave") << QJsonObject{{"editar", true}} << "";
        QTest::newRow("verdadeiro") << QJsonObject{{"assistente_ia", true}} << "";
        QTest::newRow("falso com motivo") << QJsonObject{{"assistente_ia", false}, {"motivo_ia", "  Sem conta de IA. "}}
                                          << "Sem conta de IA.";
        QTest::newRow("motivo que parece HTML")
            << QJsonObject{{"assistente_ia", false}, {"motivo_ia", HTML_DO_SERVIDOR}} << HTML_DO_SERVIDOR;
        QTest::newRow("falso sem motivo") << QJsonObject{{"assistente_ia", false}}
                                          << "O assistente não está disponível para este dispositivo.";
        QTest::newRow("não booleano conta como falso") << QJsonObject{{"assistente_ia", "SIM"}}
                                                        << "O assistente não está disponível para este dispositivo.";
    }
    void indisponivel()
    {
        QFETCH(QJsonObject, acoes);
        QFETCH(QString, motivo);
        srv->roteirizar(QStringLiteral("GET"), DISPOSITIVO, RespostaRoteirizada::json({{"ok", true}, {"acoes", acoes}}));
        QVERIFY(abrirCom(historico({proposta(1, false)})));
        // The history and the availability come from separate requests, so having the page drawn
        // says nothing about this one. The pause after it gives the answer time to be applied,
        // which the available rows need: they check that the label stays hidden.
        QVERIFY(esperar(DISPOSITIVO, 1));
        QTest::qWait(100);
        auto* rotulo = painel->findChild<QLabel*>(QStringLiteral("motivoIndisponivel"));
        if (motivo.isEmpty()) {
            QVERIFY(!rotulo->isVisible());
            QVERIFY(enviar()->isEnabled());
            return;
        }
        QTRY_VERIFY(rotulo->isVisible());
        QCOMPARE(comoAparece(rotulo), motivo);
        QVERIFY(!enviar()->isEnabled());
        QCOMPARE(dicaComoAparece(enviar()->toolTip()), motivo);
        // With the assistant unavailable, a question coming from the device's page ends in the
        // same reason as a notice, without filling the field or sending a request.
        painel->perguntar(QStringLiteral("qual o uso de CPU"));
        QCOMPARE(textosDeAviso(), QStringList{motivo});
        QVERIFY(campo()->toPlainText().isEmpty());
        QCOMPARE(em(ENVIAR).size(), 0);
        // As propostas ainda se decidem.
        clicar(QStringLiteral("decidir://recusar/1"));
        QVERIFY(esperar(DECIDIR, 1));
    }

    // Da ficha: liga o Modo Detalhado e envia o pedido pronto.
    void perguntarDaFicha()
    {
        // Waiting for the opening query first leaves the panel settled before the question
        // arrives.
        QVERIFY(abrir());
        QVERIFY(esperar(HISTORICO, 1));
        painel->perguntar(QStringLiteral("mostre a tabela de rotas"));
        QVERIFY(painel->findChild<QCheckBox*>()->isChecked());
        QVERIFY(esperar(ENVIAR, 1));
        QCOMPARE(em(ENVIAR).first().json().value(QStringLiteral("pedido")).toString(),
                 QStringLiteral("mostre a tabela de rotas"));
    }

    // Só muda a página quando a assinatura muda; o Modo Detalhado mostra a saída do pendente.
    void redesenho()
    {
        // With the detailed mode off, a pending entry hides its partial output; turning the mode
        // on must redraw the page even though the history is the same.
        QVERIFY(abrirCom(historico({item(1, QStringLiteral("PENDENTE"), {{"saida", "passo 1"}})})));
        QVERIFY(conversa()->toPlainText().contains(QStringLiteral("Pensando…")));
        QVERIFY(!conversa()->toPlainText().contains(QStringLiteral("passo 1")));
        painel->findChild<QCheckBox*>()->setChecked(true);
        QTRY_VERIFY(conversa()->toPlainText().contains(QStringLiteral("passo 1")));
        QVERIFY(conversa()->toPlainText().contains(QStringLiteral("Processando…")));
        // Só a resposta muda: a assinatura é a mesma e a página fica.
        roteirizarHistorico(historico({item(1, QStringLiteral("PENDENTE"), {{"saida", "passo 1"}, {"resposta", "novo"}})}));
        // Counted from here because the steps above may already have made further queries.
        const int antes = em(HISTORICO).size();
        painel->atualizar();
        QVERIFY(esperar(HISTORICO, antes + 1));
        // The answer may arrive and still be unhandled, so the absence of "novo" is checked after
        // a pause. Both histories have the signature "1:PENDENTE:7", as "passo 1" has 7 characters
        // and the answer text doesn't enter it.
        QTest::qWait(100);
        QVERIFY(!conversa()->toPlainText().contains(QStringLiteral("novo")));
        // A troca de tema força o redesenho.
        painel->definirTema(Tema::escuroPadrao());
        // The theme change makes its own history query, one more than the explicit atualizar(),
        // hence the 2.
        QVERIFY(esperar(HISTORICO, antes + 2));
        QTRY_VERIFY(!conversa()->toPlainText().contains(QStringLiteral("Pensando")));
    }
};

// Checks the functions that build the page directly, comparing strings and HTML without a panel or
// a server. Here the exact markup can be seen, which the plain text of the browser hides.
class TestePaginaConversaIA : public QObject {
    Q_OBJECT
private slots:
    void assinatura()
    {
        QCOMPARE(PaginaConversaIA::assinatura({}), QString());
        // The signature joins code, status and output length with ":" and the entries with "|".
        // "abc" gives the final 3; the second entry has no code and no output, so both become 0.
        // Its status "%1" must survive as it is, not be filled in by a later arg().
        const QJsonArray itens{item(3, QStringLiteral("PENDENTE"), {{"saida", "abc"}}),
                               QJsonObject{{"status", "%1"}}};
        QCOMPARE(PaginaConversaIA::assinatura(itens), QStringLiteral("3:PENDENTE:3|0:%1:0"));
    }

    void escapar()
    {
        // The ampersand is escaped too, so text that already looks escaped is shown as written:
        // "&amp;" becomes "&amp;amp;". Double quotes stay as they are.
        QCOMPARE(escaparHtml(QStringLiteral("<a href=\"x\">&amp;</a>")),
                 QStringLiteral("&lt;a href=\"x\"&gt;&amp;amp;&lt;/a&gt;"));
    }

    // An empty "ausente" means there is nothing to check for absence. The unknown status still
    // shows its output, just without a state line, so a status the page doesn't know does not hide
    // content.
    void linhasDeEstado_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("ausente");
        QTest::newRow("erro") << item(1, "ERRO") << "Erro ao processar." << "";
        QTest::newRow("executada com motor") << item(1, "EXECUTADA", {{"motor", "m1"}})
                                             << "Alteração aplicada. · IA: m1" << "";
        QTest::newRow("respondida sem motor") << item(1, "RESPONDIDA", {{"resposta", "ok"}}) << "ok"
                                              << "class='estado'";
        QTest::newRow("status desconhecido") << item(1, "OUTRO", {{"resposta", "r"}, {"saida", "s"}})
                                             << "<pre>s</pre>" << "class='estado'";
        QTest::newRow("pendente sem detalhe esconde a saída") << item(1, "PENDENTE", {{"saida", "s"}})
                                                              << "Pensando…" << "<pre>";
        QTest::newRow("proposta sem comandos") << item(1, "AGUARDA_APROVACAO", {{"resposta", "r"}}) << "r"
                                               << "prop";
    }
    void linhasDeEstado()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QString, esperado);
        QFETCH(QString, ausente);
        QHash<int, bool> aguardando;
        // The last argument is filled by html() with the proposals that can be decided. No row
        // here has commands, so it must come back empty, including the row with the waiting
        // status.
        const QString html = PaginaConversaIA::html({item}, {}, aguardando);
        QVERIFY2(html.contains(esperado), qPrintable(html));
        if (!ausente.isEmpty())
            QVERIFY2(!html.contains(ausente), qPrintable(html));
        QVERIFY(aguardando.isEmpty());
    }

    void propostaEExplicacao()
    {
        QJsonObject p = proposta(4, false);
        // Equal to the answer "Preparei." once trimmed, so the explanation is left out to avoid
        // saying the same thing twice. Further down a different text makes it appear.
        p.insert(QStringLiteral("explicacao"), QStringLiteral(" Preparei. "));
        QHash<int, bool> aguardando;
        PaginaConversaIA::Situacao s;
        // The decision links depend on this right; without it the page would carry the note about
        // the administrator instead.
        s.podeAprovar = true;
        QString html = PaginaConversaIA::html({p}, s, aguardando);
        QVERIFY(!html.contains(QStringLiteral("prop-exp")));
        QVERIFY(html.contains(QStringLiteral("href='decidir://aplicar/4'")));
        QVERIFY(html.contains(QStringLiteral("<td width='20%'>")));
        // Maps the code of the waiting proposal to whether it is critical: 4 was built as
        // moderate, so its value is false.
        QCOMPARE(aguardando, (QHash<int, bool>{{4, false}}));
        p.insert(QStringLiteral("explicacao"), QStringLiteral("Outra coisa"));
        html = PaginaConversaIA::html({p}, s, aguardando);
        QVERIFY(html.contains(QStringLiteral("<div class='prop-exp'>Outra coisa</div>")));
    }
};

// Written by hand because QTEST_MAIN runs a single test class. The bitwise "|" evaluates both
// runs, where "||" would skip the second after a failure, and the result is zero only when both
// return zero: 0 | 2 gives 2.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestePainelAgenteIA painel;
    TestePaginaConversaIA pagina;
    return QTest::qExec(&painel, argc, argv) | QTest::qExec(&pagina, argc, argv);
}

#include "tst_painelagenteia.moc"
