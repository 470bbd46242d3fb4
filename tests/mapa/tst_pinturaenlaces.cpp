#include <QImage>
#include <QPainter>
#include <QtTest>

#include <functional>
#include <utility>

#include "diferencaimagens.h"
#include "fixturatelamapa.h"
#include "mapa/desenhoenlace.h"
#include "mapa/telamapa.h"

using namespace zarn;
using namespace fixtura;

namespace {

using Desenho = std::function<void(QPainter&, const Cobertura*)>;

NivelAnim nivel(double intensidade, double velocidade)
{
    return {intensidade, velocidade, true};
}

// Dois cartões opacos nas pontas de um enlace horizontal, com uma fresta entre eles.
const QRectF CARTAO_A(20.3, 10.2, 300, 60.5);
const QRectF CARTAO_B(330.6, 10.2, 300, 60.5);

// A decoração e depois os cartões por cima, como no quadro do mapa.
QImage cena(const Desenho& desenho, const QTransform& t, bool comCobertura,
           const QList<QRectF>& cartoes = {CARTAO_A, CARTAO_B})
{
    QImage img(700, 90, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(15, 23, 42));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(t);
    Cobertura c;
    for (const QRectF& r : cartoes)
        c.opacos.append(r);
    desenho(p, comCobertura ? &c : nullptr);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(22, 163, 74));
    for (const QRectF& r : cartoes)
        p.drawRect(r);
    p.end();
    return img;
}

// O mesmo desenho duas vezes sobre o fundo: com a transformação dada, que
// deixa o caminho direto aos pixels, e com uma escala vertical um nada
// diferente, que obriga o pintor. Devolve (direto, pintor).
std::pair<QImage, QImage> diretoEPintor(const QSize& tamanho, double razao, const QColor& fundo,
                                        const QTransform& t, const std::function<void(QPainter&)>& desenho)
{
    auto pintar = [&](const QTransform& extra) {
        QImage img((QSizeF(tamanho) * razao).toSize(), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(razao);
        img.fill(fundo);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(t * extra);
        desenho(p);
        return img;
    };
    return {pintar(QTransform()), pintar(QTransform::fromScale(1, 1 + 1e-7))};
}

// Os dois quadros diferem só no antialiasing: no máximo 'maior' níveis num
// pixel de borda e quase nada na média; 'aparece' diz se há desenho.
void conferirComoPintor(const std::pair<QImage, QImage>& quadros, const QColor& fundo, bool aparece, int maior,
                        double media)
{
    const auto& [direto, pintor] = quadros;
    QImage vazio(direto.size(), QImage::Format_ARGB32_Premultiplied);
    vazio.fill(fundo);
    QCOMPARE(diferencaMaxima(direto, vazio) > 40, aparece);
    const int d = diferencaMaxima(direto, pintor);
    const double m = diferencaMedia(direto, pintor, qRgb(0, 0, 0));
    QVERIFY2(d <= maior, qPrintable(QString::number(d)));
    QVERIFY2(m <= media, qPrintable(QString::number(m)));
}

// Uma tela 800x400 no tema escuro, com a rede 1 do mapa animada e a vista
// em escala 1 com o canto em (0, 0).
void montarTelaAnimada(TelaMapa& tela, const Mapa& m, int intensidade, int velocidade)
{
    tela.resize(800, 400);
    tela.definirTema(Tema::escuroPadrao());
    tela.definirMapa(m);
    tela.definirVista(1);
    PrefsMapa prefs;
    prefs.animacao = true;
    prefs.intensidade = intensidade;
    prefs.velocidade = velocidade;
    tela.definirPrefs(prefs);
    tela.aplicarCentro(QPointF(400, 200), 1.0);
}

}

Q_DECLARE_METATYPE(Desenho)

class TstPinturaEnlaces : public QObject {
    Q_OBJECT
private slots:
    void init() { isolarConfiguracoes(); }
    void coberturaNaoMudaOQuadro_data();
    void coberturaNaoMudaOQuadro();
    void cartaoEstreitoNaoEscondeATraco();
    void luzesProntasComoGradiente_data();
    void luzesProntasComoGradiente();
    void tracosDiretosComoPintor_data();
    void tracosDiretosComoPintor();
    void tracosRetosComoPintor_data();
    void tracosRetosComoPintor();
    void decoracoesRespeitamARegiaoPedida();
    void decoracoesFicamSobONoEOEnlaceSeguinte();
    void quadroDepoisDeMoverAVista_data();
    void quadroDepoisDeMoverAVista();
};

