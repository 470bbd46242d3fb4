// Benchmarks do gráfico de série: 30 dias a uma amostra por minuto (43.200
// pontos, duas curvas) num gráfico de 1200 x 400. Um quadro completo (dados
// novos, tudo recalculado) e um movimento do mouse, cada um comparado com o
// piso: a polilinha crua dos mesmos pontos, pintada na mesma imagem.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "apoiobench.h"
#include "ficha/graficoserie.h"

using namespace zarn;

namespace {

constexpr int PONTOS = 30 * 24 * 60;
constexpr QSize TAMANHO(1200, 400);

struct Cena {
    SerieMetrica entrada;
    SerieMetrica saida;
    GraficoSerie* grafico = nullptr;
    QImage imagem{TAMANHO, QImage::Format_ARGB32_Premultiplied};
    QPolygonF polilinha;
    int passoHover = 0;
};

Cena* g_cena = nullptr;

// Tráfego com ritmo diário, ruído e duas quedas de coleta.
void prepararCena()
{
    auto* c = new Cena;
    for (int i = 0; i < PONTOS; ++i) {
        // Duas quedas de coleta: meia hora e três horas sem amostra.
        const double t = i * 60.0 + (i > 9000 ? 1800 : 0) + (i > 30000 ? 10800 : 0);
        const double dia = std::sin(i * 2 * M_PI / 1440.0);
        const double ruido = std::sin(i * 0.37) * std::cos(i * 0.11);
        c->entrada.valores << 40e6 + 25e6 * dia + 5e6 * ruido;
        c->entrada.tempos << t;
        c->saida.valores << 12e6 + 8e6 * dia + 2e6 * ruido;
        c->saida.tempos << t;
    }
    c->entrada.brutos = int(c->entrada.valores.size());
    c->saida.brutos = int(c->saida.valores.size());
    c->grafico = new GraficoSerie;
    c->grafico->resize(TAMANHO);
    c->grafico->definirTema(Tema::escuroPadrao());
    c->grafico->definirParDeSeries(c->entrada, QStringLiteral("Entrada"), QColor("#16a34a"), c->saida,
                                   QStringLiteral("Saída"), QColor("#dc2626"),
                                   QStringLiteral("Consumo (bps) — entrada e saída"), GraficoSerie::BitsPorSegundo);
    // O piso usa o mesmo plot e a mesma escala que o gráfico.
    const QRectF plot = c->grafico->areaDoPlot();
    const double teto = c->grafico->teto();
    const double vao = c->entrada.tempos.last() - c->entrada.tempos.first();
    for (qsizetype i = 0; i < c->entrada.valores.size(); ++i)
        c->polilinha << QPointF(plot.left() + c->entrada.tempos.at(i) / vao * plot.width(),
                                plot.bottom() - std::clamp(c->entrada.valores.at(i) / teto, 0.0, 1.0) * plot.height());
    g_cena = c;
}

void pintarPiso()
{
    QPainter p(&g_cena->imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#16a34a"), 1.8));
    p.drawPolyline(g_cena->polilinha);
}

void quadroCompleto()
{
    Cena& c = *g_cena;
    // Dados novos: nada do que estava pronto vale mais.
    c.grafico->definirParDeSeries(c.entrada, QStringLiteral("Entrada"), QColor("#16a34a"), c.saida,
                                  QStringLiteral("Saída"), QColor("#dc2626"),
                                  QStringLiteral("Consumo (bps) — entrada e saída"), GraficoSerie::BitsPorSegundo);
    c.grafico->render(&c.imagem);
}

void movimentoDoMouse()
{
    Cena& c = *g_cena;
    // Passeia pelo plot para o ponto sob o mouse mudar a cada vez.
    const QRectF plot = c.grafico->areaDoPlot();
    c.passoHover = (c.passoHover + 37) % 1000;
    const QPointF onde(plot.left() + plot.width() * c.passoHover / 1000.0, plot.center().y());
    QMouseEvent e(QEvent::MouseMove, onde, onde, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(c.grafico, &e);
    c.grafico->render(&c.imagem);
}

// Medida e piso em pares (apoiobench.h): a carga da máquina pesa igual nos dois.
zarn::bench::Pares g_pares;

void BM_PisoPolilinha(benchmark::State& st)
{
    for (auto _ : st)
        pintarPiso();
}
BENCHMARK(BM_PisoPolilinha)->Unit(benchmark::kMillisecond);

void BM_QuadroCompleto(benchmark::State& st)
{
    for (auto _ : st)
        quadroCompleto();
}
BENCHMARK(BM_QuadroCompleto)->Unit(benchmark::kMillisecond);

void BM_MovimentoDoMouse(benchmark::State& st)
{
    g_cena->grafico->render(&g_cena->imagem);
    for (auto _ : st)
        movimentoDoMouse();
}
BENCHMARK(BM_MovimentoDoMouse)->Unit(benchmark::kMillisecond);

void BM_ParQuadro(benchmark::State& st)
{
    g_pares.medir(st, "quadro", pintarPiso, quadroCompleto);
}
BENCHMARK(BM_ParQuadro)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ParHover(benchmark::State& st)
{
    g_cena->grafico->render(&g_cena->imagem);
    g_pares.medir(st, "mouse", pintarPiso, movimentoDoMouse);
}
BENCHMARK(BM_ParHover)->UseManualTime()->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepararCena();
    zarn::bench::iniciar(argc, argv);
    zarn::bench::Relator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    std::printf("\nRazões (43.200 pontos por curva, duas curvas, 1200x400; medianas dos pares):\n");
    g_pares.imprimir("quadro completo / polilinha", "quadro", 2);
    g_pares.imprimir("movimento do mouse / polilinha", "mouse", 0.2);
    if (relator.tempo("BM_PisoPolilinha") > 0 && relator.tempo("BM_QuadroCompleto") > 0
        && relator.tempo("BM_MovimentoDoMouse") > 0)
        std::printf("  (medidas soltas: polilinha %.2f ms, quadro %.2f ms, mouse %.3f ms)\n",
                    relator.tempo("BM_PisoPolilinha"), relator.tempo("BM_QuadroCompleto"),
                    relator.tempo("BM_MovimentoDoMouse"));
    benchmark::Shutdown();
    delete g_cena->grafico;
    delete g_cena;
    return 0;
}
