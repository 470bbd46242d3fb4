// A página de dispositivos e os formulários de dispositivo: inventário e
// credenciais, leitura do cadastro (uma por vez), formulário existente,
// formulário rápido no ponto do mapa e exclusão com o resumo da perda.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "cadastros/apoiocadastros.h"
#include "cadastros/editordispositivo.h"
#include "cadastros/fixturacadastros.h"
#include "cadastros/paginadispositivos.h"
#include "cadastros/tabeladispositivos.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// Drives the device page and the device forms against a scripted server, then checks table cells,
// notices and the JSON bodies that were sent. Each test starts with montar, which builds the
// screen from a profile, rights and a catalogue, and scripts the server's answers before it
// triggers the request that needs them. What a test does inside a form is registered with
// quandoFormularioAbrir before the call that opens the form, because that call returns only after
// the form has closed. Afterwards fx.em gives the requests logged for one path, and cleanup
// discards screen and server so that nothing passes to the next test.
const QString INVENTARIO = QStringLiteral("/dispositivos.php");
const QString CADASTRO = QStringLiteral("/app/dispositivo_cadastro.php");
const QString SALVAR = QStringLiteral("/dispositivo_salvar.php");
const QString REDES = QStringLiteral("/app/redes.php");
const QString HIERARQUIA = QStringLiteral("/app/hierarquia.php");
const QString PERDA = QStringLiteral("/app/dispositivo_perda.php");
const QString EXCLUIR = QStringLiteral("/app/dispositivo_excluir.php");

// The profile is passed to montar apart from these rights, so a test can pair OPERADOR with the
// full set or with dispositivos/ver alone.
const QStringList TODAS{QStringLiteral("dispositivos/ver"), QStringLiteral("dispositivos/editar"),
                        QStringLiteral("dispositivos/criar"), QStringLiteral("dispositivos/excluir")};

// With comMetodos false the key metodos_monitoramento is missing altogether, not an empty list.
// routerOsEscondeComunidadeETiraDoCorpo uses this to check that the form still offers two methods
// of its own.
QJsonObject catalogos(bool comMetodos = true)
{
    QJsonObject c{{"tipos_dispositivo", opcoes({{"Roteador", "ROTEADOR"}, {"MikroTik", "ROTEADOR_MIKROTIK"}})},
                  {"snmp_versoes", opcoes({{"2c", "2c"}})}};
    if (comMetodos)
        c.insert("metodos_monitoramento", opcoes({{"Auto", "AUTO"}, {"RouterOS", "ROUTEROS"}}));
    return c;
}

// The name is derived from the code, so code 5 gives “d5”, the text the deletion test looks for in
// the confirmation box. The status starts as online, which lets estadoChegaPelaTela see a change.
QJsonObject itemInventario(int codigo, const QJsonObject& credenciais = {})
{
    QJsonObject d{{"codigo", codigo}, {"nome", QStringLiteral("d%1").arg(codigo)}, {"tipo", "ROTEADOR"},
                  {"estado", QJsonObject{{"status", "online"}}}};
    // Without credentials the key is left out, so the page gets an item that never mentions them
    // rather than one with an empty object.
    if (!credenciais.isEmpty())
        d.insert("credenciais", credenciais);
    return d;
}

}

// Qt Test runs each private slot as a test, and cleanup after each one. The pointers pagina and
// editor are taken from tela by montar, so a test must call montar before it uses them.
class TestePaginaDispositivos : public QObject {
    Q_OBJECT
    FixturaCadastros fx;
    // Declared after fx and therefore destroyed before it: the screen is built on the raw pointer
    // fx.api.get() and must not outlive that client.
    std::unique_ptr<TelaCadastros> tela;
    PaginaDispositivos* pagina = nullptr;
    EditorDispositivo* editor = nullptr;

