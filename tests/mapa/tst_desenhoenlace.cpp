#include <QImage>
#include <QPainter>
#include <QtTest>

#include <functional>

#include "mapa/desenhoenlace.h"

using namespace zarn;

namespace {

using Desenho = std::function<void(QPainter&)>;

// Quadro de teste: fundo preto opaco, antialiasing ligado como no mapa.
QImage quadro(const Desenho& desenho, int w = 700, int h = 60)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    desenho(p);
    p.end();
    return img;
}

QColor px(const QImage& img, double x, double y)
{
    return img.pixelColor(int(x), int(y));
}

int brilho(const QColor& c)
{
    return std::max({c.red(), c.green(), c.blue()});
}

bool tudoPreto(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (brilho(img.pixelColor(x, y)) > 0)
                return false;
    return true;
}

NivelAnim nivel(double intensidade, double velocidade)
{
    return {intensidade, velocidade, true};
}

// Enlace de rádio horizontal a partir de (100.5, 30.5), com o vão pedido.
GeoPtp geoHorizontal(double vao)
{
    GeoPtp g;
    g.valida = true;
    g.direcao = QPointF(1, 0);
    g.angulo = 0;
    g.inicio = QPointF(100.5, 30.5);
    g.fim = g.inicio + QPointF(vao, 0);
    g.vao = vao;
    return g;
}

const QPointF A(50.5, 30.5);

}

class TstDesenhoEnlace : public QObject {
    Q_OBJECT
private slots:
    void nivelAnimacao_data();
    void nivelAnimacao();
    void tracoBrilhante();
    void luzesFibra_data();
    void luzesFibra();
    void pulsosFibra_data();
    void pulsosFibra();
    void correnteCaboCabecasEMovimento();
    void correnteCaboNaoTingeComACor();
    void correnteCaboCurtoNaoDesenha();
    void correnteCaboNaoDependeDoQueVeioAntes();
    void pratosPtp();
    void ondasEstaticas_data();
    void ondasEstaticas();
    void ondasRadioAndam();
    void geometriaInvalidaNaoDesenha();
    void estadoDoPintorPreservado();
    void transformacaoTrazParaATela_data();
    void transformacaoTrazParaATela();
    void caixasCobremADecoracao_data();
    void caixasCobremADecoracao();
    void caixasDoIntervaloCobremCadaInstante_data();
    void caixasDoIntervaloCobremCadaInstante();
};

void TstDesenhoEnlace::nivelAnimacao_data()
{
    QTest::addColumn<bool>("animacao");
    QTest::addColumn<bool>("porDados");
    QTest::addColumn<qint64>("banda");
    QTest::addColumn<bool>("monitorar");
    QTest::addColumn<double>("entrada");
    QTest::addColumn<double>("saida");
    QTest::addColumn<bool>("ligado");
    QTest::addColumn<double>("intensidade");
    QTest::addColumn<double>("velocidade");
    const qint64 cheia = 100000000;
    QTest::newRow("animacao desligada") << false << true << cheia << true << 9e9 << 9e9 << false << 60.0 << 55.0;
    QTest::newRow("sem por_dados usa as preferencias, mesmo sem monitorar")
        << true << false << cheia << false << -1.0 << -1.0 << true << 30.0 << 80.0;
    QTest::newRow("nao monitorado") << true << true << cheia << false << 9e9 << 9e9 << false << 60.0 << 55.0;
    QTest::newRow("sem amostra") << true << true << cheia << true << -1.0 << -1.0 << false << 60.0 << 55.0;
    QTest::newRow("exatamente no limiar") << true << true << cheia << true << 400000.0 << 600000.0 << false << 60.0
                                          << 55.0;
    QTest::newRow("logo acima do limiar") << true << true << cheia << true << 1000001.0 << 0.0 << true << 12.0
                                          << 12.0;
    QTest::newRow("meio caminho") << true << true << cheia << true << 25250000.0 << 25250000.0 << true << 56.0
                                  << 56.0;
    QTest::newRow("banda cheia") << true << true << cheia << true << 100000000.0 << 0.0 << true << 100.0 << 100.0;
    QTest::newRow("acima da banda") << true << true << cheia << true << 9e9 << 9e9 << true << 100.0 << 100.0;
    // 2000000 no total: x = 1/99, nível 12,89 arredonda para 13.
    QTest::newRow("entrada sem amostra conta zero") << true << true << cheia << true << -1.0 << 2000000.0 << true
                                                    << 13.0 << 13.0;
    QTest::newRow("banda nao acima do limiar") << true << true << qint64(500000) << true << 1000001.0 << 0.0
                                               << true << 100.0 << 100.0;
}

