// O novo enlace: tipos do catálogo, interfaces ao vivo da origem e o corpo gravado.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "dialogos/ambiente.h"
#include "dialogos/dialogoenlace.h"
#include "nucleo/mapa.h"
#include "nucleo/tema.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// Requested only when the origin is a device: corpoGravado expects no request here for an object
// origin, and the query dispositivo=10, the origin's code, for a device.
const QString INTERFACES = QStringLiteral("/app/interfaces_ao_vivo.php");
const QString SALVAR = QStringLiteral("/enlace_salvar.php");

// The order of the two types matters: the tipo column in corpoGravado is a combo index, so 0 must
// post FIBRA and 1 must post RADIO.
QJsonObject mapaComTipos()
{
    return QJsonObject{
        {"ok", true},
        {"mapa", QJsonObject{}},
        {"catalogos", QJsonObject{{"tipos_enlace", QJsonArray{QJsonObject{{"rotulo", "Fibra"}, {"valor", "FIBRA"}},
                                                              QJsonObject{{"rotulo", "Rádio"}, {"valor", "RADIO"}}}}}}};
}

No dispositivo(int codigo, const QString& nome)
{
    No n;
    n.codigo = codigo;
    n.nome = nome;
    n.chave = QStringLiteral("d%1").arg(codigo);
    return n;
}

// Starts from dispositivo and overrides ehObjeto and the key prefix, so code 10 gives "o10"
// instead of "d10". Those two fields are the whole difference between the kinds of node in these
// tests.
No objeto(int codigo, const QString& nome)
{
    No n = dispositivo(codigo, nome);
    n.ehObjeto = true;
    n.chave = QStringLiteral("o%1").arg(codigo);
    return n;
}

// O combo de interfaces é o segundo (o primeiro é o tipo).
QComboBox* comboInterface(QDialog* d)
{
    // Relies on findChildren listing the combos in child order, so a combo added before the
    // interface one shifts the index. With a single combo it returns nullptr, which is how
    // corpoGravado checks that an object origin gets no interface picker.
    const auto combos = d->findChildren<QComboBox*>();
    return combos.size() > 1 ? combos.at(1) : nullptr;
}

QLabel* dica(QDialog* d)
{
    // A dica é o último rótulo criado pelo diálogo em si.
    QLabel* ultimo = nullptr;
    // Each match overwrites the previous one, so the last unnamed direct child wins. Labels inside
    // nested widgets are not considered. A new unnamed caption created after the hint would be
    // returned in its place unless it is filtered out here too.
    for (auto* l : d->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (l->objectName().isEmpty() && !l->text().contains(QStringLiteral("Tipo de enlace"))
            && !l->text().startsWith(QStringLiteral("Monitorar")))
            ultimo = l;
    return ultimo;
}

QPushButton* salvar(QDialog* d)
{
    return botaoComTexto<QPushButton>(d, QStringLiteral("Salvar"));
}

}

// Each row gets a fresh Ambiente from init, scripts the server's replies and only then builds the
// dialog, because the dialog asks for the interfaces by itself when the origin is a device. The
// dialogs are locals holding a raw pointer to amb.api, so they are gone before cleanup replaces
// amb.
class TesteDialogoEnlace : public QObject {
    Q_OBJECT
    Ambiente amb;
    Tema tema = Tema::claro();
    Mapa mapa;

private slots:
    void init()
    {
        // A failed check in init makes QtTest skip the test function, so no test runs with an
        // unprepared amb.
        QVERIFY(amb.preparar(mapaComTipos()));
    }
    void cleanup()
    {
        amb = Ambiente();
    }

