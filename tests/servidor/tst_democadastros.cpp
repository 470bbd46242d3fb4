// As rotas dos cadastros no servidor de demonstração: o que se grava fica na
// memória e aparece na leitura seguinte (e no mapa, quando é dele).
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <optional>

#include "apoio/apoiodemo.h"

using namespace zarn;
using zarn::teste::porCodigo;

namespace {

// Exercises the demo server's registers: networks, devices, credentials, permissions, rooms and
// map objects. Each test creates its own Conectado, calls iniciar() first, writes something and
// reads it back, often through a different route or through mapa(). The helpers turn the client's
// callback calls into blocking ones by running the event loop for up to 5 seconds. Fixed codes,
// such as network 4 or device 2, point at records the demo starts with, so a change to that data
// has to be followed here.
struct Conectado : zarn::teste::DemoConectado {
    // A mensagem da última gravação recusada.
    QString erro;

    // Returns true only when the success callback came. A refusal and a timeout both give false,
    // but only the refusal fills erro: after a timeout it still holds whatever was there before.
    bool salvarDispositivo(const QJsonObject& corpo)
    {
        bool ok = false, terminou = false;
        // Success sets both flags in one go. The other callback sets only terminou, which ends the
        // wait with ok still false.
        api.salvarDispositivo(corpo, RetornoApi{&api, [&] { ok = terminou = true; },
                                                [&](const QString& m) {
                                                    erro = m;
                                                    terminou = true;
                                                }});
        (void)QTest::qWaitFor([&] { return terminou; }, 5000);
        return ok;
    }

    // Works like salvarDispositivo() and shares the same erro, so the message has to be read
    // before the next save.
    bool salvarObjeto(const QJsonObject& corpo)
    {
        bool ok = false, terminou = false;
        api.salvarObjeto(corpo, RetornoApi{&api, [&] { ok = terminou = true; },
                                           [&](const QString& m) {
                                               erro = m;
                                               terminou = true;
                                           }});
        (void)QTest::qWaitFor([&] { return terminou; }, 5000);
        return ok;
    }

    // Asks for the map again on each call, so the result reflects what was saved just before. It
    // comes back empty if no map arrives in 5 seconds, and callers must check it before using it.
    std::optional<Mapa> mapa()
    {
        std::optional<Mapa> m;
        // Connected before the request, so that the answer isn't missed.
        const auto c = QObject::connect(&api, &ClienteApi::mapaRecebido, &api, [&m](const Mapa& v) { m = v; });
        api.buscarMapa();
        (void)QTest::qWaitFor([&] { return m.has_value(); }, 5000);
        // The lambda holds a reference to the local m. Left connected, it would write to a
        // variable that no longer exists when the next map arrives.
        QObject::disconnect(c);
        return m;
    }
};

// A body without "codigo", which makes the save create a device instead of changing one. The
// caller adds the position and the network.
QJsonObject dispositivoNovo(const QString& nome)
{
    return QJsonObject{{"nome", nome},      {"tipo", "SWITCH"},    {"endereco", "10.9.9.9"},
                       {"monitorar", true}, {"metodo", "AUTO"},    {"cred_usuario", "admin"},
                       {"cred_senha", "s3"}, {"acesso_ssh", false}};
}

}

class TesteDemoCadastros : public QObject {
    Q_OBJECT

private slots:
    void redeNovaComCidadeAparecaNaListaENoMapa()
    {
        Conectado c;
        QVERIFY(c.iniciar());
        // The city goes as text, the way a form sends it, and the empty VLAN must be accepted as
        // no VLAN.
        const auto salvo = c.post("/rede_salvar.php",
                                  QJsonObject{{"nome_rede", "Filial"}, {"cidade", "2"}, {"cidr", "10.7.0.0/24"},
                                              {"vlan", ""}, {"tipo", "LAN"}, {"cor_canvas", "#1d4ed8"},
                                              {"cor_auto", false}, {"descricao", "nova"}});
        QVERIFY2(salvo, qPrintable(salvo.erro));
        // The server chooses the code of the new network, and the later reads look for it by this
        // number.
        const int codigo = salvo->value("rede").toObject().value("codigo").toInt();
        const auto lista = c.get("/redes.php");
        QVERIFY(lista);
        const QJsonObject rede = porCodigo(lista->value("redes").toArray(), codigo);
        // The list gives the city by name, while the route of a single network gives its number in
        // "cidade_codigo". The "2" sent above must appear correctly in both.
        QCOMPARE(rede.value("cidade").toString(), QStringLiteral("Campo Largo"));
        QCOMPARE(rede.value("cidr").toString(), QStringLiteral("10.7.0.0/24"));
        QCOMPARE(rede.value("dispositivos").toInt(), 0);
        QVERIFY(lista->value("pode").toObject().value("excluir").toBool());
        const auto uma = c.get(QStringLiteral("/rede.php?codigo=%1").arg(codigo));
        QVERIFY(uma);
        QCOMPARE(uma->value("rede").toObject().value("cidade_codigo").toInt(), 2);
        const auto m = c.mapa();
        QVERIFY(m);
        bool noMapa = false;
        for (const Rede& r : m->redes)
            noMapa = noMapa || (r.codigo == codigo && r.nome == QLatin1String("Filial"));
        // The map has to carry the network too, with the same code and name, and not just the
        // register.
        QVERIFY(noMapa);
    }