void TstDesenhoEnlace::nivelAnimacao()
{
    QFETCH(bool, animacao);
    QFETCH(bool, porDados);
    QFETCH(qint64, banda);
    QFETCH(bool, monitorar);
    QFETCH(double, entrada);
    QFETCH(double, saida);
    QFETCH(bool, ligado);
    QFETCH(double, intensidade);
    QFETCH(double, velocidade);
    PrefsMapa prefs;
    prefs.animacao = animacao;
    prefs.por_dados = porDados;
    prefs.intensidade = 30;
    prefs.velocidade = 80;
    prefs.banda_cheia = banda;
    Enlace e;
    e.monitorar = monitorar;
    e.entrada_bps = entrada;
    e.saida_bps = saida;
    const NivelAnim n = nivelAnimacaoEnlace(prefs, e);
    QCOMPARE(n.ligado, ligado);
    QCOMPARE(n.intensidade, intensidade);
    QCOMPARE(n.velocidade, velocidade);
}

void TstDesenhoEnlace::tracoBrilhante()
{
    const QColor vermelho(255, 0, 0, 40); // o alfa da cor é ignorado
    const QImage img = quadro([&](QPainter& p) {
        desenharTracoBrilhante(p, QPointF(50, 30.5), QPointF(400, 30.5), vermelho, 2, 12, 1.0);
        QCOMPARE(p.pen().widthF(), 2.0);
        QCOMPARE(p.pen().capStyle(), Qt::RoundCap);
        QCOMPARE(p.pen().color().alpha(), 255);
    });
    QCOMPARE(px(img, 200, 30).red(), 255);
    // O halo mais largo tem 14 de largura: brilho fraco a 5 do centro, nada a 10.
    const int halo = px(img, 200, 35).red();
    QVERIFY2(halo > 5 && halo < 80, qPrintable(QString::number(halo)));
    QCOMPARE(px(img, 200, 40).red(), 0);

    const QImage semBrilho = quadro([&](QPainter& p) {
        desenharTracoBrilhante(p, QPointF(50, 30.5), QPointF(400, 30.5), vermelho, 2, 0, 0.5);
    });
    QVERIFY(qAbs(px(semBrilho, 200, 30).red() - 128) <= 2);
    QCOMPARE(px(semBrilho, 200, 35).red(), 0);
}

void TstDesenhoEnlace::luzesFibra_data()
{
    QTest::addColumn<double>("comprimento");
    QTest::addColumn<QList<double>>("luzes");
    QTest::newRow("23: nada") << 23.0 << QList<double>{};
    QTest::newRow("50: nenhuma luz") << 50.0 << QList<double>{};
    QTest::newRow("52: uma no meio") << 52.0 << QList<double>{26};
    QTest::newRow("78: nos tercos") << 78.0 << QList<double>{26, 52};
    QTest::newRow("260: dez partes") << 260.0 << QList<double>{26, 130, 234};
}

void TstDesenhoEnlace::luzesFibra()
{
    QFETCH(double, comprimento);
    QFETCH(QList<double>, luzes);
    const QImage img = quadro([&](QPainter& p) { desenharLuzesFibra(p, A, A + QPointF(comprimento, 0)); });
    if (luzes.isEmpty()) {
        QVERIFY(tudoPreto(img));
        return;
    }
    for (double d : luzes)
        QVERIFY2(brilho(px(img, A.x() + d, A.y())) > 200, qPrintable(QString::number(d)));
    // Nunca nas pontas, e apagado entre duas luzes.
    QCOMPARE(brilho(px(img, A.x(), A.y())), 0);
    QCOMPARE(brilho(px(img, A.x() + comprimento, A.y())), 0);
    QVERIFY(brilho(px(img, A.x() + 13, A.y())) < 10);
}

