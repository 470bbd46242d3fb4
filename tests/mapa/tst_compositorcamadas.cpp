#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include "mapa/compositorcamadas.h"
#include "mapa/escritadireta.h"

using namespace zarn;

namespace {

using Camada = CompositorCamadas::Camada;
using Posta = CompositorCamadas::Recorte::Posta;

const QSize TELA(320, 200);

// Um quadro anterior qualquer: o que a primeira camada cobre some.
QImage quadroVelho()
{
    QImage img(TELA, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator r(7);
    for (int y = 0; y < img.height(); ++y) {
        auto* f = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            f[x] = 0xff000000u | r.bounded(0x1000000u);
    }
    return img;
}

// O fundo (opaco, ou translúcido com 'alfa' < 255), com linhas finas por cima.
void desenharFundo(QPainter& q, int alfa)
{
    q.fillRect(QRectF(0, 0, TELA.width(), TELA.height()), QColor(15, 23, 42, alfa));
    q.setPen(QPen(QColor(51, 65, 85), 1));
    for (double x = 3.5; x < TELA.width(); x += 24)
        q.drawLine(QPointF(x, 0), QPointF(x, TELA.height()));
}

// Por cima das decorações: um cartão opaco de bordas suaves e um rótulo translúcido.
void desenharCima(QPainter& q)
{
    q.setPen(Qt::NoPen);
    q.setBrush(QColor(22, 163, 74));
    q.drawRoundedRect(QRectF(60.3, 40.6, 90.4, 50.2), 9, 9);
    q.setBrush(QColor(15, 23, 42, 217));
    q.drawRoundedRect(QRectF(130.5, 80.5, 70, 34), 7, 7);
}

// O que anda entre as camadas.
void desenharDecoracao(QPainter& q)
{
    q.setPen(QPen(QColor(125, 211, 252, 160), 6, Qt::SolidLine, Qt::RoundCap));
    q.drawLine(QPointF(20.2, 150.7), QPointF(240.6, 30.1));
}

struct Camadas {
    CompositorCamadas compositor;
    Camada fundo;
    Camada cima;
};

// As duas camadas prontas num quadro do tamanho da tela.
bool preparar(Camadas& c, int alfaFundo)
{
    QImage img(TELA, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tela(0, 0, TELA.width(), TELA.height());
    const bool cima = c.compositor.prepararCamada(p, c.cima, 1, tela, desenharCima);
    const bool fundo = c.compositor.prepararCamada(
        p, c.fundo, 2, tela, [alfaFundo](QPainter& q) { desenharFundo(q, alfaFundo); }, -1, &c.cima);
    return cima && fundo;
}

// O quadro sobre 'velho', só na região: as camadas inteiras ou o recorte.
QImage quadro(Camadas& c, const QRegion& regiao, CompositorCamadas::Recorte* recorte)
{
    QImage img = quadroVelho();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const EscritaDireta escrita(p, &img, regiao);
    if (!escrita.valida())
        return QImage();
    if (recorte)
        recorte->por(escrita, 0);
    else
        CompositorCamadas::porCamada(p, c.fundo, escrita, &c.cima, c.cima.origem);
    p.setClipRegion(regiao);
    desenharDecoracao(p);
    p.setClipping(false);
    if (recorte)
        recorte->por(escrita, 1);
    else
        CompositorCamadas::porCamada(p, c.cima, escrita, nullptr, QPoint());
    p.end();
    return img;
}

}

class TstCompositorCamadas : public QObject {
    Q_OBJECT
private slots:
    void recorteComoCamadasInteiras_data();
    void recorteComoCamadasInteiras();
    void recorteSoNoQueCabe();
    void recorteSegueAGeracao();
    void prontoDaReservaComoNovo_data();
    void prontoDaReservaComoNovo();
    void reservaTemTeto();
};

void TstCompositorCamadas::recorteComoCamadasInteiras_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRegion>("regiao");
    QTest::newRow("um retângulo") << QRect(40, 20, 200, 140) << QRegion(50, 30, 80, 60);
    QRegion varios(QRect(41, 21, 30, 30));
    varios += QRect(100, 70, 120, 50);
    varios += QRect(60, 130, 20, 25);
    QTest::newRow("vários, sobre o cartão e o rótulo") << QRect(40, 20, 200, 140) << varios;
    QTest::newRow("a área inteira") << QRect(40, 20, 200, 140) << QRegion(40, 20, 200, 140);
}

// O quadro posto do recorte é o mesmo, pixel a pixel, de pôr as camadas
// inteiras, com o que anda pintado entre elas.
void TstCompositorCamadas::recorteComoCamadasInteiras()
{
    QFETCH(QRect, area);
    QFETCH(QRegion, regiao);
    Camadas c;
    QVERIFY(preparar(c, 255));
    CompositorCamadas::Recorte recorte;
    QVERIFY(recorte.preparar(area, {Posta{&c.fundo, c.fundo.origem}, Posta{&c.cima, c.cima.origem}}, &c.cima, c.cima.origem));
    const QImage esperado = quadro(c, regiao, nullptr);
    QVERIFY(!esperado.isNull());
    QCOMPARE(quadro(c, regiao, &recorte), esperado);
}

// Fora da área não serve; e um fundo translúcido, que na tela cairia sobre o
// quadro anterior, não vira recorte (só sob o opaco de cima daria o mesmo).
void TstCompositorCamadas::recorteSoNoQueCabe()
{
    Camadas c;
    QVERIFY(preparar(c, 255));
    CompositorCamadas::Recorte recorte;
    const std::vector<Posta> postas{Posta{&c.fundo, c.fundo.origem}, Posta{&c.cima, c.cima.origem}};
    QVERIFY(recorte.preparar(QRect(40, 20, 200, 140), postas, &c.cima, c.cima.origem));
    QImage img(TELA, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QVERIFY(recorte.cobre(EscritaDireta(p, &img, QRegion(50, 30, 80, 60))));
    QVERIFY(!recorte.cobre(EscritaDireta(p, &img, QRegion(30, 30, 80, 60))));
    p.end();

    Camadas translucida;
    QVERIFY(preparar(translucida, 200));
    const std::vector<Posta> postasTranslucida{Posta{&translucida.fundo, translucida.fundo.origem},
                                               Posta{&translucida.cima, translucida.cima.origem}};
    CompositorCamadas::Recorte outro;
    QVERIFY(!outro.preparar(QRect(40, 20, 200, 140),
                            postasTranslucida, &translucida.cima, translucida.cima.origem));
    // Dentro do opaco do cartão o fundo translúcido some debaixo dele: ali serve.
    QVERIFY(outro.preparar(QRect(75, 55, 60, 20),
                           postasTranslucida, &translucida.cima, translucida.cima.origem));
}

// Uma camada refeita (o estado ao vivo mudou um cartão) muda a geração: o
// recorte é refeito com o conteúdo novo. Com o fundo ainda cortado sob o
// cartão velho, o buraco não fica coberto e o recorte não serve.
void TstCompositorCamadas::recorteSegueAGeracao()
{
    Camadas c;
    QVERIFY(preparar(c, 255));
    const QRect area(40, 20, 200, 140);
    const QRegion regiao(45, 25, 190, 130);
    auto postas = [&c] { return std::vector<Posta>{Posta{&c.fundo, c.fundo.origem}, Posta{&c.cima, c.cima.origem}}; };
    CompositorCamadas::Recorte recorte;
    QVERIFY(recorte.preparar(area, postas(), &c.cima, c.cima.origem));
    const quint64 antes = c.cima.geracao;
    QImage img(TELA, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tela(0, 0, TELA.width(), TELA.height());
    QVERIFY(c.compositor.prepararCamada(p, c.cima, 3, tela, [](QPainter& q) {
        q.setPen(Qt::NoPen);
        q.setBrush(QColor(220, 38, 38));
        q.drawRoundedRect(QRectF(100.3, 50.6, 90.4, 50.2), 9, 9);
    }));
    QVERIFY(c.cima.geracao != antes);
    QVERIFY(!recorte.preparar(area, postas(), &c.cima, c.cima.origem));
    // O fundo refeito sob o cartão novo.
    QVERIFY(c.compositor.prepararCamada(p, c.fundo, 2, tela, [](QPainter& q) { desenharFundo(q, 255); }, -1, &c.cima));
    p.end();
    QVERIFY(recorte.preparar(area, postas(), &c.cima, c.cima.origem));
    const QImage esperado = quadro(c, regiao, nullptr);
    QCOMPARE(quadro(c, regiao, &recorte), esperado);
}

namespace {

using Pronto = CompositorCamadas::Pronto;
using Reserva = CompositorCamadas::Reserva;

// Um rótulo: a caixa translúcida (o fundo) e, por cima, o texto.
void desenharCaixa(QPainter& q, const QRectF& caixa)
{
    q.setPen(Qt::NoPen);
    q.setBrush(QColor(15, 23, 42, 217));
    q.drawRoundedRect(caixa, 7, 7);
}

void desenharTexto(QPainter& q, const QRectF& caixa)
{
    q.setPen(QColor(226, 232, 240));
    q.drawText(caixa, Qt::AlignCenter, QStringLiteral("RX ↓ 12.5 Mbps"));
}

// Pixels que sobraram de outro uso, do tamanho dado.
QImage lixo(const QSize& tamanho)
{
    QImage img(tamanho, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(200, 10, 90, 128));
    return img;
}

}

void TstCompositorCamadas::prontoDaReservaComoNovo_data()
{
    QTest::addColumn<bool>("sobre");
    QTest::addColumn<double>("escala");
    QTest::newRow("inteiro, afastado") << false << 0.2;
    QTest::newRow("inteiro, perto") << false << 1.7;
    QTest::newRow("sobre o fundo, afastado") << true << 0.2;
    QTest::newRow("sobre o fundo, perto") << true << 1.7;
}

// A imagem que volta da reserva (com pixels velhos) sai igual a uma nova; a
// velha, de outro tamanho, fica guardada em troca.
void TstCompositorCamadas::prontoDaReservaComoNovo()
{
    QFETCH(bool, sobre);
    QFETCH(double, escala);
    QImage tela(TELA, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&tela);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(13.37, 7.61);
    p.scale(escala, escala);
    const QRectF estreita(40.3, 30.7, 96.2, 34);
    const QRectF larga(40.3, 30.7, 131.9, 34);
    const auto tudo = [&](QPainter& q) {
        desenharCaixa(q, larga);
        desenharTexto(q, larga);
    };
    const auto caixa = [&](QPainter& q) { desenharCaixa(q, larga); };
    const auto texto = [&](QPainter& q) { desenharTexto(q, larga); };

    // O esperado, sem reserva.
    Pronto base;
    QVERIFY(CompositorCamadas::prepararPronto(p, base, 1, larga, caixa));
    Pronto esperado;
    if (sobre)
        QVERIFY(CompositorCamadas::prepararProntoSobre(p, esperado, base, 2, larga, texto));
    else
        QVERIFY(CompositorCamadas::prepararPronto(p, esperado, 2, larga, tudo));

    // O mesmo pronto, antes com a caixa estreita, e a reserva com uma
    // imagem suja do tamanho da larga.
    Pronto pronto;
    const auto estreito = [&](QPainter& q) { desenharCaixa(q, estreita); };
    QVERIFY(CompositorCamadas::prepararPronto(p, pronto, 3, estreita, estreito));
    const QSize velho = pronto.imagem.size();
    QVERIFY(velho != esperado.imagem.size());
    Reserva reserva;
    reserva.guardar(lixo(esperado.imagem.size()));
    QCOMPARE(reserva.quantas(), 1);
    bool pronta = false;
    if (sobre)
        pronta = CompositorCamadas::prepararProntoSobre(p, pronto, base, 2, larga, texto, nullptr, &reserva);
    else
        pronta = CompositorCamadas::prepararPronto(p, pronto, 2, larga, tudo, nullptr, &reserva);
    QVERIFY(pronta);
    QCOMPARE(pronto.imagem, esperado.imagem);
    QCOMPARE(pronto.posicao, esperado.posicao);
    QCOMPARE(pronto.imagem.devicePixelRatio(), esperado.imagem.devicePixelRatio());
    // A suja foi usada; a velha ficou no lugar dela.
    QCOMPARE(reserva.quantas(), 1);
    QImage devolvida = reserva.tomar(velho, QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(devolvida.size(), velho);
    QCOMPARE(reserva.quantas(), 0);
    QCOMPARE(reserva.bytes(), qint64(0));
}

// A memória guardada tem teto: imagens grandes (de perto) não enchem a reserva.
void TstCompositorCamadas::reservaTemTeto()
{
    Reserva reserva;
    const QSize grande(1024, 1024); // 4 MB cada
    for (int i = 0; i < 40; ++i) {
        reserva.guardar(lixo(grande));
        QVERIFY2(reserva.bytes() <= qint64(16) << 20, qPrintable(QString::number(reserva.bytes())));
    }
    QVERIFY(reserva.quantas() > 0);
    // Maior que o teto inteiro: não fica.
    Reserva outra;
    outra.guardar(lixo(QSize(4096, 2048)));
    QCOMPARE(outra.quantas(), 0);
    QCOMPARE(outra.bytes(), qint64(0));
    // Sem uma do tamanho, tomar dá uma nova.
    const QImage nova = outra.tomar(QSize(10, 20), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(nova.size(), QSize(10, 20));
}

QTEST_MAIN(TstCompositorCamadas)
#include "tst_compositorcamadas.moc"
