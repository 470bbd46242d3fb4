// A tela de comunicação e a página de e-mails: permissões que decidem o que
// é pedido e visto, a lista com o filtro e as situações, o detalhe, as
// decisões (aprovar com o texto aparado, descartar), o e-mail que some e as
// contas de e-mail com o formulário.
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>

#include "administracao/telaadministracao.h"
#include "comunicacao/apoiocomunicacao.h"
#include "comunicacao/contasemail.h"
#include "comunicacao/paginaemail.h"
#include "comunicacao/paginawhatsapp.h"
#include "nucleo/avisodecarga.h"
#include "comunicacao/apoiocomunicacaoteste.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

const QString EMAILS = QStringLiteral("/app/emails.php");
const QString EMAIL = QStringLiteral("/app/email.php");
const QString CONTAS = QStringLiteral("/app/emails_contas.php");

// Builds one received e-mail as the list sends it. The defaults give it a draft and a subject, so
// a test changes only the field it checks.
QJsonObject entrada(int codigo, const QString& status, bool rascunho = true, const QString& assunto = "Link")
{
    return {{"codigo", codigo}, {"criado_em", "2026-12-18 09:00"}, {"remetente", "a@b.c"},
            {"assunto", assunto}, {"status", status}, {"tem_rascunho", rascunho}};
}

// Body of the list reply. Without the third argument the sent list goes out empty, which the page
// shows as its own inert row.
QJsonObject lista(const QJsonArray& itens, bool podeDecidir = true, const QJsonArray& saida = {})
{
    return {{"pode_decidir", podeDecidir}, {"entrada", itens}, {"saida", saida}};
}

// The fields sit one level down, under "email", and tests that add one there have to reopen that
// object. The empty subject and the tag in the message let detalheMostraTextoDoServidorSemMarcacao
// check the placeholder text and the literal display.
QJsonObject detalhe(int codigo, const QString& rascunho, const QString& status = "PROCESSADO_IA",
                    const QString& remetente = "Ana <ana@x.com>")
{
    return {{"email", QJsonObject{{"codigo", codigo}, {"remetente", remetente}, {"destinatario", "noc@x.com"},
                                  {"assunto", ""}, {"criado_em", "ontem"}, {"mensagem", "<b>oi</b>"},
                                  {"status", status}, {"rascunho_ia", rascunho}}}};
}

// Tests that aren't about permissions enter with this list, so a button disabled in them is
// explained by the server's reply, such as pode_decidir or pode, and not by the login.
const QStringList TODAS{"emails/ver", "emails/editar", "whatsapp/ver", "whatsapp/editar", "whatsapp/criar",
                        "whatsapp/excluir"};

}

// Slots that talk to the server build their own AmbienteComunicacao, script the replies first,
// trigger the load and then wait for a state on the page, because replies arrive through the event
// loop. The two helpers stay outside the private slots so that QTest doesn't run them as tests,
// and they report failure by their return value, so callers have to check it.
class TstPaginaEmail : public QObject {
    Q_OBJECT

    // Como na janela de 1280 × 800: a página dentro da aba de configurações,
    // com a folha dela, e as listas cheias (8 recebidos, 8 saídas, n contas).
    PaginaEmail* paginaCheia(AmbienteComunicacao& a, QWidget& moldura, const QString& tema, int nContas)
    {
        QJsonArray recebidos, saidas, contas;
        for (int i = 1; i <= 8; ++i) {
            recebidos.append(entrada(i, "PROCESSADO_IA"));
            saidas.append(QJsonObject{{"criado_em", "hoje"}, {"destinatario", "a@b.c"}, {"assunto", "Re"},
                                      {"status", "ENVIADO"}});
        }
        for (int i = 1; i <= nContas; ++i)
            contas.append(QJsonObject{{"codigo", i}, {"descricao", "NOC"}, {"smtp_servidor", "smtp.x"}});
        // Both replies are scripted before the loads further down, which send their requests to
        // these two paths.
        a.srv->roteirizar("GET", EMAILS, okJson(lista(recebidos, true, saidas)));
        a.srv->roteirizar("GET", CONTAS, okJson({{"contas", contas}}));
        PaginaEmail* p = a.tela->email();
        moldura.setStyleSheet(TelaAdministracao::folhaDeEstilo(Tema::porNome(tema)));
        // The frame becomes the parent, and so the owner, of the page: p is valid only while
        // moldura lives. The new parent also lets the frame's style sheet cascade onto the page.
        // setParent hides a widget, which is why show is called again below.
        p->setParent(&moldura);
        a.tela->definirTema(Tema::porNome(tema));
        // No layout ties the page to the frame, so each one gets its size by itself.
        moldura.resize(PAGINA_NA_JANELA_1280X800);
        p->resize(PAGINA_NA_JANELA_1280X800);
        p->show();
        moldura.show();
        p->carregarEmails();
        p->contas()->carregarContas();
        // The two loads finish independently, so the wait covers both tables. Eight received rows
        // can't be confused with an empty list, which has a single inert row. After 10 seconds the
        // caller gets null.
        if (!QTest::qWaitFor([&] { return p->contas()->tabelaContas->rowCount() == nContas
                                          && p->tabelaEntrada->rowCount() == 8; }, 10000))
            return nullptr;
        return p;
    }