void TstDesenhoEnlace::pulsosFibra_data()
{
    QTest::addColumn<double>("intensidade");
    QTest::addColumn<double>("velocidade");
    QTest::addColumn<double>("fase");
    QTest::addColumn<QList<double>>("acesos");
    QTest::addColumn<QList<double>>("apagados");
    // Frações de um enlace de 600; a cauda fica atrás da cabeça (até 0,12).
    QTest::newRow("intensidade 0: um pulso, periodo 3000")
        << 0.0 << 0.0 << 1500.0 << QList<double>{0.5} << QList<double>{0.25, 0.75, 0.9};
    QTest::newRow("intensidade 50: tres pulsos")
        << 50.0 << 50.0 << 0.0 << QList<double>{1.0 / 3, 2.0 / 3} << QList<double>{0.5, 0.85};
    QTest::newRow("velocidade 50: meio periodo em 950 ms")
        << 50.0 << 50.0 << 950.0 << QList<double>{1.0 / 6, 0.5, 5.0 / 6} << QList<double>{1.0 / 3, 2.0 / 3};
    QTest::newRow("intensidade 100: quatro pulsos")
        << 100.0 << 100.0 << 0.0 << QList<double>{0.25, 0.5, 0.75} << QList<double>{0.32, 0.57, 0.82};
    QTest::newRow("velocidade 100: periodo 800")
        << 100.0 << 100.0 << 100.0 << QList<double>{0.375, 0.625} << QList<double>{0.2, 0.45};
}

void TstDesenhoEnlace::pulsosFibra()
{
    QFETCH(double, intensidade);
    QFETCH(double, velocidade);
    QFETCH(double, fase);
    QFETCH(QList<double>, acesos);
    QFETCH(QList<double>, apagados);
    const double l = 600;
    const QImage img = quadro([&](QPainter& p) {
        desenharPulsosFibra(p, A, A + QPointF(l, 0), QColor(255, 0, 0), nivel(intensidade, velocidade), fase);
    });
    for (double f : acesos) {
        const QColor c = px(img, A.x() + f * l, A.y());
        // Núcleo branco na cabeça.
        QVERIFY2(c.red() > 200 && c.green() > 150, qPrintable(QString::number(f)));
    }
    for (double f : apagados)
        QVERIFY2(brilho(px(img, A.x() + f * l, A.y())) < 30, qPrintable(QString::number(f)));
}

void TstDesenhoEnlace::correnteCaboCabecasEMovimento()
{
    const double l = 600;
    auto desenhar = [&](double intensidade, double velocidade, double fase) {
        return quadro([&](QPainter& p) {
            desenharCorrenteCabo(p, A, A + QPointF(l, 0), QColor(0, 0, 255), 4, nivel(intensidade, velocidade),
                                 fase);
        });
    };
    // Intensidade 0 no tempo 0: uma cabeça, parada no começo; o meio fica escuro.
    const QImage uma = desenhar(0, 0, 0);
    QVERIFY(brilho(px(uma, A.x() + l / 2, A.y())) < 30);
    QVERIFY(brilho(px(uma, A.x() + 1, A.y())) > 200);
    // Intensidade 25 dá duas cabeças (0,5 arredonda para cima): a segunda no meio.
    const QImage duas = desenhar(25, 0, 0);
    QVERIFY(brilho(px(duas, A.x() + l / 2, A.y())) > 200);
    // Velocidade 0: período de 2600 ms; em 1300 a cabeça única chegou ao meio.
    const QImage andou = desenhar(0, 0, 1300);
    QVERIFY(brilho(px(andou, A.x() + l / 2, A.y())) > 200);
    // O rastro de cobre fica atrás da cabeça, e nada à frente dela.
    const QColor rastro = px(andou, A.x() + l / 2 - 12, A.y());
    QVERIFY2(rastro.red() > 40, qPrintable(rastro.name()));
    QVERIFY(brilho(px(andou, A.x() + l / 2 + 40, A.y())) < 10);
}

