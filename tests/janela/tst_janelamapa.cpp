// A aba do mapa na janela principal: barra, pedidos da tela do mapa, exclusões,
// religar, colar e os menus de contexto, contra o servidor de testes.
#include <QAbstractButton>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "janela/janelaprincipal.h"
#include "mapa/telamapa.h"
#include "nucleo/clienteapi.h"
#include "apoio/apoioteste.h"
#include "servidor/servidorteste.h"

using namespace zarn;
using zarn::teste::RespostaRoteirizada;
using zarn::teste::ServidorTeste;

namespace {

// Builds one map entry with the fields devices and objects share. Position defaults to 100,100, so
// tests that don't care where an item sits can leave it out.
QJsonObject item(int codigo, const QString& nome, int rede, double x = 100, double y = 100)
{
    return QJsonObject{{"codigo", codigo}, {"nome", nome}, {"rede", rede}, {"x", x}, {"y", y}};
}

// Abre um menu de contexto, lê as entradas e fecha.
struct LeitorDeMenu : QObject {
    // The QAction pointers stay empty here. Tests read the copied texts and states below, which
    // remain valid after the menu is gone.
    QList<QAction*> acoes;
    QStringList textos;
    // Keyed by the visible text, so two entries with the same caption would leave only the last
    // one here, while textos keeps both and their order.
    QHash<QString, QPair<bool, QString>> porTexto; // habilitada, dica
    QTimer timer;
    // Must be built before the call that opens the menu. The tests read the result on the very
    // next line, so the timer has to fire inside the event loop the menu runs while it is open.
    LeitorDeMenu()
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [this] {
            // The menu is found among the top-level windows because the tests have no pointer to
            // it. While none is visible, the loop ends without effect and the next 20 ms tick
            // looks again.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* menu = qobject_cast<QMenu*>(w);
                if (!menu || !menu->isVisible())
                    continue;
                for (QAction* a : menu->actions()) {
                    if (a->isSeparator())
                        continue;
                    textos << a->text();
                    // Qt returns the action's own text when no tooltip was set. Storing an empty
                    // string in that case makes a non-empty second value mean a tooltip that says
                    // something else, such as the reason an entry is disabled.
                    porTexto.insert(a->text(), {a->isEnabled(), a->toolTip() == a->text() ? QString() : a->toolTip()});
                }
                // Closing the menu triggers no action and lets the call that opened it return to
                // the test. Stopping the timer keeps a later menu out of these lists.
                menu->close();
                timer.stop();
                return;
            }
        });
        timer.start();
    }
};

// Responde o primeiro diálogo modal com este nome de objeto: clica o botão
// com o texto pedido e guarda os textos dos botões que ele oferecia.
struct RespondedorDeDialogo : QObject {
    QStringList botoes;
    QTimer timer;
    // nome is the dialog's objectName and clicar the exact button text. An exact match matters:
    // the timer stops at the first matching dialog, so with no button found nothing would be
    // clicked and the dialog would stay open.
    RespondedorDeDialogo(const QString& nome, const QString& clicar)
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [this, nome, clicar] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != nome || !w->isVisible())
                return;
            // Stops before the click, because a click handler may run an event loop of its own;
            // another tick there would list the buttons a second time.
            timer.stop();
            QAbstractButton* alvo = nullptr;
            for (auto* b : w->findChildren<QAbstractButton*>()) {
                // The loop goes on after finding the target, so botoes always holds the full set
                // the dialog offered, in child order.
                botoes << b->text();
                if (b->text() == clicar)
                    alvo = b;
            }
            if (alvo)
                alvo->click();
        });
        timer.start();
    }
};

}

class TesteJanelaMapa : public QObject {
    Q_OBJECT
    ServidorTeste* srv = nullptr;

    // Logs in against the current server with the given profile and permission list. The test owns
    // the returned client and must declare it before the window, which keeps a raw pointer to it:
    // locals die in reverse order, so the window goes first.
    std::unique_ptr<ClienteApi> entrar(const QString& permissao, const QStringList& perms)
    {
        auto api = zarn::teste::entrarComPerfil(*srv, permissao, perms);
        return api;
    }