    // escolha: -2 salva antes das interfaces, -1 "— Não monitorar —", n >= 1 o item n.
    void corpoGravado_data()
    {
        QTest::addColumn<bool>("origemObjeto");
        QTest::addColumn<bool>("destinoObjeto");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("escolha");
        // Compared as compact JSON text. QJsonObject keeps its keys sorted, so the expected bodies
        // must be written in alphabetical key order.
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("interface");
        // Without monitoring, the interface and monitorar keys are absent altogether rather than
        // sent as null or false.
        QTest::newRow("objeto para dispositivo")
            << true << false << 0 << -1
            << QByteArray(R"({"destino":20,"destino_tipo":"DISPOSITIVO","origem":10,"origem_tipo":"OBJETO","tipo":"FIBRA"})")
            << "";
        QTest::newRow("dispositivo sem monitorar")
            << false << false << 1 << -1
            << QByteArray(R"({"destino":20,"destino_tipo":"DISPOSITIVO","origem":10,"origem_tipo":"DISPOSITIVO","tipo":"RADIO"})")
            << "";
        QTest::newRow("antes das interfaces")
            << false << true << 0 << -2
            << QByteArray(R"({"destino":20,"destino_tipo":"OBJETO","origem":10,"origem_tipo":"DISPOSITIVO","tipo":"FIBRA"})")
            << "";
        // Combo item 1 is the first interface, since item 0 is "— Não monitorar —". The index must
        // be posted as the JSON string "1000001", and interface_dispositivo is the origin's code,
        // 10.
        QTest::newRow("índice numérico vira texto")
            << false << true << 0 << 1
            << QByteArray(R"({"destino":20,"destino_tipo":"OBJETO","interface_dispositivo":10,"interface_indice":"1000001",)"
                          R"("monitorar":true,"origem":10,"origem_tipo":"DISPOSITIVO","tipo":"FIBRA"})")
            << "ether1";
        // interfaceEscolhida must give the bare name, sfp1, even where the combo item also shows a
        // description or speed.
        QTest::newRow("nome e não o texto enfeitado")
            << false << false << 0 << 2
            << QByteArray(R"({"destino":20,"destino_tipo":"DISPOSITIVO","interface_dispositivo":10,"interface_indice":"7",)"
                          R"("monitorar":true,"origem":10,"origem_tipo":"DISPOSITIVO","tipo":"FIBRA"})")
            << "sfp1";
    }
    void corpoGravado()
    {
        QFETCH(bool, origemObjeto);
        QFETCH(bool, destinoObjeto);
        QFETCH(int, tipo);
        QFETCH(int, escolha);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, interface);
        // For -2 the reply never comes, which holds the combo in its loading state while the link
        // is saved.
        amb.srv->roteirizar("GET", INTERFACES,
                            escolha == -2 ? RespostaRoteirizada::nunca() : ok(interfacesDeTeste()));
        amb.srv->roteirizar("POST", SALVAR, ok());
        const No o = origemObjeto ? objeto(10, "Poste") : dispositivo(10, "sw-a");
        const No d = destinoObjeto ? objeto(20, "Caixa") : dispositivo(20, "sw-b");
        DialogoEnlace dlg(amb.api.get(), mapa, o, d, tema);
        dlg.show();
        QSignalSpy gravou(&dlg, &DialogoEnlace::gravou);

