// As decorações de cada tipo de enlace (desenhoenlace.h): brilho e traços
// retos, luzes e pulsos da fibra, corrente do cabo, pratos e ondas do rádio.
// Aqui fica só o desenho de cada uma; como ele chega aos pixels está em
// alvodesenho.h, com as imagens prontas (imagensluz.h) e os traços diretos
// (tracodireto.h), e as contas pequenas em contasdesenho.h.
#include "mapa/desenhoenlace.h"

#include "mapa/alvodesenho.h"
#include "mapa/contasdesenho.h"
#include "mapa/escritadireta.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zarn {

using namespace desenho;

namespace {

// Nada do desenho (o segmento a-b com a folga ao redor) cai no dispositivo:
// o quadro sai igual sem ele. Evita o custo do traçado fora da tela, já que
// a vista chama estas funções para todos os enlaces a cada quadro.
bool foraDaTela(const QPainter& p, const QPointF& a, const QPointF& b, double folga)
{
    const QRectF caixa = QRectF(a, b).normalized().adjusted(-folga, -folga, folga, folga);
    if (const QImage* img = EscritaDireta::imagemDoMotor(p))
        return !p.deviceTransform().mapRect(caixa).intersects(QRectF(img->rect()));
    const QPaintDevice* dispositivo = p.device();
    // Só em dispositivos de tamanho fixo; um QPicture, por exemplo, cresce com o desenho.
    if (!dispositivo)
        return false;
    const int tipo = dispositivo->devType();
    if (tipo != QInternal::Widget && tipo != QInternal::Image && tipo != QInternal::Pixmap)
        return false;
    const QRectF naTela = p.combinedTransform().mapRect(caixa);
    return !naTela.intersects(QRectF(0, 0, dispositivo->width(), dispositivo->height()));
}

QPen caneta(const QColor& cor, double largura, Qt::PenCapStyle ponta = Qt::SquareCap,
            Qt::PenJoinStyle juncao = Qt::BevelJoin)
{
    return QPen(QBrush(cor), largura, Qt::SolidLine, ponta, juncao);
}

// O halo de um ponto de luz vai até este tanto de raios (desenharPontoDeLuz).
constexpr double HALO_LUZ = 3.2;

double raioCabecaCorrente(double i)
{
    return 1.7 * i + 2;
}

double larguraGarfoCorrente(double i)
{
    return 0.5 * i + 1;
}

// Alcance dos garfos a partir da cabeça: dois trechos de g1 e g2 no máximo.
double alcanceGarfos(double i)
{
    return (5 * i + 4) * std::sqrt(1.25) + (6 * i + 4) * std::sqrt(0.74) + larguraGarfoCorrente(i);
}

// Um prato de antena com a concavidade voltada para +x depois da rotação.
void desenharPrato(QPainter& p, const QColor& cor, const QPointF& ponto, double angulo)
{
    p.save();
    p.translate(ponto);
    p.rotate(graus(angulo));
    p.setBrush(Qt::NoBrush);
    const QRectF circulo(0, -9, 18, 18);
    p.setPen(caneta(cor, 2.6, Qt::RoundCap));
    p.drawArc(circulo, 126 * 16, 108 * 16);
    p.setPen(caneta(QColor(255, 255, 255, 217), 1));
    p.drawArc(circulo, 140 * 16, 80 * 16);
    p.setPen(caneta(cor, 1.4));
    p.drawLine(QPointF(1.5, 0), QPointF(7, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(BRANCO);
    p.drawEllipse(QRectF(5.8, -1.7, 3.4, 3.4));
    p.restore();
}

// Arco de raio r cujo ápice fica em 'apice' e cujo meio aponta na direção
// theta (radianos de tela); o centro do círculo fica r atrás do ápice.
void arcoDeOnda(QPainter& p, const QPointF& apice, double theta, double r, int inicio16, int vao16)
{
    const QPointF dir(std::cos(theta), std::sin(theta));
    const QPointF c = apice - dir * r;
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), inicio16, vao16);
}

}

NivelAnim nivelAnimacaoEnlace(const PrefsMapa& prefs, const Enlace& enlace)
{
    const NivelAnim parado{60, 55, false};
    if (!prefs.animacao)
        return parado;
    if (!prefs.por_dados)
        return {double(prefs.intensidade), double(prefs.velocidade), true};
    if (!enlace.monitorar || (enlace.entrada_bps < 0 && enlace.saida_bps < 0))
        return parado;
    const double total = std::max(enlace.entrada_bps, 0.0) + std::max(enlace.saida_bps, 0.0);
    const double limiar = double(prefs.limiar);
    if (total <= limiar)
        return parado;
    const double x = std::min((total - limiar) / std::max(double(prefs.banda_cheia) - limiar, 1.0), 1.0);
    const double nivel = std::round(12 + 88 * x);
    return {nivel, nivel, true};
}

