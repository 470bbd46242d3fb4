// A ficha do dispositivo contra o servidor de testes: o que ela pede ao
// abrir, a identificação, a memória da IA, o histórico, o sinal, o consumo,
// as abas e o fechamento com respostas ainda a caminho.
#include <QComboBox>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "apoio/textovisto.h"
#include "apoio/apoioteste.h"
#include "ficha/abageral.h"
#include "ficha/abamemoriaia.h"
#include "ficha/cartaometrica.h"
#include "ficha/fichadispositivo.h"
#include "ficha/janelaconsumo.h"

using namespace zarn;
using namespace zarn::teste;

// Esperas longas: com a máquina carregada e os sanitizers, 5 s não bastam.
#define ESPERAR(cond) QTRY_VERIFY_WITH_TIMEOUT(cond, 15000)
// Both macros keep the event loop running while they wait, which is what lets replies and timers
// be handled. On a timeout they return only from the function they are written in.
#define ESPERAR_IGUAL(a, b) QTRY_COMPARE_WITH_TIMEOUT(a, b, 15000)

namespace {

const QString GET = QStringLiteral("GET");
const QString POST = QStringLiteral("POST");
const QString SERIES = QStringLiteral("/app/metricas_series.php");
const QString CADASTRO = QStringLiteral("/app/dispositivo_cadastro.php");
const QString SALVAR = QStringLiteral("/app/dispositivo_basico_salvar.php");
const QString MEMORIA = QStringLiteral("/app/dispositivo.php");
const QString RECONHECER = QStringLiteral("/app/reconhecer.php");
const QString VIVO = QStringLiteral("/app/estado_ao_vivo.php");
const QString INTERFACES = QStringLiteral("/app/interfaces_ao_vivo.php");
const QString INVENTARIO = QStringLiteral("/app/inventario_ao_vivo.php");
const QString FORCAR = QStringLiteral("/app/inventario_forcar.php");
const QString ENLACES = QStringLiteral("/app/enlaces_dispositivo.php");

// Marks an answer as successful. The object is taken by value, so adding "ok" leaves the caller's
// copy unchanged, and an "ok" already in it is overwritten.
RespostaRoteirizada ok(QJsonObject o = {})
{
    o.insert(QStringLiteral("ok"), true);
    return RespostaRoteirizada::json(o);
}

// A refusal that carries its text in "erro". Other failures in these tests carry it in "mensagem",
// so the two keys cover different ways for the server to explain itself.
RespostaRoteirizada erro(int status, const QString& texto)
{
    return RespostaRoteirizada::json(QJsonObject{{"ok", false}, {"erro", texto}}, status);
}

// O que o servidor diz da ação enquanto um reconhecimento espera na fila.
const QJsonObject ACOES_NA_FILA{{"reconhecer", false},
                                {"motivo_reconhecer", "Já há um reconhecimento na fila deste equipamento."}};

// Builds the answer that the AI memory tab reads. The defaults describe a device that can be
// recognised: SSH on and an address set. An empty acoes means that the server gives no opinion on
// the action, while "reconhecer" in it allows or refuses a new request.
QJsonObject memoria(const QString& estado, const QString& resumo = {}, bool ssh = true,
                    const QString& endereco = QStringLiteral("10.0.0.1"), QJsonObject acoes = {})
{
    return QJsonObject{{"dispositivo", QJsonObject{{"reconhecimento", estado}, {"memoria_ia", resumo},
                                                   {"tem_ssh", ssh}, {"endereco", endereco}}},
                       {"acoes", acoes}};
}

}

// Each test gets its own server, client and window. Replies are scripted on the server first, then
// abrir() creates the window, and the test reads the widgets and the requests the server recorded.
class TesteFichaDispositivo : public QObject {
    Q_OBJECT
    std::unique_ptr<ServidorTeste> srv;
    std::unique_ptr<ClienteApi> api;
    // The window can delete itself when closed. The QPointer then becomes null, so
    // fecharParaTudo() can see the deletion and cleanup() doesn't delete it twice.
    QPointer<FichaDispositivo> ficha;
    // The time in milliseconds that the window is given through definirRelogio(). Tests add to it
    // to pass a deadline without waiting, while the timers still tick in real time.
    qint64 relogio = 1'000'000;

    // Starts a server, logs in with the given permissions and scripts a plain successful answer
    // for each route the window reads. A test changes a route by scripting it again before the
    // request is made. Returns false if the server doesn't start or the login fails.
    bool preparar(const QStringList& permissoes = {"dispositivos/ver", "dispositivos/editar"})
    {
        srv = std::make_unique<ServidorTeste>();
        if (!srv->iniciar())
            return false;
        api = entrarComPerfil(*srv, QStringLiteral("OPERADOR"), permissoes);
        if (!api)
            return false;
        srv->roteirizar(GET, SERIES, ok({{"series", QJsonObject{}}}));
        srv->roteirizar(GET, CADASTRO, ok({{"dispositivo", QJsonObject{{"nome", "rt-42"}, {"endereco", "10.0.0.1"}}},
                                            {"pode_editar", true}}));
        srv->roteirizar(GET, VIVO, ok());
        srv->roteirizar(GET, INTERFACES, ok({{"interfaces", QJsonArray{}}}));
        srv->roteirizar(GET, INVENTARIO, ok());
        srv->roteirizar(GET, MEMORIA, ok(memoria(QStringLiteral("CONCLUIDO"), QStringLiteral("resumo"))));
        srv->roteirizar(GET, ENLACES, ok({{"enlaces", QJsonArray{}}}));
        // Drops the requests recorded so far, such as those of the login, so that the counts in
        // the tests start at zero.
        srv->limparRequisicoes();
        return true;
    }

    // Opens the window for device 42, the number that the expected queries and bodies repeat. With
    // esperarCarga it waits for the inventory request to reach the server, not for its answer to
    // be painted, so tests still have to wait for the texts they read. Passing false returns at
    // once, for tests that act while replies are pending.
    FichaDispositivo* abrir(bool esperarCarga = true)
    {
        No no;
        no.codigo = 42;
        no.nome = QStringLiteral("rt-42");
        no.tipo = QStringLiteral("Roteador");
        no.endereco = QStringLiteral("10.0.0.1");
        ficha = new FichaDispositivo(api.get(), no, Tema::claro());
        ficha->definirRelogio([this] { return relogio; });
        ficha->show();
        if (esperarCarga)
            esperar(GET, INVENTARIO, 1);
        return ficha;
    }

