#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QWheelEvent>
#include <QtTest>

#include "fixturatelamapa.h"
#include "mapa/telamapa.h"

using namespace zarn;
using namespace fixtura;

namespace {

// A tela no tamanho dado, com o mapa na vista da rede 1 e as preferências dadas.
void montarTela(TelaMapa& tela, const Mapa& m, const QSize& tamanho, const PrefsMapa& prefs)
{
    tela.resize(tamanho);
    tela.definirMapa(m);
    tela.definirVista(1);
    tela.definirPrefs(prefs);
}

// Nós, cartões com rótulos de tráfego e enlaces que se cruzam: o bastante
// para um erro de pixel nas camadas dos gestos aparecer.
Mapa mapaDeGestos()
{
    Mapa m;
    m.redes = {rede(1, QStringLiteral("Matriz"))};
    m.nos = {dispositivo("1", 1, 0, 200), dispositivo("2", 1, 700, 200), dispositivo("3", 1, 300, 0),
             dispositivo("4", 1, 300, 320), dispositivo("5", 1, 520, 60), objeto("6", 1, 120, 330)};
    Enlace cruza = enlace(2, "3", "4", QStringLiteral("VPN"));
    cruza.monitorar = true;
    m.enlaces = {enlace(1, "1", "2", QStringLiteral("FIBRA")), cruza, enlace(3, "5", "2", QStringLiteral("PTP")),
                 enlace(4, "6", "1", QStringLiteral("CABO")), enlace(5, "5", "3")};
    return m;
}

// Sem animação, para os quadros não mudarem com o relógio.
void montar(TelaMapa& tela, const Tema& tema, bool grade)
{
    tela.resize(800, 400);
    tela.definirTema(tema);
    tela.definirMapa(mapaDeGestos());
    tela.definirVista(1);
    PrefsMapa prefs;
    prefs.animacao = false;
    prefs.grade = grade;
    tela.definirPrefs(prefs);
    tela.aplicarCentro(QPointF(400, 200), 1.0);
}

QImage quadro(TelaMapa& tela)
{
    QImage img(tela.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    // Sem os filhos (minimapa, hint): só o quadro do mapa.
    tela.render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return img;
}

// O quadro de uma tela nova, já em repouso na vista dada.
QImage quadroEmRepouso(const Mapa& m, const Tema& tema, bool grade, const QPointF& deslocamento)
{
    TelaMapa tela;
    montar(tela, tema, grade);
    tela.definirMapa(m);
    tela.aplicarCentro(QPointF(400, 200) - deslocamento, 1.0);
    return quadro(tela);
}

// Mostra a tela e espera a pintura inicial acabar; depois, um quadro inteiro
// agora: dele em diante as decorações contam o quanto andam.
bool mostrarEmRepouso(TelaMapa& tela)
{
    tela.show();
    if (!QTest::qWaitForWindowExposed(&tela))
        return false;
    esperarSemPintura(&tela);
    tela.repaint();
    return true;
}

// Registra onde cada pintura da tela foi pedida.
class RegistroPintura : public QObject {
public:
    QList<QRect> retangulos;
    QList<QRegion> regioes;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            retangulos << static_cast<QPaintEvent*>(e)->rect();
            regioes << static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};

qint64 area(const QRegion& r)
{
    qint64 a = 0;
    for (const QRect& q : r)
        a += qint64(q.width()) * q.height();
    return a;
}

}

class TstTelaMapaGestos : public QObject {
    Q_OBJECT
private slots:
    void init() { isolarConfiguracoes(); }
    void arrastoDaVistaComoRepouso_data();
    void arrastoDaVistaComoRepouso();
    void arrastoNoMinimapaComoRepouso();
    void arrastoDeNosComoRepouso_data();
    void arrastoDeNosComoRepouso();
    void estadoNoMeioDoArrasto();
    void rodaVoltaNitidaAoParar();
    void rodaParaAsDecoracoes();
    void tiqueRepintaSoAsDecoracoes();
    void tiqueSujaSoAsCabecas_data();
    void tiqueSujaSoAsCabecas();
    void tiqueRepintaSoOQueAndou_data();
    void tiqueRepintaSoOQueAndou();
    void tiqueComoQuadroInteiro_data();
    void tiqueComoQuadroInteiro();
    void leituraIgualNaoRepinta_data();
    void leituraIgualNaoRepinta();
};

void TstTelaMapaGestos::arrastoDaVistaComoRepouso_data()
{
    QTest::addColumn<bool>("escuro");
    QTest::addColumn<bool>("grade");
    QTest::newRow("escuro") << true << false;
    QTest::newRow("claro com grade") << false << true;
}

// Arrastando a vista, as camadas deslizam e só as faixas descobertas são
// pintadas: cada quadro do arrasto é o de uma tela parada naquela vista, e
// o da soltura também.
void TstTelaMapaGestos::arrastoDaVistaComoRepouso()
{
    QFETCH(bool, escuro);
    QFETCH(bool, grade);
    const Tema tema = escuro ? Tema::escuroPadrao() : Tema::claro();
    TelaMapa tela;
    montar(tela, tema, grade);
    quadro(tela);
    const QPointF inicio(400, 200);
    pressionar(&tela, inicio, Qt::MiddleButton);
    QCOMPARE(quadro(tela), quadroEmRepouso(mapaDeGestos(), tema, grade, QPointF()));
    for (const QPointF passo : {QPointF(3, 0), QPointF(-40, 17), QPointF(-41, 19), QPointF(120, -60)}) {
        mover(&tela, inicio + passo, Qt::MiddleButton);
        QCOMPARE(tela.deslocamento(), QPointF(0, 0) + passo);
        QCOMPARE(quadro(tela), quadroEmRepouso(mapaDeGestos(), tema, grade, passo));
    }
    soltar(&tela, inicio + QPointF(120, -60), Qt::MiddleButton);
    QCOMPARE(quadro(tela), quadroEmRepouso(mapaDeGestos(), tema, grade, QPointF(120, -60)));
}

// Arrastando no minimapa, a vista anda por pixels inteiros e o quadro sai
// das camadas do pan: cada passo é o de uma tela parada naquela vista, e o
// da soltura também.
void TstTelaMapaGestos::arrastoNoMinimapaComoRepouso()
{
    const Tema tema = Tema::escuroPadrao();
    constexpr double ESCALA = 2.0;
    TelaMapa tela;
    montar(tela, tema, true);
    tela.aplicarCentro(QPointF(300, 150), ESCALA);
    quadro(tela);
    auto emRepouso = [&] {
        TelaMapa parada;
        montar(parada, tema, true);
        parada.aplicarCentro((QPointF(400, 200) - tela.deslocamento()) / ESCALA, ESCALA);
        return quadro(parada);
    };
    QPointF antes = tela.deslocamento();
    for (const QPointF alvo : {QPointF(310, 160), QPointF(330.3, 171.7), QPointF(290.1, 140.2), QPointF(350, 180)}) {
        tela.navegarPeloMinimapa(alvo);
        const QPointF passo = tela.deslocamento() - antes;
        QCOMPARE(passo, QPointF(std::round(passo.x()), std::round(passo.y())));
        QCOMPARE(quadro(tela), emRepouso());
        antes = tela.deslocamento();
    }
    tela.fimDoArrastoNoMinimapa();
    QCOMPARE(quadro(tela), emRepouso());
}

void TstTelaMapaGestos::arrastoDeNosComoRepouso_data()
{
    QTest::addColumn<QStringList>("selecao");
    QTest::addColumn<QString>("pego");
    QTest::newRow("um nó") << QStringList() << QStringLiteral("5");
    QTest::newRow("três selecionados") << QStringList{"5", "3", "6"} << QStringLiteral("3");
}

// Arrastando nós, eles e os enlaces presos a eles vão por cima das camadas
// feitas sem eles; o quadro fica perto do de repouso com os nós no lugar
// novo (só o antialiasing da pintura direta do que se move muda) e, soltos,
// exatamente igual.
void TstTelaMapaGestos::arrastoDeNosComoRepouso()
{
    QFETCH(QStringList, selecao);
    QFETCH(QString, pego);
    const Tema tema = Tema::escuroPadrao();
    TelaMapa tela;
    montar(tela, tema, false);
    tela.podeEditarMapa = true;
    if (!selecao.isEmpty())
        tela.definirSelecao(selecao);
    quadro(tela);
    const No* no = tela.mapa().no(pego);
    QVERIFY(no);
    const QPointF inicio = centroNo(*no) + tela.deslocamento();
    pressionar(&tela, inicio);
    const QPointF passo(37, 23);
    mover(&tela, inicio + QPointF(10, 5));
    mover(&tela, inicio + passo);
    const QImage noArrasto = quadro(tela);

    Mapa movido = mapaDeGestos();
    const QStringList moveis = selecao.isEmpty() ? QStringList{pego} : selecao;
    for (No& n : movido.nos)
        if (moveis.contains(n.chave)) {
            n.x += passo.x();
            n.y += passo.y();
        }
    TelaMapa esperada;
    montar(esperada, tema, false);
    esperada.definirMapa(movido);
    esperada.definirSelecao(tela.selecao());
    const QImage emRepouso = quadro(esperada);
    int diferentes = 0;
    for (int y = 0; y < emRepouso.height(); ++y)
        for (int x = 0; x < emRepouso.width(); ++x)
            if (emRepouso.pixel(x, y) != noArrasto.pixel(x, y))
                ++diferentes;
    QVERIFY2(diferentes < emRepouso.width() * emRepouso.height() / 100, qPrintable(QString::number(diferentes)));

    soltar(&tela, inicio + passo);
    QCOMPARE(quadro(tela), emRepouso);
}

// O estado muda no meio do arrasto (a leitura de 5 s chega): o enlace preso
// ao nó que anda troca de cor já no quadro seguinte, como o de repouso.
void TstTelaMapaGestos::estadoNoMeioDoArrasto()
{
    const Tema tema = Tema::escuroPadrao();
    const QHash<QString, Estado> online = {{"3", Estado{QStringLiteral("online")}},
                                           {"5", Estado{QStringLiteral("online")}}};
    QHash<QString, Estado> offline = online;
    offline["3"].status = QStringLiteral("offline");
    TelaMapa tela;
    montar(tela, tema, false);
    tela.aplicarEstado(online, {});
    tela.podeEditarMapa = true;
    const No* no = tela.mapa().no("5");
    QVERIFY(no);
    const QPointF inicio = centroNo(*no) + tela.deslocamento();
    const QPointF passo(-30, 40);
    pressionar(&tela, inicio);
    mover(&tela, inicio + QPointF(10, 5));
    mover(&tela, inicio + passo);
    const QImage antes = quadro(tela);
    tela.aplicarEstado(offline, {});
    const QImage depois = quadro(tela);

    Mapa movido = mapaDeGestos();
    for (No& n : movido.nos)
        if (n.chave == QLatin1String("5")) {
            n.x += passo.x();
            n.y += passo.y();
        }
    TelaMapa esperada;
    montar(esperada, tema, false);
    esperada.definirMapa(movido);
    esperada.aplicarEstado(offline, {});
    const QImage emRepouso = quadro(esperada);
    // Um ponto da linha 5-3, longe dos cartões.
    const No* a = esperada.mapa().no("5");
    const No* b = esperada.mapa().no("3");
    const QPoint meio = ((centroNo(*a) + centroNo(*b)) / 2 + esperada.deslocamento()).toPoint();
    QVERIFY(antes.pixel(meio) != emRepouso.pixel(meio));
    QCOMPARE(depois.pixel(meio), emRepouso.pixel(meio));
    soltar(&tela, inicio + passo);
}

// Girando a roda, o quadro sai das camadas em escala; quando a roda para, a
// tela se repinta sozinha e fica como a de uma tela parada na escala nova.
void TstTelaMapaGestos::rodaVoltaNitidaAoParar()
{
    TelaMapa tela;
    montar(tela, Tema::escuroPadrao(), false);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    const QPointF meio(400, 200);
    for (int i = 0; i < 3; ++i) {
        QWheelEvent e(meio, tela.mapToGlobal(meio), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&tela, &e);
        quadro(tela);
    }
    const double escala = tela.escala();
    QVERIFY(escala > 1.3);
    // Parada a roda, a tela se repinta por conta própria.
    QCoreApplication::processEvents();
    ContadorPintura contador;
    tela.installEventFilter(&contador);
    QTRY_VERIFY(contador.n > 0);
    tela.removeEventFilter(&contador);
    QTest::qWait(200);

    TelaMapa parada;
    montar(parada, Tema::escuroPadrao(), false);
    parada.aplicarCentro((meio - tela.deslocamento()) / escala, escala);
    QCOMPARE(parada.escala(), escala);
    QCOMPARE(quadro(tela), quadro(parada));
}

// Girando a roda com a animação ligada, o quadro é o primeiro da roda posto
// em escala: o relógio anda e ele não muda. Em repouso as decorações andam.
void TstTelaMapaGestos::rodaParaAsDecoracoes()
{
    TelaMapa tela;
    montar(tela, Tema::escuroPadrao(), false);
    PrefsMapa prefs;
    prefs.animacao = true;
    prefs.grade = false;
    tela.definirPrefs(prefs);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    const QImage antes = quadro(tela);
    QTest::qSleep(80);
    QVERIFY(quadro(tela) != antes);

    const QPointF meio(400, 200);
    QWheelEvent e(meio, tela.mapToGlobal(meio), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&tela, &e);
    const QImage girando = quadro(tela);
    QTest::qSleep(80);
    QCOMPARE(quadro(tela), girando);
    QCoreApplication::sendEvent(&tela, &e);
    const QImage maisPerto = quadro(tela);
    QVERIFY(maisPerto != girando);
    QTest::qSleep(80);
    QCOMPARE(quadro(tela), maisPerto);
}

// Com a animação ligada e parada no resto, o tique repinta só a caixa das
// decorações animadas, nunca a tela inteira.
void TstTelaMapaGestos::tiqueRepintaSoAsDecoracoes()
{
    Mapa m;
    m.redes = {rede(1, QStringLiteral("Matriz"))};
    m.nos = {dispositivo("1", 1, 0, 0), dispositivo("2", 1, 300, 0), dispositivo("3", 1, 0, 300),
             dispositivo("4", 1, 600, 300)};
    m.enlaces = {enlace(1, "1", "2", QStringLiteral("FIBRA")), enlace(2, "3", "4", QStringLiteral("VPN"))};
    TelaMapa tela;
    PrefsMapa prefs;
    prefs.animacao = true;
    montarTela(tela, m, QSize(800, 400), prefs);
    tela.aplicarCentro(QPointF(400, 200), 1.0);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    esperarSemPintura(&tela);
    RegistroPintura registro;
    tela.installEventFilter(&registro);
    QTest::qWait(250);
    tela.removeEventFilter(&registro);
    QVERIFY2(registro.retangulos.size() >= 3, qPrintable(QString::number(registro.retangulos.size())));
    // A fibra vai de (75, 27) a (375, 27) no mapa; na tela, deslocada pela vista.
    const QRectF fibra = QRectF(QPointF(75, 27), QPointF(375, 27)) .adjusted(-40, -40, 40, 40)
                             .translated(tela.deslocamento());
    for (const QRect& r : std::as_const(registro.retangulos))
        QVERIFY2(fibra.contains(r), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width())
                                                   .arg(r.height())));
}