void desenharTracoBrilhante(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                            double largura, double brilho, double alfa)
{
    if (foraDaTela(p, a, b, (largura + std::max(brilho, 0.0)) / 2 + 2)) {
        // O contrato deixa a caneta do núcleo armada, mesmo sem desenhar.
        p.setPen(caneta(comAlfa(cor, alfa), largura, Qt::RoundCap));
        return;
    }
    TracoReto tracos[4];
    const int n = tracosBrilhantes(cor, largura, brilho, alfa, tracos);
    for (int k = 0; k < n; ++k) {
        p.setPen(caneta(tracos[k].cor, tracos[k].largura, Qt::RoundCap));
        p.drawLine(a, b);
    }
}

int tracosBrilhantes(const QColor& cor, double largura, double brilho, double alfa, TracoReto* saida)
{
    int n = 0;
    if (brilho > 0) {
        saida[n++] = {largura + brilho, comAlfa(cor, 0.1 * alfa)};
        saida[n++] = {largura + 2 * brilho / 3, comAlfa(cor, 0.1 * alfa * 2 / 3)};
        saida[n++] = {largura + brilho / 3, comAlfa(cor, 0.1 * alfa / 3)};
    }
    saida[n++] = {largura, comAlfa(cor, alfa)};
    return n;
}

void desenharTracosRetos(QPainter& p, const QPointF& a, const QPointF& b, const TracoReto* tracos, int n)
{
    if (n <= 0)
        return;
    double maior = 0;
    for (int k = 0; k < n; ++k)
        maior = std::max(maior, tracos[k].largura);
    if (foraDaTela(p, a, b, maior / 2 + 2))
        return;
    AlvoDesenho alvo(p, nullptr);
    const QPointF pts[2] = {alvo.pt(a), alvo.pt(b)};
    QVarLengthArray<TracoReto, 6> escalados;
    for (int k = 0; k < n; ++k)
        escalados.append({alvo.w(tracos[k].largura), tracos[k].cor});
    if (!alvo.linhaDireta(pts, 2, escalados.constData(), n)) {
        QPainter& q = alvo.pintor();
        for (const TracoReto& t : std::as_const(escalados)) {
            q.setPen(caneta(t.cor, t.largura, Qt::RoundCap));
            q.drawLine(pts[0], pts[1]);
        }
    }
}

double alcancePulsosFibra(const NivelAnim& nivel)
{
    return HALO_LUZ * 3.4 * (0.6 * fracaoNivel(nivel.intensidade) + 0.7);
}

namespace {

// Até onde o rastro da corrente (o brilho e o zigue-zague) pinta para os
// lados do trecho rabo-cabeça.
double alcanceRastroCorrente(double largura, double i)
{
    const double larguraRastro = largura > 0 ? 1.15 * largura : 2.875;
    const double rastro = (larguraRastro + 7 * i + 9) / 2;
    const double zigue = 3.6 * i + 1.8 + (1.8 * i + 3) / 2;
    return std::max(rastro, zigue);
}

}

double alcanceCorrenteCabo(double largura, const NivelAnim& nivel)
{
    const double i = fracaoNivel(nivel.intensidade);
    const double faisca = (11 * i + 7) * std::sqrt(1.2025) + HALO_LUZ * (0.9 * i + 1);
    return std::max({alcanceRastroCorrente(largura, i), alcanceGarfos(i), faisca, HALO_LUZ * raioCabecaCorrente(i)});
}

double alcanceOndasRadio(const NivelAnim& nivel)
{
    // O arco fica à frente do centro, a no máximo o raio dele para os lados.
    const double i = fracaoNivel(nivel.intensidade);
    return 11 + 3 * i + (1.4 * i + 2.6) / 2;
}

namespace {

// Quanto um pulso leva de uma ponta à outra do enlace, em ms.
double periodoPulsosFibra(const NivelAnim& nivel)
{
    return 3000 - 2200 * fracaoNivel(nivel.velocidade);
}

}

namespace {

// Mais curtos que isto (unidades do pintor), a corrente e os pulsos nem aparecem.
constexpr double COMPRIMENTO_MINIMO_CORRENTE = 10;
constexpr double COMPRIMENTO_MINIMO_PULSOS = 8;

// Onde andam as cabeças da corrente: quantas são, o tamanho do rastro e a
// posição de cada uma no instante t (distância desde a ponta a).
struct CabecasCorrente {
    int cabecas = 0;
    double cauda = 0;
    double periodo = 1;

