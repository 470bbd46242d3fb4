/*
 * Shows the devices, the charts of one of them and the open alerts, all fed by answers that arrive
 * as signals of m_api. recarregar() asks for the panel and the alerts; the panel answer is kept in
 * m_itens, the table and the device combo are rebuilt from it, and the rebuilt combo then asks for
 * the series of its device. Filtering and a new theme refill the table from the same m_itens, with
 * no new request. The two combos hold the current choice of device and window, and a series answer
 * is drawn only if it still matches both.
 */
#include "painel/telapainel.h"

#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ficha/graficoserie.h"
#include "ficha/itemnumerico.h"
#include "ficha/itemtexto.h"
#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"
#include "nucleo/temaatual.h"
#include "painel/textospainel.h"

namespace zarn {

namespace {

// Compared exactly, case included. Any status other than these two, even an empty one, is counted
// and shown as "sem dado".
const QString STATUS_ONLINE = QStringLiteral("online");
const QString STATUS_OFFLINE = QStringLiteral("offline");
const QString SEVERIDADE_CRITICA = QStringLiteral("critico");
// Chave de ordem de quem nunca teve amostra: depois de qualquer idade real.
constexpr double IDADE_NUNCA = 1e9;
// An index into m_comboJanela, not a number of hours: the entries are 1, 6 and 24 h, so 1 picks 6
// h. Inserting an entry before it changes the default.
constexpr int JANELA_PADRAO = 1; // 6 h
constexpr int LARGURA_FILTRO = 320;
const QColor COR_CPU(QStringLiteral("#1d4ed8"));
const QColor COR_MEMORIA(QStringLiteral("#16a34a"));
const QColor COR_ENTRADA(QStringLiteral("#0891b2"));
const QColor COR_SAIDA(QStringLiteral("#dc2626"));

// Any negative value means "no reading": it shows a dash and takes the sort key -1, so it stays
// apart from a real 0. For example 37.5 with "%" gives the text "37.5%" and the key 37.5, while -1
// gives "—".
ItemNumerico* celulaNumerica(double valor, const QString& sufixo)
{
    if (valor < 0)
        return new ItemNumerico(QStringLiteral("—"), -1);
    return new ItemNumerico(QString::number(valor) + sufixo, valor);
}

// Works on a copy, so the family and size of the given font stay and only the weight changes.
QFont negrito(const QFont& base)
{
    QFont f = base;
    f.setWeight(QFont::DemiBold);
    return f;
}

}

TelaPainel::TelaPainel(ClienteApi* api, QWidget* parent)
    : QWidget(parent), m_api(api), m_tema(TemaAtual::tema())
{
    // The widgets must exist before the signals are connected, since the slots use them without a
    // null check. Nothing is requested here: the page keeps its loading notices until an answer
    // arrives.
    montarPagina();
    connect(api, &ClienteApi::painelRecebido, this, &TelaPainel::aoReceberPainel);
    connect(api, &ClienteApi::alertasRecebidos, this, &TelaPainel::aoReceberAlertas);
    connect(api, &ClienteApi::seriesRecebidas, this, &TelaPainel::aoReceberSeries);
}

// Only the failure handlers are passed here. Successful answers come back through the signals
// connected in the constructor, so they also update the page when something else asked for them.
void TelaPainel::recarregar()
{
    // Falhas só trocam o que ainda esperava a primeira resposta.
    m_api->buscarPainel(this, [this](const QString& e) {
        const QString texto = tr("Não foi possível carregar o painel: %1").arg(e);
        // The charts are included because their series are only requested once the panel answer
        // has filled the device combo. Without that answer they would wait forever.
        m_avisoTabela->falhouSeEsperando(texto);
        for (GraficoSerie* g : {m_graficoCpu, m_graficoMemoria, m_graficoTrafego})
            g->aviso()->falhouSeEsperando(texto);
    });
    m_api->buscarAlertas(this, m_avisoAlertas->aoFalhar(tr("carregar os alertas")));
}

// --- Montagem ---------------------------------------------------------------

void TelaPainel::montarPagina()
{
    auto* caixa = new QVBoxLayout(this);
    caixa->setContentsMargins(10, 10, 10, 10);
    caixa->setSpacing(8);

    auto* titulo = new QLabel(tr("Visão geral"), this);
    QFont ft = titulo->font();
    ft.setWeight(QFont::DemiBold);
    ft.setPointSizeF(ft.pointSizeF() + 1.5);
    titulo->setFont(ft);
    caixa->addWidget(titulo);

    auto* linha = new QHBoxLayout;
    m_resumo = new QLabel(tr("carregando…"), this);
    m_resumo->setObjectName(QStringLiteral("resumoPainel"));
    m_resumo->setTextFormat(Qt::PlainText);
    m_filtro = new QLineEdit(this);
    m_filtro->setPlaceholderText(tr("filtrar por nome, IP ou tipo"));
    m_filtro->setClearButtonEnabled(true);
    m_filtro->setMaximumWidth(LARGURA_FILTRO);
    // Largo o bastante para o texto de ajuda caber inteiro.
    m_filtro->setMinimumWidth(qMin(LARGURA_FILTRO, m_filtro->fontMetrics().horizontalAdvance(
                                                       m_filtro->placeholderText()) + 48));
    linha->addWidget(m_resumo);
    linha->addStretch(1);
    linha->addWidget(m_filtro);
    caixa->addLayout(linha);
    connect(m_filtro, &QLineEdit::textChanged, this, &TelaPainel::aoFiltrar);

    m_divisor = new QSplitter(Qt::Vertical, this);
    m_divisor->setHandleWidth(6);
    m_divisor->setChildrenCollapsible(true);

    auto* paneTabela = new QWidget(m_divisor);
    auto* caixaTabela = new QVBoxLayout(paneTabela);
    caixaTabela->setContentsMargins(0, 0, 0, 0);
    m_tabela = new QTableWidget(0, NUM_COLUNAS, paneTabela);
    m_tabela->setHorizontalHeaderLabels(
        {tr("Dispositivo"), tr("Tipo"), tr("Endereço"), tr("Estado"), tr("CPU"), tr("MEM"), tr("Última amostra")});
    m_tabela->verticalHeader()->hide();
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    // By default a double click can open a cell editor, and here that gesture opens the device.
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->setAlternatingRowColors(true);
    // A primeira ordem é pelo nome, de A a Z (ligar a ordenação sem isso
    // ordenaria de Z a A, a ordem de fábrica do cabeçalho).
    m_tabela->horizontalHeader()->setSortIndicator(ColNome, Qt::AscendingOrder);
    m_tabela->setSortingEnabled(true);
    m_avisoTabela = new AvisoDeCarga(m_tabela, m_tema);
    m_avisoTabela->carregando();
    QHeaderView* cabecalho = m_tabela->horizontalHeader();
    cabecalho->setStretchLastSection(false);
    for (int c = ColNome; c <= ColEndereco; ++c)
        cabecalho->setSectionResizeMode(c, QHeaderView::Stretch);
    // The first three columns share the free width, while state, CPU, memory and age take just
    // what their contents need.
    for (int c = ColEstado; c < NUM_COLUNAS; ++c)
        cabecalho->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    caixaTabela->addWidget(m_tabela);
    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { abrirLinha(linha); });