void TstDesenhoEnlace::correnteCaboNaoTingeComACor()
{
    auto desenhar = [&](const QColor& cor) {
        return quadro([&](QPainter& p) {
            desenharCorrenteCabo(p, A, A + QPointF(400, 0), cor, 4, nivel(70, 40), 1234);
        });
    };
    const QImage azul = desenhar(QColor(0, 0, 255));
    const QImage verde = desenhar(QColor(0, 255, 0));
    int acesos = 0;
    for (int x = 40; x < 460; x += 2)
        for (int y = 10; y < 50; y += 2) {
            QCOMPARE(azul.pixelColor(x, y), verde.pixelColor(x, y));
            if (brilho(azul.pixelColor(x, y)) > 0)
                ++acesos;
        }
    QVERIFY(acesos > 20);
}

void TstDesenhoEnlace::correnteCaboCurtoNaoDesenha()
{
    const QImage nove = quadro([&](QPainter& p) {
        desenharCorrenteCabo(p, A, A + QPointF(9, 0), Qt::red, 4, nivel(100, 100), 500);
    });
    QVERIFY(tudoPreto(nove));
    const QImage dez = quadro([&](QPainter& p) {
        desenharCorrenteCabo(p, A, A + QPointF(10, 0), Qt::red, 4, nivel(100, 100), 500);
    });
    QVERIFY(!tudoPreto(dez));
}

// A corrente de um nível num instante sai a mesma, bit a bit, desenhada
// sozinha ou depois de cabos de muitos outros níveis e instantes (as contas
// das cabeças que não dependem do enlace ficam prontas por quadro e nível).
void TstDesenhoEnlace::correnteCaboNaoDependeDoQueVeioAntes()
{
    auto desenhar = [&](double intensidade, double velocidade, double fase) {
        return quadro([&](QPainter& p) {
            desenharCorrenteCabo(p, A, A + QPointF(400, 17), Qt::red, 4, nivel(intensidade, velocidade), fase);
        });
    };
    const QImage sozinha = desenhar(70, 40, 1234);
    const QImage outra = desenhar(30, 40, 1234);
    QVERIFY(outra != sozinha);
    // Mais níveis que as casas prontas, no mesmo instante e em outros.
    for (int k = 0; k < 12; ++k)
        desenhar(5 + 8 * k, 90 - 7 * k, k % 3 == 0 ? 1234 : 1234 + k);
    // A de velocidade 80 logo depois dos outros níveis e a de 40 depois dela.
    desenhar(70, 80, 1234);
    QCOMPARE(desenhar(70, 40, 1234), sozinha);
    QCOMPARE(desenhar(30, 40, 1234), outra);
    // Só a velocidade muda: outra cintilação e outras faíscas, e a de antes
    // volta a mesma.
    QVERIFY(desenhar(70, 80, 1234) != sozinha);
    QCOMPARE(desenhar(70, 40, 1234), sozinha);
}

void TstDesenhoEnlace::pratosPtp()
{
    const GeoPtp g = geoHorizontal(134);
    const QImage img = quadro([&](QPainter& p) { desenharPratosPtp(p, g, QColor(255, 0, 0)); });
    // Fundo do prato no ponto de início, alimentador branco 7,5 à frente.
    QVERIFY(px(img, g.inicio.x(), g.inicio.y()).red() > 200);
    // A 133° o arco é só a cor (o reflexo branco vai de 140° a 220°).
    const QColor borda = px(img, g.inicio.x() + 9 + 9 * std::cos(qDegreesToRadians(133.0)),
                            g.inicio.y() - 9 * std::sin(qDegreesToRadians(133.0)));
    QVERIFY2(borda.red() > 120 && borda.green() < 40, qPrintable(borda.name()));
    // A concavidade olha para o outro prato: o lado de lá do círculo fica vazio.
    QCOMPARE(brilho(px(img, g.inicio.x() + 18, g.inicio.y() - 1)), 0);
    QVERIFY(px(img, g.inicio.x() + 7.5, g.inicio.y()).green() > 200);
    // O segundo prato espelhado no fim.
    QVERIFY(px(img, g.fim.x(), g.fim.y()).red() > 200);
    QVERIFY(px(img, g.fim.x() - 7.5, g.fim.y()).green() > 200);
    // Nada no meio do vão, nem atrás dos pratos.
    QCOMPARE(brilho(px(img, g.inicio.x() + 67, g.inicio.y())), 0);
    QCOMPARE(brilho(px(img, g.inicio.x() - 4, g.inicio.y())), 0);
}

