// A página de atualizações do servidor: o desenho da resposta (versões,
// mudanças, janela, andamento, avisos, histórico), a regra dos botões, a
// consulta a cada 5 s só com a aba atual, as ações com confirmação e a
// configuração digitada que sobrevive às consultas e a um salvar recusado.
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

#include "administracao/paginaatualizacoes.h"
#include "administracao/telaadministracao.h"
#include "apoio/apoioteste.h"
#include "nucleo/avisodecarga.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// Route the page reads its state from. A typical test scripts one answer for it, lets the page
// ask, then inspects the widgets; counting GETs on it is also how a test proves that a query went
// out, that an action reloaded the page, or that nothing was sent.
const QString ROTA = QStringLiteral("/app/atualizacoes.php");

// Wraps the state in the envelope of a successful reply. The cancel and save POSTs are answered
// with it as well, so resposta({}) stands for a success that carries an empty state.
RespostaRoteirizada resposta(const QJsonObject& a)
{
    return RespostaRoteirizada::json({{"ok", true}, {"atualizacoes", a}});
}

// State with 2.3.0 installed, 2.4.0 on offer and one update in progress. etapa is empty, so the
// progress line is expected to end in the mensagem alone. Tests that need nothing in progress
// replace em_andamento with an empty object.
QJsonObject agendada(int codigo, const QString& status = "AGENDADA")
{
    return {{"versao_instalada", "2.3.0"},
            {"versao_disponivel", "2.4.0"},
            {"url", "https://v/versao.json"},
            {"em_andamento", QJsonObject{{"codigo", codigo}, {"status", status}, {"versao_para", "2.4.0"},
                                         {"etapa", ""}, {"mensagem", "às 03:00"}}}};
}

// Responde a próxima caixa de mensagem com uma tecla ou um botão.
void responderCaixa(std::function<void(QMessageBox*)> acao)
{
    // Must be called before the action that opens the box: that action does not return until the
    // box is answered, and only this timer, firing inside the box's own event loop, can answer it.
    auto* t = new QTimer(qApp);
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, t, [t, acao] {
        // The page does not hand out its message box, so the visible one is looked up among the
        // application's top-level windows. A tick that finds none simply leaves the timer running
        // for the next one.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* caixa = qobject_cast<QMessageBox*>(w);
            if (caixa && caixa->isVisible()) {
                // Stopped before acao runs, because closing the box may process more events and
                // another tick could answer a second box. deleteLater is needed since this lambda
                // belongs to the timer's connection and is still executing.
                t->stop();
                t->deleteLater();
                acao(caixa);
                return;
            }
        }
    });
    t->start();
}

// Server, logged-in client and page for one test. The order of the members matters: they are
// destroyed from last to first, so the page goes before the client whose raw pointer it holds, and
// the client before the server.
struct Ambiente {
    ServidorTeste srv;
    std::unique_ptr<ClienteApi> api;
    std::unique_ptr<PaginaAtualizacoes> pagina;

    // Returns false instead of using QVERIFY, whose bare return does not compile in a function
    // with a result. Callers wrap it in QVERIFY, so a failed start or login ends the test there.
    bool preparar()
    {
        if (!srv.iniciar())
            return false;
        api = entrarComPerfil(srv, "ADMINISTRADOR", {"configuracoes/ver", "configuracoes/editar"});
        if (!api)
            return false;
        pagina = std::make_unique<PaginaAtualizacoes>(api.get());
        // Whatever the login left recorded is dropped, so a test's counts start from zero.
        srv.limparRequisicoes();
        return true;
    }

    // Scripts the answer, asks the page to load and waits up to 5 s for the exchange to finish. It
    // can be called repeatedly in one test, since it waits for the count to pass its earlier value
    // and not for a fixed number.
    bool carregar(const QJsonObject& a)
    {
        srv.roteirizar("GET", ROTA, resposta(a));
        const int antes = srv.contar("GET", ROTA);
        pagina->carregarAtualizacoes();
        // The server can be done before the page has read and drawn the reply, hence 30 ms more.
        // The comma expression spends them only on success and keeps the result true.
        return QTest::qWaitFor([&] { return srv.contar("GET", ROTA) > antes && srv.emVoo() == 0; }, 5000)
            && (QTest::qWait(30), true);
    }

