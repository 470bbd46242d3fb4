#include <QImage>
#include <QPainter>
#include <QtTest>

#include "diferencaimagens.h"
#include "mapa/imagensluz.h"

using namespace zarn;
using namespace zarn::desenho;
using namespace fixtura;

namespace {

ChavePulso chavePulso(int raio64, quint8 qx, quint8 qy)
{
    ChavePulso c;
    c.px = -9 * 64;
    c.py = 3 * 64;
    c.raio = raio64;
    c.cor = qRgb(255, 60, 0);
    c.qx = qx;
    c.qy = qy;
    return c;
}

// Enche o orçamento de memória das imagens prontas com halos grandes, todos
// de chaves novas: passou dele, tudo é jogado fora.
void encherOrcamento(int semente)
{
    // Imagens novas até passar do orçamento, qualquer que seja ele.
    qint64 bytes = 0;
    for (int k = 0; bytes <= ORCAMENTO_PRONTAS; ++k)
        bytes += imagemLuz(false, QColor::fromRgb(qRgb(semente & 0xff, k & 0xff, k >> 8)), 60 * 16, k % FRACOES,
                           3, 61)
                     .bytes();
}

}

class TstImagensLuz : public QObject {
    Q_OBJECT
private slots:
    void mesmaChaveMesmaImagem();
    void orcamentoRefazIgual();
    void larguraMultiplaDeQuatro();
    void luzProntaComoOPintor_data();
    void luzProntaComoOPintor();
    void pulsoComACabecaNaOrigem();
    void tintaCobreOsPixelsPintados_data();
    void tintaCobreOsPixelsPintados();
};

void TstImagensLuz::mesmaChaveMesmaImagem()
{
    const Pronta& a = imagemLuz(true, QColor(10, 20, 30), 40, 3, 5, 4);
    const uchar* bits = a.bits;
    const Pronta& b = imagemLuz(true, QColor(10, 20, 30), 40, 3, 5, 4);
    QCOMPARE(b.bits, bits);
    // O alfa da cor não entra na chave nem na imagem (entra como opacidade).
    const Pronta& c = imagemLuz(true, QColor(10, 20, 30, 90), 40, 3, 5, 4);
    QCOMPARE(c.bits, bits);
    const Pronta& d = imagemLuz(false, QColor(10, 20, 30), 40, 3, 5, 4);
    QVERIFY(d.bits != bits);
}

// Cada imagem depende só da chave: jogada fora pelo orçamento, a refeita
// sai igual, byte a byte.
void TstImagensLuz::orcamentoRefazIgual()
{
    const QImage luz = imagemLuz(false, QColor(125, 211, 252), 57, 5, 2, 5).imagem;
    const QImage pulso = imagemPulso(chavePulso(230, 1, 3)).pronta.imagem;
    encherOrcamento(1);
    const Pronta& luzNova = imagemLuz(false, QColor(125, 211, 252), 57, 5, 2, 5);
    // A cópia guarda os pixels antigos: outro endereço diz que foi refeita.
    QVERIFY(luzNova.bits != luz.constBits());
    QCOMPARE(luzNova.imagem, luz);
    encherOrcamento(2);
    const ImagemPulso& pulsoNovo = imagemPulso(chavePulso(230, 1, 3));
    QVERIFY(pulsoNovo.pronta.bits != pulso.constBits());
    QCOMPARE(pulsoNovo.pronta.imagem, pulso);
}

// As fileiras são misturadas de quatro em quatro pixels: a largura vem
// completada com pixels vazios.
void TstImagensLuz::larguraMultiplaDeQuatro()
{
    for (int borda = 1; borda < 9; ++borda) {
        const Pronta& p = imagemLuz(false, Qt::white, 16 * borda - 8, 0, 0, borda);
        QCOMPARE(p.largura % 4, 0);
        QCOMPARE(p.altura, 2 * borda + 1);
        QVERIFY(p.premultiplicada);
        for (int y = 0; y < p.altura; ++y)
            for (int x = 2 * borda + 1; x < p.largura; ++x)
                QCOMPARE(p.imagem.pixel(x, y), 0u);
    }
    for (int r = 64; r < 600; r += 97) {
        const ImagemPulso& ip = imagemPulso(chavePulso(r, 2, 0));
        QCOMPARE(ip.pronta.largura % 4, 0);
        QVERIFY(ip.pronta.premultiplicada);
    }
}

void TstImagensLuz::luzProntaComoOPintor_data()
{
    QTest::addColumn<int>("qx");
    QTest::addColumn<int>("qy");
    QTest::addColumn<double>("raio");
    QTest::newRow("no pixel") << 0 << 0 << 1.6;
    QTest::newRow("fração") << 3 << 5 << 2.4;
    QTest::newRow("grande") << 7 << 1 << 6.1;
}