    void redeSemCidadeOuVlanForaDaFaixaERecusada_data()
    {
        QTest::addColumn<QJsonObject>("corpo");
        QTest::newRow("sem cidade") << QJsonObject{{"nome_rede", "X"}, {"cidade", ""}};
        // VLAN identifiers go up to 4094, so 5000 falls outside the range. The city is filled in
        // here so that the VLAN is the only thing wrong.
        QTest::newRow("vlan 5000") << QJsonObject{{"nome_rede", "X"}, {"cidade", "1"}, {"vlan", 5000}};
        // A name made only of spaces counts as empty.
        QTest::newRow("sem nome") << QJsonObject{{"nome_rede", " "}, {"cidade", "1"}};
    }
    void redeSemCidadeOuVlanForaDaFaixaERecusada()
    {
        QFETCH(QJsonObject, corpo);
        Conectado c;
        QVERIFY(c.iniciar());
        const auto r = c.post("/rede_salvar.php", corpo);
        QVERIFY(!r);
        // Refusing isn't enough: the user needs a message that says why.
        QVERIFY(!r.erro.isEmpty());
    }

    void excluirRedeAvisaELevaConteudoParaSemRede()
    {
        Conectado c;
        QVERIFY(c.iniciar());
        // The warning is read before deleting, while the network still has its four devices to
        // count.
        const auto aviso = c.get("/rede.php?codigo=4");
        QVERIFY(aviso);
        QVERIFY(aviso->value("aviso_objetos").toString().contains(QStringLiteral("4 dispositivo(s)")));
        QVERIFY(c.post("/rede_excluir.php", QJsonObject{{"codigo", 4}}));
        const auto m = c.mapa();
        QVERIFY(m);
        for (const Rede& r : m->redes)
            QVERIFY(r.codigo != 4);
        // A link between networks must go when either of its ends is deleted, or the map would
        // point at a network that isn't there.
        for (const RedeConexao& x : m->redeConexoes)
            QVERIFY(x.origem != 4 && x.destino != 4);
        // Device 13 must survive the deletion and end with network 0, which means no network.
        // Checking d first matters, because toInt() would also give 0 for an answer without the
        // device.
        const auto d = c.get("/dispositivo_cadastro.php?codigo=13");
        QVERIFY(d);
        QCOMPARE(d->value("dispositivo").toObject().value("rede").toInt(), 0);
    }

    void dispositivoCriadoNoMapaApareceNaReleitura()
    {
        Conectado c;
        QVERIFY(c.iniciar());
        QJsonObject corpo = dispositivoNovo("sw-novo");
        corpo.insert("x", 19925);
        corpo.insert("y", 19973);
        corpo.insert("rede", "2");
        QVERIFY2(c.salvarDispositivo(corpo), qPrintable(c.erro));
        const auto m = c.mapa();
        QVERIFY(m);
        // Points into m->nos, so it's valid only while m lives and its list isn't changed.
        const No* achado = nullptr;
        for (const No& n : m->nos)
            if (n.nome == QLatin1String("sw-novo"))
                achado = &n;
        QVERIFY(achado);
        // QCOMPARE needs the same type on both sides, and x is a double, hence 19925.0. The
        // network went as the text "2" and comes back as a number.
        QCOMPARE(achado->x, 19925.0);
        QCOMPARE(achado->rede, 2);
    }

    void credenciaisEmBrancoMantemETracoApaga()
    {
        Conectado c;
        QVERIFY(c.iniciar());
        // Reads one credential of device 2, chosen by its context, so the same question can be
        // asked before and after the save.
        auto ver = [&c](const char* contexto) {
            return c.get(QStringLiteral("/credencial_ver.php?contexto=%1&codigo=2").arg(QLatin1String(contexto)));
        };
        QCOMPARE(ver("dispositivo.senha")->value("valor").toString(), QStringLiteral("demo-sw-core"));
        const auto cadastro = c.get("/dispositivo_cadastro.php?codigo=2");
        QVERIFY(cadastro);
        // Starts from the stored record, so that the fields this test doesn't touch go back as
        // they were.
        QJsonObject corpo = cadastro->value("dispositivo").toObject();
        corpo.insert("monitorar", true);
        corpo.insert("rede", "1");
        corpo.insert("sala", "1");
        // A blank field means "leave as it is" and a single dash means "erase". After the save the
        // user must still be "admin", the password must be the same as before, and the SNMP
        // credential must no longer be configured.
        corpo.insert("cred_usuario", "");
        corpo.insert("cred_snmp", "-");
        QVERIFY2(c.salvarDispositivo(corpo), qPrintable(c.erro));
        QCOMPARE(ver("dispositivo.usuario")->value("valor").toString(), QStringLiteral("admin"));
        QCOMPARE(ver("dispositivo.senha")->value("valor").toString(), QStringLiteral("demo-sw-core"));
        const auto snmp = ver("dispositivo.snmp");
        QVERIFY(!snmp->value("configurado").toBool());
    }

