/*
 * Drives the TelaMapa widget with small maps and checks what comes out: node and link colours,
 * painted pixels, emitted signals, framing and the views written to the settings. The usual path
 * is definirMapa, then definirVista, then aplicarCentro when a test needs a known position, since
 * choosing a view sets a framing of its own. Live readings arrive separately, through
 * aplicarEstado, on top of the map already loaded. Tests that count paints or expect a saved view
 * to come back show the widget and wait for exposure first. The saved views live in the settings,
 * which the tests share, so the isolation done before each case matters.
 */
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include "fixturatelamapa.h"
#include "mapa/geometriamapa.h"
#include "mapa/hintmapa.h"
#include "mapa/telamapa.h"

using namespace zarn;
using namespace fixtura;

namespace {

// First-level key in the saved objects. The tests that write a view by hand and the widget given
// this scope must use the same text, or the view is not found.
const QString ESCOPO = QStringLiteral("http://srv:8090|7");

// Uma rede (1) com dois dispositivos e um objeto, e um dispositivo sem rede.
Mapa mapaPequeno()
{
    // Tests reach into these lists by position: node 0 is "10", node 1 is "11" and link 0 joins
    // them. Three nodes belong to network 1 and one to none, the counts that definirVista checks.
    // Reordering or adding entries changes those results.
    Mapa m;
    m.nos = {dispositivo("10", 1, 100, 100), dispositivo("11", 1, 400, 100), dispositivo("20", 0, 100, 400),
             objeto("o1", 1, 100, 300)};
    m.enlaces = {enlace(1, "10", "11"), enlace(2, "10", "o1")};
    m.redes = {rede(1, "Centro")};
    return m;
}

// Reads the settings afresh on each call. A missing scope gives an empty object, because toObject
// on an undefined value does so, and the tests use isEmpty to mean that nothing was saved yet.
QJsonObject vistasDoEscopo()
{
    return lerObjetoSalvo("mapa/vista_pos").value(ESCOPO).toObject();
}

}

class TstTelaMapa : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function, and again before each data row, so no case
    // starts from the views that another one saved.
    void init() { isolarConfiguracoes(); }

    // --- conteúdo e vista raiz
    void raizPosicionaRedesSemPosicao();
    void raizSemRedeSoQuandoHaNoSemRede();
    void coresDaRaiz_data();
    void coresDaRaiz();
    void estadoDosEnlaces();
    void avisosDoMapa();
    void selecaoPerdeChavesQueSumiram();
    void definirVista();
    void previas();
    void tickSoPintaQuandoDeve_data();
    void tickSoPintaQuandoDeve();
    void enlacesAnimandoPorTrafegoContaTodasAsRedes();

    // --- pintura
    void semDadoPintadoComoOffline();
    void coresDeNoEEnlace();

    // --- navegação e vista guardada
    void extensaoEEnquadrar();
    void aproximarRespeitaLimites();
    void zoomGravaVistaDepoisDe350ms();
    void vistaGuardadaInvalidaEnquadra_data();
    void vistaGuardadaInvalidaEnquadra();
    void restauraAoMostrar();
    void reajustarEsqueceSoAVistaAtual();
    void vistaAbertaPorEscopo();

    // --- testes de acerto com índice
    void acertoIgualAoDaGeometria();
};

void TstTelaMapa::raizPosicionaRedesSemPosicao()
{
    TelaMapa tela;
    Mapa m;
    for (int i = 1; i <= 5; ++i)
        m.redes << rede(i, QStringLiteral("R%1").arg(i));
    // Zero width means no width of its own: this network gets the default of 160 further down,
    // while the height of 70, being set, is kept.
    m.redes[3].larg = 0;
    m.redes[3].alt = 70;
    m.redes[4].glifo = QStringLiteral("ANEL");
    tela.definirMapa(m);
    const Mapa& raiz = tela.raiz();
    QCOMPARE(raiz.nos.size(), 5);
    // Networks without a position fill a grid of four columns, 250 apart and 190 down, from (30,
    // 30). The fourth is at 30 + 3 * 250 = 780, and the fifth starts the second row at 30 + 190 =
    // 220.
    const QList<QPointF> esperado{{30, 30}, {280, 30}, {530, 30}, {780, 30}, {30, 220}};
    for (int i = 0; i < 5; ++i) {
        const No& n = raiz.nos.at(i);
        QCOMPARE(QPointF(n.x, n.y), esperado.at(i));
        QCOMPARE(n.chave, QStringLiteral("rede:%1").arg(i + 1));
        QCOMPARE(n.nome, QStringLiteral("R%1").arg(i + 1));
        QVERIFY(n.ehRede);
        QCOMPARE(n.forma, QStringLiteral("REDE"));
    }
    QCOMPARE(largNo(raiz.nos.at(3)), 160.0);
    QCOMPARE(altNo(raiz.nos.at(3)), 70.0);
    QCOMPARE(raiz.nos.at(0).glifo, QStringLiteral("HUB"));
    QCOMPARE(raiz.nos.at(4).glifo, QStringLiteral("ANEL"));
    // Each map node without a network is what calls for the extra root node; this map has no
    // nodes, so it must not exist.
    QVERIFY(!raiz.no(QStringLiteral("rede:sem")));
}

