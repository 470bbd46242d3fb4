// A janela principal contra o servidor de testes: abas por perfil, o que ela
// pede ao nascer, a consulta periódica, o resumo, direitos, tela cheia, saída
// e expiração da sessão.
#include <QAbstractButton>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QToolBar>
#include <QtTest>
#include <memory>

#include "cadastros/telacadastros.h"
#include "janela/janelaprincipal.h"
#include "mapa/telamapa.h"
#include "nucleo/clienteapi.h"
#include "nucleo/retornoapi.h"
#include "nucleo/dialogologin.h"
#include "apoio/apoioteste.h"
#include "servidor/servidorteste.h"

using namespace zarn;
using zarn::teste::RespostaRoteirizada;
using zarn::teste::ServidorTeste;
using zarn::teste::RespondedorDeCaixas;

namespace {

// Permissions are plain "area/action" strings. This list stands for a session that holds every one
// the cases here use.
const QStringList TUDO = {"mapa/ver", "mapa/editar", "dispositivos/ver", "dispositivos/editar",
                          "dispositivos/criar", "dispositivos/excluir", "redes/ver", "redes/editar",
                          "hierarquia/ver", "usuarios/ver", "configuracoes/ver", "emails/ver",
                          "whatsapp/ver", "servidor/ver"};

// The key and the code are separate: "1" and "o:1" both carry codigo 1, so the key and ehObjeto
// tell a device from an object. Callers must pass a matching pair, because nothing here checks it.
// An empty name falls back to the key.
No no(const QString& chave, int codigo, bool objeto, int rede, const QString& nome = {})
{
    No n;
    n.chave = chave;
    n.codigo = codigo;
    n.ehObjeto = objeto;
    n.rede = rede;
    n.nome = nome.isEmpty() ? chave : nome;
    return n;
}

}

// The cases share two pieces of state: the test server in srv and the persistent QSettings. init()
// and cleanup() run around every data row, not just around each function, so no row inherits
// routes, request counts or settings from the one before.
class TesteJanelaPrincipal : public QObject {
    Q_OBJECT
    ServidorTeste* srv = nullptr;

    // Clearing the log after login means the counts in each case start with what the window itself
    // requests. The result may be null, so callers check it with QVERIFY, which can abort a case
    // only from within the test function. Callers keep this pointer alive longer than the window,
    // which is built on the raw pointer.
    std::unique_ptr<ClienteApi> entrar(const QString& permissao, const QStringList& perms)
    {
        auto api = zarn::teste::entrarComPerfil(*srv, permissao, perms);
        if (api)
            srv->limparRequisicoes();
        return api;
    }

    // Titles come back in tab order, so comparing the list checks the position of each tab as well
    // as its presence.
    static QStringList titulosDasAbas(const JanelaPrincipal& j)
    {
        QStringList t;
        for (int i = 0; i < j.abas()->count(); ++i)
            t << j.abas()->tabText(i);
        return t;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // A default-constructed QSettings takes its location from these two names, so they must be
        // set before init() first touches it.
        QCoreApplication::setOrganizationName("Velmora");
        QCoreApplication::setApplicationName("Cliente");
    }
    void init()
    {
        // Some cases write the theme or the remembered token. Without this wipe, a value left by
        // an earlier run or row would change how the next window starts.
        QSettings().clear();
        srv = new ServidorTeste(this);
        QVERIFY(srv->iniciar());
        // Baseline replies for any HTTP method: success with no payload, which is enough for a
        // window to start. Cases that need content script the same path again with GET and count
        // on that reply being the one served.
        srv->roteirizar("*", "/mapa.php", RespostaRoteirizada::json({{"ok", true}}));
        srv->roteirizar("*", "/estado.php", RespostaRoteirizada::json({{"ok", true}}));
        srv->roteirizar("*", "/dispositivos.php", RespostaRoteirizada::json({{"ok", true}}));
        srv->roteirizar("*", "/app/dashboard.php", RespostaRoteirizada::json({{"ok", true}}));
        srv->roteirizar("*", "/app/alertas.php", RespostaRoteirizada::json({{"ok", true}}));
        srv->roteirizar("*", "/app/tema.php", RespostaRoteirizada::json({{"ok", true}}));
        srv->roteirizar("*", "/app/atualizacoes.php", RespostaRoteirizada::json({{"ok", true}}));
    }
    void cleanup()
    {
        // The test object is the parent and outlives all cases, so without an explicit delete the
        // servers would pile up until the end. Resetting the pointer matters as well: one case
        // deletes the server itself, and deleting a null pointer does nothing.
        delete srv;
        srv = nullptr;
    }