    // Janela com o mapa de exemplo já recebido.
    std::unique_ptr<JanelaPrincipal> janela(ClienteApi* api)
    {
        auto j = std::make_unique<JanelaPrincipal>(api);
        QSignalSpy mapa(api, &ClienteApi::mapaRecebido);
        // Waiting runs the event loop, so the map answer can arrive after the spy is in place.
        // With no map in 5 s the result is null, and the caller's QVERIFY(j) ends the test.
        if (!mapa.wait(5000))
            return nullptr;
        QTest::qWait(50);
        // After a short pause for the remaining start-up traffic, the log is emptied. From here
        // on, first(), at(0) and contar() speak only of what the test itself caused; a "/mapa.php"
        // count of 1 means one reload.
        srv->limparRequisicoes();
        return j;
    }

    // The map served to each test: networks 1 and 2, devices 5 and 6 in network 1 joined by link
    // 40, device 7 in network 2, and ten objects in network 1. Many tests rely on these codes and
    // names, so changing one here changes expected texts and bodies below.
    static QJsonObject mapaExemplo(const QJsonObject& operador = {})
    {
        QJsonArray objetos;
        for (int i = 1; i <= 10; ++i) {
            // Object 3 carries literal "%2 %1" in its name to show that names are not treated as
            // placeholders when a message is built. That branch never goes through arg().
            QJsonObject o = item(0, i == 3 ? "caixa %2 %1" : QStringLiteral("caixa %1").arg(i), 1, 50 * i, 300);
            o.insert("id", 100 + i);
            // Replaces the numeric 0 given to item() with the text key objects use. For i = 1 the
            // id is 101, the key "o:101" and x is 50.
            o.insert("codigo", QStringLiteral("o:%1").arg(100 + i));
            objetos.append(o);
        }
        const QJsonObject mapa{
            {"redes", QJsonArray{QJsonObject{{"codigo", 1}, {"nome", "Centro"}}, QJsonObject{{"codigo", 2}, {"nome", "Norte"}}}},
            {"dispositivos", QJsonArray{item(5, "sw-5", 1), item(6, "rt-6", 1, 400, 100), item(7, "ap-7", 2)}},
            {"objetos", objetos},
            {"conexoes", QJsonArray{QJsonObject{{"codigo", 40}, {"origem", 5}, {"destino", 6}, {"tipo", "FIBRA"}}}}};
        return QJsonObject{{"ok", true}, {"mapa", mapa}, {"operador_mapa", operador}};
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The default QSettings constructor used in init() takes its location from these two
        // names, so they are set once, before the first init().
        QCoreApplication::setOrganizationName("Velmora");
        QCoreApplication::setApplicationName("Cliente");
    }
    void init()
    {
        // Saved preferences would carry over from one test to the next, for instance the view the
        // window opens on. Clearing them gives each test, and each data row, the same start.
        QSettings().clear();
        // A new server per test means no scripted answer or logged request survives from the
        // previous one.
        srv = new ServidorTeste(this);
        QVERIFY(srv->iniciar());
        srv->roteirizar("GET", "/mapa.php", RespostaRoteirizada::json(mapaExemplo()));
        for (const char* r : {"/estado.php", "/dispositivos.php"})
            srv->roteirizar("GET", r, RespostaRoteirizada::json({{"ok", true}}));
        for (const char* r : {"/app/dashboard.php", "/app/alertas.php", "/app/tema.php", "/app/atualizacoes.php"})
            srv->roteirizar("GET", r, RespostaRoteirizada::json({{"ok", true}}));
    }
    void cleanup()
    {
        // Runs after the test function has returned, even on a failed check, so the test's window
        // and client are already destroyed when the server goes.
        delete srv;
        srv = nullptr;
    }

