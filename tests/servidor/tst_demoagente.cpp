// O demo do consumo (amostras de minuto, quedas do Coletor) e da conversa com o agente de IA.
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>


#include "nucleo/leitores.h"
#include "apoio/apoiodemo.h"

using namespace zarn;

namespace {

// Checks the demo's traffic consumption series and its conversation with the AI agent. Conectado
// adds to the demo connection the codes that the requests need, taken from the map: conhecerMapa()
// has to run after iniciar() and before the tests. One connection serves the whole class, so the
// agent's conversation grows from test to test. The agent tests send a request and then follow the
// last item of the history until it reaches the expected status.
struct Conectado : zarn::teste::DemoConectado {
    // Um enlace monitorado com tráfego e o primeiro dispositivo do mapa.
    int enlaceMonitorado = 0;
    int dispositivo = 0;
    QString nome;
    bool conhecerMapa()
    {
        // The spy must exist before the request goes out, or the signal could be missed.
        QSignalSpy recebido(&api, &ClienteApi::mapaRecebido);
        api.buscarMapa();
        if (!recebido.wait(5000))
            return false;
        const Mapa m = recebido.first().at(0).value<Mapa>();
        // There is no break here, so the last monitored PTP link of the map is the one kept. The
        // loop over the nodes stops at the first one that isn't an object.
        for (const Enlace& e : m.enlaces) {
            if (e.monitorar && e.tipo == QLatin1String("PTP"))
                enlaceMonitorado = e.codigo;
        }
        for (const No& n : m.nos) {
            if (!n.ehObjeto) {
                dispositivo = n.codigo;
                nome = n.nome;
                break;
            }
        }
        // A code still at 0 means that nothing suitable was found, and then the whole class can't
        // run.
        return enlaceMonitorado > 0 && dispositivo > 0;
    }
    QJsonArray itens()
    {
        // A failed request gives an empty array. ultimo() then returns an empty object, whose
        // status matches nothing, and esperarStatus() simply goes on polling.
        const auto h = get(QStringLiteral("/agente_historico.php?dispositivo=%1").arg(dispositivo));
        return h ? h->value(QStringLiteral("itens")).toArray() : QJsonArray();
    }
    QJsonObject ultimo() { return itens().last().toObject(); }
    // Espera o último item chegar ao status, consultando como o painel faz.
    bool esperarStatus(const QString& status, int ms = 15000)
    {
        // Every poll reads the history again and compares the status exactly. An item that has
        // already gone past the wanted status no longer matches, and the wait runs until its time
        // limit.
        return QTest::qWaitFor([&] { return ultimo().value(QStringLiteral("status")).toString() == status; }, ms);
    }
};

}

// QtTest runs the slots in the order they are declared, and c keeps its state between them.
class TesteDemoAgente : public QObject {
    Q_OBJECT
    Conectado c;

private slots:
    void initTestCase()
    {
        // A failure in initTestCase() makes QtTest skip the tests, so they can count on valid
        // codes.
        QVERIFY(c.iniciar());
        QVERIFY(c.conhecerMapa());
    }

    // Oito horas cruas: uma amostra por minuto, com ritmo, e minutos sem coleta.
    void consumoPorMinuto()
    {
        const auto r = c.get(QStringLiteral("/consumo_dados.php?conexao=%1&horas=8").arg(c.enlaceMonitorado));
        QVERIFY(r);
        const QJsonObject series = r->value("series").toObject();
        const SerieMetrica e = lerSerieDePontos(series.value("entrada").toArray(), QStringLiteral("ENTRADA"));
        const SerieMetrica s = lerSerieDePontos(series.value("saida").toArray(), QStringLiteral("SAIDA"));
        // Eight hours hold 480 minutes. The floor of 300 leaves room for the minutes without a
        // sample.
        QVERIFY(e.valores.size() > 300);
        QCOMPARE(s.valores.size(), e.valores.size());
        QCOMPARE(r->value("resumo").toObject().value("amostras").toInt(), int(e.valores.size()));
        QCOMPARE(r->value("bucket").toString(), QStringLiteral("raw"));
        int deUmMinuto = 0;
        for (qsizetype i = 1; i < e.tempos.size(); ++i) {
            const double d = e.tempos.at(i) - e.tempos.at(i - 1);
            // Times are in seconds. A repeated sample or one out of order would give less than 60
            // and fail here.
            QVERIFY(d >= 60);
            deUmMinuto += d == 60;
        }
        // More than nine tenths of the samples must follow the previous one by exactly a minute:
        // with 480 samples, 480 * 9 / 10 = 432, so at least 433 such steps. Multiplying first
        // keeps the integer division from losing the fraction.
        QVERIFY(deUmMinuto > e.tempos.size() * 9 / 10);
        const QJsonObject entrada = r->value("resumo").toObject().value("entrada").toObject();
        QVERIFY(entrada.value("total_bytes").toDouble() > 0);
        QVERIFY(entrada.value("max_bps").toDouble() >= entrada.value("media_bps").toDouble());
    }

