// As horas do servidor ("yyyy-MM-dd HH:mm:ss", em UTC) numa zona com horário
// de verão: a hora pulada daqui ainda é uma hora válida do servidor. A zona
// é posta antes de tudo, no main, para valer no processo inteiro.
#include <QCoreApplication>
#include <QtTest>
#include <ctime>

#include "administracao/estadohistorico.h"
#include "ficha/formatosficha.h"
#include "nucleo/auxiliares.h"

using namespace zarn;

namespace {

// Em Lisboa, 2026-03-29 01:00 UTC vira 02:00 local: 01:xx local não existe.
QDateTime utc(int dia, int mes, int hora, int minuto)
{
    return QDateTime(QDate(2026, mes, dia), QTime(hora, minuto), QTimeZone::utc());
}

}

class TesteHoraServidor : public QObject {
    Q_OBJECT

private slots:
    void zonaDoTesteTemHorarioDeVerao()
    {
        QVERIFY(!QDateTime(QDate(2026, 3, 29), QTime(1, 20)).isValid());
    }

    void leituraEmUtc_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDateTime>("esperado");
        QTest::newRow("hora pulada daqui") << "2026-03-29 01:20:00" << utc(29, 3, 1, 20);
        QTest::newRow("verão") << "2026-07-01 10:00:00" << utc(1, 7, 10, 0);
        QTest::newRow("hora repetida daqui") << "2026-10-25 01:30:00" << utc(25, 10, 1, 30);
        QTest::newRow("vazio") << "" << QDateTime();
        QTest::newRow("palavra") << "ontem" << QDateTime();
        QTest::newRow("mês 13") << "2026-13-01 00:00:00" << QDateTime();
        QTest::newRow("hora 24") << "2026-03-01 24:00:00" << QDateTime();
        QTest::newRow("formato iso") << "2026-03-29T01:20:00" << QDateTime();
        QTest::newRow("sem segundos") << "2026-03-29 01:20" << QDateTime();
        QTest::newRow("espaço antes") << " 2026-03-29 01:20:00" << QDateTime();
    }
    void leituraEmUtc()
    {
        QFETCH(QString, texto);
        QFETCH(QDateTime, esperado);
        const QDateTime lido = lerHoraUtc(texto);
        QCOMPARE(lido.isValid(), esperado.isValid());
        if (esperado.isValid()) {
            QCOMPARE(lido, esperado);
            QCOMPARE(lido.offsetFromUtc(), 0);
            QCOMPARE(lido.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), texto);
        }
    }

    // Quem lê hora do servidor: a idade da amostra da ficha e o atraso da
    // agregação do histórico.
    void idadeDaAmostraNaHoraPulada_data()
    {
        QTest::addColumn<QString>("amostra");
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("hora pulada") << "2026-03-29 01:20:00" << utc(29, 3, 1, 30) << "atualizado há 10 min";
        QTest::newRow("logo depois da troca") << "2026-03-29 00:59:30" << utc(29, 3, 1, 0) << "atualizado há 30 s";
        QTest::newRow("verão") << "2026-07-01 10:00:00" << utc(1, 7, 10, 5) << "atualizado há 5 min";
    }
    void idadeDaAmostraNaHoraPulada()
    {
        QFETCH(QString, amostra);
        QFETCH(QDateTime, agora);
        QFETCH(QString, esperado);
        QCOMPARE(textoIdadeAmostra(amostra, agora), esperado);
    }

    void agregacaoNaHoraPulada_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("atrasada");
        QTest::newRow("hora pulada, mais de 2 h") << "2026-03-29 01:20:00" << true;
        QTest::newRow("2 h exatas") << "2026-03-29 02:00:00" << false;
    }
    void agregacaoNaHoraPulada()
    {
        QFETCH(QString, texto);
        QFETCH(bool, atrasada);
        QCOMPARE(EstadoHistorico::agregacaoAtrasada(texto, utc(29, 3, 4, 0)), atrasada);
    }
};

int main(int argc, char** argv)
{
    qputenv("TZ", "Europe/Lisbon");
    tzset();
    QCoreApplication app(argc, argv);
    TesteHoraServidor teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_horaservidor.moc"