    void soltarNoSalvaSemRecarregar()
    {
        auto api = entrar("OPERADOR", {"mapa/ver", "mapa/editar"});
        QVERIFY(api);
        auto j = janela(api.get());
        QVERIFY(j);
        srv->roteirizar("POST", "/posicao_salvar.php", RespostaRoteirizada::json({{"ok", true}}));
        // Emits the map screen's own signal, standing in for a mouse drop. The false argument is
        // what becomes "DISPOSITIVO" in the body checked below.
        emit j->telaMapa()->noMovido(5, false, 320, 140);
        QVERIFY(srv->esperarRequisicoes(1));
        QTRY_COMPARE(j->statusBar()->currentMessage(), QStringLiteral("mover: salvo."));
        const auto q = srv->requisicoes().first();
        QCOMPARE(q.caminho, QStringLiteral("/posicao_salvar.php"));
        // QJsonObject keeps its keys sorted, so the compact text can be compared directly whatever
        // order the fields were inserted in.
        QCOMPARE(QJsonDocument(q.json()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"codigo":5,"tipo":"DISPOSITIVO","x":320,"y":140})"));
        // An absence can't be awaited, so the test gives a possible reload 100 ms to show up
        // before counting zero.
        QTest::qWait(100);
        QCOMPARE(srv->contar("GET", "/mapa.php"), 0);
    }

    void excluirDispositivo()
    {
        auto api = entrar("ADMINISTRADOR", {"mapa/ver", "mapa/editar", "dispositivos/excluir"});
        QVERIFY(api);
        auto j = janela(api.get());
        QVERIFY(j);
        // The three loss figures are distinct so that each can be traced to its own line in the
        // confirmation: 1200 metric samples, 1 link, 33 consumption samples.
        srv->roteirizar("GET", "/app/dispositivo_perda.php",
                        RespostaRoteirizada::json({{"ok", true}, {"perda", QJsonObject{{"metricas", 1200}, {"enlaces", 1}, {"consumo", 33}}}}));
        srv->roteirizar("POST", "/app/dispositivo_excluir.php", RespostaRoteirizada::json({{"ok", true}}));
        // Has to exist before the deletion starts, since it presses the button in a message box
        // that appears later, after the loss figures arrive.
        zarn::teste::RespondedorDeCaixas r("Excluir");
        No no;
        no.chave = "5";
        no.codigo = 5;
        no.nome = "sw-5";
        j->excluirNoDoMapa(no);
        // The map reload closes the flow, so once it is seen both earlier requests are in the log
        // and can be read by index.
        QTRY_COMPARE_WITH_TIMEOUT(srv->contar("GET", "/mapa.php"), 1, 5000);
        QCOMPARE(r.titulos, QStringList{"Excluir dispositivo"});
        QVERIFY(r.textos.first().contains("• 1200 amostra(s) de métrica (CPU, memória, latência)\n• 1 enlace(s) do mapa\n• 33 amostra(s) de consumo dos enlaces"));
        const auto reqs = srv->requisicoes();
        // The order is part of the check: the loss is fetched first, to be shown in the question,
        // and the deletion is sent only after the answer.
        QCOMPARE(reqs.at(0).caminho, QStringLiteral("/app/dispositivo_perda.php"));
        QCOMPARE(reqs.at(0).consulta, QStringLiteral("codigo=5"));
        QCOMPARE(reqs.at(1).caminho, QStringLiteral("/app/dispositivo_excluir.php"));
        QCOMPARE(QJsonDocument(reqs.at(1).json()).toJson(QJsonDocument::Compact), QByteArray(R"({"codigo":5})"));
        QTRY_COMPARE(j->statusBar()->currentMessage(), QStringLiteral("“sw-5” excluído."));
    }