    // Dois dias: as quedas do Coletor aparecem como buracos de mais de um minuto.
    void consumoComQuedas()
    {
        const auto r = c.get(QStringLiteral("/consumo_dados.php?conexao=%1&horas=48").arg(c.enlaceMonitorado));
        QVERIFY(r);
        const SerieMetrica e =
            lerSerieDePontos(r->value("series").toObject().value("entrada").toArray(), QStringLiteral("ENTRADA"));
        int buracos = 0;
        // Only steps of 600 s or more count, which means nine or more minutes missing in a row. A
        // single lost minute gives a step of 120 s and isn't taken for an outage.
        for (qsizetype i = 1; i < e.tempos.size(); ++i)
            buracos += e.tempos.at(i) - e.tempos.at(i - 1) >= 600;
        QVERIFY(buracos >= 2);
    }

    void consumoIntervalo()
    {
        const QDate hoje = QDate::currentDate();
        // The first arg() fills %1 with the number, and the second fills %2 and %3 together.
        // Twenty days must come grouped by hour, unlike the eight hours above, which come raw.
        const auto r = c.get(QStringLiteral("/consumo_dados.php?conexao=%1&de=%2&ate=%3")
                                 .arg(c.enlaceMonitorado)
                                 .arg(hoje.addDays(-20).toString(Qt::ISODate), hoje.toString(Qt::ISODate)));
        QVERIFY(r);
        QCOMPARE(r->value("bucket").toString(), QStringLiteral("hora"));
        QVERIFY(!c.get(QStringLiteral("/consumo_dados.php?conexao=%1&de=2020-01-01&ate=2021-06-01")
                           .arg(c.enlaceMonitorado)));
        QVERIFY(!c.get(QStringLiteral("/consumo_dados.php?conexao=999999&horas=8")));
    }

    // Uma consulta vira resposta; a conversa já tinha a consulta de exemplo.
    void consultaRespondida()
    {
        const QJsonArray antes = c.itens();
        QVERIFY(!antes.isEmpty());
        const auto enviado = c.post(QStringLiteral("/agente_enviar.php"),
                                    QJsonObject{{"dispositivo", c.dispositivo}, {"pedido", "mostre a tabela de rotas"}});
        QVERIFY(enviado);
        // Read right after sending, the request is already in the history but not yet answered.
        QCOMPARE(c.ultimo().value("status").toString(), QStringLiteral("PENDENTE"));
        QVERIFY(c.esperarStatus(QStringLiteral("RESPONDIDA")));
        QVERIFY(!c.ultimo().value("saida").toString().isEmpty());
        QVERIFY(!c.ultimo().value("motor").toString().isEmpty());
    }

    // Uma mudança crítica: proposta, nome errado recusado, nome certo aprovado, aplicada.
    void propostaCriticaAteExecutar()
    {
        QVERIFY(c.post(QStringLiteral("/agente_enviar.php"),
                       QJsonObject{{"dispositivo", c.dispositivo}, {"pedido", "reinicie o equipamento"}}));
        QVERIFY(c.esperarStatus(QStringLiteral("AGUARDA_APROVACAO")));
        const QJsonObject p = c.ultimo();
        QCOMPARE(p.value("classe").toString(), QStringLiteral("CATASTROFICO"));
        QVERIFY(!p.value("comandos").toArray().isEmpty());
        // The code is taken from the proposal as it stood while waiting for approval, and both
        // decisions below refer to it.
        const int codigo = p.value("codigo").toInt();
        // A wrong name is refused without using up the proposal: the approval that follows, with
        // the device's name as the map gives it, has to be accepted.
        QVERIFY(!c.post(QStringLiteral("/agente_decidir.php"),
                        QJsonObject{{"interacao", codigo}, {"acao", "aprovar"}, {"confirmacao", "outro"}}));
        QVERIFY(c.post(QStringLiteral("/agente_decidir.php"),
                       QJsonObject{{"interacao", codigo}, {"acao", "aprovar"}, {"confirmacao", c.nome}}));
        QCOMPARE(c.ultimo().value("status").toString(), QStringLiteral("APROVADA"));
        // EXECUTANDO must be seen before EXECUTADA. A server that jumped straight to the end would
        // make this first wait fail.
        QVERIFY(c.esperarStatus(QStringLiteral("EXECUTANDO")));
        QVERIFY(c.esperarStatus(QStringLiteral("EXECUTADA")));
        // Decidida, não se decide de novo.
        QVERIFY(!c.post(QStringLiteral("/agente_decidir.php"), QJsonObject{{"interacao", codigo}, {"acao", "recusar"}}));
    }

    void pedidoRuim_data()
    {
        QTest::addColumn<QJsonObject>("corpo");
        // Device 1 is only a mark in these rows: the real code is known at run time and put in by
        // the test.
        QTest::newRow("vazio") << QJsonObject{{"dispositivo", 1}, {"pedido", "   "}};
        QTest::newRow("longo demais") << QJsonObject{{"dispositivo", 1}, {"pedido", QString(2001, QLatin1Char('x'))}};
        QTest::newRow("dispositivo que não existe") << QJsonObject{{"dispositivo", 999999}, {"pedido", "oi"}};
    }
    void pedidoRuim()
    {
        QFETCH(QJsonObject, corpo);
        // With an existing device, the refusal can only come from the text. The row with 999999 is
        // left alone, since there the device is what's wrong.
        if (corpo.value("dispositivo").toInt() == 1)
            corpo.insert(QStringLiteral("dispositivo"), c.dispositivo);
        QVERIFY(!c.post(QStringLiteral("/agente_enviar.php"), corpo));
    }
};

QTEST_MAIN(TesteDemoAgente)
#include "tst_demoagente.moc"