    // Waits for at least n requests in total since the records were last cleared. It uses "at
    // least" because timers may add more. A timeout fails the test but returns only from this
    // helper.
    void esperar(const QString& metodo, const QString& caminho, int n)
    {
        QTRY_VERIFY_WITH_TIMEOUT(srv->contar(metodo, caminho) >= n, 15000);
    }

    template <typename T>
    T* filho(const char* nome) const
    {
        // Gives null when no child has that object name. The callers use the result without a
        // check, so the names in the window and here must change together.
        return ficha->findChild<T*>(QLatin1String(nome));
    }
    QTabWidget* abas() const { return filho<QTabWidget>("abasFicha"); }
    AbaMemoriaIa* memoriaIa() const { return ficha->findChild<AbaMemoriaIa*>(); }
    AbaGeral* geral() const { return ficha->findChild<AbaGeral*>(); }

    // Espera os pedidos da abertura (os da ficha e os do painel do agente) chegarem todos.
    void assentar()
    {
        // Waits until two counts taken 250 ms apart are equal. The -1 makes the first round run,
        // and 20 rounds limit the wait to about 5 seconds; reaching that limit is not reported as
        // a failure.
        int n = -1;
        for (int i = 0; i < 20 && n != int(srv->requisicoes().size()); ++i) {
            n = int(srv->requisicoes().size());
            QTest::qWait(250);
        }
    }

    // Abre a ficha com a memória da IA consultada a cada 60 ms, espera o botão
    // e pede um reconhecimento; nulo quando o botão não se habilitou.
    AbaMemoriaIa* reconhecerComConsultaRapida()
    {
        abrir();
        // The other two intervals are set to a minute, so in practice only the memory query
        // repeats during the test.
        ficha->definirIntervalos(60000, 60, 60000);
        AbaMemoriaIa* m = memoriaIa();
        ficha->mostrarAba(FichaDispositivo::Aba::MemoriaIa);
        // qWaitFor is used here because QVERIFY returns without a value, which a function that
        // returns a pointer can't do. The caller checks for null instead.
        if (!QTest::qWaitFor([m] { return m->botaoReconhecer->isEnabled(); }, 15000))
            return nullptr;
        m->botaoReconhecer->click();
        return m;
    }

    // Um pedido que já ia a caminho pode chegar; depois, a consulta da memória
    // parou (com o tique de 60 ms vivo, a contagem nunca pararia 300 ms).
    void consultaDaMemoriaParou()
    {
        int pedidos = -1;
        for (int i = 0; i < 20 && pedidos != srv->contar(GET, MEMORIA); ++i) {
            pedidos = srv->contar(GET, MEMORIA);
            QTest::qWait(300);
        }
        // A longer second window confirms the stop: a tick of 60 ms would add about six requests
        // in 400 ms.
        QTest::qWait(400);
        QCOMPARE(srv->contar(GET, MEMORIA), pedidos);
    }

    // Filters by path alone, so both GET and POST are included. The recorded order is kept, which
    // is why tests can use first() and last().
    QList<RequisicaoGravada> em(const QString& caminho) const
    {
        QList<RequisicaoGravada> r;
        for (const auto& q : srv->requisicoes())
            if (q.caminho == caminho)
                r << q;
        return r;
    }

private slots:
    void init()
    {
        // If this fails, Qt Test skips the test function, so the tests can count on having a
        // server and a client.
        QVERIFY(preparar());
    }
    void cleanup()
    {
        // The order matters: the window holds a bare pointer to the client, and the client talks
        // to the server, so each goes before what it depends on.
        delete ficha;
        api.reset();
        srv.reset();
    }

    // Cartões e título "Ficha do dispositivo" não se sobrepõem na ficha aberta,
    // no tamanho padrão e com a janela mais baixa (a aba rola).
    void cartoesDaGeralNaoSeSobrepoem_data()
    {
        QTest::addColumn<int>("altura");
        // Zero means that the window keeps its default height; the test resizes only for values
        // above zero.
        QTest::newRow("padrão") << 0;
        QTest::newRow("baixa") << 360;
    }
    void cartoesDaGeralNaoSeSobrepoem()
    {
        QFETCH(int, altura);
        abrir();
        if (altura > 0)
            ficha->resize(ficha->width(), altura);
        AbaGeral* g = geral();
        // The geometry is read only once the tab is shown, since a page that was never shown may
        // not have been laid out.
        QTRY_VERIFY(g->isVisible());
        QLabel* titulo = nullptr;
        for (QLabel* l : g->widget()->findChildren<QLabel*>()) {
            if (l->text() == QStringLiteral("Ficha do dispositivo"))
                titulo = l;
        }
        QVERIFY(titulo);
        const QList<CartaoMetrica*> cartoes{g->cartaoCpu, g->cartaoMemoria, g->cartaoArmazenamento, g->cartaoLatencia};
        for (int i = 0; i < cartoes.size(); ++i) {
            const QRect a = cartoes.at(i)->geometry();
            QVERIFY(a.height() >= cartoes.at(i)->minimumHeight());
            QVERIFY(!a.intersects(titulo->geometry()));
            for (int j = i + 1; j < cartoes.size(); ++j)
                QVERIFY(!a.intersects(cartoes.at(j)->geometry()));
        }
    }