    void abasPorPerfil_data()
    {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<QStringList>("perms");
        QTest::addColumn<QStringList>("abas");
        QTest::newRow("administrador") << "ADMINISTRADOR" << TUDO
                                       << QStringList{"Dashboard", "Mapa", "Hierarquia", "Cidades", "Dispositivos",
                                                      "Objetos", "Redes", "Configurações", "Servidor"};
        // "Objetos" shows up here with both view permissions, while the row with dispositivos/ver
        // alone does not get it.
        QTest::newRow("mapa e dispositivos") << "OPERADOR" << QStringList{"mapa/ver", "dispositivos/ver"}
                                             << QStringList{"Dashboard", "Mapa", "Dispositivos", "Objetos", "Configurações"};
        // Same permissions as the row above, but no "Dashboard": that difference comes from the
        // profile, not from the permission list.
        QTest::newRow("visitante") << "VISITANTE" << QStringList{"mapa/ver", "dispositivos/ver"}
                                   << QStringList{"Mapa", "Dispositivos", "Objetos", "Configurações"};
        QTest::newRow("somente leitura") << "SOMENTE_LEITURA" << QStringList{"dispositivos/ver"}
                                         << QStringList{"Dispositivos", "Configurações"};
        // With no permission at all the window still has one tab, so code that uses the current
        // tab has a page to work with.
        QTest::newRow("nada") << "OPERADOR" << QStringList{} << QStringList{"Configurações"};
        QTest::newRow("hierarquia traz cidades") << "OPERADOR" << QStringList{"hierarquia/ver"}
                                                 << QStringList{"Hierarquia", "Cidades", "Configurações"};
        // The tabs still follow the two listed permissions. The lower-case spelling matters
        // further down, where the title and the update request treat this user as a
        // non-administrator.
        QTest::newRow("administrador minusculo") << "administrador" << QStringList{"dispositivos/ver", "servidor/ver"}
                                                 << QStringList{"Dashboard", "Dispositivos", "Configurações", "Servidor"};
    }
    void abasPorPerfil()
    {
        QFETCH(QString, perfil);
        QFETCH(QStringList, perms);
        QFETCH(QStringList, abas);
        auto api = entrar(perfil, perms);
        QVERIFY(api);
        JanelaPrincipal j(api.get());
        QCOMPARE(titulosDasAbas(j), abas);
        // Case-sensitive on purpose: "administrador" gives false, so that row expects the short
        // title and no update request.
        const bool admin = perfil == "ADMINISTRADOR";
        QCOMPARE(j.windowTitle(), admin ? QStringLiteral("Ana (ADMINISTRADOR) · versão 1.0.12 — Tavrin")
                                        : QStringLiteral("Ana · versão 1.0.12 — Tavrin"));
        // WhatsApp e E-mails ficam dentro de "Configurações", nunca como abas da janela.
        QVERIFY(!titulosDasAbas(j).contains("WhatsApp"));
        // A request that must not happen can only be judged after a pause. Three requests show
        // that start-up is under way, and the extra 100 ms gives a stray one time to arrive before
        // the count.
        QVERIFY(srv->esperarRequisicoes(3));
        QTest::qWait(100);
        QCOMPARE(srv->contar("GET", "/app/atualizacoes.php"), admin ? 1 : 0);
    }