    // Prepares fixture, screen and choice lists in that order, since the screen needs the client
    // that fx.preparar creates. The parameter cat lets a test leave out parts of the catalogue,
    // such as the device types.
    void montar(const QString& perfil, const QStringList& permissoes, const QJsonObject& cat = catalogos())
    {
        QVERIFY(fx.preparar(perfil, permissoes, cat));
        tela = std::make_unique<TelaCadastros>(fx.api.get());
        pagina = tela->paginaDeDispositivos();
        editor = tela->editorDispositivo();
        // Listas de escolha já cheias: os formulários abrem sem esperar cargas.
        fx.responder(QStringLiteral("GET"), REDES,
                     {{"redes", QJsonArray{QJsonObject{{"codigo", 3}, {"nome", "Centro"}}}}, {"pode", QJsonObject()}});
        // Each option pairs the shown name with the code as text. Code 3 is the one net in the
        // list, and the test with net 12 depends on its code not being here.
        tela->redes = {{QStringLiteral("Centro"), QStringLiteral("3")}};
        tela->salas = {{QStringLiteral("CPD"), QStringLiteral("9")}};
    }
    // Loads the page through the client's ordinary list request. The wait looks at the number of
    // rows alone, so it works on a fresh page; a second list of the same size would pass without
    // waiting.
    void inventario(const QJsonArray& itens)
    {
        fx.responder(QStringLiteral("GET"), INVENTARIO, {{"dispositivos", itens}});
        fx.api->buscarInventario(false);
        QTRY_COMPARE(pagina->inventario().size(), itens.size());
    }

private slots:
    void cleanup()
    {
        // The screen goes first because it still holds the pointer to the client inside fx.
        // Assigning a new fixture then drops the old server with its scripts and its request log.
        tela.reset();
        fx = FixturaCadastros();
    }

    // The credentials arrive by a path of their own: ticking the box makes the page request the
    // list with credenciais=1, and that answer goes to the page without the inventarioRecebido
    // signal, so other listeners do not get the secrets.
    void credenciaisSoParaQuemMarcaENuncaPeloSinal()
    {
        montar(QStringLiteral("ADMINISTRADOR"), TODAS);
        inventario({itemInventario(1)});
        const QJsonObject segredos{{"usuario", "admin"}, {"senha", "s3"}, {"comunidade_snmp", "ro"}};
        fx.responder(QStringLiteral("GET"), INVENTARIO, {{"dispositivos", QJsonArray{itemInventario(1, segredos)}}});
        // Created after the first list has arrived, so that list's signal is not counted and the
        // expected total is 0.
        QSignalSpy sinal(fx.api.get(), &ClienteApi::inventarioRecebido);
        // Empties the log so that position 0 is the request caused by ticking the box and position
        // 1 the one caused by unticking it.
        fx.srv->limparRequisicoes();
        pagina->caixaCredenciais->setChecked(true);
        QTRY_COMPARE(pagina->inventario().value(0).credenciais.senha, QStringLiteral("s3"));
        QCOMPARE(fx.em(INVENTARIO).value(0).consulta, QStringLiteral("credenciais=1"));
        QCOMPARE(sinal.size(), 0);
        // The cell joins user, password and community with “ / ” and puts “SNMP” before the
        // community: admin, s3 and ro become “admin / s3 / SNMP ro”.
        QCOMPARE(pagina->tabelaDispositivos->item(0, TabelaDispositivos::ColCredenciais)->text(),
                 QStringLiteral("admin / s3 / SNMP ro"));

        // Desmarcar esquece na hora e pede a lista sem segredos.
        pagina->caixaCredenciais->setChecked(false);
        // Checked without waiting on purpose: no event loop runs between the untick and this line,
        // so the secrets must already be gone before a new answer can arrive.
        QVERIFY(pagina->inventario().value(0).credenciais.senha.isEmpty());
        QCOMPARE(pagina->tabelaDispositivos->item(0, TabelaDispositivos::ColCredenciais)->text(),
                 QStringLiteral("—"));
        QTRY_COMPARE(fx.em(INVENTARIO).size(), 2);
        QCOMPARE(fx.em(INVENTARIO).at(1).consulta, QString());
    }

