// Aparência do enlace: corpo gravado com a interface monitorada, lista de
// interfaces ao vivo (respostas velhas, falhas), direitos, religar e a prévia.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "dialogos/dialogoaparenciaenlace.h"
#include "dialogos/fixturaaparencia.h"
#include "nucleo/mapa.h"
#include "nucleo/tema.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// The same constants script the server and filter its recorded requests, so a route changes in one
// place.
const QString INTERFACES = QStringLiteral("/app/interfaces_ao_vivo.php");
const QString SALVAR = QStringLiteral("/enlace_aparencia_salvar.php");
const QJsonObject EDITAR_MAPA{{"mapa", QJsonArray{"ver", "editar"}}};

// The key is what a link's ends refer to, while the code is what goes to the server; the tests
// keep them in step, as in "d10" and 10.
No no(const QString& chave, int codigo, const QString& nome, bool objeto)
{
    No n;
    n.chave = chave;
    n.codigo = codigo;
    n.nome = nome;
    n.ehObjeto = objeto;
    return n;
}

// sw-a (10) e sw-b (20) são dispositivos; Poste (30) e Caixa (40), objetos.
Mapa mapaDeTeste()
{
    Mapa m;
    m.nos = {no("d10", 10, "sw-a", false), no("d20", 20, "sw-b", false), no("o30", 30, "Poste", true),
             no("o40", 40, "Caixa", true)};
    // Indexing comes after the list is filled, so that the index covers the four nodes.
    m.indexar();
    return m;
}

// A plain link: no colour, which the dialog saves as "cor":"", and no monitored interface. Code 5
// reappears in the expected bodies.
Enlace enlace(const QString& origem, const QString& destino)
{
    Enlace e;
    e.codigo = 5;
    e.origem = origem;
    e.destino = destino;
    e.tipo = QStringLiteral("FIBRA");
    return e;
}

// The device is passed separately from the ends because either end may own the interface. The name
// matters too: the dialog shows it as "sfp1 (atual)" while the interface is not in a loaded list.
Enlace monitorado(const QString& origem, const QString& destino, int dispositivo, const QString& indice,
                  const QString& nome)
{
    Enlace e = enlace(origem, destino);
    e.monitorar = true;
    e.if_dispositivo = dispositivo;
    e.if_indice = indice;
    e.if_nome = nome;
    return e;
}

// Identifies a combo by something it contains, not by its current choice, so the lookup still
// works after a test changes the selection. The text must match exactly; with no match it returns
// null.
QComboBox* comboComItem(QDialog* d, const QString& texto)
{
    for (auto* c : d->findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i) == texto)
                return c;
    return nullptr;
}

// The "do not monitor" item is there while the list loads, after a refusal and with an empty list,
// so this finds the combo in each of those states. With two objects as ends there is no such combo
// and the result is null.
QComboBox* comboInterface(QDialog* d)
{
    return comboComItem(d, QStringLiteral("— Não monitorar —"));
}

QComboBox* comboTipo(QDialog* d)
{
    return comboComItem(d, QStringLiteral("Fibra"));
}

// Several wrapped labels can share the object name "suave", so the other notes are ruled out by
// how their text starts; the one with the chart emoji explains why an end cannot be swapped.
// Changing those openings in the dialog would make this return the wrong label.
QLabel* rotuloInterface(QDialog* d)
{
    for (auto* l : d->findChildren<QLabel*>(QStringLiteral("suave")))
        if (l->wordWrap() && !l->text().startsWith(QStringLiteral("Depois")) && !l->text().startsWith("📈"))
            return l;
    return nullptr;
}

QStringList textos(QComboBox* c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r.append(c->itemText(i));
    return r;
}

}

// Each test opens the dialog against a scripted server and checks both what the operator sees and
// what is sent. Private slots are run by Qt Test, with init and cleanup around each data row, so
// rows share no session or recorded requests.
class TesteDialogoAparenciaEnlace : public QObject {
    Q_OBJECT
    Ambiente amb;
    Tema tema = Tema::claro();
    Mapa mapa = mapaDeTeste();

private slots:
    void init()
    {
        // preparar must come first, as entrarCom uses the server and client held by amb. If either
        // check fails, Qt Test skips the test function.
        QVERIFY(amb.preparar(mapaComCatalogos()));
        QVERIFY(entrarCom(amb, EDITAR_MAPA));
    }
    void cleanup()
    {
        // Replacing the environment drops the server scripts and the session, so the next row
        // starts afresh.
        amb = Ambiente();
    }

