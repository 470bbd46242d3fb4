#include "mapa/camadadeslizante.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarn {

namespace {

// Um deslocamento em pixels do dispositivo que é inteiro (a menos do
// arredondamento das contas): a fase subpixel de tudo fica a mesma.
bool inteiro(double v, int* n)
{
    const double r = std::round(v);
    if (std::abs(v - r) > 1e-6 || std::abs(r) > 1e6)
        return false;
    *n = static_cast<int>(r);
    return true;
}

// O resto de a por n, sempre em [0, n).
int volta(int a, int n)
{
    const int r = a % n;
    return r < 0 ? r + n : r;
}

}

void CamadaDeslizante::limpar()
{
    m_imagem = QImage();
    m_rascunho = QImage();
    m_escala = 0;
    m_origem = QPoint();
}

qint64 CamadaDeslizante::bytes() const
{
    return m_imagem.sizeInBytes() + m_rascunho.sizeInBytes();
}

template <typename F>
void CamadaDeslizante::porPedacos(const QRect& naTela, F&& f) const
{
    const int w = m_imagem.width();
    const int h = m_imagem.height();
    // Cada eixo em até dois trechos: até a borda da imagem e o que volta do começo.
    struct Trecho {
        int tela;
        int imagem;
        int tamanho;
    };
    auto trechos = [](int ini, int tamanho, int origem, int n, Trecho* saida) {
        const int i = volta(ini + origem, n);
        const int primeiro = std::min(tamanho, n - i);
        saida[0] = {ini, i, primeiro};
        if (primeiro == tamanho)
            return 1;
        saida[1] = {ini + primeiro, 0, tamanho - primeiro};
        return 2;
    };
    Trecho xs[2];
    Trecho ys[2];
    const int nx = trechos(naTela.x(), naTela.width(), m_origem.x(), w, xs);
    const int ny = trechos(naTela.y(), naTela.height(), m_origem.y(), h, ys);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            f(QRect(xs[i].tela, ys[j].tela, xs[i].tamanho, ys[j].tamanho), QPoint(xs[i].imagem, ys[j].imagem));
}

void CamadaDeslizante::desenhar(QPainter& p) const
{
    if (m_imagem.isNull())
        return;
    if (alinhada()) {
        p.drawImage(QPointF(0, 0), m_imagem);
        return;
    }
    porPedacos(QRect(QPoint(), m_imagem.size()), [&](const QRect& tela, const QPoint& naImagem) {
        p.drawImage(QPointF(tela.topLeft()) / m_razao, m_imagem, QRectF(QRect(naImagem, tela.size())));
    });
}

void CamadaDeslizante::alinhar()
{
    if (alinhada() || m_imagem.isNull())
        return;
    m_imagem = imagemNaTela();
    m_origem = QPoint();
}

QImage CamadaDeslizante::imagemNaTela() const
{
    if (m_imagem.isNull() || alinhada())
        return m_imagem;
    QImage copia(m_imagem.size(), m_imagem.format());
    copia.setDevicePixelRatio(m_imagem.devicePixelRatio());
    porPedacos(QRect(QPoint(), m_imagem.size()), [&](const QRect& tela, const QPoint& naImagem) {
        const size_t bytes = static_cast<size_t>(tela.width()) * 4;
        for (int y = 0; y < tela.height(); ++y)
            std::memcpy(copia.scanLine(tela.y() + y) + tela.x() * 4,
                        m_imagem.constScanLine(naImagem.y() + y) + naImagem.x() * 4, bytes);
    });
    return copia;
}

void CamadaDeslizante::preparar(const QSize& logico, double razao, bool opaca, quint64 conteudo, double escala,
                                const QPointF& deslocamento, const Desenho& desenho)
{
    const QSize disp(static_cast<int>(std::ceil(logico.width() * razao)),
                     static_cast<int>(std::ceil(logico.height() * razao)));
    if (disp.isEmpty()) {
        limpar();
        return;
    }
    const QImage::Format formato = opaca ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    const bool mesma = !m_imagem.isNull() && m_imagem.size() == disp && m_imagem.format() == formato
        && m_razao == razao && m_conteudo == conteudo && m_escala == escala;
    int dx = 0;
    int dy = 0;
    const QPointF passo = (deslocamento - m_deslocamento) * razao;
    const bool desliza = mesma && inteiro(passo.x(), &dx) && inteiro(passo.y(), &dy)
        && std::abs(dx) < disp.width() && std::abs(dy) < disp.height();
    m_opaca = opaca;
    m_razao = razao;
    m_conteudo = conteudo;
    m_escala = escala;
    if (!desliza) {
        if (m_imagem.size() != disp || m_imagem.format() != formato)
            m_imagem = QImage(disp, formato);
        m_deslocamento = deslocamento;
        m_origem = QPoint();
        ++m_repinturas;
        pintar(QRect(QPoint(), disp), desenho);
        return;
    }
    // A vista ficou com o deslocamento da última pintura mais o passo
    // inteiro; guardar o novo mantém a conta exata nos passos seguintes.
    m_deslocamento = deslocamento;
    if (dx == 0 && dy == 0)
        return;
    const int w = disp.width();
    const int h = disp.height();
    // O pixel x da tela mostra agora o que estava em x - dx: a origem anda ao contrário.
    m_origem = QPoint(volta(m_origem.x() - dx, w), volta(m_origem.y() - dy, h));
    if (dx > 0)
        pintar(QRect(0, 0, dx, h), desenho);
    else if (dx < 0)
        pintar(QRect(w + dx, 0, -dx, h), desenho);
    if (dy > 0)
        pintar(QRect(0, 0, w, dy), desenho);
    else if (dy < 0)
        pintar(QRect(0, h + dy, w, -dy), desenho);
}

void CamadaDeslizante::pintar(const QRect& faixa, const Desenho& desenho)
{
    const bool inteira = faixa == QRect(QPoint(), m_imagem.size()) && alinhada();
    QImage& alvo = inteira ? m_imagem : m_rascunho;
    if (!inteira) {
        ++m_faixas;
        // Uma faixa de cada vez, no rascunho (sem recorte no pintor: os
        // pixels saem como na imagem inteira) e depois copiada no lugar.
        if (m_rascunho.format() != m_imagem.format() || m_rascunho.size() != faixa.size())
            m_rascunho = QImage(faixa.size(), m_imagem.format());
    }
    alvo.setDevicePixelRatio(1);
    alvo.fill(m_opaca ? Qt::black : Qt::transparent);
    {
        QPainter q(&alvo);
        q.translate(-faixa.x(), -faixa.y());
        q.scale(m_razao, m_razao);
        const QRectF area(faixa.x() / m_razao, faixa.y() / m_razao, faixa.width() / m_razao,
                          faixa.height() / m_razao);
        desenho(q, area);
    }
    if (!inteira) {
        porPedacos(faixa, [&](const QRect& tela, const QPoint& naImagem) {
            const size_t bytes = static_cast<size_t>(tela.width()) * 4;
            const int x = tela.x() - faixa.x();
            const int y0 = tela.y() - faixa.y();
            for (int y = 0; y < tela.height(); ++y)
                std::memcpy(m_imagem.scanLine(naImagem.y() + y) + naImagem.x() * 4,
                            m_rascunho.constScanLine(y0 + y) + x * 4, bytes);
        });
    }
    m_imagem.setDevicePixelRatio(m_razao);
}

}