    void pedidosAoNascerEConsultaACada5s()
    {
        auto api = entrar("ADMINISTRADOR", TUDO);
        QVERIFY(api);
        JanelaPrincipal j(api.get());
        // A "Vigia da IA" se carrega ao nascer.
        QVERIFY(srv->esperarRequisicoes(8));
        // Eight requests have arrived by now. The pause lets an unexpected ninth one show up in
        // the comparison.
        QTest::qWait(200);
        QStringList caminhos;
        for (const auto& q : srv->requisicoes())
            caminhos << q.metodo + " " + q.caminho;
        // The requests are asynchronous and may arrive in any order, so the list is sorted.
        // Duplicates are kept, which means a path fetched twice also fails the comparison.
        caminhos.sort();
        QCOMPARE(caminhos, (QStringList{"GET /app/alertas.php", "GET /app/atualizacoes.php", "GET /app/dashboard.php",
                                        "GET /app/tema.php", "GET /app/vigia.php", "GET /dispositivos.php",
                                        "GET /estado.php", "GET /mapa.php"}));
        srv->limparRequisicoes();
        // The log was just emptied, so this one request has to come from the periodic poll. 6500
        // ms is the 5 s period plus 1.5 s of slack for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(srv->contar("GET", "/estado.php"), 1, 6500);
        // The poll refreshes states without downloading the map again.
        QCOMPARE(srv->contar("GET", "/mapa.php"), 0);
    }

    void resumoDaBarraDeStatus()
    {
        auto api = entrar("OPERADOR", {"mapa/ver"});
        QVERIFY(api);
        JanelaPrincipal j(api.get());
        Mapa m;
        Rede r1;
        r1.codigo = 1;
        r1.nome = "Centro";
        Rede r2;
        r2.codigo = 2;
        r2.nome = "Norte";
        m.redes = {r1, r2};
        // Six nodes, five of them devices: "o:1" is an object and stays out of the device total.
        // Node "5" sits in network 0, which is what makes the selector offer "Sem rede".
        m.nos = {no("1", 1, false, 1), no("2", 2, false, 1), no("3", 3, false, 1), no("4", 4, false, 1),
                 no("o:1", 1, true, 1), no("5", 5, false, 0)};
        m.indexar();
        j.aoReceberMapa(m);
        QCOMPARE(j.rotuloResumo()->text(), QStringLiteral("2 rede(s) · 5 dispositivo(s)"));

        QHash<QString, Estado> estado;
        estado["1"].status = "online";
        estado["2"].status = "sem_dado";
        estado["3"].status = "";
        // "4" sem entrada
        const int i = j.comboRedes()->findData(1);
        // findData returns -1 when nothing matches, and index 0 would mean that the network took
        // the first place in the list, so both are rejected.
        QVERIFY(i > 0);
        j.comboRedes()->setCurrentIndex(i);
        j.aoReceberEstado(estado, {});
        // Network 1 has four devices: online, "sem_dado", an empty status and one with no entry at
        // all. The figures add up to 1 + 1 + 2 = 4, so a device without a state is still counted,
        // while object "o:1" and node "5" from network 0 are left out.
        QCOMPARE(j.rotuloResumo()->text(), QStringLiteral("1 online · 1 offline · 2 sem dado"));
        // O seletor: "Sem rede" existe porque um nó está na rede 0. Ali só
        // "offline" pinta a rede de vermelho: "sem_dado" conta como nada.
        QVERIFY(j.comboRedes()->findData(-1) > 0);
        // The selector counts nodes, objects included: four devices plus "o:1" make 5, where the
        // summary above speaks of 4.
        QCOMPARE(j.comboRedes()->itemText(i), QStringLiteral("Centro (5)"));
        // The role after UserRole holds the combined status of the network. One online device is
        // enough for "online" while the others have no usable state.
        QCOMPARE(j.comboRedes()->itemData(i, Qt::UserRole + 1).toString(), QStringLiteral("online"));
        // A single offline device outweighs the online one, so the combined status turns to
        // "offline".
        estado["4"].status = "offline";
        j.aoReceberEstado(estado, {});
        QCOMPARE(j.comboRedes()->itemData(i, Qt::UserRole + 1).toString(), QStringLiteral("offline"));
        const int semRede = j.comboRedes()->findData(-1);
        QCOMPARE(j.comboRedes()->itemText(semRede), QStringLiteral("Sem rede (1)"));
        // Node "5" has no entry in the state table, so its group has nothing to combine and
        // reports "sem_dado".
        QCOMPARE(j.comboRedes()->itemData(semRede, Qt::UserRole + 1).toString(), QStringLiteral("sem_dado"));
    }

