// A página "Sistema e IA": leitura da resposta com os padrões, os direitos de
// edição, o corpo gravado, o resultado ao lado do botão, a lista de modelos,
// a senha revelada e o estado do histórico.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include "administracao/estadohistorico.h"
#include "administracao/paginasistema.h"
#include "apoio/apoioteste.h"
#include "dialogos/ambiente.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// Loading the settings also sets off requests to MODELOS and HISTORICO, so a test that only cares
// about CONFIG still needs replies for those two.
const QString CONFIG = QStringLiteral("/app/configuracoes.php");
const QString SALVAR = QStringLiteral("/app/configuracoes_salvar.php");
const QString MODELOS = QStringLiteral("/app/modelos_motor.php");
const QString HISTORICO = QStringLiteral("/app/manutencao.php");
const QString CREDENCIAL = QStringLiteral("/app/credencial_ver.php");

// Editing is allowed by default because a reply without that flag leaves the form disabled, and
// most tests need to type or save.
QJsonObject configuracoes(QJsonObject c, bool podeEditar = true)
{
    return {{"pode_editar", podeEditar}, {"configuracoes", c}};
}

// A fixed clock in UTC, passed in as an argument, keeps the lateness checks independent of the day
// they run. Two hours before it is 10:00:00.
const QDateTime AGORA = QDateTime(QDate(2026, 12, 18), QTime(12, 0, 0), Qt::UTC);

}

// Exercises the settings page from end to end: a scripted reply fills the form, the widgets are
// read or changed, and the saved body is read back from the requests kept by the server. Most
// tests go through carregar(), which waits for the follow-up loads so that the form has settled
// before it is checked. The history texts are tested apart, by calling EstadoHistorico directly
// with a JSON object and, where lateness matters, a fixed time. Page and client are new for each
// test row; the server and its port of entry, srv, are shared.
class TestePaginaSistema : public QObject {
    Q_OBJECT
    ServidorTeste srv;
    // Must come before pagina, since members are destroyed in reverse order and the page was built
    // on this client.
    std::unique_ptr<ClienteApi> api;
    std::unique_ptr<PaginaSistema> pagina;
    QStringList avisos;

    template <typename W>
    W* w(const char* nome)
    {
        W* r = pagina->findChild<W*>(QLatin1String(nome));
        // Prints the missing name before the null goes back, so that the log tells which lookup of
        // a long test found nothing.
        if (!r)
            qWarning("sem %s", nome);
        return r;
    }
    QPushButton* salvar() { return botaoComTexto<QPushButton>(pagina.get(), "Salvar configurações"); }
    QLabel* resultado() { return w<QLabel>("rotuloResultadoConfiguracoes"); }

    void entrarComo(const QString& perfil)
    {
        pagina.reset();
        // Every profile receives the same two permissions, so that tests which change the profile
        // measure the profile alone.
        api = entrarComPerfil(srv, perfil, {"configuracoes/ver", "configuracoes/editar"});
        QVERIFY(api);
        pagina = std::make_unique<PaginaSistema>(api.get());
        pagina->definirTema(Tema::claro());
        connect(pagina.get(), &PaginaAdministracao::aviso, this, [this](const QString& t) { avisos << t; });
        srv.limparRequisicoes();
    }

    // Carrega a resposta e espera também as duas cargas que ela dispara.
    void carregar(const QJsonObject& resposta)
    {
        srv.roteirizar("GET", CONFIG, ok(resposta));
        // The models request is a consequence of the settings reply, so seeing one more of them
        // proves that the reply was read. Waiting on CONFIG would only prove that the question was
        // asked.
        const int antes = srv.contar("GET", MODELOS);
        pagina->carregarConfiguracoes();
        QTRY_COMPARE(srv.contar("GET", MODELOS), antes + 1);
        // Leaves time for the replies of the follow-up loads to reach the widgets; the count above
        // rises on arrival of the request.
        QTest::qWait(30);
    }

