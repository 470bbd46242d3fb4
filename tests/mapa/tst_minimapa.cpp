/*
 * Drives a map screen with its minimap card and checks where the card sits, how the miniature is
 * scaled, how clicks and drags on it move the map, and what is saved. Most tests start from a
 * scene that shows the screen, sets its scope, map and view, and then send mouse events or call
 * the screen directly. Position and hidden state are saved per scope, so tests about saved records
 * write them before the scene is built. The last test counts miniature redraws to see that they
 * follow the signature.
 */
#include <QJsonObject>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include "fixturatelamapa.h"
#include "mapa/minimapa.h"
#include "mapa/telamapa.h"

using namespace zarn;
using namespace fixtura;

namespace {

const QString ESCOPO = QStringLiteral("http://srv:8090|3");

// With nothing saved for the scope this gives an empty object, which tests use to show that no
// write has happened.
QJsonObject registro()
{
    return lerObjetoSalvo("mapa/minimapa").value(ESCOPO).toObject();
}

// Uma rede de 1000 x 500 (caixas incluídas).
Mapa mapaRetangular()
{
    Mapa m;
    m.nos = {dispositivo("1", 1, 0, 0), dispositivo("2", 1, 850, 446)};
    m.enlaces = {enlace(1, "1", "2")};
    return m;
}

// Tela mostrada, com escopo e a rede 1 aberta.
struct Cena {
    // The screen is held by value and the minimap pointer is borrowed from it, so nobody deletes
    // mini and it must not be used once the scene is gone.
    TelaMapa tela;
    Minimapa* mini = nullptr;
    explicit Cena(const QSize& tamanho = QSize(1000, 700), const QString& escopo = ESCOPO)
    {
        tela.resize(tamanho);
        tela.show();
        (void)QTest::qWaitForWindowExposed(&tela);
        // The scope is what selects the saved record: a card position or hidden state stored
        // beforehand must already apply when the constructor ends.
        tela.definirEscopoVista(escopo);
        tela.definirMapa(mapaRetangular());
        tela.definirVista(1);
        mini = tela.minimapa();
    }
};

}

class TstMinimapa : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before each test function and each data row. Tests that expect an empty
    // record depend on nothing being left over from an earlier one.
    void init() { isolarConfiguracoes(); }

    void cantoAcompanhaTamanho();
    void transformacaoCabeEComCentro();
    void miniaturaPequenaSoFundo();
    void cliqueNavega_data();
    void cliqueNavega();
    void arrastoDentroNavegaEAgendaVista();
    void arrastoDaBarraPrendeEGrava();
    void duploCliqueVoltaAoCanto();
    void ocultarGravaEAvisa();
    void ocultarSemEscopoNaoGrava();
    void registroComTextoNaoVale();
    void assinaturaEvitaRepintura();
};

void TstMinimapa::cantoAcompanhaTamanho()
{
    Cena c;
    // The card is 198 wide and stays 12 from the right edge: 1000 - 198 - 12 = 790. Vertically it
    // starts 180 above the bottom: 700 - 180 = 520.
    QCOMPARE(c.mini->pos(), QPoint(790, 520));
    c.tela.resize(800, 600);
    QCOMPARE(c.mini->pos(), QPoint(590, 420));
    c.mini->definirPosicaoLembrada(QPoint(100, 50));
    c.tela.resize(900, 650);
    QCOMPARE(c.mini->pos(), QPoint(100, 50));
    c.tela.resize(200, 100);
    // A remembered position is pulled back into a smaller screen: x becomes 200 - 198 = 2, and y
    // stops at 0 instead of going negative.
    QCOMPARE(c.mini->pos(), QPoint(2, 0));
}

void TstMinimapa::transformacaoCabeEComCentro()
{
    Cena c;
    c.tela.aplicarCentro(QPointF(500, 250), 1.0);
    const QSize area(190, 140);
    const TransformacaoMiniatura t = c.tela.transformacaoMiniatura(area);
    QVERIFY(t.valida);
    // A extensão mais a área vista, com 40 de margem, cabe com 4 px de folga.
    const QRectF ext = c.tela.extensaoDoMapa();
    // At scale 1 the 1000 x 700 screen centred on (500, 250) shows x from 0 to 1000 and y from
    // -100 to 600.
    const QRectF vis(QPointF(-500 + 500, -350 + 250), QSizeF(1000, 700));
    const QRectF r = ext.united(vis).adjusted(-40, -40, 40, 40);
    const QPointF a = r.topLeft() * t.escala + t.deslocamento;
    const QPointF b = r.bottomRight() * t.escala + t.deslocamento;
    QVERIFY(a.x() >= 4 - 1e-9 && a.y() >= 4 - 1e-9);
    QVERIFY(b.x() <= 186 + 1e-9 && b.y() <= 136 + 1e-9);
    // Centrada nos dois eixos.
    QVERIFY(std::abs((a.x() + b.x()) / 2 - 95) < 1e-9);
    QVERIFY(std::abs((a.y() + b.y()) / 2 - 70) < 1e-9);
    // The 4 px gap on both sides uses up all 8 px of width, so no scale is possible and the result
    // is marked invalid.
    QVERIFY(!c.tela.transformacaoMiniatura(QSize(8, 100)).valida);
}

