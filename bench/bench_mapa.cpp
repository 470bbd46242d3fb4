// Benchmarks do mapa: leitura da resposta, estado ao vivo, quadros e hover,
// cada um com o seu piso de comparação; o resumo no fim imprime as razões.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "apoiobench.h"
#include "geradorsitio.h"
#include "mapa/geometriamapa.h"
#include "mapa/pingosdiretos.h"
#include "mapa/telamapa.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leitores.h"

using namespace zarn;

namespace {

struct Sitio {
    QByteArray respostaMapa;
    QByteArray respostaEstado;
    Mapa mapa;
    QHash<QString, Estado> porNo;
    QHash<int, Enlace> porEnlace;
    // A consulta seguinte: 5% dos status trocados e o tráfego de todo enlace
    // mudado (o caso comum de um mapa grande ao vivo).
    QHash<QString, Estado> porNoSeguinte;
    QHash<int, Enlace> porEnlaceSeguinte;
    TelaMapa* tela = nullptr;
    QPointF centro;
};

Sitio* g_sitio = nullptr;

constexpr QSize TAMANHO(1920, 1080);

// O tamanho do sítio (--nos=N; os enlaces são 1,6 vezes os nós, como no de 5.000).
bench::ParametrosSitio g_parametros;

// De cada 20 dispositivos, um troca de status; todo enlace muda de tráfego.
void estadoSeguinte(Sitio* s)
{
    int i = 0;
    for (auto it = s->porNo.constBegin(); it != s->porNo.constEnd(); ++it, ++i) {
        Estado e = it.value();
        if (i % 20 == 0)
            e.status = e.status == QLatin1String("online") ? QStringLiteral("offline") : QStringLiteral("online");
        s->porNoSeguinte.insert(it.key(), e);
    }
    for (auto it = s->porEnlace.constBegin(); it != s->porEnlace.constEnd(); ++it) {
        Enlace e = it.value();
        e.entrada_bps = e.entrada_bps * 0.7 + 1000;
        e.saida_bps = e.saida_bps * 1.3 + 1000;
        s->porEnlaceSeguinte.insert(it.key(), e);
    }
}

void prepararSitio()
{
    auto* s = new Sitio;
    const bench::ParametrosSitio p = g_parametros;
    s->respostaMapa = bench::gerarRespostaMapa(p);
    s->respostaEstado = bench::gerarRespostaEstado(p);
    Catalogos c;
    PrefsMapa prefs;
    lerRespostaMapa(ClienteApi::lerCorpo(s->respostaMapa), s->mapa, c, prefs);
    lerRespostaEstado(ClienteApi::lerCorpo(s->respostaEstado), s->porNo, s->porEnlace);
    estadoSeguinte(s);
    s->tela = new TelaMapa;
    s->tela->resize(TAMANHO);
    s->tela->definirTema(Tema::escuroPadrao());
    s->tela->definirMapa(s->mapa);
    s->tela->definirVista(1);
    s->tela->aplicarEstado(s->porNo, s->porEnlace);
    PrefsMapa animado;
    animado.animacao = true;
    s->tela->definirPrefs(animado);
    const QRectF ext = s->tela->extensaoDaVista();
    s->centro = ext.center();
    g_sitio = s;
}

// Os pares medida / piso (apoiobench.h explica).
bench::Pares g_pares;

template<typename Piso, typename Medido>
void medirPares(benchmark::State& st, const char* nome, const Piso& piso, const Medido& medido)
{
    g_pares.medir(st, nome, piso, medido);
}

// ------------------------------------------------------------ leitura

// A resposta do mapa lida até o Mapa, e o piso: o parse puro dos mesmos bytes.
void lerMapaUmaVez()
{
    Mapa m;
    Catalogos c;
    PrefsMapa p;
    lerRespostaMapa(ClienteApi::lerCorpo(g_sitio->respostaMapa), m, c, p);
    benchmark::DoNotOptimize(m.nos.size());
}

void parseUmaVez()
{
    benchmark::DoNotOptimize(QJsonDocument::fromJson(g_sitio->respostaMapa).isObject());
}

void BM_LerRespostaMapa(benchmark::State& st)
{
    for (auto _ : st)
        lerMapaUmaVez();
    st.SetBytesProcessed(st.iterations() * g_sitio->respostaMapa.size());
}
BENCHMARK(BM_LerRespostaMapa)->Unit(benchmark::kMillisecond);

void BM_ParsePuroMapa(benchmark::State& st)
{
    for (auto _ : st)
        parseUmaVez();
    st.SetBytesProcessed(st.iterations() * g_sitio->respostaMapa.size());
}
BENCHMARK(BM_ParsePuroMapa)->Unit(benchmark::kMillisecond);

void BM_ParLeitura(benchmark::State& st)
{
    medirPares(st, "leitura / parse", parseUmaVez, lerMapaUmaVez);
}
BENCHMARK(BM_ParLeitura)->UseManualTime()->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ estado ao vivo

void BM_AplicarEstado(benchmark::State& st)
{
    for (auto _ : st) {
        QHash<QString, Estado> porNo;
        QHash<int, Enlace> porEnlace;
        lerRespostaEstado(ClienteApi::lerCorpo(g_sitio->respostaEstado), porNo, porEnlace);
        g_sitio->tela->aplicarEstado(porNo, porEnlace);
    }
}
BENCHMARK(BM_AplicarEstado)->Unit(benchmark::kMillisecond);

void BM_AplicarEstadoSoTela(benchmark::State& st)
{
    for (auto _ : st)
        g_sitio->tela->aplicarEstado(g_sitio->porNo, g_sitio->porEnlace);
}
BENCHMARK(BM_AplicarEstadoSoTela)->Unit(benchmark::kMillisecond);

// A resposta de estado lida até os mapas de estado, e o piso: o parse puro
// dos mesmos bytes.
void lerEstadoUmaVez()
{
    QHash<QString, Estado> porNo;
    QHash<int, Enlace> porEnlace;
    lerRespostaEstado(ClienteApi::lerCorpo(g_sitio->respostaEstado), porNo, porEnlace);
    benchmark::DoNotOptimize(porNo.size());
}

void parseEstadoUmaVez()
{
    benchmark::DoNotOptimize(QJsonDocument::fromJson(g_sitio->respostaEstado).isObject());
}

void BM_ParLeituraEstado(benchmark::State& st)
{
    medirPares(st, "leitura do estado / parse", parseEstadoUmaVez, lerEstadoUmaVez);
}
BENCHMARK(BM_ParLeituraEstado)->UseManualTime()->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ quadros

QImage& imagem()
{
    static QImage img(TAMANHO, QImage::Format_ARGB32_Premultiplied);
    return img;
}

void pintarQuadro(benchmark::State& st, double escala, bool animado = true)
{
    TelaMapa* t = g_sitio->tela;
    PrefsMapa prefs;
    prefs.animacao = animado;
    t->definirPrefs(prefs);
    t->aplicarCentro(g_sitio->centro, escala);
    QImage& img = imagem();
    // Um quadro antes, fora da medida: caches de ícones e textos já quentes,
    // como na animação de verdade.
    t->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    for (auto _ : st) {
        t->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        benchmark::ClobberMemory();
    }
    PrefsMapa animadas;
    animadas.animacao = true;
    t->definirPrefs(animadas);
}

// Elementos da vista que tocam o retângulo visível (os que o quadro pinta).
struct Visiveis {
    QList<QRectF> caixas;
    QList<QLineF> linhas;
};

Visiveis visiveis(double escala)
{
    const QRectF vis(g_sitio->centro - QPointF(TAMANHO.width(), TAMANHO.height()) / (2 * escala),
                     QSizeF(TAMANHO) / escala);
    Visiveis v;
    const Mapa& m = g_sitio->tela->mapa();
    for (const No& n : m.nos)
        if (caixaNo(n).intersects(vis))
            v.caixas << caixaNo(n);
    for (const Enlace& e : m.enlaces) {
        const No* a = m.no(e.origem);
        const No* b = m.no(e.destino);
        if (!a || !b)
            continue;
        const QLineF l(centroNo(*a), centroNo(*b));
        const QRectF r = QRectF(l.p1(), l.p2()).normalized().adjusted(-1, -1, 1, 1);
        if (r.intersects(vis))
            v.linhas << l;
    }
    return v;
}

// O piso: o mesmo pintor, a mesma transformação, retângulos e linhas puros.
void pintarPisoUmaVez(const Visiveis& v, double escala)
{
    QImage& img = imagem();
    const QPointF desl = QPointF(TAMANHO.width(), TAMANHO.height()) / 2 - escala * g_sitio->centro;
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.fillRect(img.rect(), QColor(15, 23, 42));
        p.translate(desl);
        p.scale(escala, escala);
        p.setPen(QPen(QColor(148, 163, 184), 2.5));
        for (const QLineF& l : v.linhas)
            p.drawLine(l);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(22, 163, 74));
        for (const QRectF& r : v.caixas)
            p.drawRect(r);
        p.end();
    }
}

