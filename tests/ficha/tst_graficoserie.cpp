/*
 * Checks a line chart at two levels. The free functions that turn values and times into durations,
 * gap thresholds, polygons and indices are called directly with tables of cases. The widget is
 * given one or two series, rendered into an image without a window, and then questioned through
 * its methods, its pixels and the "zarn_" properties that record what was set or drawn. Mouse
 * tests follow a fixed path: define the series, size and paint the chart, take the plot area, send
 * an event at a point computed from it, and read the cursor index and text.
 */
#include "ficha/graficoserie.h"
#include "ficha/tracadografico.h"

#include <QImage>
#include <QMouseEvent>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace zarn;

namespace {

// NaN and infinity are tested apart because they fail differently: NaN loses every comparison,
// while infinity wins a search for the maximum and would flatten the curve.
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
constexpr double INF_ = std::numeric_limits<double>::infinity();

// The lists may have different lengths, which one test uses on purpose; brutos follows the number
// of values.
SerieMetrica serie(const QList<double>& valores, const QList<double>& tempos)
{
    SerieMetrica s;
    s.valores = valores;
    s.tempos = tempos;
    s.brutos = int(valores.size());
    return s;
}

// n pontos a cada passo segundos, com o valor dado.
SerieMetrica regular(int n, double passo, double valor)
{
    // Times start at 0, so the last one is (n - 1) * passo: 61 points at 60 s end at 3600 s.
    QList<double> v, t;
    for (int i = 0; i < n; ++i) {
        v << valor;
        t << i * passo;
    }
    return serie(v, t);
}

// O gráfico num tamanho dado, pintado numa imagem.
QImage pintar(GraficoSerie& g, QSize tamanho = QSize(600, 250))
{
    // The size is set before rendering because the plot area depends on it; callers read
    // areaDoPlot() afterwards with the same size.
    g.resize(tamanho);
    QImage img(tamanho, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is cleared before its pixels are compared.
    img.fill(Qt::transparent);
    g.render(&img);
    return img;
}

void moverMouse(GraficoSerie& g, QPointF onde)
{
    // The position is in widget coordinates, the same as areaDoPlot(). sendEvent delivers at once,
    // so the cursor index can be read as soon as this returns.
    QMouseEvent e(QEvent::MouseMove, onde, g.mapToGlobal(onde), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&g, &e);
}

}

class TesteGraficoSerie : public QObject {
    Q_OBJECT
private slots:
    void formatar_data()
    {
        QTest::addColumn<int>("unidade");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        // The integer is converted to the unit enum in the test: 0 is percentage, 1 bits per
        // second and 2 plain number. Percentages lose the decimal from 10 on: 7.26 gives "7.3%",
        // 42.6 gives "43%".
        QTest::newRow("% abaixo de 10 com uma casa") << 0 << 7.26 << "7.3%";
        QTest::newRow("% de 10 em diante sem casa") << 0 << 42.6 << "43%";
        QTest::newRow("% não finito") << 0 << NAN_ << "—";
        QTest::newRow("bps") << 1 << 1500.0 << "1.5 kbps";
        QTest::newRow("bps negativo") << 1 << -1.0 << "—";
        QTest::newRow("bps infinito") << 1 << INF_ << "—";
        QTest::newRow("número curto") << 2 << 12.5 << "12.5";
        // Four significant digits, so 123456 changes to scientific notation.
        QTest::newRow("número longo") << 2 << 123456.0 << "1.235e+05";
    }
    void formatar()
    {
        QFETCH(int, unidade);
        QFETCH(double, valor);
        QFETCH(QString, texto);
        GraficoSerie g;
        // The series is there just to set the unit; the value under test goes straight to
        // formatar.
        g.definirSerie(regular(2, 60, 1), QString(), GraficoSerie::Unidade(unidade), Qt::red);
        QCOMPARE(g.formatar(valor), texto);
    }