    // Here the server's answer does carry the password s3, but it comes in through the signal. The
    // page must take the row and drop its credentials, whatever the server put there.
    void listaDoSinalComSegredosNaoOsGuarda()
    {
        montar(QStringLiteral("ADMINISTRADOR"), TODAS);
        fx.responder(QStringLiteral("GET"), INVENTARIO,
                     {{"dispositivos", QJsonArray{itemInventario(1, {{"senha", "s3"}})}}});
        fx.api->buscarInventario(true);
        QTRY_COMPARE(pagina->inventario().size(), 1);
        QVERIFY(pagina->inventario().first().credenciais.senha.isEmpty());
    }

    void quemNaoEAdministradorNaoMarcaACaixa()
    {
        montar(QStringLiteral("OPERADOR"), {QStringLiteral("dispositivos/ver")});
        // A disabled box still accepts setChecked, since disabling blocks user input and not code.
        // The page itself therefore has to undo the mark by the time the list has arrived.
        pagina->caixaCredenciais->setChecked(true);
        inventario({itemInventario(1)});
        QVERIFY(!pagina->caixaCredenciais->isEnabled());
        QVERIFY(!pagina->caixaCredenciais->isChecked());
        QCOMPARE(pagina->caixaCredenciais->toolTip(), QStringLiteral("Seu perfil não recebe credenciais."));
        // With dispositivos/ver alone, editing is off while the details stay reachable.
        QVERIFY(!pagina->botaoEditarDispositivo->isEnabled());
        QVERIFY(pagina->botaoDetalhesDispositivo->isEnabled());
    }

    // The editor reads one record at a time. The second call is refused at once with a notice: it
    // sends no request and its callback is not queued, so one request and one callback remain.
    void segundaLeituraEnquantoAPrimeiraCorreRecusa()
    {
        montar(QStringLiteral("OPERADOR"), TODAS);
        RespostaRoteirizada lenta = RespostaRoteirizada::json(
            {{"ok", true}, {"dispositivo", QJsonObject{{"codigo", 1}}}, {"pode_editar", false}});
        // The delay keeps the first reading open while the second call is made; with an instant
        // answer the overlap would depend on timing.
        lenta.atrasoMs = 300;
        fx.srv->roteirizar(QStringLiteral("GET"), CADASTRO, lenta);
        QSignalSpy aviso(tela.get(), &TelaCadastros::aviso);
        int lidos = 0;
        editor->lerCadastroDispositivo(1, [&lidos](const DispositivoCadastro&, bool) { ++lidos; });
        editor->lerCadastroDispositivo(2, [&lidos](const DispositivoCadastro&, bool) { ++lidos; });
        QCOMPARE(aviso.last().at(0).toString(), QStringLiteral("Já estou lendo um cadastro — um instante."));
        QTRY_COMPARE(lidos, 1);
        QCOMPARE(fx.em(CADASTRO).size(), 1);
        // Zero means that no reading is under way, so the next call would be accepted.
        QCOMPARE(editor->codigoEmLeitura(), 0);
    }

    void leituraSemRespostaDesisteEDeixaLerDeNovo()
    {
        montar(QStringLiteral("OPERADOR"), TODAS);
        RespostaRoteirizada calada;
        calada.modo = RespostaRoteirizada::NuncaResponder;
        fx.srv->roteirizar(QStringLiteral("GET"), CADASTRO, calada);
        // Shortens the time the editor waits for an answer, so that it gives up well within the
        // five seconds QTRY_COMPARE allows by default.
        editor->definirPacienciaMs(100);
        QSignalSpy aviso(tela.get(), &TelaCadastros::aviso);
        editor->lerCadastroDispositivo(1, {});
        QTRY_COMPARE(aviso.last().at(0).toString(),
                     QStringLiteral("Não consegui ler o cadastro (o servidor não respondeu). Tente de novo."));
        // Giving up must also release the reading. If the code stayed at 1, the next attempt would
        // be refused as in the test above.
        QCOMPARE(editor->codigoEmLeitura(), 0);
    }

