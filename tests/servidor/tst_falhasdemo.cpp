// Modo de falhas do servidor de demonstração: cada tipo de falha chega ao
// cliente de verdade na forma que o teste de resiliência espera, o 401
// revoga a sessão uma vez só, a semente repete a corrida e as figuras contam.
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "apoio/apoiodemo.h"
#include "nucleo/clienteapi.h"
#include "servidor/falhasdemo.h"
#include "servidor/servidordemo.h"

using namespace zarn;
using zarn::teste::FalhasDemo;
using zarn::teste::ServidorDemo;
using zarn::teste::entrarNoDemo;

namespace {

// Builds a setup where each request that can fail does so in the one way asked for. The list has
// one weight for each type before SessaoExpirada, so tipo must be below that value. The expired
// session has its own rate, kept at zero here.
FalhasDemo::Config so(FalhasDemo::Tipo tipo, quint32 semente = 1)
{
    FalhasDemo::Config c;
    c.taxa = 1;
    c.semente = semente;
    c.taxaSessao = 0;
    c.pesos = QList<double>(FalhasDemo::SessaoExpirada, 0.0);
    c.pesos[tipo] = 1;
    return c;
}

// Pede o estado e devolve a falha relatada, ou "ok" quando o estado chegou.
QString pedirEstado(ClienteApi& api)
{
    // Both spies are attached before the request goes out, so neither outcome can slip by.
    QSignalSpy falhou(&api, &ClienteApi::falhou);
    QSignalSpy recebido(&api, &ClienteApi::estadoRecebido);
    api.buscarEstado();
    // The wait ends with whichever signal comes first. "(nada)" is not an outcome the tests
    // accept, so a client that stays silent for 10 s shows up as a failure.
    if (!QTest::qWaitFor([&] { return !falhou.isEmpty() || !recebido.isEmpty(); }, 10000))
        return QStringLiteral("(nada)");
    return recebido.isEmpty() ? falhou.first().at(0).toString() : QStringLiteral("ok");
}

}

// Each slot makes its own server and fault mode, so the counts, the seed and the sessions of one
// do not reach another.
class TesteFalhasDemo : public QObject {
    Q_OBJECT

private slots:
    void tipos_data()
    {
        // The type travels as a plain int, which Qt Test can store without registering the enum,
        // and tipos() casts it back. The accepted texts are a list because a cut connection may
        // reach the client in more than one form.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QStringList>("aceitas");
        const QString op = QStringLiteral("atualizar o estado: ");
        const QString semOk = op + QStringLiteral("resposta sem ok");
        // Adding a row means giving the exact text that the client reports, including its
        // "atualizar o estado: " prefix when it uses one.
        QTest::newRow("500 com mensagem") << int(FalhasDemo::Erro500Mensagem)
                                          << QStringList{op + FalhasDemo::MENSAGEM_500};
        QTest::newRow("500 com erros") << int(FalhasDemo::Erro500Erros)
                                       << QStringList{op + FalhasDemo::ERROS_500.join(QLatin1Char(' '))};
        QTest::newRow("500 sem texto") << int(FalhasDemo::Erro500Vazio) << QStringList{op + QStringLiteral("HTTP 500")};
        // For the client a body that cannot be read is the same as one without "ok", so the
        // broken, the truncated and the wrongly typed replies share one text.
        QTest::newRow("JSON quebrado") << int(FalhasDemo::JsonQuebrado) << QStringList{semOk};
        QTest::newRow("JSON truncado") << int(FalhasDemo::JsonTruncado) << QStringList{semOk};
        QTest::newRow("ok como texto") << int(FalhasDemo::OkTexto) << QStringList{semOk};
        QTest::newRow("corte") << int(FalhasDemo::Corte) << QStringList{semOk, QStringLiteral("sem conexão")};
        // Estes o cliente lê com os valores padrão: não são falha.
        QTest::newRow("tipos trocados") << int(FalhasDemo::TiposTrocados) << QStringList{QStringLiteral("ok")};
        QTest::newRow("enorme") << int(FalhasDemo::Enorme) << QStringList{QStringLiteral("ok")};
    }