    QWidget* paneGraficos = montarGraficos();
    paneGraficos->setParent(m_divisor);

    auto* paneAlertas = new QWidget(m_divisor);
    auto* caixaAlertas = new QVBoxLayout(paneAlertas);
    caixaAlertas->setContentsMargins(0, 0, 0, 0);
    caixaAlertas->setSpacing(4);
    m_tituloAlertas = new QLabel(tr("Alertas"), paneAlertas);
    m_tituloAlertas->setObjectName(QStringLiteral("tituloAlertas"));
    m_tituloAlertas->setFont(negrito(m_tituloAlertas->font()));
    m_listaAlertas = new QListWidget(paneAlertas);
    caixaAlertas->addWidget(m_tituloAlertas);
    caixaAlertas->addWidget(m_listaAlertas);
    m_avisoAlertas = new AvisoDeCarga(m_listaAlertas, m_tema);
    m_avisoAlertas->carregando();

    m_divisor->addWidget(paneTabela);
    m_divisor->addWidget(paneGraficos);
    m_divisor->addWidget(paneAlertas);
    // The indices follow the addWidget() order above: table, charts, alerts. Extra height is
    // shared about 5:3:1, so 90 more pixels give roughly 50, 30 and 10.
    m_divisor->setStretchFactor(0, 5);
    m_divisor->setStretchFactor(1, 3);
    m_divisor->setStretchFactor(2, 1);
    caixa->addWidget(m_divisor, 1);
}

