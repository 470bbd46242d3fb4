#include "ficha/tabelaajustada.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QSet>
#include <algorithm>
#include <limits>
#include <vector>

#include "nucleo/avisodecarga.h"

namespace zarn {

namespace {

// Largura ainda não medida no cache dos caracteres latinos.
constexpr double NAO_MEDIDO = -1;

}

TabelaAjustada::TabelaAjustada(int linhas, int colunas, QWidget* parent) : QTableWidget(linhas, colunas, parent)
{
    m_latim.fill(NAO_MEDIDO);
    auto esquecer = [this] { m_larguras.clear(); };
    const QAbstractItemModel* m = model();
    connect(m, &QAbstractItemModel::rowsRemoved, this, esquecer);
    connect(m, &QAbstractItemModel::columnsInserted, this, esquecer);
    connect(m, &QAbstractItemModel::columnsRemoved, this, esquecer);
    connect(m, &QAbstractItemModel::modelReset, this, esquecer);
    connect(m, &QAbstractItemModel::layoutChanged, this, esquecer);
    // Esconder ou mostrar uma linha muda o tamanho da seção dela.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, esquecer);
}

TabelaAjustada::~TabelaAjustada()
{
    // A base ainda apaga linhas e seções depois daqui, já sem os membros desta.
    disconnect(model(), nullptr, this, nullptr);
    disconnect(verticalHeader(), nullptr, this, nullptr);
}

void TabelaAjustada::dataChanged(const QModelIndex& de, const QModelIndex& ate, const QList<int>& papeis)
{
    m_larguras.clear();
    QTableWidget::dataChanged(de, ate, papeis);
}

void TabelaAjustada::rowsInserted(const QModelIndex& pai, int inicio, int fim)
{
    m_larguras.clear();
    QTableWidget::rowsInserted(pai, inicio, fim);
}

void TabelaAjustada::rowsAboutToBeRemoved(const QModelIndex& pai, int inicio, int fim)
{
    m_larguras.clear();
    QTableWidget::rowsAboutToBeRemoved(pai, inicio, fim);
}

void TabelaAjustada::showEvent(QShowEvent* evento)
{
    QTableWidget::showEvent(evento);
    if (m_medirAoMostrar) {
        m_medirAoMostrar = false;
        horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    }
}

void TabelaAjustada::changeEvent(QEvent* evento)
{
    if (evento->type() == QEvent::FontChange || evento->type() == QEvent::StyleChange)
        m_larguras.clear();
    QTableWidget::changeEvent(evento);
}

bool TabelaAjustada::viewportEvent(QEvent* evento)
{
    if (evento->type() == QEvent::ChildAdded || evento->type() == QEvent::ChildRemoved)
        m_larguras.clear();
    return QTableWidget::viewportEvent(evento);
}

void TabelaAjustada::conferirFonte() const
{
    if (font() == m_fonteMedida && m_largo > 0)
        return;
    m_fonteMedida = font();
    m_latim.fill(NAO_MEDIDO);
    m_outros.clear();
    m_largo = QFontMetricsF(m_fonteMedida).height();
}

double TabelaAjustada::avanco(QChar c) const
{
    const char16_t u = c.unicode();
    if (c.isSurrogate())
        return m_largo;
    if (u < m_latim.size()) {
        double& w = m_latim[u];
        if (w == NAO_MEDIDO)
            w = QFontMetricsF(m_fonteMedida).horizontalAdvance(c);
        return w;
    }
    auto it = m_outros.find(u);
    if (it == m_outros.end())
        it = m_outros.insert(u, QFontMetricsF(m_fonteMedida).horizontalAdvance(c));
    return *it;
}

double TabelaAjustada::estimar(const QString& texto) const
{
    double w = 0;
    for (const QChar c : texto)
        w += avanco(c);
    return w;
}

int TabelaAjustada::sizeHintForColumn(int coluna) const
{
    if (coluna < 0 || coluna >= columnCount())
        return -1;
    // Escondida (outra categoria, outra aba, a ficha ainda montando): o
    // cabeçalho fica só com o título e a medida vem quando ela aparecer.
    if (!isVisible()) {
        m_medirAoMostrar = true;
        return 0;
    }
    ensurePolished();
    const auto guardada = m_larguras.constFind(coluna);
    if (guardada != m_larguras.cend())
        return *guardada;
    const int largura = medirColuna(coluna);
    m_larguras.insert(coluna, largura);
    return largura;
}

int TabelaAjustada::medirColuna(int coluna) const
{
    // Estimativa de cada linha visível; um widget na célula que não é botão
    // não se estima e entra sempre na medida.
    struct Linha {
        double estimativa;
        int linha;
    };
    conferirFonte();
    std::vector<Linha> linhas;
    linhas.reserve(size_t(rowCount()));
    double maior = 0;
    // Procurar o widget de cada célula custa uma busca por célula: só se houver algum.
    // O aviso de carga é filho do viewport mas não é widget de célula.
    const QList<QWidget*> filhos = viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const bool temWidgets = std::any_of(filhos.cbegin(), filhos.cend(),
                                        [](const QWidget* w) { return !qobject_cast<const AvisoDeCarga*>(w); });
    for (int r = 0; r < rowCount(); ++r) {
        if (isRowHidden(r))
            continue;
        const QTableWidgetItem* it = item(r, coluna);
        double e = it ? estimar(it->text()) : 0;
        if (const QWidget* w = temWidgets ? cellWidget(r, coluna) : nullptr) {
            const auto* botao = qobject_cast<const QAbstractButton*>(w);
            e = botao ? std::max(e, estimar(botao->text())) : std::numeric_limits<double>::infinity();
        }
        if (e > maior && e != std::numeric_limits<double>::infinity())
            maior = e;
        linhas.push_back({e, r});
    }
    const double piso = maior * FOLGA;
    auto fim = std::partition(linhas.begin(), linhas.end(), [piso](const Linha& l) { return l.estimativa >= piso; });
    std::sort(linhas.begin(), fim, [](const Linha& a, const Linha& b) { return a.estimativa > b.estimativa; });

    // A medida de fato, como a do QTableView: o widget da célula dentro dos
    // seus limites e o delegate; textos repetidos medem uma vez só.
    int dica = 0;
    int medidos = 0;
    QSet<QString> vistos;
    for (auto l = linhas.begin(); l != fim && medidos < MAX_MEDIDOS; ++l) {
        const QTableWidgetItem* it = item(l->linha, coluna);
        const QWidget* w = temWidgets ? cellWidget(l->linha, coluna) : nullptr;
        if (!w) {
            const QString texto = it ? it->text() : QString();
            if (vistos.contains(texto))
                continue;
            vistos.insert(texto);
        }
        const QModelIndex indice = model()->index(l->linha, coluna);
        if (w)
            dica = std::max(dica, qBound(w->minimumWidth(), w->sizeHint().width(), w->maximumWidth()));
        dica = std::max(dica, sizeHintForIndex(indice).width());
        ++medidos;
    }
    return showGrid() ? dica + 1 : dica;
}

}