    void textoDuracao_data()
    {
        QTest::addColumn<double>("segundos");
        QTest::addColumn<QString>("texto");
        // The limits are 90 s and 5400 s. At 90 s, 1.5 min rounds to "2 min"; 5399 s is 89.98 min
        // and gives "90 min"; 5400 s becomes "1.5 h". There is no unit above hours, so 30 days
        // read as 720.0 h.
        QTest::newRow("zero") << 0.0 << "0 s";
        QTest::newRow("89.4 s") << 89.4 << "89 s";
        QTest::newRow("90 s vira minutos") << 90.0 << "2 min";
        QTest::newRow("5399 s") << 5399.0 << "90 min";
        QTest::newRow("5400 s vira horas") << 5400.0 << "1.5 h";
        QTest::newRow("30 dias") << 30 * 86400.0 << "720.0 h";
    }
    void textoDuracao()
    {
        QFETCH(double, segundos);
        QFETCH(QString, texto);
        QCOMPARE(zarn::textoDuracao(segundos), texto);
    }

    void teto_data()
    {
        QTest::addColumn<int>("unidade");
        QTest::addColumn<QList<double>>("valores");
        QTest::addColumn<double>("teto");
        // Percentages have a fixed scale, even with a value of 250. The other units add 15% to the
        // largest finite value: 1000 gives 1150 and 10 gives 11.5. With nothing positive the
        // ceiling is 1, which avoids a division by zero when scaling.
        QTest::newRow("percentual é sempre 100") << 0 << QList<double>{250, 3} << 100.0;
        QTest::newRow("bps com folga") << 1 << QList<double>{100, 1000} << 1150.0;
        QTest::newRow("bps só zeros e negativos") << 1 << QList<double>{0, -5, -1} << 1.0;
        QTest::newRow("não finitos ficam fora") << 2 << QList<double>{NAN_, 10, INF_, -INF_} << 11.5;
        QTest::newRow("só não finitos") << 2 << QList<double>{NAN_, INF_} << 1.0;
    }
    void teto()
    {
        QFETCH(int, unidade);
        QFETCH(QList<double>, valores);
        QFETCH(double, teto);
        QList<double> tempos;
        for (int i = 0; i < valores.size(); ++i)
            tempos << i * 60.0;
        GraficoSerie g;
        g.definirSerie(serie(valores, tempos), QStringLiteral("t"), GraficoSerie::Unidade(unidade), Qt::red);
        QCOMPARE(g.teto(), teto);
        QCOMPARE(g.property("zarn_teto").toDouble(), teto);
        // Pinta sem quebrar e com rótulos de escala legíveis.
        pintar(g);
        QVERIFY(std::isfinite(g.margemEsquerda()));
    }

    void limiarDeLacuna_data()
    {
        QTest::addColumn<QList<double>>("tempos");
        QTest::addColumn<double>("limiar");
        // The threshold is three times the median step. In the second case the steps are 60, 60,
        // 60, 400, 60, 60: the median is 60, giving 180, and the hole doesn't raise its own
        // threshold.
        QTest::newRow("menos de três tempos") << QList<double>{0, 500} << 0.0;
        QTest::newRow("a cada 60 s com um buraco de 400 s")
            << QList<double>{0, 60, 120, 180, 580, 640, 700} << 180.0;
        // The steps are 10, 20, 30, 40. With an even count the upper middle one is taken, 30, so
        // the result is 90 and not 75.
        QTest::newRow("mediana de cima quando par") << QList<double>{0, 10, 30, 60, 100} << 90.0;
    }
    void limiarDeLacuna()
    {
        QFETCH(QList<double>, tempos);
        QFETCH(double, limiar);
        QCOMPARE(zarn::limiarDeLacuna(tempos), limiar);
    }