    CabecasCorrente(double l, const NivelAnim& nivel)
    {
        const double i = fracaoNivel(nivel.intensidade);
        const double v = fracaoNivel(nivel.velocidade);
        cabecas = static_cast<int>(std::round(2 * i)) + 1;
        cauda = std::min(34 * i + 26, l / 2);
        periodo = 2600 - 1900 * v;
    }
    // Fração do enlace em que está a cabeça h.
    double fracaoDaCabeca(int h, double t) const { return fracao(double(h) / cabecas + t / periodo); }
};

// Os pulsos da fibra: quantos são, o período e o tamanho (cauda em fração do enlace).
struct PulsosFibra {
    static constexpr double CAUDA = 0.12;
    int pulsos = 0;
    double periodo = 1;
    double escala = 1;

    explicit PulsosFibra(const NivelAnim& nivel)
    {
        const double i = fracaoNivel(nivel.intensidade);
        pulsos = static_cast<int>(std::round(3 * i)) + 1;
        periodo = periodoPulsosFibra(nivel);
        escala = 0.6 * i + 0.7;
    }
    double fracaoDoPulso(int k, double t) const { return fracao(double(k) / pulsos + t / periodo); }
    // O raio e o alfa da luz j do pulso (0 é a da frente; a cauda vai diminuindo).
    double raioDaLuz(int j) const { return j == 0 ? 3.4 * escala : 2.4 * escala * (LUZES - j) / LUZES; }
    static double alfaDaLuz(int j) { return j == 0 ? 0.9 : 0.9 * (LUZES - j) / LUZES; }
    // Até onde as luzes de um pulso pintam em volta do trecho dele.
    double alcance() const { return HALO_LUZ * raioDaLuz(0); }
    // Até onde pintam as da cauda, menores que a da frente.
    double alcanceCauda() const { return HALO_LUZ * raioDaLuz(1); }
    static constexpr int LUZES = 7;
    // O passo entre as luzes, em fração do enlace.
    static constexpr double PASSO = 0.02;
};

// Os trechos [de, ate] (frações do enlace) por onde passa, entre os
// instantes t0 e t1, algo que está na fração f(t) e arrasta uma cauda de
// 'cauda' para trás: a cauda cortada no começo do enlace, e a volta do fim
// ao começo em dois trechos.
template<typename Fracao>
void trechosAndados(const Fracao& f, double t0, double t1, double periodo, double cauda,
                    QVarLengthArray<std::pair<double, double>, 8>* saida)
{
    const double f0 = f(t0);
    const double andado = (t1 - t0) / periodo;
    if (andado >= 1) {
        saida->append({0.0, 1.0});
        return;
    }
    const double f1 = f0 + andado;
    if (f1 <= 1) {
        saida->append({std::max(f0 - cauda, 0.0), f1});
        return;
    }
    saida->append({std::max(f0 - cauda, 0.0), 1.0});
    saida->append({0.0, f1 - 1});
}

// Cada trecho do enlace a + d·[de, ate], crescido de 'folga' para os lados.
// Um trecho inclinado e longo vai em pedaços de até duas folgas: a caixa de
// um traço inclinado inteiro é quase toda vazia.
void caixasDosTrechos(const QPointF& a, const QPointF& d, const QVarLengthArray<std::pair<double, double>, 8>& trechos,
                      double folga, CaixasDecoracao* saida)
{
    const double l = comprimento(d);
    const bool inclinado = std::abs(d.x()) > 2 * folga && std::abs(d.y()) > 2 * folga;
    for (const auto& [de, ate] : trechos) {
        const int pedacos = inclinado ? std::max(1, static_cast<int>(std::ceil((ate - de) * l / (2 * folga)))) : 1;
        const double passo = (ate - de) / pedacos;
        for (int k = 0; k < pedacos; ++k) {
            const double ini = de + passo * k;
            const double fim = k + 1 == pedacos ? ate : ini + passo;
            saida->append(QRectF(a + d * ini, a + d * fim).normalized().adjusted(-folga, -folga, folga, folga));
        }
    }
}

}

void caixasPulsosFibra(const QPointF& a, const QPointF& b, const NivelAnim& nivel, double fase0, double fase1,
                       CaixasDecoracao* saida)
{
    const QPointF d = b - a;
    if (comprimento(d) < COMPRIMENTO_MINIMO_PULSOS)
        return;
    const PulsosFibra pf(nivel);
    const double folga = pf.alcance();
    QVarLengthArray<std::pair<double, double>, 8> trechos;
    for (int k = 0; k < pf.pulsos; ++k)
        trechosAndados([&](double t) { return pf.fracaoDoPulso(k, t); }, fase0, fase1, pf.periodo,
                       PulsosFibra::CAUDA, &trechos);
    if (fase0 != fase1) {
        caixasDosTrechos(a, d, trechos, folga, saida);
        return;
    }
    // Num instante, a luz da frente (a maior) em volta da cabeça de cada
    // pulso, e as da cauda, menores, ao longo do trecho.
    caixasDosTrechos(a, d, trechos, pf.alcanceCauda(), saida);
    for (int k = 0; k < pf.pulsos; ++k) {
        const QPointF cabeca = a + d * pf.fracaoDoPulso(k, fase0);
        saida->append(QRectF(cabeca, cabeca).adjusted(-folga, -folga, folga, folga));
    }
}