void TstDesenhoEnlace::ondasEstaticas_data()
{
    QTest::addColumn<double>("vao");
    QTest::addColumn<int>("aneis");
    QTest::newRow("34: um anel") << 34.0 << 1;
    QTest::newRow("40: dois") << 40.0 << 2;
    QTest::newRow("48.5: ainda dois") << 48.5 << 2;
    QTest::newRow("48.6: tres") << 48.6 << 3;
    QTest::newRow("134: tres") << 134.0 << 3;
}

void TstDesenhoEnlace::ondasEstaticas()
{
    QFETCH(double, vao);
    QFETCH(int, aneis);
    const GeoPtp g = geoHorizontal(vao);
    const QImage img = quadro([&](QPainter& p) { desenharOndasEstaticasPtp(p, g, QColor(255, 0, 0)); });
    // Ápices a 11, 16 e 21 de cada ponta, com alfa 0,6 / 0,44 / 0,28.
    const double apices[3] = {11, 16, 21};
    const int vermelhos[3] = {153, 112, 71};
    // O ápice pode cair na divisa de dois pixels: vale o mais forte dos dois.
    auto vermelho = [&](double x) { return std::max(px(img, x, g.inicio.y()).red(), px(img, x - 0.5, g.inicio.y()).red()); };
    for (int k = 0; k < 3; ++k) {
        const int ini = vermelho(g.inicio.x() + apices[k]);
        const int fim = vermelho(g.fim.x() - apices[k]);
        if (k < aneis) {
            QVERIFY2(ini > 0.75 * vermelhos[k] && ini < 1.1 * vermelhos[k], qPrintable(QStringLiteral("%1: %2").arg(k).arg(ini)));
            QVERIFY2(fim > 0.75 * vermelhos[k] && fim < 1.1 * vermelhos[k], qPrintable(QStringLiteral("%1: %2").arg(k).arg(fim)));
        } else if (vao > 2 * apices[k] + 4) {
            QVERIFY2(ini < 10, qPrintable(QStringLiteral("%1: %2").arg(k).arg(ini)));
        }
    }
}

void TstDesenhoEnlace::ondasRadioAndam()
{
    const GeoPtp g = geoHorizontal(134);
    auto desenhar = [&](double fase) {
        return quadro([&](QPainter& p) { desenharOndasRadio(p, g, QColor(255, 0, 0), nivel(0, 0), fase); });
    };
    // Intensidade 0: duas ondas; no tempo 0 uma sai do prato (apagada) e a
    // outra está no meio do vão: 6 + 122·0,5 = 67 depois do início.
    const QImage t0 = desenhar(0);
    QVERIFY(px(t0, g.inicio.x() + 67, g.inicio.y()).red() > 120);
    QVERIFY(brilho(px(t0, g.inicio.x() + 36.5, g.inicio.y())) < 10);
    // Um quarto do período (650 de 2600): as ondas estão em 0,25 e 0,75.
    const QImage t1 = desenhar(650);
    QVERIFY(brilho(px(t1, g.inicio.x() + 67, g.inicio.y())) < 10);
    QVERIFY(px(t1, g.inicio.x() + 36.5, g.inicio.y()).red() > 60);
    QVERIFY(px(t1, g.inicio.x() + 97.5, g.inicio.y()).red() > 60);
}