    // Saving an existing device without touching it must not change it. Its net 12 is not among
    // the choices, so the form adds an entry for it, and secrets nobody typed stay out of the
    // body.
    void redeForaDaListaESalvarIntocadoNaoMandaSegredos()
    {
        montar(QStringLiteral("OPERADOR"), TODAS);
        fx.responder(QStringLiteral("GET"), REDES,
                     {{"redes", QJsonArray{QJsonObject{{"codigo", 3}, {"nome", "Centro"}}}}, {"pode", QJsonObject()}});
        fx.responder(QStringLiteral("GET"), HIERARQUIA, {});
        fx.responder(QStringLiteral("POST"), SALVAR, {});
        DispositivoCadastro d;
        d.codigo = 40;
        d.nome = QStringLiteral("rt");
        d.tipo = QStringLiteral("ROTEADOR");
        d.rede.codigo = 12;
        d.coleta.metodo = QStringLiteral("AUTO");
        d.coleta.snmp_versao = QStringLiteral("2c");
        QString redeMostrada;
        // Runs while montarFormularioDispositivo is still blocked by the open form, which is why
        // the checks after that call need no waiting.
        quandoFormularioAbrir([&redeMostrada](FormularioGenerico* f) {
            redeMostrada = qobject_cast<QComboBox*>(f->editorDe(QStringLiteral("rede")))->currentText();
            botaoSalvar(f)->click();
        });
        editor->montarFormularioDispositivo(d, false);
        QCOMPARE(redeMostrada, QStringLiteral("Rede #12 (atual)"));
        QCOMPARE(fx.em(SALVAR).size(), 1);
        const QJsonObject corpo = fx.em(SALVAR).first().json();
        QCOMPARE(corpo.value("rede").toString(), QStringLiteral("12"));
        QCOMPARE(corpo.value("codigo").toInt(), 40);
        // The type is checked too, because toString on a missing key would also give an empty
        // text. The user name is sent even when empty, while the password and the community are
        // left out entirely.
        QVERIFY(corpo.value("cred_usuario").isString() && corpo.value("cred_usuario").toString().isEmpty());
        QVERIFY(!corpo.contains("cred_senha"));
        QVERIFY(!corpo.contains("cred_snmp"));
    }

    void formularioRapidoNoCantoDoMapa()
    {
        montar(QStringLiteral("OPERADOR"), TODAS);
        fx.responder(QStringLiteral("POST"), SALVAR, {});
        QSignalSpy aviso(tela.get(), &TelaCadastros::aviso);
        quandoFormularioAbrir([](FormularioGenerico* f) {
            // The spaces around the name are there to be trimmed: the final notice shows “rt-sul”
            // without them.
            digitar(f, QStringLiteral("nome"), QStringLiteral("  rt-sul "));
            digitar(f, QStringLiteral("endereco"), QStringLiteral("10.0.0.9"));
            botaoSalvar(f)->click();
        });
        tela->novoDispositivoEm(20000, 20000, 7);
        QTRY_COMPARE(fx.em(SALVAR).size(), 1);
        const QJsonObject corpo = fx.em(SALVAR).first().json();
        // The device is placed up and to the left of the clicked point, by 75 in x and 27 in y:
        // 20000 - 75 = 19925 and 20000 - 27 = 19973.
        QCOMPARE(corpo.value("x").toInt(), 19925);
        QCOMPARE(corpo.value("y").toInt(), 19973);
        QVERIFY(corpo.value("rede").isString());
        QCOMPARE(corpo.value("rede").toString(), QStringLiteral("7"));
        // The test does not touch the type, so this is the form's own preset: the MikroTik entry,
        // although it comes second in the catalogue.
        QCOMPARE(corpo.value("tipo").toString(), QStringLiteral("ROTEADOR_MIKROTIK"));
        // The request is logged before its answer has been handled, so the notice needs a wait of
        // its own.
        QTRY_VERIFY(!aviso.isEmpty());
        QCOMPARE(aviso.last().at(0).toString(),
                 QStringLiteral("“rt-sul” cadastrado no mapa. A coleta começa no próximo ciclo (até 15s para o "
                                "status aparecer)."));
    }