    // Returns the body of the first save recorded, or an empty object when there was none.
    // Requests are cleared when the page is created, so the first one belongs to the current test.
    QJsonObject corpoGravado()
    {
        for (const auto& r : srv.requisicoes())
            if (r.caminho == SALVAR)
                return r.json();
        return {};
    }

private slots:
    void initTestCase() { QVERIFY(srv.iniciar()); }
    void init()
    {
        avisos.clear();
        srv.limparRoteiro();
        // Comes after limparRoteiro(), which would erase it. A test that wants other models or
        // history scripts the same path again before calling carregar().
        srv.roteirizar("GET", MODELOS, ok({{"modelos", QJsonArray()}}));
        srv.roteirizar("GET", HISTORICO, ok());
        entrarComo("ADMINISTRADOR");
    }
    void cleanup() { pagina.reset(); }

    void soOkMostraOsPadroes()
    {
        QVERIFY(!salvar()->isEnabled()); // nunca carregou
        // Neither "configuracoes" nor "pode_editar" is in this reply, so the values below are what
        // the page assumes for missing keys.
        carregar(QJsonObject{});
        QCOMPARE(w<QLineEdit>("campoUrlNimbra")->text(), QString());
        QCOMPARE(w<QSpinBox>("campoTimeoutSessao")->value(), 1);
        QCOMPARE(w<QSpinBox>("campoTimeoutIa")->value(), 5);
        QVERIFY(w<QCheckBox>("caixaVigiaAtivo")->isChecked());
        QCOMPARE(w<QComboBox>("comboIntervaloVigia")->currentData().toInt(), 5);
        QVERIFY(!w<QCheckBox>("caixaIaPodeAgir")->isChecked());
        QVERIFY(!w<QCheckBox>("caixaIaPodeReiniciar")->isChecked());
        QCOMPARE(w<QSpinBox>("campoRetencaoBruto")->value(), 7);
        QCOMPARE(w<QSpinBox>("campoRetencaoHora")->value(), 90);
        QCOMPARE(w<QSpinBox>("campoRetencaoDia")->value(), 1095);
        QCOMPARE(w<QSpinBox>("campoRetencaoExecucao")->value(), 7);
        QCOMPARE(w<QSpinBox>("campoRetencaoBackup")->value(), 30);
        QVERIFY(w<QCheckBox>("caixaExpurgo")->isChecked());
        QVERIFY(w<QCheckBox>("caixaGerenciaMapa")->isHidden());
        // With no current model and an empty list there is nothing to offer, and the page does not
        // invent an item.
        QCOMPARE(w<QComboBox>("comboModelo")->count(), 0);
        // Sem "pode_editar": tudo desligado, e o "Mostrar" escondido.
        for (const char* nome : {"campoUrlNimbra", "comboModelo", "editorPersonalidade", "campoTimeoutIa",
                                 "caixaVigiaAtivo", "comboIntervaloVigia", "campoRetencaoBackup", "caixaExpurgo"})
            QVERIFY2(!w<QWidget>(nome)->isEnabled(), nome);
        // The button was disabled at the top for want of a load. Now the load has happened, and it
        // is the missing right to edit that keeps it so.
        QVERIFY(!salvar()->isEnabled());
        QVERIFY(w<QPushButton>("botaoVerSenhaNimbra")->isHidden());
    }