void pintarPiso(benchmark::State& st, double escala)
{
    const Visiveis v = visiveis(escala);
    for (auto _ : st) {
        pintarPisoUmaVez(v, escala);
        benchmark::ClobberMemory();
    }
    st.counters["nos"] = v.caixas.size();
    st.counters["enlaces"] = v.linhas.size();
}

void BM_QuadroAfastado(benchmark::State& st)
{
    pintarQuadro(st, 0.2);
}
BENCHMARK(BM_QuadroAfastado)->Unit(benchmark::kMillisecond);

void BM_PisoAfastado(benchmark::State& st)
{
    pintarPiso(st, 0.2);
}
BENCHMARK(BM_PisoAfastado)->Unit(benchmark::kMillisecond);

void BM_QuadroAproximado(benchmark::State& st)
{
    pintarQuadro(st, 1.0);
}
BENCHMARK(BM_QuadroAproximado)->Unit(benchmark::kMillisecond);

void BM_PisoAproximado(benchmark::State& st)
{
    pintarPiso(st, 1.0);
}
BENCHMARK(BM_PisoAproximado)->Unit(benchmark::kMillisecond);

void medirParesQuadro(benchmark::State& st, const char* nome, double escala)
{
    TelaMapa* t = g_sitio->tela;
    t->aplicarCentro(g_sitio->centro, escala);
    const Visiveis v = visiveis(escala);
    QImage& img = imagem();
    t->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    medirPares(
        st, nome, [&] { pintarPisoUmaVez(v, escala); },
        [&] { t->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground); });
}