void TstTelaMapa::raizSemRedeSoQuandoHaNoSemRede()
{
    TelaMapa tela;
    Mapa m;
    Rede r = rede(1, "A");
    r.temPosicao = true;
    r.x = 500;
    r.y = 600;
    m.redes = {r};
    // Connection 9 goes from network 1 to network 2, and network 2 is not in the map. The root
    // still gets the link, with "rede:2" as its destination.
    m.redeConexoes = {RedeConexao{9, 1, 2, QStringLiteral("FIBRA")}};
    m.nos = {dispositivo("5", 0, 0, 0)};
    tela.definirMapa(m);
    const No* sem = tela.raiz().no(QStringLiteral("rede:sem"));
    QVERIFY(sem);
    // The same place the first unpositioned network gets in the previous test: network 1 comes
    // earlier in the list but keeps its own (500, 600) and uses up no grid slot.
    QCOMPARE(QPointF(sem->x, sem->y), QPointF(30, 30));
    QCOMPARE(sem->codigo, -1);
    QCOMPARE(sem->nome, QStringLiteral("Sem rede"));
    QCOMPARE(largNo(*sem), 160.0);
    QCOMPARE(QPointF(tela.raiz().nos.at(0).x, tela.raiz().nos.at(0).y), QPointF(500, 600));
    QCOMPARE(tela.raiz().enlaces.size(), 1);
    const Enlace& e = tela.raiz().enlaces.at(0);
    QCOMPARE(e.origem, QStringLiteral("rede:1"));
    QCOMPARE(e.destino, QStringLiteral("rede:2"));
    QVERIFY(e.ehRede);
    // Minus one means no reading. Zero would be a real reading of no traffic.
    QCOMPARE(e.entrada_bps, -1.0);
}

void TstTelaMapa::coresDaRaiz_data()
{
    // Entry i of the list is the state of device i + 1, and an empty text means that device gets
    // no state at all. The rows fix the precedence: a problem beats the own colour, the own colour
    // beats online, and with nothing known the colour is semEstado.
    QTest::addColumn<QStringList>("status");
    QTest::addColumn<bool>("corPropria");
    QTest::addColumn<QString>("esperada");
    QTest::newRow("online e sem_dado: problema mesmo com cor") << QStringList{"online", "sem_dado"} << true
                                                               << "offline";
    QTest::newRow("sem estados: cor própria") << QStringList{"", ""} << true << "propria";
    QTest::newRow("sem estados nem cor") << QStringList{"", ""} << false << "semEstado";
    QTest::newRow("só online, com cor") << QStringList{"online", ""} << true << "propria";
    QTest::newRow("só online, sem cor") << QStringList{"online", "online"} << false << "online";
}

void TstTelaMapa::coresDaRaiz()
{
    QFETCH(QStringList, status);
    QFETCH(bool, corPropria);
    QFETCH(QString, esperada);
    TelaMapa tela;
    const Tema tema = Tema::claro();
    tela.definirTema(tema);
    Mapa m;
    Rede r = rede(3, "R");
    if (corPropria)
        r.cor = QColor("#123456");
    m.redes = {r};
    m.nos = {dispositivo("1", 3, 0, 0), dispositivo("2", 3, 200, 0), objeto("9", 3, 0, 200)};
    tela.definirMapa(m);
    QHash<QString, Estado> estados;
    for (int i = 0; i < status.size(); ++i)
        if (!status.at(i).isEmpty())
            estados.insert(QString::number(i + 1), Estado{status.at(i), -1, -1, -1, -1});
    // O objeto nunca conta, mesmo offline.
    estados.insert(QStringLiteral("9"), Estado{QStringLiteral("offline"), -1, -1, -1, -1});
    // The state comes after the map, so the root colour has to be worked out again here without a
    // new definirMapa.
    tela.aplicarEstado(estados, {});
    const QColor cor = tela.raiz().no(QStringLiteral("rede:3"))->cor;
    // The last branch takes any other text, so a misspelt name in the data table would be compared
    // with semEstado instead of failing by itself.
    const QColor alvo = esperada == "offline"  ? tema.enlaceOffline
                      : esperada == "propria"  ? QColor("#123456")
                      : esperada == "online"   ? tema.enlaceOnline
                                               : tema.semEstado;
    QCOMPARE(cor, alvo);
}

