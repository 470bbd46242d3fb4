// Transporte do ClienteApi contra o servidor de testes: o que chega no fio e
// o que o cliente avisa em cada tipo de resposta.
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include "nucleo/clienteapi.h"
#include "nucleo/retornoapi.h"
#include "apoio/apoioteste.h"
#include "servidor/servidorteste.h"

using namespace zarn;
using zarn::teste::RequisicaoGravada;
using zarn::teste::RespostaRoteirizada;
using zarn::teste::ServidorTeste;

namespace {


// The code and the permissions are filled in on purpose: the 401 test checks that they go back to
// 0 and empty, which would prove nothing if they started that way.
QJsonObject usuarioDemo()
{
    return QJsonObject{{"codigo", 7},
                       {"nome", "Operadora"},
                       {"usuario", "op"},
                       {"permissao", "ADMINISTRADOR"},
                       {"permissoes", QJsonObject{{"mapa", QJsonArray{"ver", "editar"}}}}};
}

// Registra, em ordem, sinais e respostas de um pedido.
struct Registro {
    // Signals and callbacks share one list, so a comparison checks their relative order as well.
    // The lambdas below hold this, so a Registro must not be copied or moved once it is in use.
    QStringList eventos;
    void ligar(ClienteApi& api)
    {
        // The bool becomes 0 or 1, as in "gravou:0:carregar:m". The two texts go in one arg()
        // call, so a percent sign inside the first is not taken for a placeholder.
        QObject::connect(&api, &ClienteApi::gravou, [this](bool ok, const QString& oQue, const QString& erro) {
            eventos << QStringLiteral("gravou:%1:%2:%3").arg(ok).arg(oQue, erro);
        });
        QObject::connect(&api, &ClienteApi::falhou,
                         [this](const QString& m) { eventos << QStringLiteral("falhou:") + m; });
        QObject::connect(&api, &ClienteApi::sessaoExpirou, [this] { eventos << QStringLiteral("expirou"); });
    }
    // QJsonObject keeps its keys sorted, so the text doesn't follow the order on the wire:
    // {"ok":true,"n":3} is recorded as {"n":3,"ok":true}.
    ClienteApi::AoObjeto sucesso()
    {
        return [this](const QJsonObject& o) {
            eventos << QStringLiteral("sucesso:") + QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        };
    }
    ClienteApi::AoErro erro()
    {
        return [this](const QString& m) { eventos << QStringLiteral("erro:") + m; };
    }
};

}

class TesteClienteApi : public QObject {
    Q_OBJECT

    ServidorTeste* srv = nullptr;

    // The qualified name is required, since this method hides the free function of the same name.
    // The credentials must match the ones init() registers.
    void entrarNoServidor(ClienteApi& api)
    {
        QVERIFY(zarn::teste::entrarNoServidor(api, *srv, QStringLiteral("op"), QStringLiteral("segredo")));
    }

private slots:
    // A new server for each test and each data row keeps scripted replies, tokens and recorded
    // requests from leaking into the next one.
    void init()
    {
        srv = new ServidorTeste(this);
        QVERIFY(srv->iniciar());
        srv->definirUsuario(QStringLiteral("op"), QStringLiteral("segredo"), usuarioDemo());
    }
    // Deleting here frees the server between tests; its parent would do so only when the whole
    // test object goes away.
    void cleanup()
    {
        delete srv;
        srv = nullptr;
    }