void TstPinturaEnlaces::coberturaNaoMudaOQuadro_data()
{
    QTest::addColumn<Desenho>("desenho");
    QTest::addColumn<QTransform>("transformacao");
    const QPointF a(120.5, 40.5);
    const QPointF b(540.5, 40.5);
    GeoPtp geo;
    geo.valida = true;
    geo.direcao = QPointF(1, 0);
    geo.inicio = QPointF(290.5, 40.5);
    geo.fim = QPointF(370.5, 40.5);
    geo.vao = 80;
    const QTransform reduzida = QTransform::fromTranslate(31.25, 5.5).scale(0.9, 0.9);
    for (double fase : {0.0, 170.0, 733.0, 1290.0, 2201.0}) {
        QTest::addRow("pulsos %g", fase) << Desenho([=](QPainter& p, const Cobertura* c) {
            desenharPulsosFibra(p, a, b, Qt::red, nivel(100, 40), fase, c);
        }) << QTransform();
        QTest::addRow("corrente %g", fase) << Desenho([=](QPainter& p, const Cobertura* c) {
            desenharCorrenteCabo(p, a, b, Qt::red, 5, nivel(80, 30), fase, c);
        }) << QTransform();
        QTest::addRow("corrente reduzida %g", fase) << Desenho([=](QPainter& p, const Cobertura* c) {
            desenharCorrenteCabo(p, a, b, Qt::red, 2, nivel(30, 90), fase, c);
        }) << reduzida;
        QTest::addRow("ondas %g", fase) << Desenho([=](QPainter& p, const Cobertura* c) {
            desenharOndasRadio(p, geo, Qt::red, nivel(100, 20), fase, c);
        }) << reduzida;
    }
    QTest::addRow("luzes") << Desenho([=](QPainter& p, const Cobertura* c) { desenharLuzesFibra(p, a, b, c); })
                           << reduzida;
}

// O que a cobertura poupa fica inteiro sob os cartões: o quadro sai igual,
// pixel a pixel, ao de pintar tudo.
void TstPinturaEnlaces::coberturaNaoMudaOQuadro()
{
    QFETCH(Desenho, desenho);
    QFETCH(QTransform, transformacao);
    const QImage tudo = cena(desenho, transformacao, false);
    const QImage poupado = cena(desenho, transformacao, true);
    QCOMPARE(diferencaMaxima(tudo, poupado), 0);
}

// Um cartão mais estreito que o traço não esconde as pontas dele: a caneta
// sai pelos lados do cartão e o quadro tem de sair igual ao de pintar tudo.
void TstPinturaEnlaces::cartaoEstreitoNaoEscondeATraco()
{
    const QPointF a(120.5, 40.5);
    const QPointF b(540.5, 40.5);
    // Afastado, os pontos do zigue-zague ficam a menos de um pixel um do
    // outro e o cartão tem 2 pixels de largura, menos que a folga da caneta.
    const QList<QRectF> estreitos{QRectF(115.5, 10.5, 10, 60), QRectF(535.5, 10.5, 10, 60)};
    const QTransform afastado = QTransform::fromTranslate(3.3, 1.7).scale(0.2, 0.2);
    for (double fase = 0; fase < 1600; fase += 23) {
        const Desenho desenho = [=](QPainter& p, const Cobertura* c) {
            desenharCorrenteCabo(p, a, b, Qt::red, 5, nivel(100, 30), fase, c);
        };
        const QImage tudo = cena(desenho, afastado, false, estreitos);
        const QImage poupado = cena(desenho, afastado, true, estreitos);
        QVERIFY2(diferencaMaxima(tudo, poupado) == 0, qPrintable(QStringLiteral("fase %1").arg(fase)));
    }
}

// Os pontos de luz saem de imagens prontas quando o pintor só escala e
// desloca; com qualquer outra transformação, do gradiente. Os dois quadros
// diferem só no antialiasing.
void TstPinturaEnlaces::luzesProntasComoGradiente_data()
{
    QTest::addColumn<double>("razao");
    QTest::newRow("1 pixel por unidade") << 1.0;
    QTest::newRow("tela densa") << 2.0;
}

void TstPinturaEnlaces::luzesProntasComoGradiente()
{
    QFETCH(double, razao);
    const auto quadros = diretoEPintor(QSize(700, 60), razao, Qt::black, QTransform(), [](QPainter& p) {
        desenharPulsosFibra(p, QPointF(40.3, 30.7), QPointF(640.1, 31.9), QColor(255, 60, 0), nivel(100, 50), 321);
        desenharCorrenteCabo(p, QPointF(40.3, 30.7), QPointF(640.1, 31.9), Qt::red, 4, nivel(100, 50), 321);
    });
    // Bordas até um oitavo de pixel ao lado (o pulso inteiro, um quarto de
    // pixel) e os traços da corrente, que vão direto aos pixels, mudam alguns
    // pixels de borda; na média, quase nada. O brilho do rastro (quatro
    // traços da mesma cor) sai numa mistura só e arredonda uma vez, não
    // quatro: um nível aqui e ali em toda a área dele.
    conferirComoPintor(quadros, Qt::black, true, 72, 1.1);
}

