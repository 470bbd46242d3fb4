/*
 * Drives a TelaMapa with synthetic mouse, wheel and key events and checks its signals, selection,
 * modes, node positions and hint. Tests mostly start from a fresh 800 x 600 view over the same
 * small map, with world and screen coordinates equal, so an event at a node's map position hits
 * that node. Control then runs through press, move and release, and QSignalSpy objects created
 * before the action capture what the view reports. Positions are read back from the view's own
 * map, or from its root map when the view shows the networks. Qt Test runs the slots one by one
 * and repeats those that have a matching _data slot once per row.
 */
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "fixturatelamapa.h"
#include "mapa/hintmapa.h"
#include "mapa/telamapa.h"

using namespace zarn;
using namespace fixtura;

namespace {

// Rede 1: 10 (100,100), 11 (400,100), 12 (100,300), objeto o1 (400,300);
// sem rede: 20. Enlaces 1 (10-11, monitorado), 2 (10-12).
Mapa mapaBase()
{
    // Devices measure 150 x 54 and the object 130 x 80 in these tests, so the click points used
    // below follow from the corners given here. Device 20 has network 0, which puts it under
    // "rede:sem" in the root view.
    Mapa m;
    m.nos = {dispositivo("10", 1, 100, 100), dispositivo("11", 1, 400, 100), dispositivo("12", 1, 100, 300),
             dispositivo("20", 0, 700, 500), objeto("o1", 1, 400, 300)};
    m.enlaces = {enlace(1, "10", "11"), enlace(2, "10", "12")};
    // Only link 1 is monitored. The hint tests rely on that contrast: link 1 shows a hint with its
    // interface name, link 2 shows none.
    m.enlaces[0].monitorar = true;
    m.enlaces[0].if_nome = QStringLiteral("ether1");
    m.redes = {rede(1, "Centro"), rede(2, "Norte")};
    // Connection 7 joins networks 1 and 2. The root view draws it as a link, and its code comes
    // back in exclusaoEnlacePedida.
    m.redeConexoes = {RedeConexao{7, 1, 2, QStringLiteral("FIBRA")}};
    return m;
}

// Tela 800 x 600 na rede 1, mundo = tela (escala 1, deslocamento 0).
std::unique_ptr<TelaMapa> novaTela(int vista = 1, bool editar = true)
{
    // The two edit flags can still be changed on the returned view, which the rights tests do. The
    // centring comes last, after map and vista are set: world point (400,300) goes to the middle
    // of an 800 x 600 widget, which gives offset 0 at scale 1.
    auto t = std::make_unique<TelaMapa>();
    t->resize(800, 600);
    t->podeEditarMapa = editar;
    t->podeEditarRedes = editar;
    t->definirMapa(mapaBase());
    t->definirVista(vista);
    t->aplicarCentro(QPointF(400, 300), 1.0);
    return t;
}

// The root view keeps its network nodes, with keys such as "rede:1", in a separate map, so the
// lookup has to follow the current vista. An absent key gives (-1,-1), a point outside the 0 to
// 20000 range, so a comparison fails instead of a null pointer being read.
QPointF posicao(const TelaMapa& t, const QString& chave)
{
    const Mapa& m = t.redeAtual() == TelaMapa::VISTA_REDES ? t.raiz() : t.mapa();
    const No* n = m.no(chave);
    return n ? QPointF(n->x, n->y) : QPointF(-1, -1);
}

// The hint publishes its content as dynamic properties, each line as "label=value" text, so the
// tests can compare content without reading pixels.
QStringList linhasDoHint(const TelaMapa& t)
{
    return t.hint()->property("zarn_linhas").toStringList();
}

}

class TstTelaMapaEntrada : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and again before each data row, so the
    // settings are isolated anew for every run.
    void init() { isolarConfiguracoes(); }

    // --- arrasto
    void limiarDeArrasto_data();
    void limiarDeArrasto();
    void solturaArredondaEPrende_data();
    void solturaArredondaEPrende();
    void arrastoEmGrupoRespeitaLimites();
    void noSemDireitoNaoSelecionaNemArrasta();
    void semRedeArrastaSemInformar();
    void noArrastadoSobreviveAListaNova();
    void mapaNovoEncerraArrasto();

    // --- cliques, menus, teclado
    void redeAbreNaSolturaEDuploCliqueNadaMais();
    void bandaPequenaEhClique();
    void bandaSeleciona();
    void menusPorBotaoDireito();
    void escSemModoNemSelecaoVaiAoPai();
    void deleteEmiteExclusao();
    void rodaMantemPontoSobOCursor();

    // --- modos de edição
    void direitosDosModos_data();
    void direitosDosModos();
    void inserirVoltaANavegarAntesDoPedido();
    void ligarDoisCliques();
    void ligarComChaveForaDaVista();
    void excluirNaRaizSoEnlaces();
    void religar();
    void cursorDoModoGuardado();

    // --- seleção e arranjo
    void empurroInformaOsNosEmpurrados();
    void empurroPendenteDescarregado_data();
    void empurroPendenteDescarregado();
    void empurroEmGrupoParaNaBorda();
    void alinhar();
    void distribuirMexeSoOMeio();
    void gradeColunasELinhas_data();
    void gradeColunasELinhas();
    void gravarPosicoesRespeitaDireitos();

    // --- hint
    void hintDeNos();
    void hintDeEnlacePedeConsumoUmaVez();
    void consumoEntregueServeOHint();
};

// ---------------------------------------------------------------- arrasto

void TstTelaMapaEntrada::limiarDeArrasto_data()
{
    // The threshold is a distance, not a per-axis limit, and it is exclusive: exactly 4 px is
    // still a click, while (3,3) measures about 4.24 px and drags.
    QTest::addColumn<QPointF>("passo");
    QTest::addColumn<bool>("arrasta");
    QTest::newRow("4 px") << QPointF(4, 0) << false;
    QTest::newRow("4 px para cima") << QPointF(0, -4) << false;
    QTest::newRow("diagonal além de 4 px") << QPointF(3, 3) << true;
    QTest::newRow("4,01 px") << QPointF(4.01, 0) << true;
}

// Press, move and release go to the same node, so the only variable is the length of the step.
// Below the threshold the gesture must end as a plain click that selects the node.
void TstTelaMapaEntrada::limiarDeArrasto()
{
    QFETCH(QPointF, passo);
    QFETCH(bool, arrasta);
    auto t = novaTela();
    QSignalSpy movido(t.get(), &TelaMapa::noMovido);
    pressionar(t.get(), QPointF(120, 120));
    mover(t.get(), QPointF(120, 120) + passo);
    soltar(t.get(), QPointF(120, 120) + passo);
    QCOMPARE(movido.size(), arrasta ? 1 : 0);
    // The position in the view keeps the fraction after release: the 4.01 row expects x 104.01.
    // Rounding applies to the values sent in noMovido, as the next test shows.
    QCOMPARE(posicao(*t, "10"), arrasta ? QPointF(100, 100) + passo : QPointF(100, 100));
    QCOMPARE(t->selecao(), QStringList{"10"});
}