    // Lista com um e-mail aberto e decidível (código 7).
    bool abrirDecidivel(AmbienteComunicacao& a, const QString& rascunho)
    {
        a.srv->roteirizar("GET", EMAILS, okJson(lista({entrada(7, "PROCESSADO_IA")})));
        a.srv->roteirizar("GET", EMAIL, okJson(detalhe(7, rascunho)));
        PaginaEmail* p = a.tela->email();
        p->carregarEmails();
        // An empty list also has one row, but that inert row spans 4 columns. A span of 1 tells
        // the real e-mail from it.
        if (!QTest::qWaitFor([&] { return p->tabelaEntrada->rowCount() == 1 && p->tabelaEntrada->columnSpan(0, 0) == 1; }, 5000))
            return false;
        // abrirEmail works on the current row, so the row has to be chosen first.
        p->tabelaEntrada->setCurrentCell(0, 0);
        p->abrirEmail();
        // abrirEmail only starts the request; the open code becomes 7 once the reply has been
        // applied, and before that the editor and the buttons don't belong to this e-mail.
        return QTest::qWaitFor([&] { return p->codigoEmailAberto() == 7; }, 5000);
    }

private slots:
    void atualizarPedePeloPerfil_data()
    {
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<bool>("pedeEmails");
        QTest::addColumn<bool>("pedeContas");
        QTest::addColumn<bool>("pedeWhatsapp");
        QTest::newRow("tudo") << TODAS << true << true << true;
        // Seeing e-mails isn't enough for the accounts: with this permission alone the list is
        // requested, while the accounts are neither requested nor displayed.
        QTest::newRow("só ver e-mails") << QStringList{"emails/ver"} << true << false << false;
        QTest::newRow("só whatsapp") << QStringList{"whatsapp/ver"} << false << false << true;
        QTest::newRow("nada") << QStringList{"mapa/ver"} << false << false << false;
    }
    void atualizarPedePeloPerfil()
    {
        QFETCH(QStringList, permissoes);
        QFETCH(bool, pedeEmails);
        QFETCH(bool, pedeContas);
        QFETCH(bool, pedeWhatsapp);
        AmbienteComunicacao a;
        QVERIFY(a.preparar(permissoes));
        // The accounts are hidden or not as soon as the screen is built, before atualizar.
        // isHidden is used because the screen was never shown, so isVisible would be false in
        // every row.
        QCOMPARE(a.tela->email()->contas()->isHidden(), !pedeContas);
        a.tela->atualizar();
        // A fixed wait, because the rows that expect zero requests have no event to wait for.
        // Comparing with exactly 1 in the other rows also catches a duplicate request.
        QTest::qWait(300);
        QCOMPARE(a.srv->contar("GET", EMAILS), pedeEmails ? 1 : 0);
        QCOMPARE(a.srv->contar("GET", CONTAS), pedeContas ? 1 : 0);
        QCOMPARE(a.srv->contar("GET", "/app/whatsapp.php"), pedeWhatsapp ? 1 : 0);
    }