    void direitosDoMapa_data()
    {
        QTest::addColumn<bool>("editaMapa");
        QTest::addColumn<bool>("excluiDispositivos");
        QTest::addColumn<bool>("mapaExcluir");
        QTest::addColumn<bool>("criarObjeto");
        QTest::addColumn<QString>("tipo"); // dispositivo, protegido, proprio, objeto, objetoProprio, rede
        QTest::addColumn<bool>("desenha");
        QTest::addColumn<bool>("exclui");
        QTest::addColumn<QString>("motivo");
        const QString admin = "Só administrador exclui itens do mapa.";
        const QString autor = "Este objeto foi criado por outra pessoa — só o autor ou um administrador pode alterá-lo ou excluí-lo.";
        const QString prot = "Este dispositivo foi cadastrado por um administrador — só um administrador pode excluí-lo.";
        // Even with every right granted, a network can be redrawn but not deleted, and the reason
        // given is the text for protected items.
        QTest::newRow("editor: rede desenha mas nao exclui") << true << true << true << true << "rede" << true << false << prot;
        QTest::newRow("editor: objeto alheio") << true << false << false << false << "objeto" << true << true << "";
        QTest::newRow("sem nada: dispositivo") << false << false << false << false << "dispositivo" << false << false << admin;
        // The map's own exclusion flag allows deleting another person's device without giving the
        // right to move it. The two answers are independent.
        QTest::newRow("excluir: dispositivo alheio") << false << false << true << false << "dispositivo" << false << true << "";
        QTest::newRow("excluir: protegido") << false << false << true << false << "protegido" << false << false << prot;
        // Differs from the row above in one right: dispositivos/excluir lifts the protection that
        // the map flag alone does not.
        QTest::newRow("exclui dispositivos: protegido") << false << true << true << false << "protegido" << false << true << "";
        // Owning a device is enough to draw it but not to delete it, since the map's exclusion
        // flag is off.
        QTest::newRow("proprio") << false << false << false << false << "proprio" << true << false << admin;
        QTest::newRow("objeto alheio com criar") << false << false << false << true << "objeto" << false << false << autor;
        // The refusal is the same as in the row above but the message changes: the text about the
        // author is shown to someone who may create objects, and the general one to someone who
        // may not.
        QTest::newRow("objeto alheio sem criar") << false << false << false << false << "objeto" << false << false << admin;
        QTest::newRow("objeto proprio") << false << false << false << true << "objetoProprio" << true << true << "";
        QTest::newRow("sem nada: rede") << false << false << false << false << "rede" << false << false << admin;
    }
    void direitosDoMapa()
    {
        QFETCH(bool, editaMapa);
        QFETCH(bool, excluiDispositivos);
        QFETCH(bool, mapaExcluir);
        QFETCH(bool, criarObjeto);
        QFETCH(QString, tipo);
        QFETCH(bool, desenha);
        QFETCH(bool, exclui);
        QFETCH(QString, motivo);
        // The four rights reach the window by two routes: mapa/editar and dispositivos/excluir as
        // session permissions at login, the other two as flags inside the received map.
        QStringList perms{"dispositivos/ver"};
        if (editaMapa)
            perms << "mapa/editar";
        if (excluiDispositivos)
            perms << "dispositivos/excluir";
        auto api = entrar("OPERADOR", perms);
        QVERIFY(api);
        JanelaPrincipal j(api.get());
        Mapa m;
        m.excluir = mapaExcluir;
        m.criar_objeto = criarObjeto;
        // These lists hold bare codes, split by kind. Code 1 belongs to both device "1" and object
        // "o:1" and is in none of them, so both stand for somebody else's item.
        m.protegidos = {2};
        m.proprios = {3};
        m.objetos_proprios = {4};
        m.nos = {no("1", 1, false, 1), no("2", 2, false, 1), no("3", 3, false, 1), no("o:1", 1, true, 1),
                 no("o:4", 4, true, 1)};
        m.indexar();
        // The flags and ownership lists arrive with the map, so it has to be delivered before any
        // right is asked about.
        j.aoReceberMapa(m);
        No alvo;
        if (tipo == "dispositivo")
            alvo = no("1", 1, false, 1);
        else if (tipo == "protegido")
            alvo = no("2", 2, false, 1);
        else if (tipo == "proprio")
            alvo = no("3", 3, false, 1);
        else if (tipo == "objeto")
            alvo = no("o:1", 1, true, 1);
        else if (tipo == "objetoProprio")
            alvo = no("o:4", 4, true, 1);
        else {
            // This shares codigo 1 with a device, so ehRede is what must steer the decision.
            // Without that flag the node would be judged as an ordinary device.
            alvo = no("rede:1", 1, false, 0);
            alvo.ehRede = true;
        }
        QCOMPARE(j.podeDesenharNo(alvo), desenha);
        QCOMPARE(j.podeExcluirNo(alvo), exclui);
        QCOMPARE(j.motivoExcluirNo(alvo), motivo);
    }