// O halo e o núcleo prontos, um sobre o outro, como desenharPontoDeLuz no
// mesmo lugar.
void TstImagensLuz::luzProntaComoOPintor()
{
    QFETCH(int, qx);
    QFETCH(int, qy);
    QFETCH(double, raio);
    const QColor halo(255, 60, 0);
    const int rHalo16 = qRound(3.2 * raio * 16);
    const int rNucleo16 = qRound(raio * 16);
    const int bordaHalo = int(std::ceil(rHalo16 / 16.0)) + 1;
    const int bordaNucleo = int(std::ceil(rNucleo16 / 16.0)) + 1;
    const QPoint centro(40, 40);
    QImage prontas(80, 80, QImage::Format_ARGB32_Premultiplied);
    prontas.fill(Qt::black);
    {
        QPainter p(&prontas);
        p.drawImage(centro - QPoint(bordaHalo, bordaHalo),
                    imagemLuz(false, halo, rHalo16, qx, qy, bordaHalo).imagem);
        p.drawImage(centro - QPoint(bordaNucleo, bordaNucleo),
                    imagemLuz(true, Qt::white, rNucleo16, qx, qy, bordaNucleo).imagem);
    }
    QImage pintor(80, 80, QImage::Format_ARGB32_Premultiplied);
    pintor.fill(Qt::black);
    {
        QPainter p(&pintor);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QPointF(centro) + QPointF(qx, qy) / double(FRACOES);
        desenharPontoDeLuz(p, c, Qt::white, halo, rNucleo16 / 16.0, 1.0);
    }
    QVERIFY(prontas.pixelColor(centro).red() == 255);
    const int d = diferencaMaxima(prontas, pintor);
    // O halo pronto tem o raio arredondado a dezesseis avos de pixel, e o
    // pintor pinta o de 3,2 vezes o raio: poucos níveis (medido: até 3).
    QVERIFY2(d <= 4, qPrintable(QString::number(d)));
}

void TstImagensLuz::pulsoComACabecaNaOrigem()
{
    const ImagemPulso& ip = imagemPulso(chavePulso(3 * 64, 0, 0));
    QVERIFY(QRect(QPoint(), ip.pronta.imagem.size()).contains(ip.origem));
    // A cabeça: o núcleo branco, opaco a 0,9.
    const QColor cabeca = ip.pronta.imagem.pixelColor(ip.origem);
    QVERIFY2(cabeca.alpha() >= 220, qPrintable(QString::number(cabeca.alpha())));
    QVERIFY(cabeca.blue() > 200);
    // A cauda vai para o lado do passo (-9, 3): o pixel a dois passos acende,
    // o do lado oposto, além do halo da cabeça, não.
    QVERIFY(ip.pronta.imagem.pixelColor(ip.origem + QPoint(-18, 6)).alpha() > 0);
    QVERIFY(ip.pronta.imagem.pixelColor(ip.origem + QPoint(11, -4)).alpha() == 0);
}

void TstImagensLuz::tintaCobreOsPixelsPintados_data()
{
    QTest::addColumn<bool>("nucleo");
    QTest::addColumn<int>("raio16");
    QTest::addColumn<int>("qx");
    QTest::addColumn<int>("qy");
    // Afastado, as faíscas e a cabeça da corrente são menores que um pixel.
    QTest::newRow("faísca, halo") << false << 11 << 3 << 6;
    QTest::newRow("faísca, núcleo") << true << 3 << 7 << 0;
    QTest::newRow("cabeça, halo") << false << 31 << 0 << 4;
    QTest::newRow("grande") << false << 16 * 9 << 5 << 5;
    QTest::newRow("raio mínimo") << true << 1 << 0 << 0;
}

// A caixa da tinta de uma imagem pronta tem todo pixel não vazio dela e
// encosta nele nas quatro bordas: quem põe a imagem só olha a caixa, então
// um pixel de fora some do quadro; e a caixa em quatros fica dentro da imagem.
void TstImagensLuz::tintaCobreOsPixelsPintados()
{
    QFETCH(bool, nucleo);
    QFETCH(int, raio16);
    QFETCH(int, qx);
    QFETCH(int, qy);
    const int borda = int(std::ceil(raio16 / 16.0)) + 1;
    const Pronta& p = imagemLuz(nucleo, QColor(251, 191, 36), raio16, qx, qy, borda);
    QRect pintados;
    for (int y = 0; y < p.altura; ++y)
        for (int x = 0; x < p.largura; ++x)
            if (p.imagem.pixel(x, y) != 0)
                pintados |= QRect(x, y, 1, 1);
    QCOMPARE(p.tinta, pintados);
    const QRect quatros = p.tintaEmQuatros();
    QVERIFY(quatros.contains(p.tinta) || p.tinta.isEmpty());
    QVERIFY(QRect(0, 0, p.largura, p.altura).contains(quatros) || quatros.isEmpty());
    QCOMPARE(quatros.left() % 4, 0);
    QCOMPARE(quatros.width() % 4, 0);
    // Uma imagem toda vazia não tem tinta.
    QImage vazia(8, 3, QImage::Format_ARGB32_Premultiplied);
    vazia.fill(Qt::transparent);
    QVERIFY(Pronta(vazia).tinta.isEmpty());
}

QTEST_MAIN(TstImagensLuz)
#include "tst_imagensluz.moc"
