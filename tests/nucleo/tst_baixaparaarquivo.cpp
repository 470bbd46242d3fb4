// A baixa direto para o disco: só um corpo inteiro, com status 200 e o início
// exigido troca o arquivo; qualquer outra coisa deixa o arquivo que já estava.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "apoio/apoioteste.h"
#include "nucleo/clienteapi.h"

using namespace zarn;
using namespace zarn::teste;
using R = ClienteApi::ResultadoBaixa;

// Lets the outcome travel inside a QVariant, which is how addColumn<R> and QFETCH carry it from
// the data table to the test. The macro must stand outside any namespace, hence the fully
// qualified name.
Q_DECLARE_METATYPE(zarn::ClienteApi::ResultadoBaixa)

namespace {

const QByteArray ANTIGO = QByteArrayLiteral("conteudo anterior");
const QByteArray INICIO = QByteArrayLiteral("ZRBBKP");

// Builds a body of tamanho bytes that starts with INICIO and goes on with a pattern repeating
// every 251 bytes; the first filler byte, at i = 6, is 6 * 31 % 251 = 186. As 251 divides no power
// of two, a block lost, repeated or swapped on the way to disk shows up in the comparison.
QByteArray grande(int tamanho)
{
    QByteArray b = INICIO;
    b.reserve(tamanho);
    for (int i = b.size(); i < tamanho; ++i)
        b.append(char(i * 31 % 251));
    return b;
}

QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    // The marker keeps a missing file apart from an empty one when a comparison fails.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

}

// One server and one signed-in client serve all the tests, while init() puts the target file and
// the server script back to a known state before each of them.
class TesteBaixaParaArquivo : public QObject {
    Q_OBJECT
    ServidorTeste srv;
    // Declared after srv, so it is destroyed before the server it talks to.
    std::unique_ptr<ClienteApi> api;
    QTemporaryDir pasta;

    QString caminho() const { return pasta.filePath("b.ZRB"); }