// Num enlace longo, a corrente do cabo e os pulsos da fibra andam por
// partes: o tique suja só onde as cabeças estavam e por onde vão passar, não
// a caixa do enlace inteiro.
void TstTelaMapaGestos::tiqueSujaSoAsCabecas_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::newRow("cabo") << QStringLiteral("CABO");
    QTest::newRow("cabo de 100M") << QStringLiteral("CABO_100M");
    QTest::newRow("fibra") << QStringLiteral("FIBRA");
}

void TstTelaMapaGestos::tiqueSujaSoAsCabecas()
{
    QFETCH(QString, tipo);
    Mapa m;
    m.redes = {rede(1, QStringLiteral("Matriz"))};
    m.nos = {dispositivo("1", 1, 0, 0), dispositivo("2", 1, 700, 330)};
    m.enlaces = {enlace(1, "1", "2", tipo)};
    TelaMapa tela;
    PrefsMapa prefs;
    prefs.animacao = true;
    montarTela(tela, m, QSize(900, 460), prefs);
    tela.aplicarCentro(QPointF(425, 190), 1.0);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    tela.repaint();
    RegistroPintura registro;
    tela.installEventFilter(&registro);
    QTest::qWait(300);
    tela.removeEventFilter(&registro);
    QVERIFY2(registro.regioes.size() >= 3, qPrintable(QString::number(registro.regioes.size())));
    // A caixa do enlace na tela: de centro a centro, uns 700 x 330.
    const qint64 caixa = 700LL * 330;
    for (const QRegion& r : std::as_const(registro.regioes))
        QVERIFY2(area(r) < caixa / 4, qPrintable(QStringLiteral("%1 de %2").arg(area(r)).arg(caixa)));
}

