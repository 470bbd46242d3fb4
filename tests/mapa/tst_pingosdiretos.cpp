#include <QImage>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

#include "fixturatelamapa.h"
#include "mapa/pingosdiretos.h"
#include "mapa/telamapa.h"

using namespace zarn;
using namespace fixtura;

namespace {

// Uma grade densa de nós com enlaces de um tipo só em três direções: afastada,
// as decorações cobrem boa parte do quadro, e um pingo fora do lugar ou com
// tinta errada aparece na conta.
Mapa grade(const QString& tipo)
{
    constexpr int COLUNAS = 24;
    constexpr int LINHAS = 14;
    constexpr double PASSO = 210;
    Mapa m;
    m.redes = {rede(1, QStringLiteral("Matriz"))};
    for (int l = 0; l < LINHAS; ++l)
        for (int c = 0; c < COLUNAS; ++c)
            m.nos << dispositivo(QString::number(l * COLUNAS + c + 1), 1, c * PASSO + (l % 2) * 60, l * PASSO * 0.8);
    int codigo = 1;
    const int total = COLUNAS * LINHAS;
    for (int i = 1; i <= total; ++i)
        for (const int salto : {1, COLUNAS, COLUNAS + 1}) {
            if (i + salto > total || (salto != COLUNAS && i % COLUNAS == 0))
                continue;
            Enlace e = enlace(codigo, QString::number(i), QString::number(i + salto), tipo);
            e.monitorar = codigo % 4 == 0;
            m.enlaces << e;
            ++codigo;
        }
    return m;
}

QImage quadro(const QString& tipo, const QString& tema, double escala, int intensidade, double instante,
              bool barato)
{
    desenho::PingosDiretos::usar(barato);
    TelaMapa tela;
    tela.resize(900, 520);
    tela.fixarRelogioAnimacao(instante);
    tela.definirTema(Tema::porNome(tema));
    const Mapa m = grade(tipo);
    tela.definirMapa(m);
    tela.definirVista(1);
    PrefsMapa prefs;
    prefs.animacao = true;
    prefs.intensidade = intensidade;
    prefs.velocidade = intensidade;
    tela.definirPrefs(prefs);
    tela.aplicarCentro(QPointF(2400, 1400), escala);
    QImage img(tela.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    tela.render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    desenho::PingosDiretos::usar(true);
    return img;
}

// Quantos pixels diferem em mais de 'niveis' num canal, e quantos diferem.
void contar(const QImage& a, const QImage& b, int niveis, int* fora, int* diferentes)
{
    *fora = 0;
    *diferentes = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                                    std::abs(qBlue(pa) - qBlue(pb))});
            *fora += d > niveis;
            *diferentes += d > 0;
        }
}

}

class TstPingosDiretos : public QObject {
    Q_OBJECT
private slots:
    void init() { isolarConfiguracoes(); }
    void baratoPertoDoCompleto_data();
    void baratoPertoDoCompleto();
};

void TstPingosDiretos::baratoPertoDoCompleto_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("tema");
    QTest::addColumn<double>("escala");
    QTest::addColumn<int>("intensidade");
    // Afastado, com as partes menores que um pixel.
    for (const char* tipo : {"CABO", "CABO_100M"})
        for (const char* tema : {"escuro", "claro"})
            for (const double escala : {0.2, 0.35, 0.6})
                QTest::addRow("%s, %s, %.2f", tipo, tema, escala)
                    << QString::fromLatin1(tipo) << QString::fromLatin1(tema) << escala << 50;
    QTest::newRow("CABO, escuro, 0.20, intensidade cheia") << QStringLiteral("CABO") << QStringLiteral("escuro")
                                                           << 0.2 << 100;
    QTest::newRow("CABO, claro, 0.30, intensidade baixa") << QStringLiteral("CABO") << QStringLiteral("claro")
                                                          << 0.3 << 5;
    // As outras decorações não têm partes baratas; de perto, nada vai por elas.
    QTest::newRow("FIBRA, escuro, 0.20") << QStringLiteral("FIBRA") << QStringLiteral("escuro") << 0.2 << 50;
    QTest::newRow("PTP, claro, 0.20") << QStringLiteral("PTP") << QStringLiteral("claro") << 0.2 << 50;
    QTest::newRow("CABO, escuro, 1.00") << QStringLiteral("CABO") << QStringLiteral("escuro") << 1.0 << 50;
    QTest::newRow("CABO, claro, 1.00, intensidade baixa") << QStringLiteral("CABO") << QStringLiteral("claro")
                                                          << 1.0 << 0;
    QTest::newRow("CABO_100M, escuro, 2.30") << QStringLiteral("CABO_100M") << QStringLiteral("escuro") << 2.3
                                             << 100;
}

// O quadro animado com as partes menores que um pixel em pingos fica a até 8
// níveis por canal do desenho completo em pelo menos 99,5% dos pixels, em
// dois instantes; de perto (escala 1 ou mais) ele é o mesmo, byte a byte.
void TstPingosDiretos::baratoPertoDoCompleto()
{
    QFETCH(QString, tipo);
    QFETCH(QString, tema);
    QFETCH(double, escala);
    QFETCH(int, intensidade);
    constexpr int NIVEIS = 8;
    constexpr double FRACAO_FORA = 0.005;
    const bool temPartesBaratas = escala < 1 && tipo.startsWith(QLatin1String("CABO"));
    for (const double instante : {1234.0, 5678.0}) {
        const QImage completo = quadro(tipo, tema, escala, intensidade, instante, false);
        const QImage barato = quadro(tipo, tema, escala, intensidade, instante, true);
        int fora = 0;
        int diferentes = 0;
        contar(completo, barato, NIVEIS, &fora, &diferentes);
        const int pixels = completo.width() * completo.height();
        QVERIFY2(fora <= FRACAO_FORA * pixels,
                 qPrintable(QStringLiteral("%1 de %2 pixels a mais de %3 níveis").arg(fora).arg(pixels).arg(NIVEIS)));
        // De perto, e nas decorações sem partes baratas, nada muda.
        if (!temPartesBaratas)
            QCOMPARE(barato, completo);
        else if (diferentes > 0)
            qInfo("%d pixels diferentes, %d a mais de %d níveis", diferentes, fora, NIVEIS);
    }
}

QTEST_MAIN(TstPingosDiretos)
#include "tst_pingosdiretos.moc"