    // Baixa e devolve o desfecho; o arquivo começa com ANTIGO.
    R baixar(const QString& destino, qint64* bytes = nullptr, QStringList* falhas = nullptr)
    {
        // The spy has to exist before the download starts, because some failures are signalled
        // while the call is still running.
        QSignalSpy falhou(api.get(), &ClienteApi::falhou);
        bool terminou = false;
        R resultado = R::Falhou;
        api->baixarAppParaArquivo("/backup_baixar.php?arquivo=b.ZRB", destino, INICIO,
                                  [&](R r, qint64 n) {
                                      terminou = true;
                                      resultado = r;
                                      if (bytes)
                                          *bytes = n;
                                  },
                                  "baixar o backup");
        // Waiting runs the event loop, without which the download could not advance. It stops as
        // soon as the callback has set terminou, or after 10 seconds.
        if (!QTest::qWaitFor([&] { return terminou; }, 10000))
            qWarning("a baixa não terminou");
        if (falhas)
            for (const auto& a : falhou)
                *falhas << a.at(0).toString();
        return resultado;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(pasta.isValid());
        QVERIFY(srv.iniciar());
        api = entrarComPerfil(srv, "ADMINISTRADOR", {});
        QVERIFY(api);
    }
    // Runs before each test and each data row, so a row that replaced the file leaves nothing
    // behind for the next one.
    void init()
    {
        srv.limparRoteiro();
        QFile f(caminho());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ANTIGO);
    }

    // The falha column has three readings: empty means no falhou signal, "*" means the reply is
    // cut and exactly one signal with any text is expected, and anything else is the exact
    // message.
    void desfechos_data()
    {
        QTest::addColumn<RespostaRoteirizada>("resposta");
        QTest::addColumn<R>("esperado");
        QTest::addColumn<QString>("falha");
        QTest::newRow("backup pequeno") << RespostaRoteirizada::bruto(INICIO + "abc", 200, "application/octet-stream")
                                        << R::Gravado << "";
        // The smallest body accepted: the required 6-byte start with nothing after it.
        QTest::newRow("so a assinatura") << RespostaRoteirizada::bruto(INICIO, 200, "application/octet-stream")
                                         << R::Gravado << "";
        // 3 MiB plus 17 bytes is 3145745, an odd size, so the last block comes out partial and its
        // tail must be written too.
        QTest::newRow("backup de varios pedacos")
            << RespostaRoteirizada::bruto(grande(3 * 1024 * 1024 + 17), 200, "application/octet-stream") << R::Gravado << "";
        // Muitos blocos e mais de um trecho mandado ao disco antes da confirmação.
        QTest::newRow("backup maior que um trecho")
            << RespostaRoteirizada::bruto(grande(9 * 1024 * 1024 + 333), 200, "application/octet-stream") << R::Gravado
            << "";
        QTest::newRow("json com 200") << RespostaRoteirizada::json({{"ok", false}, {"erro", "x"}}) << R::Recusado << "";
        // These 3 bytes match the beginning of the 6 required ones; a partial match has to be
        // refused.
        QTest::newRow("curto demais") << RespostaRoteirizada::bruto("ZRB", 200, "application/octet-stream")
                                      << R::Recusado << "";
        QTest::newRow("vazio") << RespostaRoteirizada::bruto("", 200, "application/octet-stream") << R::Recusado << "";
        // The message joins the action given by the caller with the "erro" text of the body. With
        // no such text, as in the next row, the HTTP status takes its place.
        QTest::newRow("404 com erro") << RespostaRoteirizada::json({{"erro", "Arquivo não encontrado."}}, 404)
                                      << R::Falhou << "Falha ao baixar o backup: Arquivo não encontrado.";
        QTest::newRow("500 sem corpo") << RespostaRoteirizada::bruto("", 500) << R::Falhou
                                       << "Falha ao baixar o backup: HTTP 500";
        QTest::newRow("cortado no meio") << RespostaRoteirizada::bruto(grande(200000), 200).comAtraso(0)
                                         << R::Falhou << "*";
        // Já com megabytes no temporário: ele some e o arquivo antigo fica.
        QTest::newRow("cortado depois de varios blocos")
            << RespostaRoteirizada::bruto(grande(10 * 1024 * 1024), 200).comAtraso(0) << R::Falhou << "*";
    }
    void desfechos()
    {
        QFETCH(RespostaRoteirizada, resposta);
        QFETCH(R, esperado);
        QFETCH(QString, falha);
        // The table only marks the row; the cut itself is switched on here, before the reply is
        // handed to the server.
        if (falha == QLatin1String("*"))
            resposta.modo = RespostaRoteirizada::CortarNoMeio;
        srv.roteirizar("GET", "/app/backup_baixar.php", resposta);
        // No body has size -1, so this value surviving would show that the callback reported no
        // size.
        qint64 bytes = -1;
        QStringList falhas;
        QCOMPARE(baixar(caminho(), &bytes, &falhas), esperado);
        // A saved file must match the body byte for byte, and the reported count must match too: 9
        // for the small backup, 6 of start plus "abc".
        if (esperado == R::Gravado) {
            QCOMPARE(ler(caminho()), resposta.corpo);
            QCOMPARE(bytes, qint64(resposta.corpo.size()));
        } else {
            QCOMPARE(ler(caminho()), ANTIGO);
        }
        if (falha.isEmpty())
            QVERIFY(falhas.isEmpty());
        else if (falha == QLatin1String("*"))
            QCOMPARE(falhas.size(), 1);
        else
            QCOMPARE(falhas, QStringList{falha});
        // Nada de arquivo temporário esquecido na pasta.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files), QStringList{"b.ZRB"});
        // The server is shared by all the rows, so the request of this row is the last one
        // recorded.
        const auto pedido = srv.requisicoes().last();
        QCOMPARE(pedido.consulta, QStringLiteral("arquivo=b.ZRB"));
        QVERIFY(pedido.token().size() > 0);
    }

    void semConexaoNaoMexe()
    {
        ClienteApi outro;
        outro.definirServidor(QStringLiteral("http://127.0.0.1:%1").arg(portaFechada()));
        QSignalSpy falhou(&outro, &ClienteApi::falhou);
        // Starts as the opposite of what is expected, so R::Falhou can only have come from the
        // callback.
        R resultado = R::Gravado;
        bool terminou = false;
        outro.baixarAppParaArquivo("/b", caminho(), INICIO, [&](R r, qint64) { resultado = r; terminou = true; }, "baixar");
        QTRY_VERIFY(terminou);
        QCOMPARE(resultado, R::Falhou);
        QCOMPARE(falhou.size(), 1);
        QVERIFY(falhou.first().at(0).toString().startsWith("Não foi possível falar com"));
        QCOMPARE(ler(caminho()), ANTIGO);
    }

    // Sem endereço: o aviso dentro da chamada, o fim logo depois de ela voltar.
    void semEnderecoTerminaLogoDepois()
    {
        ClienteApi outro;
        QSignalSpy falhou(&outro, &ClienteApi::falhou);
        bool terminou = false;
        // The flag turns true just for R::Falhou, so a single check covers both the call and its
        // outcome.
        outro.baixarAppParaArquivo("/b", caminho(), INICIO, [&](R r, qint64) { terminou = r == R::Falhou; }, "baixar");
        QVERIFY(!terminou);
        QCOMPARE(falhou.size(), 1);
        QCOMPARE(falhou.first().at(0).toString(), QStringLiteral("Endereço do servidor não configurado."));
        QTRY_VERIFY(terminou);
    }

    // The reply is good and the disk is what fails: the caller learns it from R::NaoGravou alone,
    // with no falhou signal.
    void pastaQueNaoExisteNaoGrava()
    {
        srv.roteirizar("GET", "/app/backup_baixar.php", RespostaRoteirizada::bruto(INICIO + "x", 200));
        QStringList falhas;
        QCOMPARE(baixar(pasta.filePath("nao/existe/b.ZRB"), nullptr, &falhas), R::NaoGravou);
        QVERIFY(falhas.isEmpty());
    }

    // The context dies before the reply, which is held for 100 ms; after that neither the callback
    // may run nor the file change.
    void contextoMortoNaoChama()
    {
        srv.roteirizar("GET", "/app/backup_baixar.php", RespostaRoteirizada::bruto(INICIO + "x", 200).comAtraso(100));
        auto* contexto = new QObject;
        bool chamou = false;
        api->baixarAppParaArquivo("/backup_baixar.php", caminho(), INICIO, [&](R, qint64) { chamou = true; }, "baixar",
                                  contexto);
        delete contexto;
        QTest::qWait(400);
        QVERIFY(!chamou);
        QCOMPARE(ler(caminho()), ANTIGO);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc include has to come after it.
QTEST_MAIN(TesteBaixaParaArquivo)
#include "tst_baixaparaarquivo.moc"
