// A página "Backup": a lista e o estado do trabalho, tamanhos e datas, gerar,
// apagar, baixar para o disco e enviar um arquivo, com os diálogos trocados.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "administracao/arquivobackup.h"
#include "administracao/paginabackups.h"
#include "apoio/apoioteste.h"
#include "dialogos/ambiente.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// List route, followed by those of the four actions. Counting GETs on it is how the tests tell
// whether an action reloaded the list, did so once, or left it alone.
const QString LISTA = QStringLiteral("/app/backup.php");
const QString GERAR = QStringLiteral("/app/backup_gerar.php");
const QString EXCLUIR = QStringLiteral("/app/backup_excluir.php");
const QString BAIXAR = QStringLiteral("/app/backup_baixar.php");
const QString ENVIAR = QStringLiteral("/app/backup_enviar.php");

// A complete entry, with date, server, history and password, of exactly 1 MB unless told
// otherwise. Tests of missing keys write their objects by hand instead.
QJsonObject backup(const QString& nome, double bytes = 1048576)
{
    return {{"arquivo", nome}, {"gerado_em", "2026-12-01T03:00:00Z"}, {"servidor", "noc"},
            {"com_historico", true}, {"com_senha", true}, {"bytes", bytes}};
}

}

// Server, login and temporary folder are shared by the whole run, while the page is rebuilt around
// each test. Qt Test runs the slots in declaration order, so anything init does not reset carries
// over to the next test.
class TestePaginaBackups : public QObject {
    Q_OBJECT
    ServidorTeste srv;
    // Declared before the page because the page keeps a raw pointer to it and has to be destroyed
    // first.
    std::unique_ptr<ClienteApi> api;
    std::unique_ptr<PaginaBackups> pagina;
    QStringList avisos;
    QTemporaryDir pasta;
    // Filled by the fake save dialog with the path the page suggested, so a test can check the
    // suggestion apart from the path it answers with.
    QString propostoAoSalvar;
    // What the fake save dialog returns; an empty text plays a user who cancelled. init does not
    // clear it, so each download test sets it.
    QString escolhaSalvar;
    QString escolhaAbrir;

    // Looks a widget up by object name and type. A name that does not match gives null, which
    // callers use directly, so renaming a widget in the page means changing it here too.
    template <typename W>
    W* w(const char* nome) { return pagina->findChild<W*>(QLatin1String(nome)); }
    QTableWidget* tabela() { return w<QTableWidget>("tabelaBackups"); }

    // Scripts the list, loads it and returns once it should be on screen. It expects exactly one
    // more GET than before, so it can be called several times in a test.
    void carregar(const QJsonObject& r)
    {
        srv.roteirizar("GET", LISTA, ok(r));
        const int antes = srv.contar("GET", LISTA);
        pagina->carregarBackups();
        QTRY_COMPARE(srv.contar("GET", LISTA), antes + 1);
        // Com a máquina carregada a resposta pode chegar bem depois do
        // pedido: com linhas, espera a tabela tê-las (uma seleção feita
        // antes seria perdida quando a tabela é refeita).
        const int linhas = int(r.value("backups").toArray().size());
        if (linhas > 0)
            QTRY_COMPARE(tabela()->rowCount(), linhas);
        // For an empty list, or one with as many rows as the last, the row count cannot tell that
        // the reply was drawn; this pause covers those cases.
        QTest::qWait(30);
    }

    // Returns the body of the first request to the path, which is enough because init clears the
    // record before each test. An empty object means that none was found.
    QJsonObject corpoDe(const QString& caminho)
    {
        for (const auto& r : srv.requisicoes())
            if (r.caminho == caminho)
                return r.json();
        return {};
    }

