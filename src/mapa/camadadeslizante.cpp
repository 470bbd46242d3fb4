#include "mapa/camadadeslizante.h"

#include <QPainter>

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

}

void CamadaDeslizante::limpar()
{
    m_imagem = QImage();
    m_rascunho = QImage();
    m_escala = 0;
}

qint64 CamadaDeslizante::bytes() const
{
    return m_imagem.sizeInBytes() + m_rascunho.sizeInBytes();
}

void CamadaDeslizante::deslizar(QImage& img, const QPoint& d)
{
    const int w = img.width();
    const int h = img.height();
    if (d.isNull() || std::abs(d.x()) >= w || std::abs(d.y()) >= h)
        return;
    const int bytes = (w - std::abs(d.x())) * 4;
    const int xDestino = std::max(d.x(), 0);
    const int xOrigem = std::max(-d.x(), 0);
    auto linha = [&](int y) {
        uchar* destino = img.scanLine(y) + xDestino * 4;
        const uchar* origem = img.constScanLine(y - d.y()) + xOrigem * 4;
        std::memmove(destino, origem, static_cast<size_t>(bytes));
    };
    // De baixo para cima quando desce, para não ler o que já foi escrito.
    if (d.y() > 0)
        for (int y = h - 1; y >= d.y(); --y)
            linha(y);
    else
        for (int y = 0; y < h + d.y(); ++y)
            linha(y);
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
    QPoint d;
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
        ++m_repinturas;
        pintar(QRect(QPoint(), disp), desenho);
        return;
    }
    // A vista ficou com o deslocamento da última pintura mais o passo
    // inteiro; guardar o novo mantém a conta exata nos passos seguintes.
    m_deslocamento = deslocamento;
    if (dx == 0 && dy == 0)
        return;
    deslizar(m_imagem, QPoint(dx, dy));
    const int w = disp.width();
    const int h = disp.height();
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
    const bool inteira = faixa == QRect(QPoint(), m_imagem.size());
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
        const size_t bytes = static_cast<size_t>(faixa.width()) * 4;
        for (int y = 0; y < faixa.height(); ++y)
            std::memcpy(m_imagem.scanLine(faixa.y() + y) + faixa.x() * 4, m_rascunho.constScanLine(y), bytes);
    }
    m_imagem.setDevicePixelRatio(m_razao);
}

}