    // O nome da rede vem do servidor: o subtítulo do formulário o mostra como é.
    void subtituloComNomeDeRedeQueSoPareceHtml()
    {
        montar(QStringLiteral("OPERADOR"), TODAS);
        // Replaces the name that montar gave to net 3 and keeps the code, so that the call with
        // net 3 below finds this text.
        tela->redes = {{HTML_DO_SERVIDOR, QStringLiteral("3")}};
        QString subtitulo;
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            subtitulo = comoAparece(f->findChild<QLabel*>(QStringLiteral("subtituloDoFormulario")));
            f->reject();
        });
        tela->novoDispositivoEm(1, 1, 3);
        QCOMPARE(subtitulo, QStringLiteral("Entra na rede “%1” e já começa a ser coletado.").arg(HTML_DO_SERVIDOR));
    }

    void routerOsEscondeComunidadeETiraDoCorpo()
    {
        montar(QStringLiteral("OPERADOR"), TODAS, catalogos(false));
        fx.responder(QStringLiteral("POST"), SALVAR, {});
        bool escondida = false;
        QString rotulo;
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            auto* metodo = qobject_cast<QComboBox*>(f->editorDe(QStringLiteral("metodo")));
            QCOMPARE(metodo->count(), 2);
            digitar(f, QStringLiteral("nome"), QStringLiteral("rt"));
            digitar(f, QStringLiteral("endereco"), QStringLiteral("10.0.0.9"));
            // Typed while the field is still in use, so the value exists when the method changes.
            // The body must lose it because RouterOS was chosen, not because the field was empty.
            digitar(f, QStringLiteral("cred_snmp"), QStringLiteral("public"));
            metodo->setCurrentIndex(metodo->findData(QStringLiteral("ROUTEROS")));
            // isHidden tells whether the field itself was hidden; isVisible would also be false if
            // just a parent were not shown.
            escondida = f->editorDe(QStringLiteral("cred_snmp"))->isHidden();
            botaoSalvar(f)->click();
        });
        // This click lies closer to the corner than the offset: 50 - 75 and 10 - 27 are both
        // negative, so the position stops at 0. Net 0 stands for no net, and the key is left out
        // of the body.
        tela->novoDispositivoEm(50, 10, 0);
        QTRY_COMPARE(fx.em(SALVAR).size(), 1);
        QVERIFY(escondida);
        const QJsonObject corpo = fx.em(SALVAR).first().json();
        QVERIFY(!corpo.contains("cred_snmp"));
        QVERIFY(!corpo.contains("rede"));
        QCOMPARE(corpo.value("x").toInt(), 0);
        QCOMPARE(corpo.value("y").toInt(), 0);
    }

    void checagemDoRapido_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("erro");
        // Both fields are blank here, yet a single message is expected, so the name has to be
        // checked before the address.
        QTest::newRow("nome em branco vem primeiro") << "  " << "" << "Informe o nome.";
        // An address made of spaces counts as missing. No monitoring field is touched, so the
        // address is demanded with the form as it opens.
        QTest::newRow("monitorado sem endereço")
            << "rt" << "   " << "Informe o endereço (IP/hostname) para monitorar o dispositivo.";
    }
    void checagemDoRapido()
    {
        QFETCH(QString, nome);
        QFETCH(QString, endereco);
        QFETCH(QString, erro);
        montar(QStringLiteral("OPERADOR"), TODAS);
        QString visto;
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            digitar(f, QStringLiteral("nome"), nome);
            digitar(f, QStringLiteral("endereco"), endereco);
            // A refused save leaves the form open with its message. The test reads that message
            // and then closes the form itself, or novoDispositivoEm would not return.
            botaoSalvar(f)->click();
            visto = erroDoFormulario(f);
            f->reject();
        });
        tela->novoDispositivoEm(500, 500, 0);
        QCOMPARE(visto, erro);
        QCOMPARE(fx.em(SALVAR).size(), 0);
    }

    // Goes from the quick form to the full one and checks that the typed name, the position and
    // the net go along. No address was typed, and the full form still saves, unlike the quick one
    // in checagemDoRapido.
    void cadastroCompletoLevaOQueFoiDigitado()
    {
        montar(QStringLiteral("OPERADOR"), TODAS);
        fx.responder(QStringLiteral("POST"), SALVAR, {});
        QString titulo;
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            digitar(f, QStringLiteral("nome"), QStringLiteral("rt-norte"));
            // O link do formulário rápido: passa adiante e fecha sem mandar nada.
            for (QLabel* l : f->findChildren<QLabel*>()) {
                // Emitting the label's signal does what a click on the link would do, without
                // having to find the link's place on the screen.
                if (l->text().contains(QStringLiteral("Cadastro completo")))
                    emit l->linkActivated(QStringLiteral("#"));
            }
            // Registered from inside the first form's callback and after the link has fired, so
            // the full form must open later, once this callback has returned.
            quandoFormularioAbrir([&](FormularioGenerico* completo) {
                titulo = completo->windowTitle();
                QCOMPARE(qobject_cast<QLineEdit*>(completo->editorDe(QStringLiteral("nome")))->text(),
                         QStringLiteral("rt-norte"));
                botaoSalvar(completo)->click();
            });
        });
        tela->novoDispositivoEm(1000, 1000, 3);
        QCOMPARE(titulo, QStringLiteral("Novo dispositivo (na posição clicada)"));
        QTRY_COMPARE(fx.em(SALVAR).size(), 1);
        const QJsonObject corpo = fx.em(SALVAR).first().json();
        // The offset is applied once over both forms: 1000 - 75 = 925. The SSH port 22 below is a
        // preset that nobody typed.
        QCOMPARE(corpo.value("x").toInt(), 925);
        QCOMPARE(corpo.value("rede").toString(), QStringLiteral("3"));
        QCOMPARE(corpo.value("ssh_porta").toInt(), 22);
    }

    // Without tipos_dispositivo the call must stop at the notice. No form callback is registered,
    // so a form that did open would hold the call.
    void semTiposNadaAbre()
    {
        montar(QStringLiteral("OPERADOR"), TODAS, QJsonObject{{"snmp_versoes", opcoes({{"2c", "2c"}})}});
        QSignalSpy aviso(tela.get(), &TelaCadastros::aviso);
        tela->novoDispositivoEm(1, 1, 0);
        QCOMPARE(aviso.value(0).value(0).toString(),
                 QStringLiteral("Os tipos de dispositivo ainda não chegaram (abra o Mapa uma vez)."));
    }

    void excluirMostraAPerdaEMandaOCodigo()
    {
        montar(QStringLiteral("OPERADOR"), TODAS);
        inventario({itemInventario(5)});
        // An empty answer is enough for the loss summary: a missing counter is shown as 0, as in
        // “• 0 amostra(s) de métrica”.
        fx.responder(QStringLiteral("GET"), PERDA, {});
        fx.responder(QStringLiteral("POST"), EXCLUIR, {});
        QSignalSpy mudou(tela.get(), &TelaCadastros::cadastroMudou);
        pagina->tabelaDispositivos->selectRow(0);
        // Must exist before excluirDispositivo is called, because the confirmation box blocks that
        // call until its button is pressed. It also keeps the text of each box it answers.
        RespondedorDeCaixas caixas(QStringLiteral("Excluir"));
        pagina->excluirDispositivo();
        QTRY_COMPARE(mudou.size(), 1);
        QVERIFY(caixas.textos.value(0).contains(QStringLiteral("“d5”")));
        QVERIFY(caixas.textos.value(0).contains(QStringLiteral("• 0 amostra(s) de métrica")));
        QCOMPARE(fx.em(EXCLUIR).first().corpo, compactoJson({{"codigo", 5}}));
    }

    void estadoChegaPelaTela()
    {
        montar(QStringLiteral("OPERADOR"), TODAS);
        inventario({itemInventario(5)});
        Estado e;
        e.status = QStringLiteral("offline");
        // States are keyed by the device code as text, so “5” reaches the row with code 5. The
        // cell changes from online to offline without a new list being requested.
        tela->aplicarEstado({{QStringLiteral("5"), e}});
        QCOMPARE(pagina->tabelaDispositivos->item(0, TabelaDispositivos::ColStatus)->text(), QStringLiteral("offline"));
    }
};

QTEST_MAIN(TestePaginaDispositivos)
#include "tst_paginadispositivos.moc"