    void excluirDezObjetosComUmaFalha()
    {
        auto api = entrar("ADMINISTRADOR", {"mapa/ver", "mapa/editar", "dispositivos/excluir"});
        QVERIFY(api);
        auto j = janela(api.get());
        QVERIFY(j);
        // Answers by body rather than by address: code 104 gets a 409 and the other nine succeed,
        // which gives the "9 excluído(s), 1 não" of the final status.
        srv->roteirizarFuncao("POST", "/app/objeto_excluir.php", [](const zarn::teste::RequisicaoGravada& q) {
            return q.json().value("codigo").toInt() == 104 ? RespostaRoteirizada::json({{"mensagem", "preso"}}, 409)
                                                            : RespostaRoteirizada::json({{"ok", true}});
        });
        zarn::teste::RespondedorDeCaixas r("Excluir todos");
        QStringList chaves;
        for (int i = 1; i <= 10; ++i)
            chaves << QStringLiteral("o:%1").arg(100 + i);
        j->excluirSelecionados(chaves);
        QTRY_COMPARE_WITH_TIMEOUT(srv->contar("GET", "/mapa.php"), 1, 5000);
        QCOMPARE(r.titulos, QStringList{"Excluir 10 itens"});
        // Um nome com "%2" entra como está: o texto é montado de uma vez.
        QCOMPARE(r.textos.first(),
                 QStringLiteral("Deseja mesmo excluir “caixa 1”, “caixa 2”, “caixa %2 %1”, “caixa 4”, “caixa 5”, “caixa 6”, "
                                "“caixa 7”, “caixa 8” e mais 2? Os enlaces ligados a eles também saem. Não dá para desfazer."));
        // Ten requests, although the fourth object is refused: one failure doesn't stop the rest
        // of the batch.
        QCOMPARE(srv->contar("POST", "/app/objeto_excluir.php"), 10);
        QTRY_COMPARE(j->statusBar()->currentMessage(), QStringLiteral("9 excluído(s), 1 não puderam ser excluídos."));
        QTest::qWait(100);
        // Still one reload after a further pause: the map is fetched once for the whole batch, not
        // once per deleted item.
        QCOMPARE(srv->contar("GET", "/mapa.php"), 1);
    }

    void religarEnviaEContaAmostras()
    {
        auto api = entrar("ADMINISTRADOR", {"mapa/ver", "mapa/editar"});
        QVERIFY(api);
        auto j = janela(api.get());
        QVERIFY(j);
        srv->roteirizar("POST", "/enlace_religar.php",
                        RespostaRoteirizada::json({{"ok", true}, {"enlace", QJsonObject{{"amostras_preservadas", 12}}}}));
        Enlace e;
        e.codigo = 40;
        e.origem = "5";
        e.destino = "6";
        // Looks the network up by its code in the item data, not by caption or position, and shows
        // the one that holds link 40.
        j->comboRedes()->setCurrentIndex(j->comboRedes()->findData(1));
        // "origem" names the end that leaves. Link 40 runs from 5 to 6, so 6 stays and the node
        // passed to concluirReligar() takes the place of 5.
        j->iniciarReligar(e, "origem");
        QCOMPARE(j->telaMapa()->modoEdicao(), TelaMapa::Religar);
        No novo;
        novo.chave = "7";
        novo.codigo = 7;
        j->concluirReligar(novo);
        QVERIFY(srv->esperarRequisicoes(1));
        // The body carries the link, the incoming node with its type, and which end it replaces.
        // The outgoing node is not sent.
        QCOMPARE(QJsonDocument(srv->requisicoes().first().json()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"codigo":40,"novo":7,"novo_tipo":"DISPOSITIVO","qual":"origem"})"));
        // The mode goes back to Navegar only some time after the request, hence the retrying
        // comparison; entering Religar above was immediate.
        QTRY_COMPARE(j->telaMapa()->modoEdicao(), TelaMapa::Navegar);
        // Dois recarregamentos: o aviso geral de religado e o do religar em curso.
        QTRY_COMPARE_WITH_TIMEOUT(srv->contar("GET", "/mapa.php"), 2, 5000);
        // O "gravou" que vem logo depois deixa o texto de sucesso genérico.
        QTRY_COMPARE(j->statusBar()->currentMessage(), QStringLiteral("religar o enlace: salvo."));
    }

