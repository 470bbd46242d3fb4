// Cada operação nomeada: o pedido que chega ao servidor e o que ela avisa.
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

#include "nucleo/clienteapi.h"
#include "apoio/apoioteste.h"
#include "servidor/servidorteste.h"

using namespace zarn;
using zarn::teste::RespostaRoteirizada;
using zarn::teste::ServidorTeste;

namespace {

// One expected exchange: the call to make and what must arrive at the server because of it. The
// consulta is compared as plain text, so the order of its parameters counts, and nome also labels
// the row in the test output.
struct Caso {
    const char* nome;
    std::function<void(ClienteApi&)> chamar;
    const char* metodo;
    const char* caminho;
    const char* consulta;
    // Written without spaces and with keys in alphabetical order, because it is compared with the
    // compact form of a QJsonObject, which sorts its keys.
    const char* corpo; // JSON esperado; nullptr = sem corpo
    const char* textoSucesso; // o "gravou" de sucesso; nullptr = nenhum
};

// The list is built on the first call and lives until the program ends, so the data slot and the
// test can share an index into it and hold references to its entries.
const QList<Caso>& casos()
{
    // The boolean of salvarPosicao and religarEnlace picks the type sent, true for OBJETO and
    // false for DISPOSITIVO, hence a row for each. Objects handed over whole must arrive with
    // their JSON types intact: larg stays the number 40 in one row and the text "150" in another.
    // A null textoSucesso means that gravou must stay silent, which also holds for the POST of
    // pedirEnergiaServidor.
    static const QList<Caso> lista = {
        {"buscarMapa", [](ClienteApi& a) { a.buscarMapa(); }, "GET", "/mapa.php", "", nullptr, nullptr},
        {"buscarEstado", [](ClienteApi& a) { a.buscarEstado(); }, "GET", "/estado.php", "", nullptr, nullptr},
        {"buscarInventario", [](ClienteApi& a) { a.buscarInventario(false); }, "GET", "/dispositivos.php", "",
         nullptr, nullptr},
        {"buscarInventario credenciais", [](ClienteApi& a) { a.buscarInventario(true); }, "GET",
         "/dispositivos.php", "credenciais=1", nullptr, nullptr},
        {"salvarPosicao objeto", [](ClienteApi& a) { a.salvarPosicao(12, true, 300, 140); }, "POST",
         "/posicao_salvar.php", "", R"({"codigo":12,"tipo":"OBJETO","x":300,"y":140})", "mover"},
        {"salvarPosicao dispositivo", [](ClienteApi& a) { a.salvarPosicao(5, false, 0, 20000); }, "POST",
         "/posicao_salvar.php", "", R"({"codigo":5,"tipo":"DISPOSITIVO","x":0,"y":20000})", "mover"},
        {"salvarPosicaoRede", [](ClienteApi& a) { a.salvarPosicaoRede(3, 10, 20); }, "POST",
         "/posicao_salvar.php", "", R"({"codigo":3,"tipo":"REDE","x":10,"y":20})", "mover a rede"},
        {"salvarDispositivo", [](ClienteApi& a) { a.salvarDispositivo({{"nome", "sw"}, {"codigo", 1}}); }, "POST",
         "/dispositivo_salvar.php", "", R"({"codigo":1,"nome":"sw"})", "dispositivo"},
        {"salvarObjeto", [](ClienteApi& a) { a.salvarObjeto({{"larg", 40}}); }, "POST", "/objeto_salvar.php", "",
         R"({"larg":40})", "objeto"},
        {"salvarEnlace", [](ClienteApi& a) { a.salvarEnlace({{"origem", 1}}); }, "POST", "/enlace_salvar.php", "",
         R"({"origem":1})", "enlace"},
        {"salvarAparenciaDispositivo", [](ClienteApi& a) { a.salvarAparenciaDispositivo({{"larg", "150"}}); },
         "POST", "/dispositivo_aparencia_salvar.php", "", R"({"larg":"150"})", "salvar a aparência"},
        {"salvarAparenciaEnlace", [](ClienteApi& a) { a.salvarAparenciaEnlace({{"cor", "#ff0000"}}); }, "POST",
         "/enlace_aparencia_salvar.php", "", R"({"cor":"#ff0000"})", "salvar o enlace"},
        {"religarEnlace", [](ClienteApi& a) { a.religarEnlace(8, "origem", false, 44); }, "POST",
         "/enlace_religar.php", "", R"({"codigo":8,"novo":44,"novo_tipo":"DISPOSITIVO","qual":"origem"})",
         "religar o enlace"},
        {"religarEnlace objeto", [](ClienteApi& a) { a.religarEnlace(8, "destino", true, 2); }, "POST",
         "/enlace_religar.php", "", R"({"codigo":8,"novo":2,"novo_tipo":"OBJETO","qual":"destino"})",
         "religar o enlace"},
        {"excluirEnlace", [](ClienteApi& a) { a.excluirEnlace(9); }, "POST", "/enlace_excluir.php", "",
         R"({"codigo":9})", "excluir o enlace"},
        {"salvarPrefsMapa", [](ClienteApi& a) { a.salvarPrefsMapa({{"grade", "NAO"}}); }, "POST",
         "/prefs_mapa_salvar.php", "", R"({"grade":"NAO"})", "salvar a aparência do mapa"},
        {"buscarSobre", [](ClienteApi& a) { a.buscarSobre([](const QJsonObject&) {}); }, "GET", "/sobre.php", "",
         nullptr, nullptr},
        {"pedirEnergiaServidor",
         [](ClienteApi& a) { a.pedirEnergiaServidor("REINICIAR", "servidor-1", [](const QString&) {}); }, "POST",
         "/servidor_energia.php", "", R"({"acao":"REINICIAR","confirmacao":"servidor-1"})", nullptr},
        {"buscarPainel", [](ClienteApi& a) { a.buscarPainel(); }, "GET", "/app/dashboard.php", "", nullptr, nullptr},
        {"buscarAlertas", [](ClienteApi& a) { a.buscarAlertas(); }, "GET", "/app/alertas.php", "", nullptr, nullptr},
        {"buscarSeries", [](ClienteApi& a) { a.buscarSeries(7, 24); }, "GET", "/app/metricas_series.php",
         "dispositivo=7&horas=24", nullptr, nullptr},
        {"buscarCredencial",
         [](ClienteApi& a) { a.buscarCredencial("dispositivo.senha", 4, [](bool, const QString&, const QString&) {}); },
         "GET", "/app/credencial_ver.php", "contexto=dispositivo.senha&codigo=4", nullptr, nullptr},
    };
    return lista;
}

}

// Each test makes its own client, logs in through entrar, scripts the answer for a path, and only
// then calls the operation and waits for a signal or callback. The script has to come before the
// call, or the server would have no prepared answer to give.
class TesteOperacoes : public QObject {
    Q_OBJECT
    ServidorTeste* srv = nullptr;