void BM_ParAfastado(benchmark::State& st)
{
    medirParesQuadro(st, "quadro afastado / piso", 0.2);
}
BENCHMARK(BM_ParAfastado)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ParAproximado(benchmark::State& st)
{
    medirParesQuadro(st, "quadro aproximado / piso", 1.0);
}
BENCHMARK(BM_ParAproximado)->UseManualTime()->Unit(benchmark::kMillisecond);

// O quadro animado afastado pelo caminho barato das partes menores que um
// pixel, em par com o mesmo quadro pelo desenho completo: o quanto ele poupa.
void BM_ParAfastadoBarato(benchmark::State& st)
{
    TelaMapa* t = g_sitio->tela;
    t->aplicarCentro(g_sitio->centro, 0.2);
    QImage& img = imagem();
    auto quadroCom = [&](bool barato) {
        desenho::PingosDiretos::usar(barato);
        t->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    };
    quadroCom(true);
    medirPares(st, "afastado barato / completo", [&] { quadroCom(false); }, [&] { quadroCom(true); });
    desenho::PingosDiretos::usar(true);
}
BENCHMARK(BM_ParAfastadoBarato)->UseManualTime()->Unit(benchmark::kMillisecond);

// Os mesmos quadros com a animação desligada: mostram quanto do custo vem das
// decorações animadas dos enlaces.
void BM_QuadroAfastadoParado(benchmark::State& st)
{
    pintarQuadro(st, 0.2, false);
}
BENCHMARK(BM_QuadroAfastadoParado)->Unit(benchmark::kMillisecond);

void BM_QuadroAproximadoParado(benchmark::State& st)
{
    pintarQuadro(st, 1.0, false);
}
BENCHMARK(BM_QuadroAproximadoParado)->Unit(benchmark::kMillisecond);

// Arrastando a vista: cada quadro tem um deslocamento novo, então nada do que
// fica pronto entre quadros serve (o pior caso das camadas guardadas).
void pintarArrastando(benchmark::State& st, double escala)
{
    TelaMapa* t = g_sitio->tela;
    PrefsMapa prefs;
    prefs.animacao = true;
    t->definirPrefs(prefs);
    QImage& img = imagem();
    int k = 0;
    for (auto _ : st) {
        t->aplicarCentro(g_sitio->centro + QPointF((k++ % 64) * 3.0 / escala, 0), escala);
        t->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        benchmark::ClobberMemory();
    }
}

void BM_ArrastandoAfastado(benchmark::State& st)
{
    pintarArrastando(st, 0.2);
}
BENCHMARK(BM_ArrastandoAfastado)->Unit(benchmark::kMillisecond);

void BM_ArrastandoAproximado(benchmark::State& st)
{
    pintarArrastando(st, 1.0);
}
BENCHMARK(BM_ArrastandoAproximado)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ interação

// Gestos de verdade, por eventos, como o operador faz: arrastar a vista,
// arrastar um nó, arrastar 50 selecionados e um passo da roda. Cada quadro
// é um passo do gesto seguido da pintura, medido em par com o piso da mesma
// escala. Os passos vão e voltam, para a vista não sair do lugar.
void enviarMouse(QEvent::Type tipo, const QPointF& p, Qt::MouseButton botao, Qt::MouseButtons botoes)
{
    QMouseEvent e(tipo, p, p, botao, botoes, Qt::NoModifier);
    QCoreApplication::sendEvent(g_sitio->tela, &e);
}

void renderizar()
{
    g_sitio->tela->render(&imagem(), QPoint(), QRegion(), QWidget::DrawWindowBackground);
}

QPointF naTela(const No& n)
{
    const TelaMapa* t = g_sitio->tela;
    return centroNo(n) * t->escala() + t->deslocamento();
}

// As chaves dos 'quantos' nós mais perto do centro da tela.
QStringList nosDoCentro(int quantos)
{
    const QPointF meio(TAMANHO.width() / 2.0, TAMANHO.height() / 2.0);
    std::vector<std::pair<double, QString>> d;
    for (const No& n : g_sitio->tela->mapa().nos) {
        const QPointF v = naTela(n) - meio;
        d.emplace_back(v.x() * v.x() + v.y() * v.y(), n.chave);
    }
    std::sort(d.begin(), d.end());
    QStringList r;
    for (int i = 0; i < quantos && i < static_cast<int>(d.size()); ++i)
        r << d[static_cast<size_t>(i)].second;
    return r;
}

