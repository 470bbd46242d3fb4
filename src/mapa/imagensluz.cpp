#include "mapa/imagensluz.h"

#include <QHash>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace zarn::desenho {

namespace {

class Orcamento {
public:
    using Limpar = std::function<void()>;
    void registrar(Limpar limpar) { m_limpezas.push_back(std::move(limpar)); }
    // Reserva espaço para uma imagem nova; se não cabe, limpa todas as guardas.
    void reservar(qint64 bytes)
    {
        if (m_bytes + bytes > ORCAMENTO_PRONTAS) {
            for (const Limpar& l : m_limpezas)
                l();
            m_bytes = 0;
        }
        m_bytes += bytes;
    }

private:
    std::vector<Limpar> m_limpezas;
    qint64 m_bytes = 0;
};

Orcamento& orcamento()
{
    static Orcamento o;
    return o;
}

// Guarda de imagens prontas que se repetem de quadro em quadro. Cada imagem
// depende só da chave, então o quadro não depende do que já foi guardado.
// Só a linha da interface pinta: nada aqui precisa de trava.
template<typename Chave, typename Valor>
class Guarda {
public:
    Guarda()
    {
        orcamento().registrar([this] {
            m_valores.clear();
            ++m_geracao;
        });
    }

    template<typename Criar>
    const Valor& obter(const Chave& chave, Criar criar)
    {
        auto it = m_valores.constFind(chave);
        if (it != m_valores.constEnd())
            return *it;
        Valor novo = criar(chave);
        orcamento().reservar(novo.bytes());
        ++m_geracao;
        return *m_valores.insert(chave, std::move(novo));
    }

    // Muda a cada imagem nova e a cada limpeza: só então os endereços dos
    // valores guardados podem mudar.
    quint64 geracao() const { return m_geracao; }

private:
    QHash<Chave, Valor> m_valores;
    quint64 m_geracao = 0;
};

// Pontos de luz prontos em imagens, por cor, raio e fração de pixel do
// centro (em oitavos). O alfa entra na hora de pôr a imagem (opacidade), que
// é linear como o do gradiente: halo e núcleo vão em duas imagens para a
// composição sair a mesma de pintar as duas elipses.
struct ChaveLuz {
    quint64 v = 0;
    int borda = 0;
    bool operator==(const ChaveLuz& o) const { return v == o.v && borda == o.borda; }
};

size_t qHash(const ChaveLuz& c, size_t semente)
{
    return qHashMulti(semente, c.v, c.borda);
}

// Imagem vazia para uma imagem pronta pequena, com a largura completada até
// múltiplo de quatro com pixels vazios: cada fileira é misturada de quatro em
// quatro, sem o resto pixel a pixel, e um pixel vazio não muda o destino.
QImage imagemVazia(int largura, int altura)
{
    QImage img((largura + 3) & ~3, altura, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

Guarda<ChaveLuz, Pronta>& luzes()
{
    static Guarda<ChaveLuz, Pronta> g;
    return g;
}

// Uma casa por chave na frente da guarda das luzes: afastado, os mesmos
// poucos pontos de luz (faíscas, cabeças) voltam milhares de vezes por
// quadro, e a busca na QHash pesava. Cada casa lembra a geração da guarda
// em que foi preenchida; depois de uma imagem nova ou de uma limpeza ela
// não vale mais (os endereços da QHash podem ter mudado).
class AtalhoLuzes {
public:
    const Pronta* achar(const ChaveLuz& chave, quint64 geracao) const
    {
        const Casa& c = m_casas[indice(chave)];
        return c.pronta && c.geracao == geracao && c.chave == chave ? c.pronta : nullptr;
    }
    void guardar(const ChaveLuz& chave, quint64 geracao, const Pronta* pronta)
    {
        m_casas[indice(chave)] = {chave, geracao, pronta};
    }

private:
    static constexpr int BITS = 10;
    struct Casa {
        ChaveLuz chave;
        quint64 geracao = 0;
        const Pronta* pronta = nullptr;
    };
    static size_t indice(const ChaveLuz& c)
    {
        const quint64 h = (c.v ^ (quint64(c.borda) << 56)) * 0x9e3779b97f4a7c15ULL;
        return size_t(h >> (64 - BITS));
    }
    Casa m_casas[size_t(1) << BITS];
};

AtalhoLuzes& atalhoLuzes()
{
    static AtalhoLuzes a;
    return a;
}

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
    QImage img = imagemVazia(tamanho.width(), tamanho.height());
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
    ip.pronta = Pronta(std::move(img));
    return ip;
}

Guarda<ChavePulso, ImagemPulso>& pulsos()
{
    static Guarda<ChavePulso, ImagemPulso> g;
    return g;
}

}

QRect Pronta::caixaDaTinta(const QImage& img)
{
    if (img.depth() != 32)
        return img.rect();
    int x0 = img.width();
    int y0 = img.height();
    int x1 = -1;
    int y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* f = reinterpret_cast<const quint32*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (f[x] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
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

const Pronta& imagemLuz(bool nucleo, const QColor& cor, int raio16, int qx, int qy, int borda)
{
    ChaveLuz chave;
    chave.v = (quint64(nucleo) << 60) | (quint64(cor.rgb() & 0xffffff) << 32) | (quint64(raio16) << 8)
        | quint64(qx << 4 | qy);
    chave.borda = borda;
    Guarda<ChaveLuz, Pronta>& guarda = luzes();
    if (const Pronta* pronta = atalhoLuzes().achar(chave, guarda.geracao()))
        return *pronta;
    const Pronta& pronta = guarda
        .obter(chave,
               [&](const ChaveLuz&) {
                   const int lado = 2 * borda + 1;
                   QImage img = imagemVazia(lado, lado);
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
                   return Pronta(std::move(img));
               });
    atalhoLuzes().guardar(chave, guarda.geracao(), &pronta);
    return pronta;
}

const ImagemPulso& imagemPulso(const ChavePulso& chave)
{
    return pulsos().obter(chave, criarPulso);
}

}