    // Each match overwrites the one before, so the last request to the path wins. No match gives
    // an empty object, the same as a request without a body, so a caller that must tell them apart
    // needs other evidence that the request was made.
    QJsonObject ultimo(const QString& caminho) const
    {
        QJsonObject o;
        for (const RequisicaoGravada& r : srv.requisicoes()) {
            if (r.caminho == caminho)
                o = r.json();
        }
        return o;
    }
};

}

// Each test builds its own server, client and page, so typed fields, recorded requests and polling
// state do not pass from one test to the next.
class TstPaginaAtualizacoes : public QObject {
    Q_OBJECT
private slots:
    // Until the first answer the fields hold nothing read from the server, so saving is blocked
    // while verifying is already possible. An answer with only a url is enough to enable saving.
    void salvarSoDepoisDaPrimeiraLeitura()
    {
        Ambiente a;
        QVERIFY(a.preparar());
        QVERIFY(!a.pagina->botaoSalvar->isEnabled());
        QVERIFY(a.pagina->botaoVerificar->isEnabled());
        QVERIFY(a.carregar({{"url", "https://v"}}));
        QVERIFY(a.pagina->botaoSalvar->isEnabled());
    }

    // Feeds the page blanks, wrong types and missing keys, and checks that each one lands on a
    // defined text or default instead of being shown raw.
    void desenhaAResposta()
    {
        Ambiente a;
        QVERIFY(a.preparar());
        QVERIFY(a.carregar({{"versao_instalada", ""},
                            {"versao_disponivel", 3},
                            {"mudancas", QJsonArray{"  corrige  ", "", 3, "novo"}},
                            {"verificada_em", ""},
                            {"janela_inicio", "23:15:40"},
                            {"janela_fim", "25:00"},
                            {"daemon_ativo", false},
                            {"historico", QJsonArray{QJsonObject{{"status", "REVERTIDA"}, {"origem", "AUTOMATICA"},
                                                                 {"etapa", "saúde"}, {"mensagem", "falhou"}},
                                                     QJsonObject{{"status", "concluida"}, {"solicitado_por", 4}}}}}));
        PaginaAtualizacoes* p = a.pagina.get();
        QCOMPARE(p->rotuloInstalada->text(), QStringLiteral("—"));
        QCOMPARE(p->rotuloDisponivel->text(), QStringLiteral("nenhuma mais nova que a instalada"));
        // Of the four entries, "  corrige  " is trimmed, while the empty string and the number 3
        // are dropped without leaving an empty bullet.
        QCOMPARE(p->rotuloMudancas->text(), QStringLiteral("• corrige\n• novo"));
        QCOMPARE(p->rotuloVerificada->text(), QStringLiteral("nunca"));
        // The answer has no automatica key, and a missing key counts as switched on.
        QVERIFY(p->caixaAutomatica->isChecked());
        // The seconds of 23:15:40 are cut off. The end of the window came as 25:00, which is not a
        // time of day, so its field shows 05:00.
        QCOMPARE(p->editorInicio->time(), QTime(23, 15));
        QCOMPARE(p->editorFim->time(), QTime(5, 0));
        QVERIFY(!p->avisoServico->isHidden());
        QVERIFY(!p->botaoAplicar->isEnabled());
        QCOMPARE(p->tabelaHistorico->rowCount(), 2);
        QCOMPARE(p->tabelaHistorico->item(0, 3)->text(), QStringLiteral("Automática"));
        QCOMPARE(p->tabelaHistorico->item(0, 4)->text(), QStringLiteral("Revertida (voltou à anterior)"));
        // The reverted row is painted in the theme's error colour, read from the page itself so
        // that the check holds for whichever theme is active.
        QCOMPARE(p->tabelaHistorico->item(0, 4)->foreground().color(), p->tema().erro);
        QCOMPARE(p->tabelaHistorico->item(0, 5)->text(), QStringLiteral("saúde · falhou"));
        // A status that matches no known code, here because it is in lower case, is shown as it
        // came instead of being blanked.
        QCOMPARE(p->tabelaHistorico->item(1, 4)->text(), QStringLiteral("concluida"));
        // solicitado_por arrives as the number 4, not as text, and the cell shows the dash.
        QCOMPARE(p->tabelaHistorico->item(1, 6)->text(), QStringLiteral("—"));
        QVERIFY(p->rotuloHistoricoVazio->isHidden());
    }

