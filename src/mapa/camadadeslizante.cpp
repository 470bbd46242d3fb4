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
    m_guardado = QRect();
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
    const int nx = trechos(naTela.x(), naTela.width(), m_origem.x() - m_guardado.x(), w, xs);
    const int ny = trechos(naTela.y(), naTela.height(), m_origem.y() - m_guardado.y(), h, ys);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            f(QRect(xs[i].tela, ys[j].tela, xs[i].tamanho, ys[j].tamanho), QPoint(xs[i].imagem, ys[j].imagem));
}

void CamadaDeslizante::desenhar(QPainter& p) const
{
    if (m_imagem.isNull())
        return;
    porPedacos(QRect(QPoint(), m_tela), [&](const QRect& tela, const QPoint& naImagem) {
        p.drawImage(QPointF(tela.topLeft()) / m_razao, m_imagem, QRectF(QRect(naImagem, tela.size())));
    });
}

template <typename F>
void CamadaDeslizante::porFileiras(const QRect& ret, F&& f) const
{
    porPedacos(ret, [&](const QRect& tela, const QPoint& naImagem) {
        const size_t bytes = static_cast<size_t>(tela.width()) * 4;
        for (int y = 0; y < tela.height(); ++y)
            f(naImagem.y() + y, naImagem.x() * 4, tela.y() - ret.y() + y, (tela.x() - ret.x()) * 4, bytes);
    });
}

void CamadaDeslizante::copiarPara(QImage& plana, const QRect& ret) const
{
    porFileiras(ret, [&](int y, int x, int yPlana, int xPlana, size_t bytes) {
        std::memcpy(plana.scanLine(yPlana) + xPlana, m_imagem.constScanLine(y) + x, bytes);
    });
}

QImage CamadaDeslizante::imagemNaTela() const
{
    if (m_imagem.isNull())
        return QImage();
    QImage copia(m_tela, m_imagem.format());
    copiarPara(copia, QRect(QPoint(), m_tela));
    copia.setDevicePixelRatio(m_imagem.devicePixelRatio());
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
    const QSize tamanho = disp + QSize(2 * m_margem, 2 * m_margem);
    const QImage::Format formato = opaca ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    const bool mesma = !m_imagem.isNull() && m_imagem.size() == tamanho && m_imagem.format() == formato
        && m_razao == razao && m_conteudo == conteudo && m_escala == escala;
    int dx = 0;
    int dy = 0;
    const QPointF passo = (deslocamento - m_deslocamento) * razao;
    const bool desliza = mesma && inteiro(passo.x(), &dx) && inteiro(passo.y(), &dy);
    m_opaca = opaca;
    m_razao = razao;
    m_conteudo = conteudo;
    m_escala = escala;
    m_tela = disp;
    // A tela de agora com a margem em volta: o que a imagem passa a guardar.
    const QRect emVolta(-m_margem, -m_margem, tamanho.width(), tamanho.height());
    auto inteira = [&] {
        if (m_imagem.size() != tamanho || m_imagem.format() != formato)
            m_imagem = QImage(tamanho, formato);
        m_deslocamento = deslocamento;
        m_guardado = emVolta;
        m_origem = QPoint();
        ++m_repinturas;
        pintar(emVolta, desenho);
    };
    if (!desliza) {
        inteira();
        return;
    }
    // A vista ficou com o deslocamento da última pintura mais o passo
    // inteiro; guardar o novo mantém a conta exata nos passos seguintes.
    m_deslocamento = deslocamento;
    // O que está guardado anda com a tela; enquanto a cobre, nada a pintar.
    const QRect antigo = m_guardado.translated(dx, dy);
    if (antigo.contains(QRect(QPoint(), disp))) {
        m_guardado = antigo;
        return;
    }
    const QRect fica = antigo.intersected(emVolta);
    if (fica.isEmpty()) {
        inteira();
        return;
    }
    // Guardado de novo em volta da tela de agora: o canto novo fica onde
    // estava na imagem o pixel dele, e o que não estava guardado é pintado:
    // as colunas de fora e as fileiras de fora, cada uma de ponta a ponta (o
    // canto sai duas vezes; com faixas mais curtas o pintor recortaria os
    // traços longos em outro lugar, e o arredondamento mudaria mais).
    m_origem = QPoint(volta(emVolta.x() - antigo.x() + m_origem.x(), tamanho.width()),
                      volta(emVolta.y() - antigo.y() + m_origem.y(), tamanho.height()));
    m_guardado = emVolta;
    if (emVolta.left() < fica.left())
        pintar(QRect(QPoint(emVolta.left(), emVolta.top()), QPoint(fica.left() - 1, emVolta.bottom())), desenho);
    if (fica.right() < emVolta.right())
        pintar(QRect(QPoint(fica.right() + 1, emVolta.top()), QPoint(emVolta.right(), emVolta.bottom())), desenho);
    if (emVolta.top() < fica.top())
        pintar(QRect(QPoint(emVolta.left(), emVolta.top()), QPoint(emVolta.right(), fica.top() - 1)), desenho);
    if (fica.bottom() < emVolta.bottom())
        pintar(QRect(QPoint(emVolta.left(), fica.bottom() + 1), QPoint(emVolta.right(), emVolta.bottom())), desenho);
}

void CamadaDeslizante::pintar(const QRect& faixa, const Desenho& desenho)
{
    const bool inteira = faixa == m_guardado && m_origem.isNull();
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
    if (!inteira)
        porFileiras(faixa, [&](int y, int x, int yFaixa, int xFaixa, size_t bytes) {
            std::memcpy(m_imagem.scanLine(y) + x, m_rascunho.constScanLine(yFaixa) + xFaixa, bytes);
        });
    m_imagem.setDevicePixelRatio(m_razao);
}

}
