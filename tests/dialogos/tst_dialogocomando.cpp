// A janela de comando: o pedido que vai para a fila e o acompanhamento do status.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "dialogos/ambiente.h"
#include "dialogos/dialogocomando.h"
#include "nucleo/tema.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

const QString FILA = QStringLiteral("/app/comando_enfileirar.php");
const QString STATUS = QStringLiteral("/app/comando_status.php");

// Travels through the data table as int and is cast back in respostaDeStatus.
enum Passo { Ping, Reinicio, Snmp };

// The part of the body the caller supplies. The dialog adds contagem and destino for a ping and
// confirmacao for a restart, and nothing for SNMP.
QJsonObject base(const char* tipo)
{
    return QJsonObject{{"dispositivo", 42}, {"tipo", QString::fromLatin1(tipo)}};
}

QPushButton* botao(QDialog* d, const QString& texto)
{
    return botaoComTexto<QPushButton>(d, texto);
}

// Coluna: explicação, painel do passo, status, saída, botões.
QLabel* linhaStatus(QDialog* d)
{
    // Found by position, so a widget inserted above the status line in the dialog's layout makes
    // these tests read the wrong item or get null.
    return qobject_cast<QLabel*>(d->layout()->itemAt(2)->widget());
}

}

// Each test opens the window at one of its three steps, presses the action button and follows the
// scripted exchange: a POST queues the command and returns a code, then repeated GETs ask for that
// code's status until a final answer or the limit. The tests check the status line, the output
// box, whether the button is enabled again and how many requests were sent. Polling intervals are
// cut to milliseconds, and waits are chosen to outlast several polls or a delayed reply.
class TesteDialogoComando : public QObject {
    Q_OBJECT
    Ambiente amb;
    Tema tema = Tema::claro();
    // The window can delete itself when closed; QPointer then becomes null instead of dangling,
    // which fecharDescartaRespostas checks and cleanup depends on.
    QPointer<DialogoComando> dlg;

    // Creates the window without a parent and shows it at the chosen step. The interval is set
    // before the step is requested, so it already holds when polling starts.
    DialogoComando* abrir(Passo passo, int intervaloMs = 20)
    {
        dlg = new DialogoComando(amb.api.get(), QStringLiteral("Comando"), QStringLiteral("explicação"), tema);
        dlg->definirIntervaloConsulta(intervaloMs);
        dlg->show();
        // The device name is passed with blanks around it, so the restart tests also cover
        // trimming on the expected side, not just on the typed one.
        if (passo == Ping)
            dlg->pedirDestinoDoPing(base("PING"));
        else if (passo == Reinicio)
            dlg->pedirConfirmacaoDoReinicio(base("REINICIAR"), QStringLiteral(" sw-core "));
        else
            dlg->pedirConfirmacaoDoSnmp(base("HABILITAR_SNMP"));
        return dlg;
    }

    // Requires an enabled button: click() does nothing on a disabled one, so the call would pass
    // silently without sending a command.
    void pingar(const QString& destino = QStringLiteral("8.8.8.8"))
    {
        dlg->findChild<QLineEdit*>()->setText(destino);
        botao(dlg, QStringLiteral("Pingar"))->click();
    }

private slots:
    void init()
    {
        QVERIFY(amb.preparar());
    }
    void cleanup()
    {
        // The window goes first because it was given a raw pointer to the API object that the next
        // line replaces. After a test that closed it, the pointer is null and delete does nothing.
        delete dlg;
        amb = Ambiente();
    }