    void entrar(ClienteApi& api)
    {
        QVERIFY(zarn::teste::entrarNoServidor(api, *srv, "op", "s"));
        // Empties the record after the login, so that waiting for one request and reading first()
        // refer to the tested call.
        srv->limparRequisicoes();
    }

private slots:
    // Runs before every test and every data row, so scripted answers and recorded requests do not
    // leak into the next one.
    void init()
    {
        srv = new ServidorTeste(this);
        QVERIFY(srv->iniciar());
        // These credentials must match the ones entrar uses to log in.
        srv->definirUsuario("op", "s", QJsonObject{{"codigo", 1}});
    }
    // The client is a local of the test and is already gone when the server is deleted here.
    void cleanup()
    {
        delete srv;
        srv = nullptr;
    }

    void pedidoNoFio_data()
    {
        // An index is passed because an int fits a test column directly, while Caso would need to
        // be a registered metatype.
        QTest::addColumn<int>("indice");
        for (int i = 0; i < casos().size(); ++i)
            QTest::newRow(casos().at(i).nome) << i;
    }
    void pedidoNoFio()
    {
        QFETCH(int, indice);
        const Caso& c = casos().at(indice);
        ClienteApi api;
        entrar(api);
        // The method is scripted as "*", so one line serves both the GET and the POST rows; the
        // verb itself is checked further down.
        srv->roteirizar("*", c.caminho, RespostaRoteirizada::json({{"ok", true}}));
        // The spy has to exist before the call, since it records only what is emitted after its
        // creation.
        QSignalSpy gravou(&api, &ClienteApi::gravou);
        c.chamar(api);
        QVERIFY(srv->esperarRequisicoes(1));
        const auto q = srv->requisicoes().first();
        QCOMPARE(q.metodo, QString::fromLatin1(c.metodo));
        QCOMPARE(q.caminho, QString::fromLatin1(c.caminho));
        QCOMPARE(q.consulta, QString::fromLatin1(c.consulta));
        // The token is the one the login left in the session, so this also shows that the
        // operation is sent as the logged-in user.
        QCOMPARE(q.cabecalho("authorization"), "Bearer " + api.sessao().token.toUtf8());
        // Insertion order does not matter: a call that passes nome before codigo is still written
        // as {"codigo":1,"nome":"sw"}.
        if (c.corpo) {
            // Compara como JSON com tipos: 12 e "12" não são a mesma coisa.
            QCOMPARE(QJsonDocument(q.json()).toJson(QJsonDocument::Compact), QByteArray(c.corpo));
        } else {
            QVERIFY(q.corpo.isEmpty());
        }
        // Rows that expect no signal meet this condition at once, while the others wait up to 5
        // seconds for the first gravou.
        QTRY_VERIFY_WITH_TIMEOUT(c.textoSucesso == nullptr || gravou.size() == 1, 5000);
        // Leaves a moment for a surplus signal to arrive, so the counts below can catch a second
        // gravou, or one where none is expected.
        QTest::qWait(20);
        if (c.textoSucesso) {
            QCOMPARE(gravou.size(), 1);
            QCOMPARE(gravou.first().at(0).toBool(), true);
            // Decoded as UTF-8 because some texts carry accents, as in "salvar a aparência";
            // methods and paths are plain ASCII.
            QCOMPARE(gravou.first().at(1).toString(), QString::fromUtf8(c.textoSucesso));
            QCOMPARE(gravou.first().at(2).toString(), QString());
        } else {
            QCOMPARE(gravou.size(), 0);
        }
    }

