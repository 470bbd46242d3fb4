// As regras pequenas da ficha: idade da amostra, idade da coleta, bytes,
// linha de estado do cabeçalho, categoria de interface, ordem do IP e cores
// do Wi-Fi.
#include <QJsonValue>
#include <cmath>
#include <QtTest>

#include "ficha/formatosficha.h"

using namespace zarn;

// Qt Test runs each private slot as a test, and a slot ending in _data first fills a table that
// its namesake reads one row at a time through QFETCH. The rows sit mostly on both sides of a
// limit, so moving a threshold or changing a rounding rule fails a named row. Expected texts are
// written out by hand, and no state passes between slots, so they can run alone or in another
// order.
class TesteFichaFormatos : public QObject {
    Q_OBJECT

private slots:
    void idadeDaAmostra_data()
    {
        QTest::addColumn<int>("segundos");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("futuro") << -5 << "atualizado agora";
        QTest::newRow("9 s") << 9 << "atualizado agora";
        QTest::newRow("10 s") << 10 << "atualizado há 10 s";
        QTest::newRow("119 s") << 119 << "atualizado há 119 s";
        QTest::newRow("120 s") << 120 << "atualizado há 2 min";
        // Minutes round to the nearest: 149 / 60 is 2.48 and gives 2, while 150 / 60 is 2.5 and
        // gives 3. Below 120 the text stays in seconds.
        QTest::newRow("149 s arredonda para baixo") << 149 << "atualizado há 2 min";
        QTest::newRow("150 s arredonda para cima") << 150 << "atualizado há 3 min";
        QTest::newRow("3 h sem forma de hora") << 3 * 3600 << "atualizado há 180 min";
    }
    void idadeDaAmostra()
    {
        QFETCH(int, segundos);
        QFETCH(QString, esperado);
        // A fixed instant keeps the result independent of the real clock.
        const QDateTime agora(QDate(2026, 3, 1), QTime(12, 0, 0), QTimeZone::utc());
        // Subtracting puts positive ages in the past, so the -5 row becomes a timestamp five
        // seconds ahead. The text carries no zone, so it has to be read as UTC to match agora.
        const QString t = agora.addSecs(-segundos).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(textoIdadeAmostra(t, agora), esperado);
    }
    void idadeDaAmostraSemData()
    {
        const QDateTime agora = QDateTime::currentDateTimeUtc();
        // An empty timestamp means there was no collection and gets a message, but text that
        // cannot be parsed yields an empty string. Month 13 fits the pattern and still is not a
        // date.
        QCOMPARE(textoIdadeAmostra(QString(), agora), QStringLiteral("sem coleta recente"));
        QCOMPARE(textoIdadeAmostra(QStringLiteral("ontem"), agora), QString());
        QCOMPARE(textoIdadeAmostra(QStringLiteral("2026-13-01 00:00:00"), agora), QString());
    }

    void idadeDaColeta_data()
    {
        QTest::addColumn<QJsonValue>("valor");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("ausente") << QJsonValue(QJsonValue::Undefined) << "—";
        QTest::newRow("nulo") << QJsonValue(QJsonValue::Null) << "—";
        // Negative ages are held at zero instead of being shown with a sign.
        QTest::newRow("negativo") << QJsonValue(-5) << "0s";
        QTest::newRow("59") << QJsonValue(59) << "59s";
        // Here fractions and remainders are dropped, unlike the rounded minutes of the sample age:
        // 3599 s is 59 min 59 s and shows 59min.
        QTest::newRow("59.9 descarta a fração") << QJsonValue(59.9) << "59s";
        QTest::newRow("60") << QJsonValue(60) << "1min";
        QTest::newRow("3599") << QJsonValue(3599) << "59min";
        QTest::newRow("3600") << QJsonValue(3600) << "1h 0min";
        QTest::newRow("86399") << QJsonValue(86399) << "23h 59min";
        QTest::newRow("86400") << QJsonValue(86400) << "1d 0h";
    }
    void idadeDaColeta()
    {
        QFETCH(QJsonValue, valor);
        QFETCH(QString, esperado);
        QCOMPARE(formatarIdade(valor), esperado);
    }

    void bytes_data()
    {
        QTest::addColumn<QJsonValue>("valor");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("ausente") << QJsonValue(QJsonValue::Null) << "—";
        QTest::newRow("0") << QJsonValue(0) << "0 B";
        QTest::newRow("1023") << QJsonValue(1023) << "1023 B";
        QTest::newRow("1024") << QJsonValue(1024) << "1.0 KB";
        QTest::newRow("1536") << QJsonValue(1536) << "1.5 KB";
        // The 3.0 makes the product a double; 3 * 1024 * 1024 * 1024 is 3221225472, which
        // overflows a 32-bit int.
        QTest::newRow("GB") << QJsonValue(3.0 * 1024 * 1024 * 1024) << "3.0 GB";
        // TB is the last unit, so 2^50 / 2^40 stays as 1024.0 instead of moving up.
        QTest::newRow("2^50 fica em TB") << QJsonValue(std::pow(2.0, 50)) << "1024.0 TB";
    }
    void bytes()
    {
        QFETCH(QJsonValue, valor);
        QFETCH(QString, esperado);
        QCOMPARE(formatarBytes(valor), esperado);
    }