    void situacoesEFiltroDaLista()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        Tema claro = Tema::claro();
        a.tela->definirTema(claro);
        a.srv->roteirizar("GET", EMAILS,
                          okJson(lista({entrada(1, "RESPONDIDO"), entrada(2, "PROCESSADO_IA", false, ""),
                                        entrada(3, "PROCESSADO_IA", true), entrada(4, "ERRO")},
                                       true, {QJsonObject{{"status", "ENVIADO"}, {"assunto", ""}}})));
        PaginaEmail* p = a.tela->email();
        p->carregarEmails();
        // Four entries go in and three rows come out: the RESPONDIDO one is filtered out. So row 0
        // is code 2, row 1 is code 3 and row 2 is code 4, and row numbers no longer match
        // positions in the reply.
        QTRY_COMPARE(p->tabelaEntrada->rowCount(), 3);
        QCOMPARE(p->tabelaEntrada->item(0, 0)->data(PAPEL_CODIGO).toInt(), 2);
        QCOMPARE(p->tabelaEntrada->item(0, 2)->text(), QStringLiteral("(sem assunto)"));
        // Codes 2 and 3 share the status PROCESSADO_IA; tem_rascunho is what separates them. False
        // gives this text in the soft colour, true gives "Rascunho pronto" in the success colour.
        QCOMPARE(p->tabelaEntrada->item(0, 3)->text(), QStringLiteral("Sem rascunho (responder manual)"));
        QCOMPARE(p->tabelaEntrada->item(0, 3)->foreground().color(), claro.textoSuave);
        QCOMPARE(p->tabelaEntrada->item(1, 3)->text(), QStringLiteral("Rascunho pronto"));
        QCOMPARE(p->tabelaEntrada->item(1, 3)->foreground().color(), claro.sucesso);
        QCOMPARE(p->tabelaEntrada->item(2, 3)->foreground().color(), claro.erro);
        // Saída sem assunto fica com a célula vazia.
        QCOMPARE(p->tabelaSaida->item(0, 2)->text(), QString());
        QCOMPARE(p->tabelaSaida->item(0, 3)->text(), QStringLiteral("Enviado"));
    }

    void listaVaziaTemLinhaInerte()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        // The reply carries only "ok": absent lists have to be treated like empty ones.
        a.srv->roteirizar("GET", EMAILS, okJson({}));
        PaginaEmail* p = a.tela->email();
        p->carregarEmails();
        QTRY_COMPARE(p->rotuloDetalhe->text(), QStringLiteral("Nenhum e-mail pendente."));
        QCOMPARE(p->tabelaEntrada->rowCount(), 1);
        // The message row covers the 4 columns and has no item flags, so the user can't select it.
        QCOMPARE(p->tabelaEntrada->columnSpan(0, 0), 4);
        QCOMPARE(p->tabelaEntrada->item(0, 0)->flags(), Qt::NoItemFlags);
        QCOMPARE(p->tabelaSaida->item(0, 0)->text(), QStringLiteral("Nenhuma saída ainda."));
        // Code can still make the inert row current, even without flags. abrirEmail then has no
        // e-mail to ask for and must send nothing.
        p->tabelaEntrada->setCurrentCell(0, 0);
        p->abrirEmail();
        QTest::qWait(200);
        QCOMPARE(a.srv->contar("GET", EMAIL), 0);
    }

    // Depois da caixa vazia, e-mails novos na recarga: o detalhe volta a
    // pedir uma escolha em vez de dizer que não há nenhum.
    void caixaQueVoltaATerEmails()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        a.srv->roteirizar("GET", EMAILS, okJson(lista({})));
        PaginaEmail* p = a.tela->email();
        p->carregarEmails();
        QTRY_COMPARE(p->rotuloDetalhe->text(), QStringLiteral("Nenhum e-mail pendente."));
        // Scripting the same path again changes what the next load receives.
        a.srv->roteirizar("GET", EMAILS, okJson(lista({entrada(7, "PROCESSADO_IA")})));
        p->carregarEmails();
        // The row count is 1 both before and after the reload, so it can't signal the change. The
        // span can: it goes from 4, the inert row, to 1, a real e-mail.
        QTRY_COMPARE(p->tabelaEntrada->columnSpan(0, 0), 1);
        QCOMPARE(p->rotuloDetalhe->text(), QStringLiteral("Escolha um e-mail para ver o rascunho da IA."));
    }

    void detalheMostraTextoDoServidorSemMarcacao()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        QVERIFY(abrirDecidivel(a, "Olá"));
        PaginaEmail* p = a.tela->email();
        QCOMPARE(a.ultima(EMAIL).consulta, QStringLiteral("codigo=7"));
        // Server text is shown in two ways. This label is plain text, so the tag in the message
        // appears literally. The notice holds markup of its own, so the sender's angle brackets
        // have to arrive there escaped, inside the page's bold tag.
        QCOMPARE(p->rotuloDetalhe->textFormat(), Qt::PlainText);
        QVERIFY(p->rotuloDetalhe->text().contains("Assunto: (sem assunto)"));
        QVERIFY(p->rotuloDetalhe->text().contains("<b>oi</b>"));
        QVERIFY(p->avisoDetalhe->text().contains("<b>Ana &lt;ana@x.com&gt;</b>"));
        QVERIFY(!p->editorResposta->isReadOnly());
        QVERIFY(p->botaoAprovar->isEnabled());
    }

    void detalheSemDireitoOuJaTratado_data()
    {
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<QString>("aviso");
        QJsonObject semDireito = detalhe(7, "x");
        // This flag sits at the top level of the reply, beside "email", whereas tratado further
        // down goes inside "email".
        semDireito.insert("pode_decidir", false);
        QTest::newRow("pode_decidir falso") << semDireito << "Você não tem permissão para responder e-mails.";
        QTest::newRow("respondido") << detalhe(7, "x", "RESPONDIDO") << "Este e-mail já foi respondido.";
        QJsonObject tratado = detalhe(7, "x");
        // toObject returns a copy, so the changed object has to be inserted back; otherwise the
        // reply would go out without tratado.
        QJsonObject e = tratado.value("email").toObject();
        e.insert("tratado", true);
        tratado.insert("email", e);
        // The status here is still PROCESSADO_IA, so the flag alone blocks the decision, and its
        // notice speaks of discarding instead of answering.
        QTest::newRow("tratado") << tratado << "Este e-mail já foi descartado.";
    }
    void detalheSemDireitoOuJaTratado()
    {
        QFETCH(QJsonObject, resposta);
        QFETCH(QString, aviso);
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        a.srv->roteirizar("GET", EMAILS, okJson(lista({entrada(7, "PROCESSADO_IA")})));
        a.srv->roteirizar("GET", EMAIL, okJson(resposta));
        PaginaEmail* p = a.tela->email();
        p->carregarEmails();
        QTRY_COMPARE(p->tabelaEntrada->rowCount(), 1);
        p->tabelaEntrada->setCurrentCell(0, 0);
        p->abrirEmail();
        // The e-mail opens all the same and its code is set; what these cases block is the editing
        // and the two decisions.
        QTRY_COMPARE(p->codigoEmailAberto(), 7);
        QCOMPARE(p->avisoDetalhe->text(), aviso);
        QVERIFY(p->editorResposta->isReadOnly());
        QVERIFY(!p->botaoAprovar->isEnabled());
        QVERIFY(!p->botaoDescartar->isEnabled());
    }

    void aprovarMandaOTextoAparado()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        QVERIFY(abrirDecidivel(a, "rascunho"));
        PaginaEmail* p = a.tela->email();
        a.srv->roteirizar("POST", "/app/email_aprovar.php", okJson({}));
        // From here on a load of the list no longer brings e-mail 7, in line with a decision
        // already taken.
        a.srv->roteirizar("GET", EMAILS, okJson(lista({})));
        // Only the ends are trimmed. The break between the two lines belongs to the answer and has
        // to reach the server.
        p->editorResposta->setPlainText("  \n Linha 1\nLinha 2 \n\n");
        // The spy and the answerer both have to exist before aprovarEmail: a signal emitted
        // earlier would be missed, and the confirmation box needs someone to answer Yes.
        QSignalSpy aviso(a.tela.get(), &TelaComunicacao::aviso);
        RespondedorDeCaixas sim(QStringLiteral("Yes"));
        p->aprovarEmail();
        QVERIFY(a.esperar("POST", "/app/email_aprovar.php"));
        const QJsonObject corpo = a.ultima("/app/email_aprovar.php").json();
        QCOMPARE(corpo.value("codigo").toInt(), 7);
        QVERIFY(corpo.value("codigo").isDouble());
        QCOMPARE(corpo.value("corpo").toString(), QStringLiteral("Linha 1\nLinha 2"));
        // The server having received the POST doesn't mean the page has handled the reply. The
        // notice marks that moment, so the closed detail and the disabled button are checked after
        // it.
        QTRY_COMPARE(aviso.count(), 1);
        QCOMPARE(aviso.first().at(0).toString(), QStringLiteral("Resposta aprovada e colocada na fila de envio."));
        QCOMPARE(p->codigoEmailAberto(), 0);
        QVERIFY(!p->botaoAprovar->isEnabled());
    }

    void aprovarSoComEspacosRecusa()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        QVERIFY(abrirDecidivel(a, "x"));
        PaginaEmail* p = a.tela->email();
        // Spaces, tabs and line breaks alone trim down to an empty text, which counts as no
        // answer.
        p->editorResposta->setPlainText("   \n\t \n");
        RespondedorDeCaixas sim(QStringLiteral("Yes"));
        p->aprovarEmail();
        QTest::qWait(200);
        QCOMPARE(a.srv->contar("POST", "/app/email_aprovar.php"), 0);
        // The empty text is refused before the question, so no box was opened even though one
        // would have been answered with Yes.
        QVERIFY(sim.textos.isEmpty());
        QCOMPARE(p->avisoDetalhe->text(), QStringLiteral("Escreva o corpo da resposta."));
    }

    void recusarNaPerguntaNaoManda_data()
    {
        QTest::addColumn<bool>("aprovar");
        QTest::newRow("aprovar") << true;
        QTest::newRow("descartar") << false;
    }
    void recusarNaPerguntaNaoManda()
    {
        QFETCH(bool, aprovar);
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        QVERIFY(abrirDecidivel(a, "x"));
        PaginaEmail* p = a.tela->email();
        RespondedorDeCaixas nao(QStringLiteral("No"));
        aprovar ? p->aprovarEmail() : p->descartarEmail();
        QTest::qWait(200);
        // Shows that the question really was asked. Without this, zero requests could also mean
        // that the decision had never begun.
        QCOMPARE(nao.titulos, QStringList{"Confirmar"});
        // Counts can't be negative, so a sum of 0 means that neither address was called, whichever
        // decision the row tests.
        QCOMPARE(a.srv->contar("POST", "/app/email_aprovar.php") + a.srv->contar("POST", "/app/email_descartar.php"), 0);
        QVERIFY(p->botaoAprovar->isEnabled());
    }

    void falhaDaDecisaoDevolveBotoesERecarrega()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        QVERIFY(abrirDecidivel(a, "x"));
        PaginaEmail* p = a.tela->email();
        a.srv->roteirizar("POST", "/app/email_descartar.php",
                          RespostaRoteirizada::json({{"ok", false}, {"mensagem", "já tratado <em outra tela>"}}, 409));
        // Forgets the list request made by abrirDecidivel. esperar counts what has already
        // arrived, so with the old request still recorded the wait below would end at once,
        // without proving any reload.
        a.srv->limparRequisicoes();
        // Na recarga o e-mail não está mais lá: o detalhe passa a "sumido".
        a.srv->roteirizar("GET", EMAILS, okJson(lista({entrada(7, "RESPONDIDO")})));
        RespondedorDeCaixas sim(QStringLiteral("Yes"));
        p->descartarEmail();
        QVERIFY(a.esperar("GET", EMAILS));
        // The notice about the missing e-mail is the one that remains, not the failure text of the
        // 409 reply, because the reload comes after the failure.
        QTRY_COMPARE(p->avisoDetalhe->text(),
                     QStringLiteral("Este e-mail não está mais aguardando decisão: ele foi tratado em outra tela."));
        QCOMPARE(p->codigoEmailAberto(), 0);
        QVERIFY(!p->botaoDescartar->isEnabled());
        QVERIFY(p->editorResposta->isReadOnly());
        // A mensagem antiga fica na tela.
        QVERIFY(p->rotuloDetalhe->text().contains("<b>oi</b>"));
    }

    void falhaDaAprovacaoMostraMensagemEscapada()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        QVERIFY(abrirDecidivel(a, "x"));
        PaginaEmail* p = a.tela->email();
        a.srv->roteirizar("POST", "/app/email_aprovar.php",
                          RespostaRoteirizada::json({{"ok", false}, {"mensagem", "fila <cheia>"}}, 500));
        // The list reply never comes, which keeps the page as it was right after the failure. An
        // applied reload could replace the notice and change the buttons, as in the test above.
        a.srv->roteirizar("GET", EMAILS, RespostaRoteirizada::nunca());
        RespondedorDeCaixas sim(QStringLiteral("Yes"));
        p->aprovarEmail();
        // The notice accepts markup, so the brackets of the server's message are escaped before
        // they are joined to the page's own words.
        QTRY_COMPARE(p->avisoDetalhe->text(), QStringLiteral("Não foi possível aprovar: fila &lt;cheia&gt;"));
        QVERIFY(p->botaoAprovar->isEnabled());
        // The text typed so far survives the failure, and with the button enabled again the user
        // can retry.
        QCOMPARE(p->editorResposta->toPlainText(), QStringLiteral("x"));
    }

    void detalheAtrasadoDeOutraLinhaEDescartado()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        a.srv->roteirizar("GET", EMAILS, okJson(lista({entrada(7, "PROCESSADO_IA"), entrada(8, "PENDENTE")})));
        a.srv->roteirizar("GET", EMAIL, okJson(detalhe(7, "x")).comAtraso(300));
        PaginaEmail* p = a.tela->email();
        p->carregarEmails();
        QTRY_COMPARE(p->tabelaEntrada->rowCount(), 2);
        p->tabelaEntrada->setCurrentCell(0, 0);
        p->abrirEmail();
        p->tabelaEntrada->setCurrentCell(1, 0);
        // The reply for code 7 takes 300 ms, and the current row changes while it is on its way.
        // Waiting 600 ms outlasts it, so a code of 0 means that the late reply was dropped and not
        // that it was still pending.
        QTest::qWait(600);
        QCOMPARE(p->codigoEmailAberto(), 0);
    }

    // Na janela de 1280 × 800, com as listas cheias, a linha de botões das
    // contas fica inteira dentro da página, mesmo com o divisor arrastado
    // até embaixo; as seções cabem na página sem rolagem por fora.
    void botoesDasContasAVista_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::newRow("claro") << "claro";
        QTest::newRow("escuro") << "escuro";
    }
    void botoesDasContasAVista()
    {
        QFETCH(QString, tema);
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        QWidget moldura;
        PaginaEmail* p = paginaCheia(a, moldura, tema, 3);
        QVERIFY(p);

        // A minimum height above that of the page area would force scrolling or cut off the last
        // section.
        QVERIFY(p->minimumSizeHint().height() <= PAGINA_NA_JANELA_1280X800.height());
        const QList<QPushButton*> botoes{p->contas()->botaoNovaConta, p->contas()->botaoEditarConta,
                                         p->contas()->botaoExcluirConta, p->botaoAprovar, p->botaoDescartar};
        for (QPushButton* b : botoes)
            QVERIFY2(inteiroAVista(b, p), qPrintable(b->text()));
        auto* divisor = p->findChild<QSplitter*>();
        QVERIFY(divisor);
        // Two full heights for the first sections and 0 for the others stand for the divider
        // dragged to the bottom; QSplitter fits these requests to the height it really has. A
        // section allowed to collapse would vanish at size 0, and its buttons would fail the
        // second check.
        divisor->setSizes({PAGINA_NA_JANELA_1280X800.height(), PAGINA_NA_JANELA_1280X800.height(), 0, 0});
        // Pending layout events have to run before the buttons are measured, or their old
        // positions could be read.
        QCoreApplication::processEvents();
        for (QPushButton* b : botoes)
            QVERIFY2(inteiroAVista(b, p), qPrintable(b->text()));
    }

    // As colunas SMTP e IMAP são "servidor:porta", com o servidor tal como
    // veio: um "%1" no nome não é trocado pela porta.
    void colunasDosServidoresTrazemOTextoComoVeio_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("smtp");
        QTest::addColumn<QString>("imap");
        QTest::newRow("comum") << "mail.x" << "mail.x:587" << "mail.x:993";
        // Filling "%1:%2" with chained arg calls would break this name: after the first call the
        // text is "smtp%1.x:%2", and the second would put 587 in the lowest marker, giving
        // "smtp587.x:%2".
        QTest::newRow("com %1") << "smtp%1.x" << "smtp%1.x:587" << "smtp%1.x:993";
        QTest::newRow("com %2") << "a%2b" << "a%2b:587" << "a%2b:993";
        // Without a server the colon and the port are still shown.
        QTest::newRow("vazio") << "" << ":587" << ":993";
    }
    void colunasDosServidoresTrazemOTextoComoVeio()
    {
        QFETCH(QString, servidor);
        QFETCH(QString, smtp);
        QFETCH(QString, imap);
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        const QJsonObject conta{{"codigo", 1}, {"descricao", "NOC"}, {"smtp_servidor", servidor},
                                {"smtp_porta", 587}, {"imap_servidor", servidor}, {"imap_porta", 993}};
        a.srv->roteirizar("GET", CONTAS, okJson({{"contas", QJsonArray{conta}}}));
        ContasEmail* c = a.tela->email()->contas();
        c->carregarContas();
        QTRY_COMPARE(c->tabelaContas->rowCount(), 1);
        QCOMPARE(c->tabelaContas->item(0, 1)->text(), smtp);
        QCOMPARE(c->tabelaContas->item(0, 2)->text(), imap);
    }

    // Em 1280 × 800 com um e-mail aberto (mensagem longa), cada lista mostra
    // ao menos quatro linhas inteiras, nos dois temas.
    void quatroLinhasComEmailAberto_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::newRow("claro") << "claro";
        QTest::newRow("escuro") << "escuro";
    }
    void quatroLinhasComEmailAberto()
    {
        QFETCH(QString, tema);
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        // Code 1 matches the first row that paginaCheia puts in the list, which is the row opened
        // below.
        QJsonObject aberto = detalhe(1, "Olá,\n\nsegue o link.");
        QJsonObject email = aberto.value("email").toObject();
        // Thirty lines make the message taller than a short detail would be, so a detail that grew
        // with its text would take room from the lists and fail the count.
        email.insert("mensagem", QStringList(30, QStringLiteral("linha da mensagem original")).join('\n'));
        aberto.insert("email", email);
        a.srv->roteirizar("GET", EMAIL, okJson(aberto));
        QWidget moldura;
        // Eight accounts, as many as the rows of the other two lists, so each table has enough
        // rows for four to be visible.
        PaginaEmail* p = paginaCheia(a, moldura, tema, 8);
        QVERIFY(p);
        p->tabelaEntrada->setCurrentCell(0, 0);
        p->abrirEmail();
        QTRY_COMPARE(p->codigoEmailAberto(), 1);
        QCoreApplication::processEvents();

        for (QTableWidget* t : {p->tabelaEntrada, p->tabelaSaida, p->contas()->tabelaContas}) {
            int inteiras = 0;
            for (int r = 0; r < t->rowCount(); ++r) {
                // This is the top of the row relative to the viewport, negative when it is
                // scrolled out above. A row counts only when its bottom fits too: with rows of 24
                // and a viewport of 100, rows 0 to 3 count, since the last ends at 96, and row 4
                // would end at 120.
                const int y = t->rowViewportPosition(r);
                inteiras += y >= 0 && y + t->rowHeight(r) <= t->viewport()->height();
            }
            QVERIFY2(inteiras >= 4, qPrintable(QStringLiteral("%1: %2 linhas").arg(t->horizontalHeaderItem(1)->text())
                                                   .arg(inteiras)));
            QVERIFY(inteiroAVista(t, p));
        }
        QVERIFY(inteiroAVista(p->botaoAprovar, p));
        QVERIFY(inteiroAVista(p->editorResposta, p));
    }

    // As duas listas dizem "Carregando…" enquanto o servidor segura a lista;
    // depois, as linhas (ou o "Nenhum e-mail pendente."); a falha no lugar.
    void listasEsperamComCarregando()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        a.srv->roteirizar("GET", EMAILS, okJson(lista({entrada(1, "PENDENTE")})));
        // The request arrives but gets no reply until soltar, which freezes the page in its
        // waiting state so that it can be examined.
        a.srv->segurar(EMAILS);
        PaginaEmail* p = a.tela->email();
        QWidget moldura;
        p->setParent(&moldura);
        moldura.resize(PAGINA_NA_JANELA_1280X800);
        p->resize(PAGINA_NA_JANELA_1280X800);
        // The frame has to be on screen because isVisible, used below, is true only when the
        // parents are shown as well.
        moldura.show();
        p->show();
        p->carregarEmails();
        // One held request proves that the load went out and is waiting, so the empty tables below
        // aren't just tables that haven't been loaded yet.
        QTRY_COMPARE(a.srv->seguradas(EMAILS), 1);
        for (QTableWidget* t : {p->tabelaEntrada, p->tabelaSaida}) {
            auto* aviso = t->viewport()->findChild<AvisoDeCarga*>();
            QVERIFY(aviso && aviso->isVisible());
            QCOMPARE(aviso->text(), QStringLiteral("Carregando…"));
            QCOMPARE(t->rowCount(), 0); // nada de "Nenhum e-mail pendente." ainda
        }
        a.srv->soltar(EMAILS);
        QTRY_COMPARE(p->tabelaEntrada->rowCount(), 1);
        // The notice stays in the viewport as a hidden child instead of being deleted, so it can
        // be looked up again after the load.
        QVERIFY(!p->tabelaEntrada->viewport()->findChild<AvisoDeCarga*>()->isVisible());
        QCOMPARE(p->tabelaSaida->item(0, 0)->text(), QStringLiteral("Nenhuma saída ainda."));
    }

    void listaQueFalhaDizAFalha()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        a.srv->roteirizar("GET", EMAILS, RespostaRoteirizada::json(QJsonObject{{"ok", false}, {"erro", "imap fora"}}, 500));
        PaginaEmail* p = a.tela->email();
        p->show();
        p->carregarEmails();
        // The notice already exists when carregarEmails returns, before any reply, and the same
        // object later changes to the failed phase. That is why the pointer can be taken here and
        // kept.
        auto* aviso = p->tabelaEntrada->viewport()->findChild<AvisoDeCarga*>();
        QTRY_COMPARE(aviso->fase(), AvisoDeCarga::Fase::Falhou);
        QVERIFY(aviso->text().contains(QStringLiteral("imap fora")));
    }

    // A tabela das contas espera com "Carregando…", mostra as contas depois,
    // e a falha no lugar da espera.
    void contasEsperamComCarregando()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        const QJsonObject conta{{"codigo", 1}, {"descricao", "NOC"}};
        a.srv->roteirizar("GET", CONTAS, okJson({{"contas", QJsonArray{conta}}}));
        a.srv->segurar(CONTAS);
        ContasEmail* c = a.tela->email()->contas();
        c->carregarContas();
        QTRY_COMPARE(a.srv->seguradas(CONTAS), 1);
        auto* aviso = c->tabelaContas->viewport()->findChild<AvisoDeCarga*>();
        // The page isn't shown in this test, so isVisible would be false. isHidden looks at the
        // notice's own state and doesn't depend on its parents.
        QVERIFY(aviso && !aviso->isHidden());
        QCOMPARE(aviso->text(), QStringLiteral("Carregando…"));
        a.srv->soltar(CONTAS);
        QTRY_COMPARE(c->tabelaContas->rowCount(), 1);
        QVERIFY(aviso->isHidden());
    }

    void contasQueFalhamDizemAFalha()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        a.srv->roteirizar("GET", CONTAS, RespostaRoteirizada::json(QJsonObject{{"ok", false}, {"erro", "smtp fora"}}, 500));
        ContasEmail* c = a.tela->email()->contas();
        c->show();
        c->carregarContas();
        auto* aviso = c->tabelaContas->viewport()->findChild<AvisoDeCarga*>();
        QTRY_COMPARE(aviso->fase(), AvisoDeCarga::Fase::Falhou);
        // The reason comes from the "erro" field of the reply and has to reach the user along with
        // the failure.
        QVERIFY(aviso->text().contains(QStringLiteral("smtp fora")));
    }

    void contaNovaComPadroesESenhaEmBrancoFora()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        a.srv->roteirizar("POST", "/app/email_conta_salvar.php", okJson({}));
        a.srv->roteirizar("GET", CONTAS, okJson({}));
        ContasEmail* c = a.tela->email()->contas();
        bool conferiu = false;
        // The callback is registered before novaConta, which returns only after the form has
        // closed. Results leave through conferiu because a QVERIFY inside the lambda would return
        // from the lambda and let the test go on.
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            conferiu = f->windowTitle() == "Nova conta de e-mail"
                    && qobject_cast<QSpinBox*>(f->editorDe("smtp_porta"))->value() == 587
                    && qobject_cast<QSpinBox*>(f->editorDe("imap_porta"))->value() == 993
                    && qobject_cast<QCheckBox*>(f->editorDe("ssl_tls"))->isChecked()
                    && qobject_cast<QCheckBox*>(f->editorDe("ativo"))->isChecked();
            // A new account has no stored password, so the form must not offer the "Mostrar"
            // button that appears when editing.
            for (QPushButton* b : f->findChildren<QPushButton*>())
                conferiu = conferiu && b->text() != "Mostrar";
            digitar(f, "descricao", "  NOC  ");
            digitar(f, "smtp_servidor", "smtp.x");
            digitar(f, "imap_servidor", "imap.x");
            digitar(f, "email_usuario", "noc@x");
            botaoSalvar(f)->click();
        });
        c->novaConta();
        QVERIFY(conferiu);
        const QJsonObject corpo = a.ultima("/app/email_conta_salvar.php").json();
        QCOMPARE(corpo.value("descricao").toString(), QStringLiteral("NOC"));
        QCOMPARE(corpo.value("smtp_porta").toInt(), 587);
        // A password left blank is omitted instead of being sent as an empty text, and the absence
        // of a code marks the account as new.
        QVERIFY(!corpo.contains("email_senha"));
        QVERIFY(!corpo.contains("codigo"));
        QCOMPARE(corpo.value("ssl_tls").toBool(), true);
    }

    void editarContaMandaCodigoESenhaComoDigitada()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        a.srv->roteirizar("GET", CONTAS,
                          okJson({{"contas", QJsonArray{QJsonObject{{"codigo", 4}, {"descricao", "NOC"},
                                                                    {"smtp_servidor", "s"}, {"imap_servidor", "i"},
                                                                    {"imap_porta", 993}, {"email_usuario", "u"},
                                                                    {"ssl_tls", false}, {"ativo", true}}}},
                                  {"pode", QJsonObject{{"editar", true}}}}));
        a.srv->roteirizar("POST", "/app/email_conta_salvar.php",
                          RespostaRoteirizada::json({{"ok", false}, {"mensagem", "SMTP recusou"}}, 400));
        ContasEmail* c = a.tela->email()->contas();
        c->carregarContas();
        QTRY_COMPARE(c->tabelaContas->rowCount(), 1);
        // The reply has no smtp_porta, so the port is shown as 0, while the server name is kept.
        QCOMPARE(c->tabelaContas->item(0, 1)->text(), QStringLiteral("s:0"));
        QCOMPARE(c->tabelaContas->item(0, 4)->text(), QStringLiteral("não"));
        // The reply's "pode" grants only editing. A permission missing from it counts as denied,
        // even though the login has them all.
        QVERIFY(!c->botaoNovaConta->isEnabled());
        QVERIFY(c->botaoEditarConta->isEnabled());
        c->tabelaContas->setCurrentCell(0, 0);
        QString erro;
        bool temMostrar = false;
        // As with a new account, the callback has to be in place before editarConta. It stores
        // what it saw in variables, which are checked after the form closes.
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            temMostrar = false;
            for (QPushButton* b : f->findChildren<QPushButton*>())
                temMostrar = temMostrar || b->text() == "Mostrar";
            digitar(f, "email_senha", " s3nha ");
            botaoSalvar(f)->click();
            (void)QTest::qWaitFor([&] { return !erroDoFormulario(f).isEmpty(); }, 5000);
            // The refusal comes from the server after the click, so the error is read only after
            // the wait above has seen some text in the form.
            erro = erroDoFormulario(f);
            // The form stays open after a refusal, so the test has to close it for editarConta to
            // return.
            f->reject();
        });
        c->editarConta();
        QVERIFY(temMostrar);
        QCOMPARE(erro, QStringLiteral("SMTP recusou"));
        const QJsonObject corpo = a.ultima("/app/email_conta_salvar.php").json();
        QCOMPARE(corpo.value("codigo").toInt(), 4);
        // The password keeps the spaces around it, unlike the description, which is trimmed: they
        // may be part of it, and cutting them would change the credential.
        QCOMPARE(corpo.value("email_senha").toString(), QStringLiteral(" s3nha "));
        QCOMPARE(corpo.value("imap_porta").toInt(), 993);
    }

    void excluirContaPerguntaEMandaOCodigo()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        a.srv->roteirizar("GET", CONTAS,
                          okJson({{"contas", QJsonArray{QJsonObject{{"codigo", 9}, {"descricao", "Velha " + HTML_DO_SERVIDOR}}}},
                                  {"pode", QJsonObject{{"excluir", true}}}}));
        a.srv->roteirizar("POST", "/app/email_conta_excluir.php", okJson({}));
        ContasEmail* c = a.tela->email()->contas();
        c->carregarContas();
        QTRY_COMPARE(c->tabelaContas->rowCount(), 1);
        QSignalSpy aviso(a.tela.get(), &TelaComunicacao::aviso);
        // With no row chosen the call only gives a notice. It is emitted before excluirConta
        // returns, since the next line reads it without waiting.
        c->excluirConta();
        // takeFirst also removes the notice from the spy, so the count of 1 further down refers to
        // the deletion alone.
        QCOMPARE(aviso.takeFirst().at(0).toString(), QStringLiteral("Escolha uma conta na lista."));
        c->tabelaContas->setCurrentCell(0, 0);
        RespondedorDeCaixas sim(QStringLiteral("Yes"));
        c->excluirConta();
        QVERIFY(a.esperar("POST", "/app/email_conta_excluir.php"));
        // The whole body is compared, so any field besides the code would fail the test.
        QCOMPARE(a.ultima("/app/email_conta_excluir.php").json(), QJsonObject({{"codigo", 9}}));
        // A descrição vem do servidor e aparece como é.
        QVERIFY(sim.vistos.value(0).startsWith(QStringLiteral("Excluir a conta “Velha %1”?").arg(HTML_DO_SERVIDOR)));
        QTRY_COMPARE(aviso.count(), 1);
        QCOMPARE(aviso.first().at(0).toString(), QStringLiteral("Conta excluída."));
    }

    void corDoTomETemaDaFolha()
    {
        const Tema claro = Tema::claro();
        QCOMPARE(corDoTom(claro, "ok"), claro.sucesso);
        // The tone is matched with its exact case: "ok" gives the success colour, but "OK" is an
        // unknown tone and falls back to the soft one, as does an empty tone.
        QCOMPARE(corDoTom(claro, "OK"), claro.textoSuave);
        QCOMPARE(corDoTom(claro, ""), claro.textoSuave);
        // The warning tone has one yellow for the light theme and another for the dark one, so it
        // has to be taken from corDoTom with the theme in use.
        QCOMPARE(corDoTom(claro, "aviso"), QColor("#ca8a04"));
        QCOMPARE(corDoTom(Tema::escuroPadrao(), "aviso"), QColor("#eab308"));
        QVERIFY(folhaDeEstiloComunicacao(claro).contains("QPushButton#perigo { background: #b91c1c"));
        QVERIFY(folhaDeEstiloComunicacao(Tema::escuroOled()).contains("QPushButton#perigo { background: #ef4444"));
        // The expected text is built from the theme's own soft colour, so this check follows a
        // palette change, whereas the fixed reds above have to be updated by hand.
        QVERIFY(folhaDeEstiloComunicacao(claro).contains(
            QStringLiteral("rgba(%1,%2,%3,0.45)").arg(claro.textoSuave.red()).arg(claro.textoSuave.green()).arg(claro.textoSuave.blue())));
    }
};

// Supplies main with a QApplication, which widgets need. The generated moc is included afterwards
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TstPaginaEmail)
#include "tst_paginaemail.moc"
