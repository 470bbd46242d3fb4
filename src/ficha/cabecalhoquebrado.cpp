#include "ficha/cabecalhoquebrado.h"

#include <QFontMetrics>
#include <QStyleOptionHeader>
#include <algorithm>

#include "ficha/textoquebrado.h"

namespace zarn {

namespace {

// Uma seção larga qualquer, só para medir o que o estilo gasta em volta do rótulo.
constexpr int LARGURA_DE_REFERENCIA = 1000;
// Quantas linhas um título chega a ter numa tabela apertada.
constexpr int MAX_LINHAS_TITULO = 3;

}

CabecalhoQuebrado::CabecalhoQuebrado(QWidget* pai) : QHeaderView(Qt::Horizontal, pai) {}

QString CabecalhoQuebrado::titulo(int secao) const
{
    return model() ? model()->headerData(secao, orientation(), Qt::DisplayRole).toString() : QString();
}

QFont CabecalhoQuebrado::fonteDaMedida() const
{
    QFont f = font();
    f.setBold(true);
    return f;
}

QSize CabecalhoQuebrado::tamanhoNumaLinha(int secao) const
{
    const bool antes = m_numaLinha;
    m_numaLinha = true;
    const QSize tamanho = sectionSizeFromContents(secao);
    m_numaLinha = antes;
    return tamanho;
}

int CabecalhoQuebrado::larguraNatural(int secao) const
{
    return folga(secao) + larguraNumaLinha(titulo(secao), fonteDaMedida());
}

int CabecalhoQuebrado::folga(int secao) const
{
    // O que o estilo tira da seção para o rótulo: margens e, só na seção
    // ordenada, a seta. A seta cresce com a altura: medida na mais alta.
    QStyleOptionHeader opcao;
    initStyleOption(&opcao);
    const bool antes = m_numaLinha;
    m_numaLinha = true;
    initStyleOptionForIndex(&opcao, secao);
    m_numaLinha = antes;
    const int altura = tamanhoNumaLinha(secao).height()
                       + (MAX_LINHAS_TITULO - 1) * QFontMetrics(fonteDaMedida()).lineSpacing();
    opcao.rect = QRect(0, 0, LARGURA_DE_REFERENCIA, altura);
    return LARGURA_DE_REFERENCIA - style()->subElementRect(QStyle::SE_HeaderLabel, &opcao, this).width();
}

int CabecalhoQuebrado::larguraMinima(int secao) const
{
    return folga(secao) + larguraDaMaiorPalavra(titulo(secao), fonteDaMedida());
}

int CabecalhoQuebrado::larguraDoTexto(int secao) const
{
    return sectionSize(secao) - folga(secao);
}

QString CabecalhoQuebrado::tituloQuebrado(int secao) const
{
    return quebrarEmLinhas(titulo(secao), fonteDaMedida(), larguraDoTexto(secao));
}

QSize CabecalhoQuebrado::sizeHint() const
{
    QSize dica = QHeaderView::sizeHint();
    const QFontMetrics metricas(fonteDaMedida());
    for (int s = 0; s < count(); ++s) {
        if (isSectionHidden(s))
            continue;
        const int linhas = int(tituloQuebrado(s).count(QLatin1Char('\n'))) + 1;
        dica.setHeight(std::max(dica.height(),
                                tamanhoNumaLinha(s).height() + (linhas - 1) * metricas.lineSpacing()));
    }
    return dica;
}

void CabecalhoQuebrado::initStyleOptionForIndex(QStyleOptionHeader* opcao, int secao) const
{
    QHeaderView::initStyleOptionForIndex(opcao, secao);
    if (!m_numaLinha)
        opcao->text = tituloQuebrado(secao);
}

}
