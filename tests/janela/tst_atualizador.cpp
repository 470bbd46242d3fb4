// Atualizador na entrada: leitura da resposta de "/versao.php", chave de
// plataforma, espera limitada e a decisão com a guarda contra laço de troca.
#include <QJsonArray>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "janela/atualizadorapp.h"
#include "janela/caixas.h"
#include "nucleo/clienteapi.h"
#include "servidor/servidorteste.h"

using namespace zarn;
using zarn::teste::Caixas;
using zarn::teste::RespostaRoteirizada;
using zarn::teste::ServidorTeste;

namespace {

// Exercises the update check made at sign-in, from parsing the version answer to deciding whether
// the program goes on. A scripted server supplies the answer, a Caixas object clicks through the
// modal boxes from its own timer, and the two settings keys below carry the memory between starts:
// the version last tried, and whether the loop warning was already shown. The tests seed those
// keys, run the check and compare its return value, the boxes seen and the keys left behind. The
// running program counts as 1.0.12 throughout.
const QString TENTADA = QStringLiteral("atualizacao/versao_tentada");
const QString AVISADO = QStringLiteral("atualizacao/laco_avisado");

// Smallest well-formed answer. The downloads map stays empty, so a test that clicks the update
// button gets a failure box instead of a transfer.
QJsonObject respostaVersao(const QString& app, const QString& minima)
{
    return QJsonObject{{"ok", true},
                       {"servidor", QJsonObject{{"versao", "2026.1.15"}}},
                       {"apps", QJsonObject{{"versao", app}, {"minima", minima}, {"downloads", QJsonObject{}}}}};
}

}

class TesteAtualizador : public QObject {
    Q_OBJECT