    void enlacesQueOperadorPodeMexer()
    {
        auto api = entrar("OPERADOR", {"mapa/ver"});
        QVERIFY(api);
        JanelaPrincipal j(api.get());
        Mapa m;
        m.proprios = {3};
        m.nos = {no("1", 1, false, 1), no("3", 3, false, 1)};
        m.indexar();
        j.aoReceberMapa(m);
        // One owned end is enough: destination "3" is in proprios, while origin "1" is not.
        Enlace meu;
        meu.origem = "1";
        meu.destino = "3";
        QVERIFY(j.podeMexerEnlace(meu));
        Enlace alheio;
        alheio.origem = "1";
        // An end that is missing from the map must not grant anything, and the other end, "1", is
        // not owned.
        alheio.destino = "sumiu";
        QVERIFY(!j.podeMexerEnlace(alheio));
        Enlace entreRedes;
        entreRedes.ehRede = true;
        // The origin matches the key of an owned device, yet the link is refused: for a link
        // between networks, device ownership does not count.
        entreRedes.origem = "3";
        QVERIFY(!j.podeMexerEnlace(entreRedes));
    }

    void telaCheiaEEsc()
    {
        auto api = entrar("ADMINISTRADOR", TUDO);
        QVERIFY(api);
        JanelaPrincipal j(api.get());
        j.show();
        // isVisible() also depends on the parent window being shown, so the visibility checks
        // below mean nothing until the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&j));
        // Starting away from the map makes the jump to the map page observable.
        j.abas()->setCurrentIndex(0); // o painel
        QSignalSpy mensagens(j.statusBar(), &QStatusBar::messageChanged);
        j.alternarTelaCheia(true);
        // The repeated call must change nothing, and the hint counted below has to appear once,
        // not twice.
        j.alternarTelaCheia(true);
        QVERIFY(j.emTelaCheia());
        QCOMPARE(j.abas()->currentWidget(), j.paginaMapa());
        QVERIFY(!j.abas()->tabBar()->isVisible());
        QVERIFY(!j.barraGlobal()->isVisible());
        // The status bar also signals other messages and its own clearing, so the spy's entries
        // are filtered by the hint's prefix. Each match adds 1, because true converts to 1.
        int dicas = 0;
        for (const auto& m : mensagens)
            dicas += m.first().toString().startsWith("Tela cheia: só o mapa.");
        QCOMPARE(dicas, 1);

        QAbstractButton* botao = nullptr;
        for (auto* b : j.findChildren<QAbstractButton*>())
            if (b->text() == "Tela cheia")
                botao = b;
        QVERIFY(botao);
        QVERIFY(botao->isChecked());
        // Created after entering full screen, so it records only what leaving does.
        QSignalSpy alternou(botao, &QAbstractButton::toggled);
        // Esc na tela do mapa sai da tela cheia e a tela não vê o Esc.
        QTest::keyClick(j.telaMapa(), Qt::Key_Escape);
        QVERIFY(!j.emTelaCheia());
        QVERIFY(!botao->isChecked());
        // The button is unchecked by now although toggled was not emitted. The state is
        // synchronised silently, so slots connected to that signal do not run a second time.
        QCOMPARE(alternou.size(), 0);
        QVERIFY(j.barraGlobal()->isVisible());
    }

