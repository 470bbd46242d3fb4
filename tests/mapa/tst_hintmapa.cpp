/*
 * Checks the hint panel of the map, a child widget that shows a title, a subtitle, rows of label
 * and value and, on request, a small chart. The tests fill it through mostrar or
 * mostrarComGrafico, which also set its size; definirGrafico then supplies the chart series and
 * posicionar places it by the cursor. Text and layout are read from properties and sizes. Colours
 * and curves are checked by rendering the widget to an image and looking for pixels in areas
 * worked out from the layout.
 */
#include <QImage>
#include <QWidget>
#include <QtTest>

#include "mapa/hintmapa.h"

using namespace zarn;

namespace {

using Linhas = QList<HintMapa::Linha>;

struct Fontes {
    double hN, hB, hS;
};

// Works out the line heights from the widget's own font, so the expected sizes hold whatever font
// the machine has. The small font is one point less but not under 7.5: 9 gives 8, and 8 gives 7.5.
// The heights stay fractional because the total is rounded only once, at the end.
Fontes fontes(const QWidget& w)
{
    QFont negrito = w.font();
    negrito.setWeight(QFont::Bold);
    QFont pequena = w.font();
    pequena.setPointSizeF(std::max(w.font().pointSizeF() - 1, 7.5));
    return {QFontMetricsF(w.font()).height(), QFontMetricsF(negrito).height(), QFontMetricsF(pequena).height()};
}

// The image has the widget's size, so a pixel in it has the same coordinates as in the widget.
// render also draws a widget that is not on screen, which is why some tests never show the parent.
QImage retrato(HintMapa& h)
{
    QImage img(h.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    h.render(&img);
    return img;
}

// Adds up the differences of the three channels, from 0 to 765; alpha is not counted.
int distancia(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Há algum pixel da cor (quase exata) no retângulo?
bool temCor(const QImage& img, const QRect& r, const QColor& cor)
{
    // QRect::bottom() is top + height - 1, and right() works alike, so the <= covers exactly the
    // rows and columns of the rectangle.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (distancia(img.pixelColor(x, y), cor) <= 12)
                return true;
    return false;
}

// Traço fino de uma das séries: um canal bem acima do outro.
bool temTom(const QImage& img, const QRect& r, int (QColor::*forte)() const, int (QColor::*fraco)() const)
{
    // The two channels come as pointers to QColor getters, so one function finds green over red
    // and red over green. A thin smoothed line may hold no pixel of the pure colour, hence the
    // lead of more than 70 instead of an exact match; greys have equal channels and cannot pass.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if ((c.*forte)() > (c.*fraco)() + 70)
                return true;
        }
    return false;
}

}

class TstHintMapa : public QObject {
    Q_OBJECT
private slots:
    void estadoInicial();
    void alturaDoConteudo();
    void mostrarPublicaPropriedades();
    void mostrarDesligaOGrafico();
    void definirGraficoNaoLigaNemRedimensiona();
    void posicionar_data();
    void posicionar();
    void corDoValorPorStatus_data();
    void corDoValorPorStatus();
    void curvasDoGrafico();
};

void TstHintMapa::estadoInicial()
{
    // The parent is declared before the hint in these tests so that the hint is destroyed first
    // and leaves the parent's list of children. The other way round, the parent would delete an
    // object that lives on the stack.
    QWidget pai;
    pai.resize(400, 300);
    pai.show();
    HintMapa h(&pai);
    QVERIFY(!h.isVisible());
    // Mouse events go through to the widget beneath, so the hint does not take the hover away from
    // it.
    QVERIFY(h.testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!h.isWindow());
    QCOMPARE(h.sizeHint().width(), 252);
}

// The height is a sum of the parts present: a margin of 10 at each end, title + 3, subtitle + 3,
// each row + 3, and for the chart 91 plus its caption. An empty title or subtitle takes no room,
// not even its 3. With hB 16, hS 13 and hN 15 the three cases give 39, 109 and 194.
void TstHintMapa::alturaDoConteudo()
{
    QWidget pai;
    HintMapa h(&pai);
    const Fontes f = fontes(h);
    h.mostrar(QStringLiteral("Título"), QString(), {});
    QCOMPARE(h.alturaConteudo(), qRound(10 + f.hB + 3 + 10));
    QCOMPARE(h.size(), QSize(252, h.alturaConteudo()));

    const Linhas tres = {{"a", "1", ""}, {"b", "2", ""}, {"c", "3", ""}};
    h.mostrar(QStringLiteral("T"), QStringLiteral("sub"), tres);
    QCOMPARE(h.alturaConteudo(), qRound(10 + f.hB + 3 + f.hS + 3 + 3 * (f.hN + 3) + 10));

    h.mostrarComGrafico(QString(), QStringLiteral("sub"), tres, QStringLiteral("Consumo"));
    QCOMPARE(h.alturaConteudo(), qRound(10 + f.hS + 3 + 3 * (f.hN + 3) + 91 + f.hS + 10));
    QCOMPARE(h.height(), h.alturaConteudo());
}

void TstHintMapa::mostrarPublicaPropriedades()
{
    QWidget pai;
    pai.resize(400, 300);
    pai.show();
    QWidget irmao(&pai);
    irmao.show();
    HintMapa h(&pai);
    // Puts the sibling on top first, so the check at the end passes only if mostrar raises the
    // hint itself. Raising a widget moves it to the end of its parent's list of children.
    irmao.raise();
    h.mostrar(QStringLiteral("sw-01"), QStringLiteral("Switch · 10.0.0.1"),
              {{QStringLiteral("Status"), QStringLiteral("Online"), QStringLiteral("online")},
               {QStringLiteral("CPU"), QStringLiteral("12 %"), QString()}});
    QVERIFY(h.isVisible());
    QCOMPARE(h.property("zarn_titulo").toString(), QStringLiteral("sw-01"));
    QCOMPARE(h.property("zarn_sub").toString(), QStringLiteral("Switch · 10.0.0.1"));
    // Each row is published as label=value; the status of the row, here "online", is left out.
    QCOMPARE(h.property("zarn_linhas").toStringList(),
             QStringList({QStringLiteral("Status=Online"), QStringLiteral("CPU=12 %")}));
    // Por cima dos irmãos.
    QCOMPARE(pai.children().last(), &h);
}

void TstHintMapa::mostrarDesligaOGrafico()
{
    QWidget pai;
    HintMapa h(&pai);
    const Linhas linhas = {{"RX ↓", "1 Mbps", ""}};
    h.mostrar(QStringLiteral("a  →  b"), QStringLiteral("Interface eth0"), linhas);
    const int semGrafico = h.height();
    h.mostrarComGrafico(QStringLiteral("a  →  b"), QStringLiteral("Interface eth0"), linhas,
                        QStringLiteral("Carregando consumo…"));
    QVERIFY(h.height() > semGrafico + 90);
    // Leaves series stored on purpose: the plain mostrar that follows must bring the height back
    // even though there is chart data.
    h.definirGrafico({0, 10}, {1, 2}, {0, 10}, {2, 1}, QStringLiteral("Consumo · últimas 8h"));
    h.mostrar(QStringLiteral("a  →  b"), QStringLiteral("Interface eth0"), linhas);
    QCOMPARE(h.height(), semGrafico);
    QCOMPARE(h.property("zarn_linhas").toStringList(), QStringList{QStringLiteral("RX ↓=1 Mbps")});
}

// Only mostrarComGrafico turns the chart on. Series given after a plain mostrar must not make the
// hint grow, or its place by the cursor would no longer fit.
void TstHintMapa::definirGraficoNaoLigaNemRedimensiona()
{
    QWidget pai;
    HintMapa h(&pai);
    h.mostrar(QStringLiteral("x"), QString(), {});
    const QSize antes = h.size();
    h.definirGrafico({0, 10}, {1, 2}, {0, 10}, {2, 1}, QStringLiteral("Consumo · últimas 8h"));
    QCOMPARE(h.size(), antes);
    QCOMPARE(h.alturaConteudo(), antes.height());
}

// The hint is 252 wide and stays 14 from the cursor, so it needs 266 to the right. At x 300 a
// parent of 566 just fits it; at 565 it flips to 300 - 266 = 34. In a parent of 200 with the
// cursor at 100 neither side fits, since the left would give -166, and it sticks to 0.
void TstHintMapa::posicionar_data()
{
    QTest::addColumn<QSize>("tamanhoPai");
    QTest::addColumn<QPointF>("cursor");
    QTest::addColumn<QString>("regraX"); // "+" à direita, "-" à esquerda, "0" colado
    QTest::addColumn<QString>("regraY");
    QTest::newRow("perto da borda direita") << QSize(800, 600) << QPointF(700, 100) << "-" << "+";
    QTest::newRow("perto do fundo") << QSize(800, 600) << QPointF(100, 590) << "+" << "-";
    QTest::newRow("canto de cima") << QSize(800, 600) << QPointF(5, 5) << "+" << "+";
    QTest::newRow("fracao truncada") << QSize(800, 600) << QPointF(5.9, 5.9) << "+" << "+";
    QTest::newRow("sem lugar dos dois lados") << QSize(200, 600) << QPointF(100, 5) << "0" << "+";
    QTest::newRow("cabe exato") << QSize(266 + 300, 600) << QPointF(300, 5) << "+" << "+";
    QTest::newRow("um pixel a menos vira") << QSize(266 + 299, 600) << QPointF(300, 5) << "-" << "+";
}

void TstHintMapa::posicionar()
{
    QFETCH(QSize, tamanhoPai);
    QFETCH(QPointF, cursor);
    QFETCH(QString, regraX);
    QFETCH(QString, regraY);
    QWidget pai;
    pai.resize(tamanhoPai);
    HintMapa h(&pai);
    h.mostrar(QStringLiteral("Título"), QStringLiteral("sub"), {{"a", "b", ""}});
    h.posicionar(cursor);
    const QSize s = h.size();
    // The cut to whole pixels comes after the sum: 5.9 + 14 = 19.9 gives 19. Rounding would give
    // 20.
    auto esperado = [](const QString& regra, double c, int tam) {
        if (regra == QLatin1String("+"))
            return int(c + 14);
        if (regra == QLatin1String("-"))
            return int(c - tam - 14);
        return 0;
    };
    QCOMPARE(h.pos(), QPoint(esperado(regraX, cursor.x(), s.width()), esperado(regraY, cursor.y(), s.height())));
}

// The status is matched exactly, case included; an unknown or empty one leaves the value in the
// normal text colour.
void TstHintMapa::corDoValorPorStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("cor");
    QTest::newRow("online") << "online" << "sucesso";
    QTest::newRow("offline") << "offline" << "erro";
    QTest::newRow("sem_dado") << "sem_dado" << "neutro";
    QTest::newRow("Online com maiuscula") << "Online" << "texto";
    QTest::newRow("vazio") << "" << "texto";
}