    void excluirEReligarContamAmostras_data()
    {
        QTest::addColumn<bool>("religar");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<int>("amostras");
        QTest::newRow("excluir com contagem") << false << QByteArray(R"({"ok":true,"amostras_apagadas":31})") << 31;
        QTest::newRow("excluir sem contagem") << false << QByteArray(R"({"ok":true})") << 0;
        // The count must be a JSON number: the text "31" gives 0, the same as a missing field.
        QTest::newRow("excluir contagem texto") << false << QByteArray(R"({"ok":true,"amostras_apagadas":"31"})") << 0;
        QTest::newRow("religar no enlace") << true << QByteArray(R"({"ok":true,"enlace":{"amostras_preservadas":5}})") << 5;
        // When relinking, the count is read only inside enlace, so the same field at the top level
        // is ignored and gives 0. Deletion reads its own field from the top level.
        QTest::newRow("religar no topo") << true << QByteArray(R"({"ok":true,"amostras_preservadas":5})") << 0;
    }
    void excluirEReligarContamAmostras()
    {
        QFETCH(bool, religar);
        QFETCH(QByteArray, resposta);
        QFETCH(int, amostras);
        ClienteApi api;
        entrar(api);
        srv->roteirizar("POST", religar ? "/enlace_religar.php" : "/enlace_excluir.php",
                        RespostaRoteirizada::bruto(resposta));
        QStringList ordem;
        // Starts at -1 because 0 is a valid expected count and could not reveal a signal that
        // never came.
        int codigo = -1, n = -1;
        // Both signals carry a code and a count, so one recorder serves either operation.
        auto anotar = [&](int c, int a) { ordem << "sinal"; codigo = c; n = a; };
        connect(&api, &ClienteApi::enlaceReligado, this, anotar);
        connect(&api, &ClienteApi::enlaceExcluido, this, anotar);
        connect(&api, &ClienteApi::gravou, this, [&](bool ok, const QString&, const QString&) {
            ordem << (ok ? "gravou" : "falha");
        });
        RetornoApi r;
        r.sucesso = [&] { ordem << "sucesso"; };
        if (religar)
            api.religarEnlace(77, "origem", false, 2, r);
        else
            api.excluirEnlace(77, r);
        // Three entries are awaited: the specific signal, gravou and the success callback.
        QTRY_COMPARE_WITH_TIMEOUT(ordem.size(), 3, 5000);
        // The order is part of the contract: listeners of the specific signal hear first, then
        // gravou, and the caller's own callback comes last. Code in the callback can therefore
        // count on those listeners having run.
        QCOMPARE(ordem, (QStringList{"sinal", "gravou", "sucesso"}));
        // The scripted replies hold no code, so 77 can only come from the argument of the call.
        QCOMPARE(codigo, 77);
        QCOMPARE(n, amostras);
    }