// Com o pintor só escalando e deslocando, os traços da corrente (rastro,
// zigue-zague, garfos) vão direto aos pixels; com qualquer outra
// transformação, pelo pintor. Os dois quadros diferem só no antialiasing.
void TstPinturaEnlaces::tracosDiretosComoPintor_data()
{
    QTest::addColumn<double>("escala");
    QTest::addColumn<double>("intensidade");
    QTest::addColumn<double>("fase");
    QTest::newRow("afastado") << 0.2 << 50.0 << 700.0;
    QTest::newRow("perto, fraca") << 1.0 << 10.0 << 1290.0;
    QTest::newRow("perto, forte") << 1.0 << 100.0 << 321.0;
    QTest::newRow("bem perto") << 2.5 << 60.0 << 2201.0;
}

void TstPinturaEnlaces::tracosDiretosComoPintor()
{
    QFETCH(double, escala);
    QFETCH(double, intensidade);
    QFETCH(double, fase);
    const QColor fundo(15, 23, 42);
    const auto quadros = diretoEPintor(QSize(700, 200), 1, fundo, QTransform::fromTranslate(13.3, 7.6).scale(escala, escala),
                                       [&](QPainter& p) {
                                           const QPointF a(40.3 / escala, 30.7 / escala);
                                           const QPointF b(640.1 / escala, 151.9 / escala);
                                           desenharCorrenteCabo(p, a, b, Qt::red, 4, nivel(intensidade, 50), fase);
                                           desenharCorrenteCabo(p, a, b, Qt::red, 4, nivel(intensidade, 50), fase + 517);
                                       });
    // Só pixels de borda mudam, e poucos: as junções do traço fino branco
    // saem redondas onde o pintor as chanfra.
    conferirComoPintor(quadros, fundo, true, 80, 1.5);
}

// Os traços fixos dos enlaces (o brilho da fibra com a linha branca, aqui)
// também vão direto aos pixels quando o pintor só escala e desloca.
void TstPinturaEnlaces::tracosRetosComoPintor_data()
{
    QTest::addColumn<double>("escala");
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<bool>("aparece");
    QTest::newRow("afastado, diagonal") << 0.2 << QPointF(40.3, 30.7) << QPointF(640.1, 181.9) << true;
    QTest::newRow("perto, quase vertical") << 1.0 << QPointF(300.4, 10.2) << QPointF(310.9, 190.6) << true;
    QTest::newRow("perto, horizontal") << 1.0 << QPointF(20.5, 100.5) << QPointF(480.5, 100.5) << true;
    QTest::newRow("bem perto, curto") << 3.0 << QPointF(100.25, 60.75) << QPointF(140.75, 80.25) << true;
    // Comprimento zero: o pintor não mostra nada, e o caminho direto também não.
    QTest::newRow("ponto") << 1.0 << QPointF(200.3, 100.6) << QPointF(200.3, 100.6) << false;
}

void TstPinturaEnlaces::tracosRetosComoPintor()
{
    QFETCH(double, escala);
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(bool, aparece);
    const QColor fundo(15, 23, 42);
    const auto quadros = diretoEPintor(QSize(700, 200), 1, fundo, QTransform::fromTranslate(3.3, 1.6).scale(escala, escala),
                                       [&](QPainter& p) {
                                           TracoReto tracos[5];
                                           int n = tracosBrilhantes(QColor(244, 114, 182), 3.5, 12, 1.0, tracos);
                                           tracos[n++] = {1.4, QColor(255, 255, 255, 235)};
                                           desenharTracosRetos(p, a / escala, b / escala, tracos, n);
                                       });
    // Linhas finas na diagonal mudam mais alguns pixels de borda.
    conferirComoPintor(quadros, fundo, aparece, 64, 1.5);
}

// A vista pinta direto nos pixels só dentro da região pedida: o que fica
// fora dela continua como estava.
void TstPinturaEnlaces::decoracoesRespeitamARegiaoPedida()
{
    Mapa m;
    m.nos = {dispositivo("1", 1, 0, 200), dispositivo("2", 1, 700, 200), dispositivo("3", 1, 0, 0),
             dispositivo("4", 1, 700, 40)};
    m.enlaces = {enlace(1, "1", "2", QStringLiteral("CABO")), enlace(2, "3", "4", QStringLiteral("FIBRA"))};
    TelaMapa tela;
    montarTelaAnimada(tela, m, 100, 50);

    const QColor magenta(255, 0, 255);
    QRegion regiao(QRect(200, 0, 150, 400));
    regiao += QRect(500, 0, 100, 400);
    for (int k = 0; k < 12; ++k) {
        QImage img(800, 400, QImage::Format_ARGB32_Premultiplied);
        img.fill(magenta);
        // O canto da região vai para o mesmo ponto da imagem: pixels coincidem.
        tela.render(&img, regiao.boundingRect().topLeft(), regiao);
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); ++x) {
                const bool dentro = regiao.contains(QPoint(x, y));
                if (!dentro && img.pixelColor(x, y) != magenta)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) fora da região foi pintado").arg(x).arg(y)));
            }
        QTest::qWait(53);
    }
}