void TstTelaMapa::estadoDosEnlaces()
{
    TelaMapa tela;
    tela.definirMapa(mapaPequeno());
    // This link carries just a code and live readings. Its empty ends must not reach the map:
    // origem is still "10" after the state is applied.
    Enlace vivo;
    vivo.codigo = 1;
    vivo.entrada_bps = 1000;
    vivo.saida_bps = 2000;
    vivo.idade_seg = 3;
    tela.aplicarEstado({}, {{1, vivo}});
    QCOMPARE(tela.mapa().enlaces.at(0).entrada_bps, 1000.0);
    QCOMPARE(tela.mapa().enlaces.at(0).idade_seg, 3);
    QCOMPARE(tela.mapa().enlaces.at(1).entrada_bps, -1.0);
    QCOMPARE(tela.mapa().enlaces.at(0).origem, QStringLiteral("10"));
    // A round that no longer brings link 1 puts its readings back to -1. Keeping the old numbers
    // would show stale traffic as current.
    tela.aplicarEstado({}, {});
    QCOMPARE(tela.mapa().enlaces.at(0).entrada_bps, -1.0);
    QCOMPARE(tela.mapa().enlaces.at(0).saida_bps, -1.0);
    QCOMPARE(tela.mapa().enlaces.at(0).idade_seg, -1);
}

void TstTelaMapa::avisosDoMapa()
{
    TelaMapa tela;
    tela.resize(800, 600);
    QSignalSpy avisos(&tela, &TelaMapa::aviso);
    tela.definirMapa(Mapa());
    QCOMPARE(avisos.size(), 1);
    QCOMPARE(avisos.at(0).at(0).toString(), QStringLiteral("0 nó(s) e 0 enlace(s) carregados."));
    tela.definirVista(1);
    // At scale 1 in an 800x600 widget, this centre puts the visible area at 0 to 800 by 0 to 600
    // in map units. The positions chosen below are inside or outside that rectangle.
    tela.aplicarCentro(QPointF(400, 300), 1.0);

    Mapa m = mapaPequeno();
    tela.definirMapa(m);
    // Os quatro nós são novos e um deles está na área visível: nada a dizer.
    QCOMPARE(avisos.size(), 1);

    // At (5000, 5000) it is far outside the visible area, and it is the one key that the previous
    // map did not have, so the notice can name it.
    m.nos << dispositivo("30", 1, 5000, 5000, QStringLiteral("Longe"));
    tela.definirMapa(m);
    QCOMPARE(avisos.size(), 2);
    QCOMPARE(avisos.at(1).at(0).toString(),
             QStringLiteral("“Longe” foi criado FORA da área visível — use Reajustar para ver tudo."));

    // A new node inside the visible area gives no notice, and "30", still outside but already
    // known, is not announced a second time.
    m.nos << dispositivo("31", 1, 200, 200, QStringLiteral("Perto"));
    tela.definirMapa(m);
    QCOMPARE(avisos.size(), 2);

    // Outside the area and new, but with no name to put in the message, so nothing is emitted.
    No semNome = dispositivo("32", 1, 9000, 9000);
    semNome.nome.clear();
    m.nos << semNome;
    tela.definirMapa(m);
    QCOMPARE(avisos.size(), 2);
}

void TstTelaMapa::selecaoPerdeChavesQueSumiram()
{
    TelaMapa tela;
    tela.definirMapa(mapaPequeno());
    tela.definirVista(1);
    tela.definirSelecao({"10", "11"});
    // Created after definirSelecao, so the signal of that call is not counted and the sizes below
    // refer to the map changes alone.
    QSignalSpy sel(&tela, &TelaMapa::selecaoMudou);
    Mapa m = mapaPequeno();
    tela.definirMapa(m);
    QCOMPARE(sel.size(), 0);
    // Drops "11", one of the two selected nodes. The signal carries the number still selected, 1,
    // and "10" stays in the selection.
    m.nos.removeAt(1);
    tela.definirMapa(m);
    QCOMPARE(sel.size(), 1);
    QCOMPARE(sel.at(0).at(0).toInt(), 1);
    QCOMPARE(tela.selecao(), QStringList{"10"});
}

void TstTelaMapa::definirVista()
{
    TelaMapa tela;
    tela.podeEditarMapa = true;
    tela.definirMapa(mapaPequeno());
    QSignalSpy sel(&tela, &TelaMapa::selecaoMudou);
    // The default view resolves to the networks view here, and this first choice already emits
    // selecaoMudou once.
    tela.definirVista(TelaMapa::VISTA_PADRAO);
    QCOMPARE(tela.redeAtual(), TelaMapa::VISTA_REDES);
    QCOMPARE(sel.size(), 1);
    tela.definirVista(TelaMapa::VISTA_SEM_REDE);
    QCOMPARE(tela.redeAtual(), TelaMapa::VISTA_SEM_REDE);
    QCOMPARE(tela.quantidadeNaVista(), 1);
    tela.definirVista(1);
    QCOMPARE(tela.quantidadeNaVista(), 3);
    tela.definirSelecao({"10"});
    tela.definirModoEdicao(TelaMapa::Excluir, QString());
    // The changes of view and selection above have already emitted; clearing makes the next check
    // start from zero.
    sel.clear();
    QSignalSpy modos(&tela, &TelaMapa::modoEdicaoMudou);
    // A mesma vista: só esconde o hint e repinta.
    tela.definirVista(1);
    QCOMPARE(sel.size(), 0);
    QCOMPARE(modos.size(), 0);
    QCOMPARE(tela.modoEdicao(), TelaMapa::Excluir);
    // Outra vista: seleção limpa e volta ao Navegar.
    tela.definirVista(TelaMapa::VISTA_SEM_REDE);
    QCOMPARE(tela.modoEdicao(), TelaMapa::Navegar);
    QCOMPARE(modos.size(), 1);
    QVERIFY(tela.selecao().isEmpty());
}

