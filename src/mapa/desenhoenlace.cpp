#include "mapa/desenhoenlace.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRadialGradient>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace zarn {

namespace {

const QColor BRANCO(255, 255, 255);
const QColor COBRE(194, 118, 58);
const QColor AMBAR(251, 191, 36);
const QColor CEU(125, 211, 252);

// Cópia da cor com o alfa trocado; o alfa próprio da cor é ignorado.
QColor comAlfa(const QColor& cor, double alfa)
{
    QColor c = cor;
    c.setAlphaF(static_cast<float>(std::clamp(alfa, 0.0, 1.0)));
    return c;
}

double fracao(double x)
{
    return x - std::trunc(x);
}

double comprimento(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

double graus(double rad)
{
    return rad * 180.0 / M_PI;
}

// Ângulos de arco do pintor em dezesseis avos, truncados para zero.
int dezesseisAvos(double grausArco)
{
    return static_cast<int>(std::trunc(grausArco * 16.0));
}

// Intensidade e velocidade como frações 0..1.
double fracaoNivel(double valor)
{
    return std::clamp(valor / 100.0, 0.0, 1.0);
}

// Ruído suave em [-1, 1] que muda com q e com o tempo.
double ruido(double q, double t)
{
    return 0.5 * std::sin(12.9898 * q + 0.017 * t) + 0.5 * std::sin(78.233 * q + 0.031 * t);
}

// Nada do desenho (o segmento a-b com a folga ao redor) cai no dispositivo:
// o quadro sai igual sem ele. Evita o custo do traçado fora da tela, já que
// a vista chama estas funções para todos os enlaces a cada quadro.
bool foraDaTela(const QPainter& p, const QPointF& a, const QPointF& b, double folga)
{
    const QPaintDevice* dispositivo = p.device();
    // Só em dispositivos de tamanho fixo; um QPicture, por exemplo, cresce com o desenho.
    if (!dispositivo)
        return false;
    const int tipo = dispositivo->devType();
    if (tipo != QInternal::Widget && tipo != QInternal::Image && tipo != QInternal::Pixmap)
        return false;
    const QRectF caixa = QRectF(a, b).normalized().adjusted(-folga, -folga, folga, folga);
    const QRectF naTela = p.combinedTransform().mapRect(caixa);
    return !naTela.intersects(QRectF(0, 0, dispositivo->width(), dispositivo->height()));
}

QPen caneta(const QColor& cor, double largura, Qt::PenCapStyle ponta = Qt::SquareCap,
            Qt::PenJoinStyle juncao = Qt::BevelJoin)
{
    return QPen(QBrush(cor), largura, Qt::SolidLine, ponta, juncao);
}

void desenharPontoDeLuz(QPainter& p, const QPointF& centro, const QColor& corNucleo,
                        const QColor& corHalo, double raio, double alfa)
{
    p.setPen(Qt::NoPen);
    const double raioHalo = 3.2 * raio;
    QRadialGradient g(centro, raioHalo);
    g.setColorAt(0, comAlfa(corHalo, 0.55 * alfa));
    g.setColorAt(1, comAlfa(corHalo, 0));
    p.setBrush(g);
    p.drawEllipse(centro, raioHalo, raioHalo);
    p.setBrush(comAlfa(corNucleo, alfa));
    p.drawEllipse(centro, raio, raio);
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
    if (brilho > 0) {
        p.setPen(caneta(comAlfa(cor, 0.1 * alfa), largura + brilho, Qt::RoundCap));
        p.drawLine(a, b);
        p.setPen(caneta(comAlfa(cor, 0.1 * alfa * 2 / 3), largura + 2 * brilho / 3, Qt::RoundCap));
        p.drawLine(a, b);
        p.setPen(caneta(comAlfa(cor, 0.1 * alfa / 3), largura + brilho / 3, Qt::RoundCap));
        p.drawLine(a, b);
    }
    p.setPen(caneta(comAlfa(cor, alfa), largura, Qt::RoundCap));
    p.drawLine(a, b);
}

void desenharLuzesFibra(QPainter& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double l = comprimento(d);
    if (l < 24)
        return;
    const int n = static_cast<int>(l / 26);
    if (n < 2 || foraDaTela(p, a, b, 8))
        return;
    p.save();
    for (int k = 1; k < n; ++k)
        desenharPontoDeLuz(p, a + d * (double(k) / n), BRANCO, BRANCO, 1.6, 0.95);
    p.restore();
}

void desenharPulsosFibra(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                         const NivelAnim& nivel, double fase)
{
    const QPointF d = b - a;
    if (comprimento(d) < 8 || foraDaTela(p, a, b, 16))
        return;
    const double i = fracaoNivel(nivel.intensidade);
    const double v = fracaoNivel(nivel.velocidade);
    const int pulsos = static_cast<int>(std::round(3 * i)) + 1;
    const double periodo = 3000 - 2200 * v;
    const double escala = 0.6 * i + 0.7;
    p.save();
    for (int k = 0; k < pulsos; ++k) {
        const double h = fracao(double(k) / pulsos + fase / periodo);
        for (int j = 0; j < 7; ++j) {
            const double pos = h - 0.02 * j;
            if (pos < 0 || pos > 1)
                continue;
            const double raio = j == 0 ? 3.4 * escala : 2.4 * escala * (7 - j) / 7;
            const double alfa = j == 0 ? 0.9 : 0.9 * (7 - j) / 7;
            desenharPontoDeLuz(p, a + d * pos, BRANCO, cor, raio, alfa);
        }
    }
    p.restore();
}

void desenharCorrenteCabo(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                          double largura, const NivelAnim& nivel, double fase)
{
    Q_UNUSED(cor); // a corrente tem cores próprias, não tinge com a do enlace
    const QPointF d = b - a;
    const double l = comprimento(d);
    if (l < 10 || foraDaTela(p, a, b, 45 + largura))
        return;
    const QPointF u = d / l;
    const QPointF n(-u.y(), u.x());
    const double t = fase;
    const double i = fracaoNivel(nivel.intensidade);
    const double v = fracaoNivel(nivel.velocidade);

    const int cabecas = static_cast<int>(std::round(2 * i)) + 1;
    const double cauda = std::min(34 * i + 26, l / 2);
    const double ciclo = t / (2600 - 1900 * v);
    const double larguraRastro = largura > 0 ? 1.15 * largura : 2.875;
    const double amplitude = 3.6 * i + 1.8;
    const double numeroOnda = 2 * M_PI / (26 - 10 * i);
    const double faseOnda = t * (0.014 * v + 0.005);
    const int garfos = i > 0.55 ? 3 : 2;
    const int faiscas = static_cast<int>(std::round(3 * i)) + 2;
    const double periodoFaisca = 420 - 260 * v;

    p.save();
    p.setBrush(Qt::NoBrush);
    for (int h = 0; h < cabecas; ++h) {
        const double pos = fracao(double(h) / cabecas + ciclo) * l;
        const double ini = std::max(pos - cauda, 0.0);
        const QPointF cabeca = a + u * pos;
        const QPointF rabo = a + u * ini;
        const double cintila = 0.72 + 0.28 * std::abs(std::sin(1.7 * h + t * (0.05 * v + 0.02)));

        desenharTracoBrilhante(p, rabo, cabeca, COBRE, larguraRastro, 7 * i + 9, 0.55 * cintila);

        // Zigue-zague do raio: o envelope o apaga nas duas pontas do rastro.
        QVarLengthArray<QPointF, 32> zigue;
        for (int k = 0;; ++k) {
            const double s = ini + 3.5 * k;
            if (s > pos)
                break;
            const double env = std::sin(M_PI * std::min((s - ini) / std::max(cauda, 1.0), 1.0));
            const double desvio = amplitude * env * std::sin((s - pos) * numeroOnda + faseOnda)
                * (0.75 + 0.25 * ruido(0.05 * s + h, t));
            zigue.append(a + u * s + n * desvio);
        }
        p.setBrush(Qt::NoBrush);
        if (zigue.size() > 1) {
            p.setPen(caneta(comAlfa(CEU, 0.6 * cintila), 1.8 * i + 3, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(zigue.constData(), int(zigue.size()));
            p.setPen(caneta(comAlfa(BRANCO, 0.95 * cintila), 0.7 * i + 1.1, Qt::RoundCap));
            p.drawPolyline(zigue.constData(), int(zigue.size()));
        }

        // Garfos voltados para trás, alternando os lados.
        p.setPen(caneta(comAlfa(CEU, 0.85 * cintila), 0.5 * i + 1, Qt::RoundCap));
        for (int m = 0; m < garfos; ++m) {
            const double lado = m % 2 == 0 ? 1 : -1;
            const double q1 = 3.1 * m + h;
            const double q2 = 7.7 * m + h + 5;
            const double g1 = (5 * i + 4) * (0.6 + 0.4 * std::abs(ruido(q1, t)));
            const double g2 = (6 * i + 4) * (0.6 + 0.4 * std::abs(ruido(q2, t)));
            const QPointF p1 = cabeca - u * (g1 / 2) + n * (lado * g1);
            const QPointF p2 = p1 - u * (0.7 * g2) + n * (lado * 0.5 * g2 * ruido(q2, t));
            const QPointF garfo[3] = {cabeca, p1, p2};
            p.drawPolyline(garfo, 3);
        }

        // Faíscas saem de lado e somem enquanto se afastam.
        for (int j = 0; j < faiscas; ++j) {
            const double f = fracao(double(j) / faiscas + t / periodoFaisca + 0.13 * h);
            const double dist = f * (11 * i + 7);
            const double lado = j % 2 == 0 ? 1 : -1;
            const QPointF ponto = cabeca + n * (lado * dist) + u * (0.45 * dist * ruido(h + 5.3 * j, t));
            desenharPontoDeLuz(p, ponto, AMBAR, AMBAR, (1 - 0.5 * f) * (0.9 * i + 1), (1 - f) * 0.95 * cintila);
        }

        desenharPontoDeLuz(p, cabeca, BRANCO, CEU, 1.7 * i + 2, cintila);
    }
    p.restore();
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
                        double fase)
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
    p.save();
    p.setBrush(Qt::NoBrush);
    for (int g = 0; g < ondas; ++g) {
        const double h = fracao(double(g) / ondas + t / periodo);
        const QPointF apice = geo.inicio + geo.direcao * (6 + (geo.vao - 12) * h);
        const double r = 5 * h + 3 * i + 6;
        const double e = std::sin(M_PI * h);
        p.setPen(caneta(comAlfa(cor, (0.5 * i + 0.28) * e * pulsar), 1.4 * i + 2.6, Qt::RoundCap));
        arcoDeOnda(p, apice, geo.angulo, r, ini16, vao16);
        p.setPen(caneta(comAlfa(BRANCO, 0.85 * e * pulsar), 1, Qt::RoundCap));
        arcoDeOnda(p, apice, geo.angulo, r, iniCrista16, vaoCrista16);
    }
    p.restore();
}

}
