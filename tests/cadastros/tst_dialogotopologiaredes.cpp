// As conexões entre redes: listas a partir da cópia do mapa, o pedido de
// conectar e de remover, as recusas e o direito de mexer.
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include "cadastros/dialogotopologiaredes.h"
#include "cadastros/fixturacadastros.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

const QString SALVAR = QStringLiteral("/app/rede_conexao_salvar.php");
const QString EXCLUIR = QStringLiteral("/app/rede_conexao_excluir.php");
const QStringList EDITA{QStringLiteral("redes/ver"), QStringLiteral("redes/editar")};

// FIBRA comes first and is therefore the type sent when a test doesn't touch the type list.
// SATELITE is absent on purpose for the table test, which expects unknown types to appear as they
// are.
QJsonObject catalogos()
{
    return QJsonObject{{"tipos_enlace_rede", opcoes({{"Fibra óptica", "FIBRA"}, {"VPN", "VPN"}})}};
}

// Builds the map in memory and hands it straight to the dialog, so these tests script no server
// reply for reading networks. A connection may name a network that isn't in the list.
Mapa mapaCom(const QList<std::pair<int, QString>>& redes, const QList<RedeConexao>& conexoes = {})
{
    Mapa m;
    for (const auto& [codigo, nome] : redes) {
        Rede r;
        r.codigo = codigo;
        r.nome = nome;
        m.redes.append(r);
    }
    m.redeConexoes = conexoes;
    return m;
}

RedeConexao conexao(int codigo, int origem, int destino, const QString& tipo)
{
    RedeConexao c;
    c.codigo = codigo;
    c.origem = origem;
    c.destino = destino;
    c.tipo = tipo;
    return c;
}

}

class TesteDialogoTopologia : public QObject {
    Q_OBJECT
    FixturaCadastros fx;
    QPointer<DialogoTopologiaRedes> dlg;

    void abrir(const Mapa& mapa)
    {
        dlg = new DialogoTopologiaRedes(fx.api.get(), mapa, Tema::claro());
        dlg->show();
    }
    // Combos are picked by their order among the dialog's children: 0 is the origin and 1 the
    // destination.
    QComboBox* combo(int i) const { return dlg->findChildren<QComboBox*>().at(i); }
    QTableWidget* tabela() const { return dlg->findChild<QTableWidget*>(); }
    QPushButton* botao(const QString& t) const { return botaoComTexto<QPushButton>(dlg, t); }
    QLabel* erro() const { return dlg->findChild<QLabel*>(QStringLiteral("erro")); }

private slots:
    void init() { QVERIFY(fx.preparar(QStringLiteral("OPERADOR"), EDITA, catalogos())); }
    void cleanup()
    {
        // As the dialog holds a raw pointer to the client, it is destroyed before the fixture is
        // reset.
        delete dlg;
        fx = FixturaCadastros();
    }

    void conectarMandaOrigemDestinoETipoUmaVez()
    {
        fx.responder(QStringLiteral("POST"), SALVAR, {});
        abrir(mapaCom({{1, "Centro"}, {2, "Norte"}}));
        QCOMPARE(combo(0)->currentText(), QStringLiteral("Centro"));
        // The destination starts on the second network, so with two or more networks the initial
        // choice is already a valid pair.
        QCOMPARE(combo(1)->currentText(), QStringLiteral("Norte"));
        // Both spies have to be connected before the click, since the dialog finishes by itself
        // once the server accepts.
        QSignalSpy mudou(dlg.data(), &DialogoTopologiaRedes::topologiaMudou);
        QSignalSpy terminou(dlg.data(), &QDialog::finished);
        botao(QStringLiteral("Conectar"))->click();
        // The button goes off within the click itself, so a second click can't send the same
        // connection again while the reply is pending.
        QVERIFY(!botao(QStringLiteral("Conectar"))->isEnabled());
        QTRY_COMPARE(mudou.size(), 1);
        // value(0) yields an empty default when the signal never came; that converts to 0, which
        // differs from Accepted, so the test fails instead of reading out of range.
        QCOMPARE(terminou.value(0).value(0).toInt(), int(QDialog::Accepted));
        QCOMPARE(fx.em(SALVAR).size(), 1);
        // Comparing bytes also proves that the codes go as numbers, not text, and that no other
        // key is sent.
        QCOMPARE(fx.em(SALVAR).first().corpo, compactoJson({{"destino", 2}, {"origem", 1}, {"tipo", "FIBRA"}}));
    }

    void recusasLocaisNaoMandamNada_data()
    {
        QTest::addColumn<Mapa>("mapa");
        QTest::addColumn<QString>("texto");
        // With a single network both combos rest on it, so origin equals destination. With none
        // there is nothing selected, and a different message is expected.
        QTest::newRow("uma rede só") << mapaCom({{1, "Centro"}}) << "Uma rede não pode se conectar a si mesma.";
        QTest::newRow("sem redes") << mapaCom({}) << "Escolha as duas redes.";
    }
    void recusasLocaisNaoMandamNada()
    {
        QFETCH(Mapa, mapa);
        QFETCH(QString, texto);
        abrir(mapa);
        botao(QStringLiteral("Conectar"))->click();
        QCOMPARE(erro()->text(), texto);
        QVERIFY(!erro()->isHidden());
        // Lets the event loop run so that a request sent by mistake would show up in the count.
        QTest::qWait(50);
        QCOMPARE(fx.em(SALVAR).size(), 0);
    }