double msPorPixelPulsosFibra(double comprimento, const NivelAnim& nivel)
{
    // Os pulsos são só deslocados ao longo do enlace: a velocidade é toda a mudança.
    if (!(comprimento > 0))
        return std::numeric_limits<double>::infinity();
    return periodoPulsosFibra(nivel) / comprimento;
}

void desenharLuzesFibra(QPainter& p, const QPointF& a, const QPointF& b, const Cobertura* cobertura)
{
    const QPointF d = b - a;
    const double l = comprimento(d);
    if (l < 24)
        return;
    const int n = static_cast<int>(l / 26);
    if (n < 2 || foraDaTela(p, a, b, 8))
        return;
    AlvoDesenho alvo(p, cobertura);
    for (int k = 1; k < n; ++k)
        alvo.pontoDeLuz(a + d * (double(k) / n), BRANCO, BRANCO, 1.6, 0.95);
}

void desenharPulsosFibra(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                         const NivelAnim& nivel, double fase, const Cobertura* cobertura)
{
    const QPointF d = b - a;
    if (comprimento(d) < COMPRIMENTO_MINIMO_PULSOS || foraDaTela(p, a, b, 16))
        return;
    const PulsosFibra pf(nivel);
    AlvoDesenho alvo(p, cobertura);
    for (int k = 0; k < pf.pulsos; ++k) {
        const double h = pf.fracaoDoPulso(k, fase);
        // O pulso inteiro (da cabeça ao fim da cauda) sob a cobertura ou fora da tela.
        const double cauda = std::max(h - PulsosFibra::CAUDA, 0.0);
        if (alvo.poupar(QRectF(a + d * cauda, a + d * std::min(h, 1.0)), pf.alcance()))
            continue;
        // Com as sete luzes dentro do enlace, o pulso sai pronto de uma imagem.
        if (h >= PulsosFibra::CAUDA && alvo.pulsoPronto(a + d * h, -d * PulsosFibra::PASSO, pf.raioDaLuz(0), cor))
            continue;
        for (int j = 0; j < PulsosFibra::LUZES; ++j) {
            const double pos = h - PulsosFibra::PASSO * j;
            if (pos < 0 || pos > 1)
                continue;
            alvo.pontoDeLuz(a + d * pos, BRANCO, cor, pf.raioDaLuz(j), PulsosFibra::alfaDaLuz(j));
        }
    }
}

namespace {

// O que cada cabeça da corrente mostra em volta de si no instante t, menos
// onde ela está: a cintilação (e as cores que dependem dela), os garfos e as
// faíscas saem de i, v, t e do número da cabeça, não do enlace. Num quadro
// todos os cabos do mesmo nível repetem essas contas (senos e ruídos), então
// elas ficam prontas por quadro e nível; o desenho as usa com as mesmas
// contas de antes, e os pixels não mudam.
struct CabecaPronta {
    double cintila = 0;
    QColor ceu;    // o zigue-zague largo
    QColor branco; // o zigue-zague fino
    QColor garfo;
    // Um garfo: P1 = H − u·ao1 + n·lado1; P2 = P1 − u·ao2 + n·lado2.
    struct Garfo {
        double ao1 = 0;
        double lado1 = 0;
        double ao2 = 0;
        double lado2 = 0;
    };
    // Uma faísca: H + n·deLado + u·aoLongo, com o raio e o alfa dela.
    struct Faisca {
        double deLado = 0;
        double aoLongo = 0;
        double raio = 0;
        double alfa = 0;
    };
    static constexpr int MAX_GARFOS = 3;
    static constexpr int MAX_FAISCAS = 5;
    Garfo garfos[MAX_GARFOS];
    Faisca faiscas[MAX_FAISCAS];
};

struct CabecasProntas {
    static constexpr int MAX_CABECAS = 3;
    double t = -1;
    double i = -1;
    double v = -1;
    int garfos = 0;
    int faiscas = 0;
    CabecaPronta cabeca[MAX_CABECAS];

