// Entrada, retomada e saída: o que vai ao servidor e como a sessão fica.
#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include "nucleo/clienteapi.h"
#include "apoio/apoioteste.h"
#include "servidor/servidorteste.h"

using namespace zarn;
using zarn::teste::RespostaRoteirizada;
using zarn::teste::ServidorTeste;

namespace {

// Tests the client's session life against a local test server: logging in, resuming with a stored
// token, and logging out, plus the two permission checks on a bare Sessao. A fresh ServidorTeste
// with two known users is started before each test row and deleted after it, so recorded requests
// and scripted replies do not leak between rows. The network tests attach a spy or callback, call
// the client, let the event loop run until the result arrives, then check both the request the
// server recorded and the session left in the client. Where a reply matters more than a real
// login, it is scripted for its method and path beforehand.
QJsonObject usuarioJson(int codigo, const QString& login, const QJsonObject& permissoes)
{
    return QJsonObject{{"codigo", codigo},
                       {"nome", "Nome " + login},
                       {"usuario", login},
                       {"permissao", "OPERADOR"},
                       {"permissoes", permissoes}};
}


}

class TesteSessao : public QObject {
    Q_OBJECT
    ServidorTeste* srv = nullptr;

private slots:
    // QtTest runs init and cleanup around each data row, not just once per test function. Tests
    // therefore read requisicoes().first() as their own first request without clearing anything.
    void init()
    {
        srv = new ServidorTeste(this);
        QVERIFY(srv->iniciar());
        // The two users share no module: ana has mapa and redes, bia only dispositivos. A
        // permission left over from ana after bia logs in is therefore visible.
        srv->definirUsuario("ana", "s1",
                            usuarioJson(3, "ana", {{"mapa", QJsonArray{"ver", "editar"}}, {"redes", QJsonArray{"editar"}}}));
        srv->definirUsuario("bia", "s2", usuarioJson(4, "bia", {{"dispositivos", QJsonArray{"ver"}}}));
    }
    void cleanup()
    {
        // The parent would free the server only when the whole test object dies; deleting it here
        // ends it before the next init creates another.
        delete srv;
        srv = nullptr;
    }

    // Both names must match exactly, case included. A module present with an empty list (mapa) and
    // a module not present at all (redes) both give false.
    void pode_data()
    {
        QTest::addColumn<QString>("modulo");
        QTest::addColumn<QString>("acao");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("tem") << "dispositivos" << "ver" << true;
        QTest::newRow("caixa diferente") << "Dispositivos" << "ver" << false;
        QTest::newRow("acao em maiusculas") << "dispositivos" << "VER" << false;
        QTest::newRow("lista vazia") << "mapa" << "ver" << false;
        QTest::newRow("modulo ausente") << "redes" << "editar" << false;
        QTest::newRow("acao ausente") << "dispositivos" << "excluir" << false;
    }
    void pode()
    {
        QFETCH(QString, modulo);
        QFETCH(QString, acao);
        QFETCH(bool, esperado);
        Sessao s;
        s.permissoes.insert("dispositivos", {"ver", "editar"});
        s.permissoes.insert("mapa", {});
        QCOMPARE(s.pode(modulo, acao), esperado);
    }

    // The profile text is compared as it stands: no trimming and no case folding, so a single
    // space on either side already gives false.
    void ehAdministrador_data()
    {
        QTest::addColumn<QString>("permissao");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("administrador") << "ADMINISTRADOR" << true;
        QTest::newRow("minusculas") << "administrador" << false;
        QTest::newRow("so a inicial") << "Administrador" << false;
        QTest::newRow("espaco antes") << " ADMINISTRADOR" << false;
        QTest::newRow("espaco depois") << "ADMINISTRADOR " << false;
        QTest::newRow("operador") << "OPERADOR" << false;
        QTest::newRow("visitante") << "VISITANTE" << false;
        QTest::newRow("vazio") << "" << false;
    }
    void ehAdministrador()
    {
        QFETCH(QString, permissao);
        QFETCH(bool, esperado);
        Sessao s;
        s.permissao = permissao;
        // Todas as permissões não fazem administrador: vale só o perfil.
        s.permissoes.insert("usuarios", {"ver", "editar", "excluir"});
        QCOMPARE(s.ehAdministrador(), esperado);
    }