    void tipos()
    {
        QFETCH(int, tipo);
        QFETCH(QStringList, aceitas);
        ServidorDemo demo;
        // Port 0 lets the system pick a free one, so tests running at the same time do not fight
        // over a number.
        QVERIFY(demo.iniciar(QHostAddress(QHostAddress::LocalHost), 0));
        // The fault mode is declared after the server it acts on, so it is destroyed first. It is
        // already on when the login below happens, and the login must still work and stay out of
        // the record.
        FalhasDemo falhas(demo.servidor(), so(FalhasDemo::Tipo(tipo)));
        ClienteApi api;
        QVERIFY(entrarNoDemo(api, demo));
        // Alguns pedidos, para passar pelas variantes sorteadas de cada tipo.
        for (int i = 0; i < 4; ++i) {
            // The connection message carries the address of the server, whose port changes at each
            // run. It is reduced to a fixed text here so that the table can list it.
            QString r = pedirEstado(api);
            if (r.startsWith(QStringLiteral("Não foi possível falar com %1 (").arg(demo.servidor().base()))
                && r.endsWith(QStringLiteral("). Verifique o endereço, a porta 8090 e a rede.")))
                r = QStringLiteral("sem conexão");
            QVERIFY2(aceitas.contains(r), qPrintable(r));
        }
        // At least four, not exactly four, because the HTTP client may repeat a request that was
        // cut and the server then counts it again.
        QVERIFY(falhas.falhas(FalhasDemo::Tipo(tipo)) >= 4);
        QCOMPARE(falhas.registro().first().rota, QStringLiteral("GET /estado.php"));
        QCOMPARE(falhas.registro().first().tipo, FalhasDemo::Tipo(tipo));
    }