void TstTelaMapa::previas()
{
    TelaMapa tela;
    tela.resize(400, 300);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    Mapa m = mapaPequeno();
    m.redes[0].cor = QColor("#00ff00");
    tela.definirMapa(m);
    tela.definirVista(1);
    // Paints caused by showing the window and loading the map have to be over before the counter
    // goes in, or the zero expected below would fail because of them.
    esperarSemPintura(&tela);
    ContadorPintura contador;
    tela.installEventFilter(&contador);

    // No node has this key, so the preview must change nothing and ask for no repaint.
    // processEvents gives a pending update the chance to show up in the counter.
    No fantasma = dispositivo("999", 1, 0, 0);
    tela.aplicarPreviaNo(fantasma);
    QCoreApplication::processEvents();
    QCOMPARE(contador.n, 0);

    No novo = tela.mapa().nos.at(0);
    novo.nome = QStringLiteral("Prévia");
    novo.larg = 300;
    novo.x = 5000; // posição nunca entra na prévia
    tela.aplicarPreviaNo(novo);
    QCOMPARE(tela.mapa().nos.at(0).nome, QStringLiteral("Prévia"));
    QCOMPARE(tela.mapa().nos.at(0).larg, 300);
    QCOMPARE(tela.mapa().nos.at(0).x, 100.0);
    QTRY_VERIFY(contador.n > 0);

    // A root node stands for a network, so its preview has to reach both the root node and the
    // network in the map. Otherwise rebuilding the root would bring the old name back.
    No redeNo = tela.raiz().nos.at(0);
    redeNo.nome = QStringLiteral("Nova");
    redeNo.cor = QColor("#ff00ff");
    redeNo.glifo = QStringLiteral("WIFI");
    tela.aplicarPreviaNo(redeNo);
    QCOMPARE(tela.raiz().nos.at(0).nome, QStringLiteral("Nova"));
    QCOMPARE(tela.raiz().nos.at(0).glifo, QStringLiteral("WIFI"));
    QCOMPARE(tela.raiz().nos.at(0).cor, QColor("#ff00ff"));
    QCOMPARE(tela.mapa().redes.at(0).nome, QStringLiteral("Nova"));

    Enlace e = tela.mapa().enlaces.at(0);
    e.tipo = QStringLiteral("FIBRA");
    e.cor = QColor("#abcdef");
    // The ends of a link are not part of its preview: type and colour change, origem stays "10".
    e.origem = QStringLiteral("x");
    tela.aplicarPreviaEnlace(e);
    QCOMPARE(tela.mapa().enlaces.at(0).tipo, QStringLiteral("FIBRA"));
    QCOMPARE(tela.mapa().enlaces.at(0).cor, QColor("#abcdef"));
    QCOMPARE(tela.mapa().enlaces.at(0).origem, QStringLiteral("10"));
}

void TstTelaMapa::tickSoPintaQuandoDeve_data()
{
    QTest::addColumn<bool>("animacao");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("vista");
    QTest::addColumn<bool>("pinta");
    // The view column matters as much as the type: the last row has a fibre link, but in a view
    // that does not show it.
    QTest::newRow("animação desligada") << false << "FIBRA" << 1 << false;
    QTest::newRow("fibra na vista") << true << "FIBRA" << 1 << true;
    QTest::newRow("cabo 100M na vista") << true << "CABO_100M" << 1 << true;
    QTest::newRow("ptp na vista") << true << "PTP" << 1 << true;
    QTest::newRow("vpn não anima") << true << "VPN" << 1 << false;
    QTest::newRow("fibra em outra rede") << true << "FIBRA" << TelaMapa::VISTA_SEM_REDE << false;
}

void TstTelaMapa::tickSoPintaQuandoDeve()
{
    QFETCH(bool, animacao);
    QFETCH(QString, tipo);
    QFETCH(int, vista);
    QFETCH(bool, pinta);
    TelaMapa tela;
    tela.resize(400, 300);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    Mapa m = mapaPequeno();
    m.enlaces[0].tipo = tipo;
    tela.definirMapa(m);
    tela.definirVista(vista);
    PrefsMapa prefs;
    prefs.animacao = animacao;
    tela.definirPrefs(prefs);
    // When the map animates, the paints do not stop, so waiting for quiet would make no sense; a
    // short fixed wait lets the animation start.
    if (pinta)
        QTest::qWait(50);
    else
        esperarSemPintura(&tela);
    ContadorPintura contador;
    tela.installEventFilter(&contador);
    QTest::qWait(200);
    // Three paints in 200 ms is a loose floor, about one each 67 ms, so that a slow machine still
    // passes. With nothing to animate, a single paint is already an error.
    if (pinta)
        QVERIFY2(contador.n >= 3, qPrintable(QString::number(contador.n)));
    else
        QCOMPARE(contador.n, 0);
    // The answer depends on the view and the link type, not on the preference: with animation off
    // it is still true for fibre in view 1.
    QCOMPARE(tela.temEnlaceAnimavelNaVista(), vista == 1 && tipo != "VPN");
}

