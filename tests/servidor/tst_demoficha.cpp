// As rotas da ficha no servidor de demonstração: todo dispositivo do exemplo
// responde a cada rota, com dados que valem a pena olhar, e as escritas
// mudam o que as leituras seguintes mostram.
#include <QJsonArray>
#include <QTest>

#include "apoio/apoiodemo.h"

using namespace zarn;

namespace {

// The device code replaces %1 through arg(), so the same templates serve the valid codes and the
// missing 999. dispositivoQueNaoExiste also looks at how each route begins to choose its check, so
// a renamed route here may need the prefix there changed too.
const QList<QString> ROTAS_POR_DISPOSITIVO{
    QStringLiteral("/dispositivo_cadastro.php?codigo=%1"), QStringLiteral("/dispositivo.php?codigo=%1"),
    QStringLiteral("/estado_ao_vivo.php?dispositivo=%1"),  QStringLiteral("/interfaces_ao_vivo.php?dispositivo=%1"),
    QStringLiteral("/inventario_ao_vivo.php?dispositivo=%1"), QStringLiteral("/enlaces_dispositivo.php?dispositivo=%1"),
};

constexpr int ROTEADOR = 1;
constexpr int SWITCH = 2;
constexpr int SERVIDOR = 3;
// Two tests lean on this device for different traits: it has Wi-Fi clients, and it has no SSH
// access, which makes reconhecer.php refuse it.
constexpr int PONTO_DE_ACESSO = 14;
constexpr int NAO_MONITORADO = 16;

}

