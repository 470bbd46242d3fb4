// A página de redes: lista e alerta das redes sem cidade, formulário com a
// regra da cor automática, exclusão que pergunta ao servidor antes, "Ver no
// mapa" e as conexões entre redes.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "cadastros/apoiocadastros.h"
#include "cadastros/fixturacadastros.h"
#include "cadastros/paginaredes.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// REDES brings the whole list and REDE the details of one network, asked for before an edit or a
// deletion. The names differ by one letter, and so do the paths.
const QString REDES = QStringLiteral("/app/redes.php");
const QString REDE = QStringLiteral("/app/rede.php");
const QString EXCLUIR = QStringLiteral("/app/rede_excluir.php");
const QString SALVAR = QStringLiteral("/app/rede_salvar.php");
const QString CIDADES = QStringLiteral("/app/cidades.php");

// The default vlan is an empty string, not a number, and the page shows it as a dash. There is no
// cadastrado key, so that column is a dash too unless a test inserts one.
QJsonObject rede(int codigo, const QString& cidade, const QJsonValue& vlan = QString())
{
    return QJsonObject{{"codigo", codigo}, {"nome", QStringLiteral("R%1").arg(codigo)}, {"cidade", cidade},
                       {"cidr", ""}, {"vlan", vlan}, {"tipo", "LAN"}, {"dispositivos", codigo * 2}};
}

// The rights carry no excluir key, so the delete button stays disabled even when editar is true.
QJsonObject lista(const QJsonArray& redes, bool editar)
{
    return QJsonObject{{"redes", redes}, {"pode", QJsonObject{{"editar", editar}, {"criar", true}}}};
}

}

// Drives the networks page inside a TelaCadastros against prepared server answers. init builds the
// screen for each test, carregar fills the table, and the test then calls the page's methods and
// looks at the notices, the signals or the recorded requests. Editing and deleting take two steps,
// a GET for the details and then a POST, so a test has to prepare both answers, and the helper
// that plays the user, before it starts the action.
class TestePaginaRedes : public QObject {
    Q_OBJECT
    FixturaCadastros fx;
    std::unique_ptr<TelaCadastros> tela;
    // Belongs to tela, so it is no longer valid once a test replaces the screen.
    PaginaRedes* pagina = nullptr;

    // Sets the answer, loads and waits for the list to reach the expected length. The short wait
    // afterwards lets the remaining work of the reply finish before the table is read.
    void carregar(const QJsonObject& resposta)
    {
        fx.responder(QStringLiteral("GET"), REDES, resposta);
        pagina->carregarRedes();
        QTRY_COMPARE(pagina->listaRedes.size(), resposta.value("redes").toArray().size());
        QTest::qWait(20);
    }

private slots:
    void init()
    {
        QVERIFY(fx.preparar(QStringLiteral("ADMINISTRADOR"), {QStringLiteral("redes/ver")},
                            QJsonObject{{"tipos_enlace_rede", opcoes({{"VPN", "VPN"}})}}));
        // One city is ready for every test; a test that needs none sets another answer for the
        // same path before acting.
        fx.responder(QStringLiteral("GET"), CIDADES,
                     {{"cidades", QJsonArray{QJsonObject{{"codigo", 3}, {"nome", "Curitiba"}, {"sigla", "PR"}}}},
                      {"pode", QJsonObject{{"editar", true}}}});
        tela = std::make_unique<TelaCadastros>(fx.api.get());
        pagina = tela->paginaDeRedes();
    }
    // The screen uses the API owned by fx through a plain pointer, so it is destroyed first.
    void cleanup()
    {
        tela.reset();
        fx = FixturaCadastros();
    }

    // The count is the same for both profiles; only the advice after it changes, since telling
    // someone without the right to open the edit form would lead nowhere.
    void alertaContaRedesSemCidade_data()
    {
        QTest::addColumn<bool>("editar");
        QTest::addColumn<QString>("inicio");
        QTest::newRow("quem edita") << true << "3 rede(s) ainda sem cidade (cadastradas antes desta regra). Toda "
                                               "rede fica dentro de uma cidade: abra “Editar”";
        QTest::newRow("quem só vê") << false << "3 rede(s) ainda sem cidade (cadastradas antes desta regra). Toda "
                                                "rede fica dentro de uma cidade; peça a quem edita redes";
    }
    void alertaContaRedesSemCidade()
    {
        QFETCH(bool, editar);
        QFETCH(QString, inicio);
        // Networks 1, 3 and 4 have an empty city, which gives the 3 in the text. Network 2 has a
        // city and a vlan, so the cells of both cases can be compared.
        carregar(lista({rede(1, ""), rede(2, "Curitiba", 100), rede(3, ""), rede(4, "")}, editar));
        QVERIFY(!pagina->alertaRedes->isHidden());
        QVERIFY2(pagina->alertaRedes->text().startsWith(inicio), qPrintable(pagina->alertaRedes->text()));
        QCOMPARE(pagina->tabelaRedes->item(0, PaginaRedes::ColCidade)->text(), QStringLiteral("— (defina)"));
        QCOMPARE(pagina->tabelaRedes->item(1, PaginaRedes::ColVlan)->text(), QStringLiteral("100"));
        QCOMPARE(pagina->tabelaRedes->item(0, PaginaRedes::ColVlan)->text(), QStringLiteral("—"));
        QCOMPARE(pagina->tabelaRedes->item(0, PaginaRedes::ColCadastrado)->text(), QStringLiteral("—"));
        QCOMPARE(pagina->botaoEditarRede->isEnabled(), editar);
        QVERIFY(!pagina->botaoExcluirRede->isEnabled());
        // Loading the page also fills the network list shared by the screen, as pairs of name and
        // code in text form and in the same order as the table.
        QCOMPARE(tela->redes.value(1), (std::pair<QString, QString>{QStringLiteral("R2"), QStringLiteral("2")}));
    }