void TstTelaMapaEntrada::solturaArredondaEPrende_data()
{
    // The destination is where the node's corner should land; x and y are the integers the signal
    // must carry after rounding and clamping to 0..20000. In the last row 25000.2 clamps to 20000,
    // and 19999.5 rounds up to 20000 without needing the clamp.
    QTest::addColumn<QPointF>("destino");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // Metades para longe do zero (o arredondamento bancário daria 200 e 98).
    QTest::newRow("metades") << QPointF(200.5, 98.5) << 201 << 99;
    QTest::newRow("quase metade") << QPointF(200.49, 98.51) << 200 << 99;
    QTest::newRow("além do zero") << QPointF(-300.7, -20) << 0 << 0;
    QTest::newRow("além de 20000") << QPointF(25000.2, 19999.5) << 20000 << 20000;
}

void TstTelaMapaEntrada::solturaArredondaEPrende()
{
    QFETCH(QPointF, destino);
    QFETCH(int, x);
    QFETCH(int, y);
    auto t = novaTela();
    QSignalSpy movido(t.get(), &TelaMapa::noMovido);
    // Pega o nó 12 a 10,10 do canto; o canto vai ao destino.
    pressionar(t.get(), QPointF(110, 310));
    // This intermediate move passes the 4 px threshold, so the drag is already running when the
    // pointer jumps to the destination. Adding (10,10) to the destination compensates for the grab
    // point inside the node.
    mover(t.get(), QPointF(300, 300));
    mover(t.get(), destino + QPointF(10, 10));
    soltar(t.get(), destino + QPointF(10, 10));
    QCOMPARE(movido.size(), 1);
    QCOMPARE(movido.at(0).at(0).toInt(), 12);
    // The second argument is false for a device. The code alone would not say which kind of node
    // moved.
    QCOMPARE(movido.at(0).at(1).toBool(), false);
    QCOMPARE(movido.at(0).at(2).toInt(), x);
    QCOMPARE(movido.at(0).at(3).toInt(), y);
}

void TstTelaMapaEntrada::arrastoEmGrupoRespeitaLimites()
{
    auto t = novaTela();
    t->definirSelecao({"10", "11", "12"});
    QSignalSpy movido(t.get(), &TelaMapa::noMovido);
    // Arrasta o 11 para a esquerda além do zero: o 10 e o 12 param em x 0.
    pressionar(t.get(), QPointF(410, 110));
    // The pointer asks for -210 and then -360 in x, but the leftmost nodes start at 100, so the
    // whole group may shift by at most -100. Node 11 therefore stops at 300 instead of 40, and the
    // spacing between the nodes survives. In y the shift of -20 fits and is applied in full.
    mover(t.get(), QPointF(200, 90));
    mover(t.get(), QPointF(50, 90));
    QCOMPARE(posicao(*t, "10"), QPointF(0, 80));
    QCOMPARE(posicao(*t, "11"), QPointF(300, 80));
    QCOMPARE(posicao(*t, "12"), QPointF(0, 280));
    // Nothing is reported while the button is down. The release sends one noMovido per node of the
    // group, which keeps intermediate positions away from whoever stores them.
    QCOMPARE(movido.size(), 0);
    soltar(t.get(), QPointF(50, 90));
    QCOMPARE(movido.size(), 3);
    QCOMPARE(t->selecao().size(), 3);
}

