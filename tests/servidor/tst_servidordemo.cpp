/*
 * Starts the demo server on the loopback interface and checks over real HTTP that its answers are
 * right and agree from one route to another. Two paths lead to it: pedir() sends a raw request and
 * exposes status and body, while Conectado logs a ClienteApi in and turns its signals and
 * callbacks into blocking calls that return std::optional. Each test creates its own server and
 * must get true from iniciar() before asking for anything, so edits and collections act on a fresh
 * instance. Many expectations use fixed codes of the sample site, such as device 2 or link 3, so
 * changing that data can break them.
 */
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <optional>

#include <QCryptographicHash>
#include <QTemporaryFile>

#include "janela/infoversao.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leitores.h"
#include "apoio/apoiodemo.h"
#include "servidor/servidordemo.h"

using namespace zarn;
using zarn::teste::ServidorDemo;

namespace {

// What pedir() brings back. status stays 0 when no HTTP answer arrived, so a comparison with 200
// or 401 also fails on a refused connection or a timeout. json is empty when the body is not a
// JSON object; corpo keeps the raw bytes either way.
struct Resultado {
    int status = 0;
    QJsonObject json;
    QByteArray corpo;
};

// Sends one request and blocks in a nested event loop until it finishes. Only the exact text "GET"
// reads; any other method goes out as a POST with corpo. An empty token means no Authorization
// header at all, which is how the routes open to everyone are exercised.
Resultado pedir(const QString& metodo, const QString& url, const QByteArray& corpo = {},
                const QByteArray& token = {})
{
    QNetworkAccessManager rede;
    QNetworkRequest req{QUrl(url)};
    // Bounds the wait below: after 5 s without progress the request is aborted, which also emits
    // finished and lets the loop quit. Without it a server that never answers would hang the test.
    req.setTransferTimeout(5000);
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!token.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply* resp = metodo == QLatin1String("GET") ? rede.get(req) : rede.post(req, corpo);
    QEventLoop laco;
    // Nothing returns to the event loop between sending the request and this connection, so
    // finished cannot slip by before the loop is listening.
    QObject::connect(resp, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    laco.exec();
    Resultado r;
    r.status = resp->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // readAll() drains the reply, so the bytes are stored first and the JSON is parsed from that
    // copy.
    r.corpo = resp->readAll();
    r.json = QJsonDocument::fromJson(r.corpo).object();
    // The loop has already returned, so no signal of the reply is being delivered and it can be
    // deleted directly, while its manager is still alive.
    delete resp;
    return r;
}

// Body of the login request; the client identifier is fixed, so callers vary only the user and the
// password.
QByteArray credenciais(const QString& usuario, const QString& senha)
{
    return QJsonDocument(QJsonObject{{"usuario", usuario}, {"senha", senha}, {"cliente", "cliente-cpp"}})
        .toJson(QJsonDocument::Compact);
}

// Demo no ar e um ClienteApi de verdade já dentro, como o programa fica depois do login.
struct Conectado {
    // Declared before api and therefore destroyed after it: the client goes away while the server
    // still exists.
    ServidorDemo demo;
    ClienteApi api;
    // Every text emitted by falhou since iniciar(), never cleared. pegar() and estado() compare
    // its size before and after a request to notice a failure.
    QStringList falhas;

    // To be called once, before the other methods. Port 0 lets the system choose a free port, so
    // runs side by side do not collide. The failure slot is connected before the login so that
    // failures signalled during it are recorded too.
    bool iniciar()
    {
        if (!demo.iniciar(QHostAddress::LocalHost, 0))
            return false;
        QObject::connect(&api, &ClienteApi::falhou, &api, [this](const QString& m) { falhas << m; });
        return zarn::teste::entrarNoDemo(api, demo);
    }

    // Faz o pedido e espera o sinal dele (ou uma falha); nullopt quando não veio.
    template <typename Valor, typename Sinal>
    std::optional<Valor> pegar(Sinal sinal, const std::function<void()>& pedir)
    {
        std::optional<Valor> r;
        // Only failures added from here on count. Without this mark, an entry left by an earlier
        // refused request would end the wait at once.
        const qsizetype antes = falhas.size();
        // Connected before pedir() runs, so an answer that arrived during the call itself would
        // still be caught.
        const auto conexao = QObject::connect(&api, sinal, &api, [&r](const Valor& v) { r = v; });
        pedir();
        (void)QTest::qWaitFor([&] { return r.has_value() || falhas.size() > antes; }, 5000);
        // The slot writes to the local r by reference. Left connected after a timeout, a late
        // answer would write to a variable that no longer exists, and later calls would pile up
        // slots.
        QObject::disconnect(conexao);
        return r;
    }

    // Asks the server again on each call, so calling it after an edit shows what was really
    // stored. The tests read catalogos() and prefsMapa() after a call to this one.
    std::optional<Mapa> mapa()
    {
        return pegar<Mapa>(&ClienteApi::mapaRecebido, [this] { api.buscarMapa(); });
    }

    // Keeps together the two tables that arrive in one estadoRecebido signal, so device and link
    // readings belong to the same collection.
    struct Estados {
        QHash<QString, Estado> porNo;
        QHash<int, Enlace> porEnlace;
    };
    // Same steps as pegar(), written out because that template keeps a single argument and this
    // signal carries two. It returns nullopt on a new failure or after 5 s.
    std::optional<Estados> estado()
    {
        std::optional<Estados> e;
        const qsizetype antes = falhas.size();
        const auto conexao = QObject::connect(
            &api, &ClienteApi::estadoRecebido, &api,
            [&e](const QHash<QString, Estado>& n, const QHash<int, Enlace>& l) { e = Estados{n, l}; });
        api.buscarEstado();
        (void)QTest::qWaitFor([&] { return e.has_value() || falhas.size() > antes; }, 5000);
        QObject::disconnect(conexao);
        return e;
    }

    // Rota sob "/app" como as telas a leem; nullopt quando falhou (o texto vai para erroApp).
    QString erroApp;
    // A null corpo reads the route and a non-null one sends the object, even an empty one. Failure
    // is taken from the error callback of this very call, not from falhas, so the two mechanisms
    // do not mix. A timeout also gives nullopt.
    std::optional<QJsonObject> app(const QString& rota, const QJsonObject* corpo = nullptr)
    {
        std::optional<QJsonObject> r;
        bool falhou = false;
        // Cleared on each call so that any text found afterwards belongs to this request; after a
        // timeout it stays empty.
        erroApp.clear();
        auto ok = [&r](const QJsonObject& o) { r = o; };
        auto erro = [this, &falhou](const QString& m) {
            falhou = true;
            erroApp = m;
        };
        if (corpo)
            api.enviarApp(rota, *corpo, ok, QStringLiteral("testar"), &api, erro);
        else
            api.buscarApp(rota, ok, QStringLiteral("testar"), &api, erro);
        (void)QTest::qWaitFor([&] { return r.has_value() || falhou; }, 5000);
        return r;
    }
};

// Devices and drawn objects share m.nos, but only devices appear in the state and in the
// inventory, so objects are filtered out before comparing. Keys are text, such as "21", to match
// those of porNo.
QSet<QString> chavesDeDispositivos(const Mapa& m)
{
    QSet<QString> s;
    for (const No& n : m.nos) {
        if (!n.ehObjeto)
            s.insert(n.chave);
    }
    return s;
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows with which
// the test of the same name is run. No test depends on another having run, since each one builds
// its own server.
class TstServidorDemo : public QObject {
    Q_OBJECT
private slots:
    void loginDemoEAdministradorComTodosOsModulos();
    void versaoSemToken();
    void loginTrocadoPelaLinhaDeComando();

    // O site de exemplo lido por um ClienteApi de verdade.
    void mapaTemTudoQueOMapaDesenha();
    void estadoCobreOMapaEMudaEntreColetas();
    void inventarioPainelEAlertasConcordamComOEstado();
    void seriesDoPeriodoPedido_data();
    void seriesDoPeriodoPedido();
    void posicaoSalvaVoltaNoMapa();
    void prefsSalvasSeJuntamAsAnteriores();
    void temaSobreEConsumo();

    // Edições do mapa e diálogos.
    void excluirDispositivoLevaOsEnlaces();
    void excluirObjetoLevaOsEnlaces();
    void religar_data();
    void religar();
    void enlaceNovoMonitoraUmaInterfaceListada();
    void colarCriaNovosNos();
    void aparenciaDoDispositivoComTamanhoEmTexto();
    void comandoAvancaAteOFim_data();
    void comandoAvancaAteOFim();
    void reinicioComConfirmacaoErradaRecusado();
    void avisoDeAtualizacaoDoServidor();
    void versaoAnunciadaComPacote_data();
    void versaoAnunciadaComPacote();
};

// Follows one session from start to end: refused password, login, permissions, lookup by token,
// logout and the token being refused.
void TstServidorDemo::loginDemoEAdministradorComTodosOsModulos()
{
    ServidorDemo demo;
    QVERIFY(demo.iniciar(QHostAddress::LocalHost, 0));
    const QString base = demo.servidor().base();

    QCOMPARE(pedir("POST", base + "/autenticacao.php", credenciais("demo", "errada")).status, 401);

    const Resultado r = pedir("POST", base + "/autenticacao.php", credenciais("demo", "demo"));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json.value("ok").toBool(), true);
    const QJsonObject usuario = r.json.value("usuario").toObject();
    QCOMPARE(usuario.value("usuario").toString(), QStringLiteral("demo"));
    QCOMPARE(usuario.value("permissao").toString(), QStringLiteral("ADMINISTRADOR"));
    QVERIFY(usuario.value("codigo").toInt() > 0);

    // Cada módulo com as ações que o cliente pergunta.
    const QHash<QString, QStringList> exigidas{
        {"mapa", {"ver", "editar"}},
        {"dispositivos", {"ver", "editar", "criar", "excluir"}},
        {"redes", {"editar"}},
        {"hierarquia", {"ver", "editar", "criar", "excluir"}},
        {"usuarios", {"ver"}},
        {"configuracoes", {"ver", "editar"}},
        {"emails", {"ver", "editar"}},
        {"whatsapp", {"ver", "editar", "criar", "excluir"}},
        {"servidor", {"ver"}},
    };
    const QJsonObject permissoes = usuario.value("permissoes").toObject();
    for (auto it = exigidas.cbegin(); it != exigidas.cend(); ++it) {
        // A module absent from the answer yields an empty list, so it fails on its first required
        // action instead of being skipped. Extra actions are accepted. The conversion to
        // QVariantList lets contains() compare with a QString.
        const QVariantList acoes = permissoes.value(it.key()).toArray().toVariantList();
        for (const QString& acao : it.value())
            QVERIFY2(acoes.contains(acao), qPrintable(it.key() + '/' + acao));
    }

    const QByteArray token = r.json.value("token").toString().toUtf8();
    // The session route has to return the same user object as the login, permissions included,
    // because the whole object is compared.
    QCOMPARE(pedir("GET", base + "/sessao.php", {}, token).json.value("usuario").toObject(), usuario);
    QCOMPARE(pedir("POST", base + "/app/logout.php", "{}", token).status, 200);
    // The same token that worked two lines above must be refused once logout has gone through.
    QCOMPARE(pedir("GET", base + "/sessao.php", {}, token).status, 401);
}

// Compares the whole object, so an extra or absent field fails as well as a wrong value; key order
// does not matter. downloads is empty here because no package was given to the server.
void TstServidorDemo::versaoSemToken()
{
    ServidorDemo demo;
    QVERIFY(demo.iniciar(QHostAddress::LocalHost, 0));
    const Resultado r = pedir("GET", demo.servidor().base() + "/versao.php");
    QCOMPARE(r.status, 200);
    const QJsonObject esperado = QJsonDocument::fromJson(
        R"({"ok":true,"servidor":{"versao":"2026.1.15"},"apps":{"versao":"1.0.12","minima":"1.0.0","downloads":{}}})")
                                     .object();
    QCOMPARE(r.json, esperado);
}

// The login is replaced before the server starts. The answer must also carry the new user name, so
// accepting the password while still reporting "demo" would fail.
void TstServidorDemo::loginTrocadoPelaLinhaDeComando()
{
    ServidorDemo demo;
    demo.definirLogin("operador", "outra");
    QVERIFY(demo.iniciar(QHostAddress::LocalHost, 0));
    const Resultado r = pedir("POST", demo.servidor().base() + "/autenticacao.php",
                              credenciais("operador", "outra"));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json.value("usuario").toObject().value("usuario").toString(), QStringLiteral("operador"));
    // O login padrão não pode continuar valendo ao lado do novo.
    QCOMPARE(pedir("POST", demo.servidor().base() + "/autenticacao.php", credenciais("demo", "demo")).status,
             401);
}

// Checks coverage rather than exact content. It collects the variants found in the map into sets,
// requires each listed one to appear, and then checks that references between networks, nodes,
// links and rooms resolve.
void TstServidorDemo::mapaTemTudoQueOMapaDesenha()
{
    Conectado c;
    QVERIFY(c.iniciar());
    const auto m = c.mapa();
    QVERIFY2(m, qPrintable(c.falhas.join('\n')));

    // Redes de glifos e cores diferentes, ligadas entre si.
    QVERIFY(m->redes.size() >= 4);
    QSet<QString> glifos;
    QSet<QRgb> cores;
    QSet<int> redes;
    for (const Rede& r : m->redes) {
        glifos.insert(r.glifo);
        // An invalid colour means none was set; inserting its rgb() would count black as one more
        // colour in use.
        if (r.cor.isValid())
            cores.insert(r.cor.rgb());
        redes.insert(r.codigo);
        QVERIFY(r.temPosicao);
    }
    for (const char* g : {"GLOBO", "SWITCH", "ANEL", "WIFI", "MALHA"})
        QVERIFY2(glifos.contains(QLatin1String(g)), g);
    QVERIFY(cores.size() >= 3);
    QVERIFY(m->redeConexoes.size() >= 3);
    // Both ends must be networks listed in this same map, and a network may not be connected to
    // itself.
    for (const RedeConexao& rc : m->redeConexoes)
        QVERIFY(redes.contains(rc.origem) && redes.contains(rc.destino) && rc.origem != rc.destino);

    // Dispositivos em toda rede e alguns sem rede; objetos de toda forma.
    int dispositivos = 0;
    QHash<int, int> porRede;
    QSet<QString> formas, posicoesIcone, tiposDispositivo, imagens;
    bool soImagem = false, semPosicao = false;
    for (const No& n : m->nos) {
        // Compares addresses, not contents. If two nodes shared a key, the lookup could return
        // only one of them, and the check would fail on the other.
        QCOMPARE(m->no(n.chave), &n); // chave única e indexada
        // Empty names are left out because the set is later required to fit inside the image
        // catalogue, which would then need an entry for "no image".
        if (!n.imagem.isEmpty())
            imagens.insert(n.imagem);
        if (n.ehObjeto) {
            formas.insert(n.forma);
            continue;
        }
        ++dispositivos;
        // Network 0 stands for devices outside any network; it is counted like the others and
        // accepted by the next check.
        ++porRede[n.rede];
        QVERIFY(n.rede == 0 || redes.contains(n.rede));
        posicoesIcone.insert(n.imagem_pos);
        tiposDispositivo.insert(n.tipo);
        soImagem |= n.so_imagem;
        semPosicao |= !n.temPosicao;
    }
    QVERIFY(dispositivos >= 12);
    // value() returns 0 for a network that never entered the table, so a network without devices
    // fails here and in the loop below rather than passing unseen.
    QVERIFY(porRede.value(0) >= 2);
    for (int r : std::as_const(redes))
        QVERIFY(porRede.value(r) >= 2);
    for (const char* f : {"RETANGULO", "QUADRADO", "CARTAO", "CIRCULO", "OVAL", "NUVEM"})
        QVERIFY2(formas.contains(QLatin1String(f)), f);
    for (const char* p : {"ESQ", "DIR", "CIMA", "BAIXO", "NENHUM"})
        QVERIFY2(posicoesIcone.contains(QLatin1String(p)), p);
    QVERIFY(soImagem);
    QVERIFY(semPosicao); // quem põe no lugar é o cliente

    // Enlaces de todo tipo que o mapa desenha, com as pontas na mesma rede.
    QSet<QString> tipos;
    bool comInterface = false, corPropria = false, radioMonitorado = false;
    for (const Enlace& e : m->enlaces) {
        // Link ends hold node keys: "2" is a device and "obj:1" an object. no() returns null for
        // an unknown key, so the check on both pointers catches links to nowhere before they are
        // dereferenced.
        const No* a = m->no(e.origem);
        const No* b = m->no(e.destino);
        QVERIFY2(a && b, qPrintable(QString::number(e.codigo)));
        QCOMPARE(a->rede, b->rede);
        tipos.insert(e.tipo);
        corPropria |= e.cor.isValid();
        // Type and colour are collected for every link, but the interface fields only have meaning
        // on a monitored one.
        if (!e.monitorar)
            continue;
        // The interface owner comes as a number while nodes are indexed by text, hence the
        // conversion. The owner must be one of the two ends: link 3 joins 2 and 3 and is measured
        // on device 2.
        const No* dono = m->no(QString::number(e.if_dispositivo));
        QVERIFY(!e.if_nome.isEmpty() && !e.if_indice.isEmpty());
        QVERIFY(dono == a || dono == b);
        comInterface = true;
        radioMonitorado |= e.tipo == QLatin1String("PTP");
    }
    for (const char* t : {"PTP", "CABO", "CABO_100M", "FIBRA", "VPN", "WIFI", "PTMP", "TRUNK"})
        QVERIFY2(tipos.contains(QLatin1String(t)), t);
    QVERIFY(tipos.size() > 8); // mais um fora da tabela, que vira linha simples
    QVERIFY(comInterface && corPropria && radioMonitorado);

    QVERIFY(m->salas.size() >= 3);
    for (const Sala& s : m->salas) {
        // Recounts the room from the nodes, adding 1 for each device placed in it. Objects in the
        // room do not count towards s.dispositivos.
        int n = 0;
        for (const No& no : m->nos)
            n += !no.ehObjeto && no.sala == s.codigo;
        QCOMPARE(s.dispositivos, n);
    }
    QVERIFY(m->criar && m->excluir && m->criar_objeto);
    QVERIFY(!m->protegidos.isEmpty() && !m->proprios.isEmpty() && !m->objetos_proprios.isEmpty());

    // Os catálogos cobrem o que o próprio mapa usa.
    const Catalogos& cat = c.api.catalogos();
    // Reduces a catalogue to the second element of each pair, which is the value stored in the
    // map. QSet::contains() with a set is a subset test: the catalogue may offer more than the map
    // uses, but a value in use without an entry fails.
    auto valores = [](const QList<std::pair<QString, QString>>& lista) {
        QSet<QString> s;
        for (const auto& p : lista)
            s.insert(p.second);
        return s;
    };
    QVERIFY(valores(cat.tipos_enlace).contains(tipos));
    QVERIFY(valores(cat.formas_objeto).contains(formas));
    QVERIFY(valores(cat.tipos_dispositivo).contains(tiposDispositivo));
    posicoesIcone.remove(QString()); // vazio é o padrão, à esquerda
    QVERIFY(valores(cat.posicoes_imagem).contains(posicoesIcone));
    QVERIFY(valores(cat.imagens).contains(imagens));
    QVERIFY(valores(cat.glifos_rede).contains(glifos));
    QVERIFY(valores(cat.glifos_rede).contains(QStringLiteral("NENHUM")));
    QVERIFY(valores(cat.tipos_enlace_rede).contains(QStringLiteral("FIBRA")));
    QVERIFY(!cat.metodos_monitoramento.isEmpty() && valores(cat.snmp_versoes).contains(QStringLiteral("2c")));
    QCOMPARE(cat.cores_mapa.size(), 10);
    QVERIFY(c.api.prefsMapa().animacao);
}

// Treats each call to estado() as one collection. The first is checked against the map, the second
// must differ from it, and forty more have to show some device changing status.
void TstServidorDemo::estadoCobreOMapaEMudaEntreColetas()
{
    Conectado c;
    QVERIFY(c.iniciar());
    const auto m = c.mapa();
    QVERIFY(m);
    const auto e1 = c.estado();
    const auto e2 = c.estado();
    QVERIFY(e1 && e2);

    // As chaves do estado são as dos dispositivos do mapa; enlaces, os monitorados.
    const QList<QString> chaves = e1->porNo.keys();
    QCOMPARE(QSet<QString>(chaves.cbegin(), chaves.cend()), chavesDeDispositivos(*m));
    QSet<int> monitorados;
    for (const Enlace& e : m->enlaces) {
        if (e.monitorar)
            monitorados.insert(e.codigo);
    }
    // Equality of sets works in both directions: a monitored link without a reading fails, and so
    // does a reading for a link that is not monitored.
    const QList<int> codigos = e1->porEnlace.keys();
    QCOMPARE(QSet<int>(codigos.cbegin(), codigos.cend()), monitorados);

    QSet<QString> status;
    for (const Estado& e : e1->porNo) {
        status.insert(e.status);
        if (e.status == QLatin1String("online")) {
            QVERIFY(e.cpu >= 0 && e.cpu <= 100 && e.memoria >= 0 && e.memoria <= 100);
            QVERIFY(e.latencia >= 0 && e.idade_seg >= 0);
        } else {
            // -1 marks the absence of a measurement. Any status other than "online" must carry it,
            // the empty status included, so no old latency is shown for a device that is not
            // answering.
            QCOMPARE(e.latencia, -1.0);
        }
    }
    // The empty text is a status of its own and must occur beside the three named ones.
    QVERIFY(status.contains(QString()));
    for (const char* s : {"online", "offline", "sem_dado"})
        QVERIFY2(status.contains(QLatin1String(s)), s);

    bool aguardando = false, emMbps = false;
    for (const Enlace& e : e1->porEnlace) {
        // Negative rates in both directions mark a monitored link without a reading yet. The next
        // line asks for at least one link above 1 Mbps in and 0.1 Mbps out, and no rate may pass
        // 10 Gbps.
        aguardando |= e.entrada_bps < 0 && e.saida_bps < 0;
        emMbps |= e.entrada_bps > 1e6 && e.saida_bps > 1e5;
        QVERIFY(e.entrada_bps <= 1e10 && e.saida_bps <= 1e10);
    }
    QVERIFY(aguardando && emMbps);

    // Duas coletas seguidas já diferem.
    bool mudou = false;
    for (auto it = e1->porNo.cbegin(); it != e1->porNo.cend(); ++it)
        mudou |= e2->porNo.value(it.key()).cpu != it.value().cpu;
    for (auto it = e1->porEnlace.cbegin(); it != e1->porEnlace.cend(); ++it)
        mudou |= e2->porEnlace.value(it.key()).entrada_bps != it.value().entrada_bps;
    QVERIFY(mudou);

    // Os instáveis caem e voltam ao longo das coletas.
    QHash<QString, QSet<QString>> vistos;
    // Gathers the distinct statuses seen for each device. A set such as {online, offline} has size
    // 2 and adds 1 to oscilantes, while {online} adds nothing.
    for (int i = 0; i < 40; ++i) {
        const auto e = c.estado();
        QVERIFY(e);
        for (auto it = e->porNo.cbegin(); it != e->porNo.cend(); ++it)
            vistos[it.key()].insert(it.value().status);
    }
    int oscilantes = 0;
    for (const auto& s : std::as_const(vistos))
        oscilantes += s.size() > 1;
    QVERIFY(oscilantes >= 1);
}

// Compares the inventory with the map field by field, then the panel with the alerts, so that the
// different screens cannot contradict each other about the same device.
void TstServidorDemo::inventarioPainelEAlertasConcordamComOEstado()
{
    Conectado c;
    QVERIFY(c.iniciar());
    const auto m = c.mapa();
    QVERIFY(m);
    const auto semSegredos = c.pegar<QList<DispositivoCadastro>>(&ClienteApi::inventarioRecebido,
                                                                 [&c] { c.api.buscarInventario(false); });
    QVERIFY(semSegredos);
    // Equal sizes, together with the lookup of each record in the map below, tie the two lists to
    // the same devices.
    QCOMPARE(QSet<QString>(chavesDeDispositivos(*m)).size(), semSegredos->size());
    for (const DispositivoCadastro& d : *semSegredos) {
        const No* no = m->no(QString::number(d.codigo));
        QVERIFY(no && !no->ehObjeto);
        QCOMPARE(d.nome, no->nome);
        QCOMPARE(d.rede.codigo, no->rede);
        QCOMPARE(d.sala.codigo, no->sala);
        // Code 0 means the device has no network, so a name is required only above it.
        if (d.rede.codigo > 0)
            QVERIFY(!d.rede.nome.isEmpty());
        QVERIFY(!d.tipo_rotulo.isEmpty() && !d.descricao.isEmpty() && !d.coleta.metodo.isEmpty());
        QVERIFY(d.coleta.intervalo_seg > 0);
        // When secrets are not requested, the three credential fields have to come back empty on
        // every device, not just on some.
        QVERIFY(d.credenciais.usuario.isEmpty() && d.credenciais.senha.isEmpty() &&
                d.credenciais.comunidade_snmp.isEmpty());
    }
    const auto comSegredos = c.pegar<QList<DispositivoCadastro>>(&ClienteApi::inventarioRecebido,
                                                                 [&c] { c.api.buscarInventario(true); });
    QVERIFY(comSegredos);
    // One password is enough here, since devices without one are allowed even when secrets are
    // requested.
    bool algumaSenha = false;
    for (const DispositivoCadastro& d : *comSegredos)
        algumaSenha |= !d.credenciais.senha.isEmpty();
    QVERIFY(algumaSenha);

    // Painel e alertas leem o mesmo estado (nenhuma coleta entre eles).
    const auto painel = c.pegar<QList<ItemPainel>>(&ClienteApi::painelRecebido, [&c] { c.api.buscarPainel(); });
    const auto alertas = c.pegar<QList<Alerta>>(&ClienteApi::alertasRecebidos, [&c] { c.api.buscarAlertas(); });
    QVERIFY(painel && alertas);
    QCOMPARE(painel->size(), semSegredos->size());
    QSet<int> foraDoAr, criticos;
    for (const ItemPainel& i : *painel) {
        QVERIFY(!i.tipo_rotulo.isEmpty() && !i.endereco.isEmpty());
        if (i.status == QLatin1String("offline"))
            foraDoAr.insert(i.codigo);
    }
    bool nuncaColetado = false;
    for (const Alerta& a : *alertas) {
        QVERIFY(!a.dispositivo.isEmpty() && !a.mensagem.isEmpty() && !a.local.isEmpty());
        if (a.severidade == QLatin1String("critico"))
            criticos.insert(a.dispositivo_codigo);
        nuncaColetado |= a.quando == QLatin1String("nunca coletado");
    }
    QVERIFY(!foraDoAr.isEmpty());
    // Both directions matter: an offline device without a critical alert fails, and so does a
    // critical alert for a device that is up. A state request between the two reads could flip an
    // unstable device and break the equality.
    QCOMPARE(criticos, foraDoAr);
    QVERIFY(nuncaColetado);
}

// Covers three outcomes. Devices 1, 3 and 17 have data, 21 and 16 are on the map but have no
// points, and 999 is not on the map. Periods are in hours, so 7 days is 168.
void TstServidorDemo::seriesDoPeriodoPedido_data()
{
    QTest::addColumn<int>("dispositivo");
    QTest::addColumn<int>("horas");
    QTest::addColumn<bool>("comDados");
    QTest::newRow("roteador, 1 h") << 1 << 1 << true;
    QTest::newRow("servidor, 24 h") << 3 << 24 << true;
    QTest::newRow("campus, 7 dias") << 17 << 168 << true;
    QTest::newRow("ainda sem coleta") << 21 << 24 << false;
    QTest::newRow("não monitorado") << 16 << 6 << false;
    QTest::newRow("código que não existe") << 999 << 24 << false;
}

void TstServidorDemo::seriesDoPeriodoPedido()
{
    QFETCH(int, dispositivo);
    QFETCH(int, horas);
    QFETCH(bool, comDados);
    Conectado c;
    QVERIFY(c.iniciar());
    const auto m = c.mapa();
    QVERIFY(m);
    const auto s = c.pegar<SeriesDispositivo>(&ClienteApi::seriesRecebidas,
                                              [&] { c.api.buscarSeries(dispositivo, horas); });
    const No* no = m->no(QString::number(dispositivo));
    // An unknown device must be reported as a failure, and just once. The count also tells a
    // refusal from a timeout, which would leave falhas empty.
    if (!no) {
        QVERIFY(!s);
        QCOMPARE(c.falhas.size(), 1);
        return;
    }
    QVERIFY(s);
    QCOMPARE(s->dispositivo, dispositivo);
    QCOMPARE(s->horas, horas);
    QCOMPARE(s->nome, no->nome);
    for (const SerieMetrica* serie : {&s->cpu, &s->memoria, &s->trafegoEntrada, &s->trafegoSaida}) {
        // A known device without readings still gets an answer, with its name and period, but all
        // four series are empty.
        if (!comDados) {
            QVERIFY(serie->valores.isEmpty());
            continue;
        }
        QVERIFY2(serie->valores.size() >= 50, qPrintable(serie->chave));
        // The four series must have the same number of points as the CPU one.
        QCOMPARE(serie->valores.size(), s->cpu.valores.size());
        // brutos may exceed the number of points, as when several samples are condensed into one,
        // but it can never be smaller.
        QVERIFY(serie->brutos >= serie->valores.size());
        QVERIFY(!serie->inicio.isEmpty() && serie->inicio < serie->fim);
        for (qsizetype i = 1; i < serie->tempos.size(); ++i)
            QVERIFY(serie->tempos.at(i) > serie->tempos.at(i - 1));
        const double vao = serie->tempos.last() - serie->tempos.first();
        // Times are in seconds and must fill at least 95% of the period without going past it. For
        // 24 h the span has to lie between 82080 and 86400.
        QVERIFY(vao >= horas * 3600 * 0.95 && vao <= horas * 3600);
        // The list holds pointers to the members of s, so comparing addresses identifies the
        // series. CPU and memory are limited to 100, whereas traffic only has to be non-negative.
        const bool percentual = serie == &s->cpu || serie == &s->memoria;
        for (double v : serie->valores)
            QVERIFY(v >= 0 && (!percentual || v <= 100));
        // Rules out a flat line near zero, which would satisfy every range check above.
        QVERIFY(serie->maximo() > (percentual ? 1 : 1e5));
    }
}

// Sends five writes in a row without waiting in between, then compares the count of accepted ones
// and the stored positions.
void TstServidorDemo::posicaoSalvaVoltaNoMapa()
{
    Conectado c;
    QVERIFY(c.iniciar());
    // Created before the first write so that no answer goes uncounted.
    QSignalSpy gravou(&c.api, &ClienteApi::gravou);
    c.api.salvarPosicao(21, false, 640, 410); // estava sem posição
    // The second argument says whether the code belongs to an object, so this moves object 3 and
    // not device 3.
    c.api.salvarPosicao(3, true, 100, 90);
    c.api.salvarPosicaoRede(4, 900, 500);
    c.api.salvarPosicao(999, false, 10, 10);
    c.api.salvarPosicaoRede(4, 25000, 0); // fora do mapa: recusado
    // Waits for all five answers, refusals included; counting earlier could miss an acceptance
    // still on its way.
    QTRY_COMPARE_WITH_TIMEOUT(gravou.size(), 5, 5000);
    int aceitos = 0;
    for (const auto& sinal : gravou)
        aceitos += sinal.at(0).toBool();
    // Accepted are device 21, object 3 and network 4. Device 999 does not exist, and x = 25000 is
    // outside the limits.
    QCOMPARE(aceitos, 3);

    const auto m = c.mapa();
    QVERIFY(m);
    const No* dispositivo = m->no(QStringLiteral("21"));
    QVERIFY(dispositivo && dispositivo->temPosicao);
    QCOMPARE(dispositivo->x, 640.0);
    QCOMPARE(dispositivo->y, 410.0);
    const No* objeto = nullptr;
    for (const No& n : m->nos) {
        // A device may carry the same number as an object, so the code alone is not enough to
        // identify the node.
        if (n.ehObjeto && n.codigo == 3)
            objeto = &n;
    }
    QVERIFY(objeto);
    QCOMPARE(objeto->x, 100.0);
    QCOMPARE(objeto->y, 90.0);
    bool achou = false;
    for (const Rede& r : m->redes) {
        if (r.codigo != 4)
            continue;
        achou = true;
        // Network 4 received two writes; finding 900 and 500 shows that the refused one did not
        // overwrite the accepted one.
        QCOMPARE(r.x, 900.0);
        QCOMPARE(r.y, 500.0);
    }
    QVERIFY(achou);
}

// Each save sends only some of the fields, and the answer must bring the complete preferences with
// the others unchanged.
void TstServidorDemo::prefsSalvasSeJuntamAsAnteriores()
{
    Conectado c;
    QVERIFY(c.iniciar());
    QVERIFY(c.mapa());
    // Copied by value, since the preferences held by the client change with the saves that follow.
    const PrefsMapa antes = c.api.prefsMapa();
    // The grid has to start on, otherwise switching it off below would prove nothing.
    QVERIFY(antes.grade);

    const auto p1 = c.pegar<PrefsMapa>(&ClienteApi::prefsMapaSalvas, [&c] {
        // The switch travels as the text "SIM" or "NAO" and is read back as a bool.
        c.api.salvarPrefsMapa(QJsonObject{{"grade", "NAO"}, {"intensidade", 80}});
    });
    QVERIFY(p1);
    QCOMPARE(p1->grade, false);
    QCOMPARE(p1->intensidade, 80);
    QCOMPARE(p1->animacao, antes.animacao);
    QCOMPARE(p1->velocidade, antes.velocidade);
    QCOMPARE(p1->banda_cheia, antes.banda_cheia);

    const auto p2 = c.pegar<PrefsMapa>(&ClienteApi::prefsMapaSalvas, [&c] {
        c.api.salvarPrefsMapa(QJsonObject{{"fundo", "#0b1220"}});
    });
    QVERIFY(p2);
    QCOMPARE(p2->grade, false); // o que foi salvo antes continua
    QCOMPARE(p2->fundo, QStringLiteral("#0b1220"));

    // Valor fora da faixa: recusado inteiro, nada muda.
    const auto p3 = c.pegar<PrefsMapa>(&ClienteApi::prefsMapaSalvas, [&c] {
        // velocidade is out of range but grade is valid. If the server applied the good fields one
        // by one, grade would turn true and the comparison further down would fail.
        c.api.salvarPrefsMapa(QJsonObject{{"velocidade", 150}, {"grade", "SIM"}});
    });
    QVERIFY(!p3);
    QVERIFY(c.mapa());
    QCOMPARE(c.api.prefsMapa().velocidade, antes.velocidade);
    QCOMPARE(c.api.prefsMapa().grade, false);
    QCOMPARE(c.api.prefsMapa().fundo, QStringLiteral("#0b1220"));
    QCOMPARE(c.api.prefsMapa().intensidade, 80);
}

void TstServidorDemo::temaSobreEConsumo()
{
    Conectado c;
    QVERIFY(c.iniciar());

    // A failed read gives an empty string, which matches no theme name, so the comparison that
    // uses it fails without a separate check.
    auto tema = [&c] {
        const auto r = c.app(QStringLiteral("/tema.php"));
        return r ? r->value("tema").toString() : QString();
    };
    QCOMPARE(tema(), QStringLiteral("escuro"));
    const QJsonObject claro{{"tema", "claro"}};
    QVERIFY(c.app(QStringLiteral("/tema.php"), &claro));
    QCOMPARE(tema(), QStringLiteral("claro"));
    const QJsonObject roxo{{"tema", "roxo"}};
    // A theme the server does not know is refused, and the one saved before must remain.
    QVERIFY(!c.app(QStringLiteral("/tema.php"), &roxo));
    QCOMPARE(tema(), QStringLiteral("claro"));

    std::optional<QJsonObject> sobre;
    c.api.buscarSobre([&sobre](const QJsonObject& o) { sobre = o; }, &c.api);
    QTRY_VERIFY_WITH_TIMEOUT(sobre.has_value(), 5000);
    const QJsonObject dados = sobre->value("sobre").toObject();
    for (const char* k : {"produto", "versao", "desenvolvedor", "empresa", "direitos", "licenca", "email"})
        QVERIFY2(!dados.value(QLatin1String(k)).toString().isEmpty(), k);

    // Consumo de 8 h de um rádio monitorado: amostras de minuto em Mbps.
    const auto m = c.mapa();
    QVERIFY(m);
    // 0 means not found, and the check after the loop relies on real codes being positive. When
    // several links match, the last one is kept.
    int radio = 0, naoMonitorado = 0;
    for (const Enlace& e : m->enlaces) {
        if (e.monitorar && e.tipo == QLatin1String("PTP"))
            radio = e.codigo;
        if (!e.monitorar)
            naoMonitorado = e.codigo;
    }
    QVERIFY(radio > 0 && naoMonitorado > 0);
    const auto r = c.app(QStringLiteral("/consumo_dados.php?conexao=%1&horas=8").arg(radio));
    QVERIFY(r);
    const QJsonObject series = r->value("series").toObject();
    const SerieMetrica entrada = lerSerieDePontos(series.value("entrada").toArray(), QStringLiteral("ENTRADA"));
    const SerieMetrica saida = lerSerieDePontos(series.value("saida").toArray(), QStringLiteral("SAIDA"));
    QVERIFY(entrada.valores.size() >= 90);
    QCOMPARE(saida.valores.size(), entrada.valores.size());
    // Here the last time itself is checked, not a difference: it must be between 25200 and 28800
    // s, so times count from around the start of the 8 h period.
    QVERIFY(entrada.tempos.last() >= 7 * 3600 && entrada.tempos.last() <= 8 * 3600);
    for (double v : entrada.valores)
        QVERIFY(v > 1e6);
    // For raw data the summary has to announce as many samples as there are points in the series.
    QCOMPARE(r->value("resumo").toObject().value("amostras").toInt(), int(entrada.valores.size()));
    QCOMPARE(r->value("bucket").toString(), QStringLiteral("raw"));

    const auto mes = c.app(QStringLiteral("/consumo_dados.php?conexao=%1&horas=720").arg(radio));
    QVERIFY(mes);
    QCOMPARE(mes->value("bucket").toString(), QStringLiteral("hora"));
    const qsizetype pontosMes = mes->value("series").toObject().value("entrada").toArray().size();
    // 720 h in hourly points is about 720. The upper limit of 721 leaves room for a point at both
    // edges of the period, and the lower one tolerates a few absent hours.
    QVERIFY(pontosMes >= 700 && pontosMes <= 721);

    // An existing link that is not monitored gives a successful answer with an empty series,
    // whereas the unknown link 999 below must fail.
    const auto vazio = c.app(QStringLiteral("/consumo_dados.php?conexao=%1&horas=8").arg(naoMonitorado));
    QVERIFY(vazio);
    QVERIFY(vazio->value("series").toObject().value("entrada").toArray().isEmpty());
    QVERIFY(!c.app(QStringLiteral("/consumo_dados.php?conexao=999&horas=8")));
}

namespace {

// Returns a pointer into m, or null when the code is absent. The map has to outlive the pointer,
// which is why callers keep it in a local.
const Enlace* enlacePorCodigo(const Mapa& m, int codigo)
{
    for (const Enlace& e : m.enlaces) {
        if (e.codigo == codigo)
            return &e;
    }
    return nullptr;
}

// Objects and devices are numbered separately, so the ehObjeto test is needed: object 1 and device
// 1 both exist. The pointer is valid only as long as m.
const No* objetoPorCodigo(const Mapa& m, int id)
{
    for (const No& n : m.nos) {
        if (n.ehObjeto && n.codigo == id)
            return &n;
    }
    return nullptr;
}

// Resultado de uma gravação nomeada: o retorno de sucesso ou o texto do erro.
struct Gravacao {
    // The flags are never reset. Each write needs its own Gravacao, because on a second use
    // esperar() would return at once with the old outcome.
    bool terminou = false;
    bool ok = false;
    QString erro;
    // The callbacks hold this, so the object must stay where it is, neither copied nor destroyed,
    // until the answer arrives.
    RetornoApi retorno(const QObject* contexto)
    {
        return RetornoApi{contexto,
                          [this] {
                              terminou = true;
                              ok = true;
                          },
                          [this](const QString& m) {
                              // terminou is set on both outcomes but ok only on success, so a
                              // finished write with ok still false is a refusal, with its reason
                              // in erro.
                              terminou = true;
                              erro = m;
                          }};
    }
    // False means that 5 s passed without an answer. Check it before ok, otherwise a timeout would
    // look like a refusal.
    bool esperar() { return QTest::qWaitFor([this] { return terminou; }, 5000); }
};

} // namespace

// Counts the links of device 2 first, checks that the loss route announces the same number, then
// deletes the device and checks the map and the state again.
void TstServidorDemo::excluirDispositivoLevaOsEnlaces()
{
    Conectado c;
    QVERIFY(c.iniciar());
    const auto antes = c.mapa();
    QVERIFY(antes);
    int enlacesDele = 0;
    // The comparison yields 0 or 1, so a link is counted once even if both ends named the device.
    for (const Enlace& e : antes->enlaces)
        enlacesDele += e.origem == QLatin1String("2") || e.destino == QLatin1String("2");
    QVERIFY(enlacesDele >= 2);

    // A perda anunciada confere com o mapa; há histórico de métrica e de consumo.
    const auto perda = c.app(QStringLiteral("/dispositivo_perda.php?codigo=2"));
    QVERIFY(perda);
    const QJsonObject p = perda->value("perda").toObject();
    QCOMPARE(p.value("enlaces").toInt(), enlacesDele);
    QVERIFY(p.value("metricas").toInt() > 0);
    QVERIFY(p.value("consumo").toInt() > 0);

    const QJsonObject corpo{{"codigo", 2}};
    QVERIFY(c.app(QStringLiteral("/dispositivo_excluir.php"), &corpo));
    const auto depois = c.mapa();
    QVERIFY(depois);
    QVERIFY(!depois->no(QStringLiteral("2")));
    // The total must drop by exactly the links of the device, so losing an unrelated link fails as
    // well.
    QCOMPARE(depois->enlaces.size(), antes->enlaces.size() - enlacesDele);
    for (const Enlace& e : depois->enlaces)
        QVERIFY(e.origem != QLatin1String("2") && e.destino != QLatin1String("2"));
    const auto estado = c.estado();
    QVERIFY(estado);
    QVERIFY(!estado->porNo.contains(QStringLiteral("2")));
    // The state has to forget the device together with the map; the sizes would differ if either
    // still listed it.
    QCOMPARE(estado->porNo.size(), chavesDeDispositivos(*depois).size());

    // De novo: já não existe.
    QVERIFY(!c.app(QStringLiteral("/dispositivo_excluir.php"), &corpo));
    QVERIFY(!c.app(QStringLiteral("/dispositivo_perda.php?codigo=2")));
}

void TstServidorDemo::excluirObjetoLevaOsEnlaces()
{
    Conectado c;
    QVERIFY(c.iniciar());
    const auto antes = c.mapa();
    QVERIFY(antes);
    int enlacesDele = 0;
    for (const Enlace& e : antes->enlaces)
        enlacesDele += e.origem == QLatin1String("obj:1") || e.destino == QLatin1String("obj:1");
    QVERIFY(enlacesDele >= 1);

    // The route takes the plain number 1, while links refer to the same object as "obj:1".
    const QJsonObject corpo{{"codigo", 1}};
    QVERIFY(c.app(QStringLiteral("/objeto_excluir.php"), &corpo));
    const auto depois = c.mapa();
    QVERIFY(depois);
    QVERIFY(!objetoPorCodigo(*depois, 1));
    QCOMPARE(depois->enlaces.size(), antes->enlaces.size() - enlacesDele);
    // Deleting the same object twice is an error, not a silent success.
    QVERIFY(!c.app(QStringLiteral("/objeto_excluir.php"), &corpo));
}

void TstServidorDemo::religar_data()
{
    // qual names the end to move, and novoObjeto tells whether novo is the code of an object or of
    // a device. In the first row, link 3 goes from 2 → 3 to 2 → 5.
    QTest::addColumn<QString>("qual");
    QTest::addColumn<bool>("novoObjeto");
    QTest::addColumn<int>("novo");
    QTest::addColumn<QString>("origem"); // esperadas depois; vazias quando recusado
    QTest::addColumn<QString>("destino");

    // Enlace 3: sw-core-01 (2, dono da interface monitorada) → srv-monitor (3).
    QTest::newRow("destino por outro dispositivo") << "destino" << false << 5 << "2" << "5";
    QTest::newRow("destino por um objeto") << "destino" << true << 1 << "2" << "obj:1";
    QTest::newRow("dono da interface não sai") << "origem" << false << 5 << "" << "";
    // Device 2 is already the origin of link 3, so accepting this would join it to itself.
    QTest::newRow("a ponta que fica") << "destino" << false << 2 << "" << "";
    QTest::newRow("fora do mapa") << "destino" << false << 999 << "" << "";
}

void TstServidorDemo::religar()
{
    QFETCH(QString, qual);
    QFETCH(bool, novoObjeto);
    QFETCH(int, novo);
    QFETCH(QString, origem);
    QFETCH(QString, destino);
    Conectado c;
    QVERIFY(c.iniciar());
    // Set up before the request, because the signal must come exactly once on success and not at
    // all on a refusal.
    QSignalSpy religado(&c.api, &ClienteApi::enlaceReligado);
    Gravacao g;
    c.api.religarEnlace(3, qual, novoObjeto, novo, g.retorno(&c.api));
    QVERIFY(g.esperar());
    // Read in both cases: a refusal is complete only if the stored link still has its old ends, 2
    // and 3.
    const auto m = c.mapa();
    QVERIFY(m);
    const Enlace* e = enlacePorCodigo(*m, 3);
    QVERIFY(e);
    if (origem.isEmpty()) {
        QVERIFY(!g.ok);
        QVERIFY(!g.erro.isEmpty());
        QVERIFY(religado.isEmpty());
        QCOMPARE(e->origem, QStringLiteral("2"));
        QCOMPARE(e->destino, QStringLiteral("3"));
        return;
    }
    QVERIFY2(g.ok, qPrintable(g.erro));
    QCOMPARE(religado.size(), 1);
    QCOMPARE(religado.first().at(0).toInt(), 3);
    QVERIFY(religado.first().at(1).toInt() > 0); // o histórico do enlace monitorado fica
    QCOMPARE(e->origem, origem);
    QCOMPARE(e->destino, destino);
    // Moving the far end must not touch the monitoring: the link stays monitored on the same
    // interface of device 2.
    QVERIFY(e->monitorar);
    QCOMPARE(e->if_nome, QStringLiteral("ether5"));
    // O consumo continua respondendo pelo mesmo enlace.
    QVERIFY(c.app(QStringLiteral("/consumo_dados.php?conexao=3&horas=8")));
}

// Lists the interfaces of device 2, creates a link monitored on one of them, and then repeats the
// request with an index that is not in the list.
void TstServidorDemo::enlaceNovoMonitoraUmaInterfaceListada()
{
    Conectado c;
    QVERIFY(c.iniciar());
    const auto interfaces = c.app(QStringLiteral("/interfaces_ao_vivo.php?dispositivo=2"));
    QVERIFY(interfaces);
    QString nome7;
    bool temMonitorada = false;
    for (const auto& v : interfaces->value("interfaces").toArray()) {
        const QJsonObject i = v.toObject();
        // The name for index 7 is kept to be compared with the link created below, whose request
        // sends only the index.
        if (i.value("indice").toInt() == 7)
            nome7 = i.value("nome").toString();
        temMonitorada |= i.value("indice").toInt() == 5 && i.value("nome").toString() == QLatin1String("ether5");
        QVERIFY(!i.value("categoria").toString().isEmpty());
    }
    QVERIFY(temMonitorada); // a interface que o mapa já mede está na lista, com o mesmo índice
    QVERIFY(!nome7.isEmpty());
    // Nunca coletado: nenhuma interface.
    const auto novo = c.app(QStringLiteral("/interfaces_ao_vivo.php?dispositivo=21"));
    QVERIFY(novo);
    QVERIFY(novo->value("interfaces").toArray().isEmpty());

    // Not const, since the refusal at the end reuses it with another index. The index goes as
    // text, and the interface belongs to device 2, one of the two ends.
    QJsonObject corpo{{"origem", 2}, {"origem_tipo", "DISPOSITIVO"}, {"destino", 5}, {"destino_tipo", "DISPOSITIVO"},
                      {"tipo", "CABO"}, {"monitorar", true}, {"interface_dispositivo", 2},
                      {"interface_indice", "7"}};
    Gravacao g;
    c.api.salvarEnlace(corpo, g.retorno(&c.api));
    QVERIFY(g.esperar());
    QVERIFY2(g.ok, qPrintable(g.erro));
    const auto m = c.mapa();
    QVERIFY(m);
    // The new link is found by its ends and by being monitored, as the callback used here does not
    // deliver its code. The pointer refers to m, which therefore stays in scope.
    const Enlace* criado = nullptr;
    for (const Enlace& e : m->enlaces) {
        if (e.origem == QLatin1String("2") && e.destino == QLatin1String("5") && e.monitorar)
            criado = &e;
    }
    QVERIFY(criado);
    // The name was never sent, so the server must have looked it up from the index.
    QCOMPARE(criado->if_nome, nome7);
    QCOMPARE(criado->if_indice, QStringLiteral("7"));
    const auto estado = c.estado();
    QVERIFY(estado && estado->porEnlace.contains(criado->codigo));

    // Índice que o equipamento não tem: recusado, nada criado.
    corpo.insert("interface_indice", "999");
    Gravacao recusa;
    c.api.salvarEnlace(corpo, recusa.retorno(&c.api));
    QVERIFY(recusa.esperar());
    QVERIFY(!recusa.ok);
    const auto m2 = c.mapa();
    QVERIFY(m2);
    // The reference is m, read after the accepted link, so the count must be the same and not one
    // higher.
    QCOMPARE(m2->enlaces.size(), m->enlaces.size());
}

void TstServidorDemo::colarCriaNovosNos()
{
    Conectado c;
    QVERIFY(c.iniciar());
    const auto antes = c.mapa();
    QVERIFY(antes);

    // O mesmo dispositivo colado duas vezes dá dois clones, cada um com seu código.
    const QJsonObject corpo{{"codigo", 1}, {"x", 500}, {"y", 300}, {"rede", 2}};
    const auto a = c.app(QStringLiteral("/dispositivo_duplicar.php"), &corpo);
    const auto b = c.app(QStringLiteral("/dispositivo_duplicar.php"), &corpo);
    QVERIFY(a && b);
    const QJsonObject clone = a->value("dispositivo").toObject();
    QCOMPARE(clone.value("nome").toString(), QStringLiteral("rt-borda-01 (cópia)"));
    const int codigo = clone.value("codigo").toInt();
    // The code must be absent from the map read before pasting; otherwise the clone would have
    // taken over an existing device.
    QVERIFY(codigo > 0 && !antes->no(QString::number(codigo)));
    QVERIFY(b->value("dispositivo").toObject().value("codigo").toInt() != codigo);

    // Objeto colado: sem código, o servidor cria; com o código, a aparência o altera.
    const QJsonObject objeto{{"nome", "Rack B2"}, {"forma", "QUADRADO"}, {"exibir_nome", true}, {"larg", 0},
                             {"alt", 0}, {"imagem", ""}, {"imagem_pos", ""}, {"imagem_escala", 100},
                             {"so_imagem", false}, {"x", 25000}, {"y", 40}, {"cor", "#16a34a"}, {"rede", 2}};
    const auto criado = c.app(QStringLiteral("/objeto_salvar.php"), &objeto);
    QVERIFY(criado);
    const int id = criado->value("objeto").toObject().value("id").toInt();
    Gravacao g;
    // Sends only some fields. The name and the width change from "Rack B2" and 0 to "Rack B3" and
    // 140, while the shape, the position and the network must survive, as checked below.
    c.api.salvarObjeto(QJsonObject{{"codigo", id}, {"nome", "Rack B3"}, {"larg", 140}, {"so_imagem", "0"}},
                       g.retorno(&c.api));
    QVERIFY(g.esperar());
    QVERIFY2(g.ok, qPrintable(g.erro));
    Gravacao inexistente;
    // With a code that does not exist the request has to fail instead of creating an object.
    c.api.salvarObjeto(QJsonObject{{"codigo", 999}, {"nome", "?"}}, inexistente.retorno(&c.api));
    QVERIFY(inexistente.esperar());
    QVERIFY(!inexistente.ok);

    const auto m = c.mapa();
    QVERIFY(m);
    // The two clones account for the difference of 2; the pasted object is not a device and does
    // not enter the count.
    QCOMPARE(chavesDeDispositivos(*m).size(), chavesDeDispositivos(*antes).size() + 2);
    const No* dispositivo = m->no(QString::number(codigo));
    QVERIFY(dispositivo);
    QCOMPARE(dispositivo->rede, 2);
    QCOMPARE(dispositivo->x, 500.0);
    QCOMPARE(dispositivo->y, 300.0);
    QVERIFY(!dispositivo->monitorado); // mesmo IP do original: monitorar é decisão de quem confere
    QCOMPARE(dispositivo->tipo, antes->no(QStringLiteral("1"))->tipo);
    const No* novoObjeto = objetoPorCodigo(*m, id);
    QVERIFY(novoObjeto);
    QCOMPARE(novoObjeto->nome, QStringLiteral("Rack B3"));
    QCOMPARE(novoObjeto->forma, QStringLiteral("QUADRADO"));
    QCOMPARE(novoObjeto->larg, 140);
    // Creating an object clamps x from 25000 to 20000, unlike saving the position of a network,
    // where the same 25000 is refused.
    QCOMPARE(novoObjeto->x, 20000.0); // preso à borda do mapa
    QCOMPARE(novoObjeto->rede, 2);
    QVERIFY(m->objetos_proprios.contains(id));
}

void TstServidorDemo::aparenciaDoDispositivoComTamanhoEmTexto()
{
    Conectado c;
    QVERIFY(c.iniciar());
    // Como o diálogo de propriedades manda: tamanho e "só imagem" como texto.
    Gravacao g;
    c.api.salvarAparenciaDispositivo(QJsonObject{{"codigo", 3}, {"cor", "#0891b2"}, {"larg", "150"}, {"alt", "90"},
                                                 {"imagem", "servidor.svg"}, {"imagem_pos", "DIR"},
                                                 {"imagem_escala", 120}, {"so_imagem", "1"}},
                                     g.retorno(&c.api));
    QVERIFY(g.esperar());
    QVERIFY2(g.ok, qPrintable(g.erro));
    Gravacao recusa;
    // A colour that is not in the accepted form is refused. The final checks then have to find the
    // values of the first save untouched.
    c.api.salvarAparenciaDispositivo(QJsonObject{{"codigo", 3}, {"cor", "azul"}}, recusa.retorno(&c.api));
    QVERIFY(recusa.esperar());
    QVERIFY(!recusa.ok);

    const auto m = c.mapa();
    QVERIFY(m);
    const No* no = m->no(QStringLiteral("3"));
    QVERIFY(no);
    // Sent as the text "150" but read back as the number 150, so the conversion happened on the
    // way.
    QCOMPARE(no->larg, 150);
    QCOMPARE(no->alt, 90);
    QCOMPARE(no->imagem_escala, 120);
    QVERIFY(no->so_imagem);
    QCOMPARE(no->cor, QColor(QStringLiteral("#0891b2")));
}

// final is the status where the command must stop, and naSaida a piece of text its output must
// contain. The two error rows are accepted into the queue and fail only while running, so they end
// in ERRO and not in a refused request.
void TstServidorDemo::comandoAvancaAteOFim_data()
{
    QTest::addColumn<QJsonObject>("comando");
    QTest::addColumn<QString>("final");
    QTest::addColumn<QString>("naSaida");

    QTest::newRow("ping") << QJsonObject{{"dispositivo", 1}, {"tipo", "PING"}, {"destino", "8.8.8.8"},
                                         {"contagem", 4}}
                          << "CONCLUIDO" << "4 packets transmitted";
    QTest::newRow("reinício") << QJsonObject{{"dispositivo", 3}, {"tipo", "REINICIAR"},
                                             {"confirmacao", "srv-monitor"}}
                              << "CONCLUIDO" << "reiniciando";
    QTest::newRow("snmp com SSH") << QJsonObject{{"dispositivo", 1}, {"tipo", "HABILITAR_SNMP"}} << "CONCLUIDO"
                                  << "SNMP habilitado";
    QTest::newRow("snmp sem SSH") << QJsonObject{{"dispositivo", 4}, {"tipo", "HABILITAR_SNMP"}} << "ERRO"
                                  << "não tem acesso SSH";
    QTest::newRow("ping de equipamento fora do ar")
        << QJsonObject{{"dispositivo", 15}, {"tipo", "PING"}, {"destino", "192.168.10.1"}, {"contagem", 4}} << "ERRO"
        << "fora do ar";
}

// Queues the command and polls its status without any pause, so the progress has to come within a
// few requests and not depend on elapsed time.
void TstServidorDemo::comandoAvancaAteOFim()
{
    QFETCH(QJsonObject, comando);
    QFETCH(QString, final);
    QFETCH(QString, naSaida);
    Conectado c;
    QVERIFY(c.iniciar());
    const auto fila = c.app(QStringLiteral("/comando_enfileirar.php"), &comando);
    QVERIFY2(fila, qPrintable(c.erroApp));
    const int codigo = fila->value("codigo").toInt();
    QVERIFY(codigo > 0);

    // Na fila, depois em execução com a saída crescendo, até o status final, que fica.
    QStringList status;
    QString ultima;
    // Length of the output seen in the previous poll; each new answer must be at least as long,
    // since text already shown may not disappear.
    qsizetype tamanho = 0;
    // Stops at the first final status, or after eight polls so that a stuck command fails instead
    // of looping. A typical list is PENDENTE, PROCESSANDO, CONCLUIDO.
    for (int i = 0; i < 8 && !status.contains(final); ++i) {
        const auto r = c.app(QStringLiteral("/comando_status.php?codigo=%1").arg(codigo));
        QVERIFY(r);
        status << r->value("status").toString();
        ultima = r->value("resultado").toString();
        QVERIFY(ultima.size() >= tamanho);
        tamanho = ultima.size();
    }
    QCOMPARE(status.first(), QStringLiteral("PENDENTE"));
    QVERIFY(status.contains(QStringLiteral("PROCESSANDO")));
    QCOMPARE(status.last(), final);
    QVERIFY2(ultima.contains(naSaida), qPrintable(ultima));
    // Asked once more after the end to show that a finished command does not change status again.
    const auto de_novo = c.app(QStringLiteral("/comando_status.php?codigo=%1").arg(codigo));
    QVERIFY(de_novo);
    QCOMPARE(de_novo->value("status").toString(), final);

    if (comando.value("tipo").toString() == QLatin1String("REINICIAR")) {
        // Reiniciado de verdade: fora do ar na próxima coleta.
        const auto estado = c.estado();
        QVERIFY(estado);
        QCOMPARE(estado->porNo.value(QStringLiteral("3")).status, QStringLiteral("offline"));
    }
    QVERIFY(!c.app(QStringLiteral("/comando_status.php?codigo=999")));
}

// Goes through pedir() instead of app() because the HTTP status and the JSON body are checked,
// using the token of the logged-in client.
void TstServidorDemo::reinicioComConfirmacaoErradaRecusado()
{
    Conectado c;
    QVERIFY(c.iniciar());
    // One letter longer than the accepted name, so a comparison by prefix would wrongly let it
    // through.
    const QJsonObject corpo{{"dispositivo", 3}, {"tipo", "REINICIAR"}, {"confirmacao", "srv-monitorr"}};
    const Resultado r = pedir("POST", c.demo.servidor().base() + "/app/comando_enfileirar.php",
                              QJsonDocument(corpo).toJson(QJsonDocument::Compact),
                              c.api.sessao().token.toUtf8());
    QCOMPARE(r.status, 400);
    // The default is true, so an answer without the "ok" field fails here instead of passing as
    // false.
    QCOMPARE(r.json.value("ok").toBool(true), false);
    QCOMPARE(r.json.value("mensagem").toString(), QStringLiteral("Confirmação não confere."));
    const auto estado = c.estado();
    QVERIFY(estado);
    // The refusal must have no effect: the device is still online in the next collection, unlike
    // after the accepted restart.
    QCOMPARE(estado->porNo.value(QStringLiteral("3")).status, QStringLiteral("online"));
}

void TstServidorDemo::avisoDeAtualizacaoDoServidor()
{
    Conectado c;
    QVERIFY(c.iniciar());
    const auto r = c.app(QStringLiteral("/atualizacoes.php"));
    QVERIFY(r);
    const QJsonObject a = r->value("atualizacoes").toObject();
    QCOMPARE(a.value("versao_disponivel").toString(), QStringLiteral("2026.2.0"));
    QVERIFY(a.value("mudancas").toArray().size() >= 2);
    for (const auto& m : a.value("mudancas").toArray())
        QVERIFY(!m.toString().trimmed().isEmpty());

    // Desligado (para rodar o cliente sem ninguém na tela): sem versão, sem caixa.
    c.demo.definirAvisoAtualizacao(false);
    const auto nada = c.app(QStringLiteral("/atualizacoes.php"));
    QVERIFY(nada);
    QVERIFY(nada->value("atualizacoes").toObject().value("versao_disponivel").toString().isEmpty());
}

void TstServidorDemo::versaoAnunciadaComPacote_data()
{
    QTest::addColumn<QString>("versao"); // vazio: sem --versao-app
    QTest::addColumn<bool>("comPacote");

    QTest::newRow("padrão") << QString() << false;
    QTest::newRow("versão nova sem pacote") << "1.0.13" << false;
    QTest::newRow("versão nova com pacote") << "1.0.13" << true;
}

// Configures the version and the package before starting the server, reads the announcement as the
// client does, and compares it with the bytes written here.
void TstServidorDemo::versaoAnunciadaComPacote()
{
    QFETCH(QString, versao);
    QFETCH(bool, comPacote);
    QTemporaryFile arquivo;
    QVERIFY(arquivo.open());
    // Known content, so the size and the hash the server announces can be calculated
    // independently.
    const QByteArray conteudo = QByteArray("#!/bin/sh\necho tavrin\n").repeated(50);
    arquivo.write(conteudo);
    // Closing flushes the data, so the server reads the complete file by its name. The file stays
    // on disk until arquivo is destroyed.
    arquivo.close();

    ServidorDemo demo;
    if (!versao.isEmpty())
        demo.definirVersaoApp(versao);
    if (comPacote)
        QVERIFY(demo.definirPacote(arquivo.fileName()));
    // A path that does not exist is refused, and in the row with a package it must not discard the
    // one just set, which is still downloaded below.
    QVERIFY(!demo.definirPacote(arquivo.fileName() + QStringLiteral(".nao-existe")));
    QVERIFY(demo.iniciar(QHostAddress::LocalHost, 0));
    ClienteApi api;
    // Only the address is given and no login is made, so the versions have to be available without
    // a session.
    api.definirServidor(demo.servidor().base());
    std::optional<QJsonObject> resposta;
    api.buscarVersoes([&resposta](const QJsonObject& o) { resposta = o; }, &api);
    QTRY_VERIFY_WITH_TIMEOUT(resposta.has_value(), 5000);
    const InfoVersao info = lerInfoVersao(*resposta);
    QVERIFY(info.ok);
    QCOMPARE(info.versaoApp, versao.isEmpty() ? QStringLiteral("1.0.12") : versao);
    if (!comPacote) {
        // Without a package the announcement offers nothing, and the fixed download path answers
        // 404 instead of an empty file.
        QVERIFY(info.downloads.isEmpty());
        QCOMPARE(pedir("GET", demo.servidor().base() + ServidorDemo::CAMINHO_PACOTE).status, 404);
        return;
    }
    // A single entry, under the platform the test is running on; other platforms are not
    // announced.
    QCOMPARE(info.downloads.size(), 1);
    QVERIFY(info.downloads.contains(ServidorDemo::plataformaLocal()));
    const InfoVersao::Download d = info.downloads.value(ServidorDemo::plataformaLocal());
    QCOMPARE(d.tamanho, qint64(conteudo.size()));
    QCOMPARE(d.sha256, QString::fromLatin1(QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex()));
    // Baixa sem token, como o atualizador faz.
    const Resultado baixado = pedir("GET", d.url);
    QCOMPARE(baixado.status, 200);
    QCOMPARE(baixado.corpo, conteudo);
}

// Runs with an application object that has no window system, which is enough for events and
// network and works on machines without a display. The moc include that follows is needed because
// the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TstServidorDemo)
#include "tst_servidordemo.moc"
