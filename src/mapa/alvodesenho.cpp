/*
 * Takes a link decoration to the device along one of two paths, chosen once in the constructor.
 * With a plain uniform scale and antialiasing on, lights and pulses become ready images blended
 * straight into the pixels through m_escrita; otherwise, or when an image does not suit that path,
 * the painter does the work. The constructor captures the transform, view, opacity and covered
 * boxes, and the later methods count on those values, so the painter's state must not be changed
 * by others while this object lives.
 */
#include "mapa/alvodesenho.h"

#include "mapa/contasdesenho.h"
#include "mapa/contasdiretas.h"
#include "mapa/imagensluz.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <cmath>

namespace zarn::desenho {

AlvoDesenho::AlvoDesenho(QPainter& p, const Cobertura* cobertura)
    : m_p(p)
{
    m_m = p.deviceTransform();
    QImage* imagem = EscritaDireta::imagemDoMotor(p);
    const QPaintDevice* dispositivo = imagem ? imagem : p.device();
    const int tipo = dispositivo ? dispositivo->devType() : 0;
    // O recorte do sistema serve à vista e à escrita direta: lido uma vez.
    const QRegion sistema = p.paintEngine() ? p.paintEngine()->systemClip() : QRegion();
    m_temVista = tipo == QInternal::Widget || tipo == QInternal::Image || tipo == QInternal::Pixmap;
    if (m_temVista) {
        // A QImage already reports its size in pixels, while a widget reports logical units that
        // the ratio must turn into pixels.
        const double dpr = tipo == QInternal::Image ? 1.0 : dispositivo->devicePixelRatioF();
        m_vista = QRectF(0, 0, dispositivo->width() * dpr, dispositivo->height() * dpr);
        if (!sistema.isEmpty())
            m_vista = m_vista.intersected(QRectF(sistema.boundingRect()));
        // The clip box comes in logical coordinates, so it goes through m_m before meeting the
        // view, which is in device pixels.
        if (p.hasClipping())
            m_vista = m_vista.intersected(m_m.mapRect(p.clipBoundingRect()));
    }
    const double sx = m_m.m11();
    // The tolerance is relative to the scale: with sx = 2 the vertical scale may differ by 2e-9. A
    // mirrored or rotated transform fails the test and leaves the painter path, with m_opacos
    // empty, so nothing is trimmed by the cover there.
    m_direto = m_m.type() <= QTransform::TxScale && m_m.m12() == 0 && m_m.m21() == 0 && sx > 0
        && std::abs(m_m.m22() - sx) <= 1e-9 * sx && (p.renderHints() & QPainter::Antialiasing);
    if (!m_direto)
        return;
    m_s = sx;
    m_opacidade = p.opacity();
    m_escrita.abrir(p, imagem, sistema);
    if (cobertura) {
        // A conta de QTransform::mapRect para escala e translação, sem a chamada.
        const double sy = m_m.m22();
        for (const QRectF& r : cobertura->opacos) {
            double x = r.x() * sx + m_m.dx();
            double y = r.y() * sy + m_m.dy();
            double w = r.width() * sx;
            double h = r.height() * sy;
            // The scale is positive here, so a negative size comes from the box itself. Turning it
            // round keeps the edge tests valid: x = 10 with w = -4 becomes x = 6 with w = 4.
            if (w < 0) {
                w = -w;
                x -= w;
            }
            if (h < 0) {
                h = -h;
                y -= h;
            }
            m_opacos.append(QRectF(x, y, w, h));
        }
        m_mudaDeDirecao = cobertura->mudaDeDirecao;
    }
}

AlvoDesenho::~AlvoDesenho()
{
    if (m_guardado)
        m_p.restore();
}

// Runs once, through pintor(), which checks m_guardado; the flag also tells the destructor that
// there is a save to undo.
void AlvoDesenho::prepararPintor()
{
    m_guardado = true;
    m_p.save();
    m_p.setBrush(Qt::NoBrush);
    if (!m_direto)
        return;
    const QTransform mundo = m_p.worldTransform();
    // Afterwards one painter unit is one device pixel, matching pt() and w(). If the world
    // transform is not the whole device transform, a reset would leave the remaining part acting,
    // so the new world transform is built to cancel it.
    if (qFuzzyCompare(mundo, m_m))
        m_p.resetTransform();
    else
        m_p.setWorldTransform(m_m.inverted() * mundo);
}

bool AlvoDesenho::aparar(QPointF& a, QPointF& b, double r) const
{
    if (m_opacos.isEmpty())
        return true;
    double t0 = 0;
    double t1 = 1;
    const QPointF d = b - a;
    // The second round catches boxes that become useful after another one moved an end. With boxes
    // covering 0.3..0.6 and 0..0.4 in that order, the first round skips the former and sets t0 =
    // 0.4; the second then carries t0 to 0.6.
    for (int volta = 0; volta < 2; ++volta)
        for (const QRectF& o : m_opacos) {
            double ta = 0;
            double tb = 0;
            if (!trechoDentro(a, d, o.adjusted(r + 1.5, r + 1.5, -r - 1.5, -r - 1.5), &ta, &tb))
                continue;
            // A box cuts just when it reaches the current end; one that hides a middle stretch
            // leaves the stroke whole.
            if (ta <= t0 && tb > t0)
                t0 = tb;
            if (tb >= t1 && ta < t1)
                t1 = ta;
        }
    if (t1 <= t0)
        return false;
    // Both new ends are measured from the old start, so it is kept before a is overwritten.
    const QPointF a0 = a;
    a = a0 + d * t0;
    b = a0 + d * t1;
    return true;
}

void AlvoDesenho::pontoDeLuz(const QPointF& centro, const QColor& corNucleo, const QColor& corHalo, double raio,
                             double alfa)
{
    if (!(alfa > 0) || pouparPonto(centro, 3.2 * raio))
        return;
    const double rHalo = 3.2 * raio * m_s;
    // Large halos go to the painter instead of becoming ready images: raio 10 at scale 2 gives 64
    // pixels, above the limit of 60.
    if (!m_direto || rHalo > 60) {
        desenharPontoDeLuz(pintor(), pt(centro), corNucleo, corHalo, w(raio), alfa);
        return;
    }
    double ix = 0;
    double iy = 0;
    int qx = 0;
    int qy = 0;
    fracaoDePixel(m_m.map(centro), FRACOES, &ix, &iy, &qx, &qy);
    const double o = m_opacidade * std::min(alfa, 1.0);
    // Halo first, core over it; sharing the same position and fraction keeps them on one centre.
    blit(false, corHalo, rHalo, ix, iy, qx, qy, o);
    blit(true, corNucleo, raio * m_s, ix, iy, qx, qy, o);
}

bool AlvoDesenho::pulsoPronto(const QPointF& cabeca, const QPointF& passo, double raio, const QColor& cor)
{
    if (!m_direto || m_mudaDeDirecao)
        return false;
    const QPointF dc = m_m.map(cabeca);
    // Subtracting the mapped head removes the translation and leaves the step in device pixels.
    const QPointF dp = m_m.map(cabeca + passo) - dc;
    const double r = raio * m_s;
    if (r > 40 || std::abs(dp.x()) + std::abs(dp.y()) > 40)
        return false;
    ChavePulso chave;
    // Step and radius enter the key in 1/64 of a pixel, so pulses that differ by less can share an
    // image: 2.5 pixels becomes 160.
    chave.px = static_cast<qint32>(std::lround(dp.x() * 64));
    chave.py = static_cast<qint32>(std::lround(dp.y() * 64));
    chave.raio = static_cast<qint32>(std::lround(r * 64));
    chave.cor = cor.rgb();
    double ix = 0;
    double iy = 0;
    int qx = 0;
    int qy = 0;
    fracaoDePixel(dc, FRACOES_PULSO, &ix, &iy, &qx, &qy);
    chave.qx = static_cast<quint8>(qx);
    chave.qy = static_cast<quint8>(qy);
    const ImagemPulso& ip = imagemPulso(chave);
    porImagem(ip.pronta, QPointF(ix - ip.origem.x(), iy - ip.origem.y()), m_opacidade);
    return true;
}

bool AlvoDesenho::tracoBrilhanteDireto(const QPointF& a, const QPointF& b, const QColor& cor, double largura,
                                       double brilho, double alfa)
{
    const QPointF pts[2] = {a, b};
    TracoReto tracos[4];
    const int n = tracosBrilhantes(cor, largura, brilho, alfa, tracos);
    return linhaDireta(pts, 2, tracos, n);
}

// Narrows the range 0..1 against the four sides in turn. For x from 0 to 10 and a box from 2 to 6,
// the left side raises t0 to 0.2 and the right side lowers t1 to 0.6. The outputs are written on
// success alone.
bool AlvoDesenho::trechoDentro(const QPointF& a, const QPointF& d, const QRectF& r, double* ta, double* tb)
{
    if (r.width() <= 0 || r.height() <= 0)
        return false;
    double t0 = 0;
    double t1 = 1;
    auto cortar = [&](double p, double q) {
        // Parallel to this side: the segment is either wholly on the inner side or wholly out, and
        // dividing would be by zero.
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!cortar(-d.x(), a.x() - r.left()) || !cortar(d.x(), r.right() - a.x())
        || !cortar(-d.y(), a.y() - r.top()) || !cortar(d.y(), r.bottom() - a.y()))
        return false;
    *ta = t0;
    *tb = t1;
    return true;
}

void AlvoDesenho::blit(bool nucleo, const QColor& cor, double raio, double ix, double iy, int qx, int qy,
                       double opacidade)
{
    // The radius is kept in sixteenths of a pixel so that close sizes share one image; a radius
    // that rounds to zero draws nothing.
    const int raio16 = arredondar(raio * 16);
    if (raio16 <= 0)
        return;
    const int borda = tetoInt(raio16 / 16.0) + 1;
    porImagem(imagemLuz(nucleo, cor, raio16, qx, qy, borda), QPointF(ix - borda, iy - borda), opacidade);
}

void AlvoDesenho::porImagem(const Pronta& img, const QPointF& canto, double opacidade)
{
    const int alfa256 = arredondar(opacidade * 256);
    if (alfa256 <= 0)
        return;
    const int w = img.largura;
    const int h = img.altura;
    if (!m_escrita.valida() || w * h > 128 * 128 || !img.premultiplicada) {
        QPainter& q = pintor();
        // setOpacity replaces the painter's value instead of multiplying it, and opacidade already
        // includes m_opacidade; that is why the latter is put back afterwards.
        q.setOpacity(opacidade);
        q.drawImage(canto, img.imagem);
        q.setOpacity(m_opacidade);
        return;
    }
    const int x0 = arredondar(canto.x());
    const int y0 = arredondar(canto.y());
    // Só a caixa da tinta: fora dela a imagem é vazia e não muda o destino.
    const QRect alvo = img.tintaEmQuatros().translated(x0, y0);
    // Brings the opacity from 256ths to the 0..255 range: 128 gives 127, and 256 or more gives
    // 255.
    const uint ca = alfa256 >= 256 ? 255u : static_cast<uint>((alfa256 * 255) >> 8);
    const uchar* fonte = img.bits;
    const qsizetype linhaFonte = img.linha;
    for (const QRect& recorte : m_escrita.recortes()) {
        const QRect r = alvo.intersected(recorte);
        if (r.isEmpty())
            continue;
        m_escrita.porFileiras<ADIANTE>(
            r.top(), r.bottom(),
            [&](int, int* xa, int* xb) {
                *xa = r.left();
                *xb = r.right();
                return true;
            },
            [&](int y, int xa, int xb) {
                // The row stride is in bytes, so it is added before the cast, and the column
                // offset in pixels after it. Both ends of the span are included, hence the + 1.
                desenho::misturarLinha(
                    m_escrita.fileira(y) + xa,
                    reinterpret_cast<const quint32*>(fonte + qsizetype(y - y0) * linhaFonte) + (xa - x0),
                    xb - xa + 1, ca);
            });
    }
}

}