    void contextoFechadoNaoRecebeNada()
    {
        ClienteApi api;
        entrar(api);
        // The 150 ms delay keeps the reply pending while the context object is deleted below; an
        // immediate answer could arrive first and hide the case.
        srv->roteirizar("POST", "/dispositivo_salvar.php", RespostaRoteirizada::json({{"ok", true}}).comAtraso(150));
        QSignalSpy gravou(&api, &ClienteApi::gravou);
        auto* form = new QObject;
        bool chamou = false;
        // Both callbacks set the same flag, so neither success nor failure may reach a context
        // that is gone.
        RetornoApi r{form, [&] { chamou = true; }, [&](const QString&) { chamou = true; }};
        api.salvarDispositivo({{"nome", "x"}}, r);
        delete form;
        // The request still arrives although its context was deleted, so closing a form does not
        // undo a save already asked for.
        QVERIFY(srv->esperarRequisicoes(1));
        // Waits well past the 150 ms delay, otherwise the checks below would pass merely because
        // the reply had not come yet.
        QTest::qWait(400);
        // The general signal is silenced too, not just the callbacks bound to the deleted object.
        QCOMPARE(gravou.size(), 0);
        QVERIFY(!chamou);
    }

    void falhaDeOperacao()
    {
        ClienteApi api;
        entrar(api);
        srv->roteirizar("POST", "/enlace_salvar.php", RespostaRoteirizada::json({{"mensagem", "duplicado"}}, 409));
        QSignalSpy falhou(&api, &ClienteApi::falhou);
        QString erro;
        bool sucesso = false;
        api.salvarEnlace({{"origem", 1}}, RetornoApi{this, [&] { sucesso = true; }, [&](const QString& m) { erro = m; }});
        QTRY_COMPARE_WITH_TIMEOUT(erro, QStringLiteral("duplicado"), 5000);
        QVERIFY(!sucesso);
        // The callback receives the server's message alone, while the falhou signal puts the
        // action in front of it. That prefix, "salvar o enlace", is not the text gravou carries on
        // success, which is "enlace".
        QCOMPARE(falhou.first().first().toString(), QStringLiteral("salvar o enlace: duplicado"));
    }

    void inventarioSoAvisaErroEnquantoOContextoVive()
    {
        ClienteApi api;
        entrar(api);
        srv->roteirizar("GET", "/dispositivos.php", RespostaRoteirizada::json({{"mensagem", "x"}}, 500).comAtraso(100));
        auto* dono = new QObject;
        int erros = 0;
        // Two identical requests with different owners: this one loses its context before the
        // delayed 500 arrives, the next one keeps it. Only one error may be counted.
        api.buscarInventario(false, RetornoApi{dono, {}, [&](const QString&) { ++erros; }});
        api.buscarInventario(false, RetornoApi{this, {}, [&](const QString&) { ++erros; }});
        delete dono;
        QTRY_COMPARE_WITH_TIMEOUT(erros, 1, 5000);
        // The first error ends the wait above, so this pause gives a wrongly delivered second one
        // time to show up.
        QTest::qWait(100);
        QCOMPARE(erros, 1);
    }