    // A pergunta do religar: o "Sai" escolhido decide quem fica; Cancelar
    // não muda nada.
    void religarPeloMenuPergunta_data()
    {
        QTest::addColumn<QString>("clicar");
        QTest::addColumn<bool>("religando");
        QTest::addColumn<QString>("status");
        // The second column says whether the map should end up in Religar mode. Note that the
        // button names who leaves, while the status text starts with who stays.
        QTest::newRow("sai a origem") << "Sai “sw-5”" << true
                                      << "Religar: “rt-6” fica. Clique no equipamento que entra no lugar de “sw-5” (Esc cancela).";
        QTest::newRow("sai o destino") << "Sai “rt-6”" << true
                                       << "Religar: “sw-5” fica. Clique no equipamento que entra no lugar de “rt-6” (Esc cancela).";
        QTest::newRow("Cancelar") << "Cancelar" << false << "";
    }
    void religarPeloMenuPergunta()
    {
        QFETCH(QString, clicar);
        QFETCH(bool, religando);
        QFETCH(QString, status);
        auto api = entrar("ADMINISTRADOR", {"mapa/ver", "mapa/editar"});
        QVERIFY(api);
        auto j = janela(api.get());
        QVERIFY(j);
        j->comboRedes()->setCurrentIndex(j->comboRedes()->findData(1));
        // Removes any earlier message, so that the Cancelar row can demand an empty status bar.
        j->statusBar()->clearMessage();
        Enlace e;
        e.codigo = 40;
        e.origem = "5";
        e.destino = "6";
        // Created first because religarPeloMenu() returns only after the question is closed; the
        // checks that follow therefore need no waiting.
        RespondedorDeDialogo r(QStringLiteral("religarEnlace"), clicar);
        j->religarPeloMenu(e);
        // The link holds only the keys "5" and "6"; the names on the buttons are looked up in the
        // received map.
        QCOMPARE(r.botoes, (QStringList{"Sai “sw-5”", "Sai “rt-6”", "Cancelar"}));
        QCOMPARE(j->telaMapa()->modoEdicao() == TelaMapa::Religar, religando);
        QCOMPARE(j->statusBar()->currentMessage(), status);
        // Choosing the end sends nothing yet. The request belongs to the later click on the
        // incoming node.
        QCOMPARE(srv->requisicoes().size(), 0);
    }

    // Ligar duas redes pela tela: o diálogo grava, a tela volta a navegar e
    // o mapa recarrega; cancelado, o modo Ligar recomeça sem a primeira rede.
    void ligarRedesPelaTela_data()
    {
        QTest::addColumn<QString>("clicar");
        // Serves two checks: the number of saves sent and the number of map reloads. Both are 1
        // for Ligar and 0 for Cancelar.
        QTest::addColumn<int>("recargas");
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("status");
        QTest::newRow("Ligar") << "Ligar" << 1 << int(TelaMapa::Navegar) << "Redes ligadas.";
        QTest::newRow("Cancelar") << "Cancelar" << 0 << int(TelaMapa::Ligar)
                                  << "Modo Ligar: clique na rede A e depois na B (Esc cancela).";
    }
    void ligarRedesPelaTela()
    {
        QFETCH(QString, clicar);
        QFETCH(int, recargas);
        QFETCH(int, modo);
        QFETCH(QString, status);
        auto api = entrar("ADMINISTRADOR", {"mapa/ver", "mapa/editar", "redes/editar"});
        QVERIFY(api);
        auto j = janela(api.get());
        QVERIFY(j);
        srv->roteirizar("POST", "/app/rede_conexao_salvar.php", RespostaRoteirizada::json({{"ok", true}}));
        QCOMPARE(j->comboRedes()->currentData().toInt(), int(TelaMapa::VISTA_REDES));
        // Starts with network 1 already picked as the first end, so the later check for an empty
        // ligarOrigem() proves it was dropped, on success as well as on cancel.
        j->telaMapa()->definirModoEdicao(TelaMapa::Ligar, QStringLiteral("rede:1"));
        j->statusBar()->clearMessage();
        No a;
        a.chave = "rede:1";
        a.codigo = 1;
        a.ehRede = true;
        a.nome = "Centro";
        // Copying keeps ehRede set; only key, code and name differ between the two networks.
        No b = a;
        b.chave = "rede:2";
        b.codigo = 2;
        b.nome = "Norte";
        RespondedorDeDialogo r(QStringLiteral("ligarRedes"), clicar);
        // The dialog runs inside this emit, so the mode, origin and status can be compared
        // directly afterwards. Only the reload is awaited.
        emit j->telaMapa()->ligacaoPedida(a, b);
        QVERIFY(r.botoes.contains("Ligar"));
        QCOMPARE(int(j->telaMapa()->modoEdicao()), modo);
        QCOMPARE(j->telaMapa()->ligarOrigem(), QString());
        QCOMPARE(j->statusBar()->currentMessage(), status);
        QCOMPARE(srv->contar("POST", "/app/rede_conexao_salvar.php"), recargas);
        QTRY_COMPARE_WITH_TIMEOUT(srv->contar("GET", "/mapa.php"), recargas, 5000);
    }