// Um quadro de tique só sai quando a decoração mudaria: os pulsos lentos de
// uma fibra curta e afastada esperam andar um pixel; os rápidos e a corrente
// do cabo (que cintila) saem a cada tique.
void TstTelaMapaGestos::tiqueRepintaSoOQueAndou_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<double>("distancia");
    QTest::addColumn<double>("escala");
    // ms até andar um pixel; 0 quando muda a todo tique.
    QTest::addColumn<double>("msPorPixel");
    // Com velocidade 0 o pulso cruza o enlace em 3 s.
    QTest::newRow("fibra lenta") << QStringLiteral("FIBRA") << 80.0 << 0.2 << 3000.0 / (80 * 0.2);
    QTest::newRow("fibra rápida") << QStringLiteral("FIBRA") << 300.0 << 1.0 << 0.0;
    QTest::newRow("cabo afastado") << QStringLiteral("CABO") << 80.0 << 0.2 << 0.0;
}

void TstTelaMapaGestos::tiqueRepintaSoOQueAndou()
{
    QFETCH(QString, tipo);
    QFETCH(double, distancia);
    QFETCH(double, escala);
    QFETCH(double, msPorPixel);
    Mapa m;
    m.redes = {rede(1, QStringLiteral("Matriz"))};
    m.nos = {dispositivo("1", 1, 0, 0), dispositivo("2", 1, 0, distancia)};
    m.enlaces = {enlace(1, "1", "2", tipo)};
    TelaMapa tela;
    PrefsMapa prefs;
    prefs.animacao = true;
    prefs.velocidade = 0;
    montarTela(tela, m, QSize(800, 400), prefs);
    tela.aplicarCentro(QPointF(75, 27 + distancia / 2), escala);
    QVERIFY(mostrarEmRepouso(tela));
    RegistroPintura registro;
    tela.installEventFilter(&registro);
    QElapsedTimer decorrido;
    decorrido.start();
    QTest::qWait(250);
    tela.removeEventFilter(&registro);
    const qsizetype quadros = registro.retangulos.size();
    if (msPorPixel > 0) {
        // Cada quadro pede um pixel andado desde o anterior.
        const auto teto = static_cast<qsizetype>(double(decorrido.elapsed()) / msPorPixel);
        QVERIFY2(quadros <= teto, qPrintable(QStringLiteral("%1 quadros, teto %2").arg(quadros).arg(teto)));
    } else {
        QVERIFY2(quadros >= 3, qPrintable(QString::number(quadros)));
    }
}