void TstTelaMapa::enlacesAnimandoPorTrafegoContaTodasAsRedes()
{
    TelaMapa tela;
    Mapa m = mapaPequeno();
    m.nos << dispositivo("40", 2, 0, 0) << dispositivo("41", 2, 300, 0);
    m.enlaces = {enlace(1, "10", "11", "FIBRA"), enlace(2, "40", "41", "CABO"), enlace(3, "10", "o1", "PTP"),
                 enlace(4, "40", "41", "CABO_100M")};
    // Monitoring is on for the whole list, so it cannot be what separates the links that count
    // from those that do not.
    for (Enlace& e : m.enlaces)
        e.monitorar = true;
    tela.definirMapa(m);
    // None of the links is in this view, so any count above zero has to come from the whole map.
    tela.definirVista(TelaMapa::VISTA_SEM_REDE);
    Enlace muito;
    muito.entrada_bps = 50e6;
    Enlace pouco;
    pouco.entrada_bps = 10;
    // Links are matched by the hash key, since muito and pouco set no code. Three links carry 50e6
    // and the answer is 2, so high traffic alone is not enough to count.
    tela.aplicarEstado({}, {{1, muito}, {2, muito}, {3, muito}, {4, pouco}});
    QCOMPARE(tela.enlacesAnimandoPorTrafego(), 2);
}

void TstTelaMapa::semDadoPintadoComoOffline()
{
    for (const Tema& tema : {Tema::claro(), Tema::escuroPadrao()}) {
        TelaMapa tela;
        tela.resize(600, 400);
        tela.definirTema(tema);
        Mapa m;
        No d = dispositivo("1", 1, 100, 100);
        // No name and no type, so there is less text near the sampled pixel. The green of its own
        // must lose to the problem colour while the state is sem_dado.
        d.nome.clear();
        d.tipo.clear();
        d.cor = QColor("#00ff00");
        m.nos = {d, dispositivo("2", 1, 100, 250)};
        tela.definirMapa(m);
        tela.definirVista(1);
        // Half of 600x400 is (300, 200), so the offset is zero and a pixel of the image has the
        // same coordinates as the map. Pixel (110, 140) is then 10 to the right and 40 below the
        // corner of node "1".
        tela.aplicarCentro(QPointF(300, 200), 1.0);
        tela.aplicarEstado({{"1", Estado{"sem_dado", -1, -1, -1, -1}}}, {});
        const QImage img = tela.grab().toImage();
        // Um ponto do cartão longe do texto e do ponto branco.
        QCOMPARE(img.pixelColor(110, 140).rgb(), tema.enlaceOffline.rgb());
        // Sem estado e sem cor própria: cinza de sem estado.
        QCOMPARE(img.pixelColor(110, 290).rgb(), tema.semEstado.rgb());
        // O quadro seguinte acompanha o estado novo e o nó movido (nada velho
        // das imagens guardadas).
        tela.aplicarEstado({{"1", Estado{"online", -1, -1, -1, -1}}}, {});
        tela.definirSelecao({"2"});
        tela.podeEditarMapa = true;
        // Node "2" goes from y 250 to 350. Its sample point moves from 290 to 390, and the old
        // point must no longer show the card.
        tela.moverSelecao(0, 100);
        const QImage depois = tela.grab().toImage();
        QCOMPARE(depois.pixelColor(110, 140).rgb(), QColor("#00ff00").rgb());
        QCOMPARE(depois.pixelColor(110, 390).rgb(), tema.semEstado.rgb());
        QVERIFY(depois.pixelColor(110, 290).rgb() != tema.semEstado.rgb());
    }
}