    void sessaoExpiradaFechaSemSair()
    {
        // Plants a remembered token so that its removal can be checked once the session is
        // refused.
        QSettings().setValue(DialogoLogin::CHAVE_LEMBRAR_TOKEN, "guardado");
        auto api = entrar("OPERADOR", {"mapa/ver"});
        QVERIFY(api);
        // Scripted after the login and before the window exists, so the window's very first state
        // request is answered with 401.
        srv->roteirizar("GET", "/estado.php", RespostaRoteirizada::json({{"ok", false}}, 401));
        auto* j = new JanelaPrincipal(api.get());
        // The window closes itself during this case, and the pointer is still used afterwards.
        // Turning off deletion on close keeps it valid until the explicit delete.
        j->setAttribute(Qt::WA_DeleteOnClose, false);
        j->show();
        // Has to exist before the event loop runs: the message box is modal, and without something
        // to answer it the window would not get to close. It also records titles and texts for the
        // checks below.
        RespondedorDeCaixas f;
        QTRY_VERIFY_WITH_TIMEOUT(!j->isVisible(), 10000);
        QCOMPARE(f.titulos, QStringList{"Sessão"});
        QCOMPARE(f.textos.first(), QStringLiteral("A sessão expirou ou o acesso foi revogado. O programa vai fechar; abra de novo para entrar."));
        QVERIFY(!QSettings().contains(DialogoLogin::CHAVE_LEMBRAR_TOKEN));
        QVERIFY(api->sessao().token.isEmpty());
        const int estados = srv->contar("GET", "/estado.php");
        // Longer than the 5 s polling period, so a timer still running would raise the count. The
        // closed window object is deliberately kept alive during the wait.
        QTest::qWait(5600);
        QCOMPARE(srv->contar("GET", "/estado.php"), estados);
        // The server has already refused the session, so closing must not send a logout for it.
        QCOMPARE(srv->contar("POST", "/app/logout.php"), 0);
        delete j;
    }

    void sairComServidorForaDoAr()
    {
        auto api = entrar("OPERADOR", {"mapa/ver"});
        QVERIFY(api);
        auto* j = new JanelaPrincipal(api.get());
        j->show();
        delete srv; // o servidor some
        srv = nullptr;
        // The system completes the connection for a listening socket even though nobody reads from
        // it. The client therefore waits for a reply, a harder case than a refused connection,
        // which fails at once.
        QTcpServer mudo; // aceita e nunca responde
        QVERIFY(mudo.listen(QHostAddress::LocalHost, 0));
        api->definirServidor(QStringLiteral("http://127.0.0.1:%1").arg(mudo.serverPort()));
        QAction* sair = nullptr;
        for (QAction* a : j->barraGlobal()->actions())
            if (a->text() == "Sair")
                sair = a;
        QVERIFY(sair);
        RespondedorDeCaixas f("Yes");
        QElapsedTimer relogio;
        relogio.start();
        // Queued so that it fires inside the event loop of the wait below. Triggered directly, the
        // confirmation box could hold up this function before that wait had begun.
        QTimer::singleShot(0, sair, &QAction::trigger);
        QTRY_VERIFY_WITH_TIMEOUT(!j->isVisible(), 8000);
        // Leaving may wait for the logout reply, but not without limit: the window has to be gone
        // within 7 s even though no reply comes.
        QVERIFY(relogio.elapsed() < 7000);
        QCOMPARE(f.titulos, QStringList{"Sair"});
        // The token is dropped locally even though the server did not confirm the logout.
        QVERIFY(api->sessao().token.isEmpty());
        delete j;
    }