void TstTelaMapaGestos::tiqueComoQuadroInteiro_data()
{
    QTest::addColumn<double>("escala");
    QTest::addColumn<bool>("escuro");
    QTest::addColumn<QSize>("tamanho");
    QTest::newRow("escuro") << 1.0 << true << QSize(800, 400);
    QTest::newRow("claro de perto") << 1.7 << false << QSize(800, 400);
    QTest::newRow("escuro bem de perto") << 2.3 << true << QSize(800, 400);
    QTest::newRow("claro afastado") << 0.3 << false << QSize(800, 400);
    // Numa tela grande as decorações ficam numa área pequena dela: o quadro
    // do tique sai das camadas cortadas nessa área.
    QTest::newRow("escuro, tela grande") << 1.0 << true << QSize(1800, 1000);
    QTest::newRow("claro, tela grande afastado") << 0.6 << false << QSize(1800, 1000);
}

// O tique repinta só as caixas do que anda, e o quadro na tela depois de
// vários tiques é o mesmo, pixel a pixel, de pintar a tela inteira naquele
// instante: cabos retos e inclinados, a fibra rápida, o rádio, enlaces que
// se cruzam e um rótulo de tráfego por cima.
void TstTelaMapaGestos::tiqueComoQuadroInteiro()
{
    QFETCH(double, escala);
    QFETCH(bool, escuro);
    QFETCH(QSize, tamanho);
    Mapa m = mapaDeGestos();
    m.nos.append(dispositivo("7", 1, 560, 330));
    m.enlaces.append(enlace(6, "3", "7", QStringLiteral("CABO_100M")));
    m.enlaces.append(enlace(7, "4", "2", QStringLiteral("CABO")));
    TelaMapa tela;
    tela.definirTema(escuro ? Tema::escuroPadrao() : Tema::claro());
    PrefsMapa prefs;
    prefs.animacao = true;
    prefs.velocidade = 100;
    montarTela(tela, m, tamanho, prefs);
    tela.aplicarCentro(QPointF(400, 200), escala);
    tela.definirMinimapaVisivel(false);
    double t = 1000;
    tela.fixarRelogioAnimacao(t);
    QVERIFY(mostrarEmRepouso(tela));
    RegistroPintura registro;
    tela.installEventFilter(&registro);
    // Passos de um tique, um deles maior (a máquina atrasou um quadro).
    for (const double passo : {16.0, 16.0, 17.0, 45.0, 16.0, 16.0, 16.0}) {
        t += passo;
        tela.fixarRelogioAnimacao(t);
        const qsizetype antes = registro.regioes.size();
        QTRY_VERIFY_WITH_TIMEOUT(registro.regioes.size() > antes, 2000);
    }
    tela.removeEventFilter(&registro);
    // Os tiques sujaram só pedaços da tela.
    for (const QRegion& r : std::as_const(registro.regioes))
        QVERIFY2(area(r) < qint64(tela.width()) * tela.height() / 4, qPrintable(QString::number(area(r))));
    const QImage naTela = tela.screen()->grabWindow(tela.winId()).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(naTela, quadro(tela));
}