void TstDesenhoEnlace::geometriaInvalidaNaoDesenha()
{
    GeoPtp g = geoHorizontal(134);
    g.valida = false;
    const QImage img = quadro([&](QPainter& p) {
        desenharPratosPtp(p, g, Qt::red);
        desenharOndasEstaticasPtp(p, g, Qt::red);
        desenharOndasRadio(p, g, Qt::red, nivel(100, 100), 100);
    });
    QVERIFY(tudoPreto(img));
}

void TstDesenhoEnlace::estadoDoPintorPreservado()
{
    const GeoPtp g = geoHorizontal(134);
    const QList<Desenho> desenhos = {
        [](QPainter& p) { desenharLuzesFibra(p, A, A + QPointF(300, 0)); },
        [](QPainter& p) { desenharPulsosFibra(p, A, A + QPointF(300, 0), Qt::red, nivel(50, 50), 10); },
        [](QPainter& p) { desenharCorrenteCabo(p, A, A + QPointF(300, 0), Qt::red, 4, nivel(50, 50), 10); },
        [&](QPainter& p) { desenharPratosPtp(p, g, Qt::red); },
        [&](QPainter& p) { desenharOndasEstaticasPtp(p, g, Qt::red); },
        [&](QPainter& p) { desenharOndasRadio(p, g, Qt::red, nivel(50, 50), 10); },
    };
    // Com translação, quase tudo sai direto nos pixels; girado, pelo pintor.
    for (const double giro : {0.0, 10.0})
        for (const Desenho& d : desenhos) {
            quadro([&](QPainter& p) {
                const QPen caneta(Qt::green, 7, Qt::DashLine);
                p.setPen(caneta);
                p.setBrush(Qt::yellow);
                p.translate(3, 4);
                p.rotate(giro);
                const QTransform antes = p.transform();
                d(p);
                QCOMPARE(p.pen(), caneta);
                QCOMPARE(p.brush(), QBrush(Qt::yellow));
                QCOMPARE(p.transform(), antes);
            });
        }
}

using DesenhoEm = std::function<void(QPainter&, const QPointF& a, const QPointF& b)>;
Q_DECLARE_METATYPE(DesenhoEm)

void TstDesenhoEnlace::transformacaoTrazParaATela_data()
{
    QTest::addColumn<DesenhoEm>("desenho");
    auto geo = [](const QPointF& a, const QPointF& b) {
        GeoPtp g = geoHorizontal(b.x() - a.x() - 40);
        g.inicio = a + QPointF(20, 0);
        g.fim = b - QPointF(20, 0);
        return g;
    };
    QTest::newRow("traco") << DesenhoEm([](QPainter& p, const QPointF& a, const QPointF& b) {
        desenharTracoBrilhante(p, a, b, Qt::red, 3, 12, 1);
    });
    QTest::newRow("luzes") << DesenhoEm([](QPainter& p, const QPointF& a, const QPointF& b) {
        desenharLuzesFibra(p, a, b);
    });
    QTest::newRow("pulsos") << DesenhoEm([](QPainter& p, const QPointF& a, const QPointF& b) {
        desenharPulsosFibra(p, a, b, Qt::red, nivel(100, 50), 700);
    });
    QTest::newRow("corrente") << DesenhoEm([](QPainter& p, const QPointF& a, const QPointF& b) {
        desenharCorrenteCabo(p, a, b, Qt::red, 4, nivel(100, 50), 700);
    });
    QTest::newRow("pratos") << DesenhoEm([geo](QPainter& p, const QPointF& a, const QPointF& b) {
        desenharPratosPtp(p, geo(a, b), Qt::red);
    });
    QTest::newRow("ondas paradas") << DesenhoEm([geo](QPainter& p, const QPointF& a, const QPointF& b) {
        desenharOndasEstaticasPtp(p, geo(a, b), Qt::red);
    });
    QTest::newRow("ondas") << DesenhoEm([geo](QPainter& p, const QPointF& a, const QPointF& b) {
        desenharOndasRadio(p, geo(a, b), Qt::red, nivel(100, 50), 700);
    });
}