// Builds the charts section under this widget; montarPagina() then moves it into the splitter. It
// also sets the combo and chart pointers, which carregarSeries() and the answer slots rely on.
QWidget* TelaPainel::montarGraficos()
{
    auto* secao = new QWidget(this);
    auto* caixa = new QVBoxLayout(secao);
    caixa->setContentsMargins(0, 0, 0, 0);
    caixa->setSpacing(6);

    auto* escolha = new QHBoxLayout;
    m_comboDispositivo = new QComboBox(secao);
    m_comboDispositivo->setObjectName(QStringLiteral("comboDispositivo"));
    m_comboDispositivo->setMinimumWidth(220);
    m_comboDispositivo->setMaxVisibleItems(12);
    m_comboJanela = new QComboBox(secao);
    m_comboJanela->setObjectName(QStringLiteral("comboJanela"));
    // The item data is the number of hours. It is sent with the request and later compared with
    // series.horas, so text and data must be changed together.
    m_comboJanela->addItem(tr("1 h"), 1);
    m_comboJanela->addItem(tr("6 h"), 6);
    m_comboJanela->addItem(tr("24 h"), 24);
    // Set before the connection below, so choosing the default does not start a request.
    m_comboJanela->setCurrentIndex(JANELA_PADRAO);
    escolha->addWidget(new QLabel(tr("Dispositivo"), secao));
    escolha->addWidget(m_comboDispositivo);
    escolha->addSpacing(12);
    escolha->addWidget(new QLabel(tr("Janela"), secao));
    escolha->addWidget(m_comboJanela);
    escolha->addStretch(1);
    caixa->addLayout(escolha);

    auto* graficos = new QHBoxLayout;
    graficos->setSpacing(8);
    m_graficoCpu = new GraficoSerie(secao);
    m_graficoCpu->setObjectName(QStringLiteral("graficoCpu"));
    m_graficoMemoria = new GraficoSerie(secao);
    m_graficoMemoria->setObjectName(QStringLiteral("graficoMemoria"));
    m_graficoTrafego = new GraficoSerie(secao);
    m_graficoTrafego->setObjectName(QStringLiteral("graficoTrafego"));
    for (GraficoSerie* g : {m_graficoCpu, m_graficoMemoria, m_graficoTrafego}) {
        g->setMinimumHeight(120);
        // As séries vêm depois da lista de dispositivos.
        g->aviso()->carregando();
    }
    graficos->addWidget(m_graficoCpu, 1);
    graficos->addWidget(m_graficoMemoria, 1);
    graficos->addWidget(m_graficoTrafego, 2);
    caixa->addLayout(graficos, 1);

    connect(m_comboDispositivo, &QComboBox::currentIndexChanged, this, [this](int) { carregarSeries(); });
    connect(m_comboJanela, &QComboBox::currentIndexChanged, this, [this](int) {
        // A janela nova não tem nada a ver com as curvas de agora.
        for (GraficoSerie* g : {m_graficoCpu, m_graficoMemoria, m_graficoTrafego})
            g->limpar();
        carregarSeries();
    });
    return secao;
}