    void trechos_data()
    {
        QTest::addColumn<QList<double>>("valores");
        QTest::addColumn<QList<double>>("tempos");
        QTest::addColumn<QList<int>>("tamanhos");
        QTest::newRow("dois pontos, um trecho") << QList<double>{1, 2} << QList<double>{0, 60} << QList<int>{2};
        // The step of 400 exceeds the threshold of 180, so the curve splits after the fourth
        // point.
        QTest::newRow("parte no buraco")
            << QList<double>{1, 2, 3, 4, 5, 6, 7} << QList<double>{0, 60, 120, 180, 580, 640, 700}
            << QList<int>{4, 3};
        // The last step is 780 against a threshold of 180. The isolated point must survive as a
        // piece of one, or the latest reading would vanish.
        QTest::newRow("ponto solto depois do buraco")
            << QList<double>{1, 2, 3, 4} << QList<double>{0, 60, 120, 900} << QList<int>{3, 1};
        // The NaN is dropped and also cuts the curve: joining its neighbours would draw a value
        // that was never measured.
        QTest::newRow("valor não finito parte a curva")
            << QList<double>{1, 2, NAN_, 4, 5} << QList<double>{0, 60, 120, 180, 240} << QList<int>{2, 2};
    }
    void trechos()
    {
        QFETCH(QList<double>, valores);
        QFETCH(QList<double>, tempos);
        QFETCH(QList<int>, tamanhos);
        // The plot is 1000 pixels wide for at most seven points, so thinning has nothing to remove
        // and the sizes match the input.
        const QList<QPolygonF> t =
            trechosDaSerie(valores, tempos, 10, QRectF(50, 26, 1000, 200), zarn::limiarDeLacuna(tempos), true);
        QList<int> obtidos;
        for (const QPolygonF& p : t)
            obtidos << int(p.size());
        QCOMPARE(obtidos, tamanhos);
    }

    // Muitos pontos por coluna de pixel: poucos sobram, mas os extremos e as pontas ficam.
    void trechosEnxutosGuardamOTraco()
    {
        QList<double> v, t;
        for (int i = 0; i < 43200; ++i) {
            // The peak and the dip last one sample each, among values between 40 and 60. With
            // about 43 samples per pixel column, skipping or averaging would lose them.
            v << (i == 20000 ? 100.0 : i == 30000 ? -100.0 : 50.0 + std::sin(i / 50.0) * 10);
            t << i * 60.0;
        }
        const QRectF plot(50, 26, 1000, 300);
        const QList<QPolygonF> trechos = trechosDaSerie(v, t, 100, plot, zarn::limiarDeLacuna(t), true);
        QCOMPARE(trechos.size(), 1);
        const QPolygonF& p = trechos.first();
        // At most four points per column; a width of 1000 can touch 1001 columns because the plot
        // doesn't have to start on a whole pixel.
        QVERIFY(p.size() <= 4 * 1001);
        // The ends must match the unthinned positions exactly, so that the curve covers the whole
        // period.
        QCOMPARE(p.first(), pontoNoPlot(v.first(), 0, 0, t.last(), 100, plot));
        QCOMPARE(p.last(), pontoNoPlot(v.last(), t.last(), 0, t.last(), 100, plot));
        double menorY = 1e9, maiorY = -1e9;
        for (const QPointF& pt : p) {
            menorY = std::min(menorY, pt.y());
            maiorY = std::max(maiorY, pt.y());
        }
        QCOMPARE(menorY, plot.top());    // o pico de 100 chega ao teto
        QCOMPARE(maiorY, plot.bottom()); // o negativo fica preso ao fundo
    }

    void contornoDaArea_data()
    {
        QTest::addColumn<QPolygonF>("trecho");
        QTest::addColumn<QPolygonF>("contorno");
        // The outline closes along the floor, y = 100: down at the last x, then back to the first
        // x.
        QTest::newRow("um ponto por coluna fica como está")
            << QPolygonF{{10.5, 50}, {12.5, 40}, {14.5, 60}}
            << QPolygonF{{10.5, 50}, {12.5, 40}, {14.5, 60}, {14.5, 100}, {10.5, 100}};
        // Four points share pixel column 10, with y of 50, 20, 80 and 55. On screen the smallest y
        // is the highest, so they become a flat top at 20 from 10.1 to 10.9; 11.2 belongs to the
        // next column.
        QTest::newRow("coluna cheia vira o ponto mais alto")
            << QPolygonF{{10.1, 50}, {10.4, 20}, {10.6, 80}, {10.9, 55}, {11.2, 45}}
            << QPolygonF{{10.1, 20}, {10.9, 20}, {11.2, 45}, {11.2, 100}, {10.1, 100}};
        QTest::newRow("vazio") << QPolygonF() << QPolygonF();
    }
    void contornoDaArea()
    {
        QFETCH(QPolygonF, trecho);
        QFETCH(QPolygonF, contorno);
        QCOMPARE(zarn::contornoDaArea(trecho, 100), contorno);
    }