    // The spy has to exist before entrar is called, and wait() only counts signals emitted while
    // it runs, so this also requires the result to arrive through the event loop and not inside
    // entrar.
    void entrarEnviaEPreencheASessao()
    {
        ClienteApi api;
        api.definirServidor(srv->base());
        QSignalSpy entrou(&api, &ClienteApi::entrou);
        api.entrar("ana", "s1");
        QVERIFY(entrou.wait(5000));
        QCOMPARE(entrou.first().at(0).toBool(), true);
        QCOMPARE(entrou.first().at(1).toString(), QString());

        const auto q = srv->requisicoes().first();
        QCOMPARE(q.metodo, QStringLiteral("POST"));
        QCOMPARE(q.caminho, QStringLiteral("/autenticacao.php"));
        // The extra parentheses keep the commas inside the braces from being taken as macro
        // arguments. The whole object is compared, so an additional field in the body fails too.
        QCOMPARE(q.json(), (QJsonObject{{"usuario", "ana"}, {"senha", "s1"}, {"cliente", "cliente-cpp"}}));
        QCOMPARE(q.cabecalho("content-type"), QByteArray("application/json"));
        QVERIFY(!q.temCabecalho("authorization"));

        const Sessao& s = api.sessao();
        QVERIFY(srv->tokensValidos().contains(s.token));
        QCOMPARE(s.codigo, 3);
        QCOMPARE(s.usuario, QStringLiteral("ana"));
        QCOMPARE(s.nome, QStringLiteral("Nome ana"));
        QCOMPARE(s.permissao, QStringLiteral("OPERADOR"));
        QVERIFY(s.pode("mapa", "editar"));
        QVERIFY(s.pode("redes", "editar"));

        // Outra entrada com sessão aberta também vai sem token, e nada do
        // usuário anterior sobra.
        srv->limparRequisicoes();
        // The spy still holds the first login, so wait() here waits for a new signal, and the log
        // was cleared so that first() is bia's request.
        api.entrar("bia", "s2");
        QVERIFY(entrou.wait(5000));
        QVERIFY(!srv->requisicoes().first().temCabecalho("authorization"));
        QCOMPARE(api.sessao().codigo, 4);
        // ana could do both of these, so false shows that the permission map was replaced and not
        // merged.
        QVERIFY(!api.sessao().pode("mapa", "ver"));
        QVERIFY(!api.sessao().pode("redes", "editar"));
        QVERIFY(api.sessao().pode("dispositivos", "ver"));
    }