// A mesma cena em coordenadas do mapa distantes, trazida à tela pela
// transformação do pintor, tem de sair igual à desenhada direto na tela.
void TstDesenhoEnlace::transformacaoTrazParaATela()
{
    QFETCH(DesenhoEm, desenho);
    const QPointF a(40.5, 30.5), b(640.5, 30.5);
    const QImage direto = quadro([&](QPainter& p) {
        p.scale(0.5, 0.5);
        desenho(p, a * 2, b * 2);
    });
    const QPointF longe(15000, 9000);
    const QImage movido = quadro([&](QPainter& p) {
        p.scale(0.5, 0.5);
        p.translate(-longe);
        desenho(p, a * 2 + longe, b * 2 + longe);
    });
    int acesos = 0;
    for (int x = 0; x < direto.width(); ++x)
        for (int y = 0; y < direto.height(); ++y) {
            if (brilho(direto.pixelColor(x, y)) > 0)
                ++acesos;
            QVERIFY(std::abs(brilho(direto.pixelColor(x, y)) - brilho(movido.pixelColor(x, y))) <= 3);
        }
    QVERIFY(acesos > 0);
}

// Tudo o que a corrente e os pulsos pintam num instante cai nas caixas desse
// instante: o tique repinta só elas, e um pixel de fora ficaria na tela.
using DesenhoNoInstante = std::function<void(QPainter&, const QPointF& a, const QPointF& b, double t)>;
using Caixas = std::function<void(const QPointF& a, const QPointF& b, double t0, double t1,
                                  CaixasDecoracao* saida)>;
Q_DECLARE_METATYPE(DesenhoNoInstante)
Q_DECLARE_METATYPE(Caixas)

namespace {

void casosDeCaixas()
{
    QTest::addColumn<DesenhoNoInstante>("desenho");
    QTest::addColumn<Caixas>("caixas");
    QTest::addColumn<QPointF>("b");
    // A escala do pintor: afastado, as faíscas e os garfos vão pelos pingos.
    QTest::addColumn<double>("escala");
    const QPointF horizontal = A + QPointF(600, 0);
    const QPointF diagonal = A + QPointF(420, 300);
    const QPointF curto = A + QPointF(30, 12);
    for (double intensidade : {20.0, 60.0, 100.0}) {
        const NivelAnim nv = nivel(intensidade, 55);
        const DesenhoNoInstante cabo = [nv](QPainter& p, const QPointF& a, const QPointF& b, double t) {
            desenharCorrenteCabo(p, a, b, Qt::red, 4.2, nv, t, nullptr);
        };
        const Caixas caixasCabo = [nv](const QPointF& a, const QPointF& b, double t0, double t1,
                                       CaixasDecoracao* saida) {
            caixasCorrenteCabo(a, b, 4.2, nv, t0, t1, saida);
        };
        const DesenhoNoInstante fibra = [nv](QPainter& p, const QPointF& a, const QPointF& b, double t) {
            desenharPulsosFibra(p, a, b, QColor(236, 72, 153), nv, t, nullptr);
        };
        const Caixas caixasFibra = [nv](const QPointF& a, const QPointF& b, double t0, double t1,
                                        CaixasDecoracao* saida) {
            caixasPulsosFibra(a, b, nv, t0, t1, saida);
        };
        const QByteArray n = QByteArray::number(intensidade);
        QTest::newRow("cabo horizontal " + n) << cabo << caixasCabo << horizontal << 1.0;
        QTest::newRow("cabo diagonal " + n) << cabo << caixasCabo << diagonal << 1.0;
        QTest::newRow("cabo curto " + n) << cabo << caixasCabo << curto << 1.0;
        QTest::newRow("cabo diagonal afastado " + n) << cabo << caixasCabo << diagonal << 0.25;
        QTest::newRow("cabo diagonal perto " + n) << cabo << caixasCabo << diagonal << 1.7;
        QTest::newRow("fibra horizontal " + n) << fibra << caixasFibra << horizontal << 1.0;
        QTest::newRow("fibra diagonal " + n) << fibra << caixasFibra << diagonal << 1.0;
        QTest::newRow("fibra curta " + n) << fibra << caixasFibra << curto << 1.0;
        QTest::newRow("fibra diagonal afastada " + n) << fibra << caixasFibra << diagonal << 0.25;
        QTest::newRow("fibra diagonal perto " + n) << fibra << caixasFibra << diagonal << 1.7;
    }
}

// Os pixels que a decoração pinta no instante t fora das caixas (com a
// margem do antialiasing, como a da tela); 'pintados' conta todos.
int pixelsFora(const DesenhoNoInstante& desenho, const QPointF& b, double escala, double t,
               const CaixasDecoracao& cx, int* pintados)
{
    // A cena inteira na imagem, mesmo de perto.
    QImage img((QSizeF(700, 400) * std::max(escala, 1.0)).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(escala, escala);
    desenho(p, A, b, t);
    p.end();
    QImage permitida(img.size(), QImage::Format_Grayscale8);
    permitida.fill(0);
    QPainter m(&permitida);
    for (const QRectF& c : cx)
        m.fillRect(QRectF(c.topLeft() * escala, c.size() * escala).adjusted(-1.5, -1.5, 1.5, 1.5).toAlignedRect(),
                   Qt::white);
    m.end();
    int fora = 0;
    *pintados = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        const uchar* dentro = permitida.constScanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(linha[x]) == 0)
                continue;
            ++*pintados;
            if (dentro[x] == 0)
                ++fora;
        }
    }
    return fora;
}

}

