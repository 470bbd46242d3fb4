#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QtTest>

#include "fixturatelamapa.h"
#include "mapa/telamapa.h"

using namespace zarn;
using namespace fixtura;

namespace {

// Uma grade de nós ligados por enlaces de vários tipos que se cruzam, com
// rótulos de tráfego: um passo do arrasto que esquece de repintar um pedaço
// deixa ali o desenho do passo anterior.
Mapa mapaDeArrasto()
{
    constexpr int COLUNAS = 5;
    constexpr int LINHAS = 3;
    Mapa m;
    m.redes = {rede(1, QStringLiteral("Matriz"))};
    for (int l = 0; l < LINHAS; ++l)
        for (int c = 0; c < COLUNAS; ++c) {
            const QString chave = QString::number(l * COLUNAS + c + 1);
            const double x = c * 180 + (l % 2) * 50;
            m.nos << (c == 2 && l == 2 ? objeto(chave, 1, x, l * 140) : dispositivo(chave, 1, x, l * 140));
        }
    const QStringList tipos = {QStringLiteral("CABO"), QStringLiteral("FIBRA"), QStringLiteral("PTP"),
                               QStringLiteral("VPN"), QStringLiteral("CABO_100M")};
    int codigo = 1;
    const int total = COLUNAS * LINHAS;
    for (int i = 1; i <= total; ++i)
        for (const int salto : {1, COLUNAS, COLUNAS + 1}) {
            if (i + salto > total)
                continue;
            Enlace e = enlace(codigo, QString::number(i), QString::number(i + salto), tipos.at(codigo % tipos.size()));
            e.monitorar = codigo % 3 == 0;
            m.enlaces << e;
            ++codigo;
        }
    return m;
}

// O relógio da animação parado: os quadros só mudam com o arrasto.
void montar(TelaMapa& tela, const Mapa& m, bool animacao, double escala)
{
    tela.resize(1400, 800);
    tela.fixarRelogioAnimacao(1234);
    tela.definirTema(Tema::escuroPadrao());
    tela.definirMapa(m);
    tela.definirVista(1);
    PrefsMapa prefs;
    prefs.animacao = animacao;
    tela.definirPrefs(prefs);
    tela.aplicarCentro(QPointF(420, 160), escala);
    tela.podeEditarMapa = true;
}

QImage quadro(TelaMapa& tela, const QRegion& regiao = QRegion(), QImage* sobre = nullptr)
{
    QImage img = sobre ? *sobre : QImage(tela.size(), QImage::Format_ARGB32_Premultiplied);
    if (!sobre)
        img.fill(Qt::black);
    // O render põe o canto da região no ponto dado: a região vai no lugar dela.
    tela.render(&img, regiao.boundingRect().topLeft(), regiao, QWidget::DrawWindowBackground);
    return img;
}

QPointF naTela(const TelaMapa& tela, const QString& chave)
{
    return centroNo(*tela.mapa().no(chave)) * tela.escala() + tela.deslocamento();
}

// Registra a região de cada pintura da tela.
class RegistroPintura : public QObject {
public:
    QList<QRegion> regioes;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            regioes << static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

}

class TstTelaMapaArrasto : public QObject {
    Q_OBJECT
private slots:
    void init() { isolarConfiguracoes(); }
    void passosComoQuadroInteiro_data();
    void passosComoQuadroInteiro();
    void janelaPintaSoOQueOPassoSuja();
};

void TstTelaMapaArrasto::passosComoQuadroInteiro_data()
{
    QTest::addColumn<bool>("animacao");
    QTest::addColumn<double>("escala");
    QTest::addColumn<QStringList>("selecao");
    QTest::addColumn<QString>("pego");
    QTest::newRow("um nó, parado") << false << 1.0 << QStringList() << QStringLiteral("8");
    QTest::newRow("um nó, animado") << true << 1.0 << QStringList() << QStringLiteral("8");
    QTest::newRow("um nó, animado afastado") << true << 0.45 << QStringList() << QStringLiteral("7");
    QTest::newRow("um nó, animado de perto") << true << 1.8 << QStringList() << QStringLiteral("8");
    QTest::newRow("três selecionados, animado") << true << 1.0 << QStringList{"7", "8", "13"} << QStringLiteral("8");
    QTest::newRow("três selecionados, afastado") << true << 0.45 << QStringList{"2", "8", "9"} << QStringLiteral("9");
}

// Cada passo do arrasto repinta só o retângulo que ele pede (o de antes e o
// de depois do passo), por cima do quadro anterior: depois de vários passos,
// indo e voltando, a imagem é a mesma, pixel a pixel, de um quadro pintado
// inteiro no mesmo instante; solto o nó, o quadro é o de uma tela nova com
// ele no lugar novo.
void TstTelaMapaArrasto::passosComoQuadroInteiro()
{
    QFETCH(bool, animacao);
    QFETCH(double, escala);
    QFETCH(QStringList, selecao);
    QFETCH(QString, pego);
    TelaMapa tela;
    montar(tela, mapaDeArrasto(), animacao, escala);
    if (!selecao.isEmpty())
        tela.definirSelecao(selecao);
    QImage tela0 = quadro(tela);
    const QPointF inicio = naTela(tela, pego);
    pressionar(&tela, inicio);
    // O primeiro passo troca o repouso pelo gesto: a tela toda.
    mover(&tela, inicio + QPointF(8, 5));
    QCOMPARE(tela.retanguloDoArrasto(), tela.rect());
    QImage acumulada = quadro(tela, QRegion(), &tela0);
    const QList<QPointF> passos = {{20, 11}, {45, 30}, {31, -17}, {-26, 40}, {12, 9}};
    for (const QPointF& passo : passos) {
        const QRect antes = tela.retanguloDoArrasto();
        mover(&tela, inicio + passo);
        const QRect pedido = antes | tela.retanguloDoArrasto();
        // De perto os enlaces de um nó só cruzam a tela quase toda.
        const int teto = escala > 1 ? tela.width() * tela.height() : tela.width() * tela.height() / 2;
        QVERIFY2(pedido.width() * pedido.height() < teto,
                 qPrintable(QStringLiteral("%1x%2").arg(pedido.width()).arg(pedido.height())));
        acumulada = quadro(tela, QRegion(pedido), &acumulada);
    }
    QCOMPARE(acumulada, quadro(tela));

    soltar(&tela, inicio + passos.last());
    const QImage solto = quadro(tela);
    TelaMapa nova;
    montar(nova, tela.mapa(), animacao, escala);
    nova.definirSelecao(tela.selecao());
    QCOMPARE(solto, quadro(nova));
}

// Na janela de verdade: os passos depois do primeiro pedem pinturas
// pequenas, e o que fica na janela é o quadro inteiro do mesmo instante.
void TstTelaMapaArrasto::janelaPintaSoOQueOPassoSuja()
{
    TelaMapa tela;
    montar(tela, mapaDeArrasto(), false, 1.0);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    esperarSemPintura(&tela);
    const QPointF inicio = naTela(tela, QStringLiteral("8"));
    pressionar(&tela, inicio);
    mover(&tela, inicio + QPointF(8, 5));
    esperarSemPintura(&tela);
    RegistroPintura registro;
    tela.installEventFilter(&registro);
    for (const QPointF& passo : {QPointF(20, 11), QPointF(45, 30), QPointF(-26, 40)}) {
        mover(&tela, inicio + passo);
        esperarSemPintura(&tela);
    }
    tela.removeEventFilter(&registro);
    QVERIFY(!registro.regioes.isEmpty());
    for (const QRegion& r : std::as_const(registro.regioes)) {
        const QRect q = r.boundingRect();
        QVERIFY2(q.width() * q.height() < tela.width() * tela.height() / 2,
                 qPrintable(QStringLiteral("%1x%2").arg(q.width()).arg(q.height())));
    }
    QBackingStore* loja = tela.backingStore();
    QVERIFY(loja);
    const QImage* janela = dynamic_cast<const QImage*>(loja->paintDevice());
    if (!janela)
        QSKIP("a plataforma não expõe a imagem da janela");
    QImage naJanela = janela->copy(tela.rect()).convertToFormat(QImage::Format_RGB32);
    QImage esperado = quadro(tela).convertToFormat(QImage::Format_RGB32);
    // Os filhos visíveis (minimapa) não entram no quadro da tela.
    for (const QObject* o : tela.children())
        if (const auto* filho = qobject_cast<const QWidget*>(o); filho && filho->isVisible())
            for (QImage* img : {&naJanela, &esperado}) {
                QPainter p(img);
                p.fillRect(filho->geometry(), Qt::black);
            }
    QCOMPARE(naJanela, esperado);
    soltar(&tela, inicio + QPointF(-26, 40));
}

QTEST_MAIN(TstTelaMapaArrasto)
#include "tst_telamapa_arrasto.moc"