void TstMinimapa::miniaturaPequenaSoFundo()
{
    Cena c;
    QImage img(8, 8, QImage::Format_ARGB32);
    // Black is a marker: where the theme background is another colour, a pixel left unpainted
    // fails the comparison.
    img.fill(Qt::black);
    QPainter p(&img);
    c.tela.desenharMiniatura(p, QSize(8, 8));
    p.end();
    const QColor fundo = c.tela.tema().fundoMapa;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            QCOMPARE(img.pixelColor(x, y).rgb(), fundo.rgb());
}

void TstMinimapa::cliqueNavega_data()
{
    QTest::addColumn<double>("escala");
    QTest::addColumn<QPointF>("alvo");
    QTest::addColumn<QPointF>("centroEsperado");
    // Extensão (-140..1140, -140..640): em escala 2 a área vista é 500 x 350.
    QTest::newRow("dentro") << 2.0 << QPointF(600, 300) << QPointF(600, 300);
    // The expected centre is where the 500 x 350 window stops: its right edge at 890 + 250 = 1140
    // and its top at -25 - 175 = -200, although the click asked for more.
    QTest::newRow("além da borda") << 2.0 << QPointF(1170, -230) << QPointF(890, -25);
    // Mapa menor que a área vista: centro da extensão.
    QTest::newRow("mapa pequeno") << 0.5 << QPointF(900, 600) << QPointF(500, 250);
}

void TstMinimapa::cliqueNavega()
{
    QFETCH(double, escala);
    QFETCH(QPointF, alvo);
    QFETCH(QPointF, centroEsperado);
    Cena c;
    c.tela.aplicarCentro(QPointF(500, 250), escala);
    // Taken before the press, because navigating changes the visible area, which the miniature's
    // transformation also depends on.
    const TransformacaoMiniatura t = c.tela.transformacaoMiniatura(QSize(190, 140));
    // O clique é arredondado ao pixel: compara com a mesma conta.
    const QPoint clique = (alvo * t.escala + t.deslocamento + QPointF(4, 24)).toPoint();
    // The miniature starts at (4, 24) inside the card, hence the offset added to the click and
    // taken off again below.
    pressionar(c.mini, clique);
    soltar(c.mini, clique);
    const QPointF mundo = (QPointF(clique) - QPointF(4, 24) - t.deslocamento) / t.escala;
    QPointF esperado = centroEsperado;
    // One miniature pixel covers several map units, so the rounded click lands beside the target.
    // The other rows end at a limit or at the middle, where rounding has no effect.
    if (QTest::currentDataTag() == QByteArray("dentro"))
        esperado = mundo;
    // Point (500, 350) is the middle of the 1000 x 700 screen; undoing offset and scale gives the
    // map point shown there.
    const QPointF centro = (QPointF(500, 350) - c.tela.deslocamento()) / c.tela.escala();
    QVERIFY2(std::abs(centro.x() - esperado.x()) < 1e-6 && std::abs(centro.y() - esperado.y()) < 1e-6,
             qPrintable(QStringLiteral("%1,%2").arg(centro.x()).arg(centro.y())));
    QCOMPARE(c.tela.escala(), escala);
}

void TstMinimapa::arrastoDentroNavegaEAgendaVista()
{
    Cena c;
    c.tela.aplicarCentro(QPointF(500, 250), 2.0);
    pressionar(c.mini, QPoint(60, 60));
    // Read after the press, which may already navigate, so the difference checked below comes from
    // the drag alone.
    const QPointF d1 = c.tela.deslocamento();
    mover(c.mini, QPoint(90, 80));
    QVERIFY(c.tela.deslocamento() != d1);
    // Durante o arrasto nada é agendado; na soltura sim.
    QTest::qWait(400);
    // The wait keeps the event loop running, so a save already scheduled with a shorter delay
    // would show up here.
    QVERIFY(lerObjetoSalvo("mapa/vista_pos").isEmpty());
    soltar(c.mini, QPoint(90, 80));
    QTRY_VERIFY_WITH_TIMEOUT(!lerObjetoSalvo("mapa/vista_pos").value(ESCOPO).toObject().isEmpty(), 1000);
}

void TstMinimapa::arrastoDaBarraPrendeEGrava()
{
    Cena c;
    // At y = 10 the press falls above the miniature, which starts at y = 24, so the drag moves the
    // card and not the map.
    pressionar(c.mini, QPoint(20, 10));
    mover(c.mini, QPoint(20 + 500, 10 - 200));
    // Passou da borda direita: a borda direita do cartão fica na da tela.
    QCOMPARE(c.mini->pos(), QPoint(1000 - 198, 520 - 200));
    // Moving alone saves nothing; the position is written on release, already limited: 790 + 500
    // is cut to 802, and 520 - 200 = 320.
    QVERIFY(registro().isEmpty());
    soltar(c.mini, QPoint(20 + 500, 10 - 200));
    QCOMPARE(registro().value("x").toInt(), 802);
    QCOMPARE(registro().value("y").toInt(), 320);
    QVERIFY(c.mini->posicaoLembrada());
}

