// O vigia e as atualizações no demo: uma atualização que se agenda, se
// cancela enquanto agendada e fica no histórico; a configuração conferida;
// propostas que saem depois de decididas; políticas gravadas e excluídas.
#include <QJsonArray>
#include <QTest>

#include "apoio/apoiodemo.h"

using namespace zarn;

using Resposta = zarn::teste::RespostaDemo;
using Demo = zarn::teste::DemoConectado;

// Each slot starts its own server, so the counts it takes at the start are compared just with its
// own changes.
class TstDemoVigia : public QObject {
    Q_OBJECT
private slots:
    void agendarECancelar()
    {
        Demo d;
        QVERIFY(d.iniciar());
        const QJsonObject antes = d.get("/atualizacoes.php").json.value("atualizacoes").toObject();
        QCOMPARE(antes.value("versao_disponivel").toString(), QStringLiteral("2026.2.0"));
        QVERIFY(antes.value("em_andamento").toObject().isEmpty());
        // The size is kept instead of a fixed number, so the sample history can grow without
        // breaking the test.
        const int historico = antes.value("historico").toArray().size();
        const Resposta aplicar = d.post("/atualizacoes_aplicar.php", {{"x", 1}});
        QVERIFY(aplicar.ok);
        const QJsonObject andamento =
            aplicar.json.value("atualizacoes").toObject().value("em_andamento").toObject();
        QCOMPARE(andamento.value("status").toString(), QStringLiteral("AGENDADA"));
        const int codigo = andamento.value("codigo").toInt();
        QVERIFY(codigo > 0);
        // While one update is scheduled a second one is refused. The next line shows that a wrong
        // code cancels nothing, since the right code still works after it.
        QVERIFY(!d.post("/atualizacoes_aplicar.php", {{"x", 1}}).ok);
        QVERIFY(!d.post("/atualizacoes_cancelar.php", {{"codigo", codigo + 1}}).ok);
        const Resposta cancelar = d.post("/atualizacoes_cancelar.php", {{"codigo", codigo}});
        QVERIFY(cancelar.ok);
        const QJsonObject depois = cancelar.json.value("atualizacoes").toObject();
        QVERIFY(depois.value("em_andamento").toObject().isEmpty());
        // The cancelled update leaves the current slot and enters the history, which grows by one
        // with the newest entry first.
        QCOMPARE(depois.value("historico").toArray().size(), historico + 1);
        QCOMPARE(depois.value("historico").toArray().first().toObject().value("status").toString(),
                 QStringLiteral("CANCELADA"));
    }

    void propostaDecididaSaiEPoliticaGravada()
    {
        Demo d;
        QVERIFY(d.iniciar());
        const QJsonArray antes = d.get("/vigia.php").json.value("propostas").toArray();
        QVERIFY(!antes.isEmpty());
        const int codigo = antes.first().toObject().value("codigo").toInt();
        QVERIFY(d.post("/vigia_proposta.php", {{"codigo", codigo}, {"decisao", "aprovar"}}).ok);
        // The decided proposal leaves the list, so there is one fewer. Deciding it again must
        // fail, because its code is no longer open.
        QCOMPARE(d.get("/vigia.php").json.value("propostas").toArray().size(), antes.size() - 1);
        QVERIFY(!d.post("/vigia_proposta.php", {{"codigo", codigo}, {"decisao", "aprovar"}}).ok);

        const Resposta lista = d.get("/politicas_ia.php");
        // This count is the base for the two checks below: n + 1 after the policy is saved and n
        // again after it is deleted.
        const int n = lista.json.value("politicas").toArray().size();
        QVERIFY(!lista.json.value("catalogos").toObject().value("condicoes").toArray().isEmpty());
        QVERIFY(!d.post("/politicas_ia.php", {{"dispositivo", ""}, {"condicao", "cpu_alta"}, {"limiar", 10},
                                              {"acao", "ping"}, {"parametro", ""}, {"ativo", 1}}).ok);
        QVERIFY(d.post("/politicas_ia.php", {{"dispositivo", "3"}, {"condicao", "cpu_alta"}, {"limiar", 95},
                                             {"acao", "ping"}, {"parametro", "1.1.1.1"}, {"ativo", 1}}).ok);
        const QJsonArray depois = d.get("/politicas_ia.php").json.value("politicas").toArray();
        QCOMPARE(depois.size(), n + 1);
        // The new policy comes last. Its device was sent as the code "3" and comes back with the
        // name filled in by the server.
        QCOMPARE(depois.last().toObject().value("nome_dispositivo").toString(), QStringLiteral("SW-Core-01"));
        // The same route saves and deletes: "excluir" with the code of the policy asks for its
        // removal.
        QVERIFY(d.post("/politicas_ia.php", {{"codigo", depois.last().toObject().value("codigo")}, {"excluir", 1}}).ok);
        QCOMPARE(d.get("/politicas_ia.php").json.value("politicas").toArray().size(), n);
    }

    void salvarConfereAConfiguracao()
    {
        Demo d;
        QVERIFY(d.iniciar());
        // The window here is well formed, so what gets refused is the address, which uses http.
        QVERIFY(!d.post("/atualizacoes_salvar.php", {{"url", "http://inseguro"}, {"janela_inicio", "03:00"},
                                                     {"janela_fim", "05:00"}}).ok);
        // The window from 23:00 to 02:00 crosses midnight. A start later than the end is therefore
        // valid and must be kept as it was sent, not swapped.
        const Resposta ok = d.post("/atualizacoes_salvar.php", {{"url", ""}, {"automatica", false},
                                                                {"janela_inicio", "23:00"}, {"janela_fim", "02:00"}});
        QVERIFY(ok.ok);
        const QJsonObject a = ok.json.value("atualizacoes").toObject();
        QCOMPARE(a.value("janela_inicio").toString(), QStringLiteral("23:00"));
        QCOMPARE(a.value("automatica").toBool(), false);
    }
};

QTEST_MAIN(TstDemoVigia)
#include "tst_demovigia.moc"