    void aberturaPedeCadaCoisaUmaVez()
    {
        // The delay keeps the series pending, so the checks below find the refresh button still
        // disabled. For the same reason abrir() doesn't wait here.
        srv->roteirizar(GET, SERIES, ok({{"series", QJsonObject{}}}).comAtraso(400));
        abrir(false);
        QCOMPARE(ficha->windowTitle(), QStringLiteral("rt-42"));
        QCOMPARE(filho<QLabel>("rotuloSubtitulo")->text(), QStringLiteral("Roteador · 10.0.0.1"));
        QCOMPARE(ficha->abaAtual(), FichaDispositivo::Aba::Geral);
        // The Wi-Fi tab starts hidden; inventarioSoRepintaOQueMudou() shows it appearing once an
        // inventory reports "tem_wifi".
        QVERIFY(!abas()->isTabVisible(ficha->indiceDaAba(FichaDispositivo::Aba::Wifi)));
        QCOMPARE(filho<QComboBox>("comboPeriodo")->currentData().toInt(), 24);
        auto* atualizar = filho<QPushButton>("botaoAtualizar");
        QVERIFY(!atualizar->isEnabled());

        for (const QString& c : {CADASTRO, VIVO, INTERFACES, INVENTARIO})
            esperar(GET, c, 1);
        ESPERAR(atualizar->isEnabled());
        QCOMPARE(atualizar->text(), QStringLiteral("Atualizar"));
        // A repeated request might arrive a little later, so the traffic has to settle before the
        // count of exactly one means anything.
        assentar();
        const QList<QPair<QString, QString>> esperados{
            {SERIES, "dispositivo=42&horas=24"}, {CADASTRO, "codigo=42"}, {VIVO, "dispositivo=42"},
            {INTERFACES, "dispositivo=42"},      {INVENTARIO, "dispositivo=42"},
        };
        for (const auto& [caminho, consulta] : esperados) {
            const auto r = em(caminho);
            QCOMPARE(r.size(), 1);
            QCOMPARE(r.first().metodo, GET);
            // The whole query is compared, including the order of its parameters. The registration
            // route names the device "codigo", while the others use "dispositivo".
            QCOMPARE(r.first().consulta, consulta);
            QVERIFY(!r.first().token().isEmpty());
        }
        // Sem seleção nenhuma, nada da memória, do consumo nem do sinal.
        QCOMPARE(srv->contar(GET, ENLACES), 0);
        QCOMPARE(srv->contar(POST, FORCAR), 0);
    }

    void identificacaoPorDireito_data()
    {
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<bool>("podeEditarResposta");
        QTest::addColumn<bool>("editavel");
        QTest::addColumn<bool>("botaoVisivel");
        // Editing needs both the right in the profile and "pode_editar" from the server. The three
        // rows show that either one missing locks the fields and hides the button.
        QTest::newRow("pode e o servidor deixa") << QStringList{"dispositivos/editar"} << true << true << true;
        QTest::newRow("pode, o servidor não") << QStringList{"dispositivos/editar"} << false << false << false;
        QTest::newRow("não pode, o servidor deixa") << QStringList{"dispositivos/ver"} << true << false << false;
    }
    void identificacaoPorDireito()
    {
        QFETCH(QStringList, permissoes);
        QFETCH(bool, podeEditarResposta);
        QFETCH(bool, editavel);
        QFETCH(bool, botaoVisivel);
        // init() has already prepared the default profile. This call replaces the server and the
        // client, so it has to come before any scripting for this test.
        QVERIFY(preparar(permissoes));
        srv->roteirizar(GET, CADASTRO, ok({{"dispositivo", QJsonObject{{"nome", "Borda"}, {"endereco", "10.9.9.9"}}},
                                            {"pode_editar", podeEditarResposta}}));
        abrir();
        AbaGeral* g = geral();
        ESPERAR_IGUAL(g->editNome->text(), QStringLiteral("Borda"));
        QCOMPARE(g->editEndereco->text(), QStringLiteral("10.9.9.9"));
        QCOMPARE(g->editNome->isEnabled(), editavel);
        QCOMPARE(g->editEndereco->isEnabled(), editavel);
        // isVisibleTo() asks whether the button is hidden within the window, so the result doesn't
        // depend on the window itself being on screen.
        QCOMPARE(g->botaoSalvarIdent->isVisibleTo(ficha), botaoVisivel);
        // A missing right is not treated as an error: the fields are locked without any notice.
        QCOMPARE(g->avisoIdent->text(), QString());
    }

    void salvarMandaAparadoETrocaTitulo()
    {
        // The answer leaves out "nome" on purpose, which makes the window fall back to the name it
        // sent.
        srv->roteirizar(POST, SALVAR, ok({{"endereco", "10.0.0.99"}}));
        abrir();
        AbaGeral* g = geral();
        // The button becomes available only after the registration has been read. Typing earlier
        // would risk the reply overwriting the edited fields.
        ESPERAR(g->botaoSalvarIdent->isEnabled());
        QSignalSpy recarregar(ficha.data(), &FichaDispositivo::precisaRecarregarMapa);
        g->editNome->setText(QStringLiteral("  Borda Norte  "));
        g->editEndereco->setText(QStringLiteral(" 10.0.0.2 "));
        g->botaoSalvarIdent->click();
        // The handler runs inside click(), so the locked button and the "Salvando…" text can be
        // checked before any reply is processed.
        QVERIFY(!g->botaoSalvarIdent->isEnabled());
        QCOMPARE(g->avisoIdent->text(), QStringLiteral("Salvando…"));
        // The signal is the only thing waited for. The title, the notice and the button are read
        // right after it, so they have to be ready by then.
        ESPERAR_IGUAL(recarregar.count(), 1);
        const auto r = em(SALVAR);
        QCOMPARE(r.size(), 1);
        // The body has the texts without the outer spaces, "  Borda Norte  " becoming "Borda
        // Norte", and the code as a JSON number.
        QCOMPARE(r.first().json(), (QJsonObject{{"codigo", 42}, {"nome", "Borda Norte"}, {"endereco", "10.0.0.2"}}));
        QVERIFY(r.first().json().value(QStringLiteral("codigo")).isDouble());
        // Sem "nome" na resposta vale o enviado; o endereço vem da resposta.
        QCOMPARE(ficha->windowTitle(), QStringLiteral("Borda Norte"));
        QCOMPARE(filho<QLabel>("rotuloNome")->text(), QStringLiteral("Borda Norte"));
        QCOMPARE(g->avisoIdent->text(), QStringLiteral("Salvo."));
        QVERIFY(g->botaoSalvarIdent->isEnabled());
    }

    void salvarQueFalhaDevolveOBotao()
    {
        srv->roteirizar(POST, SALVAR, RespostaRoteirizada::json({{"ok", false}, {"mensagem", "Nome em uso."}}, 400));
        abrir();
        AbaGeral* g = geral();
        ESPERAR(g->botaoSalvarIdent->isEnabled());
        QSignalSpy recarregar(ficha.data(), &FichaDispositivo::precisaRecarregarMapa);
        g->botaoSalvarIdent->click();
        ESPERAR_IGUAL(g->avisoIdent->text(), QStringLiteral("Nome em uso."));
        QVERIFY(g->botaoSalvarIdent->isEnabled());
        // A failed save must not ask the map to reload, and the title keeps the old name.
        QCOMPARE(recarregar.count(), 0);
        QCOMPARE(ficha->windowTitle(), QStringLiteral("rt-42"));
    }