// A consulta de estado chega a cada poucos segundos; repetindo a anterior,
// nada na tela muda e o quadro (com as camadas refeitas) não sai.
void TstTelaMapaGestos::leituraIgualNaoRepinta_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<double>("entrada");
    QTest::addColumn<bool>("comEnlace");
    QTest::addColumn<bool>("repinta");
    QTest::newRow("igual") << QStringLiteral("UP") << 2e6 << true << false;
    QTest::newRow("status mudou") << QStringLiteral("DOWN") << 2e6 << true << true;
    QTest::newRow("tráfego mudou") << QStringLiteral("UP") << 3e6 << true << true;
    QTest::newRow("enlace sem leitura") << QStringLiteral("UP") << 2e6 << false << true;
}

void TstTelaMapaGestos::leituraIgualNaoRepinta()
{
    QFETCH(QString, status);
    QFETCH(double, entrada);
    QFETCH(bool, comEnlace);
    QFETCH(bool, repinta);
    Mapa m;
    m.redes = {rede(1, QStringLiteral("Matriz"))};
    m.nos = {dispositivo("1", 1, 0, 0), dispositivo("2", 1, 300, 0)};
    Enlace e = enlace(1, "1", "2", QStringLiteral("FIBRA"));
    e.monitorar = true;
    m.enlaces = {e};
    TelaMapa tela;
    PrefsMapa prefs;
    prefs.animacao = false;
    montarTela(tela, m, QSize(600, 300), prefs);
    auto leitura = [](const QString& st) {
        Estado x;
        x.status = st;
        x.latencia = 3;
        x.idade_seg = 4;
        return QHash<QString, Estado>{{QStringLiteral("1"), x}, {QStringLiteral("2"), x}};
    };
    auto trafego = [&](double rx) {
        Enlace t = e;
        t.entrada_bps = rx;
        t.saida_bps = 1e6;
        t.idade_seg = 4;
        return QHash<int, Enlace>{{1, t}};
    };
    tela.aplicarEstado(leitura(QStringLiteral("UP")), trafego(2e6));
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    esperarSemPintura(&tela);
    RegistroPintura registro;
    tela.installEventFilter(&registro);
    tela.aplicarEstado(leitura(status), comEnlace ? trafego(entrada) : QHash<int, Enlace>());
    QTest::qWait(100);
    tela.removeEventFilter(&registro);
    QCOMPARE(!registro.retangulos.isEmpty(), repinta);
}

QTEST_MAIN(TstTelaMapaGestos)
#include "tst_telamapa_gestos.moc"
