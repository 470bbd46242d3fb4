// Atualizador: baixar conferindo o SHA-256, recusar o que não confere e
// trocar o programa em cada plataforma. O executável trocado é sempre uma
// cópia num diretório temporário; as ferramentas de macOS e Windows são
// substitutas deste teste, postas na frente do PATH.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

#include "janela/atualizadorapp.h"
#include "janela/caixas.h"
#include "servidor/servidorteste.h"

using namespace zarn;
using zarn::teste::Caixas;
using zarn::teste::RespostaRoteirizada;
using zarn::teste::ServidorTeste;

namespace {

// Drives atualizarAgora from the announced package to the replaced program, and through the ways
// it can fail. The updater is built without an API client and gets its version data from info(),
// while platform key and executable path are overridden, so the Windows and macOS paths run here
// too. The "installed program" is a small script in a temporary folder, and shell scripts placed
// first in PATH stand in for the system tools and log how they were called. After a refusal the
// tests compare the folder, the program's bytes and the recorded tried version, because a failed
// update must leave them as they were.
const QString TENTADA = QStringLiteral("atualizacao/versao_tentada");
const QString AVISADO = QStringLiteral("atualizacao/laco_avisado");
const QString ROTA = QStringLiteral("/pacotes/tavrin");
const QString FALHA = QStringLiteral("Atualização não aplicada");

// A file that cannot be opened reads as empty, so a comparison against the expected bytes fails
// instead of the helper.
QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool escrever(const QString& caminho, const QByteArray& bytes, bool executavel = false)
{
    QFile f(caminho);
    // A short write counts as a failure too, so a truncated fixture is not mistaken for a good
    // one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    if (executavel)
        return QFile::setPermissions(caminho, QFile::permissions(caminho) | QFileDevice::ExeOwner
                                                  | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    return true;
}

QString sha(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QStringList conteudo(const QString& pasta)
{
    // Hidden entries are included, so a leftover temporary file with a dot name would show up as
    // well. Sorting makes the list comparable with a literal one.
    QStringList l = QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    l.sort();
    return l;
}

// Cada chamada de uma ferramenta substituta: os argumentos, um por linha,
// seguidos de "--".
QList<QStringList> chamadas(const QString& arquivo)
{
    // For example, the lines -x, -k, -- give one call with two arguments. A call whose closing
    // "--" has not been written yet is left out, and blank lines are skipped.
    QList<QStringList> lista;
    QStringList atual;
    const QStringList linhas = QString::fromUtf8(ler(arquivo)).split(QLatin1Char('\n'));
    for (const QString& l : linhas) {
        if (l == QLatin1String("--")) {
            lista << atual;
            atual.clear();
        } else if (!l.isEmpty()) {
            atual << l;
        }
    }
    return lista;
}

// A valid script that does nothing, so that running the old program by accident has no effect, and
// its bytes show whether it was touched.
const QByteArray PROGRAMA_ANTIGO = "#!/bin/sh\nexit 0\n";

}

class TesteAtualizadorTroca : public QObject {
    Q_OBJECT

    ServidorTeste* srv = nullptr;
    QTemporaryDir* pasta = nullptr;     // onde mora o "programa instalado"
    QTemporaryDir* ferramentas = nullptr; // ditto, xattr, open e cmd substitutos
    QByteArray pathOriginal;

    QString exe() const { return pasta->filePath(QStringLiteral("Tavrin")); }

    void publicar(const QByteArray& pacote, int status = 200)
    {
        srv->roteirizar(QStringLiteral("GET"), ROTA,
                        RespostaRoteirizada::bruto(pacote, status, "application/octet-stream").semToken());
    }

    // The size defaults to 0, which stands for not announced and turns the size check off. The
    // address defaults to the package route of the test server.
    InfoVersao info(const QString& chave, const QString& sha256, qint64 tamanho = 0, QString url = {}) const
    {
        InfoVersao i;
        i.ok = true;
        i.versaoApp = QStringLiteral("1.0.13");
        i.versaoMinima = QStringLiteral("1.0.0");
        InfoVersao::Download d;
        // Tests for null, not for empty: a null address selects the server's route, while any
        // other value, even an empty one, is passed on as given.
        d.url = url.isNull() ? srv->base() + ROTA : url;
        d.sha256 = sha256;
        d.tamanho = tamanho;
        i.downloads.insert(chave, d);
        return i;
    }

    // Writes an executable script under the tool's name in the PATH folder. The body finds in $REG
    // the path of its log, the tool's name followed by ".args", which chamadas() reads back.
    void ferramenta(const QString& nome, const QByteArray& corpo)
    {
        const QString registro = ferramentas->filePath(nome + QStringLiteral(".args"));
        QByteArray roteiro = "#!/bin/sh\nREG='" + registro.toUtf8() + "'\n" + corpo;
        QVERIFY(escrever(ferramentas->filePath(nome), roteiro, true));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
        QCoreApplication::setApplicationName(QStringLiteral("Cliente-teste-troca"));
        // Kept once for the whole run, because the tests change PATH and cleanup() has to put the
        // real one back.
        pathOriginal = qgetenv("PATH");
    }
    void init()
    {
        QSettings().clear();
        srv = new ServidorTeste(this);
        QVERIFY(srv->iniciar());
        pasta = new QTemporaryDir;
        ferramentas = new QTemporaryDir;
        QVERIFY(pasta->isValid() && ferramentas->isValid());
        QVERIFY(escrever(exe(), PROGRAMA_ANTIGO, true));
        // The substitutes come first and so win over tools of the same name; the real PATH stays
        // behind them because their scripts need sh utilities such as sed and mv.
        qputenv("PATH", ferramentas->path().toUtf8() + ':' + pathOriginal);
    }
    void cleanup()
    {
        // Runs after a failed test too, so the reduced PATH of one test does not leak into the
        // next.
        qputenv("PATH", pathOriginal);
        delete srv;
        srv = nullptr;
        delete pasta;
        pasta = nullptr;
        delete ferramentas;
        ferramentas = nullptr;
        QSettings().clear();
    }

    // Recusas antes de qualquer download: nada é pedido nem gravado.
    void recusaAntesDeBaixar_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("semExecutavel");
        QTest::addColumn<QString>("trecho");
        // Well-formed digest for the rows that must be refused for another reason, so that the
        // SHA-256 check is not what stops them.
        const QString bom = sha("x");
        QTest::newRow("sem pacote para a plataforma")
            << "linux-outra" << bom << "" << false << "não oferece o programa para esta plataforma (linux-teste)";
        QTest::newRow("sem SHA-256") << "linux-teste" << "" << "" << false << "não informou o SHA-256";
        QTest::newRow("SHA-256 curto") << "linux-teste" << "abc123" << "" << false << "64 dígitos hexadecimais";
        // The right length with a wrong digit: 64 times "g" gets past a length check and must fail
        // on the hexadecimal one.
        QTest::newRow("SHA-256 não hexadecimal")
            << "linux-teste" << QString(64, QLatin1Char('g')) << "" << false << "64 dígitos hexadecimais";
        QTest::newRow("endereço file") << "linux-teste" << bom << "file:///etc/passwd" << false
                                       << "não é http nem https";
        QTest::newRow("endereço ftp") << "linux-teste" << bom << "ftp://127.0.0.1/p" << false
                                      << "não é http nem https";
        QTest::newRow("executável sumiu") << "linux-teste" << bom << "" << true << "Não encontrei o executável";
    }
    void recusaAntesDeBaixar()
    {
        QFETCH(QString, chave);
        QFETCH(QString, sha256);
        QFETCH(QString, url);
        QFETCH(bool, semExecutavel);
        QFETCH(QString, trecho);
        // The package is published even though it must not be fetched, so the zero requests
        // counted below come from the refusal and not from a missing route.
        publicar("x");
        if (semExecutavel)
            QVERIFY(QFile::remove(exe()));
        // Taken after the executable may have been removed, so in that row the folder has to stay
        // empty.
        const QStringList antes = conteudo(pasta->path());

        Caixas caixas;
        caixas.respostas = QStringList{QStringLiteral("OK")};
        AtualizadorApp atualizador(nullptr);
        atualizador.definirPlataformaDeTeste(QStringLiteral("linux-teste"));
        atualizador.definirExecutavelDeTeste(exe());
        QSignalSpy informou(&atualizador, &AtualizadorApp::informou);
        // Starts with old text to show that the call replaces whatever the caller's variable held.
        QString erro = QStringLiteral("antigo");
        // The rows carry an empty but non-null text for "no special address"; it is turned into a
        // null QString here so that info() falls back to the server's route.
        QVERIFY(!atualizador.atualizarAgora(info(chave, sha256, 0, url.isEmpty() ? QString() : url), nullptr,
                                            &erro));
        QVERIFY2(erro.contains(trecho), qPrintable(erro));
        QCOMPARE(caixas.nomes(), QStringList{FALHA});
        // The person and the caller are told the same thing: the box shows exactly the text
        // returned in erro.
        QCOMPARE(caixas.vistas.first().texto, erro);
        QCOMPARE(informou.size(), 1);
        QCOMPARE(srv->contar(QStringLiteral("GET"), ROTA), 0);
        QCOMPARE(conteudo(pasta->path()), antes);
    }

    // O pacote que não confere nunca deixa arquivo nem toca no programa.
    void pacoteRecusadoNaoDeixaNada_data()
    {
        QTest::addColumn<int>("caso");
        QTest::newRow("SHA-256 diferente") << 0;
        QTest::newRow("tamanho diferente do anunciado") << 1;
        QTest::newRow("transferência cortada") << 2;
        QTest::newRow("HTTP 404") << 3;
        QTest::newRow("servidor fecha sem responder") << 4;
        QTest::newRow("disco cheio no meio") << 5;
    }
    void pacoteRecusadoNaoDeixaNada()
    {
        QFETCH(int, caso);
        // The last case needs a package larger than the file limit set below: 512 KiB against 64
        // KiB.
        const QByteArray pacote = caso == 5 ? QByteArray(512 * 1024, 'z') : QByteArray("#!/bin/sh\necho novo\n");
        QString anunciado = sha(pacote);
        qint64 tamanho = pacote.size();
        QString trecho;
        switch (caso) {
        case 0:
            publicar(pacote);
            // The digest belongs to other content, while the size still matches, so only the
            // SHA-256 can give the refusal.
            anunciado = sha("outra coisa");
            trecho = QStringLiteral("não confere com a assinatura (SHA-256)");
            break;
        case 1:
            publicar(pacote);
            // The digest is right but the size is not: 20 bytes are served and 30 announced. The
            // expected text is built after the sum, so it quotes 30.
            tamanho += 10;
            trecho = QStringLiteral("mas o servidor anunciou %1").arg(tamanho);
            break;
        case 2: {
            RespostaRoteirizada r = RespostaRoteirizada::bruto(pacote, 200, "application/octet-stream").semToken();
            r.modo = RespostaRoteirizada::CortarNoMeio;
            srv->roteirizar(QStringLiteral("GET"), ROTA, r);
            tamanho = 0; // nem o tamanho anunciado ajuda: o corte basta
            trecho = QStringLiteral("Não foi possível baixar a versão nova de ");
            break;
        }
        case 3:
            publicar("{}", 404);
            trecho = QStringLiteral("(HTTP 404).");
            break;
        case 4:
            srv->roteirizar(QStringLiteral("GET"), ROTA, RespostaRoteirizada::fechar().semToken());
            trecho = QStringLiteral("Não foi possível baixar a versão nova de ");
            break;
        case 5:
            publicar(pacote);
            // The download is written next to the program, under its name plus ".novo", and the
            // message has to name that file.
            trecho = QStringLiteral("Não foi possível gravar %1").arg(exe() + QStringLiteral(".novo"));
            break;
        }
        // "Disco cheio": arquivos deste processo não passam de 64 KiB enquanto baixa.
        rlimit limiteAntes {};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &limiteAntes) == 0);
        if (caso == 5) {
            // Going over the file size limit raises SIGXFSZ, which ends the process by default.
            // Once ignored, the write simply fails, which is how a full disk looks to the updater.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit pequeno = limiteAntes;
            // Only the soft limit is lowered; the hard one stays, so the process may raise it
            // again without privileges.
            pequeno.rlim_cur = 64 * 1024;
            QVERIFY(setrlimit(RLIMIT_FSIZE, &pequeno) == 0);
        }
        Caixas caixas;
        caixas.respostas = QStringList{QStringLiteral("OK")};
        AtualizadorApp atualizador(nullptr);
        atualizador.definirPlataformaDeTeste(QStringLiteral("linux-teste"));
        atualizador.definirExecutavelDeTeste(exe());
        QString erro;
        const bool trocou = atualizador.atualizarAgora(info(QStringLiteral("linux-teste"), anunciado, tamanho),
                                                       nullptr, &erro);
        // Restored before the result is checked: a failing check returns at once and would leave
        // the tests that follow under the 64 KiB limit.
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limiteAntes) == 0);
        QVERIFY(!trocou);
        QVERIFY2(erro.contains(trecho), qPrintable(erro));
        QCOMPARE(caixas.nomes(), QStringList{FALHA});
        QCOMPARE(conteudo(pasta->path()), QStringList{QStringLiteral("Tavrin")});
        QCOMPARE(ler(exe()), PROGRAMA_ANTIGO);
        // Recording the version here would make the next start believe that it had been installed
        // and take it for an update loop.
        QVERIFY(!QSettings().contains(TENTADA));
        if (caso == 0) {
            // The message ends with both digests, announced first and computed second, so the
            // difference can be reported.
            QVERIFY(erro.endsWith(QStringLiteral("\n\nEsperado: %1\nObtido: %2").arg(anunciado, sha(pacote))));
        }
    }

    // No Linux a troca é de verdade: a cópia do programa vira o pacote
    // baixado, que é iniciado e deixa sua marca.
    void linuxTrocaEReabre()
    {
        const QString marca = pasta->filePath(QStringLiteral("marca"));
        // The package is itself a script that writes the mark file, so the mark appears only if
        // the downloaded program was really started.
        const QByteArray pacote = "#!/bin/sh\necho novo > '" + marca.toUtf8() + "'\n";
        publicar(pacote);
        // Seeded so that the test can see a successful swap clear the loop warning.
        QSettings().setValue(AVISADO, true);

        Caixas caixas;
        AtualizadorApp atualizador(nullptr);
        atualizador.definirPlataformaDeTeste(QStringLiteral("linux-teste"));
        atualizador.definirExecutavelDeTeste(exe());
        QSignalSpy informou(&atualizador, &AtualizadorApp::informou);
        QString erro;
        // SHA-256 anunciado em maiúsculas também confere.
        QVERIFY(atualizador.atualizarAgora(info(QStringLiteral("linux-teste"), sha(pacote).toUpper(), pacote.size()),
                                           nullptr, &erro));
        QVERIFY(erro.isEmpty());
        QVERIFY(caixas.vistas.isEmpty());
        // The new program runs on its own after the call has returned, so its mark is waited for,
        // up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marca), 10000);
        QCOMPARE(ler(marca), QByteArray("novo\n"));
        QCOMPARE(ler(exe()), pacote);
        QVERIFY(QFileInfo(exe()).isExecutable());
        // Besides the program there is only its mark: neither the ".novo" download nor a copy of
        // the old program may remain.
        QCOMPARE(conteudo(pasta->path()), (QStringList{QStringLiteral("Tavrin"), QStringLiteral("marca")}));
        QSettings config;
        // The version is recorded once the swap is done; the next sign-in compares it with the
        // running version to detect a swap that did not take.
        QCOMPARE(config.value(TENTADA).toString(), QStringLiteral("1.0.13"));
        QVERIFY(!config.contains(AVISADO));
        // Two messages, in order: the download was checked, then the program was replaced.
        QCOMPARE(informou.size(), 2);
        QCOMPARE(informou.at(0).at(0).toString(), QStringLiteral("Versão 1.0.13 baixada e conferida (SHA-256 ok)."));
        QCOMPARE(informou.at(1).at(0).toString(), QStringLiteral("Programa trocado em %1; reabrindo.").arg(exe()));
        const auto reqs = srv->requisicoes();
        QCOMPARE(reqs.size(), 1);
        QVERIFY(!reqs.first().temCabecalho("authorization"));
    }

    // Se o novo não abre, o antigo volta para o lugar e o programa segue.
    void linuxNovoQueNaoAbreDevolveOAntigo()
    {
        // The length is given because the content has a zero byte inside, where a plain conversion
        // from text would stop. The digest matches, so the failure comes from starting the file,
        // after the swap.
        const QByteArray pacote = QByteArray("\x7f\x01lixo\x00\x02", 8);
        publicar(pacote);
        QSettings().setValue(TENTADA, QStringLiteral("1.0.11"));
        Caixas caixas;
        caixas.respostas = QStringList{QStringLiteral("OK")};
        AtualizadorApp atualizador(nullptr);
        atualizador.definirPlataformaDeTeste(QStringLiteral("linux-teste"));
        atualizador.definirExecutavelDeTeste(exe());
        QString erro;
        QVERIFY(!atualizador.atualizarAgora(info(QStringLiteral("linux-teste"), sha(pacote)), nullptr, &erro));
        QVERIFY2(erro.contains(QStringLiteral("o programa anterior foi reposto")), qPrintable(erro));
        QCOMPARE(caixas.nomes(), QStringList{FALHA});
        QCOMPARE(ler(exe()), PROGRAMA_ANTIGO);
        QCOMPARE(conteudo(pasta->path()), QStringList{QStringLiteral("Tavrin")});
        // The record goes back to the version that was there before, not to the 1.0.13 that failed
        // to open.
        QCOMPARE(QSettings().value(TENTADA).toString(), QStringLiteral("1.0.11"));
    }

    void cancelarDownload()
    {
        // A server that never answers keeps the progress dialog open long enough for its button to
        // be clicked.
        srv->roteirizar(QStringLiteral("GET"), ROTA, RespostaRoteirizada::nunca().semToken());
        Caixas caixas;
        caixas.cancelarProgresso = true;
        AtualizadorApp atualizador(nullptr);
        atualizador.definirPlataformaDeTeste(QStringLiteral("linux-teste"));
        atualizador.definirExecutavelDeTeste(exe());
        QSignalSpy informou(&atualizador, &AtualizadorApp::informou);
        QString erro = QStringLiteral("antigo");
        // The digest has to be well formed, or the call would be refused before the download that
        // is to be cancelled.
        QVERIFY(!atualizador.atualizarAgora(info(QStringLiteral("linux-teste"), sha("x")), nullptr, &erro));
        // Cancelling is the person's choice, not a failure: the old text is cleared, no box
        // appears, and only the signal tells what happened.
        QVERIFY(erro.isEmpty());
        QVERIFY(caixas.vistas.isEmpty());
        QCOMPARE(caixas.progressosVistos, 1);
        QCOMPARE(informou.size(), 1);
        QCOMPARE(informou.first().at(0).toString(), QStringLiteral("Download cancelado pela pessoa."));
        QCOMPARE(conteudo(pasta->path()), QStringList{QStringLiteral("Tavrin")});
    }

    // Com a chave do Windows o programa só grava o roteiro e chama o cmd;
    // o cmd substituto guarda os argumentos e faz o "move" do roteiro.
    void windowsRoteiroECmd()
    {
        // $1 is "/c" and $2 the path of the script. The substitute keeps a copy of it, strips the
        // carriage returns, takes the two quoted paths from the move line and performs that move.
        // The log is written last, under a temporary name, and then renamed, so once it exists
        // both the copy and the move are done.
        ferramenta(QStringLiteral("cmd"),
                   "cp \"$2\" \"$REG.roteiro\"\n"
                   "linha=$(tr -d '\\r' < \"$2\" | grep '^move /y ')\n"
                   "de=$(printf '%s' \"$linha\" | sed 's/^move \\/y \"\\([^\"]*\\)\" \"\\([^\"]*\\)\" >nul$/\\1/')\n"
                   "para=$(printf '%s' \"$linha\" | sed 's/^move \\/y \"\\([^\"]*\\)\" \"\\([^\"]*\\)\" >nul$/\\2/')\n"
                   "mv -f \"$de\" \"$para\"\n"
                   "printf '%s\\n' \"$@\" -- > \"$REG.tmp\" && mv \"$REG.tmp\" \"$REG\"\n");
        const QString exeWin = pasta->filePath(QStringLiteral("Tavrin.exe"));
        // The installed program takes the name it would have on Windows, since the names of the
        // download and of the swap are derived from it.
        QVERIFY(QFile::rename(exe(), exeWin));
        const QByteArray pacote = "MZ novo programa";
        publicar(pacote);

        Caixas caixas;
        AtualizadorApp atualizador(nullptr);
        atualizador.definirPlataformaDeTeste(QStringLiteral("windows-x86_64"));
        atualizador.definirExecutavelDeTeste(exeWin);
        QSignalSpy informou(&atualizador, &AtualizadorApp::informou);
        QString erro;
        QVERIFY(atualizador.atualizarAgora(info(QStringLiteral("windows-x86_64"), sha(pacote)), nullptr, &erro));
        QVERIFY(caixas.vistas.isEmpty());

        const QString roteiro = pasta->filePath(QStringLiteral("atualizar.cmd"));
        const QString registro = ferramentas->filePath(QStringLiteral("cmd.args"));
        // cmd is started apart from this process; waiting for its log is enough for the checks
        // below.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(registro), 10000);
        QCOMPARE(chamadas(registro),
                 QList<QStringList>{(QStringList{QStringLiteral("/c"), QDir::toNativeSeparators(roteiro)})});
        // The suffix ends in ".exe", giving "Tavrin.exe.novo.exe".
        const QString novo = QDir::toNativeSeparators(exeWin + QStringLiteral(".novo.exe"));
        const QString e = QDir::toNativeSeparators(exeWin);
        // The script waits for the program's own process to end, because Windows does not let a
        // running .exe be overwritten. Here that process is the test, whose number is expected in
        // the PID line. The last line lets the script delete itself after starting the new
        // program.
        const QStringList linhas = {
            QStringLiteral("@echo off"),
            QStringLiteral("rem Atualizador do Tavrin: espera o programa fechar, troca o .exe e abre o novo."),
            QStringLiteral("set PID=%1").arg(QCoreApplication::applicationPid()),
            QStringLiteral(":espera"),
            QStringLiteral("tasklist /FI \"PID eq %PID%\" 2>nul | find \"%PID%\" >nul"),
            QStringLiteral("if not errorlevel 1 ("),
            QStringLiteral("  timeout /t 1 /nobreak >nul"),
            QStringLiteral("  goto espera"),
            QStringLiteral(")"),
            QStringLiteral("move /y \"%1\" \"%2\" >nul").arg(novo, e),
            QStringLiteral("start \"\" \"%1\"").arg(e),
            QStringLiteral("(goto) 2>nul & del \"%~f0\""),
        };
        // Compared byte for byte: lines end in CR LF, the last one included, and the text is in
        // the local 8-bit encoding.
        QCOMPARE(ler(registro + QStringLiteral(".roteiro")), (linhas.join(QStringLiteral("\r\n")) + "\r\n").toLocal8Bit());
        // It was the substitute's move that put these bytes in place, following the paths written
        // in the script.
        QCOMPARE(ler(exeWin), pacote);
        QCOMPARE(QSettings().value(TENTADA).toString(), QStringLiteral("1.0.13"));
        QCOMPARE(informou.last().at(0).toString(),
                 QStringLiteral("Roteiro de troca gravado em %1; encerrando para ele agir.").arg(roteiro));
    }

    // Sem cmd o roteiro nunca rodaria: nada é trocado e o programa segue.
    void windowsSemCmdNaoTroca()
    {
        // Leaves only the substitutes folder, where this test creates no cmd, so the lookup has to
        // fail.
        qputenv("PATH", ferramentas->path().toUtf8());
        const QString exeWin = pasta->filePath(QStringLiteral("Tavrin.exe"));
        QVERIFY(QFile::rename(exe(), exeWin));
        const QByteArray pacote = "MZ novo programa";
        publicar(pacote);
        Caixas caixas;
        caixas.respostas = QStringList{QStringLiteral("OK")};
        AtualizadorApp atualizador(nullptr);
        atualizador.definirPlataformaDeTeste(QStringLiteral("windows-arm64"));
        atualizador.definirExecutavelDeTeste(exeWin);
        QString erro;
        QVERIFY(!atualizador.atualizarAgora(info(QStringLiteral("windows-arm64"), sha(pacote)), nullptr, &erro));
        QVERIFY2(erro.contains(QStringLiteral("cmd")), qPrintable(erro));
        QCOMPARE(caixas.nomes(), QStringList{FALHA});
        QCOMPARE(ler(exeWin), PROGRAMA_ANTIGO);
        // Neither the script nor the downloaded .exe may stay behind.
        QCOMPARE(conteudo(pasta->path()), QStringList{QStringLiteral("Tavrin.exe")});
        QVERIFY(!QSettings().contains(TENTADA));
    }

    // macOS dentro de um pacote .app: o primeiro .app do zip toma o lugar do
    // atual com o nome do atual, e é aberto com "open -n".
    void macosTrocaOPacote_data()
    {
        QTest::addColumn<bool>("comBundle");
        QTest::newRow("dentro de um .app") << true;
        QTest::newRow("executável solto") << false;
    }
    void macosTrocaOPacote()
    {
        // The two layouts differ in what is replaced: the whole bundle, or just the executable
        // file.
        QFETCH(bool, comBundle);
        if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("sem zip/unzip nesta máquina");
        // The arguments are -x, -k, the zip and the target folder, so $3 and $4 are what unzip
        // needs. With exec, the exit status of unzip becomes that of ditto.
        ferramenta(QStringLiteral("ditto"), "printf '%s\\n' \"$@\" -- >> \"$REG\"\nexec unzip -q -o \"$3\" -d \"$4\"\n");
        ferramenta(QStringLiteral("xattr"), "printf '%s\\n' \"$@\" -- >> \"$REG\"\n");
        // Only logs the call and launches nothing, so inside a bundle the mark file does not
        // appear and "open" is judged by its arguments.
        ferramenta(QStringLiteral("open"), "printf '%s\\n' \"$@\" -- >> \"$REG\"\n");

        // O zip traz "Novo.app"; dentro, o executável novo.
        QTemporaryDir origem;
        const QString marca = pasta->filePath(QStringLiteral("marca"));
        const QByteArray executavelNovo = "#!/bin/sh\necho novo > '" + marca.toUtf8() + "'\n";
        QVERIFY(QDir().mkpath(origem.filePath(QStringLiteral("Novo.app/Contents/MacOS"))));
        QVERIFY(escrever(origem.filePath(QStringLiteral("Novo.app/Contents/MacOS/Tavrin")), executavelNovo, true));
        const QString zip = origem.filePath(QStringLiteral("pacote.zip"));
        QProcess zipar;
        // Run from the source folder, zip stores the bundle as "Novo.app" and not under the long
        // temporary path.
        zipar.setWorkingDirectory(origem.path());
        zipar.start(QStringLiteral("zip"), {QStringLiteral("-qr"), zip, QStringLiteral("Novo.app")});
        QVERIFY(zipar.waitForFinished(10000));
        QCOMPARE(zipar.exitCode(), 0);
        const QByteArray pacote = ler(zip);
        publicar(pacote);

        QString programa = exe();
        const QString bundle = pasta->filePath(QStringLiteral("Tavrin.app"));
        if (comBundle) {
            QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
            programa = bundle + QStringLiteral("/Contents/MacOS/Tavrin");
            // The program is moved, not copied, so the bundle is the only entry in the folder and
            // a leftover would stand out.
            QVERIFY(QFile::rename(exe(), programa));
        }
        Caixas caixas;
        AtualizadorApp atualizador(nullptr);
        atualizador.definirPlataformaDeTeste(QStringLiteral("macos"));
        atualizador.definirExecutavelDeTeste(programa);
        QString erro;
        QVERIFY2(atualizador.atualizarAgora(info(QStringLiteral("macos"), sha(pacote)), nullptr, &erro),
                 qPrintable(erro));
        QVERIFY(caixas.vistas.isEmpty());

        // Extraction folder and download both sit beside what is replaced, under fixed names, and
        // both must be gone at the end.
        const QString tmp = pasta->filePath(QStringLiteral("Velmora.extraindo"));
        const QString baixado = pasta->filePath(QStringLiteral("Velmora-macos.zip.novo"));
        QCOMPARE(chamadas(ferramentas->filePath(QStringLiteral("ditto.args"))),
                 QList<QStringList>{(QStringList{QStringLiteral("-x"), QStringLiteral("-k"), baixado, tmp})});
        // The program's path is the same as before in both layouts: "Novo.app" was put in place
        // under the old bundle's name.
        QCOMPARE(ler(programa), executavelNovo);
        QVERIFY(!QFile::exists(tmp));
        QVERIFY(!QFile::exists(baixado));
        QCOMPARE(QSettings().value(TENTADA).toString(), QStringLiteral("1.0.13"));
        const QList<QStringList> xattr = chamadas(ferramentas->filePath(QStringLiteral("xattr.args")));
        if (comBundle) {
            QCOMPARE(conteudo(pasta->path()), QStringList{QStringLiteral("Tavrin.app")});
            // Extended attributes are cleared twice, first on the extracted bundle and then on the
            // one in its final place.
            QCOMPARE(xattr, (QList<QStringList>{{QStringLiteral("-cr"), tmp + QStringLiteral("/Novo.app")},
                                                {QStringLiteral("-cr"), bundle}}));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ferramentas->filePath(QStringLiteral("open.args"))), 10000);
            // The file can exist before its line is complete, so the content is retried as well;
            // chamadas() leaves an unfinished call out.
            QTRY_COMPARE_WITH_TIMEOUT(chamadas(ferramentas->filePath(QStringLiteral("open.args"))),
                                      QList<QStringList>{(QStringList{QStringLiteral("-n"), bundle})}, 10000);
        } else {
            // Sem .app em volta, o executável do pacote troca o solto, como no Linux.
            QCOMPARE(xattr, (QList<QStringList>{{QStringLiteral("-cr"), tmp + QStringLiteral("/Novo.app")}}));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marca), 10000);
            QVERIFY(!QFile::exists(ferramentas->filePath(QStringLiteral("open.args"))));
            QCOMPARE(conteudo(pasta->path()), (QStringList{QStringLiteral("Tavrin"), QStringLiteral("marca")}));
        }
    }

    // Pasta sem gravação: oferece salvar em outro lugar; cancelar em qualquer
    // ponto não deixa mensagem nem erro.
    void pastaSemEscrita_data()
    {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<bool>("escolherArquivo");
        QTest::newRow("cancelar") << "Cancelar" << false;
        QTest::newRow("salvar, desistir no diálogo") << "Salvar em…" << false;
        QTest::newRow("salvar") << "Salvar em…" << true;
    }
    void pastaSemEscrita()
    {
        QFETCH(QString, botao);
        QFETCH(bool, escolherArquivo);
        // Nem o root cria arquivos em /proc/self: a sonda de escrita falha.
        const QString semEscrita = QStringLiteral("/proc/self/status");
        QVERIFY(QFile::exists(semEscrita));
        const QByteArray pacote = "#!/bin/sh\necho salvo\n";
        publicar(pacote);
        QTemporaryDir destino;
        const QString escolhido = destino.filePath(QStringLiteral("Tavrin-novo"));

        Caixas caixas;
        // The "OK" is for the box shown after saving. In the two rows that give up it is never
        // used, so this test does not require the list to end empty.
        caixas.respostas = QStringList{botao, QStringLiteral("OK")};
        // Left empty, the path makes Caixas reject the save dialog, which is how the second row
        // gives up.
        if (escolherArquivo)
            caixas.arquivoParaSalvar = escolhido;
        AtualizadorApp atualizador(nullptr);
        atualizador.definirPlataformaDeTeste(QStringLiteral("linux-teste"));
        atualizador.definirExecutavelDeTeste(semEscrita);
        QSignalSpy informou(&atualizador, &AtualizadorApp::informou);
        QString erro = QStringLiteral("antigo");
        // False even when the file was saved: the running program was not replaced, so the caller
        // has to carry on with it.
        QVERIFY(!atualizador.atualizarAgora(info(QStringLiteral("linux-teste"), sha(pacote)), nullptr, &erro));
        QVERIFY(erro.isEmpty());
        QVERIFY(!caixas.foraDoRoteiro);
        // Saving elsewhere installs nothing. A recorded 1.0.13 would bring up the loop warning at
        // the next sign-in.
        QVERIFY(!QSettings().contains(TENTADA));
        QCOMPARE(caixas.vistas.first().nome, QStringLiteral("pastaSemEscrita"));
        QVERIFY(caixas.vistas.first().texto.contains(QStringLiteral("A pasta do programa (/proc/self)")));
        if (!escolherArquivo) {
            QCOMPARE(caixas.vistas.size(), 1);
            // The place is asked for before the download, so giving up costs no request.
            QCOMPARE(srv->contar(QStringLiteral("GET"), ROTA), 0);
            QVERIFY(informou.isEmpty());
            QVERIFY(conteudo(destino.path()).isEmpty());
            return;
        }
        QCOMPARE(caixas.nomes(), (QStringList{QStringLiteral("pastaSemEscrita"), QStringLiteral("Versão nova salva")}));
        QCOMPARE(conteudo(destino.path()), QStringList{QStringLiteral("Tavrin-novo")});
        QCOMPARE(ler(escolhido), pacote);
        // The saved copy has to be ready to run, so the execute permission is set on it as in a
        // normal swap.
        QVERIFY(QFileInfo(escolhido).isExecutable());
        QCOMPARE(informou.last().at(0).toString(),
                 QStringLiteral("A versão 1.0.13 foi salva em %1. Substitua o programa atual por este arquivo (ou "
                                "peça a quem instalou).")
                     .arg(escolhido));
    }
};

// The boxes, the progress dialog and the save dialog are widgets and need a QApplication.
QTEST_MAIN(TesteAtualizadorTroca)
#include "tst_atualizadortroca.moc"
