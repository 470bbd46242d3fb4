#include "cadastros/rolagemdoformulario.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

namespace zarn {

RolagemDoFormulario::RolagemDoFormulario(QWidget* pai) : QScrollArea(pai) {}

void RolagemDoFormulario::definirLarguraMinima(int largura)
{
    m_larguraMinima = largura;
    updateGeometry();
}

int RolagemDoFormulario::larguraDaBarra() const
{
    return verticalScrollBar()->sizeHint().width();
}

int RolagemDoFormulario::alturaDoConteudo() const
{
    const QWidget* conteudo = widget();
    if (!conteudo)
        return 0;
    // Antes do primeiro leiaute a largura do viewport ainda não é a de verdade.
    int largura = conteudo->sizeHint().width();
    if (testAttribute(Qt::WA_Resized) || isVisible())
        largura = qMax(viewport()->width(), conteudo->minimumSizeHint().width());
    const int altura = conteudo->hasHeightForWidth() ? conteudo->heightForWidth(largura) : -1;
    return qMax(altura, conteudo->sizeHint().height()) + 2 * frameWidth();
}

QSize RolagemDoFormulario::minimumSizeHint() const
{
    const QWidget* conteudo = widget();
    if (!conteudo)
        return QScrollArea::minimumSizeHint();
    // A barra entra sempre na largura mínima: se ela aparecer, nada é cortado.
    const int largura = qMax(m_larguraMinima, conteudo->minimumSizeHint().width() + larguraDaBarra() + 2 * frameWidth());
    return {largura, qMin(alturaDoConteudo(), maximumHeight())};
}

QSize RolagemDoFormulario::sizeHint() const
{
    const QWidget* conteudo = widget();
    if (!conteudo)
        return QScrollArea::sizeHint();
    const int altura = alturaDoConteudo();
    int largura = conteudo->sizeHint().width() + 2 * frameWidth();
    if (altura > maximumHeight())
        largura += larguraDaBarra();
    return QSize(largura, qMin(altura, maximumHeight())).expandedTo(minimumSizeHint());
}

bool RolagemDoFormulario::eventFilter(QObject* alvo, QEvent* evento)
{
    // As linhas mudaram: o tamanho pedido também.
    if (alvo == widget() && evento->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(alvo, evento);
}

void RolagemDoFormulario::resizeEvent(QResizeEvent* evento)
{
    QScrollArea::resizeEvent(evento);
    // Outra largura, outra altura das linhas que quebram.
    if (evento->oldSize().width() != evento->size().width())
        updateGeometry();
}

}
