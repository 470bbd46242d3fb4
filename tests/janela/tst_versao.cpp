// Regras de versão: o que é versão, a chave de cada forma e a ordem entre elas.
#include <QtTest>

#include "janela/versao.h"

using namespace zarn;

// Table-driven checks of version strings: whether one is accepted, which five-number key it gets,
// and how two of them order. Qt Test runs each test slot once per row of the slot with the same
// name plus "_data", so a new case needs just a new row. The slots share no state and can run in
// any order. Several strings recur across the tables, so a changed rule usually has to be updated
// in more than one.
class TesteVersao : public QObject {
    Q_OBJECT

private slots:
    void valida_data()
    {
        QTest::addColumn<QString>("v");
        QTest::addColumn<bool>("valida");
        QTest::newRow("três partes") << "1.0.12" << true;
        QTest::newRow("zeros à esquerda") << "01.0.012" << true;
        QTest::newRow("0.0.0") << "0.0.0" << true;
        QTest::newRow("data") << "2026.1.15" << true;
        QTest::newRow("data com build") << "2026.01.15.3" << true;
        // Four digits in the first part are enough to make a date, even for an implausible year;
        // 12345 below is rejected.
        QTest::newRow("ano 1234 é data") << "1234.5.6" << true;
        QTest::newRow("vazio") << "" << false;
        QTest::newRow("duas partes") << "1.2" << false;
        QTest::newRow("quatro partes curtas") << "1.2.3.4" << false;
        QTest::newRow("parte de quatro dígitos") << "1.0.1000" << false;
        QTest::newRow("letra") << "1.0.12a" << false;
        QTest::newRow("espaço antes") << " 1.0.12" << false;
        QTest::newRow("espaço depois") << "1.0.12 " << false;
        QTest::newRow("ano de cinco dígitos") << "12345.1.1" << false;
        QTest::newRow("data sem dia") << "2026.1." << false;
        QTest::newRow("data de duas partes") << "2026.1" << false;
        QTest::newRow("mês de três dígitos") << "2026.123.1" << false;
    }
    void valida()
    {
        QFETCH(QString, v);
        QFETCH(bool, valida);
        QCOMPARE(versao::valida(v), valida);
    }

    // The key is kind, three numbers, build. Kind is 1 for three short parts, 0 for a date and -1
    // for the rest, so comparing keys from the left settles the kind first.
    void partes_data()
    {
        QTest::addColumn<QString>("v");
        QTest::addColumn<QList<int>>("chave");
        QTest::newRow("três partes") << "1.0.12" << QList<int>{1, 1, 0, 12, 0};
        QTest::newRow("zeros à esquerda") << "007.0.012" << QList<int>{1, 7, 0, 12, 0};
        // Accepted by valida, yet given the same key as text that is no version.
        QTest::newRow("0.0.0 não é versão na chave") << "0.0.0" << QList<int>{-1, 0, 0, 0, 0};
        QTest::newRow("data sem build") << "2026.1.15" << QList<int>{0, 2026, 1, 15, 0};
        QTest::newRow("data com build") << "2026.01.15.3" << QList<int>{0, 2026, 1, 15, 3};
        // 99999999999 exceeds a 32-bit int, so the build becomes 0 while the date parts stay.
        QTest::newRow("build que não cabe") << "2026.1.15.99999999999" << QList<int>{0, 2026, 1, 15, 0};
        QTest::newRow("não é versão") << "1.0.1000" << QList<int>{-1, 0, 0, 0, 0};
        QTest::newRow("vazio") << "" << QList<int>{-1, 0, 0, 0, 0};
    }
    void partes()
    {
        QFETCH(QString, v);
        QFETCH(QList<int>, chave);
        QCOMPARE(versao::partes(v), chave);
    }

    void comparar_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("esperado");
        QTest::newRow("patch mais novo") << "1.0.13" << "1.0.12" << 1;
        // As text "1.0.12" would sort first, since '1' comes before '9'; as numbers 12 beats 9.
        QTest::newRow("ordem numérica, não de texto") << "1.0.12" << "1.0.9" << 1;
        QTest::newRow("zeros à esquerda iguais") << "1.0.12" << "01.0.012" << 0;
        QTest::newRow("menor") << "1.0.12" << "1.1.0" << -1;
        QTest::newRow("data igual com zeros e build 0") << "2026.1.15" << "2026.01.15.0" << 0;
        QTest::newRow("build mais novo") << "2026.1.15.3" << "2026.1.15" << 1;
        QTest::newRow("data comparada parte a parte") << "2026.12.1" << "2026.2.30" << 1;
        QTest::newRow("data abaixo de 0.0.1") << "2026.1.15" << "0.0.1" << -1;
        // Kind 0 against kind 1 decides before the year 2999 is looked at.
        QTest::newRow("data abaixo de 1.0.12") << "2999.12.31.9" << "1.0.12" << -1;
        QTest::newRow("0.0.0 igual ao que não é versão") << "0.0.0" << "abc" << 0;
        QTest::newRow("0.0.0 abaixo de data") << "0.0.0" << "2026.1.15" << -1;
        QTest::newRow("não versões iguais entre si") << "1.2" << "1.0.1000" << 0;
        QTest::newRow("vazio igual a 12345.1.1") << "" << "12345.1.1" << 0;
        QTest::newRow("não versão abaixo de data") << "1.0.12a" << "1234.5.6" << -1;
        QTest::newRow("espaço não é versão") << " 1.0.12" << "0.0.1" << -1;
        QTest::newRow("build enorme igual à data sem build") << "2026.1.15.99999999999" << "2026.1.15" << 0;
    }
    void comparar()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, esperado);
        QCOMPARE(versao::comparar(a, b), esperado);
        // Swapping the arguments must flip the sign, so each row covers both directions, and
        // results must be exactly -1, 0 or 1.
        QCOMPARE(versao::comparar(b, a), -esperado);
    }
};

// Runs without creating an application object, so slots added here can't rely on one.
QTEST_APPLESS_MAIN(TesteVersao)
#include "tst_versao.moc"