// --- Dispositivos -----------------------------------------------------------

void TelaPainel::aoReceberPainel(QList<ItemPainel> itens)
{
    // The list is kept because the filter and the theme refill the table from it. Each answer
    // replaces it whole; nothing is merged with the previous one.
    m_itens = std::move(itens);
    m_recebeuPainel = true;
    if (m_itens.isEmpty()) {
        m_avisoTabela->vazio(tr("Nenhum dispositivo monitorado."));
        // Sem dispositivo não há série a esperar.
        for (GraficoSerie* g : {m_graficoCpu, m_graficoMemoria, m_graficoTrafego})
            g->aviso()->pronto();
    } else {
        m_avisoTabela->pronto();
    }
    preencherTabela();
    preencherComboDispositivos();
}

void TelaPainel::aoFiltrar(const QString&)
{
    preencherTabela();
}

// Rebuilds every row from m_itens, for a new answer, a new filter text or a new theme. The filter
// is trimmed, so one made only of spaces shows all the devices.
void TelaPainel::preencherTabela()
{
    const QString filtro = m_filtro->text().trimmed();
    // Sorting must be off while filling. Otherwise setting the name cell could move the new row at
    // once, and the next cells, written by the same index r, would land on another device.
    m_tabela->setSortingEnabled(false);
    m_tabela->setRowCount(0);

    ContagemPainel contagem;
    contagem.total = int(m_itens.size());
    for (const ItemPainel& it : std::as_const(m_itens)) {
        const bool online = it.status == STATUS_ONLINE;
        const bool offline = it.status == STATUS_OFFLINE;
        // Each bool adds 0 or 1. The counting comes before the filter, so these totals cover all
        // the devices and only "mostrando" depends on the filter text.
        contagem.online += online;
        contagem.offline += offline;
        contagem.semDado += !online && !offline;
        if (!filtro.isEmpty() && !it.nome.contains(filtro, Qt::CaseInsensitive) &&
            !it.endereco.contains(filtro, Qt::CaseInsensitive) &&
            !it.tipo_rotulo.contains(filtro, Qt::CaseInsensitive))
            continue;

        const int r = m_tabela->rowCount();
        m_tabela->insertRow(r);
        auto* nome = new ItemTexto(it.nome);
        // The row number says nothing about the position in m_itens, because of the filter and the
        // sorting. The code therefore travels with the name cell, where abrirLinha() reads it
        // back.
        nome->setData(Qt::UserRole, it.codigo);
        m_tabela->setItem(r, ColNome, nome);
        m_tabela->setItem(r, ColTipo, new QTableWidgetItem(it.tipo_rotulo.isEmpty() ? it.tipo : it.tipo_rotulo));
        m_tabela->setItem(r, ColEndereco, new QTableWidgetItem(it.endereco));

        auto* estado = new QTableWidgetItem(online ? tr("online") : offline ? tr("OFFLINE") : tr("sem dado"));
        TemaAtual::colorir(estado, online ? PapelCor::Sucesso : offline ? PapelCor::Erro : PapelCor::Neutro, m_tema);
        estado->setFont(negrito(estado->font()));
        m_tabela->setItem(r, ColEstado, estado);

        m_tabela->setItem(r, ColCpu, celulaNumerica(it.cpu, QStringLiteral("%")));
        m_tabela->setItem(r, ColMemoria, celulaNumerica(it.memoria, QStringLiteral("%")));
        // A negative age means there was never a sample. Its key of 1e9 puts it after the real
        // ages, where its own negative value would have sorted it as the newest. The grey-out
        // below starts above the limit: 900 s keeps the normal colour, 901 s does not.
        auto* idade = new ItemNumerico(textoIdadeAmostra(it.idade_seg), it.idade_seg < 0 ? IDADE_NUNCA : it.idade_seg);
        if (it.idade_seg < 0 || it.idade_seg > IDADE_VELHA_SEG)
            TemaAtual::colorir(idade, PapelCor::Neutro, m_tema);
        m_tabela->setItem(r, ColIdade, idade);
    }

    // Turning sorting back on sorts at once by the column and direction in the header, so the
    // user's chosen order survives each refill.
    m_tabela->setSortingEnabled(true);
    contagem.mostrando = m_tabela->rowCount();
    // Até a primeira resposta o resumo segue "carregando…", mesmo com um tema novo.
    if (m_recebeuPainel)
        m_resumo->setText(linhaResumoPainel(contagem));
}