void TstTelaMapa::coresDeNoEEnlace()
{
    TelaMapa tela;
    const Tema tema = Tema::claro();
    tela.definirTema(tema);
    Mapa m;
    No proprio = dispositivo("1", 1, 0, 0);
    proprio.cor = QColor("#112233");
    m.nos = {proprio, dispositivo("2", 1, 300, 0), dispositivo("3", 1, 600, 0), objeto("4", 1, 0, 300)};
    // The positions matter below: link 0 joins two devices, link 1 has an offline end, link 2 is a
    // cable with a sem_dado end, and link 3 goes from a sem_dado device to an object.
    m.enlaces = {enlace(1, "2", "3"), enlace(2, "3", "4"), enlace(3, "1", "2", "CABO"), enlace(4, "2", "4")};
    tela.definirMapa(m);
    tela.definirVista(1);
    QCOMPARE(tela.corDoNo(tela.mapa().nos.at(0)), QColor("#112233"));
    QCOMPARE(tela.corDoNo(tela.mapa().nos.at(1)), tema.semEstado);
    QCOMPARE(tela.corDoNo(tela.mapa().nos.at(3)), QColor("#475569"));
    tela.aplicarEstado({{"1", Estado{"online", -1, -1, -1, -1}},
                        {"2", Estado{"sem_dado", -1, -1, -1, -1}},
                        {"3", Estado{"offline", -1, -1, -1, -1}}},
                       {});
    QCOMPARE(tela.corDoNo(tela.mapa().nos.at(0)), QColor("#112233"));
    // For a node, sem_dado gets the offline colour.
    QCOMPARE(tela.corDoNo(tela.mapa().nos.at(1)), tema.enlaceOffline);
    QCOMPARE(tela.corDoEnlace(tela.mapa().enlaces.at(1)), tema.enlaceOffline);
    // A cable keeps its own colour even though node "2" is sem_dado.
    QCOMPARE(tela.corDoEnlace(tela.mapa().enlaces.at(2)), tema.enlaceCabo);
    // A link tells the two apart: a sem_dado end gives enlaceSemDado, while an offline end gave
    // enlaceOffline above.
    QCOMPARE(tela.corDoEnlace(tela.mapa().enlaces.at(3)), tema.enlaceSemDado);
    tela.aplicarEstado({{"2", Estado{"online", -1, -1, -1, -1}}, {"3", Estado{"online", -1, -1, -1, -1}}}, {});
    QCOMPARE(tela.corDoEnlace(tela.mapa().enlaces.at(0)), tema.enlaceOnline);
    // A copy, so the map is left alone: a colour set on the link wins over the cable colour.
    Enlace comCor = tela.mapa().enlaces.at(2);
    comCor.cor = QColor("#ff0000");
    QCOMPARE(tela.corDoEnlace(comCor), QColor("#ff0000"));
}

void TstTelaMapa::extensaoEEnquadrar()
{
    TelaMapa tela;
    tela.resize(900, 600);
    tela.definirMapa(Mapa());
    tela.enquadrar();
    QCOMPARE(tela.escala(), 1.0);
    // An empty map has nothing to fit, so framing falls back to scale 1 with a fixed offset.
    QCOMPARE(tela.deslocamento(), QPointF(20, 20));
    QCOMPARE(tela.extensaoDoMapa(), QRectF(-140, -140, 1180, 1180));

    Mapa m;
    m.nos = {dispositivo("1", 0, 0, 0)};
    tela.definirMapa(m);
    tela.definirVista(TelaMapa::VISTA_SEM_REDE);
    // One 150x54 card at the origin has its centre at (75, 27). The extent is a 900 square around
    // it: 75 - 450 = -375 and 27 - 450 = -423.
    QCOMPARE(tela.extensaoDoMapa(), QRectF(-375, -423, 900, 900));
    tela.enquadrar();
    // The smaller side decides: 600 / 900 fits the height, where 900 / 900 would cut it.
    QCOMPARE(tela.escala(), 600.0 / 900.0);
    // Undoes the view transformation to find which map point is at the middle of the widget.
    // Comparing with a tolerance absorbs the rounding of the division.
    const QPointF centro = (QPointF(450, 300) - tela.deslocamento()) / tela.escala();
    QVERIFY(std::abs(centro.x() - 75) < 1e-9 && std::abs(centro.y() - 27) < 1e-9);

    // Here 3000 / 900 would give more than 3, but framing never enlarges beyond scale 1.
    tela.resize(3000, 3000);
    tela.enquadrar();
    QCOMPARE(tela.escala(), 1.0);
}

void TstTelaMapa::aproximarRespeitaLimites()
{
    TelaMapa tela;
    tela.resize(800, 600);
    tela.aplicarCentro(QPointF(100, 50), 5);
    QCOMPARE(tela.escala(), 3.0);
    // At the limit the zoom must be a complete no-op. If the offset still moved, the map would
    // drift at each further step.
    const QPointF antes = tela.deslocamento();
    tela.aproximar(1.2);
    QCOMPARE(tela.escala(), 3.0);
    QCOMPARE(tela.deslocamento(), antes);
    tela.aplicarCentro(QPointF(100, 50), 0.1);
    QCOMPARE(tela.escala(), 0.2);
    tela.aproximar(1 / 1.2);
    QCOMPARE(tela.escala(), 0.2);
    // Zoom works around the middle of the widget, (400, 300), so stepping in and out by the same
    // factor comes back to scale 1 with (123, 45) still at the centre.
    tela.aplicarCentro(QPointF(123, 45), 1.0);
    tela.aproximar(1.2);
    tela.aproximar(1 / 1.2);
    QVERIFY(std::abs(tela.escala() - 1.0) < 1e-12);
    const QPointF centro = (QPointF(400, 300) - tela.deslocamento()) / tela.escala();
    QVERIFY(std::abs(centro.x() - 123) < 1e-9 && std::abs(centro.y() - 45) < 1e-9);
}