    void valoresForaDoTipoOuDaFaixa_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QJsonValue>("valor");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QVariant>("esperado");
        // The flags accept only JSON booleans. A number, even 0 as in the next row, gives the
        // default true, while a real false is respected.
        QTest::newRow("vigia 1 vale o padrao") << "vigia_ativo" << QJsonValue(1) << "caixaVigiaAtivo" << QVariant(true);
        QTest::newRow("expurgo 0 vale o padrao") << "expurgo_ativo" << QJsonValue(0) << "caixaExpurgo" << QVariant(true);
        QTest::newRow("expurgo false") << "expurgo_ativo" << QJsonValue(false) << "caixaExpurgo" << QVariant(false);
        // A whole number below the range is raised to the minimum, so 2 becomes 5.
        QTest::newRow("timeout ia 2") << "timeout_ia_seg" << QJsonValue(2) << "campoTimeoutIa" << QVariant(5);
        QTest::newRow("timeout sessao em texto") << "timeout_sessao_min" << QJsonValue("30") << "campoTimeoutSessao" << QVariant(1);
        // A fraction is not cut to 30; it is treated as the wrong type, like the text in the row
        // above, and gives 1.
        QTest::newRow("timeout sessao fracao") << "timeout_sessao_min" << QJsonValue(30.5) << "campoTimeoutSessao" << QVariant(1);
        // The result is the floor of 30 and not the default of 1095: a number out of range is
        // clamped, while a missing one is replaced.
        QTest::newRow("dia 10") << "retencao_dia_dias" << QJsonValue(10) << "campoRetencaoDia" << QVariant(30);
        QTest::newRow("bruto alem do teto") << "retencao_bruto_dias" << QJsonValue(99999) << "campoRetencaoBruto" << QVariant(3650);
        // The interval must be one of the choices in the combo. There is no 10, so it falls back
        // to 5 and not to the nearest choice, whereas 30 is listed and stays.
        QTest::newRow("intervalo 10") << "vigia_intervalo_min" << QJsonValue(10) << "comboIntervaloVigia" << QVariant(5);
        QTest::newRow("intervalo 30") << "vigia_intervalo_min" << QJsonValue(30) << "comboIntervaloVigia" << QVariant(30);
    }
    void valoresForaDoTipoOuDaFaixa()
    {
        QFETCH(QString, chave);
        QFETCH(QJsonValue, valor);
        QFETCH(QString, campo);
        QFETCH(QVariant, esperado);
        carregar(configuracoes({{chave, valor}}));
        QWidget* alvo = w<QWidget>(qPrintable(campo));
        // Stays invalid if the widget is of none of the three kinds, and then the comparison fails
        // instead of passing by accident.
        QVariant lido;
        if (auto* c = qobject_cast<QCheckBox*>(alvo))
            lido = c->isChecked();
        else if (auto* s = qobject_cast<QSpinBox*>(alvo))
            lido = s->value();
        else if (auto* cb = qobject_cast<QComboBox*>(alvo))
            lido = cb->currentData().toInt();
        QCOMPARE(lido, esperado);
    }

    void backupZeroNuncaApaga()
    {
        // Zero is a choice of its own here, distinct from a missing key, which gives 30. The text
        // is compared because value() would only say 0.
        carregar(configuracoes({{"retencao_backup_dias", 0}}));
        QCOMPARE(w<QSpinBox>("campoRetencaoBackup")->text(), QStringLiteral("nunca apagar"));
    }

    void direitosDeEdicao_data()
    {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<bool>("nimbra");
        QTest::addColumn<bool>("configurada");
        QTest::addColumn<bool>("conta");
        QTest::addColumn<bool>("mostrar");
        // The account fields follow "nimbra" alone. The reveal button needs three things at once:
        // the account available, a password stored and the administrator profile; each of the
        // other rows takes away one of them.
        QTest::newRow("sem nimbra") << "ADMINISTRADOR" << false << true << false << false;
        QTest::newRow("admin com senha") << "ADMINISTRADOR" << true << true << true << true;
        QTest::newRow("admin sem senha") << "ADMINISTRADOR" << true << false << true << false;
        QTest::newRow("outro perfil") << "OPERADOR" << true << true << true << false;
    }
    void direitosDeEdicao()
    {
        QFETCH(QString, perfil);
        QFETCH(bool, nimbra);
        QFETCH(bool, configurada);
        QFETCH(bool, conta);
        QFETCH(bool, mostrar);
        entrarComo(perfil);
        carregar(configuracoes({{"nimbra_disponivel", nimbra}, {"nimbra_senha_configurada", configurada}}));
        // These stay enabled in every row, which shows that a missing account locks its own three
        // fields and not the form.
        QVERIFY(w<QWidget>("editorPersonalidade")->isEnabled());
        QVERIFY(w<QWidget>("caixaExpurgo")->isEnabled());
        QVERIFY(salvar()->isEnabled());
        for (const char* nome : {"campoUrlNimbra", "campoUsuarioNimbra", "campoSenhaNimbra"})
            QCOMPARE(w<QWidget>(nome)->isEnabled(), conta);
        QCOMPARE(!w<QPushButton>("botaoVerSenhaNimbra")->isHidden(), mostrar);
        // The placeholder depends only on whether a password is stored, even in the row where the
        // field itself is disabled.
        QCOMPARE(w<QLineEdit>("campoSenhaNimbra")->placeholderText(),
                 configurada ? QStringLiteral("configurada — deixe em branco para manter")
                             : QStringLiteral("não configurada"));
    }

    void salvarAntesDeCarregarNaoManda()
    {
        srv.roteirizar("POST", SALVAR, ok());
        // Called directly because the button is disabled at this stage and would ignore a click.
        // What is tested is the guard inside the method.
        pagina->salvarConfiguracoes();
        // Gives a request that should not exist time to show up before the count of zero is read.
        QTest::qWait(50);
        QCOMPARE(srv.contar("POST", SALVAR), 0);
    }

    void corpoDaGravacao_data()
    {
        QTest::addColumn<bool>("nimbra");
        QTest::addColumn<bool>("gerencia");
        QTest::newRow("com tudo") << true << true;
        QTest::newRow("sem nimbra nem gerencia") << false << false;
    }
    void corpoDaGravacao()
    {
        QFETCH(bool, nimbra);
        QFETCH(bool, gerencia);
        carregar(configuracoes({{"nimbra_disponivel", nimbra},
                                {"usuario_gerencia_dispositivo_mapa_disponivel", gerencia},
                                {"nimbra_url", "https://x"},
                                {"personalidade", " mestra "},
                                {"retencao_backup_dias", 0},
                                {"vigia_intervalo_min", 15}}));
        // Filled in both rows, since setText() also works on disabled fields. In the second row
        // the keys are therefore left out because of the flags and not because the fields are
        // empty.
        w<QLineEdit>("campoUrlNimbra")->setText("  https://y  ");
        w<QLineEdit>("campoUsuarioNimbra")->setText(" u ");
        w<QLineEdit>("campoSenhaNimbra")->setText(" s ");
        srv.roteirizar("POST", SALVAR, ok());
        salvar()->click();
        QTRY_COMPARE(srv.contar("POST", SALVAR), 1);
        const QJsonObject c = corpoGravado();
        QCOMPARE(c.value("modelo"), QJsonValue(""));
        // The personality keeps its outer spaces, unlike the address and the user name further
        // down, which are trimmed.
        QCOMPARE(c.value("personalidade"), QJsonValue(" mestra "));
        // Flags are written as 1 or 0 although they are read as booleans, so a saved body cannot
        // be fed back as a reply without converting them.
        QCOMPARE(c.value("expurgo_ativo"), QJsonValue(1));
        QCOMPARE(c.value("vigia_ativo"), QJsonValue(1));
        QCOMPARE(c.value("vigia_ia_pode_agir"), QJsonValue(0));
        QCOMPARE(c.value("retencao_backup_dias"), QJsonValue(0));
        QCOMPARE(c.value("vigia_intervalo_min"), QJsonValue(15));
        // This key was not in the reply. The body carries what the form shows, defaults included,
        // and not just what was changed.
        QCOMPARE(c.value("timeout_sessao_min"), QJsonValue(1));
        QCOMPARE(c.contains("usuario_gerencia_dispositivo_mapa"), gerencia);
        // When the account is not available its keys are left out, which differs from sending them
        // empty.
        QCOMPARE(c.contains("nimbra_url"), nimbra);
        QCOMPARE(c.contains("nimbra_senha"), nimbra);
        if (nimbra) {
            QCOMPARE(c.value("nimbra_url"), QJsonValue("https://y"));
            QCOMPARE(c.value("nimbra_usuario"), QJsonValue("u"));
            // A password may begin or end with a space, so it goes as typed.
            QCOMPARE(c.value("nimbra_senha"), QJsonValue(" s "));
        }
    }

    void sucessoMostraERecarrega()
    {
        carregar(configuracoes({}));
        srv.roteirizar("POST", SALVAR, ok());
        // The starting count, so that the reload caused by the save can be told from the load made
        // just above.
        const int cargas = srv.contar("GET", CONFIG);
        salvar()->click();
        QVERIFY(!salvar()->isEnabled());
        QTRY_COMPARE(avisos, QStringList{"Configurações salvas."});
        QTRY_COMPARE(srv.contar("GET", CONFIG), cargas + 1);
        // Lets the reload finish before looking at the label: the success message must survive the
        // load that the save itself sets off.
        QTest::qWait(50);
        QVERIFY(resultado()->isVisibleTo(pagina.get()));
        QCOMPARE(resultado()->text(), QStringLiteral("Configurações salvas."));
        QVERIFY(resultado()->styleSheet().contains(Tema::claro().sucesso.name()));
        QVERIFY(salvar()->isEnabled());
    }

    void falhaFicaAteAProximaCarga()
    {
        carregar(configuracoes({}));
        srv.roteirizar("POST", SALVAR, RespostaRoteirizada::json({{"mensagem", "prazo inválido"}}, 422));
        const int cargas = srv.contar("GET", CONFIG);
        // Differs from the default of 90, so a reload or a reset of the form after the refusal
        // would show in the final value.
        w<QSpinBox>("campoRetencaoHora")->setValue(200);
        salvar()->click();
        QTRY_COMPARE(resultado()->text(), QStringLiteral("prazo inválido"));
        QVERIFY(resultado()->isVisibleTo(pagina.get()));
        QVERIFY(resultado()->styleSheet().contains(Tema::claro().erro.name()));
        QVERIFY(salvar()->isEnabled());
        QVERIFY(avisos.isEmpty());
        // A refused save does not reload, because that would throw away what the user still has to
        // correct.
        QCOMPARE(srv.contar("GET", CONFIG), cargas);
        QCOMPARE(w<QSpinBox>("campoRetencaoHora")->value(), 200);
        // A load that does not come from a save clears the old result, which no longer describes
        // the form on screen.
        carregar(configuracoes({}));
        QVERIFY(!resultado()->isVisibleTo(pagina.get()));
    }

    void revelarEVoltarMascaradoNaRecarga()
    {
        const QJsonObject r = configuracoes({{"nimbra_disponivel", true}, {"nimbra_senha_configurada", true}});
        carregar(r);
        srv.roteirizar("GET", CREDENCIAL, ok({{"configurado", true}, {"valor", "guardada"}}));
        auto* campo = w<QLineEdit>("campoSenhaNimbra");
        auto* ver = w<QPushButton>("botaoVerSenhaNimbra");
        ver->click();
        QTRY_COMPARE(campo->text(), QStringLiteral("guardada"));
        QCOMPARE(srv.requisicoes().last().consulta, QStringLiteral("contexto=nimbra.senha&codigo=0"));
        QCOMPARE(campo->echoMode(), QLineEdit::Normal);
        QCOMPARE(ver->text(), QStringLiteral("Ocultar"));
        // The same reply again, so revealing is still allowed. Even so the reload empties the
        // field and puts the mask back, and the button label has to follow.
        carregar(r);
        QCOMPARE(campo->text(), QString());
        QCOMPARE(campo->echoMode(), QLineEdit::Password);
        QCOMPARE(ver->text(), QStringLiteral("Mostrar"));
    }

    void ocultarDevolveOQueHavia_data()
    {
        QTest::addColumn<bool>("editar");
        QTest::addColumn<QString>("depois");
        // An untouched value goes back to the empty text from before the reveal. Left in the field
        // it would be sent as the password on the next save.
        QTest::newRow("sem editar") << false << "";
        // Once edited, the text is a new password typed by the user, so hiding it only masks it.
        QTest::newRow("editado fica") << true << "guardada2";
    }
    void ocultarDevolveOQueHavia()
    {
        QFETCH(bool, editar);
        QFETCH(QString, depois);
        carregar(configuracoes({{"nimbra_disponivel", true}, {"nimbra_senha_configurada", true}}));
        srv.roteirizar("GET", CREDENCIAL, ok({{"configurado", true}, {"valor", "guardada"}}));
        auto* campo = w<QLineEdit>("campoSenhaNimbra");
        w<QPushButton>("botaoVerSenhaNimbra")->click();
        QTRY_COMPARE(campo->text(), QStringLiteral("guardada"));
        if (editar)
            campo->setText("guardada2");
        w<QPushButton>("botaoVerSenhaNimbra")->click();
        QCOMPARE(campo->text(), depois);
        QCOMPARE(campo->echoMode(), QLineEdit::Password);
    }

    void nadaGravadoAvisa()
    {
        carregar(configuracoes({{"nimbra_disponivel", true}, {"nimbra_senha_configurada", true}}));
        // Contradicts the settings, which said that a password was stored. The later answer
        // decides: the user gets a notice and the field stays masked.
        srv.roteirizar("GET", CREDENCIAL, ok({{"configurado", false}}));
        w<QPushButton>("botaoVerSenhaNimbra")->click();
        QTRY_COMPARE(avisos, QStringList{"Nada gravado para este campo."});
        QCOMPARE(w<QLineEdit>("campoSenhaNimbra")->echoMode(), QLineEdit::Password);
    }

    void listaDeModelos_data()
    {
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QJsonArray>("modelos");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<QStringList>("itens");
        QTest::addColumn<QString>("escolhido");
        QTest::newRow("listado") << "b" << QJsonArray{"a", "b"} << "" << QStringList{"a", "b"} << "b";
        QTest::newRow("fora da lista vem primeiro") << "z" << QJsonArray{"a", "b"} << "" << QStringList{"z", "a", "b"} << "z";
        // Without a list the current model is still offered, so opening the page when the models
        // cannot be listed does not lose the choice.
        QTest::newRow("lista vazia com aviso") << "z" << QJsonArray{} << "sem conta" << QStringList{"z"} << "z";
        // With no current model the first of the list ends up selected.
        QTest::newRow("sem atual") << "" << QJsonArray{"a", "b"} << "" << QStringList{"a", "b"} << "a";
    }
    void listaDeModelos()
    {
        QFETCH(QString, atual);
        QFETCH(QJsonArray, modelos);
        QFETCH(QString, aviso);
        QFETCH(QStringList, itens);
        QFETCH(QString, escolhido);
        // Has to precede carregar(), which sets off the models request; it takes the place of the
        // empty list scripted in init().
        srv.roteirizar("GET", MODELOS, ok({{"modelos", modelos}, {"aviso", aviso}}));
        carregar(configuracoes({{"modelo", atual}}));
        auto* combo = w<QComboBox>("comboModelo");
        QStringList lidos;
        for (int i = 0; i < combo->count(); ++i)
            lidos << combo->itemText(i);
        QCOMPARE(lidos, itens);
        QCOMPARE(combo->currentText(), escolhido);
        // The warning is looked for by its text among all the labels. The test for an empty
        // warning matters because any blank label would match it.
        const auto rotuloAviso = pagina->findChildren<QLabel*>();
        bool avisoVisivel = false;
        for (QLabel* l : rotuloAviso)
            if (l->text() == aviso && !aviso.isEmpty())
                avisoVisivel = l->isVisibleTo(pagina.get());
        QCOMPARE(avisoVisivel, !aviso.isEmpty());
    }

    // --- Estado do histórico ------------------------------------------------

    void agregacaoAtrasada_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("atrasada");
        // The limit is two hours and is not included: 10:00:00 is exactly two hours before AGORA
        // and passes, and one second earlier is late.
        QTest::newRow("duas horas exatas") << "2026-12-18 10:00:00" << false;
        QTest::newRow("um segundo antes") << "2026-12-18 09:59:59" << true;
        QTest::newRow("recente") << "2026-12-18 11:30:00" << false;
        QTest::newRow("invalido") << "ontem" << false;
        // More than a day old, yet not late: with the "T" the text is not in the expected format,
        // and a date that cannot be read raises no alarm, like "ontem" above.
        QTest::newRow("formato iso") << "2026-12-17T10:00:00" << false;
    }
    void agregacaoAtrasada()
    {
        QFETCH(QString, texto);
        QFETCH(bool, atrasada);
        QCOMPARE(EstadoHistorico::agregacaoAtrasada(texto, AGORA), atrasada);
    }

    void resumoDoHistorico_data()
    {
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<bool>("expurgo");
        QTest::addColumn<QString>("esperado");
        const QJsonArray tabelas{QJsonObject{{"tabela", "HISTORICO_METRICA"}, {"mais_antigo", "2026-12-01 00:00:00"}}};
        // The fraction of the line count is dropped, not rounded, or 12345678.9 would end in 679.
        // The size is rounded to one decimal, so 0.04 shows as 0,0. No "ultima" means that
        // maintenance has not run.
        QTest::newRow("milhoes com separador") << QJsonObject{{"total_linhas", 12345678.9}, {"total_mb", 0.04}} << true
                                               << "Histórico: 12.345.678 linhas em 0,0 MB. A manutenção ainda não rodou.";
        // Milliseconds and deleted lines get a thousands separator, 12.345 and 1.000, while the
        // hours stay as 1234. Missing totals count as zero.
        QTest::newRow("detalhado e falha")
            << QJsonObject{{"tabelas", tabelas},
                           {"ultima", QJsonObject{{"iniciado_em", "X"}, {"duracao_ms", 12345}, {"horas_agregadas", 1234},
                                                  {"dias_agregados", 2}, {"linhas_apagadas", 1000}, {"sucesso", false},
                                                  {"erro", "disco"}}}}
            << true
            << "Histórico: 0 linhas em 0,0 MB. Detalhado desde 2026-12-01 00:00:00 UTC. Última manutenção em X UTC "
               "(12.345 ms): 1234 hora(s) e 2 dia(s) resumidos, 1.000 linha(s) apagada(s). FALHOU: disco";
        // The search stops at the first HISTORICO_METRICA entry; its date is missing, so the "Y"
        // of the second is not used. An empty "ultima" still counts as a run, with zeros, and a
        // missing "sucesso" is not reported as a failure.
        QTest::newRow("detalhado vazio para a busca")
            << QJsonObject{{"tabelas", QJsonArray{QJsonObject{{"tabela", "HISTORICO_METRICA"}},
                                                  QJsonObject{{"tabela", "HISTORICO_METRICA"}, {"mais_antigo", "Y"}}}},
                           {"ultima", QJsonObject{}}}
            << false
            << "Histórico: 0 linhas em 0,0 MB. Última manutenção em  UTC (0 ms): 0 hora(s) e 0 dia(s) resumidos, "
               "0 linha(s) apagada(s).  ⚠ A limpeza automática está DESLIGADA: o histórico detalhado não é apagado e "
               "o banco cresce sem limite.";
    }
    void resumoDoHistorico()
    {
        QFETCH(QJsonObject, resposta);
        QFETCH(bool, expurgo);
        QFETCH(QString, esperado);
        // The separators come from the default locale, which is global to the process. It is put
        // back before the comparison because a failing QCOMPARE leaves the function at once and
        // would pass the Brazilian format on to the next tests.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const QString lido = EstadoHistorico::resumo(resposta, expurgo);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(lido, esperado);
    }

    void notasDoHistorico()
    {
        // One empty table entry is enough for the notes to exist. The progress is three hours
        // behind AGORA, past the two-hour limit, so the second note carries the delay warning.
        const QJsonObject r{{"tabelas", QJsonArray{QJsonObject{}}},
                            {"progresso", QJsonObject{{"METRICA_HORA", "2026-12-18 09:00:00"}}}};
        const QStringList notas = EstadoHistorico::notas(r, AGORA);
        QCOMPARE(notas.size(), 2);
        QVERIFY(notas.at(1).startsWith("Agregação concluída até 2026-12-18 09:00:00 UTC. <b>A agregação está atrasada</b>"));
        // An empty reply gives no notes at all, not even the one about aggregation.
        QVERIFY(EstadoHistorico::notas(QJsonObject{}, AGORA).isEmpty());
    }

    void migracaoFaltandoSoAvisa()
    {
        // The reply does carry a table row, so what hides the table is the migration flag and not
        // a lack of data.
        srv.roteirizar("GET", HISTORICO, ok({{"migrado", false}, {"tabelas", QJsonArray{QJsonObject{{"rotulo", "x"}}}}}));
        carregar(configuracoes({}));
        QTRY_VERIFY(pagina->findChild<QTableWidget*>("tabelaHistorico"));
        auto* tabela = w<QTableWidget>("tabelaHistorico");
        QTest::qWait(50);
        QVERIFY(tabela->isHidden());
        bool achou = false;
        // Labels are searched by the start of their text, and one match anywhere in the page is
        // enough.
        for (QLabel* l : pagina->findChildren<QLabel*>())
            achou = achou || l->text().startsWith("⚠ A migração 23_retencao_historico.sql");
        QVERIFY(achou);
    }

    void tabelaDoHistoricoComTotal()
    {
        srv.roteirizar("GET", HISTORICO,
                       ok({{"total_linhas", 2500000}, {"total_mb", 10.25},
                           {"tabelas", QJsonArray{QJsonObject{{"rotulo", "Detalhado"}, {"linhas", 2000000.7},
                                                              {"mb", 9.0}, {"mais_antigo", ""}}}}}));
        carregar(configuracoes({}));
        auto* tabela = w<QTableWidget>("tabelaHistorico");
        // One row of data plus the total.
        QTRY_COMPARE(tabela->rowCount(), 2);
        QVERIFY(!tabela->isHidden());
        // Cut to a whole number, not rounded to 2000001, and written without separators, unlike
        // the summary text.
        QCOMPARE(tabela->item(0, 1)->text(), QStringLiteral("2000000"));
        QCOMPARE(tabela->item(0, 3)->text(), QStringLiteral("—"));
        QCOMPARE(tabela->item(1, 0)->text(), QStringLiteral("Total"));
        // The total is the one sent by the server, 2500000, and not the sum of the rows, which
        // would be 2000000 here.
        QCOMPARE(tabela->item(1, 1)->text(), QStringLiteral("2500000"));
        QVERIFY(tabela->item(1, 0)->font().bold());
        // The total row has an item in the date column too, but it keeps the normal font.
        QVERIFY(!tabela->item(1, 3)->font().bold());
    }
};

// Generates main() for this program; the .moc that follows holds the meta-object code of the class
// above, which has no header of its own.
QTEST_MAIN(TestePaginaSistema)
#include "tst_paginasistema.moc"
