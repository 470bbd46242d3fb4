/*
 * Measures column widths on demand, caches them per column and, once repartirLargura is called,
 * lays out columns and rows in a deferred pass. Model signals, view hooks, font changes and cell
 * widgets lead to esquecer, which empties the cache and, in that mode, asks for a pass; requests
 * made before the event loop runs it merge into one. aplicarReparticao then collects natural and
 * minimum widths, divides the viewport with repartir, and sets columns before rows. While hidden
 * the table only records what is owed, and showEvent settles it.
 */
#include "ficha/tabelaajustada.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <vector>

#include "ficha/botaocopiar.h"
#include "ficha/cabecalhoquebrado.h"
#include "ficha/delegatedevalores.h"
#include "ficha/textoquebrado.h"
#include "nucleo/avisodecarga.h"

namespace zarn {

namespace {

// Largura ainda não medida no cache dos caracteres latinos.
constexpr double NAO_MEDIDO = -1;
// A barra vertical aparece ou some no máximo uma vez por repartição.
constexpr int VOLTAS_DA_REPARTICAO = 2;

}

TabelaAjustada::TabelaAjustada(int linhas, int colunas, QWidget* parent) : QTableWidget(linhas, colunas, parent)
{
    // The array's default of 0 would read as a measured width, so every slot starts at the
    // NAO_MEDIDO mark.
    m_latim.fill(NAO_MEDIDO);
    auto esquecer = [this] { this->esquecer(); };
    const QAbstractItemModel* m = model();
    connect(m, &QAbstractItemModel::rowsRemoved, this, esquecer);
    connect(m, &QAbstractItemModel::columnsInserted, this, esquecer);
    connect(m, &QAbstractItemModel::columnsRemoved, this, esquecer);
    connect(m, &QAbstractItemModel::modelReset, this, esquecer);
    connect(m, &QAbstractItemModel::layoutChanged, this, esquecer);
    // Esconder ou mostrar uma linha muda o tamanho da seção dela.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_repartindo)
            this->esquecer();
    });
}

TabelaAjustada::~TabelaAjustada()
{
    // A base ainda apaga linhas e seções depois daqui, já sem os membros desta.
    disconnect(model(), nullptr, this, nullptr);
    disconnect(verticalHeader(), nullptr, this, nullptr);
}

void TabelaAjustada::esquecer()
{
    m_larguras.clear();
    if (m_repartir)
        agendarReparticao();
}

void TabelaAjustada::dataChanged(const QModelIndex& de, const QModelIndex& ate, const QList<int>& papeis)
{
    esquecer();
    QTableWidget::dataChanged(de, ate, papeis);
}

void TabelaAjustada::rowsInserted(const QModelIndex& pai, int inicio, int fim)
{
    esquecer();
    QTableWidget::rowsInserted(pai, inicio, fim);
}

// The cache is emptied here and again by rowsRemoved, connected in the constructor: a width
// measured between the two would still count the rows about to go.
void TabelaAjustada::rowsAboutToBeRemoved(const QModelIndex& pai, int inicio, int fim)
{
    esquecer();
    QTableWidget::rowsAboutToBeRemoved(pai, inicio, fim);
}

void TabelaAjustada::updateGeometries()
{
    if (!isVisible()) {
        m_geometriaAoMostrar = true;
        return;
    }
    m_geometriaAoMostrar = false;
    QTableWidget::updateGeometries();
}

// The widget already counts as visible here, so updateGeometries does its work this time. Under
// repartition a pass takes the place of the resize to contents.
void TabelaAjustada::showEvent(QShowEvent* evento)
{
    QTableWidget::showEvent(evento);
    if (m_geometriaAoMostrar)
        updateGeometries();
    if (m_repartir) {
        agendarReparticao();
    } else if (m_medirAoMostrar) {
        m_medirAoMostrar = false;
        horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    }
}

void TabelaAjustada::changeEvent(QEvent* evento)
{
    if (evento->type() == QEvent::FontChange || evento->type() == QEvent::StyleChange)
        esquecer();
    QTableWidget::changeEvent(evento);
}

