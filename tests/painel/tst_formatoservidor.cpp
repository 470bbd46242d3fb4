// Os textos de números da tela do servidor, num locale brasileiro.
#include <QJsonObject>
#include <QLocale>
#include <QtTest>
#include <cmath>

#include "painel/formatoservidor.h"

using namespace zarn;

class TesteFormatoServidor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Sizes, rates and percentages are expected with a decimal comma, so the default locale is
        // set once before all the tests.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    void duracao_data()
    {
        QTest::addColumn<qint64>("segundos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero") << qint64(0) << "—";
        QTest::newRow("negativo") << qint64(-5) << "—";
        QTest::newRow("só segundos") << qint64(45) << "45 s";
        QTest::newRow("um minuto exato") << qint64(60) << "1 min";
        // 3725 is 3600 + 2 × 60 + 5, and the 5 seconds left over are dropped.
        QTest::newRow("hora e minutos") << qint64(3725) << "1 h, 2 min";
        QTest::newRow("minuto zerado some") << qint64(7230) << "2 h";
        // 86399 is 23 h, 59 min and 59 s; the remainder is cut, not rounded up to a day.
        QTest::newRow("quase um dia") << qint64(86399) << "23 h, 59 min";
        QTest::newRow("um dia") << qint64(86400) << "1 dia";
        // The sum is 1 day, 1 h, 1 min and 1 s. Once there are days, only the hours may follow.
        QTest::newRow("dia, hora; minutos e segundos somem") << qint64(86400 + 3600 + 61) << "1 dia, 1 h";
        QTest::newRow("dois dias") << qint64(172800) << "2 dias";
        // The extra 1000 s are 16 min 40 s and vanish, leaving the hours at 4.
        QTest::newRow("nove dias e horas") << qint64(9 * 86400 + 4 * 3600 + 1000) << "9 dias, 4 h";
    }
    void duracao()
    {
        QFETCH(qint64, segundos);
        QFETCH(QString, texto);
        QCOMPARE(humanoDuracao(segundos), texto);
    }

    void tamanho_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero") << 0.0 << "0 B";
        QTest::newRow("negativo") << -3.0 << "0 B";
        QTest::newRow("bytes sem casa") << 512.0 << "512 B";
        // Sizes go up in steps of 1024: 1536 / 1024 = 1.5.
        QTest::newRow("kilo com casa") << 1536.0 << "1,5 KB";
        QTest::newRow("giga") << 32.0 * 1024 * 1024 * 1024 << "32,0 GB";
        // PB is the last unit: 2^60 / 2^50 = 1024, written without the thousands separator the
        // locale would put in.
        QTest::newRow("exatamente 2^60 fica em PB, sem milhar") << std::pow(2.0, 60) << "1024,0 PB";
    }
    void tamanho()
    {
        QFETCH(double, bytes);
        QFETCH(QString, texto);
        QCOMPARE(humanoTamanho(bytes), texto);
    }

    void taxa_data()
    {
        QTest::addColumn<QJsonValue>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "—";
        QTest::newRow("ausente") << QJsonValue(QJsonValue::Undefined) << "—";
        QTest::newRow("zero") << QJsonValue(0) << "0 bps";
        // Rates go up in steps of 1000, unlike sizes, so 1500 gives 1.5.
        QTest::newRow("kbps") << QJsonValue(1500) << "1,5 kbps";
        // The scale ends at Gbps: 2.5e12 / 1e9 = 2500.
        QTest::newRow("além de Gbps fica em Gbps") << QJsonValue(2.5e12) << "2500,0 Gbps";
        // A negative rate keeps its sign, whereas a negative size becomes "0 B" and a negative
        // duration a dash.
        QTest::newRow("negativa em bps") << QJsonValue(-20) << "-20 bps";
        // A JSON string is not parsed as a number, even when it holds digits; it counts as 0. The
        // dash is kept for null and missing values.
        QTest::newRow("texto conta 0") << QJsonValue("1500") << "0 bps";
    }
    void taxa()
    {
        QFETCH(QJsonValue, valor);
        QFETCH(QString, texto);
        QCOMPARE(humanoTaxa(valor), texto);
    }

    void percentual_data()
    {
        QTest::addColumn<QJsonValue>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "—";
        QTest::newRow("ausente") << QJsonValue(QJsonValue::Undefined) << "—";
        QTest::newRow("número") << QJsonValue(42) << "42,0%";
        QTest::newRow("arredonda uma casa") << QJsonValue(7.26) << "7,3%";
        QTest::newRow("texto conta 0") << QJsonValue("x") << "0,0%";
    }
    void percentual()
    {
        QFETCH(QJsonValue, valor);
        QFETCH(QString, texto);
        QCOMPARE(humanoPercentual(valor), texto);
    }
};

// Only strings are computed here, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TesteFormatoServidor)
#include "tst_formatoservidor.moc"