    void indiceMaisProximo_data()
    {
        QTest::addColumn<QList<double>>("tempos");
        QTest::addColumn<double>("alvo");
        QTest::addColumn<int>("indice");
        QTest::newRow("vazio") << QList<double>{} << 5.0 << -1;
        QTest::newRow("empate fica com o menor") << QList<double>{0, 10, 20} << 15.0 << 1;
        QTest::newRow("mais perto do de cima") << QList<double>{0, 10, 20} << 16.0 << 2;
        QTest::newRow("antes do começo") << QList<double>{5, 10} << -3.0 << 0;
        QTest::newRow("depois do fim") << QList<double>{5, 10} << 99.0 << 1;
        // The time 5 is nearest to 6 and appears twice; the first of the equal ones wins, index 1.
        QTest::newRow("tempos repetidos") << QList<double>{0, 5, 5, 10} << 6.0 << 1;
        // With times out of order a binary search would go astray. The flag worked out by
        // temposCrescentes tells the function which situation it is in.
        QTest::newRow("fora de ordem") << QList<double>{10, 0, 20} << 1.0 << 1;
    }
    void indiceMaisProximo()
    {
        QFETCH(QList<double>, tempos);
        QFETCH(double, alvo);
        QFETCH(int, indice);
        QCOMPARE(zarn::indiceMaisProximo(tempos, alvo, temposCrescentes(tempos)), indice);
    }

    void vazioMostraTextoSemGrade()
    {
        GraficoSerie g;
        g.definirTema(Tema::claro());
        g.definirSerie(SerieMetrica(), QStringLiteral("CPU"), GraficoSerie::Percentual, Qt::red);
        const QImage img = pintar(g);
        QCOMPARE(g.property("zarn_texto_vazio").toString(), QStringLiteral("Sem dados no período."));
        QCOMPARE(g.property("zarn_curvas").toInt(), 0);
        QCOMPARE(g.property("zarn_titulo_desenhado").toString(), QStringLiteral("CPU"));
        // Sem grade: a linha de base do plot fica na cor do cartão.
        const QRectF plot = g.areaDoPlot();
        // The point lies on the bottom edge of the plot, where the base line would be, and away
        // from the centre. The card colour there shows that no line was drawn.
        QCOMPARE(img.pixelColor(int(plot.center().x()) + 200, int(plot.bottom())).name(),
                 Tema::claro().cartao.name());
        g.limpar();
        QCOMPARE(g.property("zarn_titulo").toString(), QString());
    }

    void serieUnicaDepoisDoPar()
    {
        GraficoSerie g;
        g.definirParDeSeries(regular(5, 60, 10), QStringLiteral("Entrada"), QColor("#16a34a"), regular(5, 60, 20),
                             QStringLiteral("Saída"), QColor("#dc2626"), QStringLiteral("Consumo"),
                             GraficoSerie::BitsPorSegundo);
        QCOMPARE(g.property("zarn_curvas").toInt(), 2);
        QCOMPARE(g.property("zarn_cor_b").toString(), QStringLiteral("#dc2626"));
        QCOMPARE(g.textoLegenda(), QStringLiteral("Entrada 10 bps   Saída 20 bps"));
        // Going back to one series must erase the second curve and its colour, or they would
        // remain on the chart. The labels of the pair stay stored, but the legend no longer uses
        // them.
        g.definirSerie(regular(5, 60, 10), QStringLiteral("CPU"), GraficoSerie::Percentual, QColor("#0000ff"));
        QCOMPARE(g.property("zarn_curvas").toInt(), 1);
        QCOMPARE(g.property("zarn_cor_b").toString(), QString());
        QCOMPARE(g.property("zarn_cor").toString(), QStringLiteral("#0000ff"));
        QCOMPARE(g.property("zarn_rotulo_a").toString(), QStringLiteral("Entrada"));
        QCOMPARE(g.property("zarn_rotulo_b").toString(), QStringLiteral("Saída"));
        QCOMPARE(g.textoLegenda(), QStringLiteral("10%"));
    }

