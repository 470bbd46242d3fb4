// A tela do servidor no demo: a resposta de "/app/servidor.php", o cadastro
// com a senha guardada e os pedidos de reinício, anotados e nunca executados.
#include <QJsonArray>
#include <QTest>

#include "apoio/apoiodemo.h"

using namespace zarn;

namespace {

using Resposta = zarn::teste::RespostaDemo;

// The requests these tests repeat are gathered here over the shared connection. Each slot makes
// its own object, and with it a new server, so a changed password or a noted request does not
// reach the next slot.
struct Demo : zarn::teste::DemoConectado {
    // When the request fails the result is an empty object, so checks that a key is absent need
    // another check beside them that the panel came.
    QJsonObject painel() { return get(QStringLiteral("/servidor.php")).json.value("painel").toObject(); }

    // This turns the callback call into one that returns. The message lands in erro on success
    // too, so callers must look at ok to know which kind of text they have.
    Resposta energia(const QString& acao, const QString& confirmacao)
    {
        Resposta r;
        bool fim = false;
        api.pedirEnergiaServidor(
            acao, confirmacao, [&](const QString& m) { r.ok = true; r.erro = m; fim = true; }, nullptr,
            [&](const QString& m) { r.erro = m; fim = true; });
        // qWaitFor keeps the event loop running, which lets the reply arrive while this method
        // waits. After 5 s ok is still false and the text tells a timeout from a refusal.
        if (!QTest::qWaitFor([&] { return fim; }, 5000))
            r.erro = QStringLiteral("sem resposta");
        return r;
    }

    QString senhaGuardada()
    {
        return get(QStringLiteral("/credencial_ver.php?contexto=servidor.senha&codigo=0")).json.value("valor").toString();
    }
};

// The password argument has three meanings, exercised in cadastroGuardaTrocaEApagaASenha: empty
// keeps the stored one, "-" erases it, and other text replaces it.
QJsonObject cadastroValido(const QString& senha)
{
    return QJsonObject{{"nome", "velmora-mon01"}, {"endereco", "10.20.0.5"}, {"porta_ssh", 22},
                       {"usuario", "root"},       {"senha", senha},          {"intervalo_seg", 15},
                       {"ativo", true},           {"permite_energia", true}, {"descricao", ""}};
}

}

class TesteDemoPainel : public QObject {
    Q_OBJECT
private slots:
    void respostaCompletaSemSenha()
    {
        Demo d;
        QVERIFY(d.iniciar());
        const QJsonObject p = d.painel();
        QCOMPARE(p.value("origem").toString(), QStringLiteral("SSH"));
        QVERIFY(p.value("pode_editar").toBool());
        QVERIFY(p.value("pode_energia").toBool());
        QCOMPARE(p.value("confirmacao_esperada").toString(), QStringLiteral("velmora-mon01"));
        const QJsonObject dados = p.value("dados").toObject();
        QCOMPARE(dados.value("discos").toArray().size(), 4);
        QCOMPARE(dados.value("daemons").toObject().size(), 9);
        // 86400 s is one day. toInteger() reads the value as a 64-bit whole number, the type also
        // used to compare it later.
        QVERIFY(dados.value("uptime_seg").toInteger() > 86400);
        const double cpu = dados.value("cpu").toObject().value("total").toDouble();
        QVERIFY(cpu > 0 && cpu < 100);
        const QJsonObject cadastro = p.value("cadastro").toObject();
        QVERIFY(cadastro.value("tem_senha").toBool());
        // A senha nunca vem na resposta da tela.
        QVERIFY(!cadastro.contains("senha"));
        QVERIFY(!p.contains("ultimo_pedido"));
    }