bool TabelaAjustada::viewportEvent(QEvent* evento)
{
    // A new viewport size leaves the measured widths valid, so it only asks for another pass and
    // keeps the cache.
    if (evento->type() == QEvent::ChildAdded || evento->type() == QEvent::ChildRemoved)
        esquecer();
    else if (evento->type() == QEvent::Resize && m_repartir)
        agendarReparticao();
    return QTableWidget::viewportEvent(evento);
}

void TabelaAjustada::conferirFonte() const
{
    // m_largo is 0 until the first measure, which forces that one even if the table's font equals
    // a default QFont.
    if (font() == m_fonteMedida && m_largo > 0)
        return;
    m_fonteMedida = font();
    m_latim.fill(NAO_MEDIDO);
    m_outros.clear();
    m_largo = QFontMetricsF(m_fonteMedida).height();
}

// Expects conferirFonte to have run, or it would answer for the old font. Codes below 256 sit in
// an array and the rest in a hash, each measured on first use. A surrogate half counts as one font
// height, so an emoji made of a pair counts as two.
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

// While hidden it answers 0 without caching it, so the real measure isn't blocked later.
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

// Works in three steps: estimate each visible row, keep those near the widest estimate, then
// measure at most MAX_MEDIDOS of them and return the largest. A widest estimate of 200 sets the
// floor at 180: a row at 190 is a candidate, one at 150 is never measured. With empty cells only,
// the floor is 0 and the repeated empty text is measured once.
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
        // Infinity stays out of maior; otherwise the floor would be infinite too and no text row
        // could reach it.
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
        // Only cells without a widget are skipped as repeats, and a skipped one doesn't use up a
        // place in MAX_MEDIDOS.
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

void TabelaAjustada::repartirLargura()
{
    if (m_repartir)
        return;
    m_repartir = true;
    // Read before the header is replaced, since the new one starts with its own indicator. The
    // indicator is set again before sorting is enabled, because enabling sorts by it at once.
    const bool ordenavel = isSortingEnabled();
    const int secaoOrdem = horizontalHeader()->sortIndicatorSection();
    const Qt::SortOrder ordem = horizontalHeader()->sortIndicatorOrder();
    auto* cabecalho = new CabecalhoQuebrado(this);
    cabecalho->setSectionsClickable(true);
    cabecalho->setHighlightSections(horizontalHeader()->highlightSections());
    setHorizontalHeader(cabecalho);
    cabecalho->setSectionResizeMode(QHeaderView::Fixed);
    cabecalho->setSortIndicator(secaoOrdem, ordem);
    setSortingEnabled(ordenavel);
    // A seta da ordenação muda de seção: a mínima das duas muda.
    connect(cabecalho, &QHeaderView::sortIndicatorChanged, this, &TabelaAjustada::agendarReparticao);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setWordWrap(true);
    setItemDelegate(new DelegateDeValores(this));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    agendarReparticao();
}

// For naturals 100, 300, 200, minimums 80, 100, 60 and 300 available: the first share is
// 300*100/600 = 50, below 80, so that column is pinned and leaves 220 for a demand of 500. The
// others get 220*300/500 = 132 and 220*200/500 = 88, and the total is 300.
QList<int> TabelaAjustada::repartir(const QList<int>& naturais, const QList<int>& minimas, int disponivel)
{
    const int n = int(naturais.size());
    QList<int> minimo(n);
    qint64 somaNaturais = 0, somaMinimas = 0;
    for (int c = 0; c < n; ++c) {
        // A missing minimum counts as 0, and one above the natural width is lowered to it.
        minimo[c] = std::clamp(minimas.value(c), 0, naturais.at(c));
        somaNaturais += naturais.at(c);
        somaMinimas += minimo.at(c);
    }
    if (somaNaturais <= disponivel)
        return naturais;
    if (somaMinimas >= disponivel)
        return minimo;
    // As presas na mínima saem da conta até nenhuma outra cair abaixo dela.
    QList<bool> presa(n, false);
    qint64 livre = disponivel, pedido = somaNaturais;
    // Pinning a column shrinks the shares of the others, even ones already checked, so passes
    // repeat until one pins nothing.
    for (bool prendeu = true; prendeu;) {
        prendeu = false;
        for (int c = 0; c < n; ++c) {
            if (presa.at(c) || pedido <= 0 || livre * naturais.at(c) / pedido >= minimo.at(c))
                continue;
            presa[c] = true;
            prendeu = true;
            livre -= minimo.at(c);
            pedido -= naturais.at(c);
        }
    }
    QList<int> larguras(n);
    // Division rounds down, so the sum may fall a few pixels short of disponivel but not pass it.
    for (int c = 0; c < n; ++c)
        larguras[c] = presa.at(c) || pedido <= 0 ? minimo.at(c) : int(livre * naturais.at(c) / pedido);
    return larguras;
}