    void soASegundaSerie()
    {
        GraficoSerie g;
        g.definirParDeSeries(SerieMetrica(), QStringLiteral("Entrada"), Qt::green, regular(3, 60, 5000),
                             QStringLiteral("Saída"), Qt::red, QStringLiteral("Consumo"),
                             GraficoSerie::BitsPorSegundo);
        QCOMPARE(g.textoLegenda(), QStringLiteral("Entrada 0 bps   Saída 5 kbps"));
        pintar(g);
        moverMouse(g, g.areaDoPlot().center());
        // The cursor follows the first series. As that one is empty there is no point to read,
        // even though the second has three.
        QCOMPARE(g.pontoNoCursor(), -1);
        QCOMPARE(g.textoLeitura(), QString());
    }

    void tituloLongoPoeLegendaEmOutraLinha()
    {
        GraficoSerie g;
        g.definirParDeSeries(regular(5, 60, 123456789), QStringLiteral("Entrada"), Qt::green,
                             regular(5, 60, 98765432), QStringLiteral("Saída"), Qt::red,
                             QStringLiteral("Um título bem comprido que não cabe ao lado da legenda de jeito nenhum"),
                             GraficoSerie::BitsPorSegundo);
        // At 420 pixels title and legend don't fit side by side: the legend takes a second line,
        // the plot starts at 42 instead of 26 and the title is cut with an ellipsis (U+2026).
        pintar(g, QSize(420, 200));
        QVERIFY(g.property("zarn_cabecalho_duas_linhas").toBool());
        QCOMPARE(g.property("zarn_topo_plot").toDouble(), 42.0);
        const QString desenhado = g.property("zarn_titulo_desenhado").toString();
        QVERIFY(desenhado.endsWith(QChar(0x2026)));
        // The same widget, wider: the header goes back to one line, so the layout is decided again
        // for the new size and not kept from the last painting.
        pintar(g, QSize(2000, 200));
        QVERIFY(!g.property("zarn_cabecalho_duas_linhas").toBool());
        QCOMPARE(g.property("zarn_topo_plot").toDouble(), 26.0);
    }

    void estreitoAindaDesenha()
    {
        GraficoSerie g;
        g.definirSerie(regular(10, 60, 50), QStringLiteral("CPU"), GraficoSerie::Percentual, Qt::red);
        g.resize(30, 150);
        // Margins would take up the 30 pixels, so the plot width is held at a minimum of 10 and
        // never reaches zero or a negative value.
        QCOMPARE(g.areaDoPlot().width(), 10.0);
        pintar(g, QSize(30, 150));
    }

    // A curva se parte no buraco: no meio dele não há área nem linha.
    void lacunaNaoPinta()
    {
        GraficoSerie g;
        const Tema tema = Tema::claro();
        g.definirTema(tema);
        g.definirSerie(serie({50, 50, 50, 50, 50, 50, 50}, {0, 60, 120, 180, 580, 640, 700}), QString(),
                       GraficoSerie::Percentual, QColor("#ff0000"));
        const QImage img = pintar(g);
        const QRectF plot = g.areaDoPlot();
        // The hole goes from 180 s to 580 s, so 380 s is its middle; 90 s falls within the first
        // piece. Both are turned into pixels over the total of 700 s.
        const int xBuraco = int(plot.left() + 380.0 / 700.0 * plot.width());
        const int xCurva = int(plot.left() + 90.0 / 700.0 * plot.width());
        // A value of 50% runs at half the height, so 85% down is below the line, inside the filled
        // area where there is data.
        const int y = int(plot.top() + plot.height() * 0.85);
        QCOMPARE(img.pixelColor(xBuraco, y).name(), tema.cartao.name());
        QVERIFY(img.pixelColor(xCurva, y).name() != tema.cartao.name());
    }