// Refills the combo from m_itens in name order and keeps the chosen device if it is still there.
// It then asks for the series even when the choice is unchanged, which is how each panel answer
// refreshes the charts.
void TelaPainel::preencherComboDispositivos()
{
    // Read before clear(), which would lose it. On the first fill there is no current item and
    // this gives 0.
    const int anterior = m_comboDispositivo->currentData().toInt();
    // Uma resposta do painel pede no máximo uma série, no fim.
    const QSignalBlocker bloqueio(m_comboDispositivo);
    m_comboDispositivo->clear();

    // Pointers into m_itens, valid because the list is not changed while this method runs. Sorting
    // them leaves the list itself in the order received.
    QList<const ItemPainel*> ordem;
    for (const ItemPainel& it : std::as_const(m_itens))
        ordem.append(&it);
    QCollator collator;
    // The collator compares by the rules of the locale, so accented names fall where a reader
    // expects them. Devices with equal names keep the order in which they were received.
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&collator](const ItemPainel* a, const ItemPainel* b) { return collator.compare(a->nome, b->nome) < 0; });
    for (const ItemPainel* it : std::as_const(ordem))
        m_comboDispositivo->addItem(it->nome, it->codigo);

    // If the previous device is gone, the first one online in name order is taken, or the first of
    // all when none is online. With names A (offline), B (online) and C (online), the index is 1.
    // An empty list leaves -1, no selection.
    int indice = m_comboDispositivo->findData(anterior);
    if (indice < 0 && m_comboDispositivo->count() > 0) {
        indice = 0;
        for (int i = 0; i < ordem.size(); ++i) {
            // Position i in "ordem" is also the combo index, because the items were added in that
            // same order.
            if (ordem.at(i)->status == STATUS_ONLINE) {
                indice = i;
                break;
            }
        }
    }
    m_comboDispositivo->setCurrentIndex(indice);
    if (m_comboDispositivo->count() > 0)
        carregarSeries();
}

void TelaPainel::abrirLinha(int linha)
{
    // The item is looked up in the row as now displayed, so sorting does not matter. An empty cell
    // gives null and opens nothing.
    const QTableWidgetItem* item = m_tabela->item(linha, ColNome);
    if (item)
        emit dispositivoAberto(item->data(Qt::UserRole).toInt(), item->text());
}

// --- Gráficos ---------------------------------------------------------------

void TelaPainel::carregarSeries()
{
    // An empty combo gives an invalid value, which converts to 0, so the check below also covers
    // "no device chosen".
    const int codigo = m_comboDispositivo->currentData().toInt();
    if (codigo <= 0)
        return;
    const int horas = m_comboJanela->currentData().toInt();
    for (GraficoSerie* g : {m_graficoCpu, m_graficoMemoria, m_graficoTrafego}) {
        // A chart that already has curves keeps them during a refresh; the notice would otherwise
        // cover them at each reload.
        if (!g->temDados())
            g->aviso()->carregando();
    }
    // The device and window are captured by value, so the failure is compared with what was asked
    // and not with what the combos show later. A failure for an abandoned choice says nothing.
    m_api->buscarSeries(codigo, horas, this, [this, codigo, horas](const QString& e) {
        if (codigo != m_comboDispositivo->currentData().toInt() || horas != m_comboJanela->currentData().toInt())
            return;
        for (GraficoSerie* g : {m_graficoCpu, m_graficoMemoria, m_graficoTrafego})
            g->aviso()->falhouSeEsperando(tr("Não foi possível carregar os gráficos: %1").arg(e));
    });
}