void TstDesenhoEnlace::caixasCobremADecoracao_data()
{
    casosDeCaixas();
}

void TstDesenhoEnlace::caixasCobremADecoracao()
{
    QFETCH(DesenhoNoInstante, desenho);
    QFETCH(Caixas, caixas);
    QFETCH(QPointF, b);
    QFETCH(double, escala);
    // Instantes com as cabeças em lugares diferentes, um deles na volta do
    // fim ao começo do enlace.
    for (double t : {0.0, 77.0, 333.0, 505.0, 871.0, 1234.0, 1549.0, 2011.0, 2590.0}) {
        CaixasDecoracao cx;
        caixas(A, b, t, t, &cx);
        int pintados = 0;
        const int fora = pixelsFora(desenho, b, escala, t, cx, &pintados);
        QVERIFY2(fora == 0, qPrintable(QStringLiteral("t=%1: %2 de %3 pixels fora").arg(t).arg(fora).arg(pintados)));
        if (QLineF(A, b).length() > 100)
            QVERIFY(pintados > 0);
    }
}

void TstDesenhoEnlace::caixasDoIntervaloCobremCadaInstante_data()
{
    casosDeCaixas();
}

// Tudo o que a decoração pinta em cada instante de um intervalo cai nas
// caixas do intervalo.
void TstDesenhoEnlace::caixasDoIntervaloCobremCadaInstante()
{
    QFETCH(DesenhoNoInstante, desenho);
    QFETCH(Caixas, caixas);
    QFETCH(QPointF, b);
    QFETCH(double, escala);
    // Intervalos curtos (um quadro), os que passam pela volta do fim ao
    // começo do enlace e um maior que o período.
    const QList<QPair<double, double>> intervalos = {{0, 32}, {1234, 1266}, {500, 900}, {0, 2599}, {10, 9000}};
    for (const auto& [t0, t1] : intervalos) {
        CaixasDecoracao doIntervalo;
        caixas(A, b, t0, t1, &doIntervalo);
        for (double t = t0; t <= t1; t += (t1 - t0) / 12) {
            int pintados = 0;
            const int fora = pixelsFora(desenho, b, escala, t, doIntervalo, &pintados);
            QVERIFY2(fora == 0, qPrintable(QStringLiteral("t=%1 em [%2, %3]: %4 de %5 pixels fora")
                                               .arg(t).arg(t0).arg(t1).arg(fora).arg(pintados)));
        }
    }
}

QTEST_MAIN(TstDesenhoEnlace)
#include "tst_desenhoenlace.moc"