// Um passo de 'k' num vaivém de 32 passos de 3 pixels.
double vaivem(int k)
{
    const int f = k % 64;
    return 3.0 * (f < 32 ? f : 64 - f);
}

enum class Gesto { Pan, ArrastoUm, Arrasto50, Roda };

void medirGesto(benchmark::State& st, const char* nome, Gesto gesto, double escala)
{
    TelaMapa* t = g_sitio->tela;
    PrefsMapa prefs;
    prefs.animacao = true;
    t->definirPrefs(prefs);
    t->podeEditarMapa = true;
    t->aplicarCentro(g_sitio->centro, escala);
    t->limparSelecao();
    const Visiveis v = visiveis(escala);
    renderizar();
    QPointF inicio(TAMANHO.width() / 2.0, TAMANHO.height() / 2.0);
    Qt::MouseButton botao = Qt::MiddleButton;
    if (gesto == Gesto::ArrastoUm || gesto == Gesto::Arrasto50) {
        const QStringList chaves = nosDoCentro(gesto == Gesto::Arrasto50 ? 50 : 1);
        t->definirSelecao(chaves);
        inicio = naTela(*t->mapa().no(chaves.first()));
        botao = Qt::LeftButton;
    }
    if (gesto != Gesto::Roda)
        enviarMouse(QEvent::MouseButtonPress, inicio, botao, botao);
    int k = 0;
    auto passo = [&] {
        ++k;
        if (gesto == Gesto::Roda) {
            // Afastado, a escala mínima prende a roda: lá o vaivém começa aproximando.
            const int sentido = ((k & 1) != 0) == (escala <= 0.2) ? 120 : -120;
            QWheelEvent e(inicio, inicio, QPoint(), QPoint(0, sentido), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(t, &e);
        } else {
            // Arrastando nós, o passo pede à janela só o que ele suja (antes
            // e depois); a pintura dela cobre só isso, como aqui.
            const bool nos = gesto == Gesto::ArrastoUm || gesto == Gesto::Arrasto50;
            const QRect antes = nos ? t->retanguloDoArrasto() : QRect();
            const QPointF p = inicio + QPointF(vaivem(k) + 6, vaivem(k) / 3 + 6);
            enviarMouse(QEvent::MouseMove, p, Qt::NoButton, botao);
            if (nos) {
                // O render põe o canto da região no ponto dado: ela vai no lugar dela.
                const QRect pedido = antes | t->retanguloDoArrasto();
                t->render(&imagem(), pedido.topLeft(), QRegion(pedido), QWidget::DrawWindowBackground);
                return;
            }
        }
        renderizar();
    };
    // Os primeiros passos fora da medida: o começo do gesto prepara o que os
    // passos seguintes usam.
    passo();
    passo();
    medirPares(st, nome, [&] { pintarPisoUmaVez(v, escala); }, passo);
    if (gesto != Gesto::Roda)
        enviarMouse(QEvent::MouseButtonRelease, inicio + QPointF(vaivem(k) + 6, vaivem(k) / 3 + 6), botao,
                    Qt::NoButton);
    // A roda só para quando o relógio dela vence (150 ms sem giro), e ele só
    // corre com o laço de eventos: sem esperar, as medidas que vêm depois (a
    // ordem é sorteada) pintariam pelo caminho da roda.
    if (gesto == Gesto::Roda) {
        QElapsedTimer espera;
        espera.start();
        while (espera.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    t->limparSelecao();
    t->podeEditarMapa = false;
    // O mapa volta às posições geradas: os outros benchmarks medem o mesmo sítio.
    if (gesto == Gesto::ArrastoUm || gesto == Gesto::Arrasto50) {
        t->definirMapa(g_sitio->mapa);
        t->aplicarEstado(g_sitio->porNo, g_sitio->porEnlace);
    }
    t->aplicarCentro(g_sitio->centro, escala);
    renderizar();
}

void BM_ParPanAfastado(benchmark::State& st)
{
    medirGesto(st, "pan afastado / piso", Gesto::Pan, 0.2);
}
BENCHMARK(BM_ParPanAfastado)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ParPanAproximado(benchmark::State& st)
{
    medirGesto(st, "pan aproximado / piso", Gesto::Pan, 1.0);
}
BENCHMARK(BM_ParPanAproximado)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ParArrastoUmAfastado(benchmark::State& st)
{
    medirGesto(st, "arrasto de um nó afastado / piso", Gesto::ArrastoUm, 0.2);
}
BENCHMARK(BM_ParArrastoUmAfastado)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ParArrastoUmAproximado(benchmark::State& st)
{
    medirGesto(st, "arrasto de um nó aproximado / piso", Gesto::ArrastoUm, 1.0);
}
BENCHMARK(BM_ParArrastoUmAproximado)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ParArrasto50Afastado(benchmark::State& st)
{
    medirGesto(st, "arrasto de 50 nós afastado / piso", Gesto::Arrasto50, 0.2);
}
BENCHMARK(BM_ParArrasto50Afastado)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ParArrasto50Aproximado(benchmark::State& st)
{
    medirGesto(st, "arrasto de 50 nós aproximado / piso", Gesto::Arrasto50, 1.0);
}
BENCHMARK(BM_ParArrasto50Aproximado)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ParRodaAfastado(benchmark::State& st)
{
    medirGesto(st, "passo da roda afastado / piso", Gesto::Roda, 0.2);
}
BENCHMARK(BM_ParRodaAfastado)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ParRodaAproximado(benchmark::State& st)
{
    medirGesto(st, "passo da roda aproximado / piso", Gesto::Roda, 1.0);
}
BENCHMARK(BM_ParRodaAproximado)->UseManualTime()->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ estado e vista

// Do aplicarEstado ao fim do primeiro quadro pintado, com a animação ligada;
// a consulta alterna entre a do sítio e a seguinte (5% dos status, todo o
// tráfego), para cada passo mudar o mesmo tanto.
void medirEstado(benchmark::State& st, const char* nome, double escala)
{
    TelaMapa* t = g_sitio->tela;
    PrefsMapa prefs;
    prefs.animacao = true;
    t->definirPrefs(prefs);
    t->aplicarCentro(g_sitio->centro, escala);
    const Visiveis v = visiveis(escala);
    renderizar();
    int k = 0;
    auto passo = [&] {
        const bool seguinte = (++k & 1) != 0;
        t->aplicarEstado(seguinte ? g_sitio->porNoSeguinte : g_sitio->porNo,
                         seguinte ? g_sitio->porEnlaceSeguinte : g_sitio->porEnlace);
        renderizar();
    };
    medirPares(st, nome, [&] { pintarPisoUmaVez(v, escala); }, passo);
    t->aplicarEstado(g_sitio->porNo, g_sitio->porEnlace);
    renderizar();
}

void BM_ParEstadoAfastado(benchmark::State& st)
{
    medirEstado(st, "estado ao vivo afastado / piso", 0.2);
}
BENCHMARK(BM_ParEstadoAfastado)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ParEstadoAproximado(benchmark::State& st)
{
    medirEstado(st, "estado ao vivo aproximado / piso", 1.0);
}
BENCHMARK(BM_ParEstadoAproximado)->UseManualTime()->Unit(benchmark::kMillisecond);

// Mudanças de vista que não são gesto do mouse: os botões de zoom (aproximar
// e afastar, alternados) e o arrasto no minimapa (passos de 1/30 da tela, em
// vaivém), cada uma seguida do primeiro quadro.
enum class Vista { Botoes, Minimapa };

void medirVista(benchmark::State& st, const char* nome, Vista vista, double escala)
{
    TelaMapa* t = g_sitio->tela;
    PrefsMapa prefs;
    prefs.animacao = true;
    t->definirPrefs(prefs);
    t->aplicarCentro(g_sitio->centro, escala);
    const Visiveis v = visiveis(escala);
    renderizar();
    constexpr double FATOR = 1.25;
    int k = 0;
    auto passo = [&] {
        ++k;
        if (vista == Vista::Botoes) {
            // Afastado, a escala mínima prende o afastar: lá começa aproximando.
            const bool aproxima = ((k & 1) != 0) == (escala <= 0.2);
            t->aproximar(aproxima ? FATOR : 1 / FATOR);
        } else {
            t->navegarPeloMinimapa(g_sitio->centro + QPointF(vaivem(k) * TAMANHO.width() / 90.0 / escala, 0));
        }
        renderizar();
    };
    medirPares(st, nome, [&] { pintarPisoUmaVez(v, escala); }, passo);
    if (vista == Vista::Minimapa)
        t->fimDoArrastoNoMinimapa();
    t->aplicarCentro(g_sitio->centro, escala);
    renderizar();
}

void BM_ParBotoesAfastado(benchmark::State& st)
{
    medirVista(st, "botão de zoom afastado / piso", Vista::Botoes, 0.2);
}
BENCHMARK(BM_ParBotoesAfastado)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ParBotoesAproximado(benchmark::State& st)
{
    medirVista(st, "botão de zoom aproximado / piso", Vista::Botoes, 1.0);
}
BENCHMARK(BM_ParBotoesAproximado)->UseManualTime()->Unit(benchmark::kMillisecond);

// Na escala mínima o sítio de 5.000 nós cabe inteiro na tela e o minimapa não
// tem para onde levar a vista: afastado, aqui, é 0,3.
constexpr double ESCALA_MINIMAPA_AFASTADO = 0.3;

void BM_ParMinimapaAfastado(benchmark::State& st)
{
    medirVista(st, "arrasto no minimapa afastado / piso", Vista::Minimapa, ESCALA_MINIMAPA_AFASTADO);
}
BENCHMARK(BM_ParMinimapaAfastado)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ParMinimapaAproximado(benchmark::State& st)
{
    medirVista(st, "arrasto no minimapa aproximado / piso", Vista::Minimapa, 1.0);
}
BENCHMARK(BM_ParMinimapaAproximado)->UseManualTime()->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ hover

QList<QPointF> pontosDeHover()
{
    QList<QPointF> pts;
    QRandomGenerator r(7);
    for (int i = 0; i < 256; ++i)
        pts << QPointF(r.bounded(TAMANHO.width()), r.bounded(TAMANHO.height()));
    return pts;
}

void BM_HoverComIndice(benchmark::State& st)
{
    TelaMapa* t = g_sitio->tela;
    t->aplicarCentro(g_sitio->centro, 1.0);
    const QList<QPointF> pts = pontosDeHover();
    int i = 0;
    for (auto _ : st) {
        const QPointF p = pts.at(i++ & 255);
        QMouseEvent e(QEvent::MouseMove, p, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(t, &e);
    }
}
BENCHMARK(BM_HoverComIndice)->Unit(benchmark::kMicrosecond);

// A varredura linear das funções de geometria, para comparar.
void BM_HoverVarredura(benchmark::State& st)
{
    TelaMapa* t = g_sitio->tela;
    t->aplicarCentro(g_sitio->centro, 1.0);
    const QList<QPointF> pts = pontosDeHover();
    const FiltroNo filtro = [](const No& n) { return n.rede == 1; };
    int i = 0;
    for (auto _ : st) {
        const QPointF mundo = (pts.at(i++ & 255) - t->deslocamento()) / t->escala();
        const No* n = noEm(t->mapa(), mundo, filtro);
        const Enlace* e = n ? nullptr : enlaceEm(t->mapa(), mundo, t->escala(), false, filtro);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_HoverVarredura)->Unit(benchmark::kMicrosecond);

// A razão das medianas de dois benchmarks medidos em separado (a mesma
// unidade de tempo nos dois).
void razao(const bench::Relator& relator, const char* texto, const char* a, const char* b)
{
    const double ta = relator.tempo(a);
    const double tb = relator.tempo(b);
    if (ta < 0 || !(tb > 0))
        return;
    std::printf("  %-44s %7.3fx\n", texto, ta / tb);
}

void parear(const char* texto, const char* nome, double alvo, double alvoMs = -1)
{
    g_pares.imprimir(texto, nome, alvo, alvoMs);
}

// --nos=N (sai de argv): o tamanho do sítio.
void lerTamanho(int& argc, char** argv)
{
    int j = 1;
    for (int i = 1; i < argc; ++i) {
        if (qstrncmp(argv[i], "--nos=", 6) == 0) {
            const int n = std::atoi(argv[i] + 6);
            if (n > 0) {
                g_parametros.nos = n;
                g_parametros.enlaces = n * 8 / 5;
            }
            continue;
        }
        argv[j++] = argv[i];
    }
    argc = j;
}

}

// Contagem fixa de quadros, fora do Google Benchmark, para medir com o
// callgrind (instruções não variam com a carga da máquina):
//   valgrind --tool=callgrind build-bench/bench/bench_mapa --so-quadros
// e compare o custo inclusivo das funções abaixo (cinco quadros cada).
// Quadros antes da medida, com a animação andando: as imagens prontas das
// luzes (por raio e fração de pixel) se juntam em dezenas de quadros, como na
// animação de verdade; com um quadro só, a medida contaria a criação delas.
__attribute__((noipa)) void aquecer(int quadros)
{
    for (int i = 0; i < quadros; ++i)
        g_sitio->tela->render(&imagem(), QPoint(), QRegion(), QWidget::DrawWindowBackground);
}

__attribute__((noipa)) void cincoQuadrosAfastados()
{
    for (int i = 0; i < 5; ++i)
        g_sitio->tela->render(&imagem(), QPoint(), QRegion(), QWidget::DrawWindowBackground);
}

__attribute__((noipa)) void cincoQuadrosAproximados()
{
    for (int i = 0; i < 5; ++i)
        g_sitio->tela->render(&imagem(), QPoint(), QRegion(), QWidget::DrawWindowBackground);
}

__attribute__((noipa)) void cincoPisos(double escala)
{
    const Visiveis v = visiveis(escala);
    for (int i = 0; i < 5; ++i)
        pintarPisoUmaVez(v, escala);
}

__attribute__((noipa)) void cincoPisosAfastados()
{
    cincoPisos(0.2);
}

__attribute__((noipa)) void cincoPisosAproximados()
{
    cincoPisos(1.0);
}

__attribute__((noipa)) void cincoLeituras()
{
    for (int i = 0; i < 5; ++i)
        lerMapaUmaVez();
}

__attribute__((noipa)) void cincoParses()
{
    for (int i = 0; i < 5; ++i)
        parseUmaVez();
}

// Os botões de zoom (aproximar e afastar, alternados), cada um seguido do
// primeiro quadro, para o callgrind (ou o perf, com mais passos):
//   valgrind --tool=callgrind --toggle-collect='*passosDeBotao*'
//       build-bench/bench/bench_mapa --so-botoes [ESCALA [PASSOS]]
__attribute__((noipa)) void passosDeBotao(int passos)
{
    TelaMapa* t = g_sitio->tela;
    for (int i = 0; i < passos; ++i) {
        t->aproximar((i & 1) == 0 ? 1.25 : 1 / 1.25);
        g_sitio->tela->render(&imagem(), QPoint(), QRegion(), QWidget::DrawWindowBackground);
    }
}

void soBotoes(double escala, int passos)
{
    TelaMapa* t = g_sitio->tela;
    t->aplicarCentro(g_sitio->centro, escala);
    aquecer(3);
    passosDeBotao(passos);
}

void soQuadros()
{
    cincoLeituras();
    cincoParses();
    TelaMapa* t = g_sitio->tela;
    t->aplicarCentro(g_sitio->centro, 0.2);
    aquecer(3);
    cincoQuadrosAfastados();
    t->aplicarCentro(g_sitio->centro, 1.0);
    aquecer(40);
    cincoQuadrosAproximados();
    cincoPisosAfastados();
    cincoPisosAproximados();
}

// Os quadros parados (sem animação) do sítio em três escalas e dois temas,
// gravados em PNG para comparar versões pixel a pixel:
//   build-bench/bench/bench_mapa --gravar-quadros /tmp/quadros
void gravarQuadros(const QString& pasta)
{
    TelaMapa* t = g_sitio->tela;
    PrefsMapa parado;
    parado.animacao = false;
    t->definirPrefs(parado);
    for (const char* tema : {"claro", "escuro"}) {
        t->definirTema(Tema::porNome(QLatin1String(tema)));
        for (const double escala : {0.2, 1.0, 2.3}) {
            t->aplicarCentro(g_sitio->centro, escala);
            QImage img(TAMANHO, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::black);
            t->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            img.save(QStringLiteral("%1/%2-%3.png").arg(pasta, QLatin1String(tema), QString::number(escala)));
        }
    }
}

// Os quadros animados do sítio em dois instantes fixos, nas mesmas escalas e
// temas, pelo caminho barato e pelo desenho completo, para comparar versões:
//   build-bench/bench/bench_mapa --gravar-animados /tmp/animados
void gravarAnimados(const QString& pasta)
{
    TelaMapa* t = g_sitio->tela;
    for (const char* tema : {"claro", "escuro"}) {
        t->definirTema(Tema::porNome(QLatin1String(tema)));
        for (const double escala : {0.2, 1.0, 2.3}) {
            t->aplicarCentro(g_sitio->centro, escala);
            for (const double instante : {1234.0, 4321.0}) {
                t->fixarRelogioAnimacao(instante);
                for (const bool barato : {true, false}) {
                    desenho::PingosDiretos::usar(barato);
                    QImage img(TAMANHO, QImage::Format_ARGB32_Premultiplied);
                    img.fill(Qt::black);
                    t->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
                    img.save(QStringLiteral("%1/%2-%3-t%4-%5.png")
                                 .arg(pasta, QLatin1String(tema), QString::number(escala), QString::number(instante),
                                      QLatin1String(barato ? "barato" : "completo")));
                }
            }
        }
    }
    desenho::PingosDiretos::usar(true);
    t->fixarRelogioAnimacao(-1);
}

// O caminho barato das decorações menores que um pixel contra o desenho
// completo, no mesmo instante: a fração dos pixels do quadro animado que
// ficam a mais de 8 níveis (num canal) do completo.
double foraDoCaminhoCompleto(double escala)
{
    constexpr int NIVEIS = 8;
    TelaMapa* t = g_sitio->tela;
    t->fixarRelogioAnimacao(4321);
    t->aplicarCentro(g_sitio->centro, escala);
    auto quadroCom = [&](bool barato) {
        desenho::PingosDiretos::usar(barato);
        QImage img(TAMANHO, QImage::Format_ARGB32_Premultiplied);
        t->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return img;
    };
    const QImage completo = quadroCom(false);
    const QImage barato = quadroCom(true);
    t->fixarRelogioAnimacao(-1);
    qint64 fora = 0;
    for (int y = 0; y < completo.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(completo.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(barato.constScanLine(y));
        for (int x = 0; x < completo.width(); ++x)
            fora += std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                              std::abs(qBlue(a[x]) - qBlue(b[x]))})
                > NIVEIS;
    }
    return double(fora) / (qint64(completo.width()) * completo.height());
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    lerTamanho(argc, argv);
    QApplication app(argc, argv);
    prepararSitio();
    if (argc > 2 && qstrcmp(argv[1], "--gravar-quadros") == 0) {
        gravarQuadros(QString::fromLocal8Bit(argv[2]));
        delete g_sitio->tela;
        delete g_sitio;
        return 0;
    }
    if (argc > 2 && qstrcmp(argv[1], "--gravar-animados") == 0) {
        gravarAnimados(QString::fromLocal8Bit(argv[2]));
        delete g_sitio->tela;
        delete g_sitio;
        return 0;
    }
    if (argc > 1 && qstrcmp(argv[1], "--so-botoes") == 0) {
        soBotoes(argc > 2 ? std::atof(argv[2]) : 0.2, argc > 3 ? std::max(1, std::atoi(argv[3])) : 4);
        delete g_sitio->tela;
        delete g_sitio;
        return 0;
    }
    if (argc > 1 && qstrcmp(argv[1], "--so-quadros") == 0) {
        soQuadros();
        delete g_sitio->tela;
        delete g_sitio;
        return 0;
    }
    // A máquina pode estar ocupada com outras coisas: por padrão cada medida
    // se repete cinco vezes, intercaladas com as outras, e o resumo usa as
    // medianas. Quem passar as próprias opções de repetição manda.
    bench::iniciar(argc, argv, true);
    bench::Relator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    std::printf("\nRazões (%d nós, %d enlaces, quadro 1920x1080 com animação; medianas):\n", g_parametros.nos,
                g_parametros.enlaces);
    // As metas pelos pares: medidos lado a lado, a carga da máquina pesa
    // igual na medida e no piso. As medidas separadas, que a carga de um
    // minuto para outro move muito, ficam como referência.
    parear("leitura do mapa / parse puro", "leitura / parse", 2);
    parear("leitura do estado / parse puro", "leitura do estado / parse", 1.5);
    parear("quadro afastado / piso (todos)", "quadro afastado / piso", 3, 33);
    parear("quadro aproximado / piso (visíveis)", "quadro aproximado / piso", 2, 16);
    g_pares.imprimirMs("quadro afastado barato / completo", "afastado barato / completo", 33);
    parear("pan afastado / piso", "pan afastado / piso", 3);
    parear("pan aproximado / piso", "pan aproximado / piso", 2);
    parear("arrasto de um nó afastado / piso", "arrasto de um nó afastado / piso", 3);
    parear("arrasto de um nó aproximado / piso", "arrasto de um nó aproximado / piso", 2);
    parear("arrasto de 50 nós afastado / piso", "arrasto de 50 nós afastado / piso", 3);
    parear("arrasto de 50 nós aproximado / piso", "arrasto de 50 nós aproximado / piso", 2);
    parear("passo da roda afastado / piso", "passo da roda afastado / piso", 3);
    parear("passo da roda aproximado / piso", "passo da roda aproximado / piso", 2);
    // Metas em milissegundos: o primeiro quadro depois de uma consulta de
    // estado ou de uma mudança de vista que não é gesto.
    g_pares.imprimirMs("estado ao vivo afastado / piso", "estado ao vivo afastado / piso", 100);
    g_pares.imprimirMs("estado ao vivo aproximado / piso", "estado ao vivo aproximado / piso", 33);
    g_pares.imprimirMs("botão de zoom afastado / piso", "botão de zoom afastado / piso", 100);
    g_pares.imprimirMs("botão de zoom aproximado / piso", "botão de zoom aproximado / piso", 33);
    g_pares.imprimirMs("minimapa afastado (0,3) / piso", "arrasto no minimapa afastado / piso", 33);
    g_pares.imprimirMs("minimapa aproximado / piso", "arrasto no minimapa aproximado / piso", 33);
    g_pares.imprimirMs("arrasto de um nó afastado (ms)", "arrasto de um nó afastado / piso", 33);
    g_pares.imprimirMs("arrasto de um nó aproximado (ms)", "arrasto de um nó aproximado / piso", 16);
    razao(relator, "  separados: leitura / parse", "BM_LerRespostaMapa", "BM_ParsePuroMapa");
    razao(relator, "  separados: afastado / piso", "BM_QuadroAfastado", "BM_PisoAfastado");
    razao(relator, "  separados: aproximado / piso", "BM_QuadroAproximado", "BM_PisoAproximado");
    razao(relator, "afastado sem animação / piso", "BM_QuadroAfastadoParado", "BM_PisoAfastado");
    razao(relator, "aproximado sem animação / piso", "BM_QuadroAproximadoParado", "BM_PisoAproximado");
    razao(relator, "arrastando afastado / piso", "BM_ArrastandoAfastado", "BM_PisoAfastado");
    razao(relator, "arrastando aproximado / piso", "BM_ArrastandoAproximado", "BM_PisoAproximado");
    razao(relator, "hover com índice / varredura linear", "BM_HoverComIndice", "BM_HoverVarredura");
    // Memória das camadas depois de tudo (repouso e gestos já usados), em
    // imagens do tamanho da tela.
    const double tela = TAMANHO.width() * TAMANHO.height() * 4.0;
    std::printf("  %-44s %7.2f  (%.1f MB)\n", "memória das camadas / imagem da tela",
                g_sitio->tela->memoriaDasCamadas() / tela, g_sitio->tela->memoriaDasCamadas() / 1048576.0);
    // Depois da memória: estes quadros trocam a vista.
    for (const double escala : {0.2, 0.45}) {
        const double fora = 100 * foraDoCaminhoCompleto(escala);
        std::printf("  %-44s %6.3f%%  (alvo <= 0.5%%: %s)\n",
                    qPrintable(QStringLiteral("afastado %1: pixels a mais de 8 níveis do completo").arg(escala)),
                    fora, bench::Pares::veredito(fora, 0.5));
    }
    benchmark::Shutdown();
    delete g_sitio->tela;
    delete g_sitio;
    return 0;
}