    void semRedeSemCidadeAlertaSome()
    {
        carregar(lista({rede(2, "Curitiba")}, true));
        QVERIFY(pagina->alertaRedes->isHidden());
    }

    // Um número enorme ou fracionário numa célula não é comportamento
    // indefinido na conversão: trunca, e satura nos limites.
    void numerosDaCelulaTruncadosESaturados_data()
    {
        QTest::addColumn<double>("vlan");
        QTest::addColumn<QString>("texto");
        QTest::newRow("fração") << 10.9 << "10";
        QTest::newRow("negativa") << -7.5 << "-7";
        QTest::newRow("enorme") << 1e300 << "9223372036854775807";
        QTest::newRow("enorme negativa") << -1e308 << "-9223372036854775808";
    }
    void numerosDaCelulaTruncadosESaturados()
    {
        QFETCH(double, vlan);
        QFETCH(QString, texto);
        QJsonObject r = rede(1, "Curitiba", vlan);
        // The same number goes into both columns, so they have to convert it by the same rule.
        r.insert("cadastrado", vlan);
        carregar(lista({r}, true));
        QCOMPARE(pagina->tabelaRedes->item(0, PaginaRedes::ColVlan)->text(), texto);
        QCOMPARE(pagina->tabelaRedes->item(0, PaginaRedes::ColCadastrado)->text(), texto);
    }

    void semLinhaEscolhidaAvisa()
    {
        carregar(lista({rede(2, "Curitiba")}, true));
        QSignalSpy aviso(tela.get(), &TelaCadastros::aviso);
        // Removes the current cell explicitly, so the test does not depend on whether loading
        // leaves a row chosen.
        pagina->tabelaRedes->setCurrentCell(-1, -1);
        pagina->verNoMapa();
        pagina->editarRede();
        pagina->excluirRede();
        // Three calls, three notices: each action must stop at the missing row, and none needs the
        // server to do so.
        QCOMPARE(aviso.size(), 3);
        for (const auto& a : aviso)
            QCOMPARE(a.at(0).toString(), QStringLiteral("Escolha uma rede na lista."));
    }

    void verNoMapaMandaOCodigo()
    {
        carregar(lista({rede(2, "Curitiba"), rede(5, "Curitiba")}, true));
        QSignalSpy ver(tela.get(), &TelaCadastros::verNoMapa);
        // The second row is chosen on purpose: its code, 5, cannot be confused with the row index
        // or with the first network.
        pagina->tabelaRedes->selectRow(1);
        pagina->verNoMapa();
        QCOMPARE(ver.value(0).value(0).toInt(), 5);
    }

    // The question can only be written after the server says what goes with the network, so the
    // box appears after the reply and has to be awaited. The server's warning follows the question
    // after a blank line.
    void excluirPerguntaAoServidorAntesECancelarNaoManda()
    {
        carregar(lista({rede(2, "Curitiba")}, true));
        fx.responder(QStringLiteral("GET"), REDE, {{"rede", QJsonObject{{"nome", "R2"}}},
                                                   {"aviso_objetos", "Leva 4 dispositivo(s)."}});
        pagina->tabelaRedes->selectRow(0);
        RespondedorDeCaixas caixas(QStringLiteral("Cancelar"));
        pagina->excluirRede();
        QTRY_COMPARE(caixas.textos.size(), 1);
        QCOMPARE(fx.em(REDE).value(0).consulta, QStringLiteral("codigo=2"));
        QCOMPARE(caixas.textos.first(), QStringLiteral("Excluir a rede “R2”?\n\nLeva 4 dispositivo(s)."));
        // An absence cannot be awaited, so the test gives a wrong POST some time to arrive before
        // counting none.
        QTest::qWait(50);
        QCOMPARE(fx.em(EXCLUIR).size(), 0);
    }