    void leituraQueFalhaTrava()
    {
        srv->roteirizar(GET, CADASTRO, RespostaRoteirizada::json({{"ok", false}, {"mensagem", "pane"}}, 500));
        abrir();
        AbaGeral* g = geral();
        ESPERAR_IGUAL(g->avisoIdent->text(),
                     QStringLiteral("Não consegui ler o cadastro (pane) — a identificação fica travada."));
        QVERIFY(!g->editNome->isEnabled());
        QVERIFY(!g->botaoSalvarIdent->isEnabled());
        g->botaoSalvarIdent->setEnabled(true); // nem forçando: a leitura falhou
        g->botaoSalvarIdent->click();
        // Leaves time for a wrongly sent request to arrive. Without it the count of zero could
        // pass too early.
        QTest::qWait(100);
        QCOMPARE(srv->contar(POST, SALVAR), 0);
    }

    void memoriaPorResposta_data()
    {
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("botao");
        QTest::addColumn<QString>("dica");
        const QStringList editar{"dispositivos/editar"};
        // A failed recognition leaves the button enabled, so that the user can try again after
        // correcting the access.
        QTest::newRow("erro sem texto") << memoria(QStringLiteral("ERRO")) << editar
                                        << "O último reconhecimento terminou em ERRO — confira SSH e credenciais do "
                                           "equipamento."
                                        << true << "Conecta por SSH (no servidor), lê a configuração e reescreve o resumo.";
        // The address is two spaces, which counts as no address. It is checked with SSH on, so the
        // address alone explains the refusal.
        QTest::newRow("sem endereço") << memoria(QString(), {}, true, QStringLiteral("  ")) << editar
                                      << "Sem endereço cadastrado: o reconhecimento precisa de um IP ou host para "
                                         "conectar."
                                      << false << "Requer “Acesso por SSH” ativo e endereço definido no cadastro.";
        QTest::newRow("sem ssh") << memoria(QString(), {}, false) << editar
                                 << "Este dispositivo está sem “Acesso por SSH”: o reconhecimento lê a configuração "
                                    "por SSH, no servidor."
                                 << false << "Requer “Acesso por SSH” ativo e endereço definido no cadastro.";
        // SSH and address are fine and the profile may edit, so only the server refuses. Its
        // reason has spaces around it and appears trimmed.
        QTest::newRow("recusado com motivo")
            << memoria(QStringLiteral("CONCLUIDO"), QStringLiteral("x"), true, QStringLiteral("10.0.0.1"),
                       QJsonObject{{"reconhecer", false}, {"motivo_reconhecer", " Cota do dia esgotada. "}})
            << editar << "Memória cognitiva (IA) — resumo escrito pela IA sobre este equipamento:" << false
            << "Cota do dia esgotada.";
        QTest::newRow("recusado com motivo que parece HTML")
            << memoria(QStringLiteral("CONCLUIDO"), QStringLiteral("x"), true, QStringLiteral("10.0.0.1"),
                       QJsonObject{{"reconhecer", false}, {"motivo_reconhecer", HTML_DO_SERVIDOR}})
            << editar << "Memória cognitiva (IA) — resumo escrito pela IA sobre este equipamento:" << false
            << HTML_DO_SERVIDOR;
        // A finished state with an empty summary reads as never recognised. The tooltip then
        // speaks of the profile, since neither SSH nor the address is lacking.
        QTest::newRow("perfil só vê") << memoria(QStringLiteral("CONCLUIDO")) << QStringList{"dispositivos/ver"}
                                      << "Nenhum reconhecimento feito ainda." << false
                                      << "Seu perfil não pede reconhecimento: é preciso poder editar dispositivos.";
    }
    void memoriaPorResposta()
    {
        QFETCH(QJsonObject, resposta);
        QFETCH(QStringList, permissoes);
        QFETCH(QString, texto);
        QFETCH(bool, botao);
        QFETCH(QString, dica);
        QVERIFY(preparar(permissoes));
        srv->roteirizar(GET, MEMORIA, ok(resposta));
        abrir();
        AbaMemoriaIa* m = memoriaIa();
        // The memory is requested only when its tab is chosen, so before mostrarAba() the label
        // still has its initial text.
        QCOMPARE(m->rotuloMemoriaIa->text(), QStringLiteral("carregando…"));
        QVERIFY(!m->botaoReconhecer->isEnabled()); // antes da resposta, ninguém enfileira
        ficha->mostrarAba(FichaDispositivo::Aba::MemoriaIa);
        ESPERAR_IGUAL(m->rotuloMemoriaIa->text(), texto);
        QCOMPARE(m->botaoReconhecer->isEnabled(), botao);
        QCOMPARE(dicaComoAparece(m->botaoReconhecer->toolTip()), dica);
        // Only the two rows with a reason from the server show it in a label beside the button.
        // The other refusals are explained in the tooltip alone, so the label stays hidden and
        // empty.
        const bool recusado = dica == QLatin1String("Cota do dia esgotada.") || dica == HTML_DO_SERVIDOR;
        QCOMPARE(m->rotuloReconhecer->isVisibleTo(ficha), recusado);
        QCOMPARE(comoAparece(m->rotuloReconhecer), recusado ? dica : QString());
    }