void TstMinimapa::duploCliqueVoltaAoCanto()
{
    gravarObjetoSalvo("mapa/minimapa",
                      QJsonObject{{ESCOPO, QJsonObject{{"x", 10}, {"y", 20}, {"oculto", false}}}});
    Cena c;
    QCOMPARE(c.mini->pos(), QPoint(10, 20));
    mouse(c.mini, QEvent::MouseButtonDblClick, QPointF(30, 10), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(c.mini->pos(), QPoint(790, 520));
    QVERIFY(!c.mini->posicaoLembrada());
    // Comparing the whole object shows that x and y are removed while the hidden flag is kept. The
    // outer parentheses protect the commas from the macro.
    QCOMPARE(registro(), (QJsonObject{{"oculto", false}}));
}

void TstMinimapa::ocultarGravaEAvisa()
{
    Cena c;
    QSignalSpy mudou(&c.tela, &TelaMapa::minimapaMudou);
    c.tela.definirMinimapaVisivel(false);
    QVERIFY(!c.tela.minimapaVisivel());
    // The saved flag is the opposite of visibility. Comparing with a QJsonValue also fails when
    // the key is absent, which toBool would hide.
    QCOMPARE(registro().value("oculto"), QJsonValue(true));
    QCOMPARE(mudou.size(), 1);
    QCOMPARE(mudou.at(0).at(0).toBool(), false);

    // Outra tela do mesmo escopo já começa com ele escondido.
    Cena outra;
    QVERIFY(!outra.tela.minimapaVisivel());
    outra.tela.definirMinimapaVisivel(true);
    QVERIFY(outra.tela.minimapaVisivel());
    QCOMPARE(registro().value("oculto"), QJsonValue(false));
}

void TstMinimapa::ocultarSemEscopoNaoGrava()
{
    TelaMapa tela;
    tela.resize(600, 400);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    QSignalSpy mudou(&tela, &TelaMapa::minimapaMudou);
    tela.definirMinimapaVisivel(false);
    QVERIFY(!tela.minimapaVisivel());
    // Without a scope the card still hides and the signal still goes out; just the saving is
    // skipped.
    QCOMPARE(mudou.size(), 1);
    QVERIFY(lerObjetoSalvo("mapa/minimapa").isEmpty());
}

void TstMinimapa::registroComTextoNaoVale()
{
    gravarObjetoSalvo("mapa/minimapa", QJsonObject{{ESCOPO, QJsonObject{{"x", "10"}, {"y", 20}}}});
    Cena c;
    // One coordinate stored as text discards the pair: y = 20 is not used on its own, and the card
    // goes to its corner. With no hidden flag saved, the card is visible.
    QCOMPARE(c.mini->pos(), QPoint(790, 520));
    QVERIFY(c.tela.minimapaVisivel());
}

void TstMinimapa::assinaturaEvitaRepintura()
{
    Cena c;
    QTest::qWait(50);
    QVERIFY(c.mini->desenhosDaMiniatura() > 0);
    int n = c.mini->desenhosDaMiniatura();
    // Repainting the screen with nothing changed must reuse the miniature already drawn, so the
    // count stays at n.
    c.tela.repaint();
    QCoreApplication::processEvents();
    QCOMPARE(c.mini->desenhosDaMiniatura(), n);
    const qint64 antes = c.tela.assinaturaMiniatura();
    // Mudar a cor de um enlace não muda a miniatura.
    Enlace e = c.tela.mapa().enlaces.at(0);
    e.cor = QColor("#ff0000");
    c.tela.aplicarPreviaEnlace(e);
    QCOMPARE(c.tela.assinaturaMiniatura(), antes);
    // Um nó que muda de cor, sim.
    c.tela.aplicarEstado({{"1", Estado{"offline", -1, -1, -1, -1}}}, {});
    QVERIFY(c.tela.assinaturaMiniatura() != antes);
    // A cor própria de um nó na prévia também.
    const qint64 comEstado = c.tela.assinaturaMiniatura();
    No outro = c.tela.mapa().nos.at(1);
    outro.cor = QColor("#123456");
    c.tela.aplicarPreviaNo(outro);
    QVERIFY(c.tela.assinaturaMiniatura() != comEstado);
    c.tela.repaint();
    // The state and the colour changed with no event loop in between, so they add up to one
    // redraw, not two.
    QTRY_COMPARE(c.mini->desenhosDaMiniatura(), n + 1);
    n = c.mini->desenhosDaMiniatura();
    c.tela.aproximar(1.2);
    c.tela.repaint();
    // Zooming changes the visible area and costs one more redraw, though no node has changed.
    QTRY_COMPARE(c.mini->desenhosDaMiniatura(), n + 1);
}

QTEST_MAIN(TstMinimapa)
#include "tst_minimapa.moc"