    ServidorTeste* srv = nullptr;
    ClienteApi* api = nullptr;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The names have to be set before the first QSettings(), which derives its storage
        // location from them. An application name of its own keeps the clear() calls here away
        // from the settings of the other test programs.
        QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
        QCoreApplication::setApplicationName(QStringLiteral("Cliente-teste-atualizador"));
    }
    void init()
    {
        QSettings().clear();
        srv = new ServidorTeste(this);
        QVERIFY(srv->iniciar());
        api = new ClienteApi(this);
        api->definirServidor(srv->base());
    }
    void cleanup()
    {
        // The client goes before the server it talks to. Both are children of this long-lived test
        // object, so without the explicit deletes they would pile up until the whole run ended.
        delete api;
        api = nullptr;
        delete srv;
        srv = nullptr;
        QSettings().clear();
    }

    void leituraDaResposta()
    {
        const QJsonObject resposta{
            {"ok", true},
            {"servidor", QJsonObject{{"versao", " 2026.1.15 "}}},
            {"apps",
             QJsonObject{{"versao", "\t1.0.13 "},
                         {"minima", 7},
                         {"downloads",
                          QJsonObject{{"linux-x86_64", QJsonObject{{"url", " http://h/p "},
                                                                   {"sha256", "  ABCD  "},
                                                                   {"tamanho", 1234.9}}},
                                      {"Linux-x86_64", QJsonObject{{"url", "http://h/q"}, {"tamanho", "99"}}},
                                      {"macos", QJsonObject{{"url", ""}, {"sha256", "ab"}}},
                                      {"windows-x86_64", QJsonObject{{"sha256", "ab"}}},
                                      {"freebsd-amd64", QJsonObject{{"url", 5}}}}}}}};
        // Versions and the SHA-256 are trimmed, tab included, but the address keeps its spaces and
        // the digest keeps its case.
        const InfoVersao info = lerInfoVersao(resposta);
        QVERIFY(info.ok);
        QCOMPARE(info.versaoServidor, QStringLiteral("2026.1.15"));
        QCOMPARE(info.versaoApp, QStringLiteral("1.0.13"));
        // The minimum came as the number 7, not as a string, and is read as empty, which means no
        // minimum.
        QCOMPARE(info.versaoMinima, QString());
        // Sem "url" o pacote some; a chave vale como veio, maiúsculas e tudo.
        QCOMPARE(info.downloads.size(), 2);
        const InfoVersao::Download d = info.downloads.value(QStringLiteral("linux-x86_64"));
        QCOMPARE(d.url, QStringLiteral(" http://h/p "));
        QCOMPARE(d.sha256, QStringLiteral("ABCD"));
        // A fractional size is cut, not rounded: 1234.9 gives 1234.
        QCOMPARE(d.tamanho, qint64(1234));
        // A size sent as text is not converted, so "99" counts as 0, the same as no size at all.
        QCOMPARE(info.downloads.value(QStringLiteral("Linux-x86_64")).tamanho, qint64(0));

        // Only a JSON boolean passes for "ok"; the text "true" does not.
        QVERIFY(!lerInfoVersao(QJsonObject{{"ok", "true"}}).ok);
        QVERIFY(lerInfoVersao(QJsonObject{}).downloads.isEmpty());
    }

    void chaveDePlataforma_data()
    {
        QTest::addColumn<QString>("sistema");
        QTest::addColumn<QString>("processador");
        QTest::addColumn<QString>("chave");
        QTest::newRow("macos") << "macos" << "arm64" << "macos";
        QTest::newRow("windows x86_64") << "windows" << "x86_64" << "windows-x86_64";
        // 32-bit Windows is given the x86_64 package, whereas arm64 keeps a key of its own.
        QTest::newRow("windows i386") << "windows" << "i386" << "windows-x86_64";
        QTest::newRow("windows arm64") << "windows" << "arm64" << "windows-arm64";
        QTest::newRow("freebsd") << "freebsd" << "amd64" << "freebsd-amd64";
        QTest::newRow("debian") << "debian" << "arm64" << "linux-arm64";
        // An empty processor name falls back to x86_64.
        QTest::newRow("processador vazio") << "ubuntu" << "" << "linux-x86_64";
        // The system name is compared with its case, so "MacOS" misses the macos branch and lands
        // in the Linux default, as debian and ubuntu do.
        QTest::newRow("maiúsculas não são macos") << "MacOS" << "x86_64" << "linux-x86_64";
    }
    void chaveDePlataforma()
    {
        QFETCH(QString, sistema);
        QFETCH(QString, processador);
        QFETCH(QString, chave);
        QCOMPARE(chavePlataforma(sistema, processador), chave);
    }

    void versaoSemTokenMesmoComSessao()
    {
        srv->definirUsuario(QStringLiteral("op"), QStringLiteral("segredo"), QJsonObject{{"codigo", 7}});
        // The spy has to exist before entrar() is called, or a quick answer could be missed.
        QSignalSpy entrou(api, &ClienteApi::entrou);
        api->entrar(QStringLiteral("op"), QStringLiteral("segredo"));
        QVERIFY(entrou.wait(5000));
        QVERIFY(entrou.first().at(0).toBool());
        // Without a real token in the session, the missing header checked below would prove
        // nothing.
        QVERIFY(!api->sessao().token.isEmpty());

        srv->roteirizar(QStringLiteral("GET"), QStringLiteral("/versao.php"),
                        RespostaRoteirizada::json(respostaVersao(QStringLiteral("1.0.12"), QStringLiteral("1.0.0"))));
        AtualizadorApp atualizador(api);
        const InfoVersao info = atualizador.consultar(5000);
        QVERIFY(info.ok);
        QCOMPARE(info.versaoApp, QStringLiteral("1.0.12"));
        QCOMPARE(srv->contar(QStringLiteral("GET"), QStringLiteral("/versao.php")), 1);
        for (const auto& req : srv->requisicoes()) {
            if (req.caminho == QLatin1String("/versao.php"))
                QVERIFY(!req.temCabecalho("authorization"));
        }
    }

    // Sem resposta a tempo o programa segue e nada da contabilidade muda.
    void semRespostaSegueSemMexer_data()
    {
        QTest::addColumn<int>("modo");
        QTest::newRow("nunca responde") << 0;
        QTest::newRow("responde depois da espera") << 1;
        QTest::newRow("HTTP 500") << 2;
        QTest::newRow("sem endereço") << 3;
    }
    void semRespostaSegueSemMexer()
    {
        QFETCH(int, modo);
        // The minimum, 1.0.13, is above the running 1.0.12, so this answer would raise the
        // mandatory box if it were acted on. In the HTTP 500 case the body is intact, and only the
        // status tells the updater to ignore it.
        const QJsonObject obrigatoria = respostaVersao(QStringLiteral("1.0.14"), QStringLiteral("1.0.13"));
        if (modo == 0)
            srv->roteirizar(QStringLiteral("GET"), QStringLiteral("/versao.php"), RespostaRoteirizada::nunca());
        else if (modo == 1)
            srv->roteirizar(QStringLiteral("GET"), QStringLiteral("/versao.php"),
                            RespostaRoteirizada::json(obrigatoria).comAtraso(800));
        else if (modo == 2)
            srv->roteirizar(QStringLiteral("GET"), QStringLiteral("/versao.php"),
                            RespostaRoteirizada::json(obrigatoria, 500));
        else
            api->definirServidor(QString());
        {
            QSettings config;
            // 1.0.11 matches neither the running version nor the announced one, so a decision
            // taken by mistake would wipe both keys and be noticed.
            config.setValue(TENTADA, QStringLiteral("1.0.11"));
            config.setValue(AVISADO, true);
        }
        // No buttons are scripted: an unexpected box is recorded and closed, so the test fails on
        // the list instead of hanging.
        Caixas caixas;
        {
            // The inner block destroys the updater while its request may still be open. In the
            // delayed case the answer is due at 800 ms and the wait ends at 200 ms, so it arrives
            // during the 1200 ms pause further down.
            AtualizadorApp atualizador(api);
            atualizador.definirEsperaDeTeste(200);
            QVERIFY(!atualizador.conferirAoEntrar(nullptr));
        }
        // A resposta atrasada chega com o atualizador já destruído.
        QTest::qWait(modo == 1 ? 1200 : 50);
        QVERIFY(caixas.vistas.isEmpty());
        QSettings config;
        QCOMPARE(config.value(TENTADA).toString(), QStringLiteral("1.0.11"));
        QCOMPARE(config.value(AVISADO).toBool(), true);
    }

    void respostaAtrasadaNaoMudaConsulta()
    {
        srv->roteirizar(QStringLiteral("GET"), QStringLiteral("/versao.php"),
                        RespostaRoteirizada::json(respostaVersao(QStringLiteral("1.0.13"), QString()))
                            .comAtraso(600));
        AtualizadorApp atualizador(api);
        // 100 ms of patience against a 600 ms delay: the query must give up and return a result
        // with ok false.
        const InfoVersao info = atualizador.consultar(100);
        QVERIFY(!info.ok);
        // Confirms that the request did reach the server; a query that was never sent would also
        // have come back not ok. The 900 ms pause then lets the late answer arrive while the
        // updater is still alive.
        QVERIFY(srv->esperarRequisicoes(1));
        QTest::qWait(900);
        // Outra consulta, agora com tempo, recebe a resposta normalmente.
        QVERIFY(atualizador.consultar(5000).ok);
    }

    // Each row gives the published and minimum versions, the two keys as seeded, the buttons to
    // click in order, whether the program must end, the boxes expected and the keys afterwards. An
    // empty tried version means that the key is absent.
    void decisaoNaEntrada_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("minima");
        QTest::addColumn<QString>("tentadaAntes");
        QTest::addColumn<bool>("avisadoAntes");
        QTest::addColumn<QStringList>("botoes");
        QTest::addColumn<bool>("terminar");
        QTest::addColumn<QStringList>("caixasEsperadas");
        QTest::addColumn<QString>("tentadaDepois");
        QTest::addColumn<bool>("avisadoDepois");

        const QString falha = QStringLiteral("Atualização não aplicada");
        QTest::newRow("mesma versão") << "1.0.12" << "1.0.0" << "" << false << QStringList{} << false
                                      << QStringList{} << "" << false;
        QTest::newRow("nova, depois") << "1.0.13" << "" << "" << false << QStringList{"Depois"} << false
                                      << QStringList{"versaoNova"} << "" << false;
        // Failing to apply an optional update does not stop the program: the failure box is
        // acknowledged and the check returns false.
        QTest::newRow("nova, atualizar sem pacote")
            << "1.0.13" << "1.0.12" << "" << false << QStringList{"Atualizar agora", "OK"} << false
            << QStringList{"versaoNova", falha} << "" << false;
        // 2026.1.15 is numerically far above 1.0.12, yet no box is expected: a date-shaped version
        // is not taken for a newer program.
        QTest::newRow("data nunca é mais nova") << "2026.1.15" << "" << "" << false << QStringList{} << false
                                                << QStringList{} << "" << false;
        // A minimum that cannot be read as a version is ignored, so a typing slip on the server
        // does not lock people out.
        QTest::newRow("mínima inválida não obriga") << "1.0.12" << "1.0.99x" << "" << false << QStringList{}
                                                    << false << QStringList{} << "" << false;
        QTest::newRow("obrigatória, sair") << "1.0.14" << "1.0.13" << "" << false << QStringList{"Sair"} << true
                                           << QStringList{"versaoIncompativel"} << "" << false;
        // After a failed mandatory update the same box comes back, hence three clicks: update,
        // acknowledge the failure, leave.
        QTest::newRow("obrigatória, falha e volta")
            << "1.0.14" << "1.0.13" << "" << false << QStringList{"Atualizar agora", "OK", "Sair"} << true
            << QStringList{"versaoIncompativel", falha, "versaoIncompativel"} << "" << false;
        // The minimum alone decides that the program must end; having nothing newer to install,
        // here 1.0.12 again, does not soften it.
        QTest::newRow("obrigatória sem versão mais nova publicada")
            << "1.0.12" << "1.0.13" << "" << false << QStringList{"Sair"} << true
            << QStringList{"versaoIncompativel"} << "" << false;
        QTest::newRow("obrigatória com publicada inválida")
            << "" << "1.0.13" << "" << false << QStringList{"Sair"} << true << QStringList{"versaoIncompativel"}
            << "" << false;
        // 1.0.13 was already tried and the program is still 1.0.12, so the swap did not take.
        // Offering it again would repeat without end; the person is warned once and the tried
        // version stays recorded.
        QTest::newRow("laço, primeiro aviso") << "1.0.13" << "" << "1.0.13" << false << QStringList{"OK"} << false
                                              << QStringList{"atualizacaoEmLaco"} << "1.0.13" << true;
        // With the warning already given, the same state passes in silence.
        QTest::newRow("laço já avisado") << "1.0.13" << "" << "1.0.13" << true << QStringList{} << false
                                         << QStringList{} << "1.0.13" << true;
        // 1.0.14 differs from the tried 1.0.13, so the guard no longer applies: both keys are
        // cleared and the new version is offered as usual.
        QTest::newRow("outra versão anunciada limpa as chaves")
            << "1.0.14" << "" << "1.0.13" << true << QStringList{"Depois"} << false << QStringList{"versaoNova"}
            << "" << false;
        // The running version equals the tried one, so that update succeeded and its record is no
        // longer needed.
        QTest::newRow("já na versão tentada limpa as chaves")
            << "1.0.12" << "" << "1.0.12" << true << QStringList{} << false << QStringList{} << "" << false;
        QTest::newRow("tentada inválida limpa as chaves")
            << "1.0.13" << "" << "lixo" << true << QStringList{"Depois"} << false << QStringList{"versaoNova"}
            << "" << false;
        // The guard covers optional updates only. Below the minimum, the mandatory box appears
        // even for a version already tried, and the keys are left as they were.
        QTest::newRow("obrigatória ignora o laço")
            << "1.0.13" << "1.0.13" << "1.0.13" << true << QStringList{"Sair"} << true
            << QStringList{"versaoIncompativel"} << "1.0.13" << true;
    }
    void decisaoNaEntrada()
    {
        QFETCH(QString, app);
        QFETCH(QString, minima);
        QFETCH(QString, tentadaAntes);
        QFETCH(bool, avisadoAntes);
        QFETCH(QStringList, botoes);
        QFETCH(bool, terminar);
        QFETCH(QStringList, caixasEsperadas);
        QFETCH(QString, tentadaDepois);
        QFETCH(bool, avisadoDepois);

        srv->roteirizar(QStringLiteral("GET"), QStringLiteral("/versao.php"),
                        RespostaRoteirizada::json(respostaVersao(app, minima)));
        {
            QSettings config;
            // The keys are written only when the row sets them, so the other rows start from
            // settings where they do not exist.
            if (!tentadaAntes.isEmpty())
                config.setValue(TENTADA, tentadaAntes);
            if (avisadoAntes)
                config.setValue(AVISADO, true);
        }
        // Has to exist before the check: conferirAoEntrar blocks inside the modal boxes, and only
        // this object's 20 ms timer, running in their event loops, can answer them.
        Caixas caixas;
        caixas.respostas = botoes;
        AtualizadorApp atualizador(api);
        // Nenhum pacote é publicado para esta chave: atualizar falha sem baixar nada.
        atualizador.definirPlataformaDeTeste(QStringLiteral("linux-teste"));
        QCOMPARE(atualizador.conferirAoEntrar(nullptr), terminar);
        QCOMPARE(caixas.nomes(), caixasEsperadas);
        QVERIFY(!caixas.foraDoRoteiro);
        // Together with the line above, this ties the script to what happened: no box lacked its
        // button, and no scripted click was left over.
        QVERIFY(caixas.respostas.isEmpty());
        QSettings config;
        QCOMPARE(config.value(TENTADA).toString(), tentadaDepois);
        QCOMPARE(config.value(AVISADO, false).toBool(), avisadoDepois);
    }

    void textosDasCaixas()
    {
        srv->roteirizar(QStringLiteral("GET"), QStringLiteral("/versao.php"),
                        RespostaRoteirizada::json(respostaVersao(QStringLiteral("1.0.14"), QStringLiteral("1.0.13"))));
        Caixas caixas;
        caixas.respostas = QStringList{QStringLiteral("Sair")};
        AtualizadorApp atualizador(api);
        QVERIFY(atualizador.conferirAoEntrar(nullptr));
        QCOMPARE(caixas.vistas.size(), 1);
        const Caixas::Vista v = caixas.vistas.first();
        QCOMPARE(v.titulo, QStringLiteral("Atualização obrigatória"));
        QCOMPARE(v.icone, QMessageBox::Critical);
        QCOMPARE(v.informativo,
                 QStringLiteral("Versão deste programa: 1.0.12 · mínima aceita pelo servidor: 1.0.13 · disponível: 1.0.14."));
        QCOMPARE(v.botoes, (QStringList{QStringLiteral("Atualizar agora"), QStringLiteral("Sair")}));

        // A publicada não passa desta: só há como sair, e a caixa diz por quê.
        srv->roteirizar(QStringLiteral("GET"), QStringLiteral("/versao.php"),
                        RespostaRoteirizada::json(respostaVersao(QStringLiteral("1.0.12"), QStringLiteral("1.0.13"))));
        // The earlier answer was taken off the list when it was used, so the second box needs its
        // own. The views do accumulate, which is why the new one is found at index 1.
        caixas.respostas = QStringList{QStringLiteral("Sair")};
        QVERIFY(atualizador.conferirAoEntrar(nullptr));
        QCOMPARE(caixas.vistas.size(), 2);
        QCOMPARE(caixas.vistas.at(1).botoes, QStringList{QStringLiteral("Sair")});
        QVERIFY(caixas.vistas.at(1).informativo.contains(QStringLiteral("não publica uma versão mais nova")));

        // The question is built by a static function, so its wording can be checked without
        // opening a box.
        const QString pergunta = AtualizadorApp::textoVersaoNova(QStringLiteral("1.0.13"));
        QCOMPARE(pergunta, QStringLiteral("Versão nova disponível (1.0.13). Atualizar agora?"));
    }
};

// Message boxes are widgets, so the runner must create a full QApplication.
QTEST_MAIN(TesteAtualizador)
#include "tst_atualizador.moc"