// Na tela, as decorações animadas continuam debaixo do que vem depois delas
// na ordem do quadro: um enlace seguinte que cruza a fibra e um nó por cima.
void TstPinturaEnlaces::decoracoesFicamSobONoEOEnlaceSeguinte()
{
    Mapa m;
    // Fibra horizontal na altura 227 (centros a 27 do topo), de x 75 a 775.
    m.nos = {dispositivo("1", 1, 0, 200), dispositivo("2", 1, 700, 200), dispositivo("3", 1, 300, 0),
             dispositivo("4", 1, 300, 320), dispositivo("5", 1, 450, 190)};
    Enlace fibra = enlace(1, "1", "2", QStringLiteral("FIBRA"));
    // Vertical em x 375, depois da fibra na lista: a linha fica por cima.
    Enlace cruza = enlace(2, "3", "4", QStringLiteral("VPN"));
    cruza.tipo = QStringLiteral("OUTRO");
    cruza.cor = QColor("#00ff00");
    m.enlaces = {fibra, cruza};
    TelaMapa tela;
    montarTelaAnimada(tela, m, 100, 100);
    QCOMPARE(tela.deslocamento(), QPointF(0, 0));

    const QPoint cruzamento(375, 227);
    const QPoint sobONo(575, 236); // dentro do cartão do nó 5, longe do texto e do ponto branco
    const QPoint naFibra(200, 227);
    QSet<QRgb> vistos;
    for (int k = 0; k < 24; ++k) {
        const QImage img = tela.grab().toImage();
        QCOMPARE(img.pixelColor(cruzamento).rgb(), QColor("#00ff00").rgb());
        QCOMPARE(img.pixelColor(sobONo).rgb(), Tema::escuroPadrao().semEstado.rgb());
        vistos.insert(img.pixel(naFibra));
        QTest::qWait(37);
    }
    // Os pulsos passaram pela fibra enquanto isso.
    QVERIFY2(vistos.size() > 1, qPrintable(QString::number(vistos.size())));
}

void TstPinturaEnlaces::quadroDepoisDeMoverAVista_data()
{
    QTest::addColumn<int>("formato");
    QTest::newRow("escrita direta") << int(QImage::Format_ARGB32_Premultiplied);
    // Sem pré-multiplicar não dá para escrever direto: as camadas voltam
    // inteiras e vão pelo pintor.
    QTest::newRow("pelo pintor") << int(QImage::Format_ARGB32);
}

// Depois de mover a vista (aqui, um número inteiro de pixels), o quadro é o
// de uma tela que começou já na vista nova: nada do que ficou pronto na vista
// anterior (cartões, camadas) fica para trás no lugar velho.
void TstPinturaEnlaces::quadroDepoisDeMoverAVista()
{
    QFETCH(int, formato);
    Mapa m;
    m.nos = {dispositivo("1", 1, 0, 200), dispositivo("2", 1, 700, 200), dispositivo("3", 1, 300, 0),
             dispositivo("4", 1, 300, 320)};
    Enlace cruza = enlace(2, "3", "4", QStringLiteral("VPN"));
    cruza.tipo = QStringLiteral("OUTRO");
    m.enlaces = {enlace(1, "1", "2", QStringLiteral("FIBRA")), cruza};
    // Sem animação, para os quadros não mudarem com o relógio.
    auto montar = [&](TelaMapa& tela, const QPointF& centro) {
        montarTelaAnimada(tela, m, 50, 50);
        PrefsMapa parado;
        parado.animacao = false;
        tela.definirPrefs(parado);
        tela.aplicarCentro(centro, 1.0);
    };
    auto quadro = [formato](TelaMapa& tela) {
        QImage img(800, 400, static_cast<QImage::Format>(formato));
        img.fill(Qt::black);
        tela.render(&img);
        return img;
    };
    TelaMapa movida;
    montar(movida, QPointF(400, 200));
    const QImage antes = quadro(movida);
    QCOMPARE(quadro(movida), antes);
    movida.aplicarCentro(QPointF(470, 150), 1.0);
    const QImage depois = quadro(movida);
    QVERIFY(depois != antes);

    TelaMapa nova;
    montar(nova, QPointF(470, 150));
    QCOMPARE(depois, quadro(nova));
}

QTEST_MAIN(TstPinturaEnlaces)
#include "tst_pinturaenlaces.moc"