    void excluirConfirmadoAvisaEmiteUmaVezERecarrega()
    {
        carregar(lista({rede(2, "Curitiba")}, true));
        fx.responder(QStringLiteral("GET"), REDE, {{"rede", QJsonObject{{"nome", "R2"}}}, {"aviso_objetos", ""}});
        fx.responder(QStringLiteral("POST"), EXCLUIR, {});
        // Forgets the GET made by carregar; otherwise the last check would be met by that first
        // load and would prove nothing about the reload.
        fx.srv->limparRequisicoes();
        QSignalSpy mudou(tela.get(), &TelaCadastros::cadastroMudou);
        QSignalSpy aviso(tela.get(), &TelaCadastros::aviso);
        pagina->tabelaRedes->selectRow(0);
        // Has to be in place before excluirRede, because the box opens while the test is waiting
        // for the signal.
        RespondedorDeCaixas caixas(QStringLiteral("Excluir"));
        pagina->excluirRede();
        QTRY_COMPARE(mudou.size(), 1);
        QCOMPARE(fx.em(EXCLUIR).first().corpo, compactoJson({{"codigo", 2}}));
        QCOMPARE(aviso.last().at(0).toString(), QStringLiteral("Rede excluída."));
        QTRY_VERIFY(fx.em(REDES).size() >= 1); // a tela inteira recarrega
    }

    void novaRedeSemCidadeSoAvisa()
    {
        // Replaces the answer prepared in init, so novaRede finds no city to offer and gives a
        // notice instead of going on to a save.
        fx.responder(QStringLiteral("GET"), CIDADES, {{"cidades", QJsonArray()}});
        QSignalSpy aviso(tela.get(), &TelaCadastros::aviso);
        pagina->novaRede();
        QTRY_COMPARE(aviso.size(), 1);
        QVERIFY(aviso.first().at(0).toString().startsWith(QStringLiteral("Nenhuma cidade cadastrada.")));
    }

    void edicaoComCorAutomaticaDesligaACor()
    {
        carregar(lista({rede(2, "Curitiba")}, true));
        tela->carregarCidades();
        // The form needs the city list to select code 3, so the edit must not start before it has
        // arrived.
        QTRY_COMPARE(tela->cidades.size(), 1);
        fx.responder(QStringLiteral("GET"), REDE,
                     {{"rede", QJsonObject{{"nome", "R2"}, {"cidade_codigo", 3}, {"cidr", "10.0.0.0/24"},
                                           {"vlan", 12}, {"tipo", "LAN"}, {"cor", "#1d4ed8"}, {"cor_auto", true},
                                           {"descricao", ""}}}});
        fx.responder(QStringLiteral("POST"), SALVAR, {});
        bool conferido = false;
        // A QVERIFY that fails in here leaves only the callback, not the test. The flag is set
        // after the checks, so the wait on it below confirms that they ran to the end.
        quandoFormularioAbrir([&conferido](FormularioGenerico* f) {
            QWidget* cor = f->editorDe(QStringLiteral("cor_canvas"));
            auto* automatica = qobject_cast<QCheckBox*>(f->editorDe(QStringLiteral("cor_auto")));
            QVERIFY(!cor->isEnabled());
            // Two clicks show that the colour field follows the box both ways, and leave it ticked
            // as the server sent it, which is why cor_auto is expected to be true in the body.
            automatica->click();
            QVERIFY(cor->isEnabled());
            automatica->click();
            QVERIFY(!cor->isEnabled());
            conferido = true;
            botaoSalvar(f)->click();
        });
        pagina->tabelaRedes->selectRow(0);
        pagina->editarRede();
        QTRY_VERIFY(conferido);
        QTRY_COMPARE(fx.em(SALVAR).size(), 1);
        const QJsonObject corpo = fx.em(SALVAR).first().json();
        QCOMPARE(corpo.value("codigo").toInt(), 2);
        // The city travels as text because it comes from a choice list, while vlan goes as a
        // number.
        QCOMPARE(corpo.value("cidade").toString(), QStringLiteral("3"));
        QCOMPARE(corpo.value("vlan").toInt(), 12);
        QCOMPARE(corpo.value("cor_auto").toBool(), true);
    }

    // The refusal comes before any request: the notice is there as soon as the call returns, and
    // the details of the network are never asked for.
    void editarSemDireitoRecusa()
    {
        carregar(lista({rede(2, "Curitiba")}, false));
        QSignalSpy aviso(tela.get(), &TelaCadastros::aviso);
        pagina->tabelaRedes->selectRow(0);
        pagina->editarRede();
        QCOMPARE(aviso.value(0).value(0).toString(), QStringLiteral("Seu perfil só vê as redes — não as edita."));
        QTest::qWait(50);
        QCOMPARE(fx.em(REDE).size(), 0);
    }

    void topologiaSemTiposSoAvisa()
    {
        // Prepares the fixture again without tipos_enlace_rede, which init had supplied. The
        // screen is rebuilt to go with the new API, and the page is taken from it directly because
        // pagina still refers to the replaced one.
        QVERIFY(fx.preparar(QStringLiteral("ADMINISTRADOR"), {QStringLiteral("redes/ver")}));
        tela = std::make_unique<TelaCadastros>(fx.api.get());
        QSignalSpy aviso(tela.get(), &TelaCadastros::aviso);
        tela->paginaDeRedes()->abrirTopologiaRedes();
        QCOMPARE(aviso.value(0).value(0).toString(),
                 QStringLiteral("Os tipos de enlace entre redes ainda não chegaram (abra o Mapa uma vez)."));
    }
};

QTEST_MAIN(TestePaginaRedes)
#include "tst_paginaredes.moc"