    void colarObjetoNaVistaDeTodasAsRedesVaiSemRede()
    {
        auto api = entrar("ADMINISTRADOR", {"mapa/ver", "mapa/editar"});
        QVERIFY(api);
        auto j = janela(api.get());
        QVERIFY(j);
        srv->roteirizar("POST", "/app/objeto_salvar.php", RespostaRoteirizada::json({{"ok", true}}));
        // The window opens on the view of all networks, whose item data is -2. That is not a real
        // network code, so it must not reach the saved object.
        QCOMPARE(j->comboRedes()->currentData().toInt(), -2);
        const No* objeto = j->ultimoMapa().no("o:101");
        QVERIFY(objeto);
        j->copiarNo(*objeto);
        // Both coordinates are outside the accepted range on purpose: x = -50 is raised to 0 and y
        // = 30000 is cut to 20000, as checked below.
        j->colarNo(QPointF(-50, 30000));
        QVERIFY(srv->esperarRequisicoes(1));
        const QJsonObject corpo = srv->requisicoes().first().json();
        // With no network selected the field is left out altogether. The code is missing too,
        // because a paste creates a new object instead of overwriting the copied one.
        QVERIFY(!corpo.contains("rede"));
        QVERIFY(!corpo.contains("codigo"));
        QCOMPARE(corpo.value("x").toInt(), 0);
        QCOMPARE(corpo.value("y").toInt(), 20000);
        // Checks the JSON types: the width must travel as a number and the flag as a true boolean,
        // not as text. A missing field would fail as well.
        QVERIFY(corpo.value("larg").isDouble());
        QVERIFY(corpo.value("so_imagem").isBool());
    }

    void modosSemEdicaoFicamEscondidos()
    {
        auto api = entrar("OPERADOR", {"mapa/ver"});
        QVERIFY(api);
        auto j = janela(api.get());
        QVERIFY(j);
        for (const char* texto : {"Dispositivo", "Objeto", "Ligar", "Excluir"}) {
            QAbstractButton* b = nullptr;
            for (auto* x : j->findChildren<QAbstractButton*>())
                if (x->text() == texto)
                    b = x;
            QVERIFY2(b, texto);
            // The window is never shown in this test, so isVisible() would be false for any
            // button. isVisibleTo() tells whether the button would appear if the window did.
            QVERIFY2(!b->isVisibleTo(j.get()), texto);
        }
    }