    // escolha: -1 deixa a interface como o diálogo abriu; n escolhe o item n.
    void corpoGravado_data()
    {
        // An empty consulta means that no interface combo is expected; aberta is the item shown
        // once the list has loaded. Bodies are written with keys in alphabetical order because
        // QJsonObject sorts them.
        QTest::addColumn<Enlace>("e");
        QTest::addColumn<int>("escolha");
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("aberta");
        QTest::addColumn<QByteArray>("corpo");
        QTest::newRow("dois objetos: sem interface")
            << enlace("o30", "o40") << -1 << "" << ""
            << QByteArray(R"({"codigo":5,"cor":"","tipo":"FIBRA"})");
        // The device is the destination here, so the request must ask for device 10 whichever end
        // it is on. Item 2 is the sfp1, whose index is "7".
        QTest::newRow("dispositivo e objeto: escolhe a sfp1")
            << enlace("o30", "d10") << 2 << "dispositivo=10" << "— Não monitorar —"
            << QByteArray(R"({"codigo":5,"cor":"","interface_dispositivo":10,"interface_indice":"7","tipo":"FIBRA"})");
        // Giving up monitoring sends an empty index and leaves out interface_dispositivo
        // altogether.
        QTest::newRow("deixar de monitorar")
            << monitorado("d10", "o30", 10, "7", "sfp1") << 0 << "dispositivo=10" << "sfp1 (uplink) — 1 Gbps"
            << QByteArray(R"({"codigo":5,"cor":"","interface_indice":"","tipo":"FIBRA"})");
        // Seven digits matter: a double written with six significant digits would become "1e+06"
        // and no longer match the saved "1000001".
        QTest::newRow("índice numérico da lista fica escolhido")
            << monitorado("d10", "o30", 10, "1000001", "ether1") << -1 << "dispositivo=10" << "ether1"
            << QByteArray(R"({"codigo":5,"cor":"","interface_dispositivo":10,"interface_indice":"1000001",)"
                          R"("tipo":"FIBRA"})");
        // Index 99 is not in the list served, so the dialog adds an extra item for it; saving
        // untouched must send 99 back rather than lose the monitoring.
        QTest::newRow("monitorada fora da lista é mantida")
            << monitorado("d10", "o30", 10, "99", "ether9") << -1 << "dispositivo=10" << "ether9 (atual)"
            << QByteArray(R"({"codigo":5,"cor":"","interface_dispositivo":10,"interface_indice":"99",)"
                          R"("tipo":"FIBRA"})");
    }
    void corpoGravado()
    {
        QFETCH(Enlace, e);
        QFETCH(int, escolha);
        QFETCH(QString, consulta);
        QFETCH(QString, aberta);
        QFETCH(QByteArray, corpo);
        amb.srv->roteirizar("GET", INTERFACES, ok(interfacesDeTeste()));
        amb.srv->roteirizar("POST", SALVAR, ok());
        DialogoAparenciaEnlace dlg(amb.api.get(), mapa, e, tema);
        QSignalSpy gravou(&dlg, &DialogoAparenciaEnlace::gravou);
        if (consulta.isEmpty()) {
            QCOMPARE(comboInterface(&dlg), nullptr);
        } else {
            // The combo is disabled while loading, so becoming enabled is the sign that the answer
            // was handled. Checking the items earlier would see the unfinished list.
            QTRY_VERIFY(comboInterface(&dlg)->isEnabled());
            // Three items are the "do not monitor" entry, ether1 and sfp1; a kept interface
            // outside the list makes four.
            QCOMPARE(comboInterface(&dlg)->count(), 3 + (aberta.endsWith("(atual)") ? 1 : 0));
            QCOMPARE(comboInterface(&dlg)->currentText(), aberta);
            QCOMPARE(amb.em(INTERFACES).size(), 1);
            QCOMPARE(amb.em(INTERFACES).first().consulta, consulta);
            if (aberta.endsWith("(atual)"))
                QCOMPARE(rotuloInterface(&dlg)->text(),
                         QStringLiteral("A interface monitorada (ether9) não apareceu na lista atual do equipamento — "
                                        "mantida como está."));
            else
                QVERIFY(rotuloInterface(&dlg)->isHidden());
            // The choice waits for the loaded list, because item 2 does not exist before that.
            if (escolha >= 0)
                comboInterface(&dlg)->setCurrentIndex(escolha);
        }
        botaoComTexto<QPushButton>(&dlg, "Salvar")->click();
        QTRY_COMPARE(gravou.size(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Comparing bytes instead of values also catches a wrong JSON type: the device goes as the
        // number 10, the index as the text "7".
        QCOMPARE(compacto(amb.em(SALVAR).first().json()), corpo);
    }

    void textoDasInterfaces()
    {
        amb.srv->roteirizar("GET", INTERFACES, ok(interfacesDeTeste()));
        DialogoAparenciaEnlace dlg(amb.api.get(), mapa, enlace("d10", "o30"), tema);
        // Checked before control returns to the event loop, so the answer cannot have been handled
        // yet and the loading state is certain to be seen.
        QCOMPARE(rotuloInterface(&dlg)->text(), QStringLiteral("Carregando interfaces…"));
        QVERIFY(!comboInterface(&dlg)->isEnabled());
        QTRY_VERIFY(comboInterface(&dlg)->isEnabled());
        // Description and speed are added only where the interface has them: ether1 stays bare,
        // while sfp1 gains "(uplink)" and "1 Gbps".
        QCOMPARE(textos(comboInterface(&dlg)),
                 (QStringList{"— Não monitorar —", "ether1", "sfp1 (uplink) — 1 Gbps"}));
        // The item's data is the index as text, the same form as Enlace::if_indice, which is what
        // lets a saved interface be found again.
        QCOMPARE(comboInterface(&dlg)->itemData(1).toString(), QStringLiteral("1000001"));
    }

    // A successful but empty list is not a failure: the combo is enabled and the label says why
    // there is nothing to choose.
    void listaVaziaExplica()
    {
        amb.srv->roteirizar("GET", INTERFACES, ok({{"interfaces", QJsonArray{}}}));
        DialogoAparenciaEnlace dlg(amb.api.get(), mapa, enlace("d10", "o30"), tema);
        QTRY_VERIFY(comboInterface(&dlg)->isEnabled());
        QCOMPARE(rotuloInterface(&dlg)->text(),
                 QStringLiteral("Nenhuma interface descoberta ainda (o Coletor precisa vê-las primeiro)."));
        // isHidden is used because this dialog is never shown: isVisible would be false for its
        // children whatever the dialog had set.
        QVERIFY(!rotuloInterface(&dlg)->isHidden());
    }

    void falhaDasInterfacesMantemAAtual()
    {
        amb.srv->roteirizar("GET", INTERFACES, recusa("Dispositivo sem coleta."));
        DialogoAparenciaEnlace dlg(amb.api.get(), mapa, monitorado("d10", "o30", 10, "7", "sfp1"), tema);
        // The saved interface is already offered before the answer arrives, built from the link's
        // own name and index.
        QCOMPARE(comboInterface(&dlg)->currentText(), QStringLiteral("sfp1 (atual)"));
        QTRY_VERIFY(comboInterface(&dlg)->isEnabled());
        QCOMPARE(rotuloInterface(&dlg)->text(),
                 QStringLiteral("Não foi possível carregar as interfaces (a sessão pode ter expirado). A interface "
                                "monitorada foi mantida."));
        // After the refusal the operator can still keep the interface or stop monitoring it, and
        // the current item still carries index "7", so saving would not erase it.
        QCOMPARE(textos(comboInterface(&dlg)), (QStringList{"— Não monitorar —", "sfp1 (atual)"}));
        QCOMPARE(comboInterface(&dlg)->currentData().toString(), QStringLiteral("7"));
    }

    void duasPontasDispositivos()
    {
        amb.srv->roteirizar("GET", INTERFACES, ok(interfacesDeTeste()));
        DialogoAparenciaEnlace dlg(amb.api.get(), mapa, monitorado("d10", "d20", 20, "7", "sfp1"), tema);
        // Found through "sw-a" although "sw-b" is selected: the monitored interface belongs to
        // device 20, so the dialog must open on that one and not on the first end.
        auto* dispositivos = comboComItem(&dlg, QStringLiteral("sw-a"));
        QVERIFY(dispositivos);
        QCOMPARE(dispositivos->currentText(), QStringLiteral("sw-b"));
        // The count starts at zero because entrarCom cleared the record. The later wait for 2 is
        // therefore a running total, not two more requests.
        QVERIFY(amb.srv->esperarRequisicoes(1));
        QCOMPARE(amb.em(INTERFACES).first().consulta, QStringLiteral("dispositivo=20"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Enlace sw-a ↔ sw-b"));

        // A ponta dona da placa monitorada fica; só a outra tem botão.
        QVERIFY(botaoPor<QPushButton>(&dlg, "ponta", "origem"));
        QVERIFY(!botaoPor<QPushButton>(&dlg, "ponta", "destino"));
        // Looks through the labels for the full text, since rotuloInterface deliberately skips
        // this note.
        bool nota = false;
        for (auto* l : dlg.findChildren<QLabel*>())
            nota = nota
                   || l->text()
                          == QStringLiteral("📈 “sw-b” fica: a placa monitorada (sfp1) é dele. Para trocá-lo, mude antes "
                                            "a interface monitorada acima.");
        QVERIFY(nota);

        // Trocar o dispositivo pede a lista do outro e perde a "(atual)".
        QTRY_VERIFY(comboInterface(&dlg)->isEnabled());
        // Item 0 is sw-a. The scripted answer is the same for both devices, so its list has an
        // index 7 too; the choice must still fall back to "do not monitor", because that index
        // belonged to sw-b.
        dispositivos->setCurrentIndex(0);
        QVERIFY(amb.srv->esperarRequisicoes(2));
        QCOMPARE(amb.em(INTERFACES).at(1).consulta, QStringLiteral("dispositivo=10"));
        QTRY_VERIFY(comboInterface(&dlg)->isEnabled());
        QCOMPARE(comboInterface(&dlg)->currentText(), QStringLiteral("— Não monitorar —"));
    }

    void respostaVelhaIgnorada()
    {
        // Reverses the order of arrival: the first request, for device 20, is answered 400 ms
        // late, while the one for device 10 is answered without that delay.
        amb.srv->roteirizarFuncao("GET", INTERFACES, [](const RequisicaoGravada& r) {
            if (r.consulta == QLatin1String("dispositivo=20"))
                return ok({{"interfaces", QJsonArray{QJsonObject{{"nome", "do-sw-b"}, {"indice", 1}}}}})
                    .comAtraso(400);
            return ok({{"interfaces", QJsonArray{QJsonObject{{"nome", "do-sw-a"}, {"indice", 2}}}}});
        });
        DialogoAparenciaEnlace dlg(amb.api.get(), mapa, monitorado("d10", "d20", 20, "1", "do-sw-b"), tema);
        QVERIFY(amb.srv->esperarRequisicoes(1));
        // Switches while the first answer is still pending. Waiting for the request first
        // guarantees that it really was sent.
        comboComItem(&dlg, QStringLiteral("sw-a"))->setCurrentIndex(0);
        QTRY_COMPARE(textos(comboInterface(&dlg)), (QStringList{"— Não monitorar —", "do-sw-a"}));
        QTest::qWait(700); // a resposta atrasada do sw-b chega e é largada
        QCOMPARE(textos(comboInterface(&dlg)), (QStringList{"— Não monitorar —", "do-sw-a"}));
        // The dropped answer must leave no message either: "do-sw-b" was the monitored interface,
        // and a notice about it would be wrong for sw-a.
        QVERIFY(rotuloInterface(&dlg)->isHidden());
    }

    void religarFechaAntesDePedir()
    {
        const Enlace e = enlace("d10", "o30");
        DialogoAparenciaEnlace dlg(amb.api.get(), mapa, e, tema);
        // One list receives both signals, because what is tested is their relative order; two
        // separate spies could not show it.
        QStringList ordem;
        Enlace ultimaPrevia;
        connect(&dlg, &DialogoAparenciaEnlace::previa, this, [&](const Enlace& p) {
            ordem << QStringLiteral("previa");
            ultimaPrevia = p;
        });
        connect(&dlg, &DialogoAparenciaEnlace::religarPedido, this, [&](const Enlace& pedido, const QString& ponta) {
            ordem << QStringLiteral("religar:") + ponta;
            // The request carries the link as it was opened, without the unsaved type change. A
            // failed check here leaves just the lambda, but still marks the test as failed.
            QVERIFY(mesmoEnlace(pedido, e));
            // The dialog is already closed when the signal arrives, so whoever handles it can open
            // the next step without two dialogs competing.
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        });
        // Moves from FIBRA to RADIO to create an unsaved change, so that undoing it is visible.
        comboTipo(&dlg)->setCurrentIndex(1);
        auto* trocar = botaoPor<QPushButton>(&dlg, "ponta", "destino");
        QVERIFY(trocar);
        QCOMPARE(trocar->text(), QStringLiteral("🔀 Trocar “Poste” por outro…"));
        trocar->click();
        // The first preview is the type change, the second restores the original, and then the
        // relink request goes out.
        QCOMPARE(ordem, (QStringList{"previa", "previa", "religar:destino"}));
        QVERIFY(mesmoEnlace(ultimaPrevia, e));
    }

    // semDireito: sem ("mapa", "editar"); proprio: um dos dispositivos é do operador.
    void direitos_data()
    {
        QTest::addColumn<bool>("editar");
        QTest::addColumn<bool>("proprio");
        QTest::addColumn<bool>("salva");
        QTest::addColumn<bool>("religa");
        // Owning one of the devices is enough to save the appearance, but relinking takes the
        // right to edit the map.
        QTest::newRow("edita o mapa") << true << false << true << true;
        QTest::newRow("dono do dispositivo") << false << true << true << false;
        QTest::newRow("só vê") << false << false << false << false;
    }
    void direitos()
    {
        QFETCH(bool, editar);
        QFETCH(bool, proprio);
        QFETCH(bool, salva);
        QFETCH(bool, religa);
        // init logged in with editing rights, so the session is renewed with this row's
        // permissions before the dialog is built.
        QVERIFY(entrarCom(amb, editar ? EDITAR_MAPA : QJsonObject{{"mapa", QJsonArray{"ver"}}}));
        // Works on a copy, so the ownership mark does not reach the map shared by the other rows.
        // 20 is the code of sw-b, this link's destination.
        Mapa m = mapa;
        if (proprio)
            m.proprios.insert(20);
        const Enlace e = enlace("o30", "d20");
        DialogoAparenciaEnlace dlg(amb.api.get(), m, e, tema);
        auto* salvar = botaoComTexto<QPushButton>(&dlg, "Salvar");
        QCOMPARE(salvar->isEnabled(), salva);
        QCOMPARE(salvar->toolTip(),
                 salva ? QString() : QStringLiteral("Alterar o enlace é alterar o mapa — seu perfil só visualiza."));
        // The link is not monitored, so no end is held by an interface and a missing button can
        // come from the rights alone.
        QCOMPARE(botaoPor<QPushButton>(&dlg, "ponta", "origem") != nullptr, religa);

        // A prévia funciona mesmo sem poder salvar, e o cancelar a desfaz.
        QSignalSpy previa(&dlg, &DialogoAparenciaEnlace::previa);
        botaoPor<QPushButton>(&dlg, "cor", "#dc2626")->click();
        QCOMPARE(previa.last().first().value<Enlace>().cor, QColor(QStringLiteral("#dc2626")));
        botaoComTexto<QPushButton>(&dlg, "Cancelar")->click();
        // The original has no colour, so this passes only if cancelling sent a further preview
        // after the red one.
        QVERIFY(mesmoEnlace(previa.last().first().value<Enlace>(), e));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void corForaDaPaletaGanhaBotao_data()
    {
        QTest::addColumn<QString>("cor");
        QTest::addColumn<int>("botoesDeCor");
        QTest::addColumn<QStringList>("marcadas");
        // Nine buttons are the seven of the palette, the automatic one and an extra for this
        // colour. The property holds the lower-case name.
        QTest::newRow("fora da paleta") << "#ABCDEF" << 9 << QStringList{"#abcdef"};
        // Upper case must still be recognised as the palette's blue, or a duplicate ninth button
        // would appear.
        QTest::newRow("da paleta") << "#1D4ED8" << 8 << QStringList{"#1d4ed8"};
        QTest::newRow("automática") << "" << 8 << QStringList{""};
    }
    void corForaDaPaletaGanhaBotao()
    {
        QFETCH(QString, cor);
        QFETCH(int, botoesDeCor);
        QFETCH(QStringList, marcadas);
        Enlace e = enlace("o30", "o40");
        // An invalid QColor means the automatic colour.
        e.cor = cor.isEmpty() ? QColor() : QColor(cor);
        DialogoAparenciaEnlace dlg(amb.api.get(), mapa, e, tema);
        int n = 0;
        // The automatic button counts as well: its property is an empty string, which is still a
        // valid value.
        for (auto* b : dlg.findChildren<QPushButton*>())
            n += b->property("cor").isValid() ? 1 : 0;
        QCOMPARE(n, botoesDeCor);
        QCOMPARE(marcados<QPushButton>(&dlg, "cor"), marcadas);
    }

    void cancelarDepoisDeMudancas()
    {
        Enlace e = enlace("o30", "o40");
        e.cor = QColor(QStringLiteral("#16a34a"));
        DialogoAparenciaEnlace dlg(amb.api.get(), mapa, e, tema);
        QSignalSpy previa(&dlg, &DialogoAparenciaEnlace::previa);
        comboTipo(&dlg)->setCurrentIndex(2);
        botaoComTexto<QPushButton>(&dlg, "Auto")->click();
        botaoPor<QPushButton>(&dlg, "cor", "#7c3aed")->click();
        // One preview per change: type, automatic colour, then purple. The link starts out green,
        // so choosing the automatic colour is a real change.
        QCOMPARE(previa.size(), 3);
        // The last preview accumulates the changes, so it has both the new type and the new
        // colour, not just what was touched last.
        const Enlace mudado = previa.last().first().value<Enlace>();
        QCOMPARE(mudado.tipo, QStringLiteral("CABO"));
        QCOMPARE(mudado.cor, QColor(QStringLiteral("#7c3aed")));
        QCOMPARE(marcados<QPushButton>(&dlg, "cor"), QStringList{"#7c3aed"});
        dlg.reject();
        QCOMPARE(previa.size(), 4);
        QVERIFY(mesmoEnlace(previa.last().first().value<Enlace>(), e));
    }

    void falhaAoSalvar()
    {
        // The queue answers the first save with a refusal and the second with success, so the same
        // dialog goes through both paths.
        amb.srv->roteirizarFila("POST", SALVAR, {recusa("Tipo inválido."), ok()});
        DialogoAparenciaEnlace dlg(amb.api.get(), mapa, enlace("o30", "o40"), tema);
        QSignalSpy gravou(&dlg, &DialogoAparenciaEnlace::gravou);
        auto* salvar = botaoComTexto<QPushButton>(&dlg, "Salvar");
        salvar->click();
        // The button is locked as soon as the click returns, before the server answers, so a
        // second click cannot send the same save again.
        QVERIFY(!salvar->isEnabled());
        // The label is found by its passing text and the pointer is kept, because the same label
        // then shows the error.
        QLabel* erro = nullptr;
        for (auto* l : dlg.findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Salvando…"))
                erro = l;
        QVERIFY(erro);
        QTRY_COMPARE(erro->text(), QStringLiteral("Tipo inválido."));
        QVERIFY(erro->styleSheet().contains(tema.erro.name()));
        // A refusal has to unlock the button and keep the dialog open, so the operator can try
        // again without losing the changes.
        QVERIFY(salvar->isEnabled());
        QCOMPARE(gravou.size(), 0);
        salvar->click();
        QTRY_COMPARE(gravou.size(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void captura_data()
    {
        temasClaroEEscuro();
    }
    void captura()
    {
        QFETCH(QString, tema);
        // The fetched tema hides the member of the same name inside this function, so the dialog
        // gets t, the theme of this row.
        const Tema t = Tema::porNome(tema);
        FolhaDaAplicacao folha(t);
        amb.srv->roteirizar("GET", INTERFACES, ok(interfacesDeTeste()));
        Enlace e = monitorado("d10", "d20", 20, "7", "sfp1");
        e.cor = QColor(QStringLiteral("#f59e0b"));
        DialogoAparenciaEnlace dlg(amb.api.get(), mapa, e, t);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Waits for the list so that the capture shows the loaded combo and not the loading
        // notice.
        QTRY_VERIFY(comboInterface(&dlg)->isEnabled());
        const QImage img = capturar(&dlg, QStringLiteral("enlace-") + tema);
        QVERIFY(img.width() >= 500);
        dlg.reject();
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The .moc is included below it because a
// class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TesteDialogoAparenciaEnlace)
#include "tst_dialogoaparenciaenlace.moc"