    void enderecoGuardadoSemBrancosNemBarra_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("guardado");
        QTest::newRow("brancos e barras") << "  http://10.0.0.1:8090//  " << "http://10.0.0.1:8090";
        QTest::newRow("ipv6") << " https://[fe80::1]:9000/ " << "https://[fe80::1]:9000";
        // Blanks alone must count as no address at all, the state that semEnderecoNadaSai()
        // exercises.
        QTest::newRow("em branco") << "   " << "";
        QTest::newRow("limpo") << "http://h:1" << "http://h:1";
    }
    void enderecoGuardadoSemBrancosNemBarra()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, guardado);
        ClienteApi api;
        api.definirServidor(digitado);
        QCOMPARE(api.servidor(), guardado);
    }

    // Sem endereço nada sai; o aviso "falhou" vem dentro da chamada e as
    // respostas só depois de ela voltar, pelo laço de eventos, e nunca para
    // um contexto que morreu nesse meio tempo.
    void semEnderecoNadaSai()
    {
        ClienteApi api;
        Registro r;
        r.ligar(api);
        const QString msg = QStringLiteral("Endereço do servidor não configurado.");
        // Marks in the same list the moment each call returns, so that "falhou" before "voltou"
        // proves the signal came from inside the call.
        auto voltou = [&r](const char* qual) { r.eventos << QStringLiteral("voltou:") + QLatin1String(qual); };

        api.buscarApp(QStringLiteral("/dashboard.php"), r.sucesso(), QStringLiteral("carregar"), nullptr, r.erro());
        voltou("buscarApp");
        api.enviarApp(QStringLiteral("/x.php"), {}, r.sucesso(), QStringLiteral("gravar"), nullptr, r.erro());
        voltou("enviarApp");
        // Here the callbacks travel in a RetornoApi, and the success one receives no object.
        api.salvarObjeto({}, RetornoApi{nullptr, [&r] { r.eventos << "sucesso"; }, r.erro()});
        voltou("salvarObjeto");
        api.baixarApp(QStringLiteral("/b"), [&r](const QByteArray& b) { r.eventos << "baixou:" + b; },
                      QStringLiteral("baixar"));
        voltou("baixarApp");
        api.enviarArquivoApp(QStringLiteral("/e"), QStringLiteral("arquivo"), QStringLiteral("/nao/existe"),
                             [&r](const QJsonObject& o) { r.eventos << QStringLiteral("enviou:%1").arg(o.size()); },
                             QStringLiteral("enviar"));
        voltou("enviarArquivoApp");
        // This call emits no falhou signal; the caller hears of the failure through its error
        // callback alone.
        api.buscarVersoes(r.sucesso(), nullptr, [&r](const QString& m) { r.eventos << "versoes:" + m; });
        voltou("buscarVersoes");
        // Two calls whose context dies before the event loop turns: each still emits falhou at
        // once, but their callbacks must be dropped.
        auto* morto = new QObject;
        api.buscarApp(QStringLiteral("/d.php"), r.sucesso(), QStringLiteral("d"), morto, r.erro());
        api.baixarApp(QStringLiteral("/b"), [&r](const QByteArray&) { r.eventos << "baixou morto"; },
                      QStringLiteral("baixar"), morto);
        delete morto;
        voltou("contexto morto");

        const QString falhou = "falhou:" + msg;
        // No event loop has run yet, so anything listed here happened inside the calls. There is
        // no "erro" so far, and no "gravou" either, since there was no reply to judge.
        QCOMPARE(r.eventos, (QStringList{falhou, "voltou:buscarApp", falhou, "voltou:enviarApp", falhou,
                                         "voltou:salvarObjeto", falhou, "voltou:baixarApp", falhou,
                                         "voltou:enviarArquivoApp", "voltou:buscarVersoes", falhou, falhou,
                                         "voltou:contexto morto"}));
        r.eventos.clear();
        // Six answers for eight calls, as the two with the dead context give none. The extra 50 ms
        // then leave room for an unwanted seventh to show up.
        QTRY_COMPARE(r.eventos.size(), 6);
        QTest::qWait(50);
        // The answers keep the order of the calls. A download ends with empty bytes and an upload
        // with an empty object, so those callers are always told that the call is over.
        QCOMPARE(r.eventos, (QStringList{"erro:" + msg, "erro:" + msg, "erro:" + msg, "baixou:", "enviou:0",
                                         "versoes:" + msg}));
        QCOMPARE(srv->requisicoes().size(), 0);
    }

    void cabecalhosECaminhos()
    {
        ClienteApi api;
        entrarNoServidor(api);
        // Checked to be non-empty, otherwise the header comparison below could pass with a bare
        // "Bearer ".
        const QString token = api.sessao().token;
        QVERIFY(!token.isEmpty());
        srv->roteirizar("GET", "/app/dashboard.php", RespostaRoteirizada::json({{"ok", true}}));
        srv->roteirizar("GET", "/app/usuario.php", RespostaRoteirizada::json({{"ok", true}}));
        srv->roteirizar("POST", "/app/vazio.php", RespostaRoteirizada::json({{"ok", true}}));
        srv->roteirizar("GET", "/versao.php", RespostaRoteirizada::json({{"ok", true}}));
        // Drops the sign-in request, so the four requests awaited below are exactly the four
        // calls.
        srv->limparRequisicoes();

        Registro r;
        api.buscarApp(QStringLiteral("/dashboard.php"), r.sucesso(), QStringLiteral("a"));
        api.buscarApp(QStringLiteral("/usuario.php?codigo=5&x=%C3%A9"), r.sucesso(), QStringLiteral("b"));
        api.enviarApp(QStringLiteral("/vazio.php"), QJsonObject(), r.sucesso(), QStringLiteral("c"));
        api.buscarVersoes(r.sucesso());
        // The first wait covers what the server received and the second what the client handled;
        // one doesn't imply the other.
        QVERIFY(srv->esperarRequisicoes(4));
        QTRY_COMPARE(r.eventos.size(), 4);

        // Indexed by path because simultaneous requests may arrive in any order. The query is kept
        // apart, so "/app/usuario.php" is the whole key.
        QHash<QString, RequisicaoGravada> porCaminho;
        for (const auto& q : srv->requisicoes())
            porCaminho.insert(q.caminho, q);

        const auto painel = porCaminho.value("/app/dashboard.php");
        QCOMPARE(painel.metodo, QStringLiteral("GET"));
        QCOMPARE(painel.cabecalho("authorization"), "Bearer " + token.toUtf8());
        // The JSON content type goes out on a GET too, even with an empty body.
        QCOMPARE(painel.cabecalho("content-type"), QByteArray("application/json"));
        QVERIFY(painel.corpo.isEmpty());

        const auto usuario = porCaminho.value("/app/usuario.php");
        // The query must arrive as it was given: %C3%A9 neither decoded to "é" nor encoded again
        // as %25C3%25A9.
        QCOMPARE(usuario.consulta, QStringLiteral("codigo=5&x=%C3%A9"));

        const auto vazio = porCaminho.value("/app/vazio.php");
        QCOMPARE(vazio.metodo, QStringLiteral("POST"));
        // An empty object still travels as valid JSON, not as an empty body.
        QCOMPARE(vazio.corpo, QByteArray("{}"));

        // This route lies outside /app and gets no token, although the client is signed in.
        const auto versao = porCaminho.value("/versao.php");
        QVERIFY(!versao.temCabecalho("authorization"));
        QVERIFY(!versao.temCabecalho("content-type"));
    }

    void corpoComTipos()
    {
        ClienteApi api;
        entrarNoServidor(api);
        srv->roteirizar("POST", "/app/salvar.php", RespostaRoteirizada::json({{"ok", true}}));
        srv->limparRequisicoes();
        Registro r;
        api.enviarApp(QStringLiteral("/salvar.php"),
                      QJsonObject{{"codigo", 12}, {"nome", "á"}, {"ativo", false}, {"lista", QJsonArray{1, "b"}}},
                      r.sucesso(), QStringLiteral("salvar"));
        QVERIFY(srv->esperarRequisicoes(1));
        const QJsonObject corpo = srv->requisicoes().first().json();
        // The type is checked before the value, because toInt() on the text "12" would give 0 and
        // hide the real cause.
        QVERIFY(corpo.value("codigo").isDouble());
        QCOMPARE(corpo.value("codigo").toInt(), 12);
        QCOMPARE(corpo.value("nome").toString(), QStringLiteral("á"));
        // A missing key also reads as false through toBool(), so the type is what proves that the
        // field was sent.
        QVERIFY(corpo.value("ativo").isBool());
        QCOMPARE(corpo.value("lista").toArray(), (QJsonArray{1, "b"}));
    }

    void respostas_data()
    {
        QTest::addColumn<QString>("rota");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QStringList>("esperado");

        const QString op = QStringLiteral("carregar o painel");
        // A failure that came with a reply gives three events in this order. For "negado" they are
        // "gravou:0:carregar o painel:negado", "falhou:carregar o painel: negado" and
        // "erro:negado"; the callback gets the message without the action in front.
        auto falha = [&](const QString& msg) {
            return QStringList{QStringLiteral("gravou:0:%1:%2").arg(op, msg),
                               QStringLiteral("falhou:%1: %2").arg(op, msg), QStringLiteral("erro:") + msg};
        };
        QTest::newRow("200 ok com mais chaves")
            << "/p.php" << 200 << QByteArray(R"({"ok":true,"n":3})") << QStringList{R"(sucesso:{"n":3,"ok":true})"};
        // Success needs the JSON value true; the text "true" doesn't count, even with status 200.
        QTest::newRow("ok como texto") << "/p.php" << 200 << QByteArray(R"({"ok":"true"})") << falha("resposta sem ok");
        QTest::newRow("pagina html") << "/p.php" << 200 << QByteArray("<html><body>oi</body></html>")
                                     << falha("resposta sem ok");
        QTest::newRow("json quebrado") << "/p.php" << 200 << QByteArray(R"({"ok":tr)") << falha("resposta sem ok");
        // The "ok" inside the array is not looked for: the top level has to be an object.
        QTest::newRow("array no lugar de objeto") << "/p.php" << 200 << QByteArray(R"([{"ok":true}])")
                                                  << falha("resposta sem ok");
        QTest::newRow("corpo vazio 200") << "/p.php" << 200 << QByteArray() << falha("resposta sem ok");
        // An empty message that is present is used as it is, with no fallback text, so the signal
        // ends right after "carregar o painel: ".
        QTest::newRow("ok falso mensagem vazia") << "/p.php" << 200 << QByteArray(R"({"ok":false,"mensagem":""})")
                                                 << falha("");
        QTest::newRow("ok falso com mensagem") << "/p.php" << 200
                                               << QByteArray(R"({"ok":false,"mensagem":"negado"})") << falha("negado");
        // The list wins over "mensagem" and its items are joined by a space. When the list is
        // empty, as in the next row, "mensagem" is used.
        QTest::newRow("500 mensagem e erros") << "/p.php" << 500
                                              << QByteArray(R"({"mensagem":"m","erros":["a","b"]})") << falha("a b");
        QTest::newRow("500 erros vazio") << "/p.php" << 500 << QByteArray(R"({"mensagem":"m","erros":[]})")
                                         << falha("m");
        QTest::newRow("500 so erro") << "/p.php" << 500 << QByteArray(R"({"erro":"e"})") << falha("e");
        // A value that isn't text is ignored, and the message falls back to the status.
        QTest::newRow("500 erro nao texto") << "/p.php" << 500 << QByteArray(R"({"erro":5})") << falha("HTTP 500");
        // The number turns into an empty text but keeps its place in the join, which explains the
        // leading space: "" + " " + "b".
        QTest::newRow("500 erros com numero") << "/p.php" << 500 << QByteArray(R"({"erros":[1,"b"]})") << falha(" b");
        QTest::newRow("500 vazio") << "/p.php" << 500 << QByteArray() << falha("HTTP 500");
        QTest::newRow("500 html") << "/p.php" << 500 << QByteArray("<h1>Internal Server Error</h1>")
                                  << falha("HTTP 500");
        // A 404 with no body is read as a route this server doesn't have, and the message names it
        // with the /app prefix. The row after the next shows the contrast: a 404 with a JSON
        // object gives the plain status.
        QTest::newRow("404 vazio")
            << "/alertas.php" << 404 << QByteArray()
            << falha("este servidor não tem /app/alertas.php — ele é de uma versão anterior a essa função");
        QTest::newRow("404 so ok falso") << "/p.php" << 404 << QByteArray(R"({"ok":false})") << falha("HTTP 404");
        QTest::newRow("429 com mensagem") << "/p.php" << 429 << QByteArray(R"({"mensagem":"devagar"})")
                                          << falha("devagar");
        // A 302 isn't handled as an error status: its body is judged by "ok", so the message is
        // not "HTTP 302".
        QTest::newRow("302 sem ok") << "/p.php" << 302 << QByteArray(R"({"x":1})") << falha("resposta sem ok");
    }
    void respostas()
    {
        QFETCH(QString, rota);
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QStringList, esperado);

        ClienteApi api;
        entrarNoServidor(api);
        // The client adds /app by itself, so the script needs the full path while the call gets
        // just rota.
        srv->roteirizar("GET", "/app" + rota,
                        RespostaRoteirizada::bruto(corpo, status, corpo.startsWith('<') ? "text/html" : "application/json"));
        Registro r;
        r.ligar(api);
        api.buscarApp(rota, r.sucesso(), QStringLiteral("carregar o painel"), nullptr, r.erro());
        // Waits for the expected number of events, then 20 ms more, so that an extra one would
        // break the comparison of the whole list.
        QTRY_COMPARE_WITH_TIMEOUT(r.eventos.size(), esperado.size(), 5000);
        QTest::qWait(20);
        QCOMPARE(r.eventos, esperado);
    }

    void conexaoRecusada()
    {
        ClienteApi api;
        // Nothing listens on this port, so the connection fails without any HTTP reply. That
        // leaves two events instead of three: there is no "gravou".
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(zarn::teste::portaFechada());
        api.definirServidor(base);
        Registro r;
        r.ligar(api);
        api.buscarApp(QStringLiteral("/dashboard.php"), r.sucesso(), QStringLiteral("carregar"), nullptr, r.erro());
        QTRY_COMPARE_WITH_TIMEOUT(r.eventos.size(), 2, 10000);
        // The address is escaped because its dots would match any character. The reason in
        // parentheses comes from the network layer and varies, so it just has to be non-empty.
        const QRegularExpression forma(
            "^Não foi possível falar com " + QRegularExpression::escape(base)
            + R"( \(.+\)\. Verifique o endereço, a porta 8090 e a rede\.$)");
        QVERIFY2(r.eventos.at(0).startsWith("falhou:"), qPrintable(r.eventos.at(0)));
        // The prefix "falhou:" has 7 characters, so mid(7) leaves the bare message, which must be
        // the same one the callback receives.
        QVERIFY2(forma.match(r.eventos.at(0).mid(7)).hasMatch(), qPrintable(r.eventos.at(0)));
        QCOMPARE(r.eventos.at(1), "erro:" + r.eventos.at(0).mid(7));
    }

    void servidorQueNuncaResponde()
    {
        // Limite de 20 s: o teste espera por ele de verdade.
        ClienteApi api;
        api.definirServidor(srv->base());
        // This test doesn't sign in, so the server must accept requests without a token; otherwise
        // a refusal would come back at once instead of the silence being tested.
        srv->definirExigeToken(false);
        srv->roteirizar("GET", "/app/lento.php", RespostaRoteirizada::nunca());
        Registro r;
        r.ligar(api);
        QElapsedTimer relogio;
        relogio.start();
        api.buscarApp(QStringLiteral("/lento.php"), r.sucesso(), QStringLiteral("carregar"), nullptr, r.erro());
        // The 30 s ceiling leaves room for the client's own limit to expire first. The floor of 19
        // s checked next shows that the client really waited, with one second of tolerance for the
        // timers.
        QTRY_COMPARE_WITH_TIMEOUT(r.eventos.size(), 2, 30000);
        QVERIFY(relogio.elapsed() >= 19000);
        QVERIFY2(r.eventos.at(0).startsWith("falhou:Não foi possível falar com " + srv->base() + " ("),
                 qPrintable(r.eventos.at(0)));
        QVERIFY(r.eventos.at(0).endsWith(". Verifique o endereço, a porta 8090 e a rede."));
        QVERIFY(r.eventos.at(1).startsWith("erro:Não foi possível falar com"));
    }

    void conexaoFechadaSemResposta_data()
    {
        // The mode goes through the table as an int, which needs no metatype, and is cast back to
        // the enum when the reply is built.
        QTest::addColumn<int>("modo");
        QTest::newRow("fecha") << int(RespostaRoteirizada::FecharSemResposta);
        QTest::newRow("lixo") << int(RespostaRoteirizada::LixoBruto);
    }
    void conexaoFechadaSemResposta()
    {
        QFETCH(int, modo);
        ClienteApi api;
        api.definirServidor(srv->base());
        srv->definirExigeToken(false);
        RespostaRoteirizada resp;
        resp.modo = RespostaRoteirizada::Modo(modo);
        srv->roteirizar("GET", "/app/x.php", resp);
        Registro r;
        r.ligar(api);
        api.buscarApp(QStringLiteral("/x.php"), r.sucesso(), QStringLiteral("carregar"), nullptr, r.erro());
        // Either way of getting no valid reply ends in the same pair, falhou and then erro. The
        // count is checked again after 20 ms, since a broken connection must not be reported
        // twice.
        QTRY_COMPARE_WITH_TIMEOUT(r.eventos.size(), 2, 10000);
        QTest::qWait(20);
        QCOMPARE(r.eventos.size(), 2);
        QVERIFY2(r.eventos.at(0).startsWith("falhou:"), qPrintable(r.eventos.join('|')));
        QVERIFY(r.eventos.at(1).startsWith("erro:"));
    }

    void respostaCortadaNoMeio()
    {
        ClienteApi api;
        entrarNoServidor(api);
        // Complete, this body would be a success, as it carries "ok" true. Only the cut makes it a
        // failure.
        QJsonObject grande{{"ok", true}, {"texto", QString(4000, QLatin1Char('x'))}};
        srv->roteirizar("GET", "/app/x.php", RespostaRoteirizada::cortada(grande));
        Registro r;
        r.ligar(api);
        api.buscarApp(QStringLiteral("/x.php"), r.sucesso(), QStringLiteral("carregar"), nullptr, r.erro());
        // The number of events is left open here, so the test waits for the first one and then 50
        // ms for the rest. What is fixed is that none is a success and the last one is the error
        // callback.
        QTRY_VERIFY_WITH_TIMEOUT(!r.eventos.isEmpty(), 10000);
        QTest::qWait(50);
        // Uma resposta pela metade nunca passa por sucesso.
        for (const QString& e : r.eventos)
            QVERIFY2(!e.startsWith("sucesso:"), qPrintable(e));
        QCOMPARE(r.eventos.last().left(5), QStringLiteral("erro:"));
    }

    void http401EncerraASessao()
    {
        ClienteApi api;
        entrarNoServidor(api);
        // The client still holds a token that the server no longer accepts. The refusal comes
        // before the scripted reply, so the "ok" set up below is never delivered.
        srv->revogarTodos();
        srv->roteirizar("GET", "/app/dashboard.php", RespostaRoteirizada::json({{"ok", true}}));
        Registro r;
        r.ligar(api);
        api.buscarApp(QStringLiteral("/dashboard.php"), r.sucesso(), QStringLiteral("carregar"), nullptr, r.erro());
        QTRY_COMPARE_WITH_TIMEOUT(r.eventos.size(), 1, 5000);
        QTest::qWait(30);
        // An expired session is announced by sessaoExpirou alone: no gravou, no falhou, and not
        // even the error callback of the request.
        QCOMPARE(r.eventos, QStringList{"expirou"});
        QVERIFY(api.sessao().token.isEmpty());
        QCOMPARE(api.sessao().codigo, 0);
        QVERIFY(api.sessao().permissoes.isEmpty());

        // Sem sessão, o próximo pedido vai sem token, e outro 401 passa calado.
        srv->limparRequisicoes();
        api.buscarApp(QStringLiteral("/dashboard.php"), r.sucesso(), QStringLiteral("carregar"), nullptr, r.erro());
        QVERIFY(srv->esperarRequisicoes(1));
        // Silence can't be awaited, so the test gives the second 401 100 ms to arrive and then
        // checks that the list hasn't grown.
        QTest::qWait(100);
        QVERIFY(!srv->requisicoes().first().temCabecalho("authorization"));
        QCOMPARE(r.eventos, QStringList{"expirou"});
    }

    // The dead context silences the callbacks, not the client: a failed buscarApp still emits its
    // two signals. The download of the same route adds none, so the failure row lists just those
    // two.
    void contextoDestruidoAntesDaResposta_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("sinais");
        QTest::newRow("sucesso") << QByteArray(R"({"ok":true})") << 200 << QStringList{};
        QTest::newRow("falha") << QByteArray(R"({"mensagem":"m"})") << 500
                               << QStringList{"gravou:0:carregar:m", "falhou:carregar: m"};
    }
    void contextoDestruidoAntesDaResposta()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(int, status);
        QFETCH(QStringList, sinais);
        ClienteApi api;
        entrarNoServidor(api);
        // The 200 ms delay guarantees that the context is deleted while both replies are still
        // pending.
        srv->roteirizar("GET", "/app/x.php", RespostaRoteirizada::bruto(corpo, status).comAtraso(200));
        Registro r;
        r.ligar(api);
        auto* janela = new QObject;
        api.buscarApp(QStringLiteral("/x.php"), r.sucesso(), QStringLiteral("carregar"), janela, r.erro());
        api.baixarApp(QStringLiteral("/x.php"), [&r](const QByteArray&) { r.eventos << "baixou"; },
                      QStringLiteral("baixar"), janela);
        delete janela;
        QVERIFY(srv->esperarRequisicoes(3)); // entrada + dois pedidos
        // 600 ms is enough even if the two delayed replies came one after the other, 200 + 200.
        QTest::qWait(600);
        QCOMPARE(r.eventos, sinais);
    }

    void baixar_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QByteArray>("recebido");
        QTest::addColumn<QStringList>("sinais");
        // The explicit length of 8 is needed because the content has a zero byte; without it the
        // array would end after "ZRBBKP".
        QTest::newRow("200 bytes") << 200 << QByteArray("ZRBBKP\x00\x01", 8) << QByteArray("ZRBBKP\x00\x01", 8)
                                   << QStringList{};
        // An empty file is a valid download. The callback gets the same empty bytes as in a
        // failure, and the absence of a signal is what tells them apart.
        QTest::newRow("200 vazio") << 200 << QByteArray() << QByteArray() << QStringList{};
        QTest::newRow("403 erro") << 403 << QByteArray(R"({"erro":"proibido"})") << QByteArray()
                                  << QStringList{"falhou:Falha ao baixar o backup: proibido"};
        QTest::newRow("500 sem erro") << 500 << QByteArray("oops") << QByteArray()
                                      << QStringList{"falhou:Falha ao baixar o backup: HTTP 500"};
        QTest::newRow("401 comum") << 401 << QByteArray(R"({"erro":"sessao"})") << QByteArray()
                                   << QStringList{"falhou:Falha ao baixar o backup: sessao"};
    }
    void baixar()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QByteArray, recebido);
        QFETCH(QStringList, sinais);
        ClienteApi api;
        entrarNoServidor(api);
        const QString token = api.sessao().token;
        srv->roteirizar("GET", "/app/backup_baixar.php", RespostaRoteirizada::bruto(corpo, status, "application/octet-stream"));
        srv->limparRequisicoes();
        Registro r;
        r.ligar(api);
        // Starts with a value no row expects, so an empty result has to come from the callback.
        QByteArray obtido("nada");
        bool chamou = false;
        api.baixarApp(QStringLiteral("/backup_baixar.php?arquivo=a%20b.ZRB"),
                      [&](const QByteArray& b) { obtido = b; chamou = true; }, QStringLiteral("baixar o backup"));
        QTRY_VERIFY_WITH_TIMEOUT(chamou, 5000);
        QCOMPARE(obtido, recebido);
        QCOMPARE(r.eventos, sinais);
        QCOMPARE(api.sessao().token, token); // 401 aqui não encerra a sessão
        const auto q = srv->requisicoes().first();
        QCOMPARE(q.consulta, QStringLiteral("arquivo=a%20b.ZRB"));
        QCOMPARE(q.cabecalho("authorization"), "Bearer " + token.toUtf8());
        // Unlike buscarApp, a download sends no content type.
        QVERIFY(!q.temCabecalho("content-type"));
    }

    void baixarSemServidor()
    {
        ClienteApi api;
        api.definirServidor(QStringLiteral("http://127.0.0.1:%1").arg(zarn::teste::portaFechada()));
        Registro r;
        r.ligar(api);
        bool chamou = false;
        // The flag turns true only if the bytes are empty, so the wait checks the content as well
        // as the call.
        api.baixarApp(QStringLiteral("/b"), [&](const QByteArray& b) { chamou = b.isEmpty(); }, QStringLiteral("baixar"));
        QTRY_VERIFY_WITH_TIMEOUT(chamou, 10000);
        QCOMPARE(r.eventos.size(), 1);
        // The pattern ends right after the parenthesis: a download leaves out the advice about
        // address, port and network that buscarApp adds.
        QVERIFY(QRegularExpression(R"(^falhou:Não foi possível falar com http://127\.0\.0\.1:\d+ \(.+\)\.$)")
                    .match(r.eventos.first()).hasMatch());
    }

    void enviarArquivo()
    {
        ClienteApi api;
        entrarNoServidor(api);
        srv->roteirizar("POST", "/app/backup_enviar.php", RespostaRoteirizada::json({{"ok", false}, {"n", 2}}));
        srv->limparRequisicoes();
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("copia.ZRB"));
        QByteArray conteudo("ZRBBKP");
        conteudo.append(QByteArray(300000, '\x7f'));
        {
            // The inner block destroys the QFile, which flushes and closes it before the upload
            // reads the same path.
            QFile f(caminho);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(conteudo);
        }
        QJsonObject obtido;
        bool chamou = false;
        api.enviarArquivoApp(QStringLiteral("/backup_enviar.php"), QStringLiteral("arquivo"), caminho,
                             [&](const QJsonObject& o) { obtido = o; chamou = true; }, QStringLiteral("enviar o backup"));
        QTRY_VERIFY_WITH_TIMEOUT(chamou, 10000);
        // 200: a resposta vai inteira, sem olhar o "ok".
        QCOMPARE(obtido.value("n").toInt(), 2);
        const auto q = srv->requisicoes().first();
        QCOMPARE(q.metodo, QStringLiteral("POST"));
        // Just the start is compared, because the boundary is generated for each request.
        QVERIFY(q.cabecalho("content-type").startsWith("multipart/form-data; boundary="));
        QVERIFY(q.cabecalho("authorization").startsWith("Bearer "));
        // The part must carry the field name given by the caller and the bare file name, without
        // the folder. The blank line that ends its headers is included in the check.
        QVERIFY(q.corpo.contains("Content-Disposition: form-data; name=\"arquivo\"; filename=\"copia.ZRB\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n"));
        // All 300006 bytes, 6 of start plus 300000 of filler, must be in the body in one piece.
        QVERIFY(q.corpo.contains(conteudo));
    }

    void enviarArquivoFalhas_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("esperado");
        // With both keys present, "erros" wins over "erro", and its items are joined by a space.
        QTest::newRow("erros") << 500 << QByteArray(R"({"erros":["a","b"],"erro":"e"})") << "Falha ao enviar o backup: a b";
        QTest::newRow("erro") << 400 << QByteArray(R"({"erro":"grande demais"})") << "Falha ao enviar o backup: grande demais";
        QTest::newRow("nada") << 502 << QByteArray() << "Falha ao enviar o backup: HTTP 502";
    }
    void enviarArquivoFalhas()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, esperado);
        ClienteApi api;
        entrarNoServidor(api);
        srv->roteirizar("POST", "/app/backup_enviar.php", RespostaRoteirizada::bruto(corpo, status));
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("a.ZRB"));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ZRBBKP");
        // Closed by hand because f lives until the end of the test, and the upload needs the bytes
        // on disk before it starts.
        f.close();
        Registro r;
        r.ligar(api);
        // Starts with a key inside, so finding it empty proves that the callback delivered an
        // empty object.
        QJsonObject obtido{{"x", 1}};
        bool chamou = false;
        api.enviarArquivoApp(QStringLiteral("/backup_enviar.php"), QStringLiteral("arquivo"), caminho,
                             [&](const QJsonObject& o) { obtido = o; chamou = true; }, QStringLiteral("enviar o backup"));
        QTRY_VERIFY_WITH_TIMEOUT(chamou, 5000);
        QVERIFY(obtido.isEmpty());
        // An upload failure emits falhou alone, without the gravou that buscarApp adds.
        QCOMPARE(r.eventos, QStringList{"falhou:" + esperado});
    }

    void enviarArquivoInexistente()
    {
        ClienteApi api;
        // Signed in and with a valid address, so the missing file is the only possible cause of
        // the failure.
        entrarNoServidor(api);
        srv->limparRequisicoes();
        Registro r;
        r.ligar(api);
        bool chamou = false;
        api.enviarArquivoApp(QStringLiteral("/backup_enviar.php"), QStringLiteral("arquivo"),
                             QStringLiteral("/nao/existe.ZRB"),
                             [&](const QJsonObject& o) { chamou = o.isEmpty(); }, QStringLiteral("enviar"));
        // O aviso dentro da chamada; a resposta só depois de ela voltar.
        QVERIFY(!chamou);
        QCOMPARE(r.eventos, QStringList{"falhou:Não foi possível ler /nao/existe.ZRB."});
        QTRY_VERIFY(chamou);
        QTest::qWait(50);
        // The file is checked before anything is sent, so the server must not see even an
        // incomplete request.
        QCOMPARE(srv->requisicoes().size(), 0);
    }

    void versoes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("ok") << 200 << QByteArray(R"({"ok":true,"apps":{}})") << R"(sucesso:{"apps":{},"ok":true})";
        QTest::newRow("404") << 404 << QByteArray() << "erro:Este servidor não informa versões (não tem /versao.php).";
        // A 400 is read like a 404: the server doesn't have this route. Other statuses are quoted
        // in the message.
        QTest::newRow("400") << 400 << QByteArray("{}") << "erro:Este servidor não informa versões (não tem /versao.php).";
        QTest::newRow("401") << 401 << QByteArray() << "erro:O servidor respondeu HTTP 401 em /versao.php.";
        // The same rule as in buscarApp: "ok" must be the JSON value true, and a text isn't enough
        // even with status 200.
        QTest::newRow("200 sem ok") << 200 << QByteArray(R"({"ok":"sim"})") << "erro:O servidor respondeu HTTP 200 em /versao.php.";
        // The body's "mensagem" is left out; the message quotes just the status and the route.
        QTest::newRow("500") << 500 << QByteArray(R"({"mensagem":"x"})") << "erro:O servidor respondeu HTTP 500 em /versao.php.";
    }
    void versoes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, esperado);
        ClienteApi api;
        entrarNoServidor(api);
        const QString token = api.sessao().token;
        srv->roteirizar("GET", "/versao.php", RespostaRoteirizada::bruto(corpo, status));
        Registro r;
        r.ligar(api);
        QStringList respostas;
        api.buscarVersoes([&](const QJsonObject& o) {
            respostas << "sucesso:" + QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        }, nullptr, [&](const QString& m) { respostas << "erro:" + m; });
        QTRY_COMPARE_WITH_TIMEOUT(respostas.size(), 1, 5000);
        QCOMPARE(respostas.first(), esperado);
        // This query stays out of the client's signals: its result reaches the callbacks alone. A
        // 401 here doesn't end the session either, as the unchanged token shows.
        QVERIFY(r.eventos.isEmpty());
        QCOMPARE(api.sessao().token, token);
    }
};

// QTEST_MAIN supplies main() and runs the private slots, and the moc include must follow the class
// because Q_OBJECT is used in a .cpp.
QTEST_MAIN(TesteClienteApi)
#include "tst_clienteapi.moc"