    // Toda rota "/app" que as telas chamam, leituras e gravações, e que
    // responde um objeto JSON com 200 quando o servidor está bom também é
    // estragada no modo de falhas. As gravações vão com o corpo vazio: a
    // recusa de um formulário vazio com 200 também é estragada; a com 400
    // passa como veio (é a recusa, não a resposta boa).
    void rotasDasTelas()
    {
        // Duas corridas iguais em dois servidores novos (as gravações mudam o
        // estado: o segundo pedido de backup já seria recusado): a primeira
        // sem falhas acha as respostas boas, a segunda, com o modo ligado,
        // confere que cada uma delas veio estragada.
        auto rotasDoApp = [](ServidorDemo& demo) {
            // Logout is left out because it would end the session and make the routes after it
            // fail for another reason. The list is sorted so that both servers are asked in the
            // same order.
            QStringList rotas;
            for (const QString& rota : demo.servidor().rotas())
                if ((rota.startsWith(QLatin1String("GET /app/")) || rota.startsWith(QLatin1String("POST /app/")))
                    && rota != QLatin1String("POST /app/logout.php"))
                    rotas << rota;
            rotas.sort();
            return rotas;
        };

        ServidorDemo demoBom;
        QVERIFY(demoBom.iniciar(QHostAddress(QHostAddress::LocalHost), 0));
        ClienteApi apiBoa;
        QVERIFY(entrarNoDemo(apiBoa, demoBom));
        // O status só se vê por fora do cliente, que não o entrega.
        QNetworkAccessManager rede;
        // Tells whether a route answers 200 with a JSON object while nothing is being spoiled. The
        // request is made by hand with the client's token, and && makes sure that the reply has
        // finished before its status and body are read.
        auto respostaBoa = [&](const QString& metodo, const QString& caminho) {
            QNetworkRequest pedido(QUrl(demoBom.servidor().base() + caminho));
            pedido.setRawHeader("Authorization", "Bearer " + apiBoa.sessao().token.toUtf8());
            pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
            std::unique_ptr<QNetworkReply> r(metodo == QLatin1String("GET") ? rede.get(pedido)
                                                                            : rede.post(pedido, QByteArray("{}")));
            QSignalSpy fim(r.get(), &QNetworkReply::finished);
            return fim.wait(10000) && r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200
                   && QJsonDocument::fromJson(r->readAll()).isObject();
        };
        const QStringList rotas = rotasDoApp(demoBom);
        QSet<QString> boas;
        int leituras = 0, gravacoes = 0;
        for (const QString& rota : rotas) {
            // A route is written as method, space and path: "GET /app/hierarquia.php" gives "GET"
            // from section 0 and "/app/hierarquia.php" from section 1 on.
            const QString metodo = rota.section(QLatin1Char(' '), 0, 0);
            if (respostaBoa(metodo, rota.section(QLatin1Char(' '), 1))) {
                boas.insert(rota);
                // The conditional picks one of the two variables itself, not a copy, so the
                // increment changes the right counter.
                ++(metodo == QLatin1String("GET") ? leituras : gravacoes);
            }
        }
        // These minimums keep the test from passing on an empty set. If the first run found almost
        // no good routes, the comparison in the second would check nothing.
        QVERIFY2(leituras >= 10 && gravacoes >= 3,
                 qPrintable(QStringLiteral("%1 leituras, %2 gravações").arg(leituras).arg(gravacoes)));

        ServidorDemo demo;
        QVERIFY(demo.iniciar(QHostAddress(QHostAddress::LocalHost), 0));
        ClienteApi api;
        QVERIFY(entrarNoDemo(api, demo));
        // What was learned from the first server is only worth applying to the second if both have
        // the same routes.
        QCOMPARE(rotasDoApp(demo), rotas);
        // The mode is turned on after the login, so the count at the end covers just the requests
        // made in the loop.
        FalhasDemo falhas(demo.servidor(), so(FalhasDemo::Erro500Mensagem));
        // Makes one request through the client and waits for either callback. The result is "ok",
        // the error text or "(nada)" after 10 s, so the caller compares a single string.
        auto pedir = [&api](const QString& metodo, const QString& rota) {
            QString resultado;
            bool veio = false;
            QObject dono; // resposta atrasada não escreve aqui depois da volta
            auto ok = [&](const QJsonObject&) { resultado = QStringLiteral("ok"), veio = true; };
            auto erro = [&](const QString& m) { resultado = m, veio = true; };
            if (metodo == QLatin1String("GET"))
                api.buscarApp(rota, ok, QStringLiteral("ler"), &dono, erro);
            else
                api.enviarApp(rota, QJsonObject(), ok, QStringLiteral("gravar"), &dono, erro);
            if (!QTest::qWaitFor([&] { return veio; }, 10000))
                return QStringLiteral("(nada)");
            return resultado;
        };
        // Routes that gave no good answer in the first run are requested as well, to repeat the
        // same sequence of writes, but their result is not compared.
        for (const QString& rota : rotas) {
            const QString metodo = rota.section(QLatin1Char(' '), 0, 0);
            // mid(4) drops the four characters of "/app", so "/app/servidor.php" becomes
            // "/servidor.php", the form that the client methods take.
            const QString resultado = pedir(metodo, rota.section(QLatin1Char(' '), 1).mid(4));
            if (boas.contains(rota))
                QVERIFY2(resultado == FalhasDemo::MENSAGEM_500, qPrintable(rota + QStringLiteral(": ") + resultado));
        }
        // The loop proves that each good route was spoiled. The equal total proves the other side:
        // no fault was counted for the routes outside the set.
        QCOMPARE(falhas.falhas(FalhasDemo::Erro500Mensagem), int(boas.size()));
    }