    void credencial_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<bool>("configurado");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("erro");
        QTest::newRow("guardada") << 200 << QByteArray(R"({"ok":true,"configurado":true,"valor":"s3nha"})") << true
                                  << "s3nha" << "";
        // Nothing stored is not an error: configurado is false and both texts are empty, whereas a
        // failure brings the server's message in the last text.
        QTest::newRow("nada guardado") << 200 << QByteArray(R"({"ok":true,"configurado":false})") << false << ""
                                       << "";
        QTest::newRow("falha") << 403 << QByteArray(R"({"mensagem":"sem acesso"})") << false << "" << "sem acesso";
    }
    void credencial()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, resposta);
        QFETCH(bool, configurado);
        QFETCH(QString, valor);
        QFETCH(QString, erro);
        ClienteApi api;
        entrar(api);
        srv->roteirizar("GET", "/app/credencial_ver.php", RespostaRoteirizada::bruto(resposta, status));
        int chamadas = 0;
        // Each variable starts with a value the row does not expect, so a callback that passed on
        // nothing useful could not match by chance.
        bool c = !configurado;
        QString v = "x", e = "x";
        // One callback serves success and failure alike, and the last argument of the call is the
        // context it is bound to.
        api.buscarCredencial("servidor.senha", 1, [&](bool a, const QString& b, const QString& d) {
            ++chamadas;
            c = a;
            v = b;
            e = d;
        }, this);
        QTRY_COMPARE_WITH_TIMEOUT(chamadas, 1, 5000);
        QCOMPARE(c, configurado);
        QCOMPARE(v, valor);
        QCOMPARE(e, erro);
    }

    void energiaSemMensagemDaTextoVazio()
    {
        ClienteApi api;
        entrar(api);
        srv->roteirizar("POST", "/servidor_energia.php", RespostaRoteirizada::json({{"ok", true}}));
        // Starts as "x" so that the empty text proves the callback ran; a reply without mensagem
        // must still call it.
        QString recebido = "x";
        api.pedirEnergiaServidor("DESLIGAR", "srv", [&](const QString& m) { recebido = m; });
        QTRY_COMPARE_WITH_TIMEOUT(recebido, QString(), 5000);
    }

    void mapaFalhoNaoMexeNoQueOClienteGuarda()
    {
        ClienteApi api;
        entrar(api);
        srv->roteirizar("GET", "/mapa.php",
                        RespostaRoteirizada::json({{"ok", true},
                                                   {"catalogos", QJsonObject{{"tipos_enlace", QJsonArray{"FIBRA"}}}},
                                                   {"prefs", QJsonObject{{"intensidade", 80}}}}));
        QSignalSpy recebido(&api, &ClienteApi::mapaRecebido);
        api.buscarMapa();
        QVERIFY(recebido.wait(5000));
        QCOMPARE(api.catalogos().tipos_enlace.size(), 1);
        // The stored value is noted instead of assuming the 80 that was sent, because the test is
        // about it staying unchanged after the failure.
        const int intensidade = api.prefsMapa().intensidade;

        // The second script for the same path has to take over from the first, turning the next
        // fetch into a 500 with a body that is not JSON.
        srv->roteirizar("GET", "/mapa.php", RespostaRoteirizada::bruto("<html>", 500, "text/html"));
        QSignalSpy falhou(&api, &ClienteApi::falhou);
        api.buscarMapa();
        QVERIFY(falhou.wait(5000));
        // The failed fetch must not emit mapaRecebido again, and the catalogue and preferences of
        // the first map must survive it.
        QCOMPARE(recebido.size(), 1);
        QCOMPARE(api.catalogos().tipos_enlace.size(), 1);
        QCOMPARE(api.prefsMapa().intensidade, intensidade);
    }
};

// Creates the application object whose event loop delivers the network replies while the tests
// wait.
QTEST_MAIN(TesteOperacoes)
#include "tst_operacoes.moc"
