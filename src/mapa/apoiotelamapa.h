#pragma once
// Constantes e contas pequenas que as partes da tela do mapa dividem
// (telamapa*.cpp). Não é interface para fora do mapa.
#include <QColor>
#include <QLatin1String>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "mapa/geometriamapa.h"
#include "nucleo/enlace.h"
#include "nucleo/estado.h"
#include "nucleo/prefsmapa.h"
#include "nucleo/tema.h"

namespace zarn::apoiomapa {

// Folga em unidades do mapa que a pintura de um enlace pode ocupar além do
// segmento (rótulo de tráfego, ondas, faíscas); cobre também a tolerância do
// teste de acerto (no máximo 14).
constexpr double FOLGA_ENLACE = 70;
constexpr double FOLGA_NO = 10;
constexpr double ESCALA_MIN = 0.2;
constexpr double ESCALA_MAX = 3.0;
// Quanto depois do tique o quadro que ele pede pode sair (ms): as caixas
// sujas cobrem a decoração até lá.
constexpr double FOLGA_DO_QUADRO_MS = 32;

// Onde um item do mapa (caixa em unidades do mapa) pode pintar, em pixels do
// dispositivo, com folga para o antialiasing e para as imagens prontas (que
// passam 2 pixels da caixa): o remendo das camadas marca e testa por ela.
inline QRect noDispositivoParaRemendo(const QTransform& paraDispositivo, const QRectF& caixa)
{
    constexpr int FOLGA = 3;
    return paraDispositivo.mapRect(caixa).toAlignedRect().adjusted(-FOLGA, -FOLGA, FOLGA, FOLGA);
}

// Chaves das configurações da tela.
inline const char* const CHAVE_VISTA_POS = "mapa/vista_pos";
inline const char* const CHAVE_VISTA_ABERTA = "mapa/vista_aberta";
inline const char* const CHAVE_MINIMAPA = "mapa/minimapa";
inline const char* const CHAVE_MOVER = "mapa/mover";

inline double prender(double v, double lo, double hi)
{
    return std::min(std::max(v, lo), hi);
}

inline double prenderMapa(double v)
{
    return prender(v, 0, LIMITE_MAPA);
}

// Arredonda ao inteiro mais próximo, metades para longe do zero.
inline int arredondar(double v)
{
    return static_cast<int>(std::round(v));
}

inline bool quaseIgual(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

// Distância do ponto ao segmento entre os centros, como no teste de enlace.
inline double distanciaAoEnlace(const QPointF& ponto, const QPointF& p0, const QPointF& p1)
{
    const QPointF v = p1 - p0;
    const double v2 = v.x() * v.x() + v.y() * v.y();
    double s = 0;
    if (v2 > 0)
        s = ((ponto.x() - p0.x()) * v.x() + (ponto.y() - p0.y()) * v.y()) / v2;
    s = prender(s, 0, 1);
    const QPointF q = ponto - (p0 + s * v);
    return std::hypot(q.x(), q.y());
}

// A linha de baixo do cartão e do hint de um dispositivo.
inline QString segundaLinha(const No& no)
{
    if (!no.endereco.isEmpty())
        return QStringLiteral("%1 · %2").arg(no.tipo, no.endereco);
    return no.tipo;
}

// A linha de métricas do cartão (latência e CPU); vazia sem estado.
inline QString textoMetricas(const Estado* e)
{
    if (!e || e->status.isEmpty())
        return {};
    QStringList partes;
    if (e->latencia >= 0)
        partes << QStringLiteral("%1 ms").arg(QString::number(e->latencia, 'g', 6));
    if (e->cpu >= 0)
        partes << QStringLiteral("CPU %1%").arg(QString::number(e->cpu, 'g', 6));
    return partes.join(QStringLiteral("   "));
}

inline qint64 arredondar64(double v)
{
    return static_cast<qint64>(std::llround(v));
}

// Teto das imagens prontas de cartões de nós e rótulos de enlaces.
constexpr qint64 MEMORIA_ITENS_PRONTOS = 24 * 1024 * 1024;

inline QRectF retanguloDoEnlace(const QPointF& a, const QPointF& b)
{
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// Quanto as partes fixas de um enlace (traços, pratos, ondas paradas, luzes)
// se afastam do segmento entre os centros, em unidades do mapa.
inline double alcanceFixo(const Enlace& e)
{
    if (e.tipo == QLatin1String("PTP"))
        return 22; // prato de 18 com a caneta, anéis de até 17 de raio
    if (e.tipo == QLatin1String("FIBRA"))
        return (3.5 + 12) / 2;
    if (e.tipo == QLatin1String("CABO") || e.tipo == QLatin1String("CABO_100M"))
        return (5.0 + 1.8) / 2;
    if (e.tipo == QLatin1String("TRUNK"))
        return 2.4 + 3.5 / 2;
    return 3.5 / 2;
}

inline QColor corDoFundo(const PrefsMapa& prefs, const Tema& tema)
{
    if (!prefs.fundo.isEmpty()) {
        const QColor c = QColor::fromString(prefs.fundo);
        if (c.isValid())
            return c;
    }
    return tema.fundoMapa;
}

}