        if (origemObjeto) {
            QCOMPARE(comboInterface(&dlg), nullptr);
            QVERIFY(dica(&dlg)->isHidden());
        } else if (escolha >= -1) {
            // The combo is enabled once the reply has been handled. Before that it shows only the
            // loading text, so there is no interface to select.
            QTRY_VERIFY(comboInterface(&dlg)->isEnabled());
            // Maps -1 to item 0, "— Não monitorar —", while 1 and 2 pass through as item
            // positions.
            comboInterface(&dlg)->setCurrentIndex(qMax(0, escolha));
        } else {
            QVERIFY(amb.srv->esperarRequisicoes(1));
            QCOMPARE(comboInterface(&dlg)->currentText(), QStringLiteral("Carregando interfaces…"));
        }
        dlg.findChildren<QComboBox*>().first()->setCurrentIndex(tipo);
        salvar(&dlg)->click();
        // No event loop has run since the click, so the disabled button and the progress text must
        // both be set by the click itself, before any reply.
        QVERIFY(!salvar(&dlg)->isEnabled());
        QCOMPARE(dica(&dlg)->text(), QStringLiteral("Ligando…"));
        QTRY_COMPARE(gravou.size(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(compacto(amb.em(SALVAR).first().json()), corpo);
        QCOMPARE(dlg.interfaceEscolhida(), interface);
        // The query must name the origin, 10, and not the destination, 20.
        if (origemObjeto)
            QCOMPARE(amb.em(INTERFACES).size(), 0);
        else
            QCOMPARE(amb.em(INTERFACES).first().consulta, QStringLiteral("dispositivo=10"));
    }

    void textoDasInterfaces_data()
    {
        QTest::addColumn<QJsonObject>("interface");
        QTest::addColumn<QString>("texto");
        // A speed of 0 and a null speed both leave the bare name, with no dash or unit after it.
        QTest::newRow("velocidade zero") << QJsonObject{{"nome", "eth0"}, {"velocidade", 0}, {"indice", 1}} << "eth0";
        QTest::newRow("velocidade nula") << QJsonObject{{"nome", "eth0"}, {"velocidade", QJsonValue()}, {"indice", 1}}
                                         << "eth0";
        // 1e9 bps divided by 10^9 gives 1 Gbps. In the next row 54000000 divided by 10^6 gives 54
        // Mbps, and the empty description leaves no empty parentheses.
        QTest::newRow("descrição e 1 Gbps")
            << QJsonObject{{"nome", "sfp1"}, {"descricao", "uplink"}, {"velocidade", 1e9}, {"indice", 2}}
            << "sfp1 (uplink) — 1 Gbps";
        QTest::newRow("descrição vazia") << QJsonObject{{"nome", "wlan1"}, {"descricao", ""}, {"velocidade", 54000000},
                                                        {"indice", 3}}
                                         << "wlan1 — 54 Mbps";
    }
    void textoDasInterfaces()
    {
        QFETCH(QJsonObject, interface);
        QFETCH(QString, texto);
        amb.srv->roteirizar("GET", INTERFACES, ok({{"interfaces", QJsonArray{interface}}}));
        DialogoEnlace dlg(amb.api.get(), mapa, dispositivo(10, "sw-a"), dispositivo(20, "sw-b"), tema);
        // Two items mean the reply has been handled: the "do not monitor" entry plus the row's
        // single interface.
        QTRY_COMPARE(comboInterface(&dlg)->count(), 2);
        QCOMPARE(comboInterface(&dlg)->itemText(0), QStringLiteral("— Não monitorar —"));
        QCOMPARE(comboInterface(&dlg)->itemText(1), texto);
        QCOMPARE(comboInterface(&dlg)->currentIndex(), 0);
        // isHidden looks at the label's own state, so it works although this dialog is never
        // shown. isVisible would be false either way.
        QVERIFY(dica(&dlg)->isHidden());
    }

    void semInterfacesExplica()
    {
        amb.srv->roteirizar("GET", INTERFACES, ok({{"interfaces", QJsonArray{}}}));
        DialogoEnlace dlg(amb.api.get(), mapa, dispositivo(10, "sw-a"), objeto(20, "Caixa"), tema);
        // Read before the event loop runs, so the constructor itself must set this first text.
        QCOMPARE(dica(&dlg)->text(),
                 QStringLiteral("As interfaces de sw-a ainda estão chegando — salvar agora liga sem monitorar o consumo."));
        // The combo is enabled even for an empty list. From then on the hint explains why there is
        // nothing to pick, and it stays visible.
        QTRY_VERIFY(comboInterface(&dlg)->isEnabled());
        QCOMPARE(dica(&dlg)->text(), QStringLiteral("Nenhuma interface descoberta ainda para sw-a. O Coletor precisa "
                                                    "tê-lo coletado ao menos uma vez. Você pode ligar sem monitorar."));
        QVERIFY(!dica(&dlg)->isHidden());
    }

    // O erro da gravação fica na dica mesmo se as interfaces chegam depois.
    void erroDeGravacaoSobreviveAsInterfaces()
    {
        // The 700 ms delay makes the refusal of the POST arrive first, while the interfaces are
        // still on their way.
        amb.srv->roteirizar("GET", INTERFACES, ok(interfacesDeTeste()).comAtraso(700));
        amb.srv->roteirizar("POST", SALVAR, recusa(QStringLiteral("Enlace já existe.")));
        DialogoEnlace dlg(amb.api.get(), mapa, dispositivo(10, "sw-a"), dispositivo(20, "sw-b"), tema);
        dlg.show();
        QSignalSpy gravou(&dlg, &DialogoEnlace::gravou);
        salvar(&dlg)->click();
        QTRY_COMPARE(dica(&dlg)->text(), QStringLiteral("Enlace já existe."));
        QCOMPARE(dica(&dlg)->styleSheet(), QStringLiteral("color: #dc2626; font-weight: 600;"));
        QVERIFY(salvar(&dlg)->isEnabled());
        // The combo becoming enabled marks the late arrival of the interfaces, the moment when the
        // hint would otherwise be hidden or rewritten.
        QTRY_VERIFY(comboInterface(&dlg)->isEnabled());
        QCOMPARE(dica(&dlg)->text(), QStringLiteral("Enlace já existe."));
        QVERIFY(!dica(&dlg)->isHidden());
        QCOMPARE(gravou.size(), 0);
        QVERIFY(dlg.isVisible());
    }

    // Duas tentativas seguidas: só a resposta da última age.
    void soAUltimaGravacaoAge()
    {
        amb.srv->roteirizar("GET", INTERFACES, ok(interfacesDeTeste()));
        // The first attempt is answered after 600 ms and the second at once, so the replies arrive
        // in the reverse order of the clicks.
        amb.srv->roteirizarFila("POST", SALVAR,
                                {recusa(QStringLiteral("primeira")).comAtraso(600), recusa(QStringLiteral("segunda"))});
        DialogoEnlace dlg(amb.api.get(), mapa, dispositivo(10, "sw-a"), dispositivo(20, "sw-b"), tema);
        salvar(&dlg)->click();
        // Two requests are the interfaces GET and the first POST. Waiting for both ensures the
        // first attempt has taken the delayed reply from the queue before the second click.
        QVERIFY(amb.srv->esperarRequisicoes(2));
        // The dialog disables the button while saving and click() does nothing on a disabled
        // button, so the test enables it by hand.
        salvar(&dlg)->setEnabled(true);
        salvar(&dlg)->click();
        QTRY_COMPARE(dica(&dlg)->text(), QStringLiteral("segunda"));
        // 900 ms outlasts the 600 ms delay, so the stale "primeira" has had time to arrive before
        // the text is checked again.
        QTest::qWait(900);
        QCOMPARE(dica(&dlg)->text(), QStringLiteral("segunda"));
    }

    void semTiposExplicaEMandaVazio()
    {
        // init has already prepared a map with types, so the environment is rebuilt with one that
        // has none.
        amb = Ambiente();
        QVERIFY(amb.preparar());
        amb.srv->roteirizar("POST", SALVAR, recusa(QStringLiteral("Tipo inválido.")));
        // With an object as origin no interfaces are requested, so the first request the server
        // sees is the POST.
        DialogoEnlace dlg(amb.api.get(), mapa, objeto(1, "A"), objeto(2, "B"), tema);
        QComboBox* tipo = dlg.findChild<QComboBox*>();
        QCOMPARE(tipo->count(), 1);
        QCOMPARE(tipo->itemText(0), QStringLiteral("(os tipos de enlace ainda não chegaram)"));
        QVERIFY(!tipo->isEnabled());
        salvar(&dlg)->click();
        QVERIFY(amb.srv->esperarRequisicoes(1));
        // The key must be present with an empty string. A missing key would read as undefined and
        // fail the comparison.
        QCOMPARE(amb.em(SALVAR).first().json().value("tipo"), QJsonValue(QString()));
    }
};

QTEST_MAIN(TesteDialogoEnlace)
#include "tst_dialogoenlace.moc"
