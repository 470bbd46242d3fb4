// Respostas do estado ao vivo fora de ordem: a consulta não espera a anterior,
// e uma resposta lenta que chega depois de uma mais nova não pode voltar o
// mapa para um estado que já passou.
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include "nucleo/clienteapi.h"
#include "servidor/servidorteste.h"

using namespace zarn;
using zarn::teste::RespostaRoteirizada;
using zarn::teste::ServidorTeste;

namespace {

// Uma resposta do estado com o status do nó "dispositivo:1" marcando a versão.
RespostaRoteirizada estado(const QString& marca)
{
    const QJsonObject corpo{
        {"ok", true},
        {"dispositivos", QJsonObject{{"dispositivo:1", QJsonObject{{"status", marca}}}}}};
    return RespostaRoteirizada::json(corpo);
}

}

class TesteEstadoEmOrdem : public QObject {
    Q_OBJECT

private slots:
    // Cada pedido sai só depois de o anterior chegar ao servidor, para a
    // fila do servidor casar com a ordem dos pedidos.
    void respostas_data()
    {
        // Atraso de cada resposta, em ms, na ordem dos pedidos; as respostas
        // marcam "A", "B", "C"... e a de índice falhaNo é um HTTP 500.
        QTest::addColumn<QList<int>>("atrasos");
        QTest::addColumn<int>("falhaNo");
        QTest::addColumn<QStringList>("aplicados");

        QTest::newRow("em ordem") << QList<int>{0, 0} << -1 << QStringList{"A", "B"};
        QTest::newRow("a velha chega depois") << QList<int>{700, 0} << -1 << QStringList{"B"};
        QTest::newRow("três, a do meio por último") << QList<int>{0, 900, 300} << -1 << QStringList{"A", "C"};
        // A nova falhou: a velha ainda é o estado mais novo que se conhece.
        QTest::newRow("a nova falha") << QList<int>{500, 0} << 1 << QStringList{"A"};
        // Depois de uma resposta descartada, as seguintes voltam a valer.
        QTest::newRow("segue depois do descarte") << QList<int>{700, 0, 900} << -1 << QStringList{"B", "C"};
    }

    void respostas()
    {
        QFETCH(QList<int>, atrasos);
        QFETCH(int, falhaNo);
        QFETCH(QStringList, aplicados);

        QList<RespostaRoteirizada> respostas;
        for (int i = 0; i < atrasos.size(); ++i)
            respostas << (i == falhaNo ? RespostaRoteirizada::json({{"ok", false}, {"mensagem", "x"}}, 500)
                                       : estado(QString(QChar('A' + i))))
                             .comAtraso(atrasos.at(i));
        const int falhas = falhaNo >= 0 ? 1 : 0;

        ServidorTeste srv;
        QVERIFY(srv.iniciar());
        srv.definirExigeToken(false);
        srv.roteirizarFila("GET", "/estado.php", respostas);
        ClienteApi api;
        api.definirServidor(srv.base());

        QStringList recebidos;
        connect(&api, &ClienteApi::estadoRecebido, this,
                [&recebidos](const QHash<QString, Estado>& porNo, const QHash<int, Enlace>&) {
                    recebidos << porNo.value("dispositivo:1").status;
                });
        QSignalSpy falhou(&api, &ClienteApi::falhou);

        for (int i = 0; i < respostas.size(); ++i) {
            api.buscarEstado();
            QVERIFY(srv.esperarRequisicoes(i + 1));
        }
        // Espera todas as respostas, as atrasadas inclusive.
        QTRY_COMPARE_WITH_TIMEOUT(recebidos.size() + falhou.size() >= aplicados.size() + falhas, true, 5000);
        QTest::qWait(1200);
        QCOMPARE(recebidos, aplicados);
        QCOMPARE(falhou.size(), falhas);
    }
};

QTEST_MAIN(TesteEstadoEmOrdem)
#include "tst_estadoemordem.moc"