    void pedidoDeEnergiaAnotadoENaoExecutado()
    {
        Demo d;
        QVERIFY(d.iniciar());
        // The uptime is kept from before the requests, because a real restart would show as a
        // smaller number afterwards.
        const qint64 uptime = d.painel().value("dados").toObject().value("uptime_seg").toInteger();

        // A wrong confirmation must be refused with a text that names the expected one, and the
        // next check makes sure that the refused request was not noted.
        Resposta r = d.energia(QStringLiteral("REINICIAR"), QStringLiteral("outro"));
        QVERIFY(!r.ok);
        QVERIFY2(r.erro.contains(QLatin1String("velmora-mon01")), qPrintable(r.erro));
        QVERIFY(!d.painel().contains("ultimo_pedido"));

        r = d.energia(QStringLiteral("DESLIGAR"), QStringLiteral("velmora-mon01"));
        QVERIFY2(r.ok, qPrintable(r.erro));
        // The request was accepted here, so erro holds the success message, which has to say that
        // nothing is executed.
        QVERIFY(r.erro.contains(QStringLiteral("nada é executado")));
        const QJsonObject p = d.painel();
        const QJsonObject pedido = p.value("ultimo_pedido").toObject();
        QCOMPARE(pedido.value("acao").toString(), QStringLiteral("DESLIGAR"));
        QCOMPARE(pedido.value("usuario").toString(), QStringLiteral("demo"));
        // A máquina segue no ar: o tempo ligado não voltou a zero.
        QVERIFY(p.value("dados").toObject().value("uptime_seg").toInteger() >= uptime);

        // The confirmation is right this time, so the refusal can only come from the unknown
        // action.
        QVERIFY(!d.energia(QStringLiteral("FORMATAR"), QStringLiteral("velmora-mon01")).ok);
    }

    void cadastroGuardaTrocaEApagaASenha()
    {
        Demo d;
        QVERIFY(d.iniciar());
        const QString original = d.senhaGuardada();
        // Without this, a password that was empty from the start would make the comparison after
        // the first save pass for no reason.
        QVERIFY(!original.isEmpty());

        Resposta r = d.post(QStringLiteral("/servidor.php"), cadastroValido(QString()));
        QVERIFY2(r.ok, qPrintable(r.erro));
        // The password is read back through the credential route because the panel never carries
        // it, just whether there is one.
        QCOMPARE(d.senhaGuardada(), original);
        QVERIFY(r.json.value("painel").toObject().contains("dados"));

        QVERIFY(d.post(QStringLiteral("/servidor.php"), cadastroValido(QStringLiteral("nova"))).ok);
        QCOMPARE(d.senhaGuardada(), QStringLiteral("nova"));

        r = d.post(QStringLiteral("/servidor.php"), cadastroValido(QStringLiteral("-")));
        QVERIFY(r.ok);
        const QJsonObject p = r.json.value("painel").toObject();
        QVERIFY(!p.value("cadastro").toObject().value("tem_senha").toBool());
        // Sem senha não há coleta por SSH: a tela vai para o modo limitado.
        QCOMPARE(p.value("origem").toString(), QStringLiteral("LOCAL"));
        QVERIFY(!p.value("aviso").toString().isEmpty());
        QVERIFY(!p.value("dados").toObject().contains("daemons"));
    }

    void cadastroInvalidoRecusado_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QJsonValue>("valor");
        // Each row spoils one field of a valid registration. The port "22" has the right digits
        // but is text, so the type counts too, and an interval of 2 s is refused where 15 is
        // accepted.
        QTest::newRow("nome vazio") << "nome" << QJsonValue("  ");
        QTest::newRow("porta zero") << "porta_ssh" << QJsonValue(0);
        QTest::newRow("porta em texto") << "porta_ssh" << QJsonValue("22");
        QTest::newRow("intervalo curto") << "intervalo_seg" << QJsonValue(2);
    }
    void cadastroInvalidoRecusado()
    {
        QFETCH(QString, chave);
        QFETCH(QJsonValue, valor);
        Demo d;
        QVERIFY(d.iniciar());
        QJsonObject corpo = cadastroValido(QString());
        // insert() replaces the value of a key that is already there, so the other fields stay
        // valid and the refusal comes from this one.
        corpo.insert(chave, valor);
        const Resposta r = d.post(QStringLiteral("/servidor.php"), corpo);
        QVERIFY(!r.ok);
        QVERIFY(!r.erro.isEmpty());
        // A refused save must leave the registration whole, so the name is read again from the
        // server and not from the reply.
        QCOMPARE(d.painel().value("cadastro").toObject().value("nome").toString(), QStringLiteral("velmora-mon01"));
    }

    void credencialDeContextoDesconhecido()
    {
        Demo d;
        QVERIFY(d.iniciar());
        const Resposta r = d.get(QStringLiteral("/credencial_ver.php?contexto=nada&codigo=0"));
        QVERIFY(!r.ok);
    }
};

QTEST_MAIN(TesteDemoPainel)
#include "tst_demopainel.moc"