// One connection is shared by all the slots, and Qt Test runs them in the order they are declared,
// so a write stays visible to the slots after it. That is why the rename of SWITCH comes after the
// slots that read the untouched sample.
class TesteDemoFicha : public QObject {
    Q_OBJECT
    zarn::teste::DemoConectado demo;

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the other slots, so they need not check the connection
        // again.
        QVERIFY(demo.iniciar());
    }

    void todoDispositivoRespondeCadaRota()
    {
        // This makes 22 × 6 = 132 requests. The first one refused ends the slot, and the message
        // carries the filled-in route and its error to show which pair failed.
        for (int codigo = 1; codigo <= 22; ++codigo) {
            for (const QString& rota : ROTAS_POR_DISPOSITIVO) {
                const auto r = demo.get(rota.arg(codigo));
                QVERIFY2(r.ok, qPrintable(rota.arg(codigo) + QStringLiteral(": ") + r.erro));
            }
        }
    }

    void dispositivoQueNaoExiste()
    {
        // All six routes must refuse code 999, but the fixed error code is compared for four of
        // them. "/dispositivo.php" is still among those four, because it does not begin with
        // "/dispositivo_cadastro".
        for (const QString& rota : ROTAS_POR_DISPOSITIVO) {
            const auto r = demo.get(rota.arg(999));
            QVERIFY(!r.ok);
            // As das interfaces e do cadastro são de outras telas e respondem com uma frase.
            if (!rota.startsWith(QLatin1String("/interfaces")) && !rota.startsWith(QLatin1String("/dispositivo_cadastro")))
                QCOMPARE(r.erro, QStringLiteral("nao_encontrado"));
        }
        const auto forcar = demo.post(QStringLiteral("/inventario_forcar.php"), {{"dispositivo", 999}});
        QVERIFY(!forcar.ok);
        QCOMPARE(forcar.erro, QStringLiteral("nao_encontrado"));
    }

    void roteadorTemMuitoQueVer()
    {
        const auto interfaces = demo.get(QStringLiteral("/interfaces_ao_vivo.php?dispositivo=%1").arg(ROTEADOR));
        // The response tests as true when the request worked, and -> reaches its JSON, so this
        // check has to come before the first use of ->.
        QVERIFY(interfaces);
        const QJsonArray lista = interfaces->value(QStringLiteral("interfaces")).toArray();
        QVERIFY(lista.size() >= 30);
        QSet<QString> categorias;
        for (const QJsonValue& v : lista)
            categorias << v.toObject().value(QStringLiteral("categoria")).toString();
        // The set drops repeated categories, so the test asks that each kind appears at least once
        // among the interfaces, whatever the order or the number of each.
        for (const char* c : {"ETHERNET", "VLAN", "PPPOE", "VPN", "LOOPBACK"})
            QVERIFY2(categorias.contains(QLatin1String(c)), c);

        const auto inv = demo.get(QStringLiteral("/inventario_ao_vivo.php?dispositivo=%1").arg(ROTEADOR));
        QVERIFY(inv);
        QVERIFY(inv->value(QStringLiteral("ips")).toArray().size() >= 30);
        const QJsonArray rotas = inv->value(QStringLiteral("rotas")).toArray();
        // The sample router has more routes than the reply may carry, so the list must stop
        // exactly at "teto". The next check wants "rotas" alone in "truncado", meaning that the
        // addresses were not cut.
        QCOMPARE(rotas.size(), inv->value(QStringLiteral("teto")).toInt());
        QCOMPARE(inv->value(QStringLiteral("truncado")).toArray(), (QJsonArray{"rotas"}));
        bool inativa = false;
        for (const QJsonValue& v : rotas)
            inativa = inativa || !v.toObject().value(QStringLiteral("ativa")).toBool();
        QVERIFY(inativa);
        QVERIFY(!inv->value(QStringLiteral("tem_wifi")).toBool());
        // isDouble() holds for a JSON number and fails for an absent key, so this also proves that
        // the age is present. The unmonitored device is checked for the opposite.
        QVERIFY(inv->value(QStringLiteral("idade_seg")).isDouble());

        const auto vivo = demo.get(QStringLiteral("/estado_ao_vivo.php?dispositivo=%1").arg(ROTEADOR));
        QVERIFY(vivo);
        const QJsonObject cadastro = vivo->value(QStringLiteral("cadastro")).toObject();
        QCOMPARE(cadastro.value(QStringLiteral("metodo")).toString(), QStringLiteral("ROUTEROS"));
        // The interface count in the live state must match the list read from the other route at
        // the start of this slot, so the two answers cannot drift apart.
        QCOMPARE(cadastro.value(QStringLiteral("interfaces")).toInt(), int(lista.size()));
        const QJsonObject estado = vivo->value(QStringLiteral("estado")).toObject();
        // The time and the CPU series are demanded just when the device is online. In another
        // state the slot skips them instead of failing.
        if (estado.value(QStringLiteral("status")).toString() == QLatin1String("online")) {
            QVERIFY(QDateTime::fromString(estado.value(QStringLiteral("atualizado")).toString(),
                                          QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
            QVERIFY(vivo->value(QStringLiteral("series")).toObject().value(QStringLiteral("cpu")).toArray().size() > 2);
        }

        const auto enlaces = demo.get(QStringLiteral("/enlaces_dispositivo.php?dispositivo=%1").arg(ROTEADOR));
        QVERIFY(enlaces);
        const QJsonArray e = enlaces->value(QStringLiteral("enlaces")).toArray();
        QVERIFY(!e.isEmpty());
        QCOMPARE(e.first().toObject().value(QStringLiteral("interface")).toString(), QStringLiteral("sfp-sfpplus1"));
        QCOMPARE(e.first().toObject().value(QStringLiteral("tipo_rotulo")).toString(), QStringLiteral("Fibra óptica"));
    }

    void switchEServidorTambem()
    {
        for (int codigo : {SWITCH, SERVIDOR}) {
            const auto inv = demo.get(QStringLiteral("/inventario_ao_vivo.php?dispositivo=%1").arg(codigo));
            QVERIFY(inv);
            QVERIFY(!inv->value(QStringLiteral("ips")).toArray().isEmpty());
            QVERIFY(!inv->value(QStringLiteral("rotas")).toArray().isEmpty());
        }
        const auto naoMonitorado = demo.get(QStringLiteral("/inventario_ao_vivo.php?dispositivo=%1").arg(NAO_MONITORADO));
        QVERIFY(naoMonitorado);
        // The inventory of an unmonitored device is still a good answer, but the age key must be
        // absent, not merely zero. contains() tells those two cases apart.
        QVERIFY(!naoMonitorado->contains(QStringLiteral("idade_seg")));
    }

    void pontoDeAcessoTemClientes()
    {
        const auto inv = demo.get(QStringLiteral("/inventario_ao_vivo.php?dispositivo=%1").arg(PONTO_DE_ACESSO));
        QVERIFY(inv);
        QVERIFY(inv->value(QStringLiteral("tem_wifi")).toBool());
        const QJsonArray clientes = inv->value(QStringLiteral("wifi")).toArray();
        QVERIFY(clientes.size() >= 10);
        QVERIFY(clientes.first().toObject().value(QStringLiteral("sinal")).isDouble());

        // Pedir o sinal deixa a leitura pendente por uns segundos.
        QVERIFY(demo.post(QStringLiteral("/inventario_forcar.php"), {{"dispositivo", PONTO_DE_ACESSO}}));
        // This read must follow the post at once, since the pending mark lasts a few seconds. A
        // slow step placed between them could let it run out.
        const auto pendente = demo.get(QStringLiteral("/inventario_ao_vivo.php?dispositivo=%1").arg(PONTO_DE_ACESSO));
        // The && stops before -> when the request failed.
        QVERIFY(pendente && pendente->value(QStringLiteral("forcado_pendente")).toBool());
    }

    void identificacaoSalvaMudaOMapa()
    {
        // The name goes with spaces around it and must come back as "sw-core-02", both in the
        // reply and in a new read. The second read proves that the trimmed name was stored and not
        // just echoed.
        const auto salvo = demo.post(QStringLiteral("/dispositivo_basico_salvar.php"),
                                {{"codigo", SWITCH}, {"nome", "  sw-core-02 "}, {"endereco", "10.0.0.3"}});
        QVERIFY2(salvo, qPrintable(salvo.erro));
        QCOMPARE(salvo->value(QStringLiteral("nome")).toString(), QStringLiteral("sw-core-02"));
        const auto lido = demo.get(QStringLiteral("/dispositivo_cadastro.php?codigo=%1").arg(SWITCH));
        QVERIFY(lido);
        const QJsonObject d = lido->value(QStringLiteral("dispositivo")).toObject();
        QCOMPARE(d.value(QStringLiteral("nome")).toString(), QStringLiteral("sw-core-02"));
        QCOMPARE(d.value(QStringLiteral("endereco")).toString(), QStringLiteral("10.0.0.3"));
        QVERIFY(lido->value(QStringLiteral("pode_editar")).toBool());

        // Three spaces trim down to nothing, so this name counts as missing and gets the same
        // message as an empty one.
        const auto semNome =
            demo.post(QStringLiteral("/dispositivo_basico_salvar.php"), {{"codigo", SWITCH}, {"nome", "   "}});
        QVERIFY(!semNome);
        QCOMPARE(semNome.erro, QStringLiteral("Informe o nome."));
    }

    void reconhecimentoPassaPelaFila()
    {
        // This copy is kept to compare with the state after the request. It also has to show
        // "reconhecer" as allowed, or the refusal seen later would prove nothing.
        const auto antes = demo.get(QStringLiteral("/dispositivo.php?codigo=%1").arg(SERVIDOR));
        QVERIFY(antes);
        QVERIFY(antes->value(QStringLiteral("acoes")).toObject().value(QStringLiteral("reconhecer")).toBool());
        QVERIFY(demo.post(QStringLiteral("/reconhecer.php"), {{"codigo", SERVIDOR}}));
        // Na fila: o estado ainda é o de antes e não dá para pedir outro.
        const auto naFila = demo.get(QStringLiteral("/dispositivo.php?codigo=%1").arg(SERVIDOR));
        QVERIFY(naFila);
        QCOMPARE(naFila->value(QStringLiteral("dispositivo")).toObject().value(QStringLiteral("reconhecimento")),
                 antes->value(QStringLiteral("dispositivo")).toObject().value(QStringLiteral("reconhecimento")));
        // While the request waits in the queue the screen must not offer the action, and the route
        // must refuse it as well, so the rule does not depend on the button alone.
        QVERIFY(!naFila->value(QStringLiteral("acoes")).toObject().value(QStringLiteral("reconhecer")).toBool());
        QVERIFY(!demo.post(QStringLiteral("/reconhecer.php"), {{"codigo", SERVIDOR}}));

        // Sem SSH não enfileira.
        const auto semSsh = demo.post(QStringLiteral("/reconhecer.php"), {{"codigo", PONTO_DE_ACESSO}});
        QVERIFY(!semSsh);
        QCOMPARE(semSsh.erro, QStringLiteral("O dispositivo não tem acesso por SSH."));
    }
};

QTEST_MAIN(TesteDemoFicha)
#include "tst_demoficha.moc"