    void linhaDoCabecalho_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("latencia");
        QTest::addColumn<double>("cpu");
        QTest::addColumn<double>("memoria");
        QTest::addColumn<int>("idade");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("cor");
        // An empty status takes priority: the valid readings in this row are left out of the text.
        QTest::newRow("sem status") << "" << 3.0 << 1.0 << 1.0 << 2
                                    << "sem dado (o Coletor pode estar parado)" << "neutro";
        // -1 marks a missing reading, and its item disappears along with its separator.
        QTest::newRow("offline sem números") << "offline" << -1.0 << -1.0 << -1.0 << -1 << "OFFLINE" << "erro";
        QTest::newRow("online parcial") << "online" << 12.5 << 3.0 << -1.0 << 7
                                        << "online  ·  12.5 ms  ·  CPU 3%  ·  amostra de 7 s atrás" << "sucesso";
        // Zero must not be treated as missing. Latency also keeps its second decimal, 0.25.
        QTest::newRow("zero é valor") << "online" << 0.25 << 0.0 << 0.0 << 0
                                      << "online  ·  0.25 ms  ·  CPU 0%  ·  RAM 0%  ·  amostra de 0 s atrás"
                                      << "sucesso";
        // The status comparison is case-sensitive.
        QTest::newRow("outra caixa não é online") << "Online" << -1.0 << -1.0 << -1.0 << -1 << "OFFLINE" << "erro";
    }
    void linhaDoCabecalho()
    {
        QFETCH(QString, status);
        QFETCH(double, latencia);
        QFETCH(double, cpu);
        QFETCH(double, memoria);
        QFETCH(int, idade);
        QFETCH(QString, esperado);
        QFETCH(QString, cor);
        Estado e;
        e.status = status;
        e.latencia = latencia;
        e.cpu = cpu;
        e.memoria = memoria;
        e.idade_seg = idade;
        const Tema t = Tema::claro();
        // Na tela os espaços dos itens são inseparáveis; o texto lido é o mesmo.
        QCOMPARE(linhaDeEstado(e).replace(QChar(0x00A0), QLatin1Char(' ')), esperado);
        // The table holds colour words because the theme exists only inside the test; words other
        // than sucesso and erro map to neutro.
        const QColor c = cor == QLatin1String("sucesso") ? t.sucesso : cor == QLatin1String("erro") ? t.erro : t.neutro;
        QCOMPARE(corDaLinhaDeEstado(e, t), c);
    }

    void categoria_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("minúsculas") << "ethernet" << "ETHERNET";
        QTest::newRow("misturado") << "Ethernet" << "ETHERNET";
        QTest::newRow("maiúsculas") << "ETHERNET" << "ETHERNET";
        QTest::newRow("pppoe") << "pppoe" << "PPPOE";
        QTest::newRow("virtual") << "Virtual" << "VIRTUAL";
        // Unknown and empty categories share the same fallback, OUTRA.
        QTest::newRow("desconhecida") << "TUNNEL" << "OUTRA";
        QTest::newRow("vazia") << "" << "OUTRA";
    }
    void categoria()
    {
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        QCOMPARE(categoriaDaInterface(valor), esperado);
    }

    void ordemDoIpNumerica()
    {
        // As text, "10" would sort before "9"; the numeric key puts 9.x first.
        QVERIFY(ordemDoIp(QStringLiteral("9.255.255.255")) < ordemDoIp(QStringLiteral("10.0.0.2")));
        // Each octet weighs 256 times the next: 1 * 256 + 2 = 258.
        QCOMPARE(ordemDoIp(QStringLiteral("0.0.1.2")), 258.0);
        // 2^32 - 1 does not fit a signed 32-bit int, but a double holds it exactly.
        QCOMPARE(ordemDoIp(QStringLiteral("255.255.255.255")), 4294967295.0);
        // Rejected cases cover an octet above 255, IPv6, empty text, too few or too many parts, a
        // negative, letters and an empty octet.
        for (const char* invalido : {"300.1.1.1", "2804::1", "", "1.2.3", "1.2.3.4.5", "1.2.-3.4", "a.b.c.d", "1..2.3"})
            QCOMPARE(ordemDoIp(QString::fromLatin1(invalido)), ORDEM_AUSENTE);
    }

    void coresDoWifi_data()
    {
        QTest::addColumn<int>("dbm");
        QTest::addColumn<QString>("cor");
        // Signal nearer zero is stronger: -65 is still good, -66 to -78 is attention, and -79 is
        // bad.
        QTest::newRow("-65 bom") << -65 << "bom";
        QTest::newRow("-66 atenção") << -66 << "atencao";
        QTest::newRow("-78 atenção") << -78 << "atencao";
        QTest::newRow("-79 ruim") << -79 << "ruim";
    }
    void coresDoWifi()
    {
        QFETCH(int, dbm);
        QFETCH(QString, cor);
        const Tema t = Tema::escuroPadrao();
        // The attention colour is a constant outside the theme, while the other two follow it.
        const QColor esperada = cor == QLatin1String("bom") ? t.sucesso
                                : cor == QLatin1String("ruim") ? t.erro : COR_ATENCAO_WIFI;
        QCOMPARE(corDoSinal(dbm, t), esperada);
        // Pins the actual hex value, since the comparison above uses the same constant on both
        // sides and would follow a change to it.
        QCOMPARE(COR_ATENCAO_WIFI.name(), QStringLiteral("#d97706"));
    }
    void coresDoCcq()
    {
        const Tema t = Tema::claro();
        // Both lower limits are inclusive: 80 is good, 50 to 79 is attention, and 49 is an error.
        QCOMPARE(corDoCcq(80, t), t.sucesso);
        QCOMPARE(corDoCcq(79, t), COR_ATENCAO_WIFI);
        QCOMPARE(corDoCcq(50, t), COR_ATENCAO_WIFI);
        QCOMPARE(corDoCcq(49, t), t.erro);
    }
};

// Generates main. The .moc include after it is needed because a Q_OBJECT class is defined in this
// .cpp, not in a header.
QTEST_MAIN(TesteFichaFormatos)
#include "tst_fichaformatos.moc"
