// A página de objetos: células da lista, alerta dos sem rede, "Ver no mapa",
// edição com a lista fresca, exclusão e o formulário curto no ponto do mapa.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "cadastros/apoiocadastros.h"
#include "cadastros/camposobjeto.h"
#include "cadastros/fixturacadastros.h"
#include "cadastros/paginaobjetos.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// The page asks for this address both to fill the list and to get a fresh copy before an edit, so
// one prepared answer serves both until a test sets another.
const QString OBJETOS = QStringLiteral("/app/objetos.php");
const QString SALVAR = QStringLiteral("/objeto_salvar.php");
const QString EXCLUIR = QStringLiteral("/app/objeto_excluir.php");

// Keys in extra replace the base ones, because insert on a QJsonObject overwrites. An object built
// with only rede_codigo 0 therefore has no network code but still carries the name Centro. The
// base has no larg, alt, x or y, which leaves size and position to the page's defaults.
QJsonObject objeto(int codigo, const QJsonObject& extra = {})
{
    QJsonObject o{{"codigo", codigo}, {"nome", QStringLiteral("O%1").arg(codigo)}, {"forma", "RETANGULO"},
                  {"rede", "Centro"}, {"rede_codigo", 3}, {"enlaces", 0}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Without comDireitos the pode key is left out altogether, not sent with false values, so the page
// has to read a missing key as having no rights.
QJsonObject lista(const QJsonArray& objetos, bool comDireitos = true)
{
    QJsonObject r{{"objetos", objetos}, {"formas", opcoes({{"Retângulo", "RETANGULO"}, {"Quadrado", "QUADRADO"}})}};
    if (comDireitos)
        r.insert("pode", QJsonObject{{"editar", true}, {"criar", true}, {"excluir", true}});
    return r;
}

}

// Drives the objects page inside a TelaCadastros against prepared server answers. Tests of the
// page call montar first, then carregar if they need rows, act through the widgets or the page's
// methods, and check the signals of tela or the requests recorded in fx. Server replies arrive
// through the event loop, so what depends on them is awaited with the QTRY macros, while a refusal
// for lack of rights and the map signals are checked at once.
class TestePaginaObjetos : public QObject {
    Q_OBJECT
    FixturaCadastros fx;
    std::unique_ptr<TelaCadastros> tela;
    // Borrowed from tela and valid only while that screen lives; montar sets it again for the next
    // test.
    PaginaObjetos* pagina = nullptr;

    // The permissions go in before the screen is built, so a test that varies them must pass them
    // here. The shapes prepared here are what the short form on the map can offer, since those
    // tests never load the list.
    void montar(const QStringList& permissoes = {QStringLiteral("mapa/ver")})
    {
        QVERIFY(fx.preparar(QStringLiteral("OPERADOR"), permissoes,
                            QJsonObject{{"formas_objeto", opcoes({{"Retângulo", "RETANGULO"}})},
                                        {"posicoes_imagem", opcoes({{"Acima", "CIMA"}})}}));
        tela = std::make_unique<TelaCadastros>(fx.api.get());
        pagina = tela->paginaDeObjetos();
        // Networks and rooms are filled in by hand, which spares a request for each. Code 3
        // matches the default network of objeto; a test that wants a network unknown to the screen
        // uses another code, such as 8.
        tela->redes = {{QStringLiteral("Centro"), QStringLiteral("3")}};
        tela->salas = {{QStringLiteral("CPD"), QStringLiteral("9")}};
    }
    // Waits until the page holds as many objects as the answer. Only the count is compared, so a
    // second load of the same length would pass before its reply came.
    void carregar(const QJsonObject& resposta)
    {
        fx.responder(QStringLiteral("GET"), OBJETOS, resposta);
        pagina->carregarObjetos();
        QTRY_COMPARE(pagina->listaObjetos.size(), resposta.value("objetos").toArray().size());
        // The list can reach its size before the rest of the reply has been handled; this short
        // turn of the event loop lets that finish before cells and buttons are read.
        QTest::qWait(20);
    }
    // item returns null for a cell that was never filled, so the row must already be loaded.
    QString celula(int linha, int coluna) const { return pagina->tabelaObjetos->item(linha, coluna)->text(); }

private slots:
    // The screen holds a plain pointer to the API owned by fx, so it has to go before fx is
    // replaced. The fresh fixture keeps answers and recorded requests from leaking into the next
    // test.
    void cleanup()
    {
        tela.reset();
        fx = FixturaCadastros();
    }

    // A missing measure takes the default of the shape: 90×90 for a square and 130×80 for a
    // rectangle, each side on its own, so larg 200 alone gives 200×80.
    void tamanhoEPosicao_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("tamanho");
        QTest::addColumn<QString>("posicao");
        QTest::newRow("quadrado sem tamanho") << QJsonObject{{"forma", "QUADRADO"}} << "90×90" << "automática";
        QTest::newRow("retângulo com largura 200") << QJsonObject{{"larg", 200}} << "200×80" << "automática";
        // One null coordinate is enough to make the whole position automatic, even with x present.
        QTest::newRow("y nulo") << QJsonObject{{"x", 10}, {"y", QJsonValue::Null}} << "130×80" << "automática";
        QTest::newRow("posto") << QJsonObject{{"x", 10}, {"y", 20}} << "130×80" << "10, 20";
        // Fora da faixa de int conta como a fração: 0, sem comportamento indefinido.
        QTest::newRow("fora da faixa") << QJsonObject{{"larg", -1e308}, {"alt", 1e12}, {"x", 1e300}, {"y", 5}}
                                       << "0×0" << "0, 5";
        // A fraction is neither rounded nor replaced by the default: 1.5 gives width 0. The x of
        // 2.5 also reads as 0, yet the object still counts as placed, because the value is
        // present.
        QTest::newRow("fração") << QJsonObject{{"larg", 1.5}, {"x", 2.5}, {"y", 5}} << "0×80" << "0, 5";
    }
    void tamanhoEPosicao()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, tamanho);
        QFETCH(QString, posicao);
        montar();
        carregar(lista({objeto(1, extra)}));
        QCOMPARE(celula(0, PaginaObjetos::ColTamanho), tamanho);
        QCOMPARE(celula(0, PaginaObjetos::ColPosicao), posicao);
    }

    void alertaDosSemRedeComLinkQuandoVeOMapa_data()
    {
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<bool>("link");
        QTest::newRow("vê o mapa") << QStringList{"mapa/ver"} << true;
        QTest::newRow("não vê") << QStringList{} << false;
    }
    void alertaDosSemRedeComLinkQuandoVeOMapa()
    {
        QFETCH(QStringList, permissoes);
        QFETCH(bool, link);
        montar(permissoes);
        // Object 2 keeps the name Centro but has network code 0, so a count of 2 proves that the
        // alert goes by the code and not by the name.
        carregar(lista({objeto(1, {{"rede_codigo", 0}, {"rede", ""}}), objeto(2, {{"rede_codigo", 0}}), objeto(3)}));
        QVERIFY(!pagina->alertaObjetos->isHidden());
        QVERIFY(pagina->alertaObjetos->text().startsWith(QStringLiteral("2 objeto(s) sem rede")));
        QCOMPARE(pagina->alertaObjetos->text().contains(QStringLiteral("<a href=\"#\"")), link);
        QCOMPARE(celula(0, PaginaObjetos::ColRede), QStringLiteral("Sem rede"));
        QSignalSpy ver(tela.get(), &TelaCadastros::verNoMapa);
        // The signal is emitted by hand, so this part also runs in the row where the text has no
        // link. The value -1 stands for objects without a network.
        emit pagina->alertaObjetos->linkActivated(QStringLiteral("#"));
        QCOMPARE(ver.value(0).value(0).toInt(), -1);
    }

    void verNoMapaPelaRedeDoObjeto()
    {
        montar();
        // Code 7 goes to the map as it is, while code 0 is turned into -1 before the signal
        // leaves.
        carregar(lista({objeto(1, {{"rede_codigo", 7}}), objeto(2, {{"rede_codigo", 0}})}));
        QSignalSpy ver(tela.get(), &TelaCadastros::verNoMapa);
        pagina->tabelaObjetos->selectRow(0);
        pagina->verNoMapa();
        pagina->tabelaObjetos->selectRow(1);
        pagina->verNoMapa();
        QCOMPARE(ver.size(), 2);
        QCOMPARE(ver.at(0).at(0).toInt(), 7);
        QCOMPARE(ver.at(1).at(0).toInt(), -1);
    }

    void semPodeNaoEditaNemPorDuploClique()
    {
        montar();
        carregar(lista({objeto(1)}, false));
        QVERIFY(!pagina->botaoNovoObjeto->isEnabled());
        QVERIFY(!pagina->botaoEditarObjeto->isEnabled());
        QSignalSpy aviso(tela.get(), &TelaCadastros::aviso);
        pagina->tabelaObjetos->selectRow(0);
        // A double click does not pass through the disabled button, so the page needs its own
        // check of the rights, and this is the way to reach it.
        emit pagina->tabelaObjetos->cellDoubleClicked(0, 0);
        QCOMPARE(aviso.value(0).value(0).toString(), QStringLiteral("Seu perfil só vê os objetos — não os edita."));
    }

    // The form must keep what it cannot find in its own lists. Network 8 is not in tela->redes,
    // yet it has to appear as Filial and go back as 8, or saving would move the object to another
    // network. The colour #abc is not accepted and is sent as #1d4ed8.
    void edicaoComCorInvalidaERedeForaDaLista()
    {
        montar();
        const QJsonObject o = objeto(1, {{"cor", "#abc"}, {"rede_codigo", 8}, {"rede", "Filial"}, {"descricao", "x"}});
        carregar(lista({o}));
        fx.responder(QStringLiteral("POST"), SALVAR, {});
        QString rede;
        // Set up before editarObjeto, because the form opens only after the fresh list arrives and
        // this callback is what fills the role of the user.
        quandoFormularioAbrir([&rede](FormularioGenerico* f) {
            rede = qobject_cast<QComboBox*>(f->editorDe(QStringLiteral("rede")))->currentText();
            botaoSalvar(f)->click();
        });
        pagina->tabelaObjetos->selectRow(0);
        pagina->editarObjeto();
        QTRY_COMPARE(fx.em(SALVAR).size(), 1);
        QCOMPARE(rede, QStringLiteral("Filial"));
        const QJsonObject corpo = fx.em(SALVAR).first().json();
        QCOMPARE(corpo.value("codigo").toInt(), 1);
        QCOMPARE(corpo.value("cor").toString(), QStringLiteral("#1d4ed8"));
        QCOMPARE(corpo.value("rede").toString(), QStringLiteral("8"));
        // The exact number of keys catches a field that is added to or dropped from the body
        // without notice.
        QCOMPARE(corpo.size(), 15);
    }

    void objetoQueSumiuDaListaFresca()
    {
        montar();
        carregar(lista({objeto(1)}));
        // From here on the server knows only object 2, while the page still shows object 1.
        fx.responder(QStringLiteral("GET"), OBJETOS, lista({objeto(2)}));
        QSignalSpy aviso(tela.get(), &TelaCadastros::aviso);
        pagina->tabelaObjetos->selectRow(0);
        pagina->editarObjeto();
        QTRY_COMPARE(aviso.value(0).value(0).toString(),
                     QStringLiteral("Este objeto não existe mais — recarregue a lista."));
        // The fresh answer serves only to look up the object being edited; the list on the page
        // stays as it was until it is reloaded.
        QCOMPARE(pagina->listaObjetos.first().toObject().value("codigo").toInt(), 1);
    }

    void excluirComEnlacesDetalhaEMandaOCodigo()
    {
        montar();
        carregar(lista({objeto(4, {{"enlaces", 3}})}));
        fx.responder(QStringLiteral("POST"), EXCLUIR, {});
        QSignalSpy mudou(tela.get(), &TelaCadastros::cadastroMudou);
        pagina->tabelaObjetos->selectRow(0);
        // Must exist before excluirObjeto opens the box, since it is what presses the button; it
        // also keeps the text of the box for the check below.
        RespondedorDeCaixas caixas(QStringLiteral("Excluir"));
        pagina->excluirObjeto();
        QTRY_COMPARE(mudou.size(), 1);
        QVERIFY(caixas.textos.value(0).endsWith(QStringLiteral("Este objeto tem 3 enlace(s) ligado(s).")));
        QCOMPARE(fx.em(EXCLUIR).first().corpo, compactoJson({{"codigo", 4}}));
    }

    // The widths fit a straight line from 24 at scale 0 to 600 at scale 100: scale 35 gives 24 +
    // 0.35 × 576 = 225.6, so 226. A rectangle's height is 0.64 of the width (145), but not below
    // 24; a square repeats the width. The point becomes the centre, so x is 500 - 113 = 387.
    void corpoDoObjetoNoPonto_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("rede");
        QTest::addColumn<QString>("forma");
        QTest::addColumn<int>("escala");
        QTest::addColumn<QJsonObject>("esperado");
        QTest::newRow("padrão na rede 4") << 500 << 300 << 4 << "RETANGULO" << 35
                                          << QJsonObject{{"larg", 226}, {"alt", 145}, {"x", 387}, {"y", 228},
                                                         {"rede", "4"}};
        QTest::newRow("quadrado") << 500 << 300 << 0 << "QUADRADO" << 35
                                  << QJsonObject{{"larg", 226}, {"alt", 226}, {"x", 387}, {"y", 187}};
        QTest::newRow("escala 0") << 500 << 300 << 0 << "RETANGULO" << 0
                                  << QJsonObject{{"larg", 24}, {"alt", 24}, {"x", 488}, {"y", 288}};
        QTest::newRow("escala 100") << 500 << 300 << 0 << "RETANGULO" << 100
                                    << QJsonObject{{"larg", 600}, {"alt", 384}, {"x", 200}, {"y", 108}};
        // Centring would give 50 - 113, below zero, so both coordinates stop at 0.
        QTest::newRow("canto de cima") << 50 << 20 << 0 << "RETANGULO" << 35
                                       << QJsonObject{{"larg", 226}, {"alt", 145}, {"x", 0}, {"y", 0}};
        // Each axis is limited on its own to 20000: x gives 20100 - 113 = 19987 and passes, while
        // y would be about 20028 and is cut.
        QTest::newRow("borda direita") << 20100 << 20100 << 0 << "RETANGULO" << 35
                                       << QJsonObject{{"larg", 226}, {"alt", 145}, {"x", 19987}, {"y", 20000}};
    }
    // Whole objects are compared, so the test also requires that the scale key is removed and that
    // rede is absent when the network is 0.
    void corpoDoObjetoNoPonto()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, rede);
        QFETCH(QString, forma);
        QFETCH(int, escala);
        QFETCH(QJsonObject, esperado);
        QJsonObject corpo{{"nome", "Rack"}, {"forma", forma}, {CHAVE_ESCALA_OBJETO, escala}};
        ajustarCorpoObjetoRapido(corpo, x, y, rede);
        esperado.insert("nome", "Rack");
        esperado.insert("forma", forma);
        QCOMPARE(corpo, esperado);
    }

    void objetoNovoNoPontoPostaTamanhoPosicaoERede()
    {
        montar();
        fx.responder(QStringLiteral("POST"), SALVAR, {});
        QSignalSpy aviso(tela.get(), &TelaCadastros::aviso);
        quandoFormularioAbrir([](FormularioGenerico* f) {
            // The spaces around the name are there on purpose: the notice at the end must show it
            // trimmed.
            digitar(f, QStringLiteral("nome"), QStringLiteral(" Rack 1 "));
            botaoSalvar(f)->click();
        });
        tela->novoObjetoEm(500, 300, 4);
        QTRY_COMPARE(fx.em(SALVAR).size(), 1);
        const QJsonObject corpo = fx.em(SALVAR).first().json();
        QCOMPARE(corpo.value("larg").toInt(), 226);
        QCOMPARE(corpo.value("alt").toInt(), 145);
        QCOMPARE(corpo.value("x").toInt(), 387);
        QCOMPARE(corpo.value("y").toInt(), 228);
        QCOMPARE(corpo.value("rede"), QJsonValue(QStringLiteral("4")));
        QVERIFY(!corpo.contains(CHAVE_ESCALA_OBJETO));
        QCOMPARE(corpo.value("cor").toString(), QStringLiteral("#1d4ed8"));
        QTRY_VERIFY(!aviso.isEmpty());
        QCOMPARE(aviso.last().at(0).toString(), QStringLiteral("Objeto “Rack 1” adicionado ao mapa."));
    }

    void objetoNovoSemNomeNaoManda()
    {
        montar();
        QString erro;
        quandoFormularioAbrir([&erro](FormularioGenerico* f) {
            botaoSalvar(f)->click();
            erro = erroDoFormulario(f);
            // A refused save leaves the form open, so it has to be closed here for novoObjetoEm to
            // return. The error is read before that, while the form still exists.
            f->reject();
        });
        tela->novoObjetoEm(500, 300, 0);
        QCOMPARE(erro, QStringLiteral("Informe o nome do objeto."));
        QCOMPARE(fx.em(SALVAR).size(), 0);
    }
};

QTEST_MAIN(TestePaginaObjetos)
#include "tst_paginaobjetos.moc"