    // Na fila e ainda não rodando: a consulta segue (e o botão fica preso)
    // até o reconhecimento rodar e terminar.
    void reconhecimentoNaFilaSegueAteTerminar()
    {
        // Depois do pedido, enquanto o teste não libera: o estado e o resumo de
        // antes, com o servidor recusando outro pedido (na fila). Liberado: uma
        // rodando, depois a final com resumo novo.
        const QJsonObject antes = memoria(QStringLiteral("CONCLUIDO"), QStringLiteral("A"), true,
                                          QStringLiteral("10.0.0.1"), ACOES_NA_FILA);
        // The state shared by the scripted replies and the test. depois is -1 until the
        // recognition is requested, then counts the memory queries made since. liberado is set by
        // the test to let the job run, and aposLiberar counts the queries answered after that.
        struct Roteiro {
            int depois = -1;
            bool liberado = false;
            int aposLiberar = 0;
        };
        // Shared ownership is needed because the server keeps both functions until cleanup(),
        // after the local variables of this test are gone.
        auto roteiro = std::make_shared<Roteiro>();
        srv->roteirizarFuncao(POST, RECONHECER, [roteiro](const RequisicaoGravada&) {
            roteiro->depois = 0;
            return ok();
        });
        // The answers go through four stages: finished with "A" before the request, the same with
        // a refusal while queued, one "EM_ANDAMENTO" after the release, and then finished with
        // "B".
        srv->roteirizarFuncao(GET, MEMORIA, [roteiro, antes](const RequisicaoGravada&) {
            if (roteiro->depois >= 0)
                ++roteiro->depois;
            if (roteiro->depois < 0)
                return ok(memoria(QStringLiteral("CONCLUIDO"), QStringLiteral("A")));
            if (!roteiro->liberado)
                return ok(antes);
            // The counter is read before it grows, so the first query after the release finds 0
            // and gets the running state, and later ones get the final state.
            if (roteiro->aposLiberar++ == 0)
                return ok(memoria(QStringLiteral("EM_ANDAMENTO"), QStringLiteral("A")));
            return ok(memoria(QStringLiteral("CONCLUIDO"), QStringLiteral("B")));
        });
        AbaMemoriaIa* m = reconhecerComConsultaRapida();
        QVERIFY(m);
        QVERIFY(!m->botaoReconhecer->isEnabled());
        const QString naFila = QStringLiteral("Na fila. O daemon vai conectar no equipamento e escrever o resumo — "
                                              "esta aba atualiza sozinha.");
        ESPERAR_IGUAL(m->rotuloMemoriaIa->text(), naFila);
        QCOMPARE(em(RECONHECER).first().json(), (QJsonObject{{"codigo", 42}}));
        // As respostas iguais às de antes não encerram: ainda na fila.
        ESPERAR(roteiro->depois >= 3);
        QVERIFY(!m->botaoReconhecer->isEnabled());
        QCOMPARE(m->rotuloMemoriaIa->text(), naFila);
        roteiro->liberado = true;
        ESPERAR_IGUAL(m->textoMemoriaIa->toPlainText(), QStringLiteral("B"));
        // The end is recognised only when the new summary arrives; the polling has to stop after
        // that, and the whole wait must have sent a single request.
        ESPERAR(m->botaoReconhecer->isEnabled());
        consultaDaMemoriaParou();
        QCOMPARE(srv->contar(POST, RECONHECER), 1);
    }

    // Rodou inteiro entre duas consultas e escreveu o mesmo resumo: a resposta
    // é igual à de antes do pedido, mas o servidor já aceita outro, então
    // acabou. A primeira consulta depois do pedido já solta o botão.
    void reconhecimentoQueRodouEntreConsultasAcabaNaPrimeira()
    {
        // Differs from the queued answer of the previous test only in the action: "reconhecer" is
        // true. That alone tells a finished job from one that is still waiting, since state and
        // summary are equal in both.
        const QJsonObject pronto = memoria(QStringLiteral("CONCLUIDO"), QStringLiteral("A"), true,
                                           QStringLiteral("10.0.0.1"), QJsonObject{{"reconhecer", true}});
        srv->roteirizar(GET, MEMORIA, ok(pronto));
        srv->roteirizar(POST, RECONHECER, ok());
        AbaMemoriaIa* m = reconhecerComConsultaRapida();
        QVERIFY(m);
        QTRY_COMPARE_WITH_TIMEOUT(srv->contar(POST, RECONHECER), 1, 15000);
        // Counted only after the request has reached the server, so the query waited for next
        // comes after it and not from the opening of the tab.
        const int antes = srv->contar(GET, MEMORIA);
        esperar(GET, MEMORIA, antes + 1);
        ESPERAR_IGUAL(m->rotuloMemoriaIa->text(),
                      QStringLiteral("Memória cognitiva (IA) — resumo escrito pela IA sobre este equipamento:"));
        QVERIFY(m->botaoReconhecer->isEnabled());
        consultaDaMemoriaParou();
    }

    void enfileirarQueFalha()
    {
        srv->roteirizar(POST, RECONHECER, RespostaRoteirizada::json({{"ok", false}, {"mensagem", "sem SSH"}}, 400));
        abrir();
        AbaMemoriaIa* m = memoriaIa();
        ficha->mostrarAba(FichaDispositivo::Aba::MemoriaIa);
        ESPERAR(m->botaoReconhecer->isEnabled());
        m->botaoReconhecer->click();
        // The server's message follows a fixed beginning, and the button is released because
        // nothing was queued and the user may try again.
        ESPERAR_IGUAL(m->rotuloMemoriaIa->text(), QStringLiteral("Não consegui enfileirar: sem SSH"));
        QVERIFY(m->botaoReconhecer->isEnabled());
    }

    void seriesQueFalhamDevolvemOBotao()
    {
        srv->roteirizar(GET, SERIES, RespostaRoteirizada::json({{"ok", false}, {"mensagem", "pane"}}, 500));
        abrir();
        auto* atualizar = filho<QPushButton>("botaoAtualizar");
        ESPERAR(atualizar->isEnabled());
        QCOMPARE(atualizar->text(), QStringLiteral("Atualizar"));
        // Sem rede também.
        srv->roteirizar(GET, SERIES, RespostaRoteirizada::fechar());
        // This second load is started by the user, so it also covers the path of the button: the
        // text changes at once and the button is released even when no valid answer comes.
        atualizar->click();
        QCOMPARE(atualizar->text(), QStringLiteral("Atualizando…"));
        ESPERAR(atualizar->isEnabled());
    }

