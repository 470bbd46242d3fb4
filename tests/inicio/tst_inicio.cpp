// O programa de verdade, rodado como processo: a consulta de versão e o
// que vai para a saída padrão e a de erro.
#include <QFile>
#include <QProcess>
#include <QTranslator>
#include <QtTest>

// Runs the built program, found through TAVRIN_EXE, as a child process and judges it by its exit
// status and its two output streams. The version query has to answer and exit with no display
// available, while arguments that merely resemble it have to leave the program running, on the
// offscreen platform, until the test kills it. The last test starts no child: it reads the
// Portuguese Qt catalogue from the resources linked into this test binary.
class TesteInicio : public QObject {
    Q_OBJECT

    static QProcessEnvironment semTela()
    {
        // Without these three variables a child that tried to open a window on Linux would have no
        // display and no offscreen fallback, so the query must be answered before that point.
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.remove(QStringLiteral("DISPLAY"));
        amb.remove(QStringLiteral("WAYLAND_DISPLAY"));
        amb.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return amb;
    }

private slots:
    void versao_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("sozinho") << QStringList{"--versao"};
        QTest::newRow("depois de opcao do toolkit") << QStringList{"-style", "fusion", "--versao"};
        QTest::newRow("duas vezes") << QStringList{"--versao", "--versao"};
        QTest::newRow("com argumento depois") << QStringList{"--versao", "--nao-existe"};
    }
    void versao()
    {
        QFETCH(QStringList, args);
        QProcess p;
        p.setProcessEnvironment(semTela());
        p.start(QStringLiteral(TAVRIN_EXE), args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput(), QByteArray("1.0.12\n"));
        QCOMPARE(p.readAllStandardError(), QByteArray());
    }

    void parecidoComVersaoNaoEhAConsulta_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::newRow("maiusculas") << "--VERSAO";
        QTest::newRow("com valor") << "--versao=1";
        QTest::newRow("traco simples") << "-versao";
    }
    void parecidoComVersaoNaoEhAConsulta()
    {
        // Sem a consulta, o programa abre o diálogo de entrada: nada de versão
        // na saída padrão nem aviso de tradução (ela está embutida).
        QFETCH(QString, arg);
        QProcess p;
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        amb.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir::tempPath() + QStringLiteral("/tavrin-inicio-cfg"));
        p.setProcessEnvironment(amb);
        p.start(QStringLiteral(TAVRIN_EXE), {arg});
        QVERIFY(p.waitForStarted());
        // Still running after 1.5 s is the sign that the argument was not taken as the query; an
        // early exit, whatever its code, fails here.
        QVERIFY(!p.waitForFinished(1500));
        p.kill();
        p.waitForFinished();
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
        QVERIFY(!p.readAllStandardError().contains("aviso: a tradução do Qt"));
    }

    void traducaoEmbutida()
    {
        QVERIFY(QFile::exists(QStringLiteral(":/i18n/qtbase_pt_BR.qm")));
        QTranslator t;
        QVERIFY(t.load(QStringLiteral("qtbase_pt_BR"), QStringLiteral(":/i18n")));
        QVERIFY(!t.isEmpty());
    }
};

// No widgets are created in this process, so a QCoreApplication is enough and the test itself
// needs no display.
QTEST_GUILESS_MAIN(TesteInicio)
#include "tst_inicio.moc"