    // A message in the reply wins over the built-in texts. Without one, 429 has its own text and
    // the rest fall back to the generic one, even when the body is not JSON, as in the 500 row.
    void entrarFalhas_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("ok falso sem mensagem") << 200 << QByteArray(R"({"ok":false})") << "Usuário ou senha inválidos.";
        QTest::newRow("429 com mensagem") << 429 << QByteArray(R"({"mensagem":"espere 30 s"})") << "espere 30 s";
        QTest::newRow("429 sem mensagem") << 429 << QByteArray() << "Muitas tentativas desta origem. Aguarde e tente de novo.";
        QTest::newRow("500 html") << 500 << QByteArray("<html>erro</html>") << "Usuário ou senha inválidos.";
        QTest::newRow("403 mensagem") << 403 << QByteArray(R"({"ok":false,"mensagem":"Usuário bloqueado."})")
                                      << "Usuário bloqueado.";
        // From this row on the server says ok, yet login must still fail: the token is missing,
        // empty, a number or broken by a line ending.
        QTest::newRow("ok sem token") << 200 << QByteArray(R"({"ok":true,"usuario":{"codigo":1}})")
                                      << "O servidor aceitou a entrada mas não devolveu o token da sessão.";
        QTest::newRow("ok token vazio") << 200 << QByteArray(R"({"ok":true,"token":""})")
                                        << "O servidor aceitou a entrada mas não devolveu o token da sessão.";
        QTest::newRow("ok token numero") << 200 << QByteArray(R"({"ok":true,"token":123})")
                                         << "O servidor aceitou a entrada mas não devolveu o token da sessão.";
        // In the raw string \r\n stays as JSON escapes, so the decoded token holds a real CR and
        // LF. The token later goes into a Bearer header, where a line break would end that header
        // and begin another.
        QTest::newRow("ok token com quebra") << 200 << QByteArray(R"({"ok":true,"token":"a\r\nX-Outro: 1"})")
                                             << "O servidor aceitou a entrada mas não devolveu o token da sessão.";
    }
    void entrarFalhas()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, esperado);
        ClienteApi api;
        api.definirServidor(srv->base());
        // The credentials used below are valid for this server, so the failure comes from the
        // scripted reply alone.
        srv->roteirizar("POST", "/autenticacao.php", RespostaRoteirizada::bruto(corpo, status));
        QSignalSpy entrou(&api, &ClienteApi::entrou);
        api.entrar("ana", "s1");
        QVERIFY(entrou.wait(5000));
        QCOMPARE(entrou.size(), 1);
        QCOMPARE(entrou.first().at(0).toBool(), false);
        QCOMPARE(entrou.first().at(1).toString(), esperado);
        QVERIFY(api.sessao().token.isEmpty());
    }

    void entrarSemServidor()
    {
        ClienteApi api;
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(zarn::teste::portaFechada());
        api.definirServidor(base);
        QSignalSpy entrou(&api, &ClienteApi::entrou);
        api.entrar("ana", "s1");
        QVERIFY(entrou.wait(10000));
        const QString msg = entrou.first().at(1).toString();
        // Only the frame of the message is fixed: the base address in front and the closing
        // parenthesis. The reason between them is left open.
        QVERIFY2(msg.startsWith("Não foi possível falar com " + base + " (") && msg.endsWith(")."), qPrintable(msg));
    }

    void retomar_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("recusado");
        QTest::addColumn<QString>("erro");
        // The reply carries another token, which must be ignored, and a number among the actions:
        // ["ver",3] becomes {"ver", ""}, so a non-string entry turns into an empty string and
        // keeps its place.
        QTest::newRow("aceito sem token na resposta")
            << 200 << QByteArray(R"({"ok":true,"token":"outro","usuario":{"codigo":9,"permissoes":{"mapa":["ver",3]}}})")
            << true << false << "";
        // Only 401 sets recusado. The two rows after it fail with recusado false, and their error
        // gives the HTTP status; the "x" message of the 200 row is not shown.
        QTest::newRow("401") << 401 << QByteArray() << false << true
                             << "A sessão guardada expirou ou foi encerrada. Entre com a senha.";
        QTest::newRow("200 ok falso") << 200 << QByteArray(R"({"ok":false,"mensagem":"x"})") << false << false
                                      << "O servidor respondeu HTTP 200 ao retomar a sessão.";
        QTest::newRow("503") << 503 << QByteArray() << false << false << "O servidor respondeu HTTP 503 ao retomar a sessão.";
    }
    void retomar()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(bool, ok);
        QFETCH(bool, recusado);
        QFETCH(QString, erro);
        ClienteApi api;
        api.definirServidor(srv->base());
        srv->roteirizar("GET", "/sessao.php", RespostaRoteirizada::bruto(corpo, status));
        QSignalSpy retomou(&api, &ClienteApi::retomou);
        api.retomar("T-guardado");
        QVERIFY(retomou.wait(5000));
        QCOMPARE(retomou.first().at(0).toBool(), ok);
        QCOMPARE(retomou.first().at(1).toBool(), recusado);
        QCOMPARE(retomou.first().at(2).toString(), erro);

        const auto q = srv->requisicoes().first();
        QCOMPARE(q.metodo, QStringLiteral("GET"));
        QCOMPARE(q.cabecalho("authorization"), QByteArray("Bearer T-guardado"));
        QVERIFY(!q.temCabecalho("content-type"));
        if (ok) {
            // Fica o token enviado, diga a resposta o que disser.
            QCOMPARE(api.sessao().token, QStringLiteral("T-guardado"));
            QCOMPARE(api.sessao().codigo, 9);
            QCOMPARE(api.sessao().permissoes.value("mapa"), (QStringList{"ver", ""}));
        } else {
            // The token is dropped on each failing row, including 503, where the server did not
            // refuse it.
            QVERIFY(api.sessao().token.isEmpty());
        }
    }

    void sairSemSessaoChamaNaHora()
    {
        ClienteApi api;
        api.definirServidor(srv->base());
        bool chamou = false;
        // With no session the callback runs before sair returns, so it is checked without turning
        // the event loop.
        api.sair([&] { chamou = true; });
        QVERIFY(chamou);
        // Gives a stray request time to reach the server before the count is taken.
        QTest::qWait(50);
        QCOMPARE(srv->requisicoes().size(), 0);
    }

    void sairComSessao()
    {
        ClienteApi api;
        api.definirServidor(srv->base());
        QSignalSpy entrou(&api, &ClienteApi::entrou);
        api.entrar("ana", "s1");
        QVERIFY(entrou.wait(5000));
        // Copied now because sair empties the session, and the logout request is later checked
        // against this value.
        const QString token = api.sessao().token;
        srv->limparRequisicoes();
        // The request to depois.php goes out without a token, so the server must not demand one.
        srv->definirExigeToken(false);
        // The 200 ms delay keeps the logout pending while the next request is made.
        srv->roteirizar("POST", "/app/logout.php", RespostaRoteirizada::json({{"ok", true}}).comAtraso(200));
        srv->roteirizar("GET", "/app/depois.php", RespostaRoteirizada::json({{"ok", true}}));

        bool chamou = false;
        api.sair([&] { chamou = true; });
        // The token is gone as soon as sair returns, before the server answers; the logout request
        // still carries the old one.
        QVERIFY(api.sessao().token.isEmpty());
        api.buscarApp("/depois.php", [](const QJsonObject&) {}, "depois");
        QTRY_VERIFY_WITH_TIMEOUT(chamou, 5000);

        // Indexed by path because the two requests overlap and their order of arrival is not
        // guaranteed.
        QHash<QString, zarn::teste::RequisicaoGravada> porCaminho;
        for (const auto& q : srv->requisicoes())
            porCaminho.insert(q.caminho, q);
        const auto saida = porCaminho.value("/app/logout.php");
        QCOMPARE(saida.metodo, QStringLiteral("POST"));
        QCOMPARE(saida.corpo, QByteArray("{}"));
        QCOMPARE(saida.cabecalho("authorization"), "Bearer " + token.toUtf8());
        QCOMPARE(saida.cabecalho("content-type"), QByteArray("application/json"));
        QVERIFY(!porCaminho.value("/app/depois.php").temCabecalho("authorization"));
    }

    void sairComServidorMudoTerminaEm4s()
    {
        ClienteApi api;
        api.definirServidor(srv->base());
        QSignalSpy entrou(&api, &ClienteApi::entrou);
        api.entrar("ana", "s1");
        QVERIFY(entrou.wait(5000));
        // The server never answers, so only the client's own time limit can make the callback run.
        srv->roteirizar("POST", "/app/logout.php", RespostaRoteirizada::nunca());
        bool chamou = false;
        QElapsedTimer relogio;
        relogio.start();
        api.sair([&] { chamou = true; });
        QTRY_VERIFY_WITH_TIMEOUT(chamou, 8000);
        // The lower bound leaves half a second of slack below 4 s and rules out a callback that
        // runs at once; the 8 s wait above is the upper bound.
        QVERIFY(relogio.elapsed() >= 3500);
    }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp, not in a
// header.
QTEST_MAIN(TesteSessao)
#include "tst_sessao.moc"