// Goes through every visible row with no estimate or cache, since one long word anywhere sets the
// limit. The margin is counted on both sides: a style value of 2 gives 2 * (2 + 1) = 6.
int TabelaAjustada::larguraMinimaDaColuna(int coluna) const
{
    ensurePolished();
    const int margem = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    int maior = 0;
    for (int r = 0; r < rowCount(); ++r) {
        if (isRowHidden(r))
            continue;
        if (const QTableWidgetItem* it = item(r, coluna))
            maior = std::max(maior, larguraDaMaiorPalavra(colarValores(it->text()), font()) + margem);
        if (const QWidget* w = cellWidget(r, coluna)) {
            const auto* botao = qobject_cast<const BotaoCopiar*>(w);
            maior = std::max(maior, botao ? botao->larguraMinimaDoTexto() : w->sizeHint().width());
        }
    }
    return showGrid() ? maior + 1 : maior;
}

void TabelaAjustada::agendarReparticao()
{
    if (m_reparticaoAgendada)
        return;
    m_reparticaoAgendada = true;
    QTimer::singleShot(0, this, [this] {
        m_reparticaoAgendada = false;
        aplicarReparticao();
    });
}

// Depends on the current column widths, so columns must be resized first. The row never goes below
// the default section size.
int TabelaAjustada::alturaDaLinha(int linha) const
{
    QStyleOptionViewItem opcao;
    initViewItemOption(&opcao);
    const int grade = showGrid() ? 1 : 0;
    int altura = verticalHeader()->defaultSectionSize();
    for (int c = 0; c < columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        const int largura = columnWidth(c) - grade;
        if (const QWidget* w = cellWidget(linha, c))
            altura = std::max(altura, (w->hasHeightForWidth() ? w->heightForWidth(largura) : w->sizeHint().height())
                                          + grade);
        const QModelIndex indice = model()->index(linha, c);
        // A altura da célula com quebra depende da largura dela, como no QTableView.
        opcao.rect = QRect(0, 0, largura, 1);
        altura = std::max(altura, itemDelegateForIndex(indice)->sizeHint(opcao, indice).height() + grade);
    }
    return altura;
}

void TabelaAjustada::aplicarReparticao()
{
    if (!m_repartir || !isVisible())
        return;
    // The cast holds because repartirLargura installs this header type, and m_repartir is set only
    // there.
    auto* cabecalho = qobject_cast<CabecalhoQuebrado*>(horizontalHeader());
    const int n = columnCount();
    QList<int> naturais(n, 0), minimas(n, 0);
    // Hidden columns keep 0 in both lists and so take no share.
    for (int c = 0; c < n; ++c) {
        if (isColumnHidden(c))
            continue;
        naturais[c] = std::max(sizeHintForColumn(c), cabecalho->larguraNatural(c));
        minimas[c] = std::max(larguraMinimaDaColuna(c), cabecalho->larguraMinima(c));
    }
    // Linhas mais altas podem trazer a barra vertical, que estreita a vista:
    // reparte de novo na largura nova (ela não volta a crescer por isso).
    for (int volta = 0; volta < VOLTAS_DA_REPARTICAO; ++volta) {
        const int disponivel = viewport()->width();
        const QList<int> larguras = repartir(naturais, minimas, disponivel);
        m_repartindo = true;
        for (int c = 0; c < n; ++c) {
            if (!isColumnHidden(c))
                cabecalho->resizeSection(c, larguras.at(c));
        }
        for (int r = 0; r < rowCount(); ++r) {
            if (!isRowHidden(r))
                verticalHeader()->resizeSection(r, alturaDaLinha(r));
        }
        m_repartindo = false;
        updateGeometries();
        // The same width as before means no scroll bar came or went. If 600 became 585, the second
        // round divides 585 instead.
        if (viewport()->width() == disponivel)
            break;
    }
}

}