    // As recusas caem só em salvamentos, antes da rota: o cliente lê a
    // mensagem que cada uma dá e nada fica gravado. Uma leitura passa.
    void recusas()
    {
        // This object logs in before the fault mode exists, so the login does not enter the
        // request count used further down.
        teste::DemoConectado d;
        QVERIFY(d.iniciar());
        FalhasDemo::Config c;
        c.taxaRecusa = 1;
        c.taxaSessao = 0;
        c.semente = 5;
        // The mode is held by a pointer so that it can be removed in the middle of the test while
        // the server and the session go on.
        auto falhas = std::make_unique<FalhasDemo>(d.demo.servidor(), c);
        const QJsonObject estado{{"tipo", "estados"}, {"nome", "Recusado"}, {"sigla", "rx"}};
        // Asks the server itself whether the state was stored. It is a read, so it also shows that
        // reads get through while each save is refused.
        auto gravado = [&d] {
            for (const QJsonValue& e : d.get("/hierarquia.php").json.value("estados").toArray())
                if (e.toObject().value("nome").toString() == QLatin1String("Recusado"))
                    return true;
            return false;
        };
        QSet<int> vistos;
        // The kind of refusal is drawn, so the loop repeats until all four have been seen. The
        // limit of 40 ends the test with a failed comparison if one never comes, instead of
        // running forever.
        for (int i = 0; i < 40 && vistos.size() < 4; ++i) {
            const teste::RespostaDemo r = d.post("/hierarquia_salvar.php", estado);
            QVERIFY(!r.ok);
            // The post has already returned, so the last entry is the refusal that it received,
            // and its type gives the text that the client must show.
            const FalhasDemo::Registro& ultimo = falhas->registro().last();
            QVERIFY(FalhasDemo::ehRecusa(ultimo.tipo));
            QCOMPARE(ultimo.rota, QStringLiteral("POST /app/hierarquia_salvar.php"));
            QCOMPARE(r.erro, FalhasDemo::textoDaRecusa(ultimo.tipo));
            vistos.insert(ultimo.tipo);
        }
        QCOMPARE(vistos.size(), 4);
        QVERIFY(!gravado());
        QCOMPARE(falhas->registro().size(), falhas->requisicoes() - 1); // a leitura não foi recusada
        // Sem o modo de falhas, o mesmo corpo grava: a recusa é que o barrou.
        falhas.reset();
        // This must come after the reset. The body is the same one refused above, so the change of
        // result comes from the mode being off.
        QVERIFY(d.post("/hierarquia_salvar.php", estado).ok);
        QVERIFY(gravado());
    }

    void sessaoUmaVezSo()
    {
        ServidorDemo demo;
        QVERIFY(demo.iniciar(QHostAddress(QHostAddress::LocalHost), 0));
        FalhasDemo::Config c;
        // The rate alone would expire each request. With no delay the first one is hit, and the
        // maximum of 1 stops the mode there.
        c.taxaSessao = 1;
        c.sessaoAposMs = 0;
        c.maxSessao = 1;
        FalhasDemo falhas(demo.servidor(), c);
        ClienteApi api;
        QVERIFY(entrarNoDemo(api, demo));
        QSignalSpy expirou(&api, &ClienteApi::sessaoExpirou);
        api.buscarEstado();
        QVERIFY(expirou.wait(5000));
        // The server has to forget the token as well. A 401 that left it valid would not force a
        // new login.
        QVERIFY(demo.servidor().tokensValidos().isEmpty());
        // Entrou de novo: o segundo 401 não vem.
        QVERIFY(entrarNoDemo(api, demo));
        // The rate is still 1 here, so this success shows that the maximum is what holds the
        // second 401 back.
        QCOMPARE(pedirEstado(api), QStringLiteral("ok"));
        QCOMPARE(falhas.falhas(FalhasDemo::SessaoExpirada), 1);
    }

    void sessaoSoDepoisDoPrazo()
    {
        ServidorDemo demo;
        QVERIFY(demo.iniciar(QHostAddress(QHostAddress::LocalHost), 0));
        FalhasDemo::Config c;
        // With this rate the 401 would be certain, but the 60000 ms give it one minute of grace
        // and the request below comes well before that.
        c.taxaSessao = 1;
        c.sessaoAposMs = 60000;
        FalhasDemo falhas(demo.servidor(), c);
        ClienteApi api;
        QVERIFY(entrarNoDemo(api, demo));
        QCOMPARE(pedirEstado(api), QStringLiteral("ok"));
        QCOMPARE(falhas.falhas(FalhasDemo::SessaoExpirada), 0);
    }