    void permissoesSalvasEVoltaAoPadrao()
    {
        Conectado c;
        QVERIFY(c.iniciar());
        const auto antes = c.get("/dispositivo_permissoes.php?dispositivo=2");
        QVERIFY(antes);
        QCOMPARE(antes->value("permissoes").toArray().size(), 6);
        // Starting with no sets matters, because the next save is expected to leave exactly one.
        QVERIFY(antes->value("conjuntos").toArray().isEmpty());
        const auto salvo = c.post("/dispositivo_permissoes.php",
                                  QJsonObject{{"dispositivo", 2}, {"usuario", "12"},
                                              {"permissoes", QJsonArray{"ver", "reiniciar"}}});
        QVERIFY2(salvo, qPrintable(salvo.erro));
        QCOMPARE(salvo->value("conjuntos").toArray().size(), 1);
        QCOMPARE(salvo->value("conjuntos").toArray().first().toObject().value("usuario").toInt(), 12);
        // Saving an empty list for the same user removes the set instead of storing one without
        // permissions. That is how the user returns to the default.
        const auto vazio = c.post("/dispositivo_permissoes.php",
                                  QJsonObject{{"dispositivo", 2}, {"usuario", "12"}, {"permissoes", QJsonArray()}});
        QVERIFY(vazio);
        QVERIFY(vazio->value("conjuntos").toArray().isEmpty());
        // A permission name the server doesn't know makes the save fail rather than being ignored.
        QVERIFY(!c.post("/dispositivo_permissoes.php",
                        QJsonObject{{"dispositivo", 2}, {"usuario", ""}, {"permissoes", QJsonArray{"voar"}}}));
    }

    void salaDoDatacenterTemUmaDuziaEGuardaAPosicao()
    {
        Conectado c;
        QVERIFY(c.iniciar());
        const auto sala = c.get("/sala.php?sala=1");
        QVERIFY(sala);
        const QJsonArray itens = sala->value("dispositivos").toArray();
        QCOMPARE(itens.size(), 12);
        int soltos = 0;
        // Adds 1 for each device whose "x" is an explicit null, meaning one not yet placed in the
        // room. isNull() is false for a missing key, so the server has to send it.
        for (const auto& v : itens)
            soltos += v.toObject().value("x").isNull();
        // The room must have both kinds, placed and loose, so the count can be neither 0 nor 12.
        QVERIFY(soltos > 0 && soltos < 12);
        QVERIFY(sala->value("pode_mover").toBool());
        QVERIFY(c.post("/sala_posicao_salvar.php", QJsonObject{{"codigo", 22}, {"sala", 1}, {"x", 512}, {"y", 300}}));
        const QJsonObject depois = porCodigo(c.get("/sala.php?sala=1")->value("dispositivos").toArray(), 22);
        QCOMPARE(depois.value("x").toInt(), 512);
        QCOMPARE(depois.value("y").toInt(), 300);
        // Device 22 belongs to room 1, so saving a position for it under room 2 must be refused.
        QVERIFY(!c.post("/sala_posicao_salvar.php", QJsonObject{{"codigo", 22}, {"sala", 2}, {"x", 1}, {"y", 1}}));
    }

    void objetoDoFormularioCompletoComTamanhoEPosicaoVazios()
    {
        Conectado c;
        QVERIFY(c.iniciar());
        // Code 1 makes this a change to an existing object. Size and position go as empty text, as
        // a form sends untouched fields, and have to be stored as null: a 0 would be a real size
        // or a real place on the map.
        QVERIFY2(c.salvarObjeto(QJsonObject{{"codigo", 1}, {"nome", "Rack A1"}, {"exibir_nome", true},
                                            {"rede", "2"}, {"forma", "QUADRADO"}, {"cor", "#0891b2"},
                                            {"larg", ""}, {"alt", ""}, {"imagem", ""}, {"so_imagem", false},
                                            {"imagem_pos", "CIMA"}, {"imagem_escala", 100}, {"x", ""},
                                            {"y", ""}, {"descricao", "do corredor"}}),
                 qPrintable(c.erro));
        const auto lista = c.get("/objetos.php");
        QVERIFY(lista);
        const QJsonObject o = porCodigo(lista->value("objetos").toArray(), 1);
        QCOMPARE(o.value("forma").toString(), QStringLiteral("QUADRADO"));
        QVERIFY(o.value("larg").isNull());
        QVERIFY(o.value("x").isNull());
        QCOMPARE(o.value("rede_codigo").toInt(), 2);
        QCOMPARE(o.value("descricao").toString(), QStringLiteral("do corredor"));
        QVERIFY(!lista->value("formas").toArray().isEmpty());
    }
};

QTEST_MAIN(TesteDemoCadastros)
#include "tst_democadastros.moc"
