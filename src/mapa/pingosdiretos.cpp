#include "mapa/pingosdiretos.h"

#include "mapa/contasdesenho.h"
#include "mapa/imagensluz.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace zarn::desenho {

namespace {

bool g_emUso = true;

}

void PingosDiretos::usar(bool ligado)
{
    g_emUso = ligado;
}

bool PingosDiretos::emUso()
{
    return g_emUso;
}

void PingosDiretos::luz(const QPointF& centro, const QColor& corNucleo, const QColor& corHalo, double raio,
                        double alfa) const
{
    // As mesmas imagens prontas, o mesmo canto e a mesma opacidade do
    // desenho completo (AlvoDesenho::pontoDeLuz): só o halo e o núcleo vão
    // numa passada, pixel a pixel, sem o caminho geral de pôr imagens.
    double ix = 0;
    double iy = 0;
    int qx = 0;
    int qy = 0;
    fracaoDePixel(centro, FRACOES, &ix, &iy, &qx, &qy);
    const int alfa256 = arredondar(std::min(alfa, 1.0) * 256);
    if (alfa256 <= 0)
        return;
    const quint32 ca = alfa256 >= 256 ? 255u : static_cast<quint32>((alfa256 * 255) >> 8);
    // O halo e depois o núcleo, como no completo; cada imagem é pedida só
    // na vez dela (a referência vale até o próximo pedido).
    for (const bool nucleo : {false, true}) {
        const int raio16 = arredondar((nucleo ? raio : 3.2 * raio) * 16);
        if (raio16 <= 0)
            continue;
        const int borda = tetoInt(raio16 / 16.0) + 1;
        const Pronta& img = imagemLuz(nucleo, nucleo ? corNucleo : corHalo, raio16, qx, qy, borda);
        const int x0 = arredondar(ix - borda);
        const int y0 = arredondar(iy - borda);
        // Só a tinta da imagem: afastado, dois ou três pixels de oito por cinco.
        const QRect caixa = img.tinta.translated(x0, y0);
        for (const QRect& recorte : m_escrita.recortes()) {
            const QRect area = caixa & recorte;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                quint32* d = m_escrita.fileira(y);
                const auto* f = reinterpret_cast<const quint32*>(img.bits + qsizetype(y - y0) * img.linha) - x0;
                // A conta de desenho::misturarLinha, pixel a pixel.
                for (int x = area.left(); x <= area.right(); ++x) {
                    quint32 c = f[x];
                    if (c == 0)
                        continue;
                    if (ca != 255)
                        c = EscritaDireta::multByte(c, ca);
                    d[x] = c + EscritaDireta::multByte(d[x], 255u - (c >> 24));
                }
            }
        }
    }
}

void PingosDiretos::tracoFino(const QPointF* pts, int n, double largura, const QColor& cor) const
{
    if (n < 2)
        return;
    // A conta de cada pixel é a dos traços diretos (nucleotraco.h): a
    // distância do centro à linha, a cobertura da faixa da largura e a
    // mistura da cor pré-multiplicada; só sem o espaço de trabalho e as
    // fileiras adiantadas, que numa linha de poucos pixels custam mais que ela.
    const float meia = static_cast<float>(largura / 2);
    const float longe = (meia + 0.5f) * (meia + 0.5f);
    const auto [x0, y0, x1, y1] = extremosDe(pts, n);
    const QRect caixa(QPoint(static_cast<int>(std::floor(x0 - meia)), static_cast<int>(std::floor(y0 - meia))),
                      QPoint(static_cast<int>(std::floor(x1 + meia)), static_cast<int>(std::floor(y1 + meia))));
    const quint32 premul = qPremultiply(cor.rgba());
    // O que cada trecho leva para a conta de cada pixel, tirado uma vez: as
    // mesmas contas em ponto flutuante, fora dos laços dos pixels.
    struct Trecho {
        float dx;
        float dy;
        float l2;
        float baseX; // 0,5 − x do começo
        double y0;
    };
    const int nTrechos = n - 1;
    QVarLengthArray<Trecho, 8> trechos(nTrechos);
    QVarLengthArray<float, 8> cys(nTrechos);
    for (int k = 0; k < nTrechos; ++k) {
        const float dx = static_cast<float>(pts[k + 1].x() - pts[k].x());
        const float dy = static_cast<float>(pts[k + 1].y() - pts[k].y());
        trechos[k] = {dx, dy, dx * dx + dy * dy, static_cast<float>(0.5 - pts[k].x()), pts[k].y()};
    }
    for (const QRect& recorte : m_escrita.recortes()) {
        const QRect area = caixa & recorte;
        for (int py = area.top(); py <= area.bottom(); ++py) {
            quint32* fileira = m_escrita.fileira(py);
            for (int k = 0; k < nTrechos; ++k)
                cys[k] = static_cast<float>(py + 0.5 - trechos[k].y0);
            for (int px = area.left(); px <= area.right(); ++px) {
                float d2 = longe;
                for (int k = 0; k < nTrechos; ++k) {
                    const Trecho& tr = trechos[k];
                    const float cx = static_cast<float>(px) + tr.baseX;
                    const float cy = cys[k];
                    const float t = tr.l2 > 0 ? std::clamp((cx * tr.dx + cy * tr.dy) / tr.l2, 0.0f, 1.0f) : 0.0f;
                    const float ex = cx - t * tr.dx;
                    const float ey = cy - t * tr.dy;
                    d2 = std::min(d2, ex * ex + ey * ey);
                }
                if (!(d2 < longe))
                    continue;
                const float dp = std::sqrt(d2);
                const float cob = std::clamp(std::min(dp + meia, 0.5f) - std::max(dp - meia, -0.5f), 0.0f, 1.0f);
                const auto c255 = static_cast<quint32>(cob * 255.0f + 0.5f);
                if (c255 == 0)
                    continue;
                quint32& v = fileira[px];
                const quint32 sc = EscritaDireta::multByte(premul, c255);
                v = sc + EscritaDireta::multByte(v, 255u - (sc >> 24));
            }
        }
    }
}

}
