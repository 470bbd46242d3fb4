#include "mapa/riscosrepetidos.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

#include "mapa/escritadireta.h"
#include "mapa/pixelsdaregiao.h"

namespace zarn {

namespace {

// Além da metade da largura da caneta, o que o antialiasing e o
// arredondamento podem tocar, em pixels.
constexpr int FOLGA_DO_TRACO = 2;

}

RiscosRepetidos::RiscosRepetidos(QPainter& p, bool vertical, const QRect& faixa)
    : m_p(p)
    , m_vertical(vertical)
{
    QImage* img = EscritaDireta::imagemDoMotor(p);
    const QPaintEngine* motor = p.paintEngine();
    if (!img || img->devicePixelRatio() != 1 || !motor || !motor->systemClip().isEmpty()
        || (img->format() != QImage::Format_ARGB32_Premultiplied && img->format() != QImage::Format_RGB32))
        return;
    // O recorte do pintor tem de ser só a faixa de quem chama (ou nenhum):
    // ele entra no resultado e é o mesmo para todos os riscos.
    if (faixa.isNull() ? p.hasClipping() : !p.hasClipping())
        return;
    const QTransform t = p.combinedTransform();
    if (t.type() > QTransform::TxScale)
        return;
    const double largura = p.pen().widthF() * std::max(std::abs(t.m11()), std::abs(t.m22()));
    if (!(largura > 0) || largura > 4 || p.pen().style() != Qt::SolidLine)
        return;
    m_margem = static_cast<int>(std::ceil(largura / 2)) + FOLGA_DO_TRACO;
    m_limite = faixa.isNull() ? img->rect() : faixa.intersected(img->rect());
    m_imagem = img;
}

bool RiscosRepetidos::regiaoDe(double perpendicular, double inicio, double fim, QRect* regiao) const
{
    const int base = static_cast<int>(std::floor(perpendicular));
    const int a0 = static_cast<int>(std::floor(std::min(inicio, fim))) - m_margem;
    const int a1 = static_cast<int>(std::ceil(std::max(inicio, fim))) + m_margem;
    const QRect r = m_vertical ? QRect(QPoint(base - m_margem, a0), QPoint(base + m_margem, a1))
                               : QRect(QPoint(a0, base - m_margem), QPoint(a1, base + m_margem));
    *regiao = r.intersected(m_limite);
    // Cortado de través (na borda da imagem), o risco não se repete igual.
    return m_vertical ? regiao->left() == r.left() && regiao->right() == r.right()
                      : regiao->top() == r.top() && regiao->bottom() == r.bottom();
}

void RiscosRepetidos::riscar(const QPointF& a, const QPointF& b)
{
    const QTransform t = m_imagem ? m_p.combinedTransform() : QTransform();
    const QPointF da = t.map(a);
    const QPointF db = t.map(b);
    const double perpendicular = m_vertical ? da.x() : da.y();
    QRect regiao;
    if (!m_imagem || perpendicular != (m_vertical ? db.x() : db.y())
        || !regiaoDe(perpendicular, m_vertical ? da.y() : da.x(), m_vertical ? db.y() : db.x(), &regiao)
        || regiao.isEmpty()) {
        m_p.drawLine(a, b);
        return;
    }
    Feito chave;
    chave.fase = perpendicular - std::floor(perpendicular);
    chave.inicio = m_vertical ? da.y() : da.x();
    chave.fim = m_vertical ? db.y() : db.x();
    chave.comeco = m_vertical ? regiao.top() : regiao.left();
    chave.tamanho = m_vertical ? regiao.height() : regiao.width();
    for (Feito& f : m_feitos) {
        // O risco da mesma fase e do mesmo trecho ao longo dele; a mesma
        // coordenada ao longo (exata) dá o mesmo corte nas bordas.
        if (f.antes.empty() || f.fase != chave.fase || f.inicio != chave.inicio || f.fim != chave.fim
            || f.comeco != chave.comeco || f.tamanho != chave.tamanho)
            continue;
        if (pixelsdaregiao::iguais(*m_imagem, regiao, f.antes)) {
            pixelsdaregiao::escrever(*m_imagem, regiao, f.depois);
            ++m_copiados;
            return;
        }
    }
    Feito& novo = m_feitos[m_proximo];
    m_proximo = (m_proximo + 1) % 2;
    novo = std::move(chave);
    pixelsdaregiao::ler(*m_imagem, regiao, novo.antes);
    m_p.drawLine(a, b);
    pixelsdaregiao::ler(*m_imagem, regiao, novo.depois);
}

}