    void periodoTrocadoIgnoraRespostaVelha()
    {
        // The first period answers in 500 ms and the new one in 50 ms, so the older reply arrives
        // last. It is the one that must be ignored.
        srv->roteirizarFuncao(GET, SERIES, [](const RequisicaoGravada& r) {
            const bool velha = r.consulta.endsWith(QLatin1String("horas=24"));
            return ok({{"series", QJsonObject{}}}).comAtraso(velha ? 500 : 50);
        });
        // Waiting for the load here could let the 24 hour reply arrive before the period is
        // changed, and nothing would be out of order.
        abrir(false);
        auto* atualizar = filho<QPushButton>("botaoAtualizar");
        // Index 0 is the period of one hour, as the query checked below shows. Changing the
        // selection is enough to send a new request.
        filho<QComboBox>("comboPeriodo")->setCurrentIndex(0);
        esperar(GET, SERIES, 2);
        QCOMPARE(em(SERIES).last().consulta, QStringLiteral("dispositivo=42&horas=1"));
        ESPERAR(atualizar->isEnabled());
        // A de 24 h chega depois e não mexe em nada.
        atualizar->setEnabled(false);
        // The test disabled the button itself just before. If the late reply were accepted it
        // would enable it again, and 600 ms is long enough for that reply to arrive.
        QTest::qWait(600);
        QVERIFY(!atualizar->isEnabled());
    }

    void geralPintaOVivo()
    {
        // Two states served in order. The first has a latency of 0, a real measurement, and the
        // second has null, which means there is none.
        srv->roteirizarFila(GET, VIVO, {
            ok({{"estado", QJsonObject{{"status", "online"}, {"latencia", 0}}},
                {"cadastro", QJsonObject{{"tipo", "Switch"}}}}),
            ok({{"estado", QJsonObject{{"status", "ONLINE"}, {"latencia", QJsonValue::Null}}}, {"cadastro", QJsonObject{}}}),
        });
        abrir();
        // The first interval is that of the live state. At 80 ms the second answer arrives soon
        // after the first has been checked.
        ficha->definirIntervalos(80, 60000, 60000);
        AbaGeral* g = geral();
        const Tema tema = Tema::claro();
        ESPERAR_IGUAL(g->pilulaStatus->text(), QStringLiteral("● Online"));
        QVERIFY(g->pilulaStatus->styleSheet().contains(tema.sucesso.name()));
        // The expected text is formatted with the default locale, so the test passes with either a
        // comma or a point as decimal separator.
        QCOMPARE(g->chipLatencia->text(), QStringLiteral("Latência %1 ms").arg(QLocale().toString(0.0, 'f', 1)));
        QCOMPARE(g->rotuloIdade->text(), QStringLiteral("sem coleta recente"));
        QCOMPARE(filho<QLabel>("rotuloSubtitulo")->text(), QStringLiteral("Switch"));
        // Cadastro só com tipo: nove fatos, com os padrões.
        QStringList fatos;
        for (int i = 0; i < g->gradeFicha->count(); ++i) {
            QLayout* pilha = g->gradeFicha->itemAt(i)->layout();
            // Each grid cell is a small layout, and the value is its second item. The cast assumes
            // a QLabel there, so a change to that structure breaks this loop.
            fatos << static_cast<QLabel*>(pilha->itemAt(1)->widget())->text();
        }
        QCOMPARE(fatos, (QStringList{"Switch", "—", "—", "SNMP + SSH (auto)", "—", "desativado", "desativada", "—", "0"}));

        // Status em outra caixa: "Sem dado recente"; cadastro vazio mantém a grade.
        ESPERAR_IGUAL(g->pilulaStatus->text(), QStringLiteral("● Sem dado recente"));
        QVERIFY(g->pilulaStatus->styleSheet().contains(tema.neutro.name()));
        QCOMPARE(g->chipLatencia->text(), QStringLiteral("Latência —"));
        // An empty registration is not a set of empty facts: the nine cells and the subtitle stay
        // as the previous answer left them.
        QCOMPARE(g->gradeFicha->count(), 9);
        QCOMPARE(filho<QLabel>("rotuloSubtitulo")->text(), QStringLiteral("Switch"));
    }

    void estadoDoMapaNoCabecalho()
    {
        abrir();
        Estado e;
        e.status = QStringLiteral("offline");
        // The state comes from the map and not from the server, so the header can be checked at
        // once, with no waiting.
        ficha->aplicarEstado(e);
        auto* linha = filho<QLabel>("rotuloEstado");
        QCOMPARE(linha->text(), QStringLiteral("OFFLINE"));
        QVERIFY(linha->styleSheet().contains(Tema::claro().erro.name()));
    }

    void abasCarregamAoSerEscolhidas()
    {
        abrir();
        assentar();
        // The opening has its own requests. Clearing them makes the counts below belong to the tab
        // changes alone.
        srv->limparRequisicoes();
        ficha->mostrarAba(FichaDispositivo::Aba::Historico);
        ficha->mostrarAba(FichaDispositivo::Aba::Assistente);
        ficha->mostrarAba(FichaDispositivo::Aba::Geral);
        // None of the three tabs just visited reads these routes when chosen. The wait gives a
        // mistaken request time to arrive.
        QTest::qWait(150);
        for (const QString& c : {MEMORIA, INTERFACES, ENLACES, INVENTARIO})
            QCOMPARE(srv->contar(GET, c), 0);
        const QList<QPair<FichaDispositivo::Aba, QString>> casos{
            {FichaDispositivo::Aba::MemoriaIa, MEMORIA}, {FichaDispositivo::Aba::Interfaces, INTERFACES},
            {FichaDispositivo::Aba::Consumo, ENLACES},   {FichaDispositivo::Aba::Ip, INVENTARIO},
            {FichaDispositivo::Aba::Rotas, INVENTARIO},
        };
        int inventarios = 0;
        for (const auto& [aba, caminho] : casos) {
            ficha->mostrarAba(aba);
            QCOMPARE(ficha->abaAtual(), aba);
            // The IP and routes tabs share the inventory route and the counts add up, so the
            // second of them has to wait for a total of 2. Waiting for 1 would be met by the
            // first.
            inventarios += caminho == INVENTARIO ? 1 : 0;
            esperar(GET, caminho, caminho == INVENTARIO ? inventarios : 1);
        }
        // Chave nunca registrada: nada muda.
        ficha->mostrarAba(FichaDispositivo::Aba(99));
        QCOMPARE(ficha->abaAtual(), FichaDispositivo::Aba::Rotas);
        // Asking the assistant also brings its tab to the front, whichever tab was open.
        ficha->perguntarAIa(QStringLiteral("diagnóstico"));
        QCOMPARE(ficha->abaAtual(), FichaDispositivo::Aba::Assistente);
    }