void TstTelaMapa::zoomGravaVistaDepoisDe350ms()
{
    TelaMapa tela;
    tela.resize(800, 600);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    tela.definirEscopoVista(ESCOPO);
    tela.definirMapa(mapaPequeno());
    // Antes da primeira escolha de vista nada é agendado.
    tela.aproximar(1.2);
    // Longer than the 350 ms delay, so a save that had been scheduled would have been written by
    // now.
    QTest::qWait(400);
    QVERIFY(vistasDoEscopo().isEmpty());

    tela.definirVista(1);
    tela.aplicarCentro(QPointF(250, 200), 1.0);
    tela.aproximar(1.2);
    // Well inside the delay: the zoom must not write at once, or a series of zoom steps would
    // write the settings each time.
    QTest::qWait(100);
    QVERIFY(vistasDoEscopo().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!vistasDoEscopo().isEmpty(), 1000);
    const QJsonObject v = vistasDoEscopo().value("1").toObject();
    // What is saved is the map point at the centre, not the offset. Zooming from 1.0 to 1.2 keeps
    // (250, 200) in the middle, so those are the values expected.
    QCOMPARE(v.value("e").toDouble(), 1.2);
    QVERIFY(std::abs(v.value("cx").toDouble() - 250) < 1e-9);
    QVERIFY(std::abs(v.value("cy").toDouble() - 200) < 1e-9);
    QCOMPARE(v.value("w").toInt(), 800);
    QCOMPARE(v.value("h").toInt(), 600);
    // Outros escopos ficam como estavam.
    QJsonObject tudo = lerObjetoSalvo("mapa/vista_pos");
    QCOMPARE(tudo.keys(), QStringList{ESCOPO});

    // Outra tela, mesmo escopo: a vista volta.
    TelaMapa outra;
    outra.resize(800, 600);
    // The second widget has to be visible before definirVista, because a hidden one frames the
    // content and leaves the saved view for later.
    outra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&outra));
    outra.definirEscopoVista(ESCOPO);
    outra.definirMapa(mapaPequeno());
    outra.definirVista(1);
    QCOMPARE(outra.escala(), 1.2);
    const QPointF centro = (QPointF(400, 300) - outra.deslocamento()) / outra.escala();
    QVERIFY(std::abs(centro.x() - 250) < 1e-9);
}

void TstTelaMapa::vistaGuardadaInvalidaEnquadra_data()
{
    QTest::addColumn<QJsonObject>("salvo");
    // Each row fails for a different reason: a scale above the limit of 3, a coordinate that is
    // text instead of a number, and a centre far from nodes that sit at 400 or less.
    QTest::newRow("escala 5") << QJsonObject{{"e", 5.0}, {"cx", 250}, {"cy", 200}};
    QTest::newRow("cx texto") << QJsonObject{{"e", 1.0}, {"cx", "250"}, {"cy", 200}};
    QTest::newRow("longe do conteúdo") << QJsonObject{{"e", 1.0}, {"cx", 15000}, {"cy", 15000}};
}

void TstTelaMapa::vistaGuardadaInvalidaEnquadra()
{
    QFETCH(QJsonObject, salvo);
    gravarObjetoSalvo("mapa/vista_pos", QJsonObject{{ESCOPO, QJsonObject{{"1", salvo}}}});
    TelaMapa tela;
    tela.resize(800, 600);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    tela.definirEscopoVista(ESCOPO);
    tela.definirMapa(mapaPequeno());
    tela.definirVista(1);
    // No scope and no saved view, so this one shows plain framing. The size has to match, because
    // the framing depends on it.
    TelaMapa referencia;
    referencia.resize(800, 600);
    referencia.definirMapa(mapaPequeno());
    referencia.definirVista(1);
    QCOMPARE(tela.escala(), referencia.escala());
    QCOMPARE(tela.deslocamento(), referencia.deslocamento());
}

void TstTelaMapa::restauraAoMostrar()
{
    gravarObjetoSalvo("mapa/vista_pos",
                      QJsonObject{{ESCOPO, QJsonObject{{"1", QJsonObject{{"e", 2.0}, {"cx", 150}, {"cy", 120}}}}}});
    TelaMapa tela;
    tela.resize(800, 600);
    tela.definirEscopoVista(ESCOPO);
    tela.definirMapa(mapaPequeno());
    tela.definirVista(1);
    // Escondida: enquadra por ora.
    QVERIFY(tela.escala() != 2.0);
    // Showing is what applies the saved view. The check before it is conclusive because framing
    // stops at scale 1 and so can never give 2.0 by itself.
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    QCOMPARE(tela.escala(), 2.0);
    const QPointF centro = (QPointF(400, 300) - tela.deslocamento()) / tela.escala();
    QVERIFY(std::abs(centro.x() - 150) < 1e-9 && std::abs(centro.y() - 120) < 1e-9);
}