    void listaMostraNomesOuCodigoETipoCru()
    {
        abrir(mapaCom({{1, "Centro"}, {2, "Norte"}},
                      {conexao(7, 1, 2, "VPN"), conexao(8, 2, 9, "SATELITE")}));
        QCOMPARE(tabela()->rowCount(), 2);
        QCOMPARE(tabela()->item(0, 2)->text(), QStringLiteral("VPN"));
        QCOMPARE(tabela()->item(1, 0)->text(), QStringLiteral("Norte"));
        QCOMPARE(tabela()->item(1, 1)->text(), QStringLiteral("(rede 9)"));
        QCOMPARE(tabela()->item(1, 2)->text(), QStringLiteral("SATELITE"));
        QCOMPARE(tabela()->item(1, 3)->text(), QStringLiteral("8"));
        // The first cell also carries the connection code as data, matching the code shown in the
        // fourth column.
        QCOMPARE(tabela()->item(1, 0)->data(Qt::UserRole + 1).toInt(), 8);
    }

    void removerPerguntaComOsNomesDaLinhaEMandaSoOCodigo()
    {
        fx.responder(QStringLiteral("POST"), EXCLUIR, {});
        abrir(mapaCom({{2, "Norte"}}, {conexao(8, 2, 9, "VPN")}));
        QSignalSpy mudou(dlg.data(), &DialogoTopologiaRedes::topologiaMudou);
        tabela()->selectRow(0);
        // Must be in place before the click: the confirmation is answered while click is still
        // running, which is why its text can be read on the next line.
        RespondedorDeCaixas caixas(QStringLiteral("Remover"));
        botao(QStringLiteral("Remover a selecionada"))->click();
        QCOMPARE(caixas.textos, QStringList{QStringLiteral("Remover a conexão entre “Norte” e “(rede 9)”?")});
        QTRY_COMPARE(mudou.size(), 1);
        QCOMPARE(fx.em(EXCLUIR).first().corpo, compactoJson({{"codigo", 8}}));
    }

    void cancelarARemocaoNaoMandaNada()
    {
        abrir(mapaCom({{2, "Norte"}}, {conexao(8, 2, 9, "VPN")}));
        tabela()->selectRow(0);
        RespondedorDeCaixas caixas(QStringLiteral("Cancelar"));
        botao(QStringLiteral("Remover a selecionada"))->click();
        QCOMPARE(caixas.textos.size(), 1);
        QTest::qWait(50);
        QCOMPARE(fx.em(EXCLUIR).size(), 0);
    }

    void removerSemLinhaPedeEscolha()
    {
        abrir(mapaCom({{2, "Norte"}}, {conexao(8, 2, 9, "VPN")}));
        // The table does have a row; clearing the current cell makes the missing choice the reason
        // for the refusal.
        tabela()->setCurrentCell(-1, -1);
        botao(QStringLiteral("Remover a selecionada"))->click();
        QCOMPARE(erro()->text(), QStringLiteral("Escolha uma conexão na lista."));
    }

    void recusaDoServidorMantemAbertoEReabilita()
    {
        fx.responder(QStringLiteral("POST"), SALVAR, {{"mensagem", "Estas redes já estão ligadas."}}, 400);
        abrir(mapaCom({{1, "Centro"}, {2, "Norte"}}));
        QSignalSpy mudou(dlg.data(), &DialogoTopologiaRedes::topologiaMudou);
        botao(QStringLiteral("Conectar"))->click();
        QTRY_VERIFY(erro()->text().contains(QStringLiteral("Estas redes já estão ligadas.")));
        QVERIFY(dlg->isVisible());
        QVERIFY(botao(QStringLiteral("Conectar"))->isEnabled());
        // No signal on a refusal, since nothing changed on the server and whoever listens has no
        // reason to reload.
        QCOMPARE(mudou.size(), 0);
    }

    void fecharAntesDaRespostaNaoEmiteNada()
    {
        RespostaRoteirizada lenta = RespostaRoteirizada::json({{"ok", true}});
        // The reply takes 300 ms and the test waits 500 ms after destroying the dialog, so the
        // answer falls due while no dialog exists. The spy outlives its sender and keeps its
        // count.
        lenta.atrasoMs = 300;
        fx.srv->roteirizar(QStringLiteral("POST"), SALVAR, lenta);
        abrir(mapaCom({{1, "Centro"}, {2, "Norte"}}));
        QSignalSpy mudou(dlg.data(), &DialogoTopologiaRedes::topologiaMudou);
        botao(QStringLiteral("Conectar"))->click();
        delete dlg;
        QTest::qWait(500);
        QCOMPARE(mudou.size(), 0);
    }

    void semDireitoBotoesDesligadosERecusa()
    {
        // Replaces the client made in init with one that may view but not edit; it has to happen
        // before the dialog is opened with that client.
        QVERIFY(fx.preparar(QStringLiteral("OPERADOR"), {QStringLiteral("redes/ver")}, catalogos()));
        abrir(mapaCom({{1, "Centro"}, {2, "Norte"}}));
        QVERIFY(!botao(QStringLiteral("Conectar"))->isEnabled());
        QVERIFY(!botao(QStringLiteral("Remover a selecionada"))->isEnabled());
        QVERIFY(botao(QStringLiteral("Conectar"))->toolTip().startsWith(QStringLiteral("Ligar ou desligar redes")));
        // click is ignored on a disabled button, so the signal is fired directly. This reaches the
        // handler and shows that it checks the permission itself, without relying on the button
        // being off.
        QMetaObject::invokeMethod(botao(QStringLiteral("Conectar")), "clicked");
        QVERIFY(erro()->text().startsWith(QStringLiteral("Ligar ou desligar redes")));
        QCOMPARE(fx.em(SALVAR).size(), 0);
    }
};

QTEST_MAIN(TesteDialogoTopologia)
#include "tst_dialogotopologiaredes.moc"