    // A mesma semente dá a mesma falha à n-ésima requisição.
    void sementeRepete()
    {
        QList<QList<int>> corridas;
        // The first two runs share seed 7 and must match, while the third uses 8 and must differ.
        // Each run needs a new server and a new mode so that the draws start from the beginning.
        for (quint32 semente : {7u, 7u, 8u}) {
            ServidorDemo demo;
            QVERIFY(demo.iniciar(QHostAddress(QHostAddress::LocalHost), 0));
            FalhasDemo::Config c;
            // At 0.5 the draw decides both whether a request fails and how, so the comparison
            // covers the two choices.
            c.taxa = 0.5;
            c.semente = semente;
            c.taxaSessao = 0;
            c.pesos = QList<double>(FalhasDemo::SessaoExpirada, 1.0);
            c.pesos[FalhasDemo::Atraso] = 0; // sem esperar 21 s
            c.pesos[FalhasDemo::Corte] = 0;  // o cliente HTTP repete o pedido cortado
            FalhasDemo falhas(demo.servidor(), c);
            ClienteApi api;
            QVERIFY(entrarNoDemo(api, demo));
            // The results are ignored because the record is what gets compared. Twenty requests
            // give enough draws for the seeds to show a difference.
            for (int i = 0; i < 20; ++i)
                pedirEstado(api);
            QList<int> tipos;
            // The record holds the failures in the order they happened, so the two lists match
            // only if the same types came in the same sequence.
            for (const auto& r : falhas.registro())
                tipos << int(r.tipo);
            corridas << tipos;
        }
        // Two empty lists would also be equal, so this makes sure that there was something to
        // compare.
        QVERIFY(!corridas.at(0).isEmpty());
        QCOMPARE(corridas.at(0), corridas.at(1));
        QVERIFY(corridas.at(0) != corridas.at(2));
    }

    void figuras()
    {
        ServidorDemo demo;
        QVERIFY(demo.iniciar(QHostAddress(QHostAddress::LocalHost), 0));
        FalhasDemo falhas(demo.servidor(), so(FalhasDemo::Erro500Mensagem));
        ClienteApi api;
        QVERIFY(entrarNoDemo(api, demo));
        pedirEstado(api);
        pedirEstado(api);

        // A rota das figuras não pede token e não entra na conta.
        QNetworkAccessManager rede;
        // The request goes through a plain network manager, without the Authorization header that
        // the client would add.
        QNetworkReply* resposta = rede.get(QNetworkRequest(QUrl(demo.servidor().base() + FalhasDemo::ROTA_FIGURAS)));
        QSignalSpy fim(resposta, &QNetworkReply::finished);
        QVERIFY(fim.wait(5000));
        const QJsonObject f = ClienteApi::lerCorpo(resposta->readAll());
        // The caller owns the reply, and its body has already been copied into f, so it can be
        // deleted here.
        delete resposta;
        // Two state requests were made after the login and nothing else counts, so the requests,
        // the route total, the failures and the record all show 2.
        QCOMPARE(f.value("requisicoes").toInt(), 2);
        QCOMPARE(f.value("por_rota").toObject().value("GET /estado.php").toInt(), 2);
        QCOMPARE(f.value("falhas").toObject().value("erro500_mensagem").toInt(), 2);
        QCOMPARE(f.value("falhas_total").toInt(), 2);
        QCOMPARE(f.value("registro").toArray().size(), 2);
        QCOMPARE(f.value("em_voo").toInt(), 0);
        // The current number is back to zero because both requests have ended. The highest one
        // keeps the peak, which is at least 1 once a request has been served.
        QVERIFY(f.value("em_voo_max").toInt() >= 1);
        QVERIFY(falhas.figurasEmTexto().contains(QStringLiteral("erro500_mensagem: 2")));
    }