    // Each row gives a state, whether apply and cancel must be enabled, and the progress text,
    // where an empty text means the line is hidden. Apply needs nothing in progress; cancel needs
    // an update that is still AGENDADA.
    void andamentoEBotoes_data()
    {
        QTest::addColumn<QJsonObject>("estado");
        QTest::addColumn<bool>("aplicar");
        QTest::addColumn<bool>("cancelar");
        QTest::addColumn<QString>("progresso");
        QTest::newRow("agendada") << agendada(7) << false << true
                                  << "Atualização em andamento para a versão 2.4.0: Agendada — às 03:00";
        QTest::newRow("baixando") << agendada(7, "BAIXANDO") << false << false
                                  << "Atualização em andamento para a versão 2.4.0: Baixando — às 03:00";
        QJsonObject vazio = agendada(7);
        // insert replaces the existing key. An empty object counts as no update in progress, which
        // turns apply on and hides the progress line.
        vazio.insert("em_andamento", QJsonObject{});
        QTest::newRow("nenhuma") << vazio << true << false << QString();
        QJsonObject migracao = agendada(7);
        // The same state as the first row plus the flag. Cancel goes from enabled to disabled
        // although the update is still AGENDADA, while the progress text stays the same.
        migracao.insert("migracao_pendente", true);
        QTest::newRow("migração pendente") << migracao << false << false
                                           << "Atualização em andamento para a versão 2.4.0: Agendada — às 03:00";
    }
    void andamentoEBotoes()
    {
        QFETCH(QJsonObject, estado);
        QFETCH(bool, aplicar);
        QFETCH(bool, cancelar);
        QFETCH(QString, progresso);
        Ambiente a;
        QVERIFY(a.preparar());
        QVERIFY(a.carregar(estado));
        PaginaAtualizacoes* p = a.pagina.get();
        QCOMPARE(p->botaoAplicar->isEnabled(), aplicar);
        QCOMPARE(p->botaoCancelar->isEnabled(), cancelar);
        QCOMPARE(p->linhaProgresso->isHidden(), progresso.isEmpty());
        if (!progresso.isEmpty())
            QCOMPARE(p->linhaProgresso->text(), progresso);
        // Taken from the input state, so the table needs no further columns: a pending migration
        // blocks saving and shows its warning, and in the other rows saving stays open even during
        // a download.
        const bool migracao = estado.value("migracao_pendente").toBool();
        QCOMPARE(p->botaoSalvar->isEnabled(), !migracao);
        QCOMPARE(p->avisoMigracao->isHidden(), !migracao);
    }

    void cancelarMandaSoOCodigoEEscNaoManda()
    {
        Ambiente a;
        QVERIFY(a.preparar());
        QVERIFY(a.carregar(agendada(7)));
        a.srv.roteirizar("POST", "/app/atualizacoes_cancelar.php", resposta({}));
        responderCaixa([](QMessageBox* c) { QTest::keyClick(c, Qt::Key_Escape); });
        a.pagina->cancelarAtualizacaoAgendada();
        // A request sent by mistake needs time to reach the server; without this wait the count of
        // zero would pass before it could arrive.
        QTest::qWait(200);
        QCOMPARE(a.srv.contar("POST", "/app/atualizacoes_cancelar.php"), 0);

        // Copied while the box is open, because the box may be gone by the time the call returns.
        QString objeto;
        responderCaixa([&](QMessageBox* c) {
            objeto = c->objectName();
            // The confirming button is found by its text. It says "Cancelar atualização", so here
            // the button with "Cancelar" in it accepts the question instead of dismissing it.
            for (QAbstractButton* b : c->buttons()) {
                if (b->text() == "Cancelar atualização")
                    b->click();
            }
        });
        // Created after the Escape round, so the single notice expected below can only come from
        // the confirmed cancellation.
        QSignalSpy aviso(a.pagina.get(), &PaginaAtualizacoes::aviso);
        a.pagina->cancelarAtualizacaoAgendada();
        QVERIFY(QTest::qWaitFor([&] { return a.srv.contar("POST", "/app/atualizacoes_cancelar.php") == 1; }, 5000));
        QCOMPARE(objeto, QStringLiteral("confirmacaoCancelarAtualizacao"));
        // The body carries just the code 7 taken from the loaded state, with no version or status.
        QCOMPARE(a.ultimo("/app/atualizacoes_cancelar.php"), QJsonObject({{"codigo", 7}}));
        // The server counts the POST before the page has handled its reply, so the notice has to
        // be waited for.
        QTRY_COMPARE(aviso.count(), 1);
        QCOMPARE(aviso.first().at(0).toString(), QStringLiteral("Atualização cancelada."));
        QCOMPARE(a.pagina->botaoCancelar->text(), QStringLiteral("Cancelar"));
    }

