#pragma once
// Contas pequenas e cores das decorações dos enlaces (desenhoenlace.cpp e as
// partes dele: imagensluz, tracodireto, alvodesenho). Tudo em linha e só
// cabeçalho: várias são chamadas por ponto ou por pixel, de arquivos
// diferentes, e não podem virar uma chamada. Não é interface para fora do
// desenho dos enlaces.
#include <QColor>
#include <QPointF>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace zarn::desenho {

// As cores próprias das decorações, além da cor de cada enlace.
inline const QColor BRANCO(255, 255, 255);
inline const QColor COBRE(194, 118, 58);
inline const QColor AMBAR(251, 191, 36);
inline const QColor CEU(125, 211, 252);

// Cópia da cor com o alfa trocado; o alfa próprio da cor é ignorado.
inline QColor comAlfa(const QColor& cor, double alfa)
{
    QColor c = cor;
    c.setAlphaF(static_cast<float>(std::clamp(alfa, 0.0, 1.0)));
    return c;
}

inline double fracao(double x)
{
    return x - std::trunc(x);
}

inline double comprimento(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

// Os extremos dos pontos pts[0..n-1] (n >= 1): a caixa deles, sem largura.
struct Extremos {
    double x0;
    double y0;
    double x1;
    double y1;
};

inline Extremos extremosDe(const QPointF* pts, int n)
{
    Extremos e{pts[0].x(), pts[0].y(), pts[0].x(), pts[0].y()};
    for (int k = 1; k < n; ++k) {
        e.x0 = std::min(e.x0, pts[k].x());
        e.x1 = std::max(e.x1, pts[k].x());
        e.y0 = std::min(e.y0, pts[k].y());
        e.y1 = std::max(e.y1, pts[k].y());
    }
    return e;
}

inline double graus(double rad)
{
    return rad * 180.0 / M_PI;
}

// Ângulos de arco do pintor em dezesseis avos, truncados para zero.
inline int dezesseisAvos(double grausArco)
{
    return static_cast<int>(std::trunc(grausArco * 16.0));
}

// Intensidade e velocidade como frações 0..1.
inline double fracaoNivel(double valor)
{
    return std::clamp(valor / 100.0, 0.0, 1.0);
}

// floor e ceil até inteiro sem a chamada da biblioteca (o x86-64 básico não
// tem instrução de arredondar), para valores dentro do alcance do tipo.
inline qint64 piso64(double x)
{
    const auto i = static_cast<qint64>(x);
    return i - (x < static_cast<double>(i));
}

inline int pisoInt(double x)
{
    const int i = static_cast<int>(x);
    return i - (x < i);
}

inline int tetoInt(double x)
{
    const int i = static_cast<int>(x);
    return i + (x > i);
}

// Seno para as decorações, que o pedem dezenas de vezes por enlace a cada
// quadro: redução a [−π/2, π/2] e a série até a 15ª potência (erro abaixo de
// 1e-10, muito menos que um pixel) em vez da rotina geral da biblioteca.
inline double seno(double x)
{
    constexpr double DOIS_PI = 6.283185307179586;
    double r = x - DOIS_PI * static_cast<double>(piso64(x / DOIS_PI + 0.5));
    if (r > M_PI / 2)
        r = M_PI - r;
    else if (r < -M_PI / 2)
        r = -M_PI - r;
    const double r2 = r * r;
    return r
        * (1 + r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880
        + r2 * (-1.0 / 39916800 + r2 * (1.0 / 6227020800 - r2 / 1307674368000.0)))))));
}

// Arredonda para o inteiro mais perto (meios para cima), sem a chamada de
// lround: valores positivos ou já inteiros, nas contas de pixel.
inline int arredondar(double x)
{
    return pisoInt(x + 0.5);
}

// Ruído suave em [-1, 1] que muda com q e com o tempo.
inline constexpr double RUIDO_Q1 = 12.9898;
inline constexpr double RUIDO_Q2 = 78.233;
inline constexpr double RUIDO_T1 = 0.017;
inline constexpr double RUIDO_T2 = 0.031;
inline double ruido(double q, double t)
{
    return 0.5 * seno(RUIDO_Q1 * q + RUIDO_T1 * t) + 0.5 * seno(RUIDO_Q2 * q + RUIDO_T2 * t);
}

// Os senos de x0, x0 + d, x0 + 2d...: cada passo é uma rotação, não um seno
// novo (o erro acumulado em dezenas de passos fica perto de 1e-15).
class Giro {
public:
    Giro(double x0, double d)
        : m_s(seno(x0))
        , m_c(seno(x0 + M_PI / 2))
        , m_ps(seno(d))
        , m_pc(seno(d + M_PI / 2))
    {
    }
    double valor() const { return m_s; }
    void avancar()
    {
        const double s = m_s * m_pc + m_c * m_ps;
        m_c = m_c * m_pc - m_s * m_ps;
        m_s = s;
    }

private:
    double m_s;
    double m_c;
    double m_ps;
    double m_pc;
};

}