    void corpoDoPing_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QByteArray>("corpo");
        // An item of −1 leaves the packet combo alone, so this row checks the default of 4; index
        // 3 in the next row is the choice of 20.
        QTest::newRow("padrão 4 pacotes") << -1 << "8.8.8.8"
                                          << QByteArray(R"({"contagem":4,"destino":"8.8.8.8","dispositivo":42,"tipo":"PING"})");
        QTest::newRow("20 pacotes, brancos em volta")
            << 3 << "  gw.local  " << QByteArray(R"({"contagem":20,"destino":"gw.local","dispositivo":42,"tipo":"PING"})");
    }
    void corpoDoPing()
    {
        QFETCH(int, item);
        QFETCH(QString, digitado);
        QFETCH(QByteArray, corpo);
        // A code of 0 counts as no code, so the exchange ends after the POST and the test needs no
        // status script.
        amb.srv->roteirizar("POST", FILA, ok({{"codigo", 0}}));
        abrir(Ping);
        if (item >= 0)
            dlg->findChild<QComboBox*>()->setCurrentIndex(item);
        pingar(digitado);
        // Must be checked before events are processed again, since the reply below enables the
        // button.
        QVERIFY(!botao(dlg, "Pingar")->isEnabled());
        QVERIFY(amb.srv->esperarRequisicoes(1));
        QCOMPARE(compacto(amb.em(FILA).first().json()), corpo);
        // Sem código não há o que acompanhar: nenhuma consulta, e dá para pingar de novo.
        QTRY_COMPARE(linhaStatus(dlg)->text(),
                     QStringLiteral("O servidor aceitou, mas não devolveu o código do comando — não é possível "
                                    "acompanhar aqui."));
        QVERIFY(botao(dlg, "Pingar")->isEnabled());
        // At the 20 ms interval set by abrir, several polls would fit in this wait if polling had
        // started.
        QTest::qWait(100);
        QCOMPARE(amb.em(STATUS).size(), 0);
    }

    // Blanks alone count as no destination: the refusal is local, nothing reaches the server and
    // the button stays usable.
    void destinoEmBrancoNaoEnvia()
    {
        abrir(Ping);
        pingar(QStringLiteral("   "));
        QCOMPARE(linhaStatus(dlg)->text(), QStringLiteral("Informe o destino."));
        QVERIFY(botao(dlg, "Pingar")->isEnabled());
        QTest::qWait(100);
        QCOMPARE(amb.srv->requisicoes().size(), 0);
    }

    void reinicioExigeONomeExato_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("habilita");
        // Blanks and tabs around the typed name are ignored, but letter case and length must
        // match.
        QTest::newRow("igual") << "sw-core" << true;
        QTest::newRow("com brancos") << "  sw-core\t" << true;
        QTest::newRow("outra caixa") << "SW-core" << false;
        QTest::newRow("pedaço") << "sw-cor" << false;
        QTest::newRow("vazio") << "" << false;
    }
    void reinicioExigeONomeExato()
    {
        QFETCH(QString, digitado);
        QFETCH(bool, habilita);
        amb.srv->roteirizar("POST", FILA, ok({{"codigo", 0}}));
        abrir(Reinicio);
        QCOMPARE(botao(dlg, "Cancelar") != nullptr, true);
        QPushButton* reiniciar = botao(dlg, "Reiniciar");
        QVERIFY(!reiniciar->isEnabled());
        dlg->findChild<QLineEdit*>()->setText(digitado);
        QCOMPARE(reiniciar->isEnabled(), habilita);
        // In the rows that must not match, the button is disabled and this click does nothing; the
        // wait below confirms that no request leaves.
        reiniciar->click();
        if (!habilita) {
            QTest::qWait(100);
            QCOMPARE(amb.srv->requisicoes().size(), 0);
            return;
        }
        QVERIFY(amb.srv->esperarRequisicoes(1));
        // The confirmation carries the trimmed name, whatever blanks were typed or came with the
        // device name.
        QCOMPARE(compacto(amb.em(FILA).first().json()),
                 QByteArray(R"({"confirmacao":"sw-core","dispositivo":42,"tipo":"REINICIAR"})"));
    }

    void snmpMandaABaseComoVeio_data()
    {
        QTest::addColumn<bool>("detalhado");
        QTest::newRow("resumido") << false;
        QTest::newRow("detalhado") << true;
    }
    // The detail checkbox only affects what the window shows, so both rows expect the same body.
    void snmpMandaABaseComoVeio()
    {
        QFETCH(bool, detalhado);
        amb.srv->roteirizar("POST", FILA, ok({{"codigo", 0}}));
        abrir(Snmp);
        dlg->findChild<QCheckBox*>()->setChecked(detalhado);
        botao(dlg, "Habilitar SNMP")->click();
        QVERIFY(amb.srv->esperarRequisicoes(1));
        QCOMPARE(compacto(amb.em(FILA).first().json()), QByteArray(R"({"dispositivo":42,"tipo":"HABILITAR_SNMP"})"));
    }

    // A primeira resposta de status: o que a linha e a saída mostram.
    void respostaDeStatus_data()
    {
        QTest::addColumn<int>("passo");
        QTest::addColumn<bool>("detalhado");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("saida");
        QTest::addColumn<bool>("segue");
        QTest::newRow("pendente") << int(Ping) << false << "PENDENTE" << "" << "Aguardando o daemon…" << "" << true;
        QTest::newRow("executando ping") << int(Ping) << false << "PROCESSANDO" << "64 bytes"
                                         << "Executando no dispositivo…" << "64 bytes" << true;
        QTest::newRow("snmp detalhado") << int(Snmp) << true << "PROCESSANDO" << "passo 1"
                                        << "A IA está acessando o equipamento e configurando o SNMP…" << "passo 1"
                                        << true;
        // The same reply as the row above, but with the detail box off the output stays empty and
        // the line tells how to see it. Once the command ends, the output appears even in this
        // mode.
        QTest::newRow("snmp resumido esconde a saída")
            << int(Snmp) << false << "PROCESSANDO" << "passo 1"
            << "A IA está acessando o equipamento e configurando o SNMP…  (marque “Modo Detalhado” para ver os passos)"
            << "" << true;
        QTest::newRow("concluído sem saída") << int(Ping) << false << "CONCLUIDO" << "" << "concluído."
                                             << "(sem saída)" << false;
        QTest::newRow("snmp resumido mostra no fim") << int(Snmp) << false << "CONCLUIDO" << "ok" << "concluído."
                                                     << "ok" << false;
        QTest::newRow("erro sem saída") << int(Ping) << false << "ERRO" << ""
                                        << "o equipamento devolveu ERRO (a saída está abaixo)." << "" << false;
        // An unknown status is shown in lower case with a time, and polling goes on. The text says
        // 2 s although this test polls every 200 ms, so the figure is not measured time.
        QTest::newRow("desconhecido") << int(Ping) << false << "NA_FILA" << "" << "na_fila… (2 s)" << "" << true;
        // Status names are matched with their case: lower-case concluido is treated as unknown and
        // does not end the polling.
        QTest::newRow("caixa conta") << int(Ping) << false << "concluido" << "" << "concluido… (2 s)" << "" << true;
        QTest::newRow("vazio") << int(Ping) << false << "" << "" << "… (2 s)" << "" << true;
    }
    // Checks one status reply from end to end. The column segue says whether the command is still
    // running: if so, the button stays disabled and more polls go out; if not, both are reversed.
    void respostaDeStatus()
    {
        QFETCH(int, passo);
        QFETCH(bool, detalhado);
        QFETCH(QString, status);
        QFETCH(QString, resultado);
        QFETCH(QString, linha);
        QFETCH(QString, saida);
        QFETCH(bool, segue);
        amb.srv->roteirizar("POST", FILA, ok({{"codigo", 7}}));
        // Só a primeira consulta responde logo; as outras ficam caladas.
        amb.srv->roteirizarFila("GET", STATUS,
                                {ok({{"status", status}, {"resultado", resultado}}), RespostaRoteirizada::nunca()});
        // 200 ms leaves the first answer time to be shown before the next poll goes out.
        abrir(Passo(passo), 200);
        if (passo == Snmp) {
            dlg->findChild<QCheckBox*>()->setChecked(detalhado);
            botao(dlg, "Habilitar SNMP")->click();
        } else {
            pingar();
        }
        // The POST and the first status GET.
        QVERIFY(amb.srv->esperarRequisicoes(2));
        QCOMPARE(amb.em(STATUS).first().consulta, QStringLiteral("codigo=7"));
        QTRY_COMPARE(linhaStatus(dlg)->text(), linha);
        QCOMPARE(dlg->findChild<QPlainTextEdit*>()->toPlainText(), saida);
        QPushButton* acao = botao(dlg, passo == Snmp ? QStringLiteral("Habilitar SNMP") : QStringLiteral("Pingar"));
        QCOMPARE(acao->isEnabled(), !segue);
        const int antes = amb.em(STATUS).size();
        // Long enough for at least two more polls at 200 ms, so an unchanged count means that
        // polling has stopped.
        QTest::qWait(500);
        QCOMPARE(amb.em(STATUS).size() > antes, segue);
    }

    // A refusal by the queue means no command was accepted, so the restart can be tried again in
    // the same window.
    void falhaNaFilaReabreOReinicio()
    {
        amb.srv->roteirizar("POST", FILA, recusa(QStringLiteral("Dispositivo sem SSH.")));
        abrir(Reinicio);
        dlg->findChild<QLineEdit*>()->setText(QStringLiteral("sw-core"));
        botao(dlg, "Reiniciar")->click();
        QTRY_COMPARE(linhaStatus(dlg)->text(), QStringLiteral("Dispositivo sem SSH."));
        QCOMPARE(linhaStatus(dlg)->styleSheet(), QStringLiteral("color: #dc2626; font-weight: 600;"));
        QVERIFY(botao(dlg, "Reiniciar")->isEnabled());
    }

    // Here the command was queued and then failed on the device. Unlike a ping, which can be
    // repeated after ERRO, the restart button stays disabled.
    void erroFinalNaoReabreOReinicio()
    {
        amb.srv->roteirizar("POST", FILA, ok({{"codigo", 9}}));
        amb.srv->roteirizar("GET", STATUS, ok({{"status", "ERRO"}, {"resultado", "falhou"}}));
        abrir(Reinicio);
        dlg->findChild<QLineEdit*>()->setText(QStringLiteral("sw-core"));
        botao(dlg, "Reiniciar")->click();
        QTRY_COMPARE(linhaStatus(dlg)->text(), QStringLiteral("o equipamento devolveu ERRO (a saída está abaixo)."));
        QCOMPARE(dlg->findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("falhou"));
        QVERIFY(!botao(dlg, "Reiniciar")->isEnabled());
    }

    // A 150ª consulta sai; o tique seguinte desiste sem mandar nada.
    void desisteDepoisDe150Consultas()
    {
        amb.srv->roteirizar("POST", FILA, ok({{"codigo", 3}}));
        amb.srv->roteirizar("GET", STATUS, ok({{"status", "PENDENTE"}}));
        // A 1 ms interval reaches the limit quickly. The message still speaks of 5 minutes, which
        // is 150 polls at 2 s each.
        abrir(Ping, 1);
        pingar();
        const QString desistiu = QStringLiteral("Sem resposta em 5 minutos. O comando pode continuar na fila — "
                                                "confira se o daemon do Coletor está rodando.");
        QTRY_COMPARE_WITH_TIMEOUT(linhaStatus(dlg)->text(), desistiu, 30000);
        QVERIFY(botao(dlg, "Pingar")->isEnabled());
        // One POST plus 150 GETs. The window may give up before the last of them reach the server,
        // so they are awaited before the exact count.
        QVERIFY(amb.srv->esperarRequisicoes(1 + 150));
        // Time for a 151st poll to show up if the timer were still running.
        QTest::qWait(300);
        QCOMPARE(amb.em(STATUS).size(), 150);
        // Respostas ainda em trânsito não apagam a desistência.
        QCOMPARE(linhaStatus(dlg)->text(), desistiu);
    }

    // Servidor lento: a resposta da 1ª consulta chega depois da 2ª, que já
    // disse CONCLUIDO. O "PROCESSANDO" atrasado não pode voltar a tela.
    void consultaAtrasadaNaoSobrescreve()
    {
        amb.srv->roteirizar("POST", FILA, ok({{"codigo", 5}}));
        amb.srv->roteirizarFila("GET", STATUS,
                                {ok({{"status", "PROCESSANDO"}, {"resultado", "parcial"}}).comAtraso(800),
                                 ok({{"status", "CONCLUIDO"}, {"resultado", "completo"}})});
        // With polls 100 ms apart, the second one is answered long before the first, whose reply
        // is held for 800 ms.
        abrir(Ping, 100);
        pingar();
        QTRY_COMPARE(linhaStatus(dlg)->text(), QStringLiteral("concluído."));
        QVERIFY(amb.em(STATUS).size() >= 2);
        // Outlasts the 800 ms delay, so the late reply has arrived by the time the text is checked
        // again.
        QTest::qWait(1200);
        QCOMPARE(linhaStatus(dlg)->text(), QStringLiteral("concluído."));
        QCOMPARE(dlg->findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("completo"));
        QVERIFY(botao(dlg, "Pingar")->isEnabled());
    }

    // Um ping novo na mesma janela: respostas do comando anterior não valem mais.
    void respostaDoComandoAnteriorNaoVale()
    {
        amb.srv->roteirizarFila("POST", FILA, {ok({{"codigo", 5}}), ok({{"codigo", 6}})});
        // Answers by the code in the query: polls for command 5 get a late final result, those for
        // command 6 an immediate pending one. If the old reply were accepted, the window would
        // show the first ping as the end of the second.
        amb.srv->roteirizarFuncao("GET", STATUS, [](const RequisicaoGravada& q) {
            if (q.consulta == QLatin1String("codigo=5"))
                return ok({{"status", "CONCLUIDO"}, {"resultado", "velho"}}).comAtraso(600);
            return ok({{"status", "PENDENTE"}});
        });
        abrir(Ping, 50);
        pingar();
        // The first POST and at least one poll for code 5, so a reply to the old command is on its
        // way before the new ping.
        QVERIFY(amb.srv->esperarRequisicoes(2));
        // Termina à mão o primeiro para poder pingar de novo enquanto a resposta voa.
        dlg->terminou(false);
        pingar(QStringLiteral("1.1.1.1"));
        // Waits until polling has moved to the new code; the 900 ms after it then cover the 600 ms
        // delay of the old replies.
        QTRY_VERIFY(amb.em(STATUS).size() >= 1 && amb.em(STATUS).last().consulta == QLatin1String("codigo=6"));
        QTest::qWait(900);
        QCOMPARE(linhaStatus(dlg)->text(), QStringLiteral("Aguardando o daemon…"));
        QCOMPARE(dlg->findChild<QPlainTextEdit*>()->toPlainText(), QString());
    }

    // Closing in the middle of polling must delete the window and stop the timer, with replies
    // still pending.
    void fecharDescartaRespostas()
    {
        amb.srv->roteirizar("POST", FILA, ok({{"codigo", 5}}));
        amb.srv->roteirizar("GET", STATUS, ok({{"status", "PENDENTE"}}).comAtraso(300));
        abrir(Ping, 20);
        pingar();
        QVERIFY(amb.srv->esperarRequisicoes(2));
        dlg->close();
        // Deletion may wait for the event loop, so the pointer is polled rather than checked once.
        QTRY_VERIFY(dlg.isNull());
        const int feitas = amb.em(STATUS).size();
        // Covers the 300 ms replies still in flight and many 20 ms intervals, so both a late reply
        // and a leftover timer would have time to act.
        QTest::qWait(500);
        QCOMPARE(amb.em(STATUS).size(), feitas);
    }
};

QTEST_MAIN(TesteDialogoComando)
#include "tst_dialogocomando.moc"
