// Rotas de demonstração da administração, pelo cliente de verdade: usuários,
// configurações, estado do histórico, senha própria e backups.
#include <QTemporaryDir>
#include <QTest>

#include "apoio/apoiodemo.h"

using namespace zarn;
using zarn::teste::DemoConectado;

// Runs the demo server's administration routes through the real client: users, settings, AI
// passwords, the user's own password and backups. Each test works on the DemoConectado that init()
// connects and cleanup() destroys. The usual path is a read, a change by post(), and a second read
// that must show the change, with the refusals tested beside the accepted calls. Credentials and
// file transfers answer through callbacks, so those tests wait on the event loop before they
// compare anything.
class TesteDemoAdministracao : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoConectado> d;

private slots:
    // QtTest calls this before each test function and again before each data row, so the four rows
    // of senhasDaIaReveladas() get a connection each. If a check fails here, QtTest skips the test
    // function, which therefore doesn't run with an unconnected d.
    void init()
    {
        d = std::make_unique<DemoConectado>();
        QVERIFY(d->iniciar());
    }
    void cleanup()
    {
        // A failed QVERIFY returns early from the test, but cleanup() still runs, so the old
        // connection is gone before init() builds the next one.
        d.reset();
    }

    void usuariosCriarEditarDesativar()
    {
        auto r = d->get("/usuarios.php");
        const QJsonArray lista = r->value("usuarios").toArray();
        QVERIFY(lista.size() >= 4);
        // The list has to open with the signed-in account, flagged by "eu".
        QVERIFY(lista.first().toObject().value("eu").toBool());
        QVERIFY(!r->value("acessos_ia").toArray().isEmpty());
        // Five characters are refused with a message that names the minimum of 8. The next post
        // has a password of exactly eight, the shortest that may pass.
        r = d->post("/usuario_salvar.php", {{"nome", "Nova"}, {"usuario", "nova"}, {"senha", "curta"}, {"permissao", "OPERADOR"}});
        QVERIFY(r.erro.contains("8 caracteres"));
        r = d->post("/usuario_salvar.php",
                    {{"nome", "Nova"}, {"usuario", "nova"}, {"senha", "12345678"}, {"permissao", "OPERADOR"}, {"ativo", true}});
        const int codigo = r->value("codigo").toInt();
        QVERIFY(codigo > 0);
        r = d->get(QStringLiteral("/usuario.php?codigo=%1").arg(codigo));
        QCOMPARE(r->value("usuario").toObject().value("nome").toString(), QStringLiteral("Nova"));
        QVERIFY(!r->value("usuario").toObject().contains("senha"));
        QVERIFY(!d->post("/usuario_excluir.php", {{"codigo", 1}}).ok); // a própria
        QVERIFY(d->post("/usuario_excluir.php", {{"codigo", codigo}}).ok);
        r = d->get(QStringLiteral("/usuario.php?codigo=%1").arg(codigo));
        // Deleting a user keeps the record and turns "ativo" off. The comparison is with
        // QJsonValue(false) because toBool() would also give false if the key were absent.
        QCOMPARE(r->value("usuario").toObject().value("ativo"), QJsonValue(false));
        QCOMPARE(d->get("/permissoes.php")->value("origem").toString(), QStringLiteral("tabela"));
    }

    void configuracoesGuardadasEHistorico()
    {
        auto r = d->get("/configuracoes.php");
        QVERIFY(r->value("pode_editar").toBool());
        QVERIFY(!r->value("configuracoes").toObject().contains("nimbra_senha"));
        // "expurgo_ativo" goes out as the number 0 and must come back as the boolean false. The
        // blank "nimbra_senha" must not erase the stored password, so "nimbra_senha_configurada"
        // is still true afterwards.
        QVERIFY(d->post("/configuracoes_salvar.php", {{"timeout_sessao_min", 45}, {"expurgo_ativo", 0}, {"nimbra_senha", ""}}).ok);
        r = d->get("/configuracoes.php");
        QCOMPARE(r->value("configuracoes").toObject().value("timeout_sessao_min").toInt(), 45);
        QCOMPARE(r->value("configuracoes").toObject().value("expurgo_ativo"), QJsonValue(false));
        QVERIFY(r->value("configuracoes").toObject().value("nimbra_senha_configurada").toBool());
        r = d->get("/manutencao.php");
        QVERIFY(r->value("em_andamento").isObject());
        QVERIFY(!r->value("progresso").toObject().value("METRICA_HORA").toString().isEmpty());
        QVERIFY(!d->get("/modelos_motor.php?motor=NIMBRA")->value("modelos").toArray().isEmpty());
    }

    // "Mostrar" das senhas da IA: o valor guardado volta pela rota comum das credenciais.
    void senhasDaIaReveladas_data()
    {
        // "codigo" is the user who owns the password, and 0 in the row for the system one. An
        // empty "valor" marks the row where the server must refuse.
        QTest::addColumn<QString>("contexto");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("valor");
        QTest::newRow("a própria") << "usuario.nimbra_senha" << 1 << "minha-chave-nimbra";
        QTest::newRow("de outro, pelo administrador") << "usuario.nimbra_senha" << 3 << "chave-do-joao";
        QTest::newRow("a do sistema") << "nimbra.senha" << 0 << "s3nh4-do-sistema";
        QTest::newRow("usuário que não existe") << "usuario.nimbra_senha" << 999 << "";
    }
    void senhasDaIaReveladas()
    {
        QFETCH(QString, contexto);
        QFETCH(int, codigo);
        QFETCH(QString, valor);
        bool terminou = false, ok = false;
        QString recebido;
        // The lambda only stores the answer. A QVERIFY inside it would return from the lambda, not
        // from the test.
        d->api.buscarCredencial(contexto, codigo, [&](bool certo, const QString& v, const QString&) {
            ok = certo;
            recebido = v;
            terminou = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return terminou; }, 5000));
        // Success is expected exactly when the row has a value: user 999 must fail, the other
        // three rows must succeed. The text is compared only after a success.
        QCOMPARE(ok, !valor.isEmpty());
        if (ok)
            QCOMPARE(recebido, valor);
    }

    void trocaDaPropriaSenhaValeNoLogin()
    {
        QVERIFY(!d->post("/minha_senha.php", {{"senha_atual", "errada"}, {"senha_nova", "novasenha1"}, {"senha_confirma", "novasenha1"}}).ok);
        QVERIFY(d->post("/minha_senha.php", {{"senha_atual", "demo"}, {"senha_nova", "novasenha1"}, {"senha_confirma", "novasenha1"}}).ok);
        ClienteApi outro;
        // A second client proves that the new password works at login, while the first one goes on
        // using the session it already had.
        QVERIFY(zarn::teste::entrarNoDemo(outro, d->demo, "novasenha1"));
        QVERIFY(d->get("/minha_conta_ia.php")->value("conta").toObject().value("pode_editar").toBool());
    }

    void backupsDeVerdade()
    {
        auto r = d->get("/backup.php");
        const QJsonArray backups = r->value("backups").toArray();
        QVERIFY(backups.size() >= 2);
        // This same backup is downloaded, sent back and finally deleted, so its name is kept from
        // the first reading.
        const QString nome = backups.first().toObject().value("arquivo").toString();
        QTemporaryDir pasta;
        const QString destino = pasta.filePath("b.ZRB");
        bool terminou = false;
        ClienteApi::ResultadoBaixa res = ClienteApi::ResultadoBaixa::Falhou;
        // The name travels in the query string, so it is percent-encoded. The result is plain
        // ASCII, which makes fromLatin1() enough.
        d->api.baixarAppParaArquivo("/backup_baixar.php?arquivo=" + QString::fromLatin1(QUrl::toPercentEncoding(nome)),
                                  destino, "ZRBBKP", [&](ClienteApi::ResultadoBaixa x, qint64) { res = x; terminou = true; },
                                  "baixar");
        QVERIFY(QTest::qWaitFor([&] { return terminou; }, 5000));
        QCOMPARE(res, ClienteApi::ResultadoBaixa::Gravado);
        // JSON numbers are read as double, hence the cast to compare with the size on disk.
        QCOMPARE(QFileInfo(destino).size(), qint64(backups.first().toObject().value("bytes").toDouble()));

        // Envio: o arquivo baixado volta e entra na lista.
        QJsonObject enviado;
        // The flag is reused and must go back to false, or the next wait would end at once with
        // "enviado" still empty.
        terminou = false;
        d->api.enviarArquivoApp("/backup_enviar.php", "arquivo", destino, [&](const QJsonObject& o) { enviado = o; terminou = true; },
                              "enviar");
        QVERIFY(QTest::qWaitFor([&] { return terminou; }, 5000));
        QVERIFY(enviado.value("ok").toBool());
        QVERIFY(enviado.value("comando").toString().startsWith("zarn_daemons restaurar "));

        // Um backup novo passa por pendente e processando antes de aparecer.
        QVERIFY(d->post("/backup_gerar.php", {{"com_historico", false}, {"senha", ""}}).ok);
        // Either status is accepted, because the test doesn't control how far the job has moved by
        // the time of this read. A second request made now must be refused.
        const QString status = d->get("/backup.php")->value("estado").toObject().value("status").toString();
        QVERIFY(status == "PENDENTE" || status == "PROCESSANDO");
        QVERIFY(!d->post("/backup_gerar.php", {{"com_historico", false}, {"senha", ""}}).ok);
        QVERIFY(d->post("/backup_excluir.php", {{"arquivo", nome}}).ok);
        // Deleting the same file twice is an error, not a silent success.
        QVERIFY(!d->post("/backup_excluir.php", {{"arquivo", nome}}).ok);
    }
};

QTEST_MAIN(TesteDemoAdministracao)
#include "tst_demoadministracao.moc"