    // With the update at BAIXANDO the call warns and returns at once. No box is expected, so no
    // responder is armed, and the notice is read without waiting.
    void cancelarSemAgendadaSoAvisa()
    {
        Ambiente a;
        QVERIFY(a.preparar());
        QVERIFY(a.carregar(agendada(7, "BAIXANDO")));
        QSignalSpy aviso(a.pagina.get(), &PaginaAtualizacoes::aviso);
        a.pagina->cancelarAtualizacaoAgendada();
        QCOMPARE(aviso.first().at(0).toString(), QStringLiteral("Só uma atualização ainda agendada pode ser cancelada."));
    }

    void aplicarRecusadoNaCaixaNaoManda()
    {
        Ambiente a;
        QVERIFY(a.preparar());
        QJsonObject e = agendada(7);
        e.insert("em_andamento", QJsonObject{});
        QVERIFY(a.carregar(e));
        // Return presses the default button, so this checks that a stray Enter does not start an
        // update.
        responderCaixa([](QMessageBox* c) { QTest::keyClick(c, Qt::Key_Return); });
        a.pagina->aplicarAtualizacaoAgora();
        QTest::qWait(200);
        QCOMPARE(a.srv.contar("POST", "/app/atualizacoes_aplicar.php"), 0);
        // Falha do aplicar recarrega a página.
        a.srv.roteirizar("POST", "/app/atualizacoes_aplicar.php",
                         RespostaRoteirizada::json({{"ok", false}, {"mensagem", "ocupado"}}, 409));
        responderCaixa([](QMessageBox* c) {
            for (QAbstractButton* b : c->buttons()) {
                if (b->text() == "Atualizar agora")
                    b->click();
            }
        });
        // Removes the GET made by carregar, so a count of one below is exactly the reload that
        // follows the refused request.
        a.srv.limparRequisicoes();
        QSignalSpy aviso(a.pagina.get(), &PaginaAtualizacoes::aviso);
        a.pagina->aplicarAtualizacaoAgora();
        QVERIFY(QTest::qWaitFor([&] { return a.srv.contar("GET", ROTA) == 1; }, 5000));
        QCOMPARE(aviso.first().at(0).toString(), QStringLiteral("Não foi possível agendar a atualização: ocupado"));
        // Applying sends no fields. The "ocupado" in the notice already proves that the POST was
        // made, so an empty object here means an empty body.
        QVERIFY(a.ultimo("/app/atualizacoes_aplicar.php").isEmpty());
    }

    // A versão vem do servidor: a confirmação a mostra como é, e os rótulos também.
    void versaoQueSoPareceHtml()
    {
        Ambiente a;
        QVERIFY(a.preparar());
        QJsonObject e = agendada(7);
        e.insert("em_andamento", QJsonObject{});
        // Qt labels and message boxes guess by default whether a text is rich, and would render
        // such a version as markup instead of showing its characters.
        e.insert("versao_disponivel", HTML_DO_SERVIDOR);
        QVERIFY(a.carregar(e));
        QCOMPARE(comoAparece(a.pagina->rotuloDisponivel), HTML_DO_SERVIDOR);
        QString vista;
        responderCaixa([&vista](QMessageBox* c) {
            // Read while the box is still open. Escape then closes it, so the test ends without
            // asking for an update.
            vista = comoAparece(c);
            QTest::keyClick(c, Qt::Key_Escape);
        });
        a.pagina->aplicarAtualizacaoAgora();
        QCOMPARE(vista, QStringLiteral("Atualizar agora para a versão %1? O sistema vai reiniciar durante a "
                                       "atualização e ficar fora do ar por alguns minutos.")
                            .arg(HTML_DO_SERVIDOR));
    }