void TelaPainel::aoReceberSeries(SeriesDispositivo series)
{
    // Respostas atrasadas de outra escolha não desenham nada.
    if (series.dispositivo != m_comboDispositivo->currentData().toInt() ||
        series.horas != m_comboJanela->currentData().toInt())
        return;
    m_graficoCpu->definirSerie(series.cpu, tr("CPU (%)"), GraficoSerie::Percentual, COR_CPU);
    m_graficoMemoria->definirSerie(series.memoria, tr("Memória (%)"), GraficoSerie::Percentual, COR_MEMORIA);
    m_graficoTrafego->definirParDeSeries(series.trafegoEntrada, tr("Entrada"), COR_ENTRADA, series.trafegoSaida,
                                         tr("Saída"), COR_SAIDA, tr("Tráfego (bps) — entrada e saída"),
                                         GraficoSerie::BitsPorSegundo);
}

// --- Alertas ----------------------------------------------------------------

void TelaPainel::aoReceberAlertas(QList<Alerta> alertas)
{
    // Also runs for an empty list: the loading notice goes away and the title is what says that no
    // alert is open.
    m_avisoAlertas->pronto();
    m_listaAlertas->clear();
    m_tituloAlertas->setText(alertas.isEmpty() ? tr("Alertas — nenhum em aberto")
                                               : tr("Alertas — %1 em aberto").arg(alertas.size()));
    for (const Alerta& a : std::as_const(alertas)) {
        QStringList partes;
        // Empty parts are left out, so no separator is left dangling. With only a message and a
        // time, the line reads "message  ·  time".
        if (!a.dispositivo.isEmpty())
            partes << a.dispositivo;
        partes << a.mensagem;
        for (const QString& p : {a.local, a.quando}) {
            if (!p.isEmpty())
                partes << p;
        }
        auto* linha = new QListWidgetItem(partes.join(QStringLiteral("  ·  ")));
        if (a.severidade == SEVERIDADE_CRITICA) {
            TemaAtual::colorir(linha, PapelCor::Erro, m_tema);
            linha->setFont(negrito(linha->font()));
        } else {
            TemaAtual::colorir(linha, PapelCor::Texto, m_tema);
        }
        m_listaAlertas->addItem(linha);
    }
}

// --- Tema -------------------------------------------------------------------

void TelaPainel::definirTema(const Tema& tema)
{
    // Set first, because preencherTabela() at the end takes its cell colours from m_tema.
    m_tema = tema;
    for (GraficoSerie* g : {m_graficoCpu, m_graficoMemoria, m_graficoTrafego})
        g->definirTema(tema);
    AvisoDeCarga::aplicarTema(this, tema);
    // The five names are put in by a single arg() call, in the order background, text, card,
    // alternate background and border. A marker such as %5 may appear several times, and all its
    // uses get the same colour.
    setStyleSheet(QStringLiteral("QWidget { background: %1; color: %2; }QTableWidget, QListWidget { background: %3; "
                                 "alternate-background-color: %4;  color: %2; gridline-color: %5; border: 1px solid "
                                 "%5; border-radius: 6px; }QHeaderView::section { background: %4; color: %2; border: "
                                 "0;  border-bottom: 1px solid %5; padding: 5px; }QLineEdit { background: %3; color: "
                                 "%2; border: 1px solid %5;  border-radius: 6px; padding: 4px 8px; }")
                      .arg(tema.fundo.name(), tema.texto.name(), tema.cartao.name(), tema.fundoAlternado.name(),
                           tema.borda.name()));
    // The state and age colours are stored in each cell, out of the style sheet's reach, so the
    // rows are built again.
    preencherTabela();
}

}
