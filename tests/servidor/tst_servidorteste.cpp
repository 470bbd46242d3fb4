/*
 * Drives a scripted HTTP server through real requests from Qt's network client, checking both the
 * reply the client sees and the request the server recorded. Cases register a route or a user on a
 * fresh server, send requests and compare results. Most go through a blocking helper that spins a
 * nested event loop; the delay case drives its own replies, because it needs two requests open at
 * once. A new server demands a session token on scripted routes, so cases about other behaviour
 * must first switch that off on the server or on the single response.
 */
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "servidor/servidorteste.h"

using zarn::teste::RequisicaoGravada;
using zarn::teste::RespostaRoteirizada;
using zarn::teste::ServidorTeste;

namespace {

// Plain copy of what a reply held, so results stay usable after the reply and its manager are
// destroyed.
struct Resultado {
    int status = 0; // 0: sem resposta HTTP
    QNetworkReply::NetworkError erro = QNetworkReply::NoError;
    QByteArray corpo;
    QByteArray tipo;
    // A body that is not a JSON object gives an empty object, so lookups on it return their
    // defaults instead of failing.
    QJsonObject json() const { return QJsonDocument::fromJson(corpo).object(); }
};

// Pedido síncrono com um QNetworkAccessManager novo, para não reaproveitar conexões entre casos.
Resultado pedir(const QString& metodo, const QString& url, const QByteArray& corpo = {},
                const QList<QPair<QByteArray, QByteArray>>& cabecalhos = {}, int limiteMs = 5000)
{
    QNetworkAccessManager rede;
    QNetworkRequest req{QUrl(url)};
    // This limit is what ends the wait below when the server stays silent: Qt aborts the transfer
    // and still emits finished.
    req.setTransferTimeout(limiteMs);
    for (const auto& [nome, valor] : cabecalhos)
        req.setRawHeader(nome, valor);
    // The body is sent only for methods other than GET; with GET the corpo argument is ignored.
    QNetworkReply* resp = metodo == QLatin1String("GET") ? rede.get(req)
                                                         : rede.sendCustomRequest(req, metodo.toLatin1(), corpo);
    QEventLoop laco;
    QObject::connect(resp, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    // If the reply had already finished, quit would never be called again and exec() would block
    // for good.
    if (!resp->isFinished())
        laco.exec();
    Resultado r;
    const QVariant status = resp->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The attribute is invalid when no HTTP status line arrived, and that becomes 0.
    r.status = status.isValid() ? status.toInt() : 0;
    r.erro = resp->error();
    // An aborted reply is already closed, and reading a closed device only yields a warning; corpo
    // then stays empty.
    if (resp->isOpen())
        r.corpo = resp->readAll();
    r.tipo = resp->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // The loop has returned, so no handler of this reply is still running and a direct delete is
    // fine. It goes before rede, its parent, leaves scope.
    delete resp;
    return r;
}

QByteArray bearer(const QString& token)
{
    return "Bearer " + token.toUtf8();
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and again for each row
// supplied by the matching _data slot. So every row gets its own server object, and routes, users
// or tokens set by one row are not there for the next.
class TstServidorTeste : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void gravaOQueChegou();
    void rotaDesconhecidaDa404Vazio();
    void roteiroResponde_data();
    void roteiroResponde();
    void filaResponderEmOrdemERepeteAUltima();
    void funcaoCalculaARespostaNaHora();
    void atrasoNaoTravaOutrasRotas();
    void falhasDeConexao_data();
    void falhasDeConexao();
    void nuncaResponderSoTerminaNoLimiteDoCliente();
    void fluxoDeSessao();
    void tokenExigidoNasRotasRoteirizadas_data();
    void tokenExigidoNasRotasRoteirizadas();
    void roteiroPrecedeRotasDeSessao();
    void arquivoSaiDoDisco_data();
    void arquivoSaiDoDisco();

private:
    // Created without a parent in init() and deleted in cleanup(), so it is valid only while a
    // test function runs.
    ServidorTeste* m_srv = nullptr;
};

void TstServidorTeste::init()
{
    // No port is requested; it is read back from the server. The base has no trailing slash, so
    // the paths appended by the tests must start with one.
    m_srv = new ServidorTeste;
    QVERIFY(m_srv->iniciar());
    QVERIFY(m_srv->porta() != 0);
    QCOMPARE(m_srv->base(), QStringLiteral("http://127.0.0.1:%1").arg(m_srv->porta()));
}

void TstServidorTeste::cleanup()
{
    // Qt Test also calls this after a failed check has returned early from the test, so the server
    // is released in that case too.
    delete m_srv;
    m_srv = nullptr;
}

void TstServidorTeste::gravaOQueChegou()
{
    QSignalSpy espiao(m_srv, &ServidorTeste::requisicaoRecebida);
    // The request below carries no Authorization header and would get 401 with the default
    // setting.
    m_srv->definirExigeToken(false);
    m_srv->roteirizar("POST", "/app/salvar.php", RespostaRoteirizada::json({{"ok", true}}));
    // The ç takes two bytes in UTF-8, so the body has more bytes than characters. A length counted
    // in characters would cut it and fail the comparison of g.corpo below.
    const QByteArray corpo = R"({"nome":"Sala ç","codigo":7})";
    const Resultado r = pedir("POST", m_srv->base() + "/app/salvar.php?a=1&b=dois%20tres", corpo,
                              {{"Content-Type", "application/json"}, {"X-Teste", "valor"}});
    QCOMPARE(r.status, 200);

    QCOMPARE(m_srv->requisicoes().size(), 1);
    QCOMPARE(espiao.count(), 1);
    const RequisicaoGravada g = m_srv->requisicoes().first();
    QCOMPARE(g.metodo, QStringLiteral("POST"));
    QCOMPARE(g.caminho, QStringLiteral("/app/salvar.php"));
    // The query is kept apart from the path, without the question mark and still percent-encoded:
    // %20 must not turn into a space.
    QCOMPARE(g.consulta, QStringLiteral("a=1&b=dois%20tres"));
    // Sent as Content-Type and looked up in lower case, so the lookup must not depend on how the
    // client spelled the name.
    QCOMPARE(g.cabecalho("content-type"), QByteArray("application/json"));
    QCOMPARE(g.cabecalho("x-teste"), QByteArray("valor"));
    QVERIFY(g.temCabecalho("x-teste"));
    QVERIFY(!g.temCabecalho("authorization"));
    QCOMPARE(g.corpo, corpo);
    QCOMPARE(g.json().value("nome").toString(), QStringLiteral("Sala ç"));
    QCOMPARE(g.json().value("codigo").toInt(), 7);
    // The signal carries the recorded request itself; value<>() would give an empty one if the
    // type did not match.
    QCOMPARE(espiao.first().first().value<RequisicaoGravada>().caminho, g.caminho);

    // One POST was recorded, so the counts are 1 for POST, 0 for GET and 1 for "*", which matches
    // any method.
    QCOMPARE(m_srv->contar("POST", "/app/salvar.php"), 1);
    QCOMPARE(m_srv->contar("GET", "/app/salvar.php"), 0);
    QCOMPARE(m_srv->contar("*", "/app/salvar.php"), 1);
    m_srv->limparRequisicoes();
    QVERIFY(m_srv->requisicoes().isEmpty());
}

void TstServidorTeste::rotaDesconhecidaDa404Vazio()
{
    // Mesmo sem token: um servidor sem o arquivo responde 404 antes de olhar a sessão.
    const Resultado r = pedir("GET", m_srv->base() + "/app/alertas.php");
    QCOMPARE(r.status, 404);
    QVERIFY(r.corpo.isEmpty());
    // A request that matches no route is still recorded.
    QCOMPARE(m_srv->contar("GET", "/app/alertas.php"), 1);
}

void TstServidorTeste::roteiroResponde_data()
{
    // The scripted method and the requested method are separate columns, so rows can pair methods
    // that match, that match through "*", or that do not match.
    QTest::addColumn<QString>("metodoRoteiro");
    QTest::addColumn<RespostaRoteirizada>("resposta");
    QTest::addColumn<QString>("metodoPedido");
    QTest::addColumn<QString>("sufixo");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<QByteArray>("tipo");

    // Each response here uses semToken() because the test leaves the server's token demand on.
    // This row also fixes the defaults of json(): status 200 and application/json.
    QTest::newRow("json") << "GET" << RespostaRoteirizada::json({{"ok", true}}).semToken() << "GET"
                          << "" << 200 << QByteArray(R"({"ok":true})") << QByteArray("application/json");
    QTest::newRow("bruto html 500")
        << "GET" << RespostaRoteirizada::bruto("<html>erro</html>", 500, "text/html").semToken() << "GET"
        << "" << 500 << QByteArray("<html>erro</html>") << QByteArray("text/html");
    QTest::newRow("consulta não entra no casamento")
        << "GET" << RespostaRoteirizada::json({{"ok", true}}, 201).semToken() << "GET" << "?x=1&y=2"
        << 201 << QByteArray(R"({"ok":true})") << QByteArray("application/json");
    QTest::newRow("* casa qualquer método")
        << "*" << RespostaRoteirizada::json({{"ok", false}}, 429).semToken() << "POST" << "" << 429
        << QByteArray(R"({"ok":false})") << QByteArray("application/json");
    // A route scripted for POST does not answer GET. The result is the same as for an unknown
    // path: 404, no body and no content type.
    QTest::newRow("método errado não casa")
        << "POST" << RespostaRoteirizada::json({{"ok", true}}).semToken() << "GET" << "" << 404
        << QByteArray() << QByteArray();
}

void TstServidorTeste::roteiroResponde()
{
    QFETCH(QString, metodoRoteiro);
    QFETCH(RespostaRoteirizada, resposta);
    QFETCH(QString, metodoPedido);
    QFETCH(QString, sufixo);
    QFETCH(int, status);
    QFETCH(QByteArray, corpo);
    QFETCH(QByteArray, tipo);

    m_srv->roteirizar(metodoRoteiro, "/mapa.php", resposta);
    // sufixo is added only to the request, never to the scripted path. The "{}" body goes out only
    // in the POST row.
    const Resultado r = pedir(metodoPedido, m_srv->base() + "/mapa.php" + sufixo, "{}");
    QCOMPARE(r.status, status);
    QCOMPARE(r.corpo, corpo);
    QCOMPARE(r.tipo, tipo);
}

void TstServidorTeste::filaResponderEmOrdemERepeteAUltima()
{
    m_srv->definirExigeToken(false);
    // Three responses for four requests: bodies 1 and 2, then status 503, then 3 again, because
    // the last entry stays once the queue runs out.
    m_srv->roteirizarFila("GET", "/estado.php",
                          {RespostaRoteirizada::bruto("1"), RespostaRoteirizada::bruto("2"),
                           RespostaRoteirizada::bruto("3", 503)});
    QCOMPARE(pedir("GET", m_srv->base() + "/estado.php").corpo, QByteArray("1"));
    QCOMPARE(pedir("GET", m_srv->base() + "/estado.php").corpo, QByteArray("2"));
    QCOMPARE(pedir("GET", m_srv->base() + "/estado.php").status, 503);
    QCOMPARE(pedir("GET", m_srv->base() + "/estado.php").corpo, QByteArray("3"));

    // Um novo roteiro substitui o anterior; limparRoteiro volta ao 404.
    m_srv->roteirizar("GET", "/estado.php", RespostaRoteirizada::bruto("novo"));
    // The old queue was stuck on its last entry; the new script must replace it, not be added
    // behind it.
    QCOMPARE(pedir("GET", m_srv->base() + "/estado.php").corpo, QByteArray("novo"));
    m_srv->limparRoteiro();
    QCOMPARE(pedir("GET", m_srv->base() + "/estado.php").status, 404);
}

void TstServidorTeste::funcaoCalculaARespostaNaHora()
{
    // Captured by reference, so it must outlive every call to the function. pedir() blocks until
    // its reply ends, which keeps the calls inside this scope.
    int chamadas = 0;
    m_srv->roteirizarFuncao("*", "/app/eco.php", [&chamadas](const RequisicaoGravada& req) {
        ++chamadas;
        return RespostaRoteirizada::json({{"ok", true}, {"consulta", req.consulta}, {"n", chamadas}});
    });
    // Sem token: a função nem é chamada.
    QCOMPARE(pedir("GET", m_srv->base() + "/app/eco.php?q=1").status, 401);
    // The token check comes before the function, so a refused request has no side effects in it.
    QCOMPARE(chamadas, 0);

    m_srv->definirExigeToken(false);
    const Resultado r = pedir("GET", m_srv->base() + "/app/eco.php?q=2");
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json().value("consulta").toString(), QStringLiteral("q=2"));
    // n is 1 and not 2: the request refused with 401 was not counted.
    QCOMPARE(r.json().value("n").toInt(), 1);
}

void TstServidorTeste::atrasoNaoTravaOutrasRotas()
{
    m_srv->definirExigeToken(false);
    m_srv->roteirizar("GET", "/lento.php", RespostaRoteirizada::bruto("lento").comAtraso(400));
    m_srv->roteirizar("GET", "/rapido.php", RespostaRoteirizada::bruto("rapido"));

    // pedir() would wait for the slow reply before sending the fast request, so this case sends
    // both by hand.
    QNetworkAccessManager rede;
    QStringList ordem;
    QNetworkReply* lento = rede.get(QNetworkRequest(QUrl(m_srv->base() + "/lento.php")));
    // Waits until the slow request has reached the server. Without this the fast one might arrive
    // first, and the order checked below would prove nothing.
    QVERIFY(m_srv->esperarRequisicoes(1));
    QNetworkReply* rapido = rede.get(QNetworkRequest(QUrl(m_srv->base() + "/rapido.php")));
    for (QNetworkReply* r : {lento, rapido})
        connect(r, &QNetworkReply::finished, this, [r, &ordem] { ordem << QString::fromLatin1(r->readAll()); });
    // Keeps the event loop running until both handlers have added their text, or fails on timeout.
    QTRY_COMPARE(ordem.size(), 2);
    // The reply order is the reverse of the request order, so the 400 ms delay held back only its
    // own route.
    QCOMPARE(ordem, (QStringList{"rapido", "lento"}));
    delete lento;
    delete rapido;
}

void TstServidorTeste::falhasDeConexao_data()
{
    QTest::addColumn<RespostaRoteirizada>("resposta");
    // True when the client must not see any HTTP status, which pedir() reports as 0.
    QTest::addColumn<bool>("semStatus");

    QTest::newRow("fechar sem resposta") << RespostaRoteirizada::fechar() << true;
    QTest::newRow("fechar depois de atraso") << RespostaRoteirizada::fechar().comAtraso(100) << true;
    QTest::newRow("lixo") << RespostaRoteirizada::lixo() << true;
    // Os cabeçalhos chegaram: o cliente vê o status, mas a transferência falha.
    QTest::newRow("cortada no meio")
        << RespostaRoteirizada::cortada({{"ok", true}, {"dados", QString(200, 'a')}}) << false;
}

void TstServidorTeste::falhasDeConexao()
{
    QFETCH(RespostaRoteirizada, resposta);
    QFETCH(bool, semStatus);

    // semToken() is applied here for all rows; otherwise a 401 would be sent in place of the
    // failure under test.
    m_srv->roteirizar("GET", "/mapa.php", resposta.semToken());
    const Resultado r = pedir("GET", m_srv->base() + "/mapa.php");
    QVERIFY2(r.erro != QNetworkReply::NoError, "o cliente devia ver um erro de rede");
    if (semStatus)
        QCOMPARE(r.status, 0);
    else
        QCOMPARE(r.status, 200);
    // Not an exact count: Qt's client may resend a GET by itself when the connection drops before
    // a reply.
    QVERIFY(m_srv->contar("GET", "/mapa.php") >= 1);
}

void TstServidorTeste::nuncaResponderSoTerminaNoLimiteDoCliente()
{
    m_srv->roteirizar("GET", "/mapa.php", RespostaRoteirizada::nunca().semToken());
    // The limit drops from 5000 to 300 ms, as the case has to wait it out in full.
    const Resultado r = pedir("GET", m_srv->base() + "/mapa.php", {}, {}, 300);
    // Qt reports a transfer timeout as a cancelled operation, and with no status line received the
    // status stays 0.
    QCOMPARE(r.erro, QNetworkReply::OperationCanceledError);
    QCOMPARE(r.status, 0);
    QCOMPARE(m_srv->contar("GET", "/mapa.php"), 1);
}

void TstServidorTeste::fluxoDeSessao()
{
    // Login and session check must both return this object unchanged under "usuario", nested
    // permissions included.
    const QJsonObject dados{{"codigo", 3},
                            {"usuario", "ana"},
                            {"permissao", "ADMINISTRADOR"},
                            {"permissoes", QJsonObject{{"mapa", QJsonArray{"ver"}}}}};
    m_srv->definirUsuario("ana", "s3nha", dados);
    m_srv->roteirizar("GET", "/app/dashboard.php", RespostaRoteirizada::json({{"ok", true}}));
    const QString base = m_srv->base();
    const QList<QPair<QByteArray, QByteArray>> json{{"Content-Type", "application/json"}};

    // Senha errada, usuário desconhecido e corpo que não é JSON.
    for (const QByteArray& corpo : {QByteArray(R"({"usuario":"ana","senha":"errada","cliente":"cliente-cpp"})"),
                                    QByteArray(R"({"usuario":"bia","senha":"s3nha","cliente":"cliente-cpp"})"),
                                    QByteArray("nada")}) {
        const Resultado r = pedir("POST", base + "/autenticacao.php", corpo, json);
        QCOMPARE(r.status, 401);
        // toBool(true) makes a missing "ok" read as true and fail the check, so only an explicit
        // false passes.
        QCOMPARE(r.json().value("ok").toBool(true), false);
        // All three causes give the same status and message, so the client cannot tell a wrong
        // password from an unknown user.
        QCOMPARE(r.json().value("mensagem").toString(), QStringLiteral("Usuário ou senha inválidos."));
    }
    // None of the refused logins may leave a token behind.
    QVERIFY(m_srv->tokensValidos().isEmpty());

    const Resultado entrou = pedir("POST", base + "/autenticacao.php",
                                   R"({"usuario":"ana","senha":"s3nha","cliente":"cliente-cpp"})", json);
    QCOMPARE(entrou.status, 200);
    QCOMPARE(entrou.json().value("ok").toBool(), true);
    QVERIFY(!entrou.json().value("expira_em").toString().isEmpty());
    QCOMPARE(entrou.json().value("usuario").toObject(), dados);
    const QString token = entrou.json().value("token").toString();
    // Only a minimum length is checked, as the token differs with each login.
    QVERIFY(token.size() >= 32);
    QCOMPARE(m_srv->tokensValidos(), QStringList{token});
    QCOMPARE(m_srv->usuarioDoToken(token.toUtf8()), QStringLiteral("ana"));

    // Um segundo login dá outro token.
    const QString outro = pedir("POST", base + "/autenticacao.php",
                                R"({"usuario":"ana","senha":"s3nha"})", json)
                              .json().value("token").toString();
    QVERIFY(!outro.isEmpty() && outro != token);

    // Uses the first token after the second login: a new login does not end the earlier session.
    const Resultado sessao = pedir("GET", base + "/sessao.php", {}, {{"Authorization", bearer(token)}});
    QCOMPARE(sessao.status, 200);
    QCOMPARE(sessao.json().value("usuario").toObject(), dados);
    // A scripted route accepts the same token as the built-in session route.
    QCOMPARE(pedir("GET", base + "/app/dashboard.php", {}, {{"Authorization", bearer(token)}}).status, 200);

    // Sair revoga só aquele token.
    const Resultado saiu = pedir("POST", base + "/app/logout.php", "{}",
                                 {{"Authorization", bearer(token)}, {"Content-Type", "application/json"}});
    QCOMPARE(saiu.status, 200);
    QCOMPARE(saiu.json().value("ok").toBool(), true);
    const Resultado depois = pedir("GET", base + "/sessao.php", {}, {{"Authorization", bearer(token)}});
    QCOMPARE(depois.status, 401);
    QCOMPARE(depois.json().value("mensagem").toString(), QStringLiteral("Sessão inválida ou expirada."));
    // The revoked token stops working on scripted routes as well, while the second one still opens
    // the session just below.
    QCOMPARE(pedir("GET", base + "/app/dashboard.php", {}, {{"Authorization", bearer(token)}}).status, 401);
    QCOMPARE(pedir("GET", base + "/sessao.php", {}, {{"Authorization", bearer(outro)}}).status, 200);

    // Expiração simulada.
    m_srv->revogarTodos();
    QVERIFY(m_srv->tokensValidos().isEmpty());
    QCOMPARE(pedir("GET", base + "/sessao.php", {}, {{"Authorization", bearer(outro)}}).status, 401);
    // Logout itself needs a valid token; with a revoked one it answers 401, not a harmless
    // success.
    QCOMPARE(pedir("POST", base + "/app/logout.php", "{}", {{"Authorization", bearer(outro)}}).status, 401);
}

void TstServidorTeste::tokenExigidoNasRotasRoteirizadas_data()
{
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<RespostaRoteirizada>("resposta");
    // Value for the server-wide switch. The response has its own setting, and 401 is expected only
    // when both demand a token and the request brings no valid one.
    QTest::addColumn<bool>("exigeGlobal");
    // VALIDO is a marker that the test replaces with a real token, since none exists yet when the
    // rows are built. An empty value means that no header is sent.
    QTest::addColumn<QByteArray>("autorizacao");
    QTest::addColumn<int>("status");

    // Demands a token by default. It is const, so the semToken() call in one row leaves the other
    // rows unchanged.
    const auto ok = RespostaRoteirizada::json({{"ok", true}});
    QTest::newRow("sem token") << "/mapa.php" << ok << true << QByteArray() << 401;
    QTest::newRow("token inventado") << "/mapa.php" << ok << true << QByteArray("Bearer abc") << 401;
    // Becomes a genuine token without the "Bearer " prefix, and must still be refused.
    QTest::newRow("token sem Bearer") << "/mapa.php" << ok << true << QByteArray("VALIDO") << 401;
    QTest::newRow("token válido") << "/mapa.php" << ok << true << QByteArray("Bearer VALIDO") << 200;
    QTest::newRow("resposta sem exigência") << "/mapa.php" << ok.semToken() << true << QByteArray() << 200;
    QTest::newRow("exigência desligada") << "/mapa.php" << ok << false << QByteArray() << 200;
    // This path is exempt even with both settings demanding a token.
    QTest::newRow("versao nunca exige") << "/versao.php" << ok << true << QByteArray() << 200;
}

void TstServidorTeste::tokenExigidoNasRotasRoteirizadas()
{
    QFETCH(QString, caminho);
    QFETCH(RespostaRoteirizada, resposta);
    QFETCH(bool, exigeGlobal);
    QFETCH(QByteArray, autorizacao);
    QFETCH(int, status);

    m_srv->definirUsuario("ana", "s", {{"usuario", "ana"}});
    const QString token = pedir("POST", m_srv->base() + "/autenticacao.php", R"({"usuario":"ana","senha":"s"})")
                              .json().value("token").toString();
    QVERIFY(!token.isEmpty());
    // "Bearer VALIDO" becomes "Bearer " plus the token just issued; values without the marker,
    // such as "Bearer abc", stay as they are.
    autorizacao.replace("VALIDO", token.toUtf8());

    m_srv->definirExigeToken(exigeGlobal);
    m_srv->roteirizar("GET", caminho, resposta);
    QList<QPair<QByteArray, QByteArray>> cab;
    // Leaves the header out completely, which is a different case from sending it empty.
    if (!autorizacao.isEmpty())
        cab.append({"Authorization", autorizacao});
    const Resultado r = pedir("GET", m_srv->base() + caminho, {}, cab);
    QCOMPARE(r.status, status);
    if (status == 401)
        QCOMPARE(r.json().value("mensagem").toString(), QStringLiteral("Sessão inválida ou expirada."));
}

void TstServidorTeste::roteiroPrecedeRotasDeSessao()
{
    m_srv->definirUsuario("ana", "s", {{"usuario", "ana"}});
    // The credentials sent below are correct, so a 429 can only come from the script and not from
    // the built-in login.
    m_srv->roteirizar("POST", "/autenticacao.php",
                      RespostaRoteirizada::json({{"ok", false}, {"mensagem", "Calma."}}, 429));
    const Resultado r = pedir("POST", m_srv->base() + "/autenticacao.php", R"({"usuario":"ana","senha":"s"})");
    // No token was sent and the response was not marked semToken(), so a scripted login route is
    // not subject to the token demand.
    QCOMPARE(r.status, 429);
    QCOMPARE(r.json().value("mensagem").toString(), QStringLiteral("Calma."));
    // The built-in login did not run behind the script, or a token would be listed here.
    QVERIFY(m_srv->tokensValidos().isEmpty());

    // /sessao.php roteirizada responde o roteiro mesmo com um token qualquer.
    m_srv->roteirizar("GET", "/sessao.php", RespostaRoteirizada::json({{"ok", true}}));
    QCOMPARE(pedir("GET", m_srv->base() + "/sessao.php", {}, {{"Authorization", "Bearer qualquer"}}).status, 200);
}

void TstServidorTeste::arquivoSaiDoDisco_data()
{
    QTest::addColumn<int>("tamanho"); // -1: o arquivo não existe
    QTest::addColumn<int>("status");
    // 3145733 bytes. The extra 5 keep the size off any power-of-two boundary, so the last piece
    // sent is a partial one.
    QTest::newRow("varios pedacos") << 3 * 1024 * 1024 + 5 << 200;
    // An empty file exists, so it gives 200 with no body, unlike the missing file in the next row.
    QTest::newRow("vazio") << 0 << 200;
    QTest::newRow("arquivo que nao existe") << -1 << 404;
}

void TstServidorTeste::arquivoSaiDoDisco()
{
    QFETCH(int, tamanho);
    QFETCH(int, status);
    // Deletes the folder when it leaves scope, so it has to live until the download is done.
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("corpo.bin");
    QByteArray conteudo;
    // The pattern repeats every 253 bytes (0, 7, 14 ... 252, then 6), which does not line up with
    // power-of-two block sizes, so lost or swapped blocks show up in the comparison. For sizes 0
    // and -1 the loop does not run.
    for (int i = 0; i < tamanho; ++i)
        conteudo.append(char(i * 7 % 253));
    // The block ends before the request so that f is closed and its buffer written to disk by the
    // time the server reads the file.
    if (tamanho >= 0) {
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    m_srv->definirExigeToken(false);
    m_srv->roteirizarArquivo("GET", "/app/backup_baixar.php", caminho);
    const Resultado r = pedir("GET", m_srv->base() + "/app/backup_baixar.php?arquivo=x");
    QCOMPARE(r.status, status);
    // Qt maps a 404 to ContentNotFoundError; a 200 with any other error would mean that the
    // transfer broke midway.
    QCOMPARE(r.erro, status == 200 ? QNetworkReply::NoError : QNetworkReply::ContentNotFoundError);
    // Covers the missing file too: conteudo is then empty, and so must be the 404 body.
    QCOMPARE(r.corpo, conteudo);
    if (status == 200)
        QCOMPARE(r.tipo, QByteArray("application/octet-stream"));
    // O servidor segue atendendo depois de escoar o arquivo.
    m_srv->roteirizar("GET", "/app/ping.php", RespostaRoteirizada::json({{"ok", true}}));
    QCOMPARE(pedir("GET", m_srv->base() + "/app/ping.php").json().value("ok").toBool(), true);
}

// Provides main() with the application object that the event loops need. The .moc include has to
// follow because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TstServidorTeste)
#include "tst_servidorteste.moc"
