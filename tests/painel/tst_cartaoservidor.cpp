// O cartão de valor do servidor: número, linhas e as cores que seguem a porcentagem.
#include <QLabel>
#include <QLocale>
#include <QtTest>

#include "painel/cartaoservidor.h"

using namespace zarn;

class TesteCartaoServidor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The expected texts have a decimal comma, as in "75,0%", so the locale is fixed before
        // the first test and not taken from the machine.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    void cores_data()
    {
        QTest::addColumn<double>("percentual");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("corEstado");
        QTest::addColumn<QString>("corValor");
        const Tema t = Tema::claro();
        const QString ambar = QStringLiteral("#ca8a04");
        // A negative percentage stands for no value: a dash, the neutral state colour and the
        // ordinary text colour.
        QTest::newRow("sem valor") << -1.0 << "—" << t.neutro.name() << t.texto.name();
        QTest::newRow("zero") << 0.0 << "0,0%" << t.sucesso.name() << t.texto.name();
        // 74.99 is shown as "75,0%" but stays green: the band is chosen from the raw number, not
        // from the rounded text.
        QTest::newRow("logo abaixo de 75") << 74.99 << "75,0%" << t.sucesso.name() << t.texto.name();
        // From 75 up the number takes the state colour too; in the rows below that, only the state
        // colour changes.
        QTest::newRow("75 é âmbar") << 75.0 << "75,0%" << ambar << ambar;
        QTest::newRow("90 é erro") << 90.0 << "90,0%" << t.erro.name() << t.erro.name();
    }
    void cores()
    {
        QFETCH(double, percentual);
        QFETCH(QString, valor);
        QFETCH(QString, corEstado);
        QFETCH(QString, corValor);
        CartaoServidor c(QStringLiteral("CPU"));
        // The theme must be in place before definirValor, which does the painting.
        c.tema = Tema::claro();
        c.definirValor(percentual, QStringLiteral("linha 1"), QStringLiteral("linha 2"));
        QCOMPARE(c.valor->text(), valor);
        QCOMPARE(c.detalhe->text(), QStringLiteral("linha 1"));
        QCOMPARE(c.complemento->text(), QStringLiteral("linha 2"));
        QCOMPARE(c.property("zarn_corEstado").toString(), corEstado);
        QCOMPARE(c.property("zarn_corValor").toString(), corValor);
        QVERIFY(c.styleSheet().contains(QStringLiteral("border-left: 4px solid %1").arg(corEstado)));
        // Qt style sheets write the "::" of a namespaced class as "--". Naming the class keeps the
        // border on the card and off its labels.
        QVERIFY(c.styleSheet().startsWith(QStringLiteral("zarn--CartaoServidor {")));
        QCOMPARE(c.valor->styleSheet(), QStringLiteral("color: %1;").arg(corValor));
    }

    void semTemaNaoPinta()
    {
        CartaoServidor c(QStringLiteral("Memória"));
        // 95 would fall in the error band, but without a theme only the text is updated and both
        // sheets stay empty.
        c.definirValor(95, {}, {});
        QCOMPARE(c.valor->text(), QStringLiteral("95,0%"));
        QVERIFY(c.styleSheet().isEmpty());
        QVERIFY(c.valor->styleSheet().isEmpty());
        // O título sai sempre em maiúsculas, pela fonte.
        QCOMPARE(c.titulo->font().capitalization(), QFont::AllUppercase);
    }

    void textoDoServidorNaoViraMarcacao()
    {
        CartaoServidor c(QStringLiteral("Disco"));
        c.definirValor(10, QStringLiteral("<b>sda</b>"), {});
        // Plain text format makes the label show the tags of "<b>sda</b>" as characters.
        QCOMPARE(c.detalhe->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TesteCartaoServidor)
#include "tst_cartaoservidor.moc"