    void configuracaoDigitadaSobreviveAConsultaEAoSalvarRecusado()
    {
        Ambiente a;
        QVERIFY(a.preparar());
        QVERIFY(a.carregar({{"url", "https://velho"}, {"automatica", false}}));
        PaginaAtualizacoes* p = a.pagina.get();
        p->campoUrl->setFocus();
        p->campoUrl->selectAll();
        // Key presses go through the field as a user's edit, which setText would not do. The
        // selection made just before lets them replace the loaded address, and the spaces around
        // it are there for the trimming check further down.
        QTest::keyClicks(p->campoUrl, "  https://novo  ");
        p->editorInicio->setTime(QTime(23, 0));
        p->editorFim->setTime(QTime(2, 0));
        // This answer differs from the fields in both url and automatica. Only what is not
        // configuration, here the installed version, may change on screen.
        QVERIFY(a.carregar({{"url", "https://outro"}, {"automatica", true}, {"versao_instalada", "2.5"}}));
        QCOMPARE(p->campoUrl->text(), QStringLiteral("  https://novo  "));
        // The checkbox was not touched by hand and still keeps its false: pending edits protect
        // the configuration fields as a group, not one by one.
        QVERIFY(!p->caixaAutomatica->isChecked());
        QCOMPARE(p->rotuloInstalada->text(), QStringLiteral("2.5"));

        a.srv.roteirizar("POST", "/app/atualizacoes_salvar.php",
                         RespostaRoteirizada::json({{"ok", false}, {"mensagem", "endereço inválido"}}, 400));
        p->salvarAtualizacoes();
        QTRY_COMPARE(p->linhaResultadoSalvar->text(), QStringLiteral("endereço inválido"));
        QVERIFY(p->botaoSalvar->isEnabled());
        // The address is trimmed for sending although the field keeps its spaces, and times go out
        // as hours and minutes. A window from 23:00 to 02:00, past midnight, is sent as typed.
        QCOMPARE(a.ultimo("/app/atualizacoes_salvar.php"),
                 QJsonObject({{"url", "https://novo"}, {"automatica", false}, {"janela_inicio", "23:00"},
                              {"janela_fim", "02:00"}}));
        QVERIFY(a.carregar({{"url", "https://outro"}}));
        // A refused save does not count as saved, so the next query still leaves the typed address
        // alone.
        QCOMPARE(p->campoUrl->text(), QStringLiteral("  https://novo  "));

        // Salvo de verdade: os campos voltam a seguir o servidor.
        a.srv.roteirizar("POST", "/app/atualizacoes_salvar.php", resposta({{"url", "https://novo"}}));
        p->salvarAtualizacoes();
        QTRY_COMPARE(p->linhaResultadoSalvar->text(), QStringLiteral("Configuração de atualização salva."));
        // The field takes the address from the save reply, which is why the typed spaces are now
        // gone.
        QCOMPARE(p->campoUrl->text(), QStringLiteral("https://novo"));
        QVERIFY(a.carregar({{"url", "https://outro"}}));
        QCOMPARE(p->campoUrl->text(), QStringLiteral("https://outro"));
    }

    void falhaDaConsultaParaOCicloEDesabilita_data()
    {
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("linha");
        // Both rows expect the same line: a full stop is added when the server's message lacks one
        // and is not doubled when it has one.
        QTest::newRow("sem ponto") << "sem banco" << "Não foi possível consultar as atualizações: sem banco.";
        QTest::newRow("com ponto") << "sem banco." << "Não foi possível consultar as atualizações: sem banco.";
    }
    void falhaDaConsultaParaOCicloEDesabilita()
    {
        QFETCH(QString, mensagem);
        QFETCH(QString, linha);
        Ambiente a;
        QVERIFY(a.preparar());
        // A good load first, so that saving was enabled and its disabled state at the end is due
        // to the failure.
        QVERIFY(a.carregar({{"url", "x"}}));
        a.pagina->definirCorrente(true);
        QVERIFY(a.pagina->consultando());
        a.srv.roteirizar("GET", ROTA, RespostaRoteirizada::json({{"ok", false}, {"mensagem", mensagem}}, 500));
        a.pagina->carregarAtualizacoes();
        QTRY_COMPARE(a.pagina->linhaFalha->text(), linha);
        QVERIFY(!a.pagina->consultando());
        for (QPushButton* b : {a.pagina->botaoVerificar, a.pagina->botaoAplicar, a.pagina->botaoCancelar,
                               a.pagina->botaoSalvar})
            QVERIFY(!b->isEnabled());
    }