    void umPontoSo()
    {
        GraficoSerie g;
        g.definirSerie(serie({42}, {0}), QStringLiteral("CPU"), GraficoSerie::Percentual, Qt::red);
        pintar(g);
        const QRectF plot = g.areaDoPlot();
        // One point has no time span to scale by, so the mouse far to the right must still find
        // index 0. Being the last point, it is shown without an age.
        moverMouse(g, QPointF(plot.right() - 3, plot.top() + 5));
        QCOMPARE(g.pontoNoCursor(), 0);
        QCOMPARE(g.textoLeitura(), QStringLiteral("42%"));
        // Ten pixels outside the plot is too far and clears the reading.
        moverMouse(g, QPointF(plot.left() - 10, plot.top() + 5));
        QCOMPARE(g.pontoNoCursor(), -1);
        pintar(g);
    }

    void leituraEIdade()
    {
        GraficoSerie g;
        g.definirSerie(regular(61, 60, 30), QStringLiteral("CPU"), GraficoSerie::Percentual, Qt::red);
        pintar(g);
        const QRectF plot = g.areaDoPlot();
        // The middle of 3600 s is 1800 s, index 30. The age counts back from the last point: 3600
        // - 1800 = 1800 s, or 30 min.
        moverMouse(g, QPointF(plot.left() + plot.width() / 2, plot.center().y()));
        QCOMPARE(g.pontoNoCursor(), 30);
        QCOMPARE(g.textoLeitura(), QStringLiteral("30%  ·  -30 min"));
        // Perto das bordas a caixa não sai do plot.
        moverMouse(g, QPointF(plot.right() + 2, plot.center().y()));
        // Two pixels beyond the edge are tolerated and stick to the last point, which has no age.
        QCOMPARE(g.pontoNoCursor(), 60);
        QCOMPARE(g.textoLeitura(), QStringLiteral("30%"));
        QCOMPARE(g.caixaDaLeitura().right(), plot.right());
        moverMouse(g, QPointF(plot.left() - 2, plot.center().y()));
        QCOMPARE(g.pontoNoCursor(), 0);
        QCOMPARE(g.caixaDaLeitura().left(), plot.left());
        // Leaving the widget sends no further movement, so the Leave event has to clear the
        // reading itself.
        QEvent saiu(QEvent::Leave);
        QCoreApplication::sendEvent(&g, &saiu);
        QCOMPARE(g.pontoNoCursor(), -1);
    }

    // Valores ruins não quebram o desenho nem a leitura.
    void valoresRuins()
    {
        GraficoSerie g;
        g.definirParDeSeries(serie({NAN_, -5, INF_, 100}, {0, 60, 120, 180}), QStringLiteral("A"), Qt::green,
                             serie({-INF_, 3}, {0, 60}), QStringLiteral("B"), Qt::red, QStringLiteral("x"),
                             GraficoSerie::BitsPorSegundo);
        // The largest finite value is 100, so the ceiling is 115; NaN and both infinities stay out
        // of the scale.
        QCOMPARE(g.teto(), 115.0);
        pintar(g);
        const QRectF plot = g.areaDoPlot();
        moverMouse(g, QPointF(plot.left(), plot.center().y()));
        // The first point is NaN, but it keeps its place in time: the value reads as a dash and
        // the age is still 180 s, 3 min.
        QCOMPARE(g.textoLeitura(), QStringLiteral("—  ·  -3 min"));
        pintar(g);
        // Listas de tamanhos diferentes (série montada à mão) também não quebram.
        g.definirSerie(serie({1, 2, 3}, {0}), QStringLiteral("x"), GraficoSerie::Numero, Qt::red);
        pintar(g);
        moverMouse(g, plot.center());
        pintar(g);
    }
};

QTEST_MAIN(TesteGraficoSerie)
#include "tst_graficoserie.moc"
