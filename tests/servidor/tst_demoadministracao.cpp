// Rotas de demonstração da administração, pelo cliente de verdade: usuários,
// configurações, estado do histórico, senha própria e backups.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "nucleo/clienteapi.h"
#include "servidor/servidordemo.h"

using namespace zarn;
using zarn::teste::ServidorDemo;

class TesteDemoAdministracao : public QObject {
    Q_OBJECT
    std::unique_ptr<ServidorDemo> demo;
    std::unique_ptr<ClienteApi> api;

    // GET/POST sob "/app"; o objeto da resposta, ou a mensagem de falha em "falha".
    QJsonObject pedir(const QString& rota, const QJsonObject& corpo = {}, bool post = false)
    {
        QJsonObject r;
        bool terminou = false;
        auto aoOk = [&](const QJsonObject& o) { r = o; terminou = true; };
        auto aoErro = [&](const QString& m) { r = {{"falha", m}}; terminou = true; };
        if (post)
            api->enviarApp(rota, corpo, aoOk, "x", nullptr, aoErro);
        else
            api->buscarApp(rota, aoOk, "x", nullptr, aoErro);
        if (!QTest::qWaitFor([&] { return terminou; }, 5000))
            return {{"falha", "sem resposta"}};
        return r;
    }

private slots:
    void init()
    {
        demo = std::make_unique<ServidorDemo>();
        QVERIFY(demo->iniciar(QHostAddress::LocalHost, 0));
        api = std::make_unique<ClienteApi>();
        api->definirServidor(demo->servidor().base());
        QSignalSpy entrou(api.get(), &ClienteApi::entrou);
        api->entrar("demo", "demo");
        QVERIFY(entrou.wait(5000) && entrou.first().at(0).toBool());
    }
    void cleanup()
    {
        api.reset();
        demo.reset();
    }

    void usuariosCriarEditarDesativar()
    {
        QJsonObject r = pedir("/usuarios.php");
        const QJsonArray lista = r.value("usuarios").toArray();
        QVERIFY(lista.size() >= 4);
        QVERIFY(lista.first().toObject().value("eu").toBool());
        QVERIFY(!r.value("acessos_ia").toArray().isEmpty());
        r = pedir("/usuario_salvar.php", {{"nome", "Nova"}, {"usuario", "nova"}, {"senha", "curta"}, {"permissao", "OPERADOR"}}, true);
        QVERIFY(r.value("falha").toString().contains("8 caracteres"));
        r = pedir("/usuario_salvar.php",
                  {{"nome", "Nova"}, {"usuario", "nova"}, {"senha", "12345678"}, {"permissao", "OPERADOR"}, {"ativo", true}}, true);
        const int codigo = r.value("codigo").toInt();
        QVERIFY(codigo > 0);
        r = pedir(QStringLiteral("/usuario.php?codigo=%1").arg(codigo));
        QCOMPARE(r.value("usuario").toObject().value("nome").toString(), QStringLiteral("Nova"));
        QVERIFY(!r.value("usuario").toObject().contains("senha"));
        QVERIFY(pedir("/usuario_excluir.php", {{"codigo", 1}}, true).contains("falha")); // a própria
        QVERIFY(!pedir("/usuario_excluir.php", {{"codigo", codigo}}, true).contains("falha"));
        r = pedir(QStringLiteral("/usuario.php?codigo=%1").arg(codigo));
        QCOMPARE(r.value("usuario").toObject().value("ativo"), QJsonValue(false));
        QCOMPARE(pedir("/permissoes.php").value("origem").toString(), QStringLiteral("tabela"));
    }

    void configuracoesGuardadasEHistorico()
    {
        QJsonObject r = pedir("/configuracoes.php");
        QVERIFY(r.value("pode_editar").toBool());
        QVERIFY(!r.value("configuracoes").toObject().contains("nimbra_senha"));
        QVERIFY(!pedir("/configuracoes_salvar.php", {{"timeout_sessao_min", 45}, {"expurgo_ativo", 0}, {"nimbra_senha", ""}}, true)
                     .contains("falha"));
        r = pedir("/configuracoes.php");
        QCOMPARE(r.value("configuracoes").toObject().value("timeout_sessao_min").toInt(), 45);
        QCOMPARE(r.value("configuracoes").toObject().value("expurgo_ativo"), QJsonValue(false));
        QVERIFY(r.value("configuracoes").toObject().value("nimbra_senha_configurada").toBool());
        r = pedir("/manutencao.php");
        QVERIFY(r.value("em_andamento").isObject());
        QVERIFY(!r.value("progresso").toObject().value("METRICA_HORA").toString().isEmpty());
        QVERIFY(!pedir("/modelos_motor.php?motor=NIMBRA").value("modelos").toArray().isEmpty());
    }

