#include <QImage>
#include <QPainter>
#include <QtTest>

#include "mapa/camadadeslizante.h"

using namespace zarn;

namespace {

// Uma cena com bordas antialiasadas em posições fracionárias: qualquer erro
// de um pixel no deslize ou nas faixas aparece na comparação.
void cena(QPainter& p, const QPointF& deslocamento, double escala)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(deslocamento);
    p.scale(escala, escala);
    p.setPen(QPen(QColor(200, 40, 90, 200), 3.3));
    p.setBrush(QColor(30, 160, 220, 140));
    for (int i = 0; i < 12; ++i)
        p.drawEllipse(QPointF(37.3 * i, 21.7 * i), 19.6, 11.2);
    p.drawLine(QPointF(-50.2, 300.7), QPointF(700.1, -20.4));
}

CamadaDeslizante::Desenho desenho(const QPointF& deslocamento, double escala, bool opaca)
{
    return [=](QPainter& p, const QRectF& area) {
        if (opaca)
            p.fillRect(area, QColor(15, 23, 42));
        cena(p, deslocamento, escala);
    };
}

// O pintor do Qt recorta traços longos na borda da imagem (ou da faixa), e a
// borda em outro lugar muda o arredondamento de alguns pixels do traço em
// poucos níveis: deslizar e pintar de novo podem diferir nisso, nunca em mais.
// Com a margem as bordas caem em outros lugares, e a diferença chega a 4.
constexpr int TOLERANCIA = 3;
constexpr int TOLERANCIA_COM_MARGEM = 4;

bool quaseIguais(const QImage& a, const QImage& b, int tolerancia = TOLERANCIA)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            if (std::abs(qRed(pa) - qRed(pb)) > tolerancia || std::abs(qGreen(pa) - qGreen(pb)) > tolerancia
                || std::abs(qBlue(pa) - qBlue(pb)) > tolerancia || std::abs(qAlpha(pa) - qAlpha(pb)) > tolerancia)
                return false;
        }
    return true;
}

QImage pronta(const QPointF& deslocamento, double escala, bool opaca)
{
    CamadaDeslizante c;
    c.preparar(QSize(400, 300), 1, opaca, 1, escala, deslocamento, desenho(deslocamento, escala, opaca));
    return c.imagemNaTela();
}

}

class TstCamadaDeslizante : public QObject {
    Q_OBJECT
private slots:
    void deslizaComoSeRepintasse_data();
    void deslizaComoSeRepintasse();
    void repintaQuandoNaoDaParaDeslizar_data();
    void repintaQuandoNaoDaParaDeslizar();
    void passosSeguidosDaoAVolta_data();
    void passosSeguidosDaoAVolta();
    void margemPoupaAsFaixas();
};

void TstCamadaDeslizante::deslizaComoSeRepintasse_data()
{
    QTest::addColumn<QPointF>("passo");
    QTest::addColumn<bool>("opaca");
    QTest::addColumn<int>("faixas");
    QTest::newRow("direita") << QPointF(3, 0) << true << 1;
    QTest::newRow("esquerda") << QPointF(-5, 0) << true << 1;
    QTest::newRow("baixo") << QPointF(0, 4) << true << 1;
    QTest::newRow("cima") << QPointF(0, -7) << true << 1;
    QTest::newRow("diagonal") << QPointF(6, -2) << true << 2;
    QTest::newRow("longe") << QPointF(-250, 190) << true << 2;
    QTest::newRow("parada") << QPointF(0, 0) << true << 0;
    QTest::newRow("transparente") << QPointF(-9, 11) << false << 2;
}

// Depois de passos inteiros, a camada é a mesma que uma pintada direto na
// vista nova, e só as faixas descobertas foram pintadas.
void TstCamadaDeslizante::deslizaComoSeRepintasse()
{
    QFETCH(QPointF, passo);
    QFETCH(bool, opaca);
    QFETCH(int, faixas);
    const QPointF inicio(10.25, 20.5); // fase subpixel que tem de ser mantida
    CamadaDeslizante c;
    c.preparar(QSize(400, 300), 1, opaca, 7, 1.3, inicio, desenho(inicio, 1.3, opaca));
    QCOMPARE(c.repinturas(), 1);
    const QPointF fim = inicio + passo;
    c.preparar(QSize(400, 300), 1, opaca, 7, 1.3, fim, desenho(fim, 1.3, opaca));
    QCOMPARE(c.repinturas(), 1);
    QCOMPARE(c.faixas(), faixas);
    QVERIFY(quaseIguais(c.imagemNaTela(), pronta(fim, 1.3, opaca)));
    QCOMPARE(c.deslocamento(), fim);
}

void TstCamadaDeslizante::repintaQuandoNaoDaParaDeslizar_data()
{
    QTest::addColumn<QPointF>("passo");
    QTest::addColumn<double>("escala");
    QTest::addColumn<quint64>("conteudo");
    QTest::newRow("fração de pixel") << QPointF(2.5, 0) << 1.3 << quint64(7);
    QTest::newRow("escala nova") << QPointF(2, 0) << 1.4 << quint64(7);
    QTest::newRow("conteúdo novo") << QPointF(2, 0) << 1.3 << quint64(8);
    QTest::newRow("passo maior que a tela") << QPointF(400, 0) << 1.3 << quint64(7);
}