    void calcular(double tt, double ii, double vv, int cabecas)
    {
        t = tt;
        i = ii;
        v = vv;
        garfos = i > 0.55 ? 3 : 2;
        faiscas = static_cast<int>(std::round(3 * i)) + 2;
        const double periodoFaisca = 420 - 260 * v;
        for (int h = 0; h < cabecas; ++h) {
            CabecaPronta& c = cabeca[h];
            c.cintila = 0.72 + 0.28 * std::abs(std::sin(1.7 * h + t * (0.05 * v + 0.02)));
            c.ceu = comAlfa(CEU, 0.6 * c.cintila);
            c.branco = comAlfa(BRANCO, 0.95 * c.cintila);
            c.garfo = comAlfa(CEU, 0.85 * c.cintila);
            // Garfos voltados para trás, alternando os lados.
            for (int m = 0; m < garfos; ++m) {
                const double lado = m % 2 == 0 ? 1 : -1;
                const double q1 = 3.1 * m + h;
                const double q2 = 7.7 * m + h + 5;
                const double g1 = (5 * i + 4) * (0.6 + 0.4 * std::abs(ruido(q1, t)));
                const double g2 = (6 * i + 4) * (0.6 + 0.4 * std::abs(ruido(q2, t)));
                c.garfos[m] = {g1 / 2, lado * g1, 0.7 * g2, lado * 0.5 * g2 * ruido(q2, t)};
            }
            // Faíscas saem de lado e somem enquanto se afastam.
            for (int j = 0; j < faiscas; ++j) {
                const double f = fracao(double(j) / faiscas + t / periodoFaisca + 0.13 * h);
                const double dist = f * (11 * i + 7);
                const double lado = j % 2 == 0 ? 1 : -1;
                c.faiscas[j] = {lado * dist, 0.45 * dist * ruido(h + 5.3 * j, t), (1 - 0.5 * f) * (0.9 * i + 1),
                                (1 - f) * 0.95 * c.cintila};
            }
        }
    }
};

// As duas quinas de um garfo que sai da cabeça (u ao longo do enlace, n para o lado).
struct PontasGarfo {
    QPointF p1;
    QPointF p2;
};

PontasGarfo pontasGarfo(const QPointF& cabeca, const QPointF& u, const QPointF& n, const CabecaPronta::Garfo& g)
{
    const QPointF p1 = cabeca - u * g.ao1 + n * g.lado1;
    return {p1, p1 - u * g.ao2 + n * g.lado2};
}

QPointF pontoFaisca(const QPointF& cabeca, const QPointF& u, const QPointF& n, const CabecaPronta::Faisca& fa)
{
    return cabeca + n * fa.deLado + u * fa.aoLongo;
}

// As cabeças prontas do instante t e do nível (i, v): algumas casas, uma
// por nível em uso (todos os cabos no mesmo, sem animação pelos dados).
const CabecasProntas& cabecasProntas(double t, double i, double v, int cabecas)
{
    static constexpr int CASAS = 8;
    static CabecasProntas casas[CASAS];
    static int proxima = 0;
    for (const CabecasProntas& c : casas)
        if (c.t == t && c.i == i && c.v == v)
            return c;
    CabecasProntas& c = casas[proxima];
    proxima = (proxima + 1) % CASAS;
    c.calcular(t, i, v, cabecas);
    return c;
}

// Tudo o que uma cabeça pinta em volta de si no instante da pronta: a luz
// dela, os garfos e as faíscas (o rastro tem caixa própria). É a caixa do
// desenho, não a do alcance máximo: as faíscas quase nunca estão todas no
// fim do caminho, nem os garfos no comprimento maior.
QRectF caixaDaCabeca(const QPointF& cabeca, const QPointF& u, const QPointF& n, const CabecasProntas& prontas, int h)
{
    const CabecaPronta& pronta = prontas.cabeca[h];
    const double i = prontas.i;
    const double luz = HALO_LUZ * raioCabecaCorrente(i);
    double x0 = cabeca.x() - luz;
    double x1 = cabeca.x() + luz;
    double y0 = cabeca.y() - luz;
    double y1 = cabeca.y() + luz;
    const auto cobrir = [&](const QPointF& c, double r) {
        x0 = std::min(x0, c.x() - r);
        x1 = std::max(x1, c.x() + r);
        y0 = std::min(y0, c.y() - r);
        y1 = std::max(y1, c.y() + r);
    };
    const double meioGarfo = larguraGarfoCorrente(i) / 2;
    for (int m = 0; m < prontas.garfos; ++m) {
        const PontasGarfo g = pontasGarfo(cabeca, u, n, pronta.garfos[m]);
        cobrir(g.p1, meioGarfo);
        cobrir(g.p2, meioGarfo);
    }
    for (int j = 0; j < prontas.faiscas; ++j) {
        const CabecaPronta::Faisca& fa = pronta.faiscas[j];
        if (fa.alfa > 0)
            cobrir(pontoFaisca(cabeca, u, n, fa), HALO_LUZ * fa.raio);
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

}

void caixasCorrenteCabo(const QPointF& a, const QPointF& b, double largura, const NivelAnim& nivel, double fase0,
                        double fase1, CaixasDecoracao* saida)
{
    const QPointF d = b - a;
    const double l = comprimento(d);
    if (l < COMPRIMENTO_MINIMO_CORRENTE)
        return;
    const CabecasCorrente c(l, nivel);
    // As faíscas, os garfos e a luz ficam em volta da cabeça; o rastro, mais
    // estreito, vai atrás dela.
    const double folgaCabeca = alcanceCorrenteCabo(largura, nivel);
    const double folgaRastro = alcanceRastroCorrente(largura, fracaoNivel(nivel.intensidade));
    QVarLengthArray<std::pair<double, double>, 8> cabecas;
    QVarLengthArray<std::pair<double, double>, 8> rastros;
    for (int h = 0; h < c.cabecas; ++h) {
        const auto fracao = [&](double t) { return c.fracaoDaCabeca(h, t); };
        trechosAndados(fracao, fase0, fase1, c.periodo, 0, &cabecas);
        trechosAndados(fracao, fase0, fase1, c.periodo, c.cauda / l, &rastros);
    }
    caixasDosTrechos(a, d, rastros, folgaRastro, saida);
    if (fase0 != fase1) {
        // Num intervalo a cabeça pode estar em qualquer ponto do trecho andado.
        caixasDosTrechos(a, d, cabecas, folgaCabeca, saida);
        return;
    }
    // Num instante, o que cada cabeça de fato desenha naquele instante.
    const QPointF u = d / l;
    const QPointF n(-u.y(), u.x());
    const CabecasProntas& prontas = cabecasProntas(fase0, fracaoNivel(nivel.intensidade),
                                                   fracaoNivel(nivel.velocidade), c.cabecas);
    for (int h = 0; h < c.cabecas; ++h)
        saida->append(caixaDaCabeca(a + u * (c.fracaoDaCabeca(h, fase0) * l), u, n, prontas, h));
}

void desenharCorrenteCabo(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                          double largura, const NivelAnim& nivel, double fase, const Cobertura* cobertura)
{
    Q_UNUSED(cor); // a corrente tem cores próprias, não tinge com a do enlace
    const QPointF d = b - a;
    const double l = comprimento(d);
    if (l < COMPRIMENTO_MINIMO_CORRENTE || foraDaTela(p, a, b, 45 + largura))
        return;
    const QPointF u = d / l;
    const QPointF n(-u.y(), u.x());
    const double t = fase;
    const double i = fracaoNivel(nivel.intensidade);
    const double v = fracaoNivel(nivel.velocidade);

    const CabecasCorrente cc(l, nivel);
    const int cabecas = cc.cabecas;
    const double cauda = cc.cauda;
    const double larguraRastro = largura > 0 ? 1.15 * largura : 2.875;
    const double amplitude = 3.6 * i + 1.8;
    const double numeroOnda = 2 * M_PI / (26 - 10 * i);
    const double faseOnda = t * (0.014 * v + 0.005);
    // Tudo o que não depende do enlace: pronto por quadro e nível.
    const CabecasProntas& prontas = cabecasProntas(t, i, v, cabecas);
    const int garfos = prontas.garfos;
    const int faiscas = prontas.faiscas;

    // Quanto cada parte de uma cabeça se afasta do segmento rastro-cabeça.
    const double brilhoRastro = 7 * i + 9;
    const double folgaRastro = (larguraRastro + brilhoRastro) / 2;
    const double larguraZigue = 1.8 * i + 3;
    const double folgaZigue = amplitude + larguraZigue / 2;
    const double larguraGarfo = larguraGarfoCorrente(i);
    const double folgaGarfo = alcanceGarfos(i);
    const double raioCabeca = raioCabecaCorrente(i);
    const double folgaCabeca = alcanceCorrenteCabo(largura, nivel);

    AlvoDesenho alvo(p, cobertura);
    for (int h = 0; h < cabecas; ++h) {
        const double pos = cc.fracaoDaCabeca(h, t) * l;
        const double ini = std::max(pos - cauda, 0.0);
        const QPointF cabeca = a + u * pos;
        const QPointF rabo = a + u * ini;
        const QRectF trecho = QRectF(rabo, cabeca).normalized();
        if (alvo.poupar(trecho, folgaCabeca))
            continue;
        const CabecaPronta& pronta = prontas.cabeca[h];
        const double cintila = pronta.cintila;

        if (!alvo.poupar(trecho, folgaRastro)) {
            QPointF r0 = alvo.pt(rabo);
            QPointF r1 = alvo.pt(cabeca);
            if (alvo.aparar(r0, r1, alvo.w(folgaRastro))
                && !alvo.tracoBrilhanteDireto(r0, r1, COBRE, alvo.w(larguraRastro), alvo.w(brilhoRastro),
                                              0.55 * cintila))
                desenharTracoBrilhante(alvo.pintor(), r0, r1, COBRE, alvo.w(larguraRastro), alvo.w(brilhoRastro),
                                       0.55 * cintila);
        }

        // Zigue-zague do raio: o envelope o apaga nas duas pontas do rastro.
        if (!alvo.poupar(trecho, folgaZigue)) {
            // Pontos a cada 3,5 ao longo do rastro: o envelope (meia onda de
            // ini até pos), a onda e o ruído são senos de passo fixo.
            constexpr double PASSO = 3.5;
            const bool zigueFino = alvo.pequena(larguraZigue);
            const double q0 = 0.05 * ini + h;
            Giro envelope(0, M_PI * PASSO / std::max(cauda, 1.0));
            Giro onda((ini - pos) * numeroOnda + faseOnda, PASSO * numeroOnda);
            Giro ruido1(RUIDO_Q1 * q0 + RUIDO_T1 * t, RUIDO_Q1 * 0.05 * PASSO);
            Giro ruido2(RUIDO_Q2 * q0 + RUIDO_T2 * t, RUIDO_Q2 * 0.05 * PASSO);
            QVarLengthArray<QPointF, 32> zigue;
            for (int k = 0;; ++k) {
                const double s = ini + PASSO * k;
                if (s > pos)
                    break;
                const double r = 0.5 * ruido1.valor() + 0.5 * ruido2.valor();
                const double desvio = amplitude * envelope.valor() * onda.valor() * (0.75 + 0.25 * r);
                zigue.append(alvo.pt(a + u * s + n * desvio));
                envelope.avancar();
                onda.avancar();
                ruido1.avancar();
                ruido2.avancar();
            }
            if (zigue.size() > 1) {
                const double larguraFino = 0.7 * i + 1.1;
                // Fina, a linha pinta tão pouco sob os cartões que aparar
                // custa mais que pintar ali (os cartões vêm por cima): aí as
                // duas linhas são a mesma, sem cópia.
                QVarLengthArray<QPointF, 32> aparada;
                if (!zigueFino) {
                    aparada = zigue;
                    alvo.aparar(zigue, alvo.w(larguraZigue / 2));
                    alvo.aparar(aparada, alvo.w(larguraFino / 2));
                }
                const QVarLengthArray<QPointF, 32>& fino = zigueFino ? zigue : aparada;
                const QColor& ceu = pronta.ceu;
                const QColor& branco = pronta.branco;
                // Aparadas do mesmo jeito (o comum), as duas linhas saem numa
                // passada só, a branca sobre a azul.
                const TracoReto juntos[2] = {{alvo.w(larguraZigue), ceu}, {alvo.w(larguraFino), branco}};
                const bool numaSo = zigue.size() > 1 && (zigueFino || zigue == fino)
                    && alvo.linhaDireta(zigue.constData(), int(zigue.size()), juntos, 2);
                if (!numaSo && zigue.size() > 1
                    && !alvo.linhaDireta(zigue.constData(), int(zigue.size()), alvo.w(larguraZigue), ceu)) {
                    QPainter& q = alvo.pintor();
                    q.setPen(caneta(ceu, alvo.w(larguraZigue), Qt::RoundCap, Qt::RoundJoin));
                    q.drawPolyline(zigue.constData(), int(zigue.size()));
                }
                if (!numaSo && fino.size() > 1
                    && !alvo.linhaDireta(fino.constData(), int(fino.size()), alvo.w(larguraFino), branco)) {
                    QPainter& q = alvo.pintor();
                    q.setPen(caneta(branco, alvo.w(larguraFino), Qt::RoundCap));
                    q.drawPolyline(fino.constData(), int(fino.size()));
                }
            }
        }

        // Garfos voltados para trás, alternando os lados.
        if (!alvo.poupar(QRectF(cabeca, cabeca), folgaGarfo)) {
            const QColor& corGarfo = pronta.garfo;
            bool comCaneta = false; // a caneta só é montada se o pintor for preciso
            // Mais finos que um pixel (afastado), pelo laço simples dos pingos.
            const bool emPingos = alvo.pequena(larguraGarfo);
            for (int m = 0; m < garfos; ++m) {
                const PontasGarfo g = pontasGarfo(cabeca, u, n, pronta.garfos[m]);
                const QPointF garfo[3] = {alvo.pt(cabeca), alvo.pt(g.p1), alvo.pt(g.p2)};
                if (emPingos) {
                    alvo.pingos().tracoFino(garfo, 3, alvo.w(larguraGarfo), corGarfo);
                    continue;
                }
                if (alvo.linhaDireta(garfo, 3, alvo.w(larguraGarfo), corGarfo))
                    continue;
                QPainter& q = alvo.pintor();
                if (!comCaneta)
                    q.setPen(caneta(corGarfo, alvo.w(larguraGarfo), Qt::RoundCap));
                comCaneta = true;
                q.drawPolyline(garfo, 3);
            }
        }

        // Faíscas saem de lado e somem enquanto se afastam; menores que um
        // pixel (afastado), pelo laço simples dos pingos.
        const bool faiscasEmPingos = alvo.pequena(2 * (0.9 * i + 1));
        for (int j = 0; j < faiscas; ++j) {
            const CabecaPronta::Faisca& fa = pronta.faiscas[j];
            const QPointF ponto = pontoFaisca(cabeca, u, n, fa);
            const double raio = fa.raio;
            const double alfa = fa.alfa;
            if (faiscasEmPingos) {
                if (alfa > 0 && !alvo.pouparPonto(ponto, HALO_LUZ * raio))
                    alvo.pingos().luz(alvo.pt(ponto), AMBAR, AMBAR, alvo.w(raio), alfa);
            } else
                alvo.pontoDeLuz(ponto, AMBAR, AMBAR, raio, alfa);
        }

        alvo.pontoDeLuz(cabeca, BRANCO, CEU, raioCabeca, cintila);
    }
}

void desenharPratosPtp(QPainter& p, const GeoPtp& geo, const QColor& cor)
{
    if (!geo.valida || foraDaTela(p, geo.inicio, geo.fim, 22))
        return;
    desenharPrato(p, cor, geo.inicio, geo.angulo);
    desenharPrato(p, cor, geo.fim, geo.angulo + M_PI);
}

void desenharOndasEstaticasPtp(QPainter& p, const GeoPtp& geo, const QColor& cor)
{
    if (!geo.valida || foraDaTela(p, geo.inicio, geo.fim, 25))
        return;
    struct Anel {
        double raio;
        double apice;
        double alfa;
    };
    static const Anel aneis[3] = {{7, 11, 0.6}, {12, 16, 0.44}, {17, 21, 0.28}};
    const double m = 0.35 * geo.vao;
    const int vao16 = 71 * 16;
    const double voltaTheta = geo.angulo + M_PI;
    p.save();
    p.setBrush(Qt::NoBrush);
    for (const Anel& anel : aneis) {
        // Um anel só entra quando os menores entraram; sem o teto de 17 a conta dá o mesmo.
        if (m < anel.raio)
            break;
        p.setPen(caneta(comAlfa(cor, anel.alfa), 1.6, Qt::RoundCap));
        arcoDeOnda(p, geo.inicio + geo.direcao * anel.apice, geo.angulo, anel.raio,
                   dezesseisAvos(graus(-(geo.angulo + 0.62))), vao16);
        arcoDeOnda(p, geo.fim - geo.direcao * anel.apice, voltaTheta, anel.raio,
                   dezesseisAvos(graus(-(voltaTheta + 0.62))), vao16);
    }
    p.restore();
}

void desenharOndasRadio(QPainter& p, const GeoPtp& geo, const QColor& cor, const NivelAnim& nivel,
                        double fase, const Cobertura* cobertura)
{
    if (!geo.valida || foraDaTela(p, geo.inicio, geo.fim, 25))
        return;
    const double t = fase;
    const double i = fracaoNivel(nivel.intensidade);
    const double v = fracaoNivel(nivel.velocidade);
    const double pulsar = 0.8 + 0.2 * std::abs(std::sin(0.004 * t));
    const int ondas = static_cast<int>(std::round(2 * i)) + 2;
    const double periodo = 2600 - 1950 * v;
    const double beta = 0.22 * i + 0.5;
    const double betaCrista = 0.6 * beta;
    const int ini16 = dezesseisAvos(graus(-(geo.angulo + beta)));
    const int vao16 = dezesseisAvos(graus(2 * beta));
    const int iniCrista16 = dezesseisAvos(graus(-(geo.angulo + betaCrista)));
    const int vaoCrista16 = dezesseisAvos(graus(2 * betaCrista));
    const double larguraOnda = 1.4 * i + 2.6;
    AlvoDesenho alvo(p, cobertura);
    // O arco de raio r com ápice em 'apice' mora no círculo de centro r atrás.
    const QPointF dir(std::cos(geo.angulo), std::sin(geo.angulo));
    auto arco = [&](const QPointF& apice, double r, int inicio16, int vao) {
        const QPointF c = alvo.pt(apice - dir * r);
        const double rr = alvo.w(r);
        alvo.pintor().drawArc(QRectF(c.x() - rr, c.y() - rr, 2 * rr, 2 * rr), inicio16, vao);
    };
    for (int g = 0; g < ondas; ++g) {
        const double h = fracao(double(g) / ondas + t / periodo);
        const QPointF apice = geo.inicio + geo.direcao * (6 + (geo.vao - 12) * h);
        const double r = 5 * h + 3 * i + 6;
        const double e = std::sin(M_PI * h);
        const QPointF centro = apice - dir * r;
        if (alvo.poupar(QRectF(centro, centro), r + larguraOnda / 2))
            continue;
        QPainter& q = alvo.pintor();
        q.setPen(caneta(comAlfa(cor, (0.5 * i + 0.28) * e * pulsar), alvo.w(larguraOnda), Qt::RoundCap));
        arco(apice, r, ini16, vao16);
        q.setPen(caneta(comAlfa(BRANCO, 0.85 * e * pulsar), alvo.w(1), Qt::RoundCap));
        arco(apice, r, iniCrista16, vaoCrista16);
    }
}

}
