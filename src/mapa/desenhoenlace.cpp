#include "mapa/desenhoenlace.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPaintDevice>
#include <QPaintEngine>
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

// Frações de pixel em que o centro de um ponto de luz pronto pode cair.
constexpr int FRACOES = 8;

// Pontos de luz prontos em imagens, por cor, raio e fração de pixel do
// centro (em oitavos). O alfa entra na hora de pôr a imagem (opacidade), que
// é linear como o do gradiente: halo e núcleo vão em duas imagens para a
// composição sair a mesma de pintar as duas elipses.
class Luzes {
public:
    // nucleo: disco cheio; senão o halo em gradiente (alfa 0,55 no centro).
    // A vista pode compor o quadro numa linha de execução auxiliar: a cópia
    // devolvida (compartilhada, sem copiar pixels) sobrevive a uma limpeza.
    QImage imagem(bool nucleo, const QColor& cor, int raio16, int qx, int qy, int borda)
    {
        const quint64 chave = (quint64(nucleo) << 60) | (quint64(cor.rgb() & 0xffffff) << 32)
            | (quint64(raio16) << 8) | quint64(qx << 4 | qy);
        QMutexLocker trava(&m_trava);
        auto it = m_imagens.constFind(chave);
        if (it != m_imagens.constEnd())
            return *it;
        if (m_imagens.size() >= 4096)
            m_imagens.clear();
        const int lado = 2 * borda + 1;
        QImage img(lado, lado, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing, true);
        q.setPen(Qt::NoPen);
        const QPointF c(borda + qx / double(FRACOES), borda + qy / double(FRACOES));
        const double r = raio16 / 16.0;
        if (nucleo) {
            q.setBrush(QColor(cor.rgb()));
        } else {
            QRadialGradient g(c, r);
            g.setColorAt(0, comAlfa(cor, 0.55));
            g.setColorAt(1, comAlfa(cor, 0));
            q.setBrush(g);
        }
        q.drawEllipse(c, r, r);
        q.end();
        return *m_imagens.insert(chave, img);
    }

private:
    QMutex m_trava;
    QHash<quint64, QImage> m_imagens;
};

Luzes& luzes()
{
    static Luzes l;
    return l;
}

// Guarda de imagens prontas que se repetem de quadro em quadro. Cada imagem
// depende só da chave, então o quadro não depende do que já foi guardado. A
// vista pode compor o quadro noutra linha de execução: as cópias devolvidas
// são compartilhadas e sobrevivem a uma limpeza.
template<typename Chave, typename Valor>
class Guarda {
public:
    template<typename Criar>
    Valor obter(const Chave& chave, Criar criar)
    {
        QMutexLocker trava(&m_trava);
        auto it = m_valores.constFind(chave);
        if (it != m_valores.constEnd())
            return *it;
        Valor novo = criar(chave);
        const qint64 bytes = novo.bytes();
        if (m_bytes + bytes > 48 * 1024 * 1024) {
            m_valores.clear();
            m_bytes = 0;
        }
        m_bytes += bytes;
        m_valores.insert(chave, novo);
        return novo;
    }

private:
    QMutex m_trava;
    QHash<Chave, Valor> m_valores;
    qint64 m_bytes = 0;
};

// Fração de pixel (em oitavos) e o pixel inteiro de um ponto do dispositivo.
void fracaoDePixel(const QPointF& d, int fracoes, double* ix, double* iy, int* qx, int* qy)
{
    *ix = std::floor(d.x());
    *iy = std::floor(d.y());
    *qx = static_cast<int>(std::lround((d.x() - *ix) * fracoes));
    *qy = static_cast<int>(std::lround((d.y() - *iy) * fracoes));
    if (*qx == fracoes) {
        *qx = 0;
        *ix += 1;
    }
    if (*qy == fracoes) {
        *qy = 0;
        *iy += 1;
    }
}

// Rastros brilhantes da corrente: o mesmo traço (mesmo vetor, mesmas
// larguras, mesma fração de pixel da ponta) volta enquanto a cabeça anda
// pelo enlace. Os três halos vão numa imagem e o núcleo em outra; cada uma
// recebe o alfa do quadro como opacidade. Entre os halos, de alfa até 0,1, a
// diferença de compor antes fica abaixo de meio nível.
struct ChaveRastro {
    qint32 dx = 0;
    qint32 dy = 0;
    qint32 largura = 0;
    qint32 brilho = 0;
    quint8 qx = 0;
    quint8 qy = 0;
    bool operator==(const ChaveRastro& o) const
    {
        return dx == o.dx && dy == o.dy && largura == o.largura && brilho == o.brilho && qx == o.qx && qy == o.qy;
    }
};