void TstTelaMapa::reajustarEsqueceSoAVistaAtual()
{
    const QJsonObject v{{"e", 2.0}, {"cx", 150}, {"cy", 120}};
    // Three saved views: two in the current scope and one under another, so that erasing too much
    // shows up in either place.
    gravarObjetoSalvo("mapa/vista_pos", QJsonObject{{ESCOPO, QJsonObject{{"1", v}, {"-2", v}}},
                                                    {"outro|1", QJsonObject{{"1", v}}}});
    TelaMapa tela;
    tela.resize(800, 600);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    tela.definirEscopoVista(ESCOPO);
    tela.definirMapa(mapaPequeno());
    tela.definirVista(1);
    // Makes sure the saved view was really in use; otherwise the scale check after reajustar could
    // pass without proving anything.
    QCOMPARE(tela.escala(), 2.0);
    tela.reajustar();
    QVERIFY(tela.escala() <= 1.0);
    const QJsonObject tudo = lerObjetoSalvo("mapa/vista_pos");
    QCOMPARE(tudo.value(ESCOPO).toObject().keys(), QStringList{"-2"});
    QCOMPARE(tudo.value("outro|1").toObject().keys(), QStringList{"1"});
}

void TstTelaMapa::vistaAbertaPorEscopo()
{
    TelaMapa tela;
    // With no scope there is no key to save under: the call writes nothing, and vistaLembrada
    // returns the default it is given.
    tela.lembrarVistaAberta(4);
    QCOMPARE(tela.vistaLembrada(5), 5);
    QVERIFY(lerObjetoSalvo("mapa/vista_aberta").isEmpty());
    tela.definirEscopoVista(ESCOPO);
    QCOMPARE(tela.vistaLembrada(-999), -999);
    tela.lembrarVistaAberta(12);
    QCOMPARE(tela.vistaLembrada(-999), 12);
    tela.definirEscopoVista(QStringLiteral("http://srv:8090|8"));
    QCOMPARE(tela.vistaLembrada(-999), -999);
    // Two malformed entries with different results: 2.5 is a number but not a whole one and gives
    // 0, while the text "3" counts as nothing saved and gives the default.
    gravarObjetoSalvo("mapa/vista_aberta", QJsonObject{{"x|1", 2.5}, {"x|2", "3"}});
    tela.definirEscopoVista(QStringLiteral("x|1"));
    QCOMPARE(tela.vistaLembrada(-999), 0);
    tela.definirEscopoVista(QStringLiteral("x|2"));
    QCOMPARE(tela.vistaLembrada(-999), -999);
}

void TstTelaMapa::acertoIgualAoDaGeometria()
{
    // O índice espacial tem de dar exatamente o que a varredura dá.
    QRandomGenerator gerador(42);
    Mapa m;
    // A fixed seed makes the map and the points the same on each run, so a failure can be
    // repeated. One node in three goes to network 2, and one in seven gets a width from 20 to 319.
    for (int i = 0; i < 300; ++i) {
        No n = dispositivo(QString::number(i + 1), i % 3 == 0 ? 2 : 1, gerador.bounded(3000),
                           gerador.bounded(2000));
        if (i % 7 == 0)
            n.larg = 20 + gerador.bounded(300);
        m.nos << n;
    }
    // The ends are drawn freely, so a link may join nodes of different networks or a node to
    // itself; the index has to treat those as the scan does.
    for (int i = 0; i < 500; ++i)
        m.enlaces << enlace(i + 1, QString::number(gerador.bounded(300) + 1),
                            QString::number(gerador.bounded(300) + 1));
    // A link with a missing end must not upset the index or be found by one side and not the
    // other.
    m.enlaces << enlace(900, "1", "inexistente");
    TelaMapa tela;
    tela.resize(800, 600);
    tela.definirMapa(m);
    for (int vista : {1, 2, TelaMapa::VISTA_REDES}) {
        tela.definirVista(vista);
        for (double escala : {0.3, 1.0, 2.5}) {
            // After definirVista, which would replace this position with its own framing.
            tela.aplicarCentro(QPointF(1500, 1000), escala);
            const Mapa& mv = vista == TelaMapa::VISTA_REDES ? tela.raiz() : tela.mapa();
            const FiltroNo filtro = [vista](const No& n) { return vista == TelaMapa::VISTA_REDES || n.rede == vista; };
            for (int k = 0; k < 800; ++k) {
                // Points run from -200 to 3199 and from -200 to 2199, past the range where nodes
                // are placed, so misses outside the content are compared too.
                const QPointF p(gerador.bounded(3400) - 200.0, gerador.bounded(2400) - 200.0);
                QCOMPARE(tela.noSobCursor(p), noEm(mv, p, filtro));
                // The scale goes into the link search but not the node search, which is why the
                // comparison is repeated at three scales.
                QCOMPARE(tela.enlaceSobCursor(p), enlaceEm(mv, p, escala, false, filtro));
            }
        }
    }
}

// Creates the application and runs the slots. The moc file is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(TstTelaMapa)
#include "tst_telamapa.moc"