    void inventarioSoRepintaOQueMudou()
    {
        const QJsonArray ips{QJsonObject{{"ip", "10.0.0.1"}}};
        // The two answers have equal addresses and different routes, so one table has to change
        // and the other has to be left alone.
        srv->roteirizarFila(GET, INVENTARIO, {
            ok({{"ips", ips}, {"rotas", QJsonArray{QJsonObject{{"destino", "a"}}}}, {"tem_wifi", true}}),
            ok({{"ips", ips}, {"rotas", QJsonArray{QJsonObject{{"destino", "b"}}}}, {"tem_wifi", true}}),
        });
        abrir();
        ESPERAR(abas()->isTabVisible(ficha->indiceDaAba(FichaDispositivo::Aba::Wifi)));
        auto tabelas = ficha->findChildren<QTableWidget*>();
        QTableWidget* tIps = nullptr;
        QTableWidget* tRotas = nullptr;
        for (QTableWidget* t : tabelas) {
            // The tables are found by the title of their first column. The header item is checked
            // first because it can be null.
            if (t->horizontalHeaderItem(0) && t->horizontalHeaderItem(0)->text() == QLatin1String("IP"))
                tIps = t;
            if (t->horizontalHeaderItem(0) && t->horizontalHeaderItem(0)->text() == QLatin1String("Destino"))
                tRotas = t;
        }
        QVERIFY(tIps && tRotas);
        // These pointers serve as identity marks. Filling the table again would create other
        // objects and lose the selection, even with equal texts.
        QTableWidgetItem* ip = tIps->item(0, 0);
        QWidget* botao = tIps->cellWidget(0, 0);
        QVERIFY(botao);
        tIps->selectRow(0);
        // Choosing the routes tab makes the second inventory request. Once "b" appears that answer
        // has been handled, so the addresses had their chance to be repainted.
        ficha->mostrarAba(FichaDispositivo::Aba::Rotas);
        ESPERAR_IGUAL(tRotas->item(0, 0)->text(), QStringLiteral("b"));
        QCOMPARE(tIps->item(0, 0), ip);
        QCOMPARE(tIps->cellWidget(0, 0), botao);
        QVERIFY(tIps->item(0, 0)->isSelected());
    }

    void consumoPorEnlace()
    {
        // The rows cover three cases: a complete link, one whose interface is only spaces, and one
        // with an interface but no code. The last answer has no "enlaces" at all.
        srv->roteirizarFila(GET, ENLACES, {
            ok({{"enlaces", QJsonArray{
                    QJsonObject{{"codigo", 7}, {"origem", "A"}, {"destino", "B"}, {"tipo_rotulo", "Fibra"},
                                {"interface", "sfp1"}, {"descricao", "x"}},
                    QJsonObject{{"origem", "A"}, {"destino", "C"}, {"interface", "   "}},
                    QJsonObject{{"origem", "A"}, {"destino", "D"}, {"interface", "ether9"}}}}}),
            ok(),
        });
        abrir();
        ficha->mostrarAba(FichaDispositivo::Aba::Consumo);
        auto* tabela = filho<QTableWidget>("tabelaConsumo");
        ESPERAR_IGUAL(tabela->rowCount(), 3);
        QCOMPARE(tabela->item(0, 0)->text(), QStringLiteral("A ⇆ B"));
        // The code of the link travels in the user data of the first column, apart from the text
        // that is shown.
        QCOMPARE(tabela->item(0, 0)->data(Qt::UserRole).toInt(), 7);
        QCOMPARE(tabela->item(0, 1)->text(), QStringLiteral("Fibra"));

        // The signal is emitted directly, without simulating the mouse. Row 1 has an interface
        // made of spaces, which counts as none, so a message appears instead of a window.
        emit tabela->cellDoubleClicked(1, 3);
        QCOMPARE(filho<QLabel>("rotuloEstado")->text(),
                 QStringLiteral("Este enlace não tem interface monitorada — não há consumo para mostrar. Escolha a "
                                "interface em Propriedades do enlace, no mapa."));
        QVERIFY(ficha->findChildren<JanelaConsumo*>().isEmpty());

        // The clicks land on different columns and both open a window, so the row decides which
        // link is meant.
        emit tabela->cellDoubleClicked(0, 1);
        emit tabela->cellDoubleClicked(2, 0);
        const auto janelas = ficha->findChildren<JanelaConsumo*>();
        // The second window doesn't replace the first: both stay open as children of the device
        // window.
        QCOMPARE(janelas.size(), 2);
        QVERIFY(janelas.at(0)->windowTitle().contains(QStringLiteral("A ⇆ B")));
        QCOMPARE(janelas.at(0)->codigoEnlace(), 7);
        QCOMPARE(janelas.at(1)->codigoEnlace(), 0); // sem "codigo": enlace 0

        // Resposta sem "enlaces" esvazia a tabela.
        ficha->mostrarAba(FichaDispositivo::Aba::Geral);
        // The table is reloaded when its tab is chosen, so the test leaves it and comes back to
        // get the second answer.
        ficha->mostrarAba(FichaDispositivo::Aba::Consumo);
        ESPERAR_IGUAL(tabela->rowCount(), 0);
    }

    void sinalAtualizado()
    {
        srv->roteirizar(POST, FORCAR, ok());
        // The server no longer reports the request as pending, so the first inventory read after
        // it is enough to finish.
        srv->roteirizar(GET, INVENTARIO, ok({{"forcado_pendente", false}}));
        abrir();
        auto* botao = filho<QPushButton>("botaoSinal");
        auto* aviso = filho<QLabel>("avisoSinal");
        botao->click();
        QVERIFY(!botao->isEnabled());
        QCOMPARE(aviso->text(), QStringLiteral("pedindo…"));
        ESPERAR_IGUAL(aviso->text(), QStringLiteral("sinal atualizado agora."));
        QVERIFY(botao->isEnabled());
        // This route names the device "dispositivo" and expects a number, unlike the save and
        // recognition routes, which use "codigo".
        QCOMPARE(em(FORCAR).first().json(), (QJsonObject{{"dispositivo", 42}}));
        QVERIFY(em(FORCAR).first().json().value(QStringLiteral("dispositivo")).isDouble());
    }