void TstHintMapa::corDoValorPorStatus()
{
    QFETCH(QString, status);
    QFETCH(QString, cor);
    QWidget pai;
    pai.resize(600, 400);
    HintMapa h(&pai);
    const Tema t = Tema::claro();
    h.definirTema(t);
    // Full blocks as the value give solid areas of colour, where thin letters might have only
    // blended edges. With no title or subtitle the row starts right at the margin.
    h.mostrar(QString(), QString(), {{QStringLiteral("Status"), QStringLiteral("█████"), status}});
    const QImage img = retrato(h);
    const QHash<QString, QColor> cores = {
        {"sucesso", t.sucesso}, {"erro", t.erro}, {"neutro", t.neutro}, {"texto", t.texto}};
    // Valor à direita da linha, que começa em y 10.
    const QRect areaValor(h.width() / 2, 10, h.width() / 2 - 10, qRound(fontes(h).hN));
    // The expected colour must be there and the others absent. Theme colours within 40 of the
    // expected one are passed over, as they are too close to tell apart.
    QVERIFY(temCor(img, areaValor, cores.value(cor)));
    for (auto it = cores.constBegin(); it != cores.constEnd(); ++it)
        if (it.key() != cor && distancia(it.value(), cores.value(cor)) > 40)
            QVERIFY2(!temCor(img, areaValor, it.value()), qPrintable(it.key()));
    // O rótulo fica no texto suave, à esquerda.
    QVERIFY(temCor(img, QRect(10, 10, 60, qRound(fontes(h).hN)), t.textoSuave));
}