void TstTelaMapaEntrada::noSemDireitoNaoSelecionaNemArrasta()
{
    auto t = novaTela(1, false);
    // The third argument lists the device codes this profile may edit although it cannot edit the
    // map. Here that is only 11.
    t->definirDireitos(false, false, {11}, false, {});
    QSignalSpy movido(t.get(), &TelaMapa::noMovido);
    QSignalSpy sel(t.get(), &TelaMapa::selecaoMudou);
    pressionar(t.get(), QPointF(120, 120));
    mover(t.get(), QPointF(200, 200));
    soltar(t.get(), QPointF(200, 200));
    // A plain press on a node without rights must not even announce a selection change, so the spy
    // is checked for zero signals and not just the final selection.
    QCOMPARE(sel.size(), 0);
    QCOMPARE(posicao(*t, "10"), QPointF(100, 100));
    // Com Shift alterna.
    pressionar(t.get(), QPointF(120, 120), Qt::LeftButton, Qt::ShiftModifier);
    soltar(t.get(), QPointF(120, 120), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(t->selecao(), QStringList{"10"});
    // O próprio (11) pode ser arrastado.
    pressionar(t.get(), QPointF(420, 120));
    mover(t.get(), QPointF(440, 150));
    soltar(t.get(), QPointF(440, 150));
    QCOMPARE(movido.size(), 1);
    // The grab at (420,120) ends at (440,150), so x goes from 400 to 420. Node 10 is selected at
    // this point but is not dragged along: one signal is expected.
    QCOMPARE(movido.at(0).at(2).toInt(), 420);
}

// The "rede:sem" node stands for devices without a network, so there is no network record its
// position could belong to. It can be moved on screen, but neither redeMovida nor redeAberta may
// follow; the second because a drag must not count as a click.
void TstTelaMapaEntrada::semRedeArrastaSemInformar()
{
    auto t = novaTela(TelaMapa::VISTA_REDES);
    QSignalSpy movida(t.get(), &TelaMapa::redeMovida);
    QSignalSpy aberta(t.get(), &TelaMapa::redeAberta);
    const QPointF sem = posicao(*t, "rede:sem");
    pressionar(t.get(), sem + QPointF(80, 50));
    mover(t.get(), sem + QPointF(180, 150));
    soltar(t.get(), sem + QPointF(180, 150));
    QCOMPARE(posicao(*t, "rede:sem"), sem + QPointF(100, 100));
    QCOMPARE(movida.size(), 0);
    QCOMPARE(aberta.size(), 0);
    // Uma rede de verdade é informada.
    const QPointF r1 = posicao(*t, "rede:1");
    pressionar(t.get(), r1 + QPointF(80, 50));
    mover(t.get(), r1 + QPointF(90, 70));
    soltar(t.get(), r1 + QPointF(90, 70));
    QCOMPARE(movida.size(), 1);
    QCOMPARE(movida.at(0).at(0).toInt(), 1);
    QCOMPARE(movida.at(0).at(1).toInt(), qRound(r1.x() + 10));
}

void TstTelaMapaEntrada::noArrastadoSobreviveAListaNova()
{
    // Uma cópia externa divide os dados da lista; a prévia e o estado que
    // chegam durante o arrasto obrigam a lista a se separar (realocar).
    auto t = novaTela();
    QSignalSpy movido(t.get(), &TelaMapa::noMovido);
    pressionar(t.get(), QPointF(110, 110));
    mover(t.get(), QPointF(150, 150));
    {
        // The copy shares its list with the view through Qt's implicit sharing. The next write to
        // the view's list makes it detach and move its nodes to new memory, so a pointer to the
        // dragged node kept from the press would dangle.
        const Mapa copia = t->mapa();
        No previa = copia.nos.at(1);
        previa.nome = QStringLiteral("Prévia");
        t->aplicarPreviaNo(previa);
        // The old name in the copy proves that the lists really separated, which is the condition
        // this test needs.
        QCOMPARE(copia.nos.at(1).nome, QStringLiteral("disp 11"));
    }
    mover(t.get(), QPointF(200, 160));
    {
        const Mapa copia = t->mapa();
        // State for the dragged node and its link arrives here, then a preview of that same node
        // built from its current position. Neither may reset the drag or change its starting
        // point.
        t->aplicarEstado({{"10", Estado{"online", 1, 1, 1, 1}}}, {{1, Enlace()}});
        t->aplicarPreviaNo(t->mapa().nos.at(0));
    }
    mover(t.get(), QPointF(250, 170));
    soltar(t.get(), QPointF(250, 170));
    QCOMPARE(movido.size(), 1);
    // The result depends only on the total pointer displacement: (110,110) to (250,170) is +140,
    // +60, so the corner goes from (100,100) to (240,160) despite the two updates in between.
    QCOMPARE(movido.at(0).at(2).toInt(), 240);
    QCOMPARE(movido.at(0).at(3).toInt(), 160);
    QCOMPARE(posicao(*t, "10"), QPointF(240, 160));

    // Na vista raiz, o estado recolore os nós de rede durante o arrasto.
    auto r = novaTela(TelaMapa::VISTA_REDES);
    QSignalSpy movida(r.get(), &TelaMapa::redeMovida);
    const QPointF r1 = posicao(*r, "rede:1");
    pressionar(r.get(), r1 + QPointF(80, 50));
    mover(r.get(), r1 + QPointF(100, 80));
    {
        // The root map has its own node list, so the same sharing is set up with raiz(). The state
        // of device 10 affects the colour of "rede:1", the node being dragged.
        const Mapa copia = r->raiz();
        r->aplicarEstado({{"10", Estado{"offline", 1, 1, 1, 1}}}, {});
    }
    mover(r.get(), r1 + QPointF(120, 90));
    soltar(r.get(), r1 + QPointF(120, 90));
    QCOMPARE(movida.size(), 1);
    QCOMPARE(movida.at(0).at(1).toInt(), qRound(r1.x() + 40));
}

void TstTelaMapaEntrada::mapaNovoEncerraArrasto()
{
    auto t = novaTela();
    QSignalSpy movido(t.get(), &TelaMapa::noMovido);
    pressionar(t.get(), QPointF(110, 110));
    mover(t.get(), QPointF(150, 150));
    // Replacing the map while the button is down drops the gesture. The later move and release
    // find no drag to continue, so the node stays where the new map put it and nothing is
    // reported.
    t->definirMapa(mapaBase());
    mover(t.get(), QPointF(250, 250));
    soltar(t.get(), QPointF(250, 250));
    QCOMPARE(movido.size(), 0);
    QCOMPARE(posicao(*t, "10"), QPointF(100, 100));
}

// ---------------------------------------------------------------- cliques, menus, teclado

void TstTelaMapaEntrada::redeAbreNaSolturaEDuploCliqueNadaMais()
{
    // Opening a network is navigation, not editing, so the result has to be the same with and
    // without edit rights.
    for (bool editar : {true, false}) {
        auto t = novaTela(TelaMapa::VISTA_REDES, editar);
        QSignalSpy aberta(t.get(), &TelaMapa::redeAberta);
        const QPointF p = posicao(*t, "rede:1") + QPointF(80, 50);
        pressionar(t.get(), p);
        soltar(t.get(), p);
        QCOMPARE(aberta.size(), 1);
        QCOMPARE(aberta.at(0).at(0).toInt(), 1);
        // A real double click arrives as press, release, double click, release. The first release
        // already opened the network, so the remaining two events must not open it again.
        mouse(t.get(), QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        soltar(t.get(), p);
        QCOMPARE(aberta.size(), 1);
        // "Sem rede" abre como -1.
        const QPointF s = posicao(*t, "rede:sem") + QPointF(80, 50);
        pressionar(t.get(), s);
        soltar(t.get(), s);
        QCOMPARE(aberta.size(), 2);
        QCOMPARE(aberta.at(1).at(0).toInt(), TelaMapa::VISTA_SEM_REDE);
    }
}

void TstTelaMapaEntrada::bandaPequenaEhClique()
{
    auto t = novaTela();
    t->definirSelecao({"10"});
    QSignalSpy aberto(t.get(), &TelaMapa::enlaceAberto);
    // Clique com Shift no fundo: a seleção fica.
    pressionar(t.get(), QPointF(600, 50), Qt::LeftButton, Qt::ShiftModifier);
    mover(t.get(), QPointF(604, 54));
    soltar(t.get(), QPointF(604, 54), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(t->selecao(), QStringList{"10"});
    // Sem Shift, limpa.
    pressionar(t.get(), QPointF(600, 50));
    soltar(t.get(), QPointF(600, 50));
    QVERIFY(t->selecao().isEmpty());
    // Clique sobre um enlace abre o enlace.
    pressionar(t.get(), QPointF(300, 128));
    soltar(t.get(), QPointF(300, 128));
    // The point (300,128) lies in the gap between node 10, which ends at x 250, and node 11, which
    // starts at 400. The link runs between their centres at y 127, so the click is 1 px from the
    // line.
    QCOMPARE(aberto.size(), 1);
    QCOMPARE(aberto.at(0).at(0).value<Enlace>().codigo, 1);
}

void TstTelaMapaEntrada::bandaSeleciona()
{
    auto t = novaTela();
    // This band covers x 50..300 and y 50..250. Node 10 fits inside it, while 11 starts at x 400
    // and 12 at y 300, so both stay out.
    pressionar(t.get(), QPointF(50, 50));
    mover(t.get(), QPointF(300, 250));
    soltar(t.get(), QPointF(300, 250));
    QCOMPARE(t->selecao(), QStringList{"10"});
    // With Ctrl the band adds to the selection instead of replacing it, and the new key goes after
    // the existing one.
    pressionar(t.get(), QPointF(350, 250), Qt::LeftButton, Qt::ControlModifier);
    mover(t.get(), QPointF(600, 500));
    soltar(t.get(), QPointF(600, 500), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(t->selecao(), (QStringList{"10", "o1"}));
    // Retângulo que só encosta no nó não o pega.
    QCOMPARE(t->nosNoRetangulo(QRectF(250, 100, 10, 10)), QStringList());
    // Node 10 ends at x 250. A rectangle starting at 249.5 overlaps it by half a pixel, which is
    // enough, while one starting at 250 has no area in common with it.
    QCOMPARE(t->nosNoRetangulo(QRectF(249.5, 100, 10, 10)), QStringList{"10"});
}

void TstTelaMapaEntrada::menusPorBotaoDireito()
{
    auto t = novaTela();
    QSignalSpy menuNo(t.get(), &TelaMapa::menuNoPedido);
    QSignalSpy menuSel(t.get(), &TelaMapa::menuSelecaoPedido);
    QSignalSpy menuEnl(t.get(), &TelaMapa::menuEnlacePedido);
    QSignalSpy menuFundo(t.get(), &TelaMapa::menuFundoPedido);
    pressionar(t.get(), QPointF(120, 120), Qt::RightButton);
    QCOMPARE(menuNo.size(), 1);
    // The menu depends on whether the clicked node belongs to a multiple selection. Node 10 does,
    // so the selection menu is asked for with the count 2; node 12 below does not, so it gets the
    // single-node menu.
    t->definirSelecao({"10", "11"});
    pressionar(t.get(), QPointF(120, 120), Qt::RightButton);
    QCOMPARE(menuSel.size(), 1);
    QCOMPARE(menuSel.at(0).at(1).toInt(), 2);
    // The menu point is in global coordinates, ready for a popup, whereas the background menu
    // sends the clicked point itself as its first argument.
    QCOMPARE(menuSel.at(0).at(2).toPoint(), t->mapToGlobal(QPoint(120, 120)));
    pressionar(t.get(), QPointF(120, 320), Qt::RightButton);
    QCOMPARE(menuNo.size(), 2);
    pressionar(t.get(), QPointF(300, 128), Qt::RightButton);
    QCOMPARE(menuEnl.size(), 1);
    pressionar(t.get(), QPointF(600, 40), Qt::RightButton);
    QCOMPARE(menuFundo.size(), 1);
    QCOMPARE(menuFundo.at(0).at(0).toPointF(), QPointF(600, 40));
    // Right clicks on an unselected node, a link and the background leave the selection as it was.
    QCOMPARE(t->selecao().size(), 2);
}

void TstTelaMapaEntrada::escSemModoNemSelecaoVaiAoPai()
{
    // A parent that only counts Esc. Qt passes a key event on to the parent widget when the child
    // ignores it, so the counter shows which presses the view did not consume.
    class Pai : public QWidget {
    public:
        int esc = 0;
        void keyPressEvent(QKeyEvent* e) override
        {
            if (e->key() == Qt::Key_Escape)
                ++esc;
        }
    } pai;
    auto* t = new TelaMapa(&pai);
    t->definirMapa(mapaBase());
    t->definirVista(1);
    t->definirSelecao({"10"});
    // Esc works in steps: the first press clears the selection and stops there, and the next one
    // finds nothing to cancel and reaches the parent. An active mode is also cancelled without the
    // parent noticing.
    QTest::keyClick(t, Qt::Key_Escape);
    QCOMPARE(pai.esc, 0);
    QVERIFY(t->selecao().isEmpty());
    QTest::keyClick(t, Qt::Key_Escape);
    QCOMPARE(pai.esc, 1);
    t->podeEditarMapa = true;
    t->definirModoEdicao(TelaMapa::Excluir, QString());
    // The spy is created after the mode is entered, so its first entry is the cancellation notice
    // and not anything announced on entry.
    QSignalSpy aviso(t, &TelaMapa::aviso);
    QTest::keyClick(t, Qt::Key_Escape);
    QCOMPARE(t->modoEdicao(), TelaMapa::Navegar);
    QCOMPARE(aviso.at(0).at(0).toString(), QStringLiteral("Modo cancelado."));
    QCOMPARE(pai.esc, 1);
}

void TstTelaMapaEntrada::deleteEmiteExclusao()
{
    auto t = novaTela();
    QSignalSpy excl(t.get(), &TelaMapa::exclusaoPedida);
    QTest::keyClick(t.get(), Qt::Key_Delete);
    QCOMPARE(excl.size(), 0);
    // A chave de outra rede fica de fora.
    t->definirSelecao({"20", "11", "10"});
    QTest::keyClick(t.get(), Qt::Key_Backspace);
    QCOMPARE(excl.size(), 1);
    // The keys come out in selection order, 11 before 10. Ctrl+A below gives map order instead and
    // takes only the nodes of the current network, objects included.
    QCOMPARE(excl.at(0).at(0).toStringList(), (QStringList{"11", "10"}));
    QTest::keyClick(t.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(t->selecao(), (QStringList{"10", "11", "12", "o1"}));
}

void TstTelaMapaEntrada::rodaMantemPontoSobOCursor()
{
    auto t = novaTela();
    const QPointF cursor(250, 170);
    // World point under the cursor: screen position minus offset, divided by scale. At the start
    // this is (250,170), and each zoom step has to adjust the offset so that the same formula
    // keeps giving that value.
    const QPointF mundo = (cursor - t->deslocamento()) / t->escala();
    for (int i = 0; i < 30; ++i) {
        QWheelEvent e(cursor, t->mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(t.get(), &e);
        QVERIFY(t->escala() <= 3.0);
        // The fixed point is compared for steps that end below the maximum scale of 3. The
        // tolerance absorbs the rounding error that builds up over repeated multiplications.
        if (t->escala() < 3.0) {
            const QPointF agora = (cursor - t->deslocamento()) / t->escala();
            QVERIFY(std::abs(agora.x() - mundo.x()) < 1e-6 && std::abs(agora.y() - mundo.y()) < 1e-6);
        }
    }
    QCOMPARE(t->escala(), 3.0);
    // Double notches in the other direction, enough of them to reach the lower limit. The scale
    // must land exactly on 0.2.
    for (int i = 0; i < 40; ++i) {
        QWheelEvent e(cursor, t->mapToGlobal(cursor), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(t.get(), &e);
    }
    QCOMPARE(t->escala(), 0.2);
}

// ---------------------------------------------------------------- modos

void TstTelaMapaEntrada::direitosDosModos_data()
{
    // The columns are the view, the three rights, the requested mode and whether it is accepted.
    // Inside a network the map right counts, with criarObjeto alone being enough for Excluir; in
    // the root view the networks right decides, so the map right does not help there.
    QTest::addColumn<int>("vista");
    QTest::addColumn<bool>("mapaE");
    QTest::addColumn<bool>("redesE");
    QTest::addColumn<bool>("criarObjeto");
    QTest::addColumn<int>("modo");
    QTest::addColumn<bool>("aceito");
    QTest::newRow("excluir só com criar_objeto") << 1 << false << false << true << int(TelaMapa::Excluir) << true;
    QTest::newRow("inserir dispositivo sem direito") << 1 << false << false << true
                                                     << int(TelaMapa::InserirDispositivo) << false;
    QTest::newRow("religar pede editar mapa") << 1 << false << false << true << int(TelaMapa::Religar) << false;
    QTest::newRow("religar com editar mapa") << 1 << true << false << false << int(TelaMapa::Religar) << true;
    QTest::newRow("raiz pede editar redes") << TelaMapa::VISTA_REDES << true << false << true << int(TelaMapa::Ligar) << false;
    QTest::newRow("raiz com editar redes") << TelaMapa::VISTA_REDES << false << true << false << int(TelaMapa::Excluir) << true;
    QTest::newRow("navegar sempre") << TelaMapa::VISTA_REDES << false << false << false << int(TelaMapa::Navegar) << true;
}

void TstTelaMapaEntrada::direitosDosModos()
{
    QFETCH(int, vista);
    QFETCH(bool, mapaE);
    QFETCH(bool, redesE);
    QFETCH(bool, criarObjeto);
    QFETCH(int, modo);
    QFETCH(bool, aceito);
    auto t = novaTela(vista, false);
    t->podeEditarMapa = mapaE;
    t->podeEditarRedes = redesE;
    t->definirDireitos(false, false, {}, criarObjeto, {});
    // Something has to be selected beforehand, otherwise the final check could not tell a cleared
    // selection from one that was left alone.
    t->definirSelecao({vista == TelaMapa::VISTA_REDES ? "rede:1" : "10"});
    QSignalSpy modos(t.get(), &TelaMapa::modoEdicaoMudou);
    QSignalSpy avisos(t.get(), &TelaMapa::aviso);
    t->definirModoEdicao(static_cast<TelaMapa::ModoEdicao>(modo), QString());
    // A refused request is also announced, once, with Navegar as the mode. A toolbar button that
    // was just pressed can use that to go back to its real state.
    QCOMPARE(modos.size(), 1);
    const auto anunciado = modos.at(0).at(0).value<TelaMapa::ModoEdicao>();
    QCOMPARE(int(anunciado), aceito ? modo : int(TelaMapa::Navegar));
    QCOMPARE(int(t->modoEdicao()), aceito ? modo : int(TelaMapa::Navegar));
    QCOMPARE(avisos.size(), 0);
    // Recusa não mexe na seleção; um modo aceito (não Navegar) a limpa.
    QCOMPARE(t->selecao().isEmpty(), aceito && modo != int(TelaMapa::Navegar));
}

// The insertion modes last for one click. The order of the signals matters: whoever handles
// insercaoPedida must already find the view back in Navegar, for example when opening a dialog
// from there.
void TstTelaMapaEntrada::inserirVoltaANavegarAntesDoPedido()
{
    auto t = novaTela();
    QStringList ordem;
    QPointF ponto;
    bool objeto = false;
    connect(t.get(), &TelaMapa::modoEdicaoMudou, t.get(),
            [&](TelaMapa::ModoEdicao m) { ordem << QStringLiteral("modo %1").arg(int(m)); });
    connect(t.get(), &TelaMapa::insercaoPedida, t.get(), [&](bool o, QPointF p) {
        ordem << QStringLiteral("insercao");
        objeto = o;
        ponto = p;
    });
    t->definirModoEdicao(TelaMapa::InserirObjeto, QString());
    // Scale 2 makes screen and world differ. The click is 100 px right and below the centre, which
    // is 50 world units, so (400,300) becomes (450,350).
    t->aplicarCentro(QPointF(400, 300), 2.0);
    pressionar(t.get(), QPointF(500, 400));
    soltar(t.get(), QPointF(500, 400));
    QCOMPARE(ordem, (QStringList{"modo 2", "modo 0", "insercao"}));
    QVERIFY(objeto);
    QCOMPARE(ponto, QPointF(450, 350));
    QCOMPARE(t->modoEdicao(), TelaMapa::Navegar);
}

// Linking acts on the press, so no releases are sent. The first node clicked is kept as origin and
// selected, the second one triggers ligacaoPedida, and a click on the background only repeats the
// instruction.
void TstTelaMapaEntrada::ligarDoisCliques()
{
    auto t = novaTela();
    QSignalSpy pedido(t.get(), &TelaMapa::ligacaoPedida);
    QSignalSpy aviso(t.get(), &TelaMapa::aviso);
    t->definirModoEdicao(TelaMapa::Ligar, QString());
    pressionar(t.get(), QPointF(600, 40));
    QCOMPARE(aviso.last().at(0).toString(),
             QStringLiteral("Modo Ligar: clique no primeiro item (dispositivo ou objeto). Esc cancela."));
    pressionar(t.get(), QPointF(120, 120));
    QCOMPARE(t->ligarOrigem(), QStringLiteral("10"));
    QCOMPARE(t->selecao(), QStringList{"10"});
    QCOMPARE(aviso.last().at(0).toString(),
             QStringLiteral("Ligar “disp 10” a: clique no outro dispositivo ou objeto (Esc cancela)."));
    // O primeiro de novo: desfaz a escolha.
    pressionar(t.get(), QPointF(120, 120));
    QVERIFY(t->ligarOrigem().isEmpty());
    QVERIFY(t->selecao().isEmpty());
    pressionar(t.get(), QPointF(120, 120));
    pressionar(t.get(), QPointF(420, 320));
    QCOMPARE(pedido.size(), 1);
    QCOMPARE(pedido.at(0).at(0).value<No>().chave, QStringLiteral("10"));
    QCOMPARE(pedido.at(0).at(1).value<No>().chave, QStringLiteral("o1"));
    // The mode stays on after a request, so several links can be made in a row without choosing
    // Ligar again.
    QCOMPARE(t->modoEdicao(), TelaMapa::Ligar);
    // O primeiro item some do mapa: o clicado vira o primeiro.
    Mapa m = mapaBase();
    // Only the node is removed; links 1 and 2 still name key 10, so this map also has links with
    // an absent end. The notice below shows that 10 was still held as origin when the new map
    // arrived.
    m.nos.removeAt(0);
    t->definirMapa(m);
    pressionar(t.get(), QPointF(420, 120));
    QCOMPARE(t->ligarOrigem(), QStringLiteral("11"));
    QCOMPARE(aviso.last().at(0).toString(),
             QStringLiteral("O primeiro item saiu do mapa; “disp 11” virou o primeiro. Clique no segundo."));
}

void TstTelaMapaEntrada::ligarComChaveForaDaVista()
{
    auto t = novaTela();
    t->definirSelecao({"10"});
    // Device 20 is not part of view 1, so it cannot be the origin. The mode is still entered and
    // the old selection is cleared, as if no key had been given. A key that is in view becomes
    // origin and selection at once.
    t->definirModoEdicao(TelaMapa::Ligar, QStringLiteral("20"));
    QVERIFY(t->ligarOrigem().isEmpty());
    QVERIFY(t->selecao().isEmpty());
    t->definirModoEdicao(TelaMapa::Ligar, QStringLiteral("11"));
    QCOMPARE(t->ligarOrigem(), QStringLiteral("11"));
    QCOMPARE(t->selecao(), QStringList{"11"});
    // Voltar a Navegar com ponta escolhida limpa a seleção.
    t->definirModoEdicao(TelaMapa::Navegar, QString());
    QVERIFY(t->selecao().isEmpty());
}

void TstTelaMapaEntrada::excluirNaRaizSoEnlaces()
{
    auto t = novaTela(TelaMapa::VISTA_REDES);
    QSignalSpy exNo(t.get(), &TelaMapa::exclusaoNoPedida);
    QSignalSpy exEnl(t.get(), &TelaMapa::exclusaoEnlacePedida);
    QSignalSpy aviso(t.get(), &TelaMapa::aviso);
    t->definirModoEdicao(TelaMapa::Excluir, QString());
    // In the root view the nodes are whole networks, and this mode does not delete those. A click
    // on one only brings the explanation, while inside a network the same mode does ask for the
    // deletion of a node.
    pressionar(t.get(), posicao(*t, "rede:1") + QPointF(20, 50));
    QCOMPARE(exNo.size(), 0);
    QCOMPARE(aviso.last().at(0).toString(),
             QStringLiteral("Modo excluir (raiz): clique num enlace ENTRE REDES para apagar."));
    // Enlace entre a rede 1 (30,30) e a 2 (280,30): centro y 80.
    pressionar(t.get(), QPointF(200, 80));
    QCOMPARE(exEnl.size(), 1);
    QCOMPARE(exEnl.at(0).at(0).value<Enlace>().codigo, 7);
    // ehRede marks a connection between networks. The code alone is not enough, because device
    // links are numbered separately.
    QVERIFY(exEnl.at(0).at(0).value<Enlace>().ehRede);
    QCOMPARE(t->modoEdicao(), TelaMapa::Excluir);

    auto r = novaTela(1);
    QSignalSpy exNo1(r.get(), &TelaMapa::exclusaoNoPedida);
    r->definirModoEdicao(TelaMapa::Excluir, QString());
    pressionar(r.get(), QPointF(420, 320));
    QCOMPARE(exNo1.size(), 1);
    QCOMPARE(exNo1.at(0).at(0).value<No>().chave, QStringLiteral("o1"));
}

void TstTelaMapaEntrada::religar()
{
    auto t = novaTela(1, false);
    QSignalSpy aviso(t.get(), &TelaMapa::aviso);
    QSignalSpy modos(t.get(), &TelaMapa::modoEdicaoMudou);
    // The first argument is the key of the end that stays, the second only the name of the device
    // being replaced, used in the messages. Unlike a refusal by definirModoEdicao, this one
    // explains itself with a notice and announces no mode.
    t->definirModoReligar(QStringLiteral("10"), QStringLiteral("disp 11"));
    QCOMPARE(aviso.last().at(0).toString(), QStringLiteral("Religar é alterar o mapa — seu perfil só visualiza."));
    QCOMPARE(modos.size(), 0);
    t->podeEditarMapa = true;
    QSignalSpy pedido(t.get(), &TelaMapa::religacaoPedida);
    t->definirModoReligar(QStringLiteral("10"), QStringLiteral("disp 11"));
    QCOMPARE(t->modoEdicao(), TelaMapa::Religar);
    // The end that stays is selected, so the user can see which side of the link is fixed.
    // Clicking it again is turned down with a notice, and any pick has to be another node, here
    // 12.
    QCOMPARE(t->selecao(), QStringList{"10"});
    pressionar(t.get(), QPointF(600, 40));
    QCOMPARE(aviso.last().at(0).toString(),
             QStringLiteral("Religar: clique no equipamento que entra no lugar de “disp 11” (Esc cancela)."));
    pressionar(t.get(), QPointF(120, 120));
    QCOMPARE(aviso.last().at(0).toString(),
             QStringLiteral("“disp 10” é a ponta que FICA — clique no equipamento NOVO (Esc cancela)."));
    pressionar(t.get(), QPointF(120, 320));
    QCOMPARE(pedido.size(), 1);
    QCOMPARE(pedido.at(0).at(0).value<No>().chave, QStringLiteral("12"));
}

void TstTelaMapaEntrada::cursorDoModoGuardado()
{
    auto t = novaTela();
    t->definirModoEdicao(TelaMapa::Ligar, QString());
    const QCursor a = t->cursorDoModo();
    const QCursor b = t->cursorDoModo();
    // Two pixmaps share a cacheKey only when they share their data, so equal keys show that the
    // cursor is kept and not painted again on each call.
    QCOMPARE(a.pixmap().cacheKey(), b.pixmap().cacheKey());
    QCOMPARE(a.hotSpot(), QPoint(9, 9));
    // The size is compared in device-independent pixels, so the check holds on screens with any
    // scale factor.
    QCOMPARE(a.pixmap().deviceIndependentSize(), QSizeF(32, 32));
    t->definirModoEdicao(TelaMapa::Excluir, QString());
    QVERIFY(t->cursorDoModo().pixmap().cacheKey() != a.pixmap().cacheKey());
    QCOMPARE(t->cursor().pixmap().cacheKey(), t->cursorDoModo().pixmap().cacheKey());
}

// ---------------------------------------------------------------- seleção e arranjo

void TstTelaMapaEntrada::empurroInformaOsNosEmpurrados()
{
    // An arrow key moves by 1 and with Shift by 10, so 10 goes from (100,100) to (101,110). The
    // position changes at once but the report waits, so two key presses end in one signal per node
    // with the final position.
    auto t = novaTela();
    QSignalSpy movido(t.get(), &TelaMapa::noMovido);
    t->definirSelecao({"10", "11"});
    QTest::keyClick(t.get(), Qt::Key_Right);
    QTest::keyClick(t.get(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(posicao(*t, "10"), QPointF(101, 110));
    QCOMPARE(movido.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(movido.size(), 2, 2000);
    QCOMPARE(movido.at(0).at(2).toInt(), 101);
    QCOMPARE(movido.at(0).at(3).toInt(), 110);
}

void TstTelaMapaEntrada::empurroPendenteDescarregado_data()
{
    // Each row is a way of leaving the nudged node before the delayed report is due. In all of
    // them the pending position must be sent immediately, or it would be lost with the selection,
    // the map or the view.
    QTest::addColumn<QString>("depois");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("clique em outro nó") << "clique";
    QTest::newRow("outra rede") << "vista";
    QTest::newRow("mapa novo") << "mapa";
    QTest::newRow("tela destruída") << "destruir";
}

void TstTelaMapaEntrada::empurroPendenteDescarregado()
{
    QFETCH(QString, depois);
    auto t = novaTela();
    // The list lives outside the view, so the "tela destruída" row can still read it after
    // t.reset(). Qt drops the connections in the QObject destructor, so a signal emitted earlier
    // in the view's destruction still reaches the lambda.
    QList<QList<int>> movidos;
    connect(t.get(), &TelaMapa::noMovido, t.get(),
            [&](int c, bool, int x, int y) { movidos << QList<int>{c, x, y}; });
    t->definirSelecao({"12"});
    QTest::keyClick(t.get(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(t.get(), Qt::Key_Up);
    QVERIFY(movidos.isEmpty());
    if (depois == "esc")
        QTest::keyClick(t.get(), Qt::Key_Escape);
    else if (depois == "clique")
        pressionar(t.get(), QPointF(420, 120));
    else if (depois == "vista")
        t->definirVista(TelaMapa::VISTA_SEM_REDE);
    else if (depois == "mapa")
        t->definirMapa(mapaBase());
    else
        t.reset();
    // Informado na hora, com a posição empurrada, e só uma vez.
    QCOMPARE(movidos.size(), 1);
    // Node 12 starts at (100,300): 10 to the left and 1 up gives (90,299). In the "mapa novo" row
    // this value must come from the old map, since the new one has the node at its original place.
    QCOMPARE(movidos.at(0), (QList<int>{12, 90, 299}));
    // Waiting gives a timer that was left running the chance to fire. A second report would show
    // up as an extra entry.
    QTest::qWait(900);
    QCOMPARE(movidos.size(), 1);
}

void TstTelaMapaEntrada::empurroEmGrupoParaNaBorda()
{
    Mapa m;
    m.nos = {dispositivo("1", 1, 19995, 100), dispositivo("2", 1, 19000, 300)};
    TelaMapa t;
    t.podeEditarMapa = true;
    t.definirMapa(m);
    t.definirVista(1);
    t.definirSelecao({"1", "2"});
    // Node 1 has only 5 units left before 20000, so the whole group moves by 5 instead of 10 and
    // node 2 ends at 19005. The limit here applies to the corner of the node, not to its far edge.
    t.moverSelecao(10, 0);
    QCOMPARE(t.mapa().nos.at(0).x, 20000.0);
    QCOMPARE(t.mapa().nos.at(1).x, 19005.0);
    // Sem direito de edição, nada.
    t.podeEditarMapa = false;
    t.moverSelecao(-10, 0);
    QCOMPARE(t.mapa().nos.at(1).x, 19005.0);
}

void TstTelaMapaEntrada::alinhar()
{
    auto t = novaTela();
    t->definirSelecao({"10", "11", "o1"});
    QSignalSpy movido(t.get(), &TelaMapa::noMovido);
    // The rightmost edge is that of node 11, 400 + 150 = 550. Node 10 moves to 400, and 11 is
    // already in place but is reported too, hence three signals.
    t->alinharSelecao(QStringLiteral("direita"));
    QCOMPARE(posicao(*t, "10").x(), 400.0);
    QCOMPARE(posicao(*t, "o1").x(), 420.0); // objeto de 130 alinha a borda direita em 550
    QCOMPARE(movido.size(), 3);
    t->alinharSelecao(QStringLiteral("centro-y"));
    // União: 100..380; centro 240; dispositivo de 54 vai a 213.
    QCOMPARE(posicao(*t, "10").y(), 213.0);
    movido.clear();
    // The left edges are 400, 400 and 420 by now, so node 10 has no reason to move. The three
    // nodes are reported all the same.
    t->alinharSelecao(QStringLiteral("Esquerda"));
    QCOMPARE(movido.size(), 3);
    QCOMPARE(posicao(*t, "10").x(), 400.0);
}

void TstTelaMapaEntrada::distribuirMexeSoOMeio()
{
    Mapa m;
    m.nos = {dispositivo("1", 1, 25, 0), dispositivo("2", 1, 75, 100), dispositivo("3", 1, 325, 200)};
    TelaMapa t;
    t.podeEditarMapa = true;
    t.definirMapa(m);
    t.definirVista(1);
    // The selection order is deliberately not the order on screen. The nodes are handled from left
    // to right, as the signals show: 1 comes first and 3 last.
    t.definirSelecao({"3", "1", "2"});
    QSignalSpy movido(&t, &TelaMapa::noMovido);
    t.distribuirSelecao(true);
    QCOMPARE(t.mapa().nos.at(0).x, 25.0);
    // The centres are 100, 150 and 400. The outer two stay, the middle one goes to (100 + 400) / 2
    // = 250, and minus half the width of 75 that gives x 175. Its y is left alone because the
    // distribution is horizontal.
    QCOMPARE(t.mapa().nos.at(1).x, 175.0); // centro 250
    QCOMPARE(t.mapa().nos.at(1).y, 100.0);
    QCOMPARE(t.mapa().nos.at(2).x, 325.0);
    QCOMPARE(movido.size(), 3);
    QCOMPARE(movido.at(0).at(0).toInt(), 1);
    QCOMPARE(movido.at(2).at(0).toInt(), 3);
    // With two nodes there is nothing between the ends, so nothing is moved or reported.
    t.definirSelecao({"1", "2"});
    movido.clear();
    t.distribuirSelecao(true);
    QCOMPARE(movido.size(), 0);
}

void TstTelaMapaEntrada::gradeColunasELinhas_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("colunas");
    QTest::addColumn<int>("linhas");
    // Four nodes fill a 2 x 2 grid; five need a third column and leave one cell of the second row
    // empty.
    QTest::newRow("quatro") << 4 << 2 << 2;
    QTest::newRow("cinco") << 5 << 3 << 2;
}

void TstTelaMapaEntrada::gradeColunasELinhas()
{
    QFETCH(int, n);
    QFETCH(int, colunas);
    QFETCH(int, linhas);
    Mapa m;
    QStringList chaves;
    for (int i = 0; i < n; ++i) {
        // The nodes start close to the far corner of the map, where a grid laid out from their
        // position would run past 20000. It has to be pushed back as a whole to fit.
        m.nos << dispositivo(QString::number(i + 1), 1, 19900 - i * 10, 19950 - i * 300);
        chaves << QString::number(i + 1);
    }
    TelaMapa t;
    t.podeEditarMapa = true;
    t.definirMapa(m);
    t.definirVista(1);
    t.definirSelecao(chaves);
    t.organizarEmGrade();
    // Sets keep each coordinate once, so their sizes are the numbers of columns and rows.
    QSet<double> xs;
    QSet<double> ys;
    for (const No& no : t.mapa().nos) {
        xs.insert(no.x);
        ys.insert(no.y);
        QVERIFY(no.x >= 0 && no.x + 150 <= 20000);
        QVERIFY(no.y >= 0 && no.y + 54 <= 20000);
    }
    QCOMPARE(xs.size(), colunas);
    QCOMPARE(ys.size(), linhas);
    // Passos: 150 + round(52.5) = 203 e 54 + 27 = 81; a grade termina dentro.
    const double maxX = *std::max_element(xs.cbegin(), xs.cend());
    const double minX = *std::min_element(xs.cbegin(), xs.cend());
    QCOMPARE(maxX - minX, (colunas - 1) * 203.0);
    // Unlike the nudge, the grid keeps the far edge of the nodes inside the map, so the last
    // column stands at 19850. With three columns the others are at 19647 and 19444.
    QCOMPARE(maxX, 20000.0 - 150);
}

void TstTelaMapaEntrada::gravarPosicoesRespeitaDireitos()
{
    auto t = novaTela(1, false);
    t->definirDireitos(false, false, {11}, false, {});
    QSignalSpy movido(t.get(), &TelaMapa::noMovido);
    // Nothing is moved here: the call reports the positions the nodes already have. Node 10 and
    // the object are skipped for lack of rights, and the unknown key "nada" is passed over without
    // a signal.
    t->gravarPosicoes({"10", "11", "o1", "nada"});
    QCOMPARE(movido.size(), 1);
    QCOMPARE(movido.at(0).at(0).toInt(), 11);

    auto r = novaTela(TelaMapa::VISTA_REDES, false);
    QSignalSpy movida(r.get(), &TelaMapa::redeMovida);
    r->gravarPosicoes({"rede:1", "rede:sem"});
    QCOMPARE(movida.size(), 0);
    r->podeEditarRedes = true;
    r->gravarPosicoes({"rede:1", "rede:sem"});
    // Even with the right to edit networks, "rede:sem" is left out, so two keys give one signal.
    QCOMPARE(movida.size(), 1);
}

// ---------------------------------------------------------------- hint

void TstTelaMapaEntrada::hintDeNos()
{
    auto t = novaTela();
    // A move without a button held is a hover, which is what brings up the hint.
    mover(t.get(), QPointF(120, 120), Qt::NoButton);
    // The view itself is not shown in this test, so isVisible() is false for its children.
    // isHidden() only tells whether the hint was explicitly hidden, and the later checks use it
    // for that reason.
    QVERIFY(t->hint()->isVisible() || !t->hint()->isHidden());
    QCOMPARE(t->hint()->property("zarn_titulo").toString(), QStringLiteral("disp 10"));
    QCOMPARE(t->hint()->property("zarn_sub").toString(), QStringLiteral("ROTEADOR"));
    QCOMPARE(linhasDoHint(*t), QStringList{"Status=Sem dado"});

    // The 12.5 becomes the latency line, while the two fields at -1 add no line. The pointer then
    // moves by one pixel so that the hint is filled from the new state.
    t->aplicarEstado({{"10", Estado{"online", -1, -1, 12.5, 1}}}, {});
    mover(t.get(), QPointF(121, 120), Qt::NoButton);
    QCOMPARE(linhasDoHint(*t), (QStringList{"Status=Online", "Latência=12.5 ms"}));

    // A copy is changed and handed in as a preview, because mapa() gives read access only here.
    // The lookup falls back to an empty node so that a missing key cannot be dereferenced.
    No oculto = t->mapa().no("o1") ? *t->mapa().no("o1") : No();
    oculto.exibir_nome = false;
    t->aplicarPreviaNo(oculto);
    mover(t.get(), QPointF(420, 320), Qt::NoButton);
    QCOMPARE(t->hint()->property("zarn_sub").toString(), QStringLiteral("Objeto · nome oculto no mapa"));
    QVERIFY(linhasDoHint(*t).isEmpty());

    mover(t.get(), QPointF(650, 40), Qt::NoButton);
    QVERIFY(t->hint()->isHidden());

    auto r = novaTela(TelaMapa::VISTA_REDES);
    // Network 1 now has one device online, one offline and two nodes without data, and the offline
    // one decides the status of the network. The count of 4 includes the object; "rede:sem" holds
    // just device 20, which has no state.
    r->aplicarEstado({{"10", Estado{"online", -1, -1, -1, 1}}, {"11", Estado{"offline", -1, -1, -1, 1}}}, {});
    mover(r.get(), posicao(*r, "rede:sem") + QPointF(80, 50), Qt::NoButton);
    QCOMPARE(r->hint()->property("zarn_titulo").toString(), QStringLiteral("Sem rede"));
    QCOMPARE(linhasDoHint(*r), (QStringList{"Status=Sem dado", "Dispositivos=1"}));
    mover(r.get(), posicao(*r, "rede:1") + QPointF(80, 50), Qt::NoButton);
    QCOMPARE(linhasDoHint(*r), (QStringList{"Status=Offline", "Dispositivos=4"}));
    // Na raiz os enlaces não têm hint.
    mover(r.get(), QPointF(200, 80), Qt::NoButton);
    QVERIFY(r->hint()->isHidden());
}

void TstTelaMapaEntrada::hintDeEnlacePedeConsumoUmaVez()
{
    auto t = novaTela();
    QSignalSpy pedido(t.get(), &TelaMapa::consumoHintPedido);
    mover(t.get(), QPointF(300, 128), Qt::NoButton);
    // Hovering over a monitored link asks for its traffic through a signal. Until an answer
    // arrives the hint shows a dash for RX and TX.
    QCOMPARE(pedido.size(), 1);
    QCOMPARE(pedido.at(0).at(0).toInt(), 1);
    QCOMPARE(t->hint()->property("zarn_titulo").toString(), QStringLiteral("disp 10  →  disp 11"));
    QCOMPARE(t->hint()->property("zarn_sub").toString(), QStringLiteral("Interface ether1"));
    QCOMPARE(linhasDoHint(*t), (QStringList{"RX ↓=—", "TX ↑=—"}));
    // The position is stored to check that the hint does not follow the pointer along the link,
    // even though each move is a new event.
    const QPoint lugar = t->hint()->pos();
    // Ao longo do mesmo enlace o hint fica parado.
    mover(t.get(), QPointF(330, 127), Qt::NoButton);
    QCOMPARE(t->hint()->pos(), lugar);
    // Sai e volta antes de 10 s: não pede de novo.
    mover(t.get(), QPointF(650, 40), Qt::NoButton);
    QVERIFY(t->hint()->isHidden());
    mover(t.get(), QPointF(300, 128), Qt::NoButton);
    QCOMPARE(pedido.size(), 1);
    // Enlace não monitorado: sem hint.
    mover(t.get(), QPointF(172, 250), Qt::NoButton);
    // Link 2 runs down at x 175 between nodes 10 and 12, so the pointer is 3 px from it and clear
    // of both nodes. The hint stays away because the link is not monitored, not because the
    // pointer missed it.
    QVERIFY(t->hint()->isHidden());
    // Em modo de edição também não.
    t->definirModoEdicao(TelaMapa::Excluir, QString());
    mover(t.get(), QPointF(300, 128), Qt::NoButton);
    QVERIFY(t->hint()->isHidden());
}

void TstTelaMapaEntrada::consumoEntregueServeOHint()
{
    auto t = novaTela();
    QSignalSpy pedido(t.get(), &TelaMapa::consumoHintPedido);
    SerieMetrica entrada;
    // Times and values are parallel lists, so both need the same length. The other direction is
    // delivered as an empty series.
    entrada.tempos = {0, 60};
    entrada.valores = {1, 2};
    // Resposta para um enlace que não está no hint: só guarda.
    t->entregarConsumoHint(1, entrada, SerieMetrica());
    mover(t.get(), QPointF(300, 128), Qt::NoButton);
    // The answer stored before the hover is used right away: the hint appears and no request goes
    // out.
    QCOMPARE(pedido.size(), 0);
    QVERIFY(!t->hint()->isHidden());
}

// The macro provides main() with an application object, which widgets need. Since the class with
// Q_OBJECT is declared in a .cpp, the generated moc code has to be included after it.
QTEST_MAIN(TstTelaMapaEntrada)
#include "tst_telamapa_entrada.moc"
