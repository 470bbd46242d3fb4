#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "diferencaimagens.h"
#include "mapa/escritadireta.h"
#include "mapa/contasdiretas.h"
#include "mapa/tracodireto.h"

using namespace zarn;
using namespace fixtura;

namespace {

using Tracos = QList<TracoReto>;
using Pontos = QList<QPointF>;

const QColor FUNDO(15, 23, 42);

QImage fundo(const QSize& tamanho = QSize(300, 200))
{
    QImage img(tamanho, QImage::Format_ARGB32_Premultiplied);
    img.fill(FUNDO);
    return img;
}

// Pinta em 'destino' com a região do sistema dada (vazia: a imagem toda).
void pintar(QImage& destino, const QRegion& regiao, const std::function<void(QPainter&)>& desenho)
{
    destino.paintEngine()->setSystemClip(regiao);
    QPainter p(&destino);
    p.setRenderHint(QPainter::Antialiasing);
    desenho(p);
    p.end();
    destino.paintEngine()->setSystemClip(QRegion());
}

bool direto(QImage& destino, const QRegion& regiao, const Pontos& pts, const Tracos& tracos)
{
    bool feito = false;
    pintar(destino, regiao, [&](QPainter& p) {
        const EscritaDireta escrita(p);
        feito = desenho::linhaDireta(escrita, pts.constData(), int(pts.size()), tracos.constData(),
                                     int(tracos.size()));
    });
    return feito;
}

// Os mesmos traços pelo pintor, cada um sobre o anterior.
void pintor(QImage& destino, const QRegion& regiao, const Pontos& pts, const Tracos& tracos)
{
    pintar(destino, regiao, [&](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        for (const TracoReto& t : tracos) {
            p.setPen(QPen(QBrush(t.cor), t.largura, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(pts.constData(), int(pts.size()));
        }
    });
}

// Quanto o desenho somou ao fundo, em todos os canais e pixels.
double tinta(const QImage& img)
{
    double t = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            t += std::abs(qRed(c) - FUNDO.red()) + std::abs(qGreen(c) - FUNDO.green())
                + std::abs(qBlue(c) - FUNDO.blue());
        }
    return t;
}

// Direto e pelo pintor diferem só no antialiasing das bordas: alguns
// pixels de borda mudam bastante (o pintor chanfra o que o direto
// arredonda, e as coberturas das bordas são calculadas de outro jeito), a
// média pouco, e a tinta toda quase nada. Medido: no máximo 69 níveis num
// pixel, 2,4 na média e 1% na tinta.
void conferirComoPintor(const QImage& direto, const QImage& pintor)
{
    const int maior = diferencaMaxima(direto, pintor);
    const double media = diferencaMedia(direto, pintor, FUNDO.rgb());
    QVERIFY2(maior <= 80, qPrintable(QString::number(maior)));
    QVERIFY2(media <= 3, qPrintable(QString::number(media)));
    const double razao = tinta(direto) / tinta(pintor);
    QVERIFY2(std::abs(razao - 1) <= 0.02, qPrintable(QString::number(razao)));
}

int acesos(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != FUNDO.rgb();
    return n;
}

}

Q_DECLARE_METATYPE(Tracos)

class TstTracoDireto : public QObject {
    Q_OBJECT
private slots:
    void comoOPintor_data();
    void comoOPintor();
    void recusaSemEscrever_data();
    void recusaSemEscrever();
    void recusaComRecorteDoPintor();
    void soDentroDaRegiao();
    void foraDaImagem();
    void oitoComoQuatro_data();
    void oitoComoQuatro();
    void pequenaComoAGrande_data();
    void pequenaComoAGrande();
    void cleanup() { desenho::usarVetores(desenho::vetoresDoProcessador()); }
};

void TstTracoDireto::comoOPintor_data()
{
    QTest::addColumn<Pontos>("pts");
    QTest::addColumn<Tracos>("tracos");
    const QColor azul(125, 211, 252, 153);
    const QColor branco(255, 255, 255, 242);
    const QColor cobre(194, 118, 58);
    const Pontos zigue = {{20.3, 100.2}, {40.7, 80.9}, {61.1, 121.4}, {82.6, 78.3}, {103.2, 119.8}, {124.9, 99.5}};
    QTest::newRow("reta, um traço") << Pontos{{20.5, 30.25}, {270.75, 160.5}} << Tracos{{2.5, QColor(244, 114, 182)}};
    QTest::newRow("horizontal") << Pontos{{12.5, 100.5}, {288.5, 100.5}} << Tracos{{3, Qt::red}};
    // O brilho: quatro traços largos da mesma cor, numa mistura só.
    QTest::newRow("brilho") << Pontos{{30.2, 170.6}, {260.9, 40.1}}
                            << Tracos{{19, QColor(194, 118, 58, 14)}, {14.3, QColor(194, 118, 58, 9)},
                                      {9.7, QColor(194, 118, 58, 5)}, {5, cobre}};
    QTest::newRow("reta, cores diferentes") << Pontos{{30.2, 20.6}, {260.9, 170.1}}
                                            << Tracos{{7, QColor(255, 0, 0, 120)}, {3, QColor(0, 255, 0, 200)},
                                                      {1.2, QColor(0, 0, 255)}};
    QTest::newRow("zigue-zague, dois traços") << zigue << Tracos{{4.2, azul}, {1.5, branco}};
    QTest::newRow("zigue-zague, um traço") << zigue << Tracos{{2.3, QColor(34, 197, 94)}};
    QTest::newRow("garfo") << Pontos{{150.4, 100.6}, {140.2, 88.1}, {128.9, 95.3}} << Tracos{{1.5, azul}};
    QTest::newRow("seis traços") << Pontos{{40.5, 40.5}, {200.25, 60.75}, {150.5, 160.5}}
                                 << Tracos{{9, QColor(255, 0, 0, 30)}, {7, QColor(255, 0, 0, 40)},
                                           {5, QColor(255, 0, 0, 50)}, {3, QColor(255, 0, 0, 60)},
                                           {2, QColor(255, 0, 0, 70)}, {1, QColor(255, 255, 0)}};
}

void TstTracoDireto::comoOPintor()
{
    QFETCH(Pontos, pts);
    QFETCH(Tracos, tracos);
    QImage a = fundo();
    QImage b = fundo();
    QVERIFY(direto(a, QRegion(), pts, tracos));
    pintor(b, QRegion(), pts, tracos);
    QVERIFY(acesos(a) > 50);
    conferirComoPintor(a, b);
}

void TstTracoDireto::recusaSemEscrever_data()
{
    QTest::addColumn<Pontos>("pts");
    QTest::addColumn<Tracos>("tracos");
    const Pontos reta = {{20.5, 30.5}, {200.5, 150.5}};
    const Tracos um = {{2, Qt::white}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("um ponto só") << Pontos{{20.5, 30.5}} << um;
    QTest::newRow("comprimento zero") << Pontos{{20.5, 30.5}, {20.5, 30.5}, {20.5, 30.5}} << um;
    QTest::newRow("sem traços") << reta << Tracos{};
    QTest::newRow("sete traços") << reta << Tracos(7, TracoReto{1, Qt::white});
    QTest::newRow("largura zero") << reta << Tracos{{2, Qt::white}, {0, Qt::red}};
    QTest::newRow("largura NaN") << reta << Tracos{{nan, Qt::white}};
    QTest::newRow("grande demais") << Pontos{{0.5, 0.5}, {600.5, 10.5}} << um;
    QTest::newRow("longe demais") << Pontos{{2e9, 0.5}, {2e9 + 10, 10.5}} << um;
    QTest::newRow("ponto NaN") << Pontos{{nan, 0.5}, {20, 10.5}} << um;
}

// Falso quando não dá, sem ter escrito nada: quem chama usa o pintor.
void TstTracoDireto::recusaSemEscrever()
{
    QFETCH(Pontos, pts);
    QFETCH(Tracos, tracos);
    QImage a = fundo();
    QVERIFY(!direto(a, QRegion(), pts, tracos));
    QCOMPARE(a, fundo());
}

// Com recorte no pintor a escrita não vale: nada sai direto.
void TstTracoDireto::recusaComRecorteDoPintor()
{
    QImage a = fundo();
    const Pontos pts = {{20.5, 30.5}, {200.5, 150.5}};
    const Tracos tracos = {{2, Qt::white}};
    bool feito = true;
    pintar(a, QRegion(), [&](QPainter& p) {
        p.setClipRect(10, 10, 100, 100);
        const EscritaDireta escrita(p);
        QVERIFY(!escrita.valida());
        feito = desenho::linhaDireta(escrita, pts.constData(), 2, tracos.constData(), 1);
    });
    QVERIFY(!feito);
    QCOMPARE(a, fundo());
}

// Só os pixels da região do sistema mudam, e dentro dela como o pintor.
void TstTracoDireto::soDentroDaRegiao()
{
    QRegion regiao(QRect(0, 0, 120, 90));
    regiao += QRect(150, 60, 100, 120);
    // Uma linha de vários trechos e uma reta só, a de fileiras curtas que vão
    // abertas até múltiplo de quatro: nada disso passa da borda da região.
    const QList<Pontos> linhas = {{{15.3, 20.6}, {120.1, 110.4}, {160.8, 70.2}, {280.4, 185.9}},
                                  {{106.3, 5.2}, {121.7, 86.9}}};
    const Tracos tracos = {{6, QColor(125, 211, 252, 153)}, {2, Qt::white}};
    for (const Pontos& pts : linhas) {
        QImage a = fundo();
        QImage b = fundo();
        QVERIFY(direto(a, regiao, pts, tracos));
        pintor(b, regiao, pts, tracos);
        QVERIFY(acesos(a) > 100);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (!regiao.contains(QPoint(x, y)))
                    QCOMPARE(a.pixel(x, y), FUNDO.rgb());
        conferirComoPintor(a, b);
    }
}

// Uma linha que sai da imagem é cortada nela; inteira fora, não muda nada,
// e não é recusada (não há o que o pintor fazer).
void TstTracoDireto::foraDaImagem()
{
    const Tracos tracos = {{4, Qt::white}};
    QImage a = fundo();
    QImage b = fundo();
    const Pontos metade = {{-100.5, -50.25}, {150.5, 100.75}};
    QVERIFY(direto(a, QRegion(), metade, tracos));
    pintor(b, QRegion(), metade, tracos);
    QVERIFY(acesos(a) > 100);
    conferirComoPintor(a, b);

    QImage c = fundo();
    QVERIFY(direto(c, QRegion(), Pontos{{-300.5, -50.5}, {-20.5, -10.5}, {-40.5, 150.5}}, tracos));
    QVERIFY(direto(c, QRegion(), Pontos{{310.5, 250.5}, {500.5, 210.5}}, tracos));
    QCOMPARE(c, fundo());
}

void TstTracoDireto::oitoComoQuatro_data()
{
    comoOPintor_data();
    // Fileiras de todos os tamanhos: as sobras de oito vão em quatro e uma a uma.
    QTest::newRow("quase vertical") << Pontos{{100.3, 10.2}, {103.9, 190.7}} << Tracos{{1.3, Qt::white}};
    QTest::newRow("leque") << Pontos{{150.5, 100.5}, {10.2, 20.7}, {290.1, 180.3}, {150.5, 10.5}}
                           << Tracos{{11, QColor(0, 200, 255, 90)}, {2.7, QColor(255, 40, 40, 230)}};
}

// Com vetores de oito os pixels saem os mesmos que com os de quatro, bit a
// bit, sobre um fundo que muda pixel a pixel e com a região do sistema em pedaços.
void TstTracoDireto::oitoComoQuatro()
{
    if (desenho::vetoresDoProcessador() != desenho::Vetores::Oito)
        QSKIP("o processador não tem vetores de oito (AVX2)");
    QFETCH(Pontos, pts);
    QFETCH(Tracos, tracos);
    QImage base(QSize(300, 200), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x)
            base.setPixel(x, y, qRgb(x * 255 / 300, y * 255 / 200, (x * 7 + y * 13) % 256));
    QRegion pedacos(QRect(0, 0, 121, 93));
    pedacos += QRect(137, 57, 101, 117);
    for (const QRegion& regiao : {QRegion(), pedacos}) {
        QImage quatro = base;
        QImage oito = base;
        QVERIFY(desenho::usarVetores(desenho::Vetores::Quatro));
        QVERIFY(direto(quatro, regiao, pts, tracos));
        QVERIFY(desenho::usarVetores(desenho::Vetores::Oito));
        QVERIFY(direto(oito, regiao, pts, tracos));
        QVERIFY(quatro != base);
        QCOMPARE(oito, quatro);
    }
}

void TstTracoDireto::pequenaComoAGrande_data()
{
    QTest::addColumn<QRegion>("regiao");
    QTest::newRow("imagem toda") << QRegion();
    QTest::newRow("região em pedaços") << (QRegion(QRect(0, 0, 104, 90)) + QRegion(QRect(106, 93, 80, 60)));
}

// Uma linha de vários trechos com a caixa pequena (o zigue-zague da corrente
// afastado: trechos de menos de um pixel, traços mais finos que um) sai
// pixel a pixel num espaço local; a mesma linha esticada até longe passa
// pelo caminho de pacotes. Longe do pedaço esticado, os pixels são os
// mesmos, bit a bit, com vetores de quatro e de oito.
void TstTracoDireto::pequenaComoAGrande()
{
    QFETCH(QRegion, regiao);
    Pontos zigue;
    for (int k = 0; k < 17; ++k)
        zigue << QPointF(100.3 + 0.7 * k, 90.2 + 0.45 * k + 0.9 * std::sin(k * 1.3));
    const Tracos tracos = {{0.78, QColor(125, 211, 252, 137)}, {0.29, QColor(255, 255, 255, 217)}};
    const Pontos extensao = {zigue.last(), QPointF(250.5, 20.5), QPointF(280.5, 180.5)};
    Pontos esticada = zigue;
    esticada << extensao.mid(1);
    // Os pixels a mais de um pixel e meio da extensão não a veem.
    auto longeDaExtensao = [&](int x, int y) {
        const QPointF c(x + 0.5, y + 0.5);
        for (int k = 0; k + 1 < extensao.size(); ++k) {
            const QPointF d = extensao[k + 1] - extensao[k];
            const double t = std::clamp(QPointF::dotProduct(c - extensao[k], d) / QPointF::dotProduct(d, d), 0.0, 1.0);
            const QPointF e = c - extensao[k] - t * d;
            if (std::hypot(e.x(), e.y()) < 1.5)
                return false;
        }
        return true;
    };
    QList<desenho::Vetores> vetores = {desenho::Vetores::Quatro};
    if (desenho::vetoresDoProcessador() == desenho::Vetores::Oito)
        vetores << desenho::Vetores::Oito;
    for (const desenho::Vetores v : vetores) {
        QVERIFY(desenho::usarVetores(v));
        QImage pequena = fundo();
        QImage grande = fundo();
        QVERIFY(direto(pequena, regiao, zigue, tracos));
        QVERIFY(direto(grande, regiao, esticada, tracos));
        int comparados = 0;
        for (int y = 0; y < pequena.height(); ++y)
            for (int x = 0; x < pequena.width(); ++x)
                if (longeDaExtensao(x, y)) {
                    QCOMPARE(pequena.pixel(x, y), grande.pixel(x, y));
                    comparados += pequena.pixel(x, y) != FUNDO.rgb();
                }
        QVERIFY2(comparados > 10, qPrintable(QString::number(comparados)));
    }
}

QTEST_MAIN(TstTracoDireto)
#include "tst_tracodireto.moc"