    void escCancelaModoAbertoPelaBarra_data()
    {
        // One row per mode button, pairing its caption with the mode it must open. The mode is
        // stored as int, which a test column accepts without registering the enum.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("modo");
        QTest::newRow("dispositivo") << "Dispositivo" << int(TelaMapa::InserirDispositivo);
        QTest::newRow("objeto") << "Objeto" << int(TelaMapa::InserirObjeto);
        QTest::newRow("ligar") << "Ligar" << int(TelaMapa::Ligar);
        QTest::newRow("excluir") << "Excluir" << int(TelaMapa::Excluir);
    }
    void escCancelaModoAbertoPelaBarra()
    {
        // Como o operador faz: foco na barra de abas, clique no botão, Esc no teclado
        // (vai a quem tem o foco, não direto ao mapa).
        QFETCH(QString, texto);
        QFETCH(int, modo);
        // Full set of rights, so that all four buttons are enabled and the rows differ only in the
        // button used.
        auto api = entrar("ADMINISTRADOR", {"mapa/ver", "mapa/editar", "redes/editar", "dispositivos/criar",
                                             "dispositivos/excluir"});
        QVERIFY(api);
        auto j = janela(api.get());
        QVERIFY(j);
        j->comboRedes()->setCurrentIndex(j->comboRedes()->findData(1));
        j->show();
        j->activateWindow();
        // Keyboard focus exists only in an active window; without this wait focusWidget() below
        // could be null.
        QVERIFY(QTest::qWaitForWindowActive(j.get()));
        QTabWidget* abas = j->abas();
        QVERIFY(abas);
        abas->tabBar()->setFocus();
        // O botão da barra do mapa: outras telas também têm um "Excluir".
        QAbstractButton* b = nullptr;
        for (auto* x : j->paginaMapa()->findChildren<QAbstractButton*>())
            if (x->text() == texto)
                b = x;
        QVERIFY(b);
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(int(j->telaMapa()->modoEdicao()), modo);
        QVERIFY(b->isChecked());
        // Takes whichever widget holds the focus after the click. Sending Esc straight to the map
        // would pass even if the key never reached it in real use.
        QWidget* foco = QApplication::focusWidget();
        QVERIFY(foco);
        QTest::keyClick(foco, Qt::Key_Escape);
        QCOMPARE(int(j->telaMapa()->modoEdicao()), int(TelaMapa::Navegar));
        // The button must follow the mode in both directions: checked while the mode is on,
        // released when Esc ends it.
        QVERIFY(!b->isChecked());
    }

    void raizSemEditarRedesExplicaLigar()
    {
        // Has the right to edit the map but not the networks. On the root view, linking means
        // joining networks, so the second right is the one that decides.
        auto api = entrar("OPERADOR", {"mapa/ver", "mapa/editar"});
        QVERIFY(api);
        auto j = janela(api.get());
        QVERIFY(j);
        QAbstractButton* ligar = nullptr;
        for (auto* x : j->findChildren<QAbstractButton*>())
            if (x->text() == "Ligar")
                ligar = x;
        QVERIFY(ligar);
        QCOMPARE(j->telaMapa()->redeAtual(), TelaMapa::VISTA_REDES);
        // Visible but disabled: editing rights keep the button in the bar, and its tooltip carries
        // the reason it can't be used here.
        QVERIFY(ligar->isVisibleTo(j.get()));
        QVERIFY(!ligar->isEnabled());
        QCOMPARE(ligar->toolTip(), QStringLiteral("Ligar ou desligar redes é alterar a topologia — seu perfil só visualiza as redes."));
    }

    void menuDoFundoNumaRede()
    {
        auto api = entrar("ADMINISTRADOR", {"mapa/ver", "mapa/editar", "dispositivos/criar", "dispositivos/ver"});
        QVERIFY(api);
        auto j = janela(api.get());
        QVERIFY(j);
        j->comboRedes()->setCurrentIndex(j->comboRedes()->findData(1));
        LeitorDeMenu leitor;
        // The first point is the position on the map, the second the place on screen where the
        // menu opens.
        j->menuDoFundo(QPointF(-40.7, 25000.2), QPoint(10, 10));
        QVERIFY(leitor.textos.contains("Novo dispositivo aqui…"));
        QVERIFY(leitor.textos.contains("Colar"));
        // Nothing was copied in this new window, so Colar is offered but disabled, with the
        // explanation as its tooltip.
        QCOMPARE(leitor.porTexto.value("Colar").first, false);
        QCOMPARE(leitor.porTexto.value("Colar").second,
                 QStringLiteral("Nada copiado ainda: use “Copiar” no menu de um dispositivo ou objeto."));
    }