    void sinalRecusado_data()
    {
        QTest::addColumn<QString>("erroServidor");
        QTest::addColumn<QString>("texto");
        // Two known codes are turned into sentences for the user, and any other text from the
        // server is shown as it came.
        QTest::newRow("sem permissão") << "sem_permissao" << "Seu perfil não pode pedir esta atualização.";
        QTest::newRow("não encontrado") << "nao_encontrado" << "Este dispositivo não existe mais no servidor.";
        QTest::newRow("outro") << "fila cheia" << "fila cheia";
    }
    void sinalRecusado()
    {
        QFETCH(QString, erroServidor);
        QFETCH(QString, texto);
        srv->roteirizar(POST, FORCAR, erro(403, erroServidor));
        abrir();
        auto* botao = filho<QPushButton>("botaoSinal");
        botao->click();
        // The refusal ends the request at once: the button is free again without waiting for any
        // inventory.
        ESPERAR_IGUAL(filho<QLabel>("avisoSinal")->text(), texto);
        QVERIFY(botao->isEnabled());
    }

    // Pendente além de 20 s com erro do coletor: desiste com o erro e o
    // retém enquanto o servidor segue pendente; o primeiro não pendente sem
    // erro não o apaga, um com erro o troca.
    void sinalPendenteDesisteERetem()
    {
        srv->roteirizar(POST, FORCAR, ok());
        srv->roteirizar(GET, INVENTARIO, ok({{"forcado_pendente", true}, {"erro_coleta", "timeout SNMP"}}));
        abrir();
        // The third interval sets how often the inventory is read while a signal request is
        // pending. At 40 ms the window soon notices that the clock has moved.
        ficha->definirIntervalos(60000, 60000, 40);
        auto* botao = filho<QPushButton>("botaoSinal");
        auto* aviso = filho<QLabel>("avisoSinal");
        ESPERAR_IGUAL(aviso->text(), QStringLiteral("timeout SNMP")); // erro passivo, fora de pedido
        botao->click();
        ESPERAR_IGUAL(aviso->text(), QStringLiteral("atualizando…"));
        // Two more answers arrive with the collector's error still in them. While the request is
        // within its time that error must not replace "atualizando…".
        const int antes = srv->contar(GET, INVENTARIO);
        esperar(GET, INVENTARIO, antes + 2);
        QCOMPARE(aviso->text(), QStringLiteral("atualizando…"));
        // One millisecond beyond the 20 second limit. Only the window's clock jumps, and the next
        // read finds the limit passed and reports the last known error.
        relogio += 20001;
        ESPERAR_IGUAL(aviso->text(), QStringLiteral("não foi possível ler o equipamento — timeout SNMP"));
        QVERIFY(botao->isEnabled());
        // Retido enquanto pendente.
        ficha->mostrarAba(FichaDispositivo::Aba::Ip);
        esperar(GET, INVENTARIO, srv->contar(GET, INVENTARIO) + 1);
        // esperar() returns when the request arrives at the server, so a short wait is needed for
        // the answer to reach the window.
        QTest::qWait(50);
        QCOMPARE(aviso->text(), QStringLiteral("não foi possível ler o equipamento — timeout SNMP"));
        // The answer now says that nothing is pending and brings no error. The notice has to
        // survive it, or the user would lose the reason for the failure.
        srv->roteirizar(GET, INVENTARIO, ok({{"forcado_pendente", false}}));
        ficha->mostrarAba(FichaDispositivo::Aba::Rotas);
        esperar(GET, INVENTARIO, srv->contar(GET, INVENTARIO) + 1);
        QTest::qWait(50);
        QCOMPARE(aviso->text(), QStringLiteral("não foi possível ler o equipamento — timeout SNMP"));
    }

    void sinalSemRespostaDesisteAos25s()
    {
        srv->roteirizar(POST, FORCAR, ok());
        // With a delay of 10 seconds, no inventory answer is expected during the test. The window
        // has to give up by its clock alone.
        srv->roteirizar(GET, INVENTARIO, ok({{"forcado_pendente", true}}).comAtraso(10000));
        abrir(false);
        ficha->definirIntervalos(60000, 60000, 40);
        auto* botao = filho<QPushButton>("botaoSinal");
        auto* aviso = filho<QLabel>("avisoSinal");
        botao->click();
        ESPERAR_IGUAL(aviso->text(), QStringLiteral("atualizando…"));
        // Without any answer the limit is 25 seconds, not the 20 used when the server keeps saying
        // "pending", and the text blames the silence instead of the device.
        relogio += 25001;
        ESPERAR_IGUAL(aviso->text(), QStringLiteral("sem resposta do servidor — tente de novo."));
        QVERIFY(botao->isEnabled());
    }

    // Fechar para os tiques e cala as respostas a caminho (sob os sanitizers).
    void fecharParaTudo()
    {
        // The replies take 300 ms while the timers below tick every 30 ms, so several requests are
        // still unanswered when the window closes.
        srv->roteirizar(GET, VIVO, ok({{"estado", QJsonObject{{"status", "online"}}}}).comAtraso(300));
        srv->roteirizar(GET, INVENTARIO, ok({{"tem_wifi", true}}).comAtraso(300));
        srv->roteirizar(GET, SERIES, ok({{"series", QJsonObject{}}}).comAtraso(300));
        abrir(false);
        ficha->definirIntervalos(30, 30, 30);
        // The second request for the live state proves that the timer is running, and not just the
        // first load, before the window is closed.
        esperar(GET, VIVO, 2);
        AbaGeral* g = geral();
        const QString pilula = g->pilulaStatus->text();
        // Closing only schedules the deletion. The tab can still be read on the next line because
        // the event loop hasn't run yet.
        ficha->close();
        // Antes de a exclusão adiada chegar, nada é pintado.
        QCOMPARE(g->pilulaStatus->text(), pilula);
        // The pointer becoming null shows that the window deleted itself. From here on g points to
        // a destroyed tab and must not be used.
        ESPERAR(ficha.isNull());
        // Os que já estavam a caminho chegam; depois, nenhum pedido novo (com
        // os tiques de 30 ms vivos, a contagem nunca pararia 300 ms).
        int pedidos = -1;
        for (int i = 0; i < 20 && pedidos != int(srv->requisicoes().size()); ++i) {
            pedidos = int(srv->requisicoes().size());
            QTest::qWait(300);
        }
        // A last window of 500 ms: one surviving timer of 30 ms would add about 16 requests and
        // change the count.
        QTest::qWait(500);
        QCOMPARE(int(srv->requisicoes().size()), pedidos);
    }
};

QTEST_MAIN(TesteFichaDispositivo)
#include "tst_fichadispositivo.moc"