    void temaDaConta_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("conta");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("muda para escuro") << "claro" << "escuro" << "escuro";
        QTest::newRow("id estranho com claro") << "claro" << "roxo" << "claro";
        // An unknown theme from the account falls back to "claro" and does not keep the local
        // choice. In the row above the two outcomes look alike, so this row is the one that tells
        // them apart.
        QTest::newRow("id estranho com escuro") << "escuro" << "roxo" << "claro";
        // An empty theme means that the account has no preference, so the local one stays.
        QTest::newRow("vazio mantem") << "noturno-azul" << "" << "noturno-azul";
    }
    void temaDaConta()
    {
        QFETCH(QString, local);
        QFETCH(QString, conta);
        QFETCH(QString, esperado);
        // Must be stored before the window is built, since it stands for the theme saved by an
        // earlier session.
        QSettings().setValue("tema", local);
        srv->roteirizar("GET", "/app/tema.php", RespostaRoteirizada::json({{"ok", true}, {"tema", conta}}));
        auto api = entrar("OPERADOR", {"mapa/ver"});
        QVERIFY(api);
        JanelaPrincipal j(api.get());
        QTRY_COMPARE_WITH_TIMEOUT(srv->contar("GET", "/app/tema.php"), 1, 5000);
        // The count rises when the request reaches the server. The reply still has to travel back
        // and be applied, hence the extra wait.
        QTest::qWait(150);
        QCOMPARE(j.tema().nome, esperado);
        QCOMPARE(QSettings().value("tema").toString(), esperado);
        // Applying the account's theme must not send it back to the server as if the user had just
        // chosen it.
        QCOMPARE(srv->contar("POST", "/app/tema.php"), 0);
    }

    void avisoDeAtualizacao_data()
    {
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QString>("texto");
        // The list is filtered entry by entry: " a " is trimmed to "a", the empty string and the
        // number 3 are dropped, and "b" stays, which leaves two bullets.
        QTest::newRow("com mudancas")
            << QByteArray(R"({"ok":true,"atualizacoes":{"versao_disponivel":"2026.2","mudancas":[" a ","",3,"b"]}})")
            << "Há uma atualização disponível (versão 2026.2).\n\nO que muda:\n• a\n• b\n\nVeja em Administração → Atualizações.";
        // A list holding nothing but blanks drops the whole "O que muda" section. The version "%2"
        // is itself a QString::arg placeholder: it must come out literally and not be replaced by
        // text filled in later.
        QTest::newRow("mudancas em branco")
            << QByteArray(R"({"ok":true,"atualizacoes":{"versao_disponivel":"%2","mudancas":["  "]}})")
            << "Há uma atualização disponível (versão %2).\n\nVeja em Administração → Atualizações.";
    }
    void avisoDeAtualizacao()
    {
        QFETCH(QByteArray, resposta);
        QFETCH(QString, texto);
        srv->roteirizar("GET", "/app/atualizacoes.php", RespostaRoteirizada::bruto(resposta));
        auto api = entrar("ADMINISTRADOR", {"mapa/ver"});
        QVERIFY(api);
        // Declared before the window because the notice opens by itself once the reply arrives,
        // and something must be there to close it.
        RespondedorDeCaixas f;
        JanelaPrincipal j(api.get());
        QTRY_COMPARE_WITH_TIMEOUT(f.titulos.size(), 1, 5000);
        QCOMPARE(f.titulos.first(), QStringLiteral("Atualização disponível"));
        QCOMPARE(f.textos.first(), texto);
    }

    // A contagem do inventário não cobre uma mensagem que ainda está no seu
    // tempo: o resultado de um salvamento (que recarrega o inventário logo em
    // seguida) segue legível. Barra livre ou com a contagem anterior: ela entra.
    void contagemDoInventarioNaoCobreMensagemNoTempo_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("depois");
        const QString resultado = QStringLiteral("Objeto “Caixa” adicionado ao mapa.");
        // Before and after are equal here: the new count of 3 must not displace the message.
        QTest::newRow("resultado de um salvamento") << resultado << resultado;
        QTest::newRow("barra livre") << QString() << "3 dispositivo(s) no inventário.";
        QTest::newRow("contagem anterior") << "2 dispositivo(s) no inventário." << "3 dispositivo(s) no inventário.";
    }
    void contagemDoInventarioNaoCobreMensagemNoTempo()
    {
        QFETCH(QString, antes);
        QFETCH(QString, depois);
        // Scripts the next inventory replies with n devices, coded 1 to n and named sw-1, sw-2 and
        // so on. Nothing is sent until something asks for the inventory.
        auto inventarioCom = [this](int n) {
            QJsonArray lista;
            for (int i = 1; i <= n; ++i)
                lista.append(QJsonObject{{"codigo", i}, {"nome", QStringLiteral("sw-%1").arg(i)}});
            srv->roteirizar("GET", "/dispositivos.php", RespostaRoteirizada::json({{"ok", true}, {"dispositivos", lista}}));
        };
        inventarioCom(2);
        auto api = entrar("OPERADOR", TUDO);
        QVERIFY(api);
        JanelaPrincipal j(api.get());
        QSignalSpy inventario(api.get(), &ClienteApi::inventarioRecebido);
        // The window loads an inventory by itself at start. That load, and any message that
        // follows it, has to be over before the status bar is set up, or it could overwrite the
        // text under test.
        QTRY_VERIFY_WITH_TIMEOUT(inventario.size() >= 1, 5000);
        QTest::qWait(300);
        auto pedirInventario = [&] {
            // Waits for more signals than there were before the request, so an earlier inventory
            // cannot be mistaken for the new one. Returns false if nothing arrives within 5 s.
            const qsizetype n = inventario.size();
            api->buscarInventario(false, RetornoApi());
            return QTest::qWaitFor([&] { return inventario.size() > n; }, 5000);
        };
        // Um inventário que chega com a barra livre põe a contagem.
        j.statusBar()->clearMessage();
        QVERIFY(pedirInventario());
        QCOMPARE(j.statusBar()->currentMessage(), QStringLiteral("2 dispositivo(s) no inventário."));
        // Three starting points: an empty text clears the bar, a count needs no action because the
        // request above has just put "2 dispositivo(s)" there, and any other text goes through the
        // aviso signal, so the window shows it the way it shows a real save result.
        if (antes.isEmpty())
            j.statusBar()->clearMessage();
        else if (!antes.endsWith(QStringLiteral("no inventário.")))
            emit j.telaCadastros()->aviso(antes);
        QCOMPARE(j.statusBar()->currentMessage(), antes);
        inventarioCom(3);
        QVERIFY(pedirInventario());
        QCOMPARE(j.statusBar()->currentMessage(), depois);
    }

    void fichaUmaPorCodigo()
    {
        auto api = entrar("OPERADOR", {"dispositivos/ver"});
        QVERIFY(api);
        JanelaPrincipal j(api.get());
        QHash<QString, Estado> estado;
        estado["7"].status = "online";
        j.aoReceberEstado(estado, {});
        j.abrirFicha(7, "Roteador");
        // Opening the same code again must reuse the existing entry, so the collection keeps one
        // ficha for code 7.
        j.abrirFicha(7, "Roteador");
        QCOMPARE(j.fichas().size(), 1);
        FichaDispositivo* f = j.fichas().value(7);
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Roteador"));
        f->close();
        // Retries because the entry may leave the collection only after the event loop has run.
        // From here on f must not be used.
        QTRY_COMPARE(j.fichas().size(), 0);
        // A closed ficha must not block its code: opening it again has to give a usable window,
        // not a leftover null entry.
        j.abrirFicha(7, "Roteador");
        QCOMPARE(j.fichas().size(), 1);
        QVERIFY(j.fichas().value(7) != nullptr);
    }
};

// Supplies main() with the application object that the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TesteJanelaPrincipal)
#include "tst_janelaprincipal.moc"