    void menuDoNoParaQuemSoVe()
    {
        auto api = entrar("OPERADOR", {"mapa/ver", "dispositivos/ver"});
        QVERIFY(api);
        auto j = janela(api.get());
        QVERIFY(j);
        const No* no = j->ultimoMapa().no("5");
        QVERIFY(no);
        LeitorDeMenu leitor;
        j->menuDoNo(*no, QPoint(10, 10));
        // The whole menu is compared, in order: a profile that only views gets the same entries,
        // disabled with a reason instead of hidden.
        QCOMPARE(leitor.textos, (QStringList{"Informações", "Abrir", "Pingar…", "Diagnóstico (IA)…", "Habilitar SNMP (IA)…",
                                             "Assistente IA…", "Reiniciar…", "Copiar", "Excluir…", "Editar…",
                                             "Propriedades…", "Ligar a outro…"}));
        QCOMPARE(leitor.porTexto.value("Informações").first, true);
        QCOMPARE(leitor.porTexto.value("Abrir").first, true);
        // Expected reason for each disabled entry. The wording varies with what is lacking:
        // operating the equipment, changing the map, or being an administrator.
        const QHash<QString, QString> motivos = {
            {"Pingar…", "Pingar é operar o equipamento — seu perfil só visualiza."},
            {"Diagnóstico (IA)…", "Usar a IA no equipamento é operá-lo — seu perfil só visualiza."},
            {"Habilitar SNMP (IA)…", "Só administrador: este comando altera o equipamento."},
            {"Reiniciar…", "Reiniciar é operar o equipamento — seu perfil só visualiza."},
            {"Copiar", "Mexer no desenho é alterar o mapa — seu perfil só visualiza."},
            {"Excluir…", "Só administrador exclui itens do mapa."},
            {"Propriedades…", "Mexer no desenho é alterar o mapa — seu perfil só visualiza."},
            {"Ligar a outro…", "Ligar dois itens é alterar o mapa — seu perfil só visualiza."},
        };
        for (auto it = motivos.cbegin(); it != motivos.cend(); ++it) {
            // value() gives false and an empty text for an unknown caption, so this line alone
            // wouldn't notice a missing entry; the list comparison above does.
            QCOMPARE(leitor.porTexto.value(it.key()).first, false);
            QCOMPARE(leitor.porTexto.value(it.key()).second, it.value());
        }
    }

    void excluirEnlaceDeDispositivosExigeDireitoNoEnlace()
    {
        // "redes"/"editar" sozinho não apaga enlace entre dispositivos alheios.
        auto api = entrar("OPERADOR", {"mapa/ver", "redes/editar"});
        QVERIFY(api);
        auto j = janela(api.get());
        QVERIFY(j);
        Enlace e;
        e.codigo = 40;
        e.origem = "5";
        e.destino = "6";
        // Link 40 joins devices 5 and 6, and the sample map gives this operator no rights of their
        // own, since "operador_mapa" is empty.
        emit j->telaMapa()->exclusaoEnlacePedida(e);
        // The refusal is immediate and local: the status explains which items may be deleted, and
        // no request is sent. The pause below gives a stray one time to appear.
        QCOMPARE(j->statusBar()->currentMessage(),
                 QStringLiteral("Modo excluir: clique num item seu (ou num enlace de um dispositivo ou objeto seu) para apagar."));
        QTest::qWait(100);
        QCOMPARE(srv->contar("POST", "/enlace_excluir.php"), 0);
    }
};

// Creates the QApplication the windows, menus and dialogs need, then runs the private slots. The
// .moc include follows because the Q_OBJECT class is defined in this .cpp, not in a header.
QTEST_MAIN(TesteJanelaMapa)
#include "tst_janelamapa.moc"