    // "Mostrar" das senhas da IA: o valor guardado volta pela rota comum das credenciais.
    void senhasDaIaReveladas_data()
    {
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
        api->buscarCredencial(contexto, codigo, [&](bool certo, const QString& v, const QString&) {
            ok = certo;
            recebido = v;
            terminou = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return terminou; }, 5000));
        QCOMPARE(ok, !valor.isEmpty());
        if (ok)
            QCOMPARE(recebido, valor);
    }

    void trocaDaPropriaSenhaValeNoLogin()
    {
        QVERIFY(pedir("/minha_senha.php", {{"senha_atual", "errada"}, {"senha_nova", "novasenha1"}, {"senha_confirma", "novasenha1"}}, true)
                    .contains("falha"));
        QVERIFY(!pedir("/minha_senha.php", {{"senha_atual", "demo"}, {"senha_nova", "novasenha1"}, {"senha_confirma", "novasenha1"}}, true)
                     .contains("falha"));
        ClienteApi outro;
        outro.definirServidor(demo->servidor().base());
        QSignalSpy entrou(&outro, &ClienteApi::entrou);
        outro.entrar("demo", "novasenha1");
        QVERIFY(entrou.wait(5000) && entrou.first().at(0).toBool());
        QVERIFY(pedir("/minha_conta_ia.php").value("conta").toObject().value("pode_editar").toBool());
    }

    void backupsDeVerdade()
    {
        QJsonObject r = pedir("/backup.php");
        const QJsonArray backups = r.value("backups").toArray();
        QVERIFY(backups.size() >= 2);
        const QString nome = backups.first().toObject().value("arquivo").toString();
        QTemporaryDir pasta;
        const QString destino = pasta.filePath("b.ZRB");
        bool terminou = false;
        ClienteApi::ResultadoBaixa res = ClienteApi::ResultadoBaixa::Falhou;
        api->baixarAppParaArquivo("/backup_baixar.php?arquivo=" + QString::fromLatin1(QUrl::toPercentEncoding(nome)),
                                  destino, "ZRBBKP", [&](ClienteApi::ResultadoBaixa x, qint64) { res = x; terminou = true; },
                                  "baixar");
        QVERIFY(QTest::qWaitFor([&] { return terminou; }, 5000));
        QCOMPARE(res, ClienteApi::ResultadoBaixa::Gravado);
        QCOMPARE(QFileInfo(destino).size(), qint64(backups.first().toObject().value("bytes").toDouble()));

        // Envio: o arquivo baixado volta e entra na lista.
        QJsonObject enviado;
        terminou = false;
        api->enviarArquivoApp("/backup_enviar.php", "arquivo", destino, [&](const QJsonObject& o) { enviado = o; terminou = true; },
                              "enviar");
        QVERIFY(QTest::qWaitFor([&] { return terminou; }, 5000));
        QVERIFY(enviado.value("ok").toBool());
        QVERIFY(enviado.value("comando").toString().startsWith("zarn_daemons restaurar "));

        // Um backup novo passa por pendente e processando antes de aparecer.
        QVERIFY(!pedir("/backup_gerar.php", {{"com_historico", false}, {"senha", ""}}, true).contains("falha"));
        const QString status = pedir("/backup.php").value("estado").toObject().value("status").toString();
        QVERIFY(status == "PENDENTE" || status == "PROCESSANDO");
        QVERIFY(pedir("/backup_gerar.php", {{"com_historico", false}, {"senha", ""}}, true).contains("falha"));
        QVERIFY(!pedir("/backup_excluir.php", {{"arquivo", nome}}, true).contains("falha"));
        QVERIFY(pedir("/backup_excluir.php", {{"arquivo", nome}}, true).contains("falha"));
    }
};

QTEST_MAIN(TesteDemoAdministracao)
#include "tst_demoadministracao.moc"