    void opcoes_data()
    {
        // ativa says whether a fault mode is created and erro holds the exact reason when it is
        // not. Without --falhas both stay empty: no mode and no complaint.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ativa");
        QTest::addColumn<QString>("erro");

        QTest::newRow("sem --falhas") << QStringList{} << false << QString();
        QTest::newRow("válidas") << QStringList{"--falhas", "0.3", "--semente", "9", "--falhas-tipos",
                                                "atraso=2,enorme=0", "--falhas-401-apos", "120"}
                                 << true << QString();
        QTest::newRow("taxa acima de 1") << QStringList{"--falhas", "1.5"} << false
                                         << QStringLiteral("--falhas precisa de um número de 0 a 1: 1.5");
        QTest::newRow("taxa não numérica") << QStringList{"--falhas", "muita"} << false
                                           << QStringLiteral("--falhas precisa de um número de 0 a 1: muita");
        QTest::newRow("tipo desconhecido") << QStringList{"--falhas", "0.1", "--falhas-tipos", "raio=1"} << false
                                           << QStringLiteral("--falhas-tipos: item inválido \"raio=1\"");
        // The expired session and the refusals have rates of their own, so they are not accepted
        // as weights and get the same error as an unknown type.
        QTest::newRow("sessão não é peso") << QStringList{"--falhas", "0.1", "--falhas-tipos", "sessao=1"} << false
                                           << QStringLiteral("--falhas-tipos: item inválido \"sessao=1\"");
        // A fault rate of 0 still creates the mode, because the refusals are drawn from their own
        // rate.
        QTest::newRow("recusas") << QStringList{"--falhas", "0", "--falhas-recusas", "0.5"} << true << QString();
        QTest::newRow("recusa não é peso") << QStringList{"--falhas", "0.1", "--falhas-tipos", "recusa409=1"} << false
                                           << QStringLiteral("--falhas-tipos: item inválido \"recusa409=1\"");
        QTest::newRow("taxa de recusas acima de 1")
            << QStringList{"--falhas", "0.1", "--falhas-recusas", "2"} << false
            << QStringLiteral("--falhas-recusas precisa de um número de 0 a 1: 2");
        QTest::newRow("semente negativa") << QStringList{"--falhas", "0.1", "--semente", "-3"} << false
                                          << QStringLiteral("--semente precisa de um inteiro não negativo: -3");
    }

    void opcoes()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ativa);
        QFETCH(QString, erro);
        QCommandLineParser p;
        FalhasDemo::acrescentarOpcoes(p);
        // parse() treats the first item as the program name, so "demo" is put there to keep the
        // first real option from being lost. Unlike process(), it does not end the program on an
        // error.
        QVERIFY(p.parse(QStringList{"demo"} + args));
        ServidorDemo demo;
        QString motivo;
        // A null result has two meanings: with an empty reason the mode was not asked for, and
        // with a text an option was refused. That is why the reason and the pointer are both
        // compared.
        const auto falhas = FalhasDemo::daLinhaDeComando(p, demo.servidor(), motivo);
        QCOMPARE(motivo, erro);
        QCOMPARE(bool(falhas), ativa);
        if (falhas && args.contains("atraso=2")) {
            QCOMPARE(falhas->config().taxa, 0.3);
            QCOMPARE(falhas->config().semente, 9u);
            QCOMPARE(falhas->config().pesos.at(FalhasDemo::Atraso), 2.0);
            QCOMPARE(falhas->config().pesos.at(FalhasDemo::Enorme), 0.0);
            QCOMPARE(falhas->config().pesos.at(FalhasDemo::Corte), 1.0);
            QCOMPARE(falhas->config().sessaoAposMs, 120000);
            QCOMPARE(falhas->config().maxSessao, 1);
        }
        // This catches just the accepted row with 0.5. The row with the value 2 carries the same
        // option but creates no mode, so the first condition leaves it out.
        if (falhas && args.contains("--falhas-recusas"))
            QCOMPARE(falhas->config().taxaRecusa, 0.5);
    }
};

QTEST_MAIN(TesteFalhasDemo)
#include "tst_falhasdemo.moc"