    // A primeira consulta que falha diz a falha uma vez, na linha de falha:
    // o aviso sobre o histórico sai de "Carregando…" sem repetir o texto.
    void primeiraFalhaDitaUmaVez()
    {
        Ambiente a;
        QVERIFY(a.preparar());
        // The page must hold exactly one loading notice, since the checks below follow that single
        // object from Carregando to Pronto.
        const QList<AvisoDeCarga*> avisos = a.pagina->findChildren<AvisoDeCarga*>();
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(avisos.first()->fase(), AvisoDeCarga::Fase::Carregando);
        // The reason comes under erro here, not mensagem, and has to reach the failure line just
        // the same.
        a.srv.roteirizar("GET", ROTA, RespostaRoteirizada::json({{"ok", false}, {"erro", "banco fora"}}, 500));
        a.pagina->carregarAtualizacoes();
        QTRY_VERIFY(!a.pagina->linhaFalha->isHidden());
        QCOMPARE(a.pagina->linhaFalha->text(),
                 QStringLiteral("Não foi possível consultar as atualizações: banco fora."));
        QCOMPARE(avisos.first()->fase(), AvisoDeCarga::Fase::Pronto);
        QVERIFY(avisos.first()->isHidden());
        int comAFalha = 0;
        // Uses isHidden because the page is not shown in this test: isVisible would be false for
        // every label and the count would always be zero.
        for (const QLabel* l : a.pagina->findChildren<QLabel*>())
            comAFalha += !l->isHidden() && l->text().contains(QStringLiteral("banco fora"));
        QCOMPARE(comAFalha, 1);

        // A resposta seguinte desenha a página como sempre.
        QVERIFY(a.carregar({{"versao_instalada", "2.3.0"}}));
        QVERIFY(a.pagina->linhaFalha->isHidden());
        QCOMPARE(avisos.first()->fase(), AvisoDeCarga::Fase::Pronto);
    }

    void consultaSoComAAbaAtual()
    {
        ServidorTeste srv;
        QVERIFY(srv.iniciar());
        auto api = entrarComPerfil(srv, "ADMINISTRADOR", {"configuracoes/ver", "configuracoes/editar"});
        QVERIFY(api);
        srv.roteirizar("GET", ROTA, resposta({{"url", "x"}}));
        TelaAdministracao tela(api.get());
        tela.show();
        PaginaAtualizacoes* p = tela.paginaAtualizacoes();
        QVERIFY(p);
        // Gives the screen time to send whatever it asks for on opening; those requests are then
        // discarded, so the next count belongs to the tab change alone.
        QTest::qWait(100);
        srv.limparRequisicoes();
        QVERIFY(!p->consultando());
        tela.abas()->setCurrentWidget(p);
        // Choosing the tab queries right away, without waiting for the first tick of the cycle.
        QVERIFY(QTest::qWaitFor([&] { return srv.contar("GET", ROTA) == 1; }, 2000));
        QVERIFY(p->consultando());
        tela.abas()->setCurrentIndex(0);
        QVERIFY(!p->consultando());
        // Too short to observe a whole cycle. consultando() is what shows that polling stopped;
        // the count adds that leaving the tab sends nothing by itself.
        QTest::qWait(200);
        QCOMPARE(srv.contar("GET", ROTA), 1);
    }

    // Without the edit permission the page is not created at all, so the pointer is null, and
    // refreshing the whole screen must not reach the route either.
    void semPermissaoNaoHaPagina()
    {
        ServidorTeste srv;
        QVERIFY(srv.iniciar());
        auto api = entrarComPerfil(srv, "OPERADOR", {"configuracoes/ver"});
        QVERIFY(api);
        TelaAdministracao tela(api.get());
        QVERIFY(!tela.paginaAtualizacoes());
        tela.atualizar();
        QTest::qWait(200);
        QCOMPARE(srv.contar("GET", ROTA), 0);
    }
};

QTEST_MAIN(TstPaginaAtualizacoes)
#include "tst_paginaatualizacoes.moc"