void TstHintMapa::curvasDoGrafico()
{
    QWidget pai;
    pai.resize(600, 400);
    HintMapa h(&pai);
    h.mostrarComGrafico(QString(), QString(), {}, QStringLiteral("Consumo · últimas 8h"));
    // Sem título, subtítulo nem linhas o gráfico começa em y 14.
    const QRect quadro(10, 14, 232, 84);
    const QImage vazio = retrato(h);
    // Ten pixels above the bottom of the frame, below both curves, so this pixel shows the fill
    // and not a line.
    const QPoint meio(quadro.center().x(), quadro.bottom() - 10);
    const QColor fundo = vazio.pixelColor(meio);

    // Entrada constante no teto: linha 4 abaixo do topo, área verde até a base.
    h.definirGrafico({0, 100}, {10, 10}, {}, {}, QStringLiteral("Consumo · últimas 8h"));
    const QImage verde = retrato(h);
    const QColor area = verde.pixelColor(meio);
    QVERIFY2(area.green() > fundo.green() + 10 && area.red() <= fundo.red() + 2, qPrintable(area.name()));
    QVERIFY(temTom(verde, QRect(quadro.left() + 20, quadro.top() + 3, 40, 3), &QColor::green, &QColor::red));

    // Saída na metade do teto, em vermelho, sobre a entrada.
    h.definirGrafico({0, 100}, {10, 10}, {0, 100}, {5, 5}, QString());
    const QImage ambos = retrato(h);
    QVERIFY(temTom(ambos, QRect(quadro.left() + 20, quadro.top() + 43, 40, 3), &QColor::red, &QColor::green));
    QVERIFY(!temTom(ambos, QRect(quadro.left() + 20, quadro.top() + 30, 40, 3), &QColor::red, &QColor::green));

    // Um ponto só, ou tudo zero: nenhuma curva, só o quadro.
    h.definirGrafico({0}, {10}, {5}, {0}, QString());
    QCOMPARE(retrato(h).pixelColor(meio), fundo);
    h.definirGrafico({0, 100}, {0, 0}, {0, 100}, {0, 0}, QString());
    QCOMPARE(retrato(h).pixelColor(meio), fundo);

    // Listas de tamanhos diferentes: só os primeiros n pontos (aqui dois).
    h.definirGrafico({0, 50, 100}, {10, 10}, {}, {}, QString());
    const QImage curta = retrato(h);
    QVERIFY(curta.pixelColor(quadro.left() + 60, quadro.bottom() - 10).green() > fundo.green() + 10);
    QCOMPARE(curta.pixelColor(quadro.right() - 30, quadro.bottom() - 10), fundo);
}

// For a program that uses widgets QTEST_MAIN creates a QApplication before the tests run, and no
// QWidget can be built without one.
QTEST_MAIN(TstHintMapa)
#include "tst_hintmapa.moc"