void TstCamadaDeslizante::repintaQuandoNaoDaParaDeslizar()
{
    QFETCH(QPointF, passo);
    QFETCH(double, escala);
    QFETCH(quint64, conteudo);
    const QPointF inicio(10.25, 20.5);
    CamadaDeslizante c;
    c.preparar(QSize(400, 300), 1, true, 7, 1.3, inicio, desenho(inicio, 1.3, true));
    const QPointF fim = inicio + passo;
    c.preparar(QSize(400, 300), 1, true, conteudo, escala, fim, desenho(fim, escala, true));
    QCOMPARE(c.repinturas(), 2);
    QCOMPARE(c.faixas(), 0);
    QVERIFY(quaseIguais(c.imagemNaTela(), pronta(fim, escala, true)));
}

// A camada posta por desenhar() num quadro do tamanho da tela.
QImage posta(const CamadaDeslizante& c, double razao)
{
    QImage q(QSize(400, 300) * razao, QImage::Format_ARGB32_Premultiplied);
    q.setDevicePixelRatio(razao);
    q.fill(Qt::transparent);
    QPainter p(&q);
    c.desenhar(p);
    p.end();
    return q;
}

void TstCamadaDeslizante::passosSeguidosDaoAVolta_data()
{
    QTest::addColumn<double>("razao");
    QTest::addColumn<bool>("opaca");
    QTest::addColumn<int>("margem");
    QTest::newRow("opaca") << 1.0 << true << 0;
    QTest::newRow("transparente") << 1.0 << false << 0;
    QTest::newRow("razão 2") << 2.0 << true << 0;
    QTest::newRow("com margem") << 1.0 << true << 24;
    QTest::newRow("transparente com margem") << 1.0 << false << 24;
    QTest::newRow("razão 2 com margem") << 2.0 << false << 24;
}

// Passos que, somados, passam das bordas da imagem várias vezes: depois de
// cada um a camada posta na tela é a pintada direto na vista nova.
void TstCamadaDeslizante::passosSeguidosDaoAVolta()
{
    QFETCH(double, razao);
    QFETCH(bool, opaca);
    QFETCH(int, margem);
    const QList<QPointF> passos = {{37, -23}, {-120, 80}, {150, 5}, {-3, -140}, {199, 149}, {-1, 0}, {0, 1},
                                   {-180, -120}, {120, 60}, {5, 5}, {-9, 3}, {20, -20}};
    const int tolerancia = margem > 0 ? TOLERANCIA_COM_MARGEM : TOLERANCIA;
    QPointF vista(10.25, 20.5);
    CamadaDeslizante c(margem);
    c.preparar(QSize(400, 300), razao, opaca, 7, 1.3, vista, desenho(vista, 1.3, opaca));
    for (const QPointF& passo : passos) {
        vista += passo / razao;
        c.preparar(QSize(400, 300), razao, opaca, 7, 1.3, vista, desenho(vista, 1.3, opaca));
        CamadaDeslizante direto(margem);
        direto.preparar(QSize(400, 300), razao, opaca, 7, 1.3, vista, desenho(vista, 1.3, opaca));
        QVERIFY2(quaseIguais(c.imagemNaTela(), direto.imagemNaTela(), tolerancia),
                 qPrintable(QStringLiteral("vista %1, %2").arg(vista.x()).arg(vista.y())));
        QVERIFY(quaseIguais(posta(c, razao), posta(direto, razao), tolerancia));
    }
    QCOMPARE(c.repinturas(), 1);
}

// Passos pequenos dentro da margem não pintam nada; o que passa dela refaz
// a margem inteira de uma vez, em volta da tela de agora.
void TstCamadaDeslizante::margemPoupaAsFaixas()
{
    QPointF vista(10.25, 20.5);
    CamadaDeslizante c(24);
    c.preparar(QSize(400, 300), 1, true, 7, 1.3, vista, desenho(vista, 1.3, true));
    for (int i = 0; i < 8; ++i) {
        vista += QPointF(3, 0);
        c.preparar(QSize(400, 300), 1, true, 7, 1.3, vista, desenho(vista, 1.3, true));
    }
    QCOMPARE(c.faixas(), 0);
    vista += QPointF(3, 0); // 27 pixels para a direita: passou da margem
    c.preparar(QSize(400, 300), 1, true, 7, 1.3, vista, desenho(vista, 1.3, true));
    QCOMPARE(c.faixas(), 1);
    QCOMPARE(c.repinturas(), 1);
    CamadaDeslizante direto(24);
    direto.preparar(QSize(400, 300), 1, true, 7, 1.3, vista, desenho(vista, 1.3, true));
    QVERIFY(quaseIguais(c.imagemNaTela(), direto.imagemNaTela(), TOLERANCIA_COM_MARGEM));
    // E a margem refeita vale de novo para os passos seguintes.
    for (int i = 0; i < 8; ++i) {
        vista += QPointF(-3, 2);
        c.preparar(QSize(400, 300), 1, true, 7, 1.3, vista, desenho(vista, 1.3, true));
    }
    QCOMPARE(c.faixas(), 1);
}

QTEST_MAIN(TstCamadaDeslizante)
#include "tst_camadadeslizante.moc"