size_t qHash(const ChaveRastro& c, size_t semente)
{
    return qHashMulti(semente, c.dx, c.dy, c.largura, c.brilho, c.qx, c.qy);
}

struct ImagensRastro {
    QImage halo;
    QImage nucleo;
    QPoint origem;
    qint64 bytes() const { return halo.sizeInBytes() + nucleo.sizeInBytes(); }
};

ImagensRastro criarRastro(const ChaveRastro& c)
{
    const QPointF d(c.dx / 16.0, c.dy / 16.0);
    const double largura = c.largura / 64.0;
    const double brilho = c.brilho / 64.0;
    const double r = (largura + brilho) / 2;
    ImagensRastro par;
    par.origem = QPoint(static_cast<int>(std::ceil(r + std::max(0.0, -d.x()))) + 2,
                        static_cast<int>(std::ceil(r + std::max(0.0, -d.y()))) + 2);
    const QSize tamanho(static_cast<int>(std::ceil(par.origem.x() + std::max(0.0, d.x()) + r)) + 3,
                        static_cast<int>(std::ceil(par.origem.y() + std::max(0.0, d.y()) + r)) + 3);
    const QPointF a(par.origem.x() + c.qx / double(FRACOES), par.origem.y() + c.qy / double(FRACOES));
    const QPointF b = a + d;
    auto pintar = [&](bool nucleo) {
        QImage img(tamanho, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing, true);
        if (nucleo) {
            q.setPen(QPen(QBrush(COBRE), largura, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
            q.drawLine(a, b);
        } else {
            for (int k = 3; k >= 1; --k) {
                q.setPen(QPen(QBrush(comAlfa(COBRE, 0.1 * k / 3)), largura + brilho * k / 3, Qt::SolidLine,
                              Qt::RoundCap, Qt::BevelJoin));
                q.drawLine(a, b);
            }
        }
        return img;
    };
    par.halo = pintar(false);
    par.nucleo = pintar(true);
    return par;
}

Guarda<ChaveRastro, ImagensRastro>& rastros()
{
    static Guarda<ChaveRastro, ImagensRastro> g;
    return g;
}

// Um pulso inteiro da fibra (as sete luzes, cabeça e cauda) numa imagem: o
// passo entre as luzes e os raios só mudam com o enlace e a escala.
struct ChavePulso {
    qint32 px = 0;
    qint32 py = 0;
    qint32 raio = 0;
    QRgb cor = 0;
    quint8 qx = 0;
    quint8 qy = 0;
    bool operator==(const ChavePulso& o) const
    {
        return px == o.px && py == o.py && raio == o.raio && cor == o.cor && qx == o.qx && qy == o.qy;
    }
};

size_t qHash(const ChavePulso& c, size_t semente)
{
    return qHashMulti(semente, c.px, c.py, c.raio, c.cor, c.qx, c.qy);
}

struct ImagemPulso {
    QImage imagem;
    QPoint origem;
    qint64 bytes() const { return imagem.sizeInBytes(); }
};

// Frações de pixel da cabeça de um pulso pronto (quartos: o pulso é largo).
constexpr int FRACOES_PULSO = 4;

ImagemPulso criarPulso(const ChavePulso& c)
{
    const QPointF passo(c.px / 64.0, c.py / 64.0);
    const double r0 = c.raio / 64.0;
    const double halo = 3.2 * r0;
    ImagemPulso ip;
    ip.origem = QPoint(static_cast<int>(std::ceil(halo + std::max(0.0, -6 * passo.x()))) + 2,
                       static_cast<int>(std::ceil(halo + std::max(0.0, -6 * passo.y()))) + 2);
    const QSize tamanho(static_cast<int>(std::ceil(ip.origem.x() + std::max(0.0, 6 * passo.x()) + halo)) + 3,
                        static_cast<int>(std::ceil(ip.origem.y() + std::max(0.0, 6 * passo.y()) + halo)) + 3);
    QImage img(tamanho, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter q(&img);
    q.setRenderHint(QPainter::Antialiasing, true);
    const QPointF cabeca(ip.origem.x() + c.qx / double(FRACOES_PULSO), ip.origem.y() + c.qy / double(FRACOES_PULSO));
    const QColor cor = QColor::fromRgb(c.cor);
    for (int j = 0; j < 7; ++j) {
        const double raio = j == 0 ? r0 : r0 * (2.4 / 3.4) * (7 - j) / 7;
        const double alfa = j == 0 ? 0.9 : 0.9 * (7 - j) / 7;
        desenharPontoDeLuz(q, cabeca + passo * j, BRANCO, cor, raio, alfa);
    }
    q.end();
    ip.imagem = img;
    return ip;
}

Guarda<ChavePulso, ImagemPulso>& pulsos()
{
    static Guarda<ChavePulso, ImagemPulso> g;
    return g;
}

// Como o pintor leva ao dispositivo o desenho de uma decoração. Serve para
// poupar o que cai fora da tela ou sob a Cobertura e, quando a transformação
// é só escala uniforme e translação, para desenhar direto em pixels do
// dispositivo: os pontos de luz viram imagens prontas e os traços saem com a
// largura já na escala (o mesmo resultado, sem um gradiente por ponto).
// Deve ser criado depois de um save() do pintor, que o restore() desfaz.
class Alvo {
public:
    Alvo(QPainter& p, const Cobertura* cobertura)
        : m_p(p)
    {
        m_m = p.deviceTransform();
        const QPaintDevice* dispositivo = p.device();
        const int tipo = dispositivo ? dispositivo->devType() : 0;
        m_temVista = tipo == QInternal::Widget || tipo == QInternal::Image || tipo == QInternal::Pixmap;
        if (m_temVista) {
            const double dpr = dispositivo->devicePixelRatioF();
            m_vista = QRectF(0, 0, dispositivo->width() * dpr, dispositivo->height() * dpr);
            if (const QPaintEngine* motor = p.paintEngine()) {
                const QRegion sistema = motor->systemClip();
                if (!sistema.isEmpty())
                    m_vista = m_vista.intersected(QRectF(sistema.boundingRect()));
            }
            if (p.hasClipping())
                m_vista = m_vista.intersected(m_m.mapRect(p.clipBoundingRect()));
        }
        const double sx = m_m.m11();
        m_direto = m_m.type() <= QTransform::TxScale && m_m.m12() == 0 && m_m.m21() == 0 && sx > 0
            && std::abs(m_m.m22() - sx) <= 1e-9 * sx && (p.renderHints() & QPainter::Antialiasing);
        if (!m_direto)
            return;
        m_s = sx;
        m_opacidade = p.opacity();
        if (cobertura)
            for (const QRectF& r : cobertura->opacos)
                m_opacos.append(m_m.mapRect(r));
        const QTransform mundo = p.worldTransform();
        if (qFuzzyCompare(mundo, m_m))
            p.resetTransform();
        else
            p.setWorldTransform(m_m.inverted() * mundo);
    }

    bool direto() const { return m_direto; }

    // Ponto e medida nas coordenadas em que se desenha.
    QPointF pt(const QPointF& q) const { return m_direto ? m_m.map(q) : q; }
    double w(double l) const { return m_direto ? l * m_s : l; }

    // A caixa (nas coordenadas do chamador) crescida de 'folga' não deixa
    // marca no quadro: está fora da tela ou inteira sob a cobertura. Um
    // pixel a mais de margem cobre o antialiasing das bordas.
    bool poupar(const QRectF& caixa, double folga) const
    {
        const QRectF d = m_m.mapRect(caixa.normalized().adjusted(-folga, -folga, folga, folga))
                             .adjusted(-1, -1, 1, 1);
        if (m_temVista && !d.intersects(m_vista))
            return true;
        for (const QRectF& o : m_opacos)
            if (o.contains(d))
                return true;
        return false;
    }

    bool pouparPonto(const QPointF& c, double raio) const
    {
        return poupar(QRectF(c, c), raio);
    }

    // Encurta o traço a-b (coordenadas de desenho, meia largura r) tirando
    // das pontas o que fica inteiro sob a cobertura: a ponta nova cai dentro
    // dela, então o quadro não muda. Falso quando não sobra nada à mostra.
    bool aparar(QPointF& a, QPointF& b, double r) const
    {
        if (m_opacos.isEmpty())
            return true;
        double t0 = 0;
        double t1 = 1;
        const QPointF d = b - a;
        for (int volta = 0; volta < 2; ++volta)
            for (const QRectF& o : m_opacos) {
                double ta = 0;
                double tb = 0;
                if (!trechoDentro(a, d, o.adjusted(r + 1.5, r + 1.5, -r - 1.5, -r - 1.5), &ta, &tb))
                    continue;
                if (ta <= t0 && tb > t0)
                    t0 = tb;
                if (tb >= t1 && ta < t1)
                    t1 = ta;
            }
        if (t1 <= t0)
            return false;
        const QPointF a0 = a;
        a = a0 + d * t0;
        b = a0 + d * t1;
        return true;
    }

    // O mesmo para uma linha de vários pontos, cortada só nos vértices.
    template<typename Pontos>
    void aparar(Pontos& pts, double r) const
    {
        if (m_opacos.isEmpty())
            return;
        auto escondido = [&](const QPointF& p, const QPointF& q) {
            for (const QRectF& o : m_opacos) {
                const QRectF dentro = o.adjusted(r + 1.5, r + 1.5, -r - 1.5, -r - 1.5);
                if (dentro.contains(p) && dentro.contains(q))
                    return true;
            }
            return false;
        };
        int ini = 0;
        while (pts.size() - ini >= 2 && escondido(pts[ini], pts[ini + 1]))
            ++ini;
        int fim = static_cast<int>(pts.size());
        while (fim - ini >= 2 && escondido(pts[fim - 2], pts[fim - 1]))
            --fim;
        if (ini > 0 || fim < pts.size()) {
            Pontos resto;
            for (int k = ini; k < fim; ++k)
                resto.append(pts[k]);
            pts = resto;
        }
    }

    // desenharPontoDeLuz, poupando o que não aparece.
    void pontoDeLuz(const QPointF& centro, const QColor& corNucleo, const QColor& corHalo, double raio,
                    double alfa)
    {
        if (!(alfa > 0) || pouparPonto(centro, 3.2 * raio))
            return;
        const double rHalo = 3.2 * raio * m_s;
        if (!m_direto || rHalo > 60) {
            desenharPontoDeLuz(m_p, pt(centro), corNucleo, corHalo, w(raio), alfa);
            return;
        }
        const QPointF c = m_m.map(centro);
        double ix = std::floor(c.x());
        double iy = std::floor(c.y());
        int qx = static_cast<int>(std::lround((c.x() - ix) * FRACOES));
        int qy = static_cast<int>(std::lround((c.y() - iy) * FRACOES));
        if (qx == FRACOES) {
            qx = 0;
            ix += 1;
        }
        if (qy == FRACOES) {
            qy = 0;
            iy += 1;
        }
        m_p.setOpacity(m_opacidade * std::min(alfa, 1.0));
        blit(false, corHalo, rHalo, ix, iy, qx, qy);
        blit(true, corNucleo, raio * m_s, ix, iy, qx, qy);
        // Os traços seguintes levam o alfa na própria cor.
        m_p.setOpacity(m_opacidade);
    }

    // O rastro de cobre da corrente (desenharTracoBrilhante de a a b) a partir
    // das imagens prontas; falso quando é preciso traçar.
    // Um rastro ainda curto (a cabeça perto do começo do enlace) tem o
    // comprimento arredondado a meio pixel: a ponta fica sob a luz da cabeça.
    bool rastroPronto(const QPointF& a, const QPointF& b, double largura, double brilho, double alfa, bool curto)
    {
        if (!m_direto || !(alfa > 0))
            return false;
        const QPointF da = m_m.map(a);
        QPointF d = m_m.map(b) - da;
        if (curto) {
            const double l = std::hypot(d.x(), d.y());
            if (l > 0)
                d *= std::max(std::round(l * 2) / 2, 0.5) / l;
        }
        ChaveRastro chave;
        chave.dx = static_cast<qint32>(std::lround(d.x() * 16));
        chave.dy = static_cast<qint32>(std::lround(d.y() * 16));
        chave.largura = static_cast<qint32>(std::lround(largura * m_s * 64));
        chave.brilho = static_cast<qint32>(std::lround(brilho * m_s * 64));
        if ((largura + brilho) * m_s + std::abs(d.x()) + std::abs(d.y()) > 400)
            return false;
        double ix = 0;
        double iy = 0;
        int qx = 0;
        int qy = 0;
        fracaoDePixel(da, FRACOES, &ix, &iy, &qx, &qy);
        chave.qx = static_cast<quint8>(qx);
        chave.qy = static_cast<quint8>(qy);
        const ImagensRastro par = rastros().obter(chave, criarRastro);
        const QPointF canto(ix - par.origem.x(), iy - par.origem.y());
        m_p.setOpacity(m_opacidade * std::min(alfa, 1.0));
        m_p.drawImage(canto, par.halo);
        m_p.drawImage(canto, par.nucleo);
        m_p.setOpacity(m_opacidade);
        return true;
    }

    // Um pulso inteiro da fibra com a cabeça em 'cabeca' e as luzes de trás a
    // 'passo' uma da outra; falso quando é preciso desenhar luz por luz.
    bool pulsoPronto(const QPointF& cabeca, const QPointF& passo, double raio, const QColor& cor)
    {
        if (!m_direto)
            return false;
        const QPointF dc = m_m.map(cabeca);
        const QPointF dp = m_m.map(cabeca + passo) - dc;
        const double r = raio * m_s;
        if (r > 40 || std::abs(dp.x()) + std::abs(dp.y()) > 40)
            return false;
        ChavePulso chave;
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
        const ImagemPulso ip = pulsos().obter(chave, criarPulso);
        m_p.drawImage(QPointF(ix - ip.origem.x(), iy - ip.origem.y()), ip.imagem);
        return true;
    }

private:
    // Parte [ta, tb] do segmento a + t·d (t em 0..1) dentro do retângulo r.
    static bool trechoDentro(const QPointF& a, const QPointF& d, const QRectF& r, double* ta, double* tb)
    {
        if (r.width() <= 0 || r.height() <= 0)
            return false;
        double t0 = 0;
        double t1 = 1;
        auto cortar = [&](double p, double q) {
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

    void blit(bool nucleo, const QColor& cor, double raio, double ix, double iy, int qx, int qy)
    {
        const int raio16 = static_cast<int>(std::lround(raio * 16));
        if (raio16 <= 0)
            return;
        const int borda = static_cast<int>(std::ceil(raio16 / 16.0)) + 1;
        const QImage img = luzes().imagem(nucleo, cor, raio16, qx, qy, borda);
        m_p.drawImage(QPointF(ix - borda, iy - borda), img);
    }

    QPainter& m_p;
    QTransform m_m;
    bool m_temVista = false;
    QRectF m_vista;
    bool m_direto = false;
    double m_s = 1;
    double m_opacidade = 1;
    QVarLengthArray<QRectF, 6> m_opacos;
};

// Alcance dos garfos a partir da cabeça: dois trechos de g1 e g2 no máximo.
double alcanceGarfos(double i)
{
    return (5 * i + 4) * std::sqrt(1.25) + (6 * i + 4) * std::sqrt(0.74) + (0.5 * i + 1);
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

double alcancePulsosFibra(const NivelAnim& nivel)
{
    return 3.2 * 3.4 * (0.6 * fracaoNivel(nivel.intensidade) + 0.7);
}

double alcanceCorrenteCabo(double largura, const NivelAnim& nivel)
{
    const double i = fracaoNivel(nivel.intensidade);
    const double larguraRastro = largura > 0 ? 1.15 * largura : 2.875;
    const double rastro = (larguraRastro + 7 * i + 9) / 2;
    const double zigue = 3.6 * i + 1.8 + (1.8 * i + 3) / 2;
    const double faisca = (11 * i + 7) * std::sqrt(1.2025) + 3.2 * (0.9 * i + 1);
    return std::max({rastro, zigue, alcanceGarfos(i), faisca, 3.2 * (1.7 * i + 2)});
}

double alcanceOndasRadio(const NivelAnim& nivel)
{
    // O arco fica à frente do centro, a no máximo o raio dele para os lados.
    const double i = fracaoNivel(nivel.intensidade);
    return 11 + 3 * i + (1.4 * i + 2.6) / 2;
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
    p.save();
    Alvo alvo(p, cobertura);
    for (int k = 1; k < n; ++k)
        alvo.pontoDeLuz(a + d * (double(k) / n), BRANCO, BRANCO, 1.6, 0.95);
    p.restore();
}

void desenharPulsosFibra(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                         const NivelAnim& nivel, double fase, const Cobertura* cobertura)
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
    Alvo alvo(p, cobertura);
    for (int k = 0; k < pulsos; ++k) {
        const double h = fracao(double(k) / pulsos + fase / periodo);
        // O pulso inteiro (da cabeça ao fim da cauda) sob a cobertura ou fora da tela.
        const double cauda = std::max(h - 0.12, 0.0);
        if (alvo.poupar(QRectF(a + d * cauda, a + d * std::min(h, 1.0)), 3.2 * 3.4 * escala))
            continue;
        // Com as sete luzes dentro do enlace, o pulso sai pronto de uma imagem.
        if (h >= 0.12 && alvo.pulsoPronto(a + d * h, -d * 0.02, 3.4 * escala, cor))
            continue;
        for (int j = 0; j < 7; ++j) {
            const double pos = h - 0.02 * j;
            if (pos < 0 || pos > 1)
                continue;
            const double raio = j == 0 ? 3.4 * escala : 2.4 * escala * (7 - j) / 7;
            const double alfa = j == 0 ? 0.9 : 0.9 * (7 - j) / 7;
            alvo.pontoDeLuz(a + d * pos, BRANCO, cor, raio, alfa);
        }
    }
    p.restore();
}

void desenharCorrenteCabo(QPainter& p, const QPointF& a, const QPointF& b, const QColor& cor,
                          double largura, const NivelAnim& nivel, double fase, const Cobertura* cobertura)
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

    // Quanto cada parte de uma cabeça se afasta do segmento rastro-cabeça.
    const double brilhoRastro = 7 * i + 9;
    const double folgaRastro = (larguraRastro + brilhoRastro) / 2;
    const double larguraZigue = 1.8 * i + 3;
    const double folgaZigue = amplitude + larguraZigue / 2;
    const double larguraGarfo = 0.5 * i + 1;
    const double folgaGarfo = alcanceGarfos(i);
    const double raioCabeca = 1.7 * i + 2;
    const double folgaCabeca = alcanceCorrenteCabo(largura, nivel);

    p.save();
    Alvo alvo(p, cobertura);
    p.setBrush(Qt::NoBrush);
    for (int h = 0; h < cabecas; ++h) {
        const double pos = fracao(double(h) / cabecas + ciclo) * l;
        const double ini = std::max(pos - cauda, 0.0);
        const QPointF cabeca = a + u * pos;
        const QPointF rabo = a + u * ini;
        const QRectF trecho = QRectF(rabo, cabeca).normalized();
        if (alvo.poupar(trecho, folgaCabeca))
            continue;
        const double cintila = 0.72 + 0.28 * std::abs(std::sin(1.7 * h + t * (0.05 * v + 0.02)));

        if (!alvo.poupar(trecho, folgaRastro)) {
            // O rastro se repete enquanto a cabeça anda: sai das imagens prontas.
            QPointF r0 = alvo.pt(rabo);
            QPointF r1 = alvo.pt(cabeca);
            if (!alvo.rastroPronto(rabo, cabeca, larguraRastro, brilhoRastro, 0.55 * cintila, pos < cauda)
                && alvo.aparar(r0, r1, alvo.w(folgaRastro)))
                desenharTracoBrilhante(p, r0, r1, COBRE, alvo.w(larguraRastro), alvo.w(brilhoRastro),
                                       0.55 * cintila);
        }

        // Zigue-zague do raio: o envelope o apaga nas duas pontas do rastro.
        p.setBrush(Qt::NoBrush);
        if (!alvo.poupar(trecho, folgaZigue)) {
            QVarLengthArray<QPointF, 32> zigue;
            for (int k = 0;; ++k) {
                const double s = ini + 3.5 * k;
                if (s > pos)
                    break;
                const double env = std::sin(M_PI * std::min((s - ini) / std::max(cauda, 1.0), 1.0));
                const double desvio = amplitude * env * std::sin((s - pos) * numeroOnda + faseOnda)
                    * (0.75 + 0.25 * ruido(0.05 * s + h, t));
                zigue.append(alvo.pt(a + u * s + n * desvio));
            }
            if (zigue.size() > 1) {
                QVarLengthArray<QPointF, 32> fino = zigue;
                alvo.aparar(zigue, alvo.w(larguraZigue / 2));
                alvo.aparar(fino, alvo.w((0.7 * i + 1.1) / 2));
                if (zigue.size() > 1) {
                    p.setPen(caneta(comAlfa(CEU, 0.6 * cintila), alvo.w(larguraZigue), Qt::RoundCap,
                                    Qt::RoundJoin));
                    p.drawPolyline(zigue.constData(), int(zigue.size()));
                }
                if (fino.size() > 1) {
                    p.setPen(caneta(comAlfa(BRANCO, 0.95 * cintila), alvo.w(0.7 * i + 1.1), Qt::RoundCap));
                    p.drawPolyline(fino.constData(), int(fino.size()));
                }
            }
        }

        // Garfos voltados para trás, alternando os lados.
        if (!alvo.poupar(QRectF(cabeca, cabeca), folgaGarfo)) {
            p.setPen(caneta(comAlfa(CEU, 0.85 * cintila), alvo.w(larguraGarfo), Qt::RoundCap));
            for (int m = 0; m < garfos; ++m) {
                const double lado = m % 2 == 0 ? 1 : -1;
                const double q1 = 3.1 * m + h;
                const double q2 = 7.7 * m + h + 5;
                const double g1 = (5 * i + 4) * (0.6 + 0.4 * std::abs(ruido(q1, t)));
                const double g2 = (6 * i + 4) * (0.6 + 0.4 * std::abs(ruido(q2, t)));
                const QPointF p1 = cabeca - u * (g1 / 2) + n * (lado * g1);
                const QPointF p2 = p1 - u * (0.7 * g2) + n * (lado * 0.5 * g2 * ruido(q2, t));
                const QPointF garfo[3] = {alvo.pt(cabeca), alvo.pt(p1), alvo.pt(p2)};
                p.drawPolyline(garfo, 3);
            }
        }

        // Faíscas saem de lado e somem enquanto se afastam.
        for (int j = 0; j < faiscas; ++j) {
            const double f = fracao(double(j) / faiscas + t / periodoFaisca + 0.13 * h);
            const double dist = f * (11 * i + 7);
            const double lado = j % 2 == 0 ? 1 : -1;
            const QPointF ponto = cabeca + n * (lado * dist) + u * (0.45 * dist * ruido(h + 5.3 * j, t));
            alvo.pontoDeLuz(ponto, AMBAR, AMBAR, (1 - 0.5 * f) * (0.9 * i + 1), (1 - f) * 0.95 * cintila);
        }

        alvo.pontoDeLuz(cabeca, BRANCO, CEU, raioCabeca, cintila);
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
    p.save();
    Alvo alvo(p, cobertura);
    p.setBrush(Qt::NoBrush);
    // O arco de raio r com ápice em 'apice' mora no círculo de centro r atrás.
    const QPointF dir(std::cos(geo.angulo), std::sin(geo.angulo));
    auto arco = [&](const QPointF& apice, double r, int inicio16, int vao) {
        const QPointF c = alvo.pt(apice - dir * r);
        const double rr = alvo.w(r);
        p.drawArc(QRectF(c.x() - rr, c.y() - rr, 2 * rr, 2 * rr), inicio16, vao);
    };
    for (int g = 0; g < ondas; ++g) {
        const double h = fracao(double(g) / ondas + t / periodo);
        const QPointF apice = geo.inicio + geo.direcao * (6 + (geo.vao - 12) * h);
        const double r = 5 * h + 3 * i + 6;
        const double e = std::sin(M_PI * h);
        const QPointF centro = apice - dir * r;
        if (alvo.poupar(QRectF(centro, centro), r + larguraOnda / 2))
            continue;
        p.setPen(caneta(comAlfa(cor, (0.5 * i + 0.28) * e * pulsar), alvo.w(larguraOnda), Qt::RoundCap));
        arco(apice, r, ini16, vao16);
        p.setPen(caneta(comAlfa(BRANCO, 0.85 * e * pulsar), alvo.w(1), Qt::RoundCap));
        arco(apice, r, iniCrista16, vaoCrista16);
    }
    p.restore();
}

}