    // Creates or overwrites a file in the temporary folder and returns its full path. The file is
    // closed when f goes out of scope, so the content is on disk before the page opens it.
    QString arquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString c = pasta.filePath(nome);
        QFile f(c);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(conteudo);
        return c;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(pasta.isValid());
        QVERIFY(srv.iniciar());
        api = entrarComPerfil(srv, "ADMINISTRADOR", {"configuracoes/ver", "configuracoes/editar"});
        QVERIFY(api);
    }
    void init()
    {
        avisos.clear();
        // The server outlives the tests, so scripted answers and recorded requests are both
        // cleared, or an earlier test would change replies and counts in this one.
        srv.limparRoteiro();
        srv.limparRequisicoes();
        pagina = std::make_unique<PaginaBackups>(api.get());
        // Fixes the theme, since one test compares cell text with a literal colour.
        pagina->definirTema(Tema::claro());
        // Real file dialogs would wait for a user. The first replacement saves and records the
        // suggested path; the second opens. Both read the members when called, so a test may set
        // them after init.
        pagina->definirDialogos(
            [this](QWidget*, const QString&, const QString& inicial, const QString&) {
                propostoAoSalvar = inicial;
                return escolhaSalvar;
            },
            [this](QWidget*, const QString&, const QString&, const QString&) { return escolhaAbrir; });
        // Notices are kept in order, and most checks compare the whole list, so an unexpected
        // extra notice fails the test as well.
        connect(pagina.get(), &PaginaAdministracao::aviso, this, [this](const QString& t) { avisos << t; });
    }
    // Destroys the page after each test, failed ones included. Its reload timer is a child of the
    // page and goes with it, so it cannot send requests during the next test.
    void cleanup() { pagina.reset(); }

    // The table and the "no backups" label trade places, and both directions matter because the
    // same page is loaded twice. The ISO date ending in Z is shown with UTC spelled out.
    void listaVaziaEDepoisCheia()
    {
        carregar({{"backups", QJsonArray()}});
        QVERIFY(!w<QLabel>("rotuloSemBackups")->isHidden());
        QVERIFY(tabela()->isHidden());
        carregar({{"backups", QJsonArray{backup("a.ZRB")}}});
        QVERIFY(w<QLabel>("rotuloSemBackups")->isHidden());
        QVERIFY(!tabela()->isHidden());
        QCOMPARE(tabela()->item(0, 1)->text(), QStringLiteral("2026-12-01 03:00:00 UTC"));
        QCOMPARE(tabela()->item(0, 3)->text(), QStringLiteral("banco + histórico"));
        QCOMPARE(tabela()->item(0, 4)->text(), QStringLiteral("com senha"));
    }

    void celulasDeAviso()
    {
        // The first entry has invalido set to false and is still shown as unreadable: the presence
        // of the key decides, not its value, and it wins over com_historico.
        carregar({{"backups", QJsonArray{QJsonObject{{"arquivo", "x"}, {"invalido", false}, {"com_historico", true},
                                                     {"modificado_em", 86400 * 2 + 3661.9}},
                                         QJsonObject{{"arquivo", "y"}}}}});
        const QColor ambar("#ca8a04");
        QCOMPARE(tabela()->item(0, 3)->text(), QStringLiteral("ilegível"));
        QCOMPARE(tabela()->item(0, 3)->foreground().color(), ambar);
        QCOMPARE(tabela()->item(0, 4)->text(), QStringLiteral("sem senha"));
        QCOMPARE(tabela()->item(0, 4)->foreground().color(), ambar);
        // Without gerado_em the file's modification time is used: 2 days and 3661.9 s after the
        // epoch is 3 January 1970, 01:01:01, shown without the seconds.
        QCOMPARE(tabela()->item(0, 1)->text(), QStringLiteral("1970-01-03 01:01 UTC"));
        // The second entry has only a name: no date leaves the cell empty, no server gives a dash,
        // no history flag reads as configuration only, and no size counts as 0 B.
        QCOMPARE(tabela()->item(1, 1)->text(), QString());
        QCOMPARE(tabela()->item(1, 2)->text(), QStringLiteral("—"));
        QCOMPARE(tabela()->item(1, 3)->text(), QStringLiteral("só a configuração"));
        QCOMPARE(tabela()->item(1, 5)->text(), QStringLiteral("0 B"));
    }

    void tamanhos_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("brasil");
        QTest::newRow("1023") << 1023.0 << "1023 B" << "1023 B";
        QTest::newRow("1024") << 1024.0 << "1 KB" << "1 KB";
        // 1048575 bytes is one short of a megabyte, so the unit stays KB; 1023.999 then rounds to
        // 1024 and gains a thousands separator. KB has no decimals, while MB and GB have one.
        QTest::newRow("quase mega") << 1048575.0 << "1,024 KB" << "1.024 KB";
        QTest::newRow("mega") << 1048576.0 << "1.0 MB" << "1,0 MB";
        QTest::newRow("giga") << 1073741824.0 << "1.0 GB" << "1,0 GB";
        // The fraction is cut towards zero, so -5.7 gives -5 and not -6.
        QTest::newRow("negativo truncado") << -5.7 << "-5 B" << "-5 B";
        // A double this large does not fit in 64 bits, so the result stops at the smallest 64-bit
        // integer.
        QTest::newRow("negativo além de 64 bits") << -1e308 << "-9223372036854775808 B" << "-9223372036854775808 B";
    }
    void tamanhos()
    {
        QFETCH(double, bytes);
        QFETCH(QString, c);
        QFETCH(QString, brasil);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString emIngles = ArquivoBackup::textoTamanho(bytes);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const QString emPortugues = ArquivoBackup::textoTamanho(bytes);
        // The default locale is global to the process. It is restored before the comparisons
        // because a failed QCOMPARE leaves the function at once, and later tests expect a decimal
        // point, as in "1.5 MB".
        QLocale::setDefault(QLocale::c());
        QCOMPARE(emIngles, c);
        QCOMPARE(emPortugues, brasil);
    }

    void estadoDoTrabalho_data()
    {
        QTest::addColumn<QJsonValue>("estado");
        // One column serves two checks: while a job is pending or being processed the timer runs
        // and the generate button is disabled, and otherwise it is the reverse.
        QTest::addColumn<bool>("timer");
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("rotulo"); // vazio: escondido
        QTest::newRow("ausente") << QJsonValue() << false << "Gerar backup" << "";
        QTest::newRow("pendente") << QJsonValue(QJsonObject{{"status", "PENDENTE"}}) << true << "Gerando…"
                                  << "Gerando o backup… com todo o histórico isso leva alguns minutos.";
        QTest::newRow("processando") << QJsonValue(QJsonObject{{"status", "PROCESSANDO"}}) << true << "Gerando…"
                                     << "Gerando o backup… com todo o histórico isso leva alguns minutos.";
        // An error without text still shows the label, with the fixed beginning and nothing after
        // the colon.
        QTest::newRow("erro sem texto") << QJsonValue(QJsonObject{{"status", "ERRO"}}) << false << "Gerar backup"
                                        << "O último backup falhou: ";
    }
    void estadoDoTrabalho()
    {
        QFETCH(QJsonValue, estado);
        QFETCH(bool, timer);
        QFETCH(QString, botao);
        QFETCH(QString, rotulo);
        QJsonObject r{{"backups", QJsonArray()}};
        // A default QJsonValue is null. The key is then left out of the reply, so the first row
        // tests a missing state and not a null one.
        if (!estado.isUndefined() && !estado.isNull())
            r.insert("estado", estado);
        carregar(r);
        auto* t = pagina->findChild<QTimer*>("timerBackups");
        QCOMPARE(t->isActive(), timer);
        QCOMPARE(t->interval(), 5000);
        QCOMPARE(w<QPushButton>("botaoGerarBackup")->text(), botao);
        QCOMPARE(w<QPushButton>("botaoGerarBackup")->isEnabled(), !timer);
        QCOMPARE(w<QLabel>("rotuloEstadoBackup")->isHidden(), rotulo.isEmpty());
        if (!rotulo.isEmpty())
            QCOMPARE(w<QLabel>("rotuloEstadoBackup")->text(), rotulo);
        // Uma resposta parada desliga a recarga.
        carregar({{"estado", QJsonObject{{"status", "CONCLUIDO"}}}});
        // In the two running rows this is where the timer goes from active to stopped; in the
        // others it checks that a finished job does not start it.
        QVERIFY(!t->isActive());
    }

    // A folder that refuses writes blocks only what changes it from this page, sending and
    // deleting, and the tooltip names the folder. Generating and downloading stay available.
    void pastaSemEscrita()
    {
        carregar({{"pasta_gravavel", false}, {"pasta", "/var/bk"}});
        auto* enviar = w<QPushButton>("botaoEnviarBackup");
        auto* apagar = botaoComTexto<QPushButton>(pagina.get(), "Apagar o selecionado…");
        QVERIFY(!enviar->isEnabled());
        QVERIFY(!apagar->isEnabled());
        QVERIFY(apagar->toolTip().startsWith("A pasta de backups do servidor (/var/bk) não aceita escrita"));
        QVERIFY(w<QPushButton>("botaoGerarBackup")->isEnabled());
        QVERIFY(w<QPushButton>("botaoBaixarBackup")->isEnabled());
        // The text "nao" is not the boolean false, so it does not block: the page treats the
        // folder as writable.
        carregar({{"pasta_gravavel", "nao"}});
        QVERIFY(enviar->isEnabled());
    }

    void gerarComSenhaEmBranco()
    {
        srv.roteirizar("POST", GERAR, ok());
        w<QPushButton>("botaoGerarBackup")->click();
        // Read straight after the click, before the event loop can deliver the reply, so this is
        // the label for a request still on its way.
        QCOMPARE(w<QPushButton>("botaoGerarBackup")->text(), QStringLiteral("Enviando pedido…"));
        QTRY_COMPARE(w<QPushButton>("botaoGerarBackup")->text(), QStringLiteral("Gerando…"));
        // A blank password is sent as an empty string, not left out.
        QCOMPARE(compacto(corpoDe(GERAR)), compacto({{"com_historico", true}, {"senha", ""}}));
        QVERIFY(pagina->findChild<QTimer*>("timerBackups")->isActive());
        // Accepting the job does not reload the list at once; the timer just started is what will
        // ask for it.
        QCOMPARE(srv.contar("GET", LISTA), 0);
    }

    void gerarRecusado()
    {
        srv.roteirizar("POST", GERAR, RespostaRoteirizada::json({{"mensagem", "ocupado"}}, 409));
        w<QLineEdit>("campoSenhaBackup")->setText("s");
        w<QPushButton>("botaoGerarBackup")->click();
        QTRY_COMPARE(avisos, QStringList{"Não foi possível pedir o backup: ocupado"});
        QCOMPARE(w<QPushButton>("botaoGerarBackup")->text(), QStringLiteral("Gerar backup"));
        QVERIFY(w<QPushButton>("botaoGerarBackup")->isEnabled());
        // After a refusal the typed password stays in the field, so the user can try again without
        // typing it anew.
        QCOMPARE(w<QLineEdit>("campoSenhaBackup")->text(), QStringLiteral("s"));
    }

    // The values are the names of the standard buttons that the box responder presses.
    void apagarPerguntaAntes_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::newRow("sim") << "Yes";
        QTest::newRow("nao") << "No";
    }
    void apagarPerguntaAntes()
    {
        QFETCH(QString, resposta);
        carregar({{"backups", QJsonArray{backup("a.ZRB")}}});
        srv.roteirizar("POST", EXCLUIR, ok({{"bytes", 1572864}}));
        auto* apagar = botaoComTexto<QPushButton>(pagina.get(), "Apagar o selecionado…");
        // With nothing selected the click must end in a notice. The responder is only created
        // further down, so no question may open here.
        apagar->click();
        QCOMPARE(avisos, QStringList{"Escolha um backup na lista."});
        avisos.clear();
        tabela()->setCurrentCell(0, 0);
        // Has to exist before the click, which opens the question, and it keeps the texts of the
        // boxes it answered for the check that follows.
        RespondedorDeCaixas caixas(resposta);
        apagar->click();
        QCOMPARE(caixas.textos.value(0),
                 QStringLiteral("Apagar o backup a.ZRB (%1) do servidor?\n\nEsta ação não pode ser desfeita — e este "
                                "arquivo pode ser a única cópia da instalação.")
                     .arg(ArquivoBackup::textoTamanho(1048576)));
        // Refusing sends nothing and leaves the button with its usual label; the short wait gives
        // a mistaken request time to show up.
        if (resposta == QLatin1String("No")) {
            QTest::qWait(50);
            QCOMPARE(srv.contar("POST", EXCLUIR), 0);
            QCOMPARE(apagar->text(), QStringLiteral("Apagar o selecionado…"));
            return;
        }
        // The freed size comes from the server's reply, not from the list: 1572864 bytes are 1.5
        // MB, while the listed backup has 1 MB.
        QTRY_COMPARE(avisos, QStringList{"Backup a.ZRB apagado do servidor (1.5 MB liberados)."});
        QCOMPARE(compacto(corpoDe(EXCLUIR)), compacto({{"arquivo", "a.ZRB"}}));
        // One GET came from carregar at the start and the other is the reload after the deletion.
        QTRY_COMPARE(srv.contar("GET", LISTA), 2);
    }

    void baixarParaODisco()
    {
        // The name carries folders, a space and an accent. Only its last part may reach the
        // suggested local path, but the server must get it whole.
        const QString nome = QStringLiteral("../../etc/a bé.ZRB");
        carregar({{"backups", QJsonArray{backup(nome)}}});
        const QByteArray bytes = QByteArrayLiteral("ZRBBKP") + QByteArray(2048, 'x');
        srv.roteirizar("GET", BAIXAR, RespostaRoteirizada::bruto(bytes, 200, "application/octet-stream"));
        // The destination already exists with other content, so the test also covers replacing a
        // file.
        escolhaSalvar = arquivo("local.ZRB", "antigo");
        tabela()->setCurrentCell(0, 0);
        auto* baixar = w<QPushButton>("botaoBaixarBackup");
        baixar->click();
        // The fake dialog runs inside the click, so the suggestion can be checked without waiting.
        // It joins the home folder and the bare file name, with the ../../etc part removed.
        QCOMPARE(propostoAoSalvar, QDir::homePath() + QStringLiteral("/a bé.ZRB"));
        QCOMPARE(baixar->text(), QStringLiteral("Baixando…"));
        // The 2054 bytes received are about 0.002 MB, which one decimal shows as 0.0.
        QTRY_COMPARE(avisos, QStringList{QStringLiteral("Backup salvo em %1 (0.0 MB).").arg(escolhaSalvar)});
        // The slashes, the space and both UTF-8 bytes of the é travel percent-encoded, so the name
        // arrives as a single parameter.
        QCOMPARE(srv.requisicoes().last().consulta, QStringLiteral("arquivo=..%2F..%2Fetc%2Fa%20b%C3%A9.ZRB"));
        QFile f(escolhaSalvar);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        QVERIFY(baixar->isEnabled());
        QCOMPARE(baixar->text(), QStringLiteral("Baixar o selecionado…"));
    }

    // A JSON reply in place of a backup is reported, and the file the user chose to overwrite
    // keeps its old content.
    void baixarJsonNaoGrava()
    {
        carregar({{"backups", QJsonArray{backup("a.ZRB")}}});
        srv.roteirizar("GET", BAIXAR, ok({{"erro", "não"}}));
        escolhaSalvar = arquivo("local2.ZRB", "antigo");
        tabela()->setCurrentCell(0, 0);
        w<QPushButton>("botaoBaixarBackup")->click();
        QTRY_COMPARE(avisos, QStringList{"O servidor não devolveu um arquivo de backup válido."});
        QFile f(escolhaSalvar);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("antigo"));
    }

    void baixarCanceladoNaoPede()
    {
        carregar({{"backups", QJsonArray{backup("a.ZRB")}}});
        // An empty path means that the dialog was cancelled. It is cleared by hand because an
        // earlier test may have left a path here.
        escolhaSalvar.clear();
        tabela()->setCurrentCell(0, 0);
        w<QPushButton>("botaoBaixarBackup")->click();
        QTest::qWait(30);
        QCOMPARE(srv.contar("GET", BAIXAR), 0);
        QVERIFY(w<QPushButton>("botaoBaixarBackup")->isEnabled());
    }

    void envioRecusaArquivoSemAssinatura()
    {
        // The extension is right but the content does not begin with ZRBBKP, and the content
        // decides. Both notices in this test are read without waiting, because the file is checked
        // inside the click.
        escolhaAbrir = arquivo("falso.ZRB", "PK\x03\x04 zip");
        w<QPushButton>("botaoEnviarBackup")->click();
        QCOMPARE(avisos, QStringList{"“falso.ZRB” não é um backup do Tavrin (.ZRB)."});
        escolhaAbrir = pasta.filePath("nao-existe.ZRB");
        w<QPushButton>("botaoEnviarBackup")->click();
        // An unreadable file is reported with its full path, while a wrong signature is reported
        // with the file name only.
        QCOMPARE(avisos.last(), QStringLiteral("Não foi possível ler %1.").arg(escolhaAbrir));
        QTest::qWait(30);
        QCOMPARE(srv.contar("POST", ENVIAR), 0);
    }

    // Each row gives the server's reply, the exact notices expected and how many times the list is
    // reloaded. Only a reply with ok true reloads it; a 200 with ok false is a failure with its
    // own notice, and the 500 adds no notice here.
    void envioDesfechos_data()
    {
        QTest::addColumn<RespostaRoteirizada>("resposta");
        QTest::addColumn<QStringList>("esperados");
        QTest::addColumn<int>("recargas");
        QTest::newRow("ok") << ok({{"arquivo", "enviado.ZRB"}, {"comando", "zarn_daemons restaurar /x"}})
                            << QStringList{"Arquivo guardado no servidor como enviado.ZRB. Para restaurar, rode lá: "
                                           "zarn_daemons restaurar /x"}
                            << 1;
        QTest::newRow("ok sem partes") << ok() << QStringList{"Arquivo guardado no servidor como . Para restaurar, rode lá: "}
                                       << 1;
        QTest::newRow("200 com ok falso") << RespostaRoteirizada::json({{"ok", false}, {"erro", "disco cheio"}})
                                          << QStringList{"O servidor não guardou o arquivo enviado: disco cheio"} << 0;
        QTest::newRow("500") << RespostaRoteirizada::json({{"erro", "x"}}, 500) << QStringList{} << 0;
    }
    void envioDesfechos()
    {
        QFETCH(RespostaRoteirizada, resposta);
        QFETCH(QStringList, esperados);
        QFETCH(int, recargas);
        // The 50 ms delay keeps the upload in progress while the busy label and the disabled
        // button are checked.
        srv.roteirizar("POST", ENVIAR, resposta.comAtraso(50));
        srv.roteirizar("GET", LISTA, ok());
        // Só a assinatura: passa e vai como 0.0 MB; extensão não importa.
        escolhaAbrir = arquivo("copia.bin", "ZRBBKP");
        auto* enviar = w<QPushButton>("botaoEnviarBackup");
        enviar->click();
        QCOMPARE(enviar->text(), QStringLiteral("Enviando 0.0 MB…"));
        QVERIFY(!enviar->isEnabled());
        QTRY_VERIFY(enviar->isEnabled());
        QCOMPARE(enviar->text(), QStringLiteral("Enviar arquivo"));
        // The button is enabled again before the reload has necessarily reached the server, so the
        // count of GETs needs this margin.
        QTest::qWait(50);
        QCOMPARE(avisos, esperados);
        QCOMPARE(srv.contar("GET", LISTA), recargas);
        const auto pedidos = srv.requisicoes();
        // Searched by path, because the reload puts a request after the upload and the last one
        // recorded may not be it.
        const auto it = std::find_if(pedidos.cbegin(), pedidos.cend(), [](const auto& r) { return r.caminho == ENVIAR; });
        QVERIFY(it != pedidos.cend());
        // The part must be named arquivo and carry only the file's own name, without the local
        // folder it was read from.
        QVERIFY(it->corpo.contains("name=\"arquivo\"; filename=\"copia.bin\""));
    }
};

QTEST_MAIN(TestePaginaBackups)
#include "tst_paginabackups.moc"
