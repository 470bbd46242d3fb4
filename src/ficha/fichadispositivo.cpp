/*
 * Runs a non-modal device dialog: it builds the tabs, asks the server for data through m_api and
 * hands each JSON reply to the tab or painter that shows it. Requests sent from here are tied to
 * m_contexto, so replacing that object on close silences their replies. State and interfaces are
 * polled for as long as the dialog is open, inventory while one of its tabs is on view, and AI
 * memory while a recognition is queued or running. The recognition and the signal refresh each
 * keep a start time, with zero meaning none, and later replies decide when they end.
 */
#include "ficha/fichadispositivo.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ficha/abageral.h"
#include "ficha/abainterfaces.h"
#include "ficha/abamemoriaia.h"
#include "ficha/formatosficha.h"
#include "ficha/graficoserie.h"
#include "ficha/janelaconsumo.h"
#include "ficha/painelagenteia.h"
#include "ficha/pintorinventario.h"
#include "ficha/tabelaajustada.h"
#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"
#include "nucleo/enlace.h"
#include "nucleo/layoutfluxo.h"
#include "nucleo/leitores.h"
#include "nucleo/sessao.h"
#include "nucleo/temaatual.h"

namespace zarn {

namespace {

// An index into the period combo, not a number of hours: item 2 carries 24. Reordering the addItem
// calls in montar changes the default period.
constexpr int HORAS_PADRAO_INDICE = 2; // "últimas 24 horas"
constexpr int ESPACO_CHIPS = 6;

// Cores fixas dos gráficos do histórico: não seguem o tema.
const QColor COR_CPU{0x1d, 0x4e, 0xd8};
const QColor COR_MEMORIA{0x16, 0xa3, 0x4a};
const QColor COR_ENTRADA{0x08, 0x91, 0xb2};
const QColor COR_SAIDA{0xdc, 0x26, 0x26};

}

// The order of the steps matters. m_contexto must exist before montar, which ties a deferred load
// to it, and m_podeEditar must be known before AbaGeral is built with it. recarregar comes last
// because it reads the combo and changes the button that montar creates.
FichaDispositivo::FichaDispositivo(ClienteApi* api, const No& no, const Tema& tema, QWidget* parent)
    : QDialog(parent), m_api(api), m_codigo(no.codigo), m_no(no), m_tema(tema),
      m_relogio([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    setWindowTitle(m_no.nome);
    resize(880, 620);
    setModal(false);
    // The dialog deletes itself after closing, so it has to be created with new, and whoever keeps
    // a pointer to it must expect that pointer to die.
    setAttribute(Qt::WA_DeleteOnClose);
    m_contexto = new QObject(this);
    // Read once: a change of permission in the session is not noticed while this dialog lives.
    m_podeEditar = m_api->sessao().pode(QStringLiteral("dispositivos"), QStringLiteral("editar"));

    montar();
    // A aba Geral e o painel da IA nasceram no tema: só o resto o recebe.
    aplicarFolhas(tema);

    // Fechar para tudo na hora, antes de a exclusão adiada chegar: nenhum
    // tique nem resposta tardia mexe numa ficha já fechada.
    connect(this, &QDialog::finished, this, [this] {
        for (QTimer* t : {&m_timerVivo, &m_timerRelogio, &m_timerMemoriaIa, &m_timerSinal})
            t->stop();
        // Os pedidos em voo têm este contexto: sem ele, as respostas não rodam.
        delete m_contexto;
        // A new object takes the place of the deleted one, so m_contexto stays a valid pointer for
        // any method called between closing and destruction.
        m_contexto = new QObject(this);
    });
    recarregar();
}

// --- Janela e abas -----------------------------------------------------------

void FichaDispositivo::montar()
{
    auto* caixa = new QVBoxLayout(this);
    caixa->setContentsMargins(14, 12, 14, 12);
    caixa->setSpacing(10);

    auto* cabecalho = new QHBoxLayout;
    auto* linhas = new QVBoxLayout;
    m_rotuloNome = new QLabel(m_no.nome, this);
    m_rotuloNome->setObjectName(QStringLiteral("rotuloNome"));
    // Plain text is forced because QLabel would otherwise detect markup by itself: a device named
    // "<b>x</b>" must show those characters, not a bold x.
    m_rotuloNome->setTextFormat(Qt::PlainText);
    QFont f = m_rotuloNome->font();
    f.setPixelSize(17);
    f.setWeight(QFont::DemiBold);
    m_rotuloNome->setFont(f);
    m_rotuloSubtitulo = new QLabel(AbaGeral::subtitulo(m_no.tipo, m_no.endereco), this);
    m_rotuloSubtitulo->setObjectName(QStringLiteral("rotuloSubtitulo"));
    m_rotuloSubtitulo->setTextFormat(Qt::PlainText);
    m_rotuloEstado = new QLabel(this);
    m_rotuloEstado->setObjectName(QStringLiteral("rotuloEstado"));
    m_rotuloEstado->setTextFormat(Qt::PlainText);
    m_rotuloEstado->setWordWrap(true);
    linhas->addWidget(m_rotuloNome);
    linhas->addWidget(m_rotuloSubtitulo);
    linhas->addWidget(m_rotuloEstado);
    // As linhas levam a largura toda: a de estado só quebra quando não cabe.
    cabecalho->addLayout(linhas, 1);
    cabecalho->addStretch(0);
    caixa->addLayout(cabecalho);

    // The combo and the button start as children of the dialog. They move to the history page
    // further down, when linhaPeriodo joins that page's grid.
    m_comboPeriodo = new QComboBox(this);
    m_comboPeriodo->setObjectName(QStringLiteral("comboPeriodo"));
    m_comboPeriodo->addItem(tr("última hora"), 1);
    m_comboPeriodo->addItem(tr("últimas 6 horas"), 6);
    m_comboPeriodo->addItem(tr("últimas 24 horas"), 24);
    // Set before the connect below, so that neither this nor the first addItem triggers
    // aoTrocarJanela. That would call recarregar while the button it disables does not exist yet.
    m_comboPeriodo->setCurrentIndex(HORAS_PADRAO_INDICE);
    connect(m_comboPeriodo, &QComboBox::currentIndexChanged, this, &FichaDispositivo::aoTrocarJanela);
    m_botaoAtualizar = new QPushButton(tr("Atualizar"), this);
    m_botaoAtualizar->setObjectName(QStringLiteral("botaoAtualizar"));
    connect(m_botaoAtualizar, &QPushButton::clicked, this, &FichaDispositivo::recarregar);

    m_abas = new QTabWidget(this);
    m_abas->setObjectName(QStringLiteral("abasFicha"));
    // Records the index addTab returned under the Aba key, so the rest of the code never depends
    // on the order of the tabs. Hiding a tab keeps the indexes valid; removing or moving one would
    // not.
    auto registrar = [this](Aba chave, QWidget* pagina, const QString& titulo) {
        m_abaPorChave.insert(int(chave), m_abas->addTab(pagina, titulo));
    };

    registrar(Aba::Geral, montarAbaGeral(), tr("Geral"));

    m_interfaces = new AbaInterfaces(m_abas);
    registrar(Aba::Interfaces, m_interfaces, tr("Interfaces"));

    m_painelIps.pagina = new QWidget(m_abas);
    montarPainelInventario(m_painelIps, QStringLiteral("ips"),
                           {tr("IP"), tr("Máscara"), tr("Placa de rede"), tr("Origem")}, tr("Filtrar IP ou placa…"));
    registrar(Aba::Ip, m_painelIps.pagina, tr("IP"));
    m_painelRotas.pagina = new QWidget(m_abas);
    montarPainelInventario(m_painelRotas, QStringLiteral("rotas"),
                           {tr("Destino"), tr("Gateway"), tr("Interface"), tr("Distância"), tr("Origem"), tr("Estado")},
                           tr("Filtrar destino, gateway ou interface…"));
    registrar(Aba::Rotas, m_painelRotas.pagina, tr("Rotas"));

    // WiFi: a linha do sinal, os chips do resumo e a lista dos clientes.
    m_painelWifi.pagina = new QWidget(m_abas);
    auto* caixaWifi = new QVBoxLayout(m_painelWifi.pagina);
    caixaWifi->setContentsMargins(0, 6, 0, 0);
    auto* linhaSinal = new QHBoxLayout;
    m_botaoSinal = new QPushButton(tr("🔄 Atualizar sinal"), m_painelWifi.pagina);
    m_botaoSinal->setObjectName(QStringLiteral("botaoSinal"));
    m_botaoSinal->setToolTip(tr("Pede a leitura do sinal agora — para alinhar antena sem esperar o ciclo do coletor."));
    connect(m_botaoSinal, &QPushButton::clicked, this, &FichaDispositivo::pedirAtualizacaoSinal);
    m_avisoSinal = new QLabel(m_painelWifi.pagina);
    m_avisoSinal->setObjectName(QStringLiteral("avisoSinal"));
    m_avisoSinal->setTextFormat(Qt::PlainText);
    linhaSinal->addWidget(m_botaoSinal);
    linhaSinal->addWidget(m_avisoSinal);
    linhaSinal->addStretch();
    caixaWifi->addLayout(linhaSinal);
    m_resumoWifi = new QWidget(m_painelWifi.pagina);
    m_resumoWifi->setObjectName(QStringLiteral("resumoWifi"));
    // Os chips correm em linhas: quantos forem, a ficha não alarga por eles.
    auto* linhaResumo = new LayoutFluxo(m_resumoWifi, ESPACO_CHIPS, ESPACO_CHIPS);
    linhaResumo->setContentsMargins(0, 0, 0, 0);
    m_resumoWifi->hide();
    caixaWifi->addWidget(m_resumoWifi);
    // This page already has its layout, with the signal row and the chips in it, whereas the IP
    // and route panels are handed over as bare pages.
    montarPainelInventario(m_painelWifi, QStringLiteral("wifi"),
                           {tr("Cliente"), tr("Rádio"), tr("Sinal"), tr("Remoto"), tr("SNR"),
                            tr("Aproveitamento (CCQ)"), tr("Passando agora (↓ / ↑)"), tr("Taxa negociada"),
                            tr("Passou (TX / RX)"), tr("Conectado")},
                           tr("Filtrar cliente, MAC ou rádio…"));
    // Dez colunas numa ficha de 880 px: elas repartem a largura e quebram em linhas.
    qobject_cast<TabelaAjustada*>(m_painelWifi.tabela)->repartirLargura();
    registrar(Aba::Wifi, m_painelWifi.pagina, tr("WiFi"));
    // Only the interval is set here. The timer starts when the server accepts a refresh in
    // pedirAtualizacaoSinal, and it stops in encerrarPedidoSinal or when the dialog closes.
    m_timerSinal.setInterval(MS_SINAL);
    connect(&m_timerSinal, &QTimer::timeout, this, &FichaDispositivo::aoTickSinal);
    // Hidden until an inventory reply brings tem_wifi as true; aoReceberInventario decides that
    // again on each reply.
    m_abas->setTabVisible(indiceDaAba(Aba::Wifi), false);

    // Histórico.
    auto* historico = new QWidget(m_abas);
    auto* grade = new QGridLayout(historico);
    grade->setSpacing(10);
    grade->setContentsMargins(4, 8, 4, 4);
    m_graficoCpu = new GraficoSerie(historico);
    m_graficoMemoria = new GraficoSerie(historico);
    m_graficoEntrada = new GraficoSerie(historico);
    m_graficoSaida = new GraficoSerie(historico);
    grade->addWidget(m_graficoCpu, 0, 0);
    grade->addWidget(m_graficoMemoria, 0, 1);
    grade->addWidget(m_graficoEntrada, 1, 0);
    grade->addWidget(m_graficoSaida, 1, 1);
    // O primeiro pedido das séries sai ao fim do construtor.
    for (GraficoSerie* g : {m_graficoCpu, m_graficoMemoria, m_graficoEntrada, m_graficoSaida})
        g->aviso()->carregando();
    auto* linhaPeriodo = new QHBoxLayout;
    linhaPeriodo->addWidget(new QLabel(tr("Período"), historico));
    linhaPeriodo->addWidget(m_comboPeriodo);
    linhaPeriodo->addWidget(m_botaoAtualizar);
    linhaPeriodo->addStretch();
    grade->addLayout(linhaPeriodo, 2, 0, 1, 2);
    registrar(Aba::Historico, historico, tr("Histórico"));

    m_painelIa = new PainelAgenteIA(m_api, m_codigo, m_no.nome, m_tema, m_abas);
    // m_rotuloEstado is shared: the assistant's notices, aplicarEstado and aoDuploCliqueConsumo
    // all write to it, and the last one to write wins.
    connect(m_painelIa, &PainelAgenteIA::aviso, this, [this](const QString& texto) { m_rotuloEstado->setText(texto); });
    registrar(Aba::Assistente, m_painelIa, tr("Assistente de IA"));

    m_memoriaIa = new AbaMemoriaIa(m_abas);
    connect(m_memoriaIa->botaoReconhecer, &QPushButton::clicked, this, &FichaDispositivo::reconhecer);
    registrar(Aba::MemoriaIa, m_memoriaIa, tr("Memória IA"));
    // The timer is not started here: carregarMemoriaIa and reconhecer start it when there is
    // something to follow.
    m_timerMemoriaIa.setInterval(MS_MEMORIA_IA);
    connect(&m_timerMemoriaIa, &QTimer::timeout, this, &FichaDispositivo::carregarMemoriaIa);

    auto* consumo = new QWidget(m_abas);
    auto* caixaConsumo = new QVBoxLayout(consumo);
    caixaConsumo->addWidget(new QLabel(tr("O histórico de consumo é por ENLACE. Duplo clique abre o gráfico."), consumo));
    m_tabelaConsumo = new QTableWidget(0, 4, consumo);
    m_tabelaConsumo->setObjectName(QStringLiteral("tabelaConsumo"));
    m_tabelaConsumo->setHorizontalHeaderLabels({tr("Enlace"), tr("Tipo"), tr("Interface"), tr("Descrição")});
    m_tabelaConsumo->verticalHeader()->hide();
    m_tabelaConsumo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabelaConsumo->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabelaConsumo->setAlternatingRowColors(true);
    m_tabelaConsumo->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(m_tabelaConsumo, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { aoDuploCliqueConsumo(linha); });
    caixaConsumo->addWidget(m_tabelaConsumo, 1);
    // Pedida ao abrir a aba; até lá ninguém a vê esperando.
    m_avisoConsumo = new AvisoDeCarga(m_tabelaConsumo, m_tema);
    m_avisoConsumo->carregando();
    registrar(Aba::Consumo, consumo, tr("Consumo"));

    // Connected once the tabs are registered, because adding the first tab to a QTabWidget already
    // emits currentChanged, and aoTrocarAba needs the filled map.
    connect(m_abas, &QTabWidget::currentChanged, this, &FichaDispositivo::aoTrocarAba);
    caixa->addWidget(m_abas, 1);
}

// Besides building the tab, this starts the live and clock timers, which run whichever tab is on
// view until the dialog finishes.
QWidget* FichaDispositivo::montarAbaGeral()
{
    m_geral = new AbaGeral(m_no, m_tema, m_podeEditar, m_abas);
    connect(m_geral->botaoSalvarIdent, &QPushButton::clicked, this, &FichaDispositivo::salvarIdentificacao);

    m_timerVivo.setInterval(MS_VIVO);
    connect(&m_timerVivo, &QTimer::timeout, this, &FichaDispositivo::aoTickVivo);
    m_timerVivo.start();
    m_timerRelogio.setInterval(MS_RELOGIO);
    connect(&m_timerRelogio, &QTimer::timeout, this, &FichaDispositivo::aoTickRelogio);
    m_timerRelogio.start();
    // Deferred to the event loop because this runs in the middle of montar, when m_interfaces is
    // still unset and carregarInterfaces would use it at once. With m_contexto as the context,
    // closing the dialog before the first turn of the loop cancels the loads.
    QTimer::singleShot(0, m_contexto, [this] {
        carregarIdentificacao();
        carregarVivo();
        carregarInventario();
    });
    return m_geral;
}

// chave is also the name of the panel's section in the inventory reply: aoReceberInventario looks
// up the same "ips", "rotas" and "wifi", so a rename has to reach both places.
void FichaDispositivo::montarPainelInventario(PainelInventario& painel, const QString& chave,
                                              const QList<QString>& colunas, const QString& placeholder)
{
    ListaInventario::montar(painel, this, chave, colunas, placeholder);
}

void FichaDispositivo::aoTrocarAba(int i)
{
    // Data is fetched again on each visit to a tab, not just the first. Geral has no branch
    // because the live timer feeds it, Histórico because recarregar does, and the assistant
    // because its panel holds its own m_api.
    auto eh = [this, i](Aba chave) { return i == indiceDaAba(chave); };
    if (eh(Aba::MemoriaIa))
        carregarMemoriaIa();
    else if (eh(Aba::Interfaces))
        carregarInterfaces();
    else if (eh(Aba::Consumo))
        carregarEnlacesConsumo();
    else if (eh(Aba::Ip) || eh(Aba::Rotas) || eh(Aba::Wifi))
        carregarInventario();
}

void FichaDispositivo::aoTickVivo()
{
    // This one call sends two requests, state and interfaces, so a tick costs three when an
    // inventory tab is on view.
    carregarVivo();
    const int atual = m_abas->currentIndex();
    const bool inventarioAVista =
        atual == indiceDaAba(Aba::Wifi) || atual == indiceDaAba(Aba::Ip) || atual == indiceDaAba(Aba::Rotas);
    // While m_timerSinal runs, aoTickSinal is already asking for the inventory at its own pace,
    // and asking here too would double those requests.
    if (!m_timerSinal.isActive() && inventarioAVista)
        carregarInventario();
}

void FichaDispositivo::aoTickRelogio()
{
    // Recomputes the age from the stored stamp without asking the server, so the label keeps
    // ageing even when replies stop coming. With an empty stamp there is nothing to count from and
    // the label is left alone.
    if (m_geral && m_geral->rotuloIdade && !m_atualizadoEm.isEmpty())
        m_geral->rotuloIdade->setText(tempoRelativo(m_atualizadoEm));
}

void FichaDispositivo::definirIntervalos(int vivoMs, int memoriaIaMs, int sinalMs)
{
    // A running timer starts counting again from zero with the new interval, while a stopped one
    // stays stopped. The clock timer is not covered.
    m_timerVivo.setInterval(vivoMs);
    m_timerMemoriaIa.setInterval(memoriaIaMs);
    m_timerSinal.setInterval(sinalMs);
}

FichaDispositivo::Aba FichaDispositivo::abaAtual() const
{
    // Reverse lookup from index to key. An index that was never registered, such as -1, falls back
    // to key 0 and so comes out as whichever Aba has that value.
    return Aba(m_abaPorChave.key(m_abas->currentIndex(), 0));
}

void FichaDispositivo::mostrarAba(Aba chave)
{
    // An index outside the tab widget is ignored. Asking for the tab that is already open loads
    // nothing, because currentChanged is emitted only on a real change.
    const int indice = indiceDaAba(chave);
    if (indice >= 0 && indice < m_abas->count())
        m_abas->setCurrentIndex(indice);
}

void FichaDispositivo::perguntarAIa(const QString& pedido)
{
    mostrarAba(Aba::Assistente);
    if (m_painelIa)
        m_painelIa->perguntar(pedido);
}

// --- Tema --------------------------------------------------------------------

void FichaDispositivo::definirTema(const Tema& t)
{
    // Stored for what is painted later: pintarGeral, pintarRotas, pintarWifi, aplicarEstado and
    // new consumption windows all read m_tema.
    m_tema = t;
    aplicarFolhas(t);
    m_geral->definirTema(t);
    if (m_painelIa)
        m_painelIa->definirTema(t);
}

void FichaDispositivo::aplicarFolhas(const Tema& t)
{
    // The sheet is set on the dialog and reaches its children by inheritance. Its # selectors
    // match object names, so a widget whose objectName changes silently loses its colour.
    const QString desabilitado = corDeTextoDesabilitado(t);
    QString folha = QStringLiteral("QDialog { background: %1; }QLabel { color: %2; }QComboBox, QPushButton { background: "
                                   "%3; color: %2; border: 1px solid %4;  border-radius: 6px; padding: 4px 10px; "
                                   "}QPushButton:hover { border-color: %5; }QPushButton:disabled { color: %6; }")
                        .arg(t.fundo.name(), t.texto.name(), t.cartao.name(), t.borda.name(), t.destaque.name(),
                             desabilitado);
    folha += QStringLiteral("QLabel#secao { color: %1; font-weight: 700; margin-top: 6px; }QLabel#suave, "
                            "QLabel#avisoSinal, QLabel#contagemInventario, QLabel#vazioInventario, "
                            "QLabel#rodapeInventario { color: %2; }")
                 .arg(t.texto.name(), t.textoSuave.name());
    setStyleSheet(folha);
    // A widget's own sheet wins over the one inherited from the dialog, whose general QLabel rule
    // would give the subtitle the normal text colour.
    m_rotuloSubtitulo->setStyleSheet(QStringLiteral("color: %1;").arg(t.textoSuave.name()));
    for (GraficoSerie* g : {m_graficoCpu, m_graficoMemoria, m_graficoEntrada, m_graficoSaida})
        g->definirTema(t);
    AvisoDeCarga::aplicarTema(this, t);
}

// --- Histórico ---------------------------------------------------------------

int FichaDispositivo::horasEscolhidas() const
{
    // Reads the hours stored with the item (1, 6 or 24), not its position or its translated label.
    return m_comboPeriodo->currentData().toInt();
}

void FichaDispositivo::aoTrocarJanela()
{
    recarregar();
}

void FichaDispositivo::recarregar()
{
    m_botaoAtualizar->setEnabled(false);
    m_botaoAtualizar->setText(tr("Atualizando…"));
    // The period travels with the request. If the user goes from 24 to 6 hours while waiting, two
    // requests are in flight: the 24 reply no longer matches horasEscolhidas() and is dropped, and
    // only the 6 reply draws the graphs and frees the button.
    const int horas = horasEscolhidas();
    // Pedido próprio, com resposta de erro: uma falha devolve o botão em vez
    // de deixá-lo preso em "Atualizando…".
    m_api->buscarApp(
        QStringLiteral("/metricas_series.php?dispositivo=%1&horas=%2").arg(m_codigo).arg(horas),
        [this, horas](const QJsonObject& r) { aoReceberSeries(lerSeries(r, m_codigo, horas)); },
        tr("carregar os gráficos"), m_contexto, [this, horas](const QString& e) {
            // A late error for a period no longer chosen must not free the button or mark the
            // graphs as failed, since the newer request is still on its way and will settle both.
            if (horas != horasEscolhidas())
                return;
            for (GraficoSerie* g : {m_graficoCpu, m_graficoMemoria, m_graficoEntrada, m_graficoSaida})
                g->aviso()->falhouSeEsperando(tr("Não foi possível carregar os gráficos: %1").arg(e));
            m_botaoAtualizar->setEnabled(true);
            m_botaoAtualizar->setText(tr("Atualizar"));
        });
}

void FichaDispositivo::aoReceberSeries(const SeriesDispositivo& s)
{
    // Leaves before touching the button, so a stale reply does not show "Atualizar" while the
    // current request is pending.
    if (s.dispositivo != m_codigo || s.horas != horasEscolhidas())
        return;
    m_botaoAtualizar->setEnabled(true);
    m_botaoAtualizar->setText(tr("Atualizar"));
    m_graficoCpu->definirSerie(s.cpu, tr("CPU"), GraficoSerie::Percentual, COR_CPU);
    m_graficoMemoria->definirSerie(s.memoria, tr("Memória"), GraficoSerie::Percentual, COR_MEMORIA);
    m_graficoEntrada->definirSerie(s.trafegoEntrada, tr("Tráfego de entrada (RX)"), GraficoSerie::BitsPorSegundo,
                                   COR_ENTRADA);
    m_graficoSaida->definirSerie(s.trafegoSaida, tr("Tráfego de saída (TX)"), GraficoSerie::BitsPorSegundo, COR_SAIDA);
}

// --- Identificação -----------------------------------------------------------

void FichaDispositivo::carregarIdentificacao()
{
    // A successful read is what unlocks saving: it raises m_identificacaoCarregada, which
    // salvarIdentificacao demands. Without that rule, fields that were never filled could
    // overwrite the stored name and address.
    m_api->buscarApp(
        QStringLiteral("/dispositivo_cadastro.php?codigo=%1").arg(m_codigo),
        [this](const QJsonObject& r) {
            const QJsonObject d = r.value(QStringLiteral("dispositivo")).toObject();
            m_geral->editNome->setText(d.value(QStringLiteral("nome")).toString());
            m_geral->editEndereco->setText(d.value(QStringLiteral("endereco")).toString());
            m_identificacaoCarregada = true;
            // Editing needs both the session's permission and the server's answer for this device.
            // A reply without pode_editar reads as false and locks the fields.
            const bool editavel = m_podeEditar && r.value(QStringLiteral("pode_editar")).toBool();
            m_geral->editNome->setEnabled(editavel);
            m_geral->editEndereco->setEnabled(editavel);
            m_geral->botaoSalvarIdent->setVisible(editavel);
            m_geral->botaoSalvarIdent->setEnabled(editavel);
            m_geral->avisoIdent->clear();
        },
        tr("ler o cadastro do dispositivo"), m_contexto,
        [this](const QString& e) {
            m_geral->avisoIdent->setText(
                tr("Não consegui ler o cadastro (%1) — a identificação fica travada.").arg(e));
        });
}

void FichaDispositivo::salvarIdentificacao()
{
    if (!m_identificacaoCarregada || !m_podeEditar)
        return;
    m_geral->botaoSalvarIdent->setEnabled(false);
    m_geral->avisoIdent->setText(tr("Salvando…"));
    // Both texts are captured by value, so whatever is typed while the save is in flight is not
    // mistaken for what was saved.
    const QString nome = m_geral->editNome->text().trimmed();
    const QString endereco = m_geral->editEndereco->text().trimmed();
    m_api->enviarApp(
        QStringLiteral("/dispositivo_basico_salvar.php"),
        QJsonObject{{QStringLiteral("codigo"), m_codigo}, {QStringLiteral("nome"), nome},
                    {QStringLiteral("endereco"), endereco}},
        [this, nome, endereco](const QJsonObject& r) {
            // The values in the reply win over the ones sent. If " Torre 1 " is typed, "Torre 1"
            // is sent, and it becomes the local name only when the reply has no string under nome.
            // An empty string in the reply is still a string and is accepted.
            const QJsonValue n = r.value(QStringLiteral("nome"));
            const QJsonValue e = r.value(QStringLiteral("endereco"));
            m_no.nome = n.isString() ? n.toString() : nome;
            m_no.endereco = e.isString() ? e.toString() : endereco;
            setWindowTitle(m_no.nome);
            // The subtitle, which holds the address, is not touched here: pintarGeral rewrites it
            // when the next live reply brings the cadastro.
            m_rotuloNome->setText(m_no.nome);
            m_geral->avisoIdent->setText(tr("Salvo."));
            m_geral->botaoSalvarIdent->setEnabled(true);
            emit precisaRecarregarMapa();
        },
        tr("salvar a identificação"), m_contexto,
        [this](const QString& e) {
            m_geral->avisoIdent->setText(e);
            m_geral->botaoSalvarIdent->setEnabled(true);
        });
}

// --- Memória IA --------------------------------------------------------------

void FichaDispositivo::carregarMemoriaIa()
{
    // Serves both the opening of the tab and the timer ticks, and each reply decides whether
    // polling goes on. m_reconhecimentoDesde is zero when no request made in this dialog is being
    // followed.
    m_api->buscarApp(
        QStringLiteral("/dispositivo.php?codigo=%1").arg(m_codigo),
        [this](const QJsonObject& r) {
            // Applied first, so that the queue text and the disabled button further down have the
            // last word while a request waits.
            const AbaMemoriaIa::Situacao situacao = m_memoriaIa->aplicar(r, m_podeEditar);
            const bool rodando = situacao.rodando;
            const QJsonObject d = r.value(QStringLiteral("dispositivo")).toObject();
            if (m_reconhecimentoDesde != 0) {
                // Um pedido na fila ainda não aparece como "EM_ANDAMENTO", e o
                // servidor recusa outro enquanto ele espera. Acaba quando o
                // servidor volta a aceitar um pedido (mesmo que o resumo seja o
                // de antes), quando rodou e parou, quando o resultado mudou, ou
                // no limite.
                auto mudou = [&d, this](const char* chave) {
                    // Compares with the record kept when the request was accepted. A key missing
                    // on both sides counts as equal, so its absence does not end the wait.
                    return d.value(QLatin1String(chave)) != m_memoriaAntesDoPedido.value(QLatin1String(chave));
                };
                // A typical run: the first reply finds the request queued (not running, refused,
                // nothing changed) and keeps waiting; the second finds it running and raises the
                // flag; the third finds it stopped with the flag raised and ends the wait. A run
                // too short to be caught between two polls ends through one of the other
                // conditions.
                if (rodando)
                    m_reconhecimentoVistoRodando = true;
                else if (!situacao.recusado || m_reconhecimentoVistoRodando || mudou("memoria_ia")
                         || mudou("reconhecimento_erro")
                         || agoraMs() - m_reconhecimentoDesde > MS_RECONHECIMENTO_LIMITE)
                    m_reconhecimentoDesde = 0;
                // Tested again because the block above may have just ended the wait; in that case
                // what aplicar painted must stay.
                if (m_reconhecimentoDesde != 0 && !rodando) {
                    m_memoriaIa->rotuloMemoriaIa->setText(
                        tr("Na fila. O daemon vai conectar no equipamento e escrever o resumo — esta aba atualiza "
                           "sozinha."));
                    m_memoriaIa->botaoReconhecer->setEnabled(false);
                }
            }
            // Kept as the latest known record, which reconhecer copies as its point of comparison.
            m_ultimaMemoria = d;
            // rodando alone is enough to poll, so a recognition that was already running when the
            // tab opened is followed too. The isActive tests matter because start() on a running
            // timer would set its count back to zero.
            const bool continuar = rodando || m_reconhecimentoDesde != 0;
            if (continuar && !m_timerMemoriaIa.isActive())
                m_timerMemoriaIa.start();
            else if (!continuar && m_timerMemoriaIa.isActive())
                m_timerMemoriaIa.stop();
        },
        tr("carregar a memória IA"), m_contexto, [this](const QString& e) {
            m_memoriaIa->falhouSeEsperando(tr("Não foi possível carregar a memória IA: %1").arg(e));
        });
}

void FichaDispositivo::reconhecer()
{
    // Disabled before sending, so a second click cannot queue another request. An error gives it
    // back here; after success its state is left to the replies of carregarMemoriaIa.
    m_memoriaIa->botaoReconhecer->setEnabled(false);
    m_api->enviarApp(
        QStringLiteral("/reconhecer.php"), QJsonObject{{QStringLiteral("codigo"), m_codigo}},
        [this](const QJsonObject&) {
            // Counted from acceptance and not from the click, so a slow reply does not eat into
            // MS_RECONHECIMENTO_LIMITE.
            m_reconhecimentoDesde = agoraMs();
            // A flag left raised by an earlier run would end this wait at the first reply that
            // still finds the request queued.
            m_reconhecimentoVistoRodando = false;
            m_memoriaAntesDoPedido = m_ultimaMemoria;
            m_memoriaIa->rotuloMemoriaIa->setText(
                tr("Na fila. O daemon vai conectar no equipamento e escrever o resumo — esta aba atualiza sozinha."));
            // On a timer that is already running this restarts the count, so the next poll comes a
            // full interval after acceptance.
            m_timerMemoriaIa.start();
        },
        tr("enfileirar o reconhecimento"), m_contexto,
        [this](const QString& e) {
            m_memoriaIa->botaoReconhecer->setEnabled(true);
            m_memoriaIa->rotuloMemoriaIa->setText(tr("Não consegui enfileirar: %1").arg(e));
        });
}

// --- Estado ao vivo e interfaces ----------------------------------------------

QString FichaDispositivo::tempoRelativo(const QString& atualizado)
{
    return textoIdadeAmostra(atualizado, QDateTime::currentDateTimeUtc());
}

void FichaDispositivo::carregarVivo()
{
    // The two requests are independent and may be answered in either order. No error handler is
    // passed for the state, so a failure repaints nothing here: the last values stay and the age
    // label keeps growing.
    m_api->buscarApp(
        QStringLiteral("/estado_ao_vivo.php?dispositivo=%1").arg(m_codigo),
        [this](const QJsonObject& r) {
            pintarGeral(r.value(QStringLiteral("estado")).toObject(), r.value(QStringLiteral("series")).toObject(),
                        r.value(QStringLiteral("cadastro")).toObject());
        },
        tr("carregar o estado do dispositivo"), m_contexto);
    carregarInterfaces();
}

void FichaDispositivo::pintarGeral(const QJsonObject& estado, const QJsonObject& series, const QJsonObject& cadastro)
{
    // What pintar returns is the stamp that aoTickRelogio turns into an age between replies.
    m_atualizadoEm = m_geral->pintar(estado, series, cadastro, m_tema);
    // A reply without cadastro yields an empty object, and the current subtitle is then kept
    // instead of being blanked.
    if (!cadastro.isEmpty())
        m_rotuloSubtitulo->setText(AbaGeral::subtitulo(cadastro.value(QStringLiteral("tipo")).toString(),
                                                       cadastro.value(QStringLiteral("endereco")).toString()));
}

void FichaDispositivo::aplicarEstado(const Estado& estado)
{
    m_rotuloEstado->setText(linhaDeEstado(estado));
    // The function captures the role and not a colour, so the same function gives the right colour
    // for whichever theme it is called with.
    TemaAtual::estilizar(m_rotuloEstado, m_tema, [papel = papelDaLinhaDeEstado(estado)](const Tema& t) {
        return QStringLiteral("color: %1; font-weight: 600;").arg(t.cor(papel).name());
    });
}

void FichaDispositivo::carregarInterfaces()
{
    // Called on each live tick and when the tab opens, so two requests may overlap; the reply that
    // arrives last is the one left on view.
    m_api->buscarApp(
        QStringLiteral("/interfaces_ao_vivo.php?dispositivo=%1").arg(m_codigo),
        [this](const QJsonObject& r) { pintarInterfaces(r.value(QStringLiteral("interfaces")).toArray()); },
        tr("carregar as interfaces"), m_contexto, m_interfaces->aviso()->aoFalhar(tr("carregar as interfaces")));
}

void FichaDispositivo::pintarInterfaces(const QJsonArray& interfaces)
{
    m_interfaces->pintar(interfaces);
}

// --- Inventário --------------------------------------------------------------

void FichaDispositivo::carregarInventario()
{
    // The sending time goes along with the request, so that acompanharPedidoSinal can tell a reply
    // asked for before the refresh was accepted from one asked for after.
    const qint64 pedidoEm = agoraMs();
    m_api->buscarApp(
        QStringLiteral("/inventario_ao_vivo.php?dispositivo=%1").arg(m_codigo),
        [this, pedidoEm](const QJsonObject& r) { aoReceberInventario(r, pedidoEm); }, tr("carregar o inventário"),
        m_contexto, [this](const QString& e) {
            for (PainelInventario* p : {&m_painelIps, &m_painelRotas, &m_painelWifi})
                p->aviso->falhouSeEsperando(tr("Não foi possível carregar o inventário: %1").arg(e));
        });
}

void FichaDispositivo::aoReceberInventario(const QJsonObject& r, qint64 pedidoEm)
{
    // A section is repainted only when its content changed since the last reply, which spares
    // rebuilding tables on polls that bring nothing new.
    if (secaoMudou(QStringLiteral("ips"), r.value(QStringLiteral("ips"))))
        pintarIps(r);
    if (secaoMudou(QStringLiteral("rotas"), r.value(QStringLiteral("rotas"))))
        pintarRotas(r);
    if (secaoMudou(QStringLiteral("wifi"), r.value(QStringLiteral("wifi"))))
        pintarWifi(r);
    const int wifi = indiceDaAba(Aba::Wifi);
    if (wifi >= 0)
        m_abas->setTabVisible(wifi, r.value(QStringLiteral("tem_wifi")).toBool());
    atualizarRodapesInventario(r);
    // Called after the painting, so the rows are already the new ones when the label says the
    // signal was updated.
    acompanharPedidoSinal(r, pedidoEm);
}

bool FichaDispositivo::secaoMudou(const QString& chave, const QJsonValue& valor)
{
    // Answering also stores the new text, so ask only once per section and reply: a second call
    // would say nothing changed. QJsonObject keeps its keys sorted, so the order the server writes
    // them in makes no difference, while the order of the array items does.
    const QByteArray json = QJsonDocument(valor.toArray()).toJson(QJsonDocument::Compact);
    const auto it = m_ultimoJsonSecao.constFind(chave);
    // A section never seen differs from one seen empty. The first reply with no rows gives "[]",
    // finds no entry and returns true, so the panel is painted once even without data.
    if (it != m_ultimoJsonSecao.cend() && *it == json)
        return false;
    m_ultimoJsonSecao.insert(chave, json);
    return true;
}

void FichaDispositivo::atualizarRodapesInventario(const QJsonObject& r)
{
    // Footers are checked on each reply, even when the rows are unchanged, because their text is
    // built from the whole reply and secaoMudou looks only at the section's array.
    for (PainelInventario* p : {&m_painelIps, &m_painelRotas, &m_painelWifi}) {
        const QString texto = PintorInventario::textoRodape(r, p->chave);
        if (p->rodape->text() != texto)
            p->rodape->setText(texto);
    }
}

void FichaDispositivo::pintarIps(const QJsonObject& r)
{
    PintorInventario::pintarIps(m_painelIps, r.value(QStringLiteral("ips")).toArray());
}

void FichaDispositivo::pintarRotas(const QJsonObject& r)
{
    PintorInventario::pintarRotas(m_painelRotas, r.value(QStringLiteral("rotas")).toArray(), m_tema);
}

void FichaDispositivo::pintarWifi(const QJsonObject& r)
{
    PintorInventario::pintarWifi(m_painelWifi, m_resumoWifi, r.value(QStringLiteral("wifi")).toArray(), m_tema);
}

// --- Atualização do sinal ----------------------------------------------------

void FichaDispositivo::pedirAtualizacaoSinal()
{
    // A refresh goes through two phases. While asking, the button is disabled and m_sinalPedidoEm
    // is zero; once accepted, m_sinalPedidoEm holds the time and m_timerSinal polls the inventory.
    // encerrarPedidoSinal closes the second phase.
    m_botaoSinal->setEnabled(false);
    m_avisoSinalRetido = false;
    m_avisoSinal->setText(tr("pedindo…"));
    m_api->enviarApp(
        QStringLiteral("/inventario_forcar.php"), QJsonObject{{QStringLiteral("dispositivo"), m_codigo}},
        [this](const QJsonObject&) {
            // Set before carregarInventario is called below: that query then carries an equal or
            // later time, and its reply already counts for this refresh.
            m_sinalPedidoEm = agoraMs();
            m_avisoSinal->setText(tr("atualizando…"));
            m_timerSinal.start();
            carregarInventario();
        },
        tr("pedir a atualização do sinal"), m_contexto,
        [this](const QString& e) {
            // An empty error and the two known codes become readable messages; other text is shown
            // as it came.
            QString texto = e;
            if (e.isEmpty())
                texto = tr("Não foi possível pedir agora.");
            else if (e == QLatin1String("nao_encontrado"))
                texto = tr("Este dispositivo não existe mais no servidor.");
            else if (e == QLatin1String("sem_permissao"))
                texto = tr("Seu perfil não pode pedir esta atualização.");
            m_avisoSinal->setText(texto);
            m_botaoSinal->setEnabled(true);
        });
    // The number identifies this attempt for the timer below. Say click 1 gets n = 1 and fails
    // quickly, and click 2 raises the counter to 2: when the first timer fires, 1 differs from 2
    // and it leaves the second attempt alone.
    const int n = ++m_pedidosSinal;
    QTimer::singleShot(int(MS_SINAL_LIMITE), Qt::CoarseTimer, m_contexto, [this, n] {
        // Acts only when the request got no answer at all, since acceptance sets m_sinalPedidoEm
        // and an error enables the button. After acceptance the limit is watched by aoTickSinal.
        if (n == m_pedidosSinal && m_sinalPedidoEm == 0 && !m_botaoSinal->isEnabled()) {
            m_avisoSinal->setText(tr("sem resposta do servidor — tente de novo."));
            m_botaoSinal->setEnabled(true);
        }
    });
}

void FichaDispositivo::encerrarPedidoSinal(const QString& texto, bool reter)
{
    // Stopping the timer and zeroing the time go together: the first hands inventory polling back
    // to aoTickVivo, the second makes later replies follow the ordinary path in
    // acompanharPedidoSinal. reter is for failures, whose message must outlive replies that still
    // report the refresh as pending.
    m_avisoSinal->setText(texto);
    m_timerSinal.stop();
    m_sinalPedidoEm = 0;
    m_botaoSinal->setEnabled(true);
    if (reter)
        m_avisoSinalRetido = true;
}

void FichaDispositivo::aoTickSinal()
{
    // Covers the case where inventory replies stop arriving. When they do arrive but still say
    // pending, acompanharPedidoSinal gives up by its own limit, MS_SINAL_PENDENTE.
    if (m_sinalPedidoEm != 0 && agoraMs() - m_sinalPedidoEm > MS_SINAL_LIMITE) {
        encerrarPedidoSinal(tr("sem resposta do servidor — tente de novo."), true);
        return;
    }
    carregarInventario();
}

void FichaDispositivo::acompanharPedidoSinal(const QJsonObject& r, qint64 pedidoEm)
{
    // With a refresh of this dialog under way, the pending flag and the elapsed time decide the
    // outcome. Otherwise the label just mirrors what the server reports, even for a refresh this
    // dialog did not ask for.
    const bool pendente = r.value(QStringLiteral("forcado_pendente")).toBool();
    const QString erro = r.value(QStringLiteral("erro_coleta")).toString();
    // Kept in one variable because the end of this method compares it with the label to recognise
    // its own text.
    const QString espera = tr("atualização pedida, aguardando o equipamento…");

    if (m_sinalPedidoEm != 0) {
        // A reply asked for earlier describes the state before the refresh, and its missing
        // pending flag would pass for success. With acceptance at 5000, a query sent at 4800 is
        // ignored and one sent at 5000 counts.
        if (pedidoEm < m_sinalPedidoEm)
            return;
        if (!pendente) {
            encerrarPedidoSinal(tr("sinal atualizado agora."), false);
        } else if (agoraMs() - m_sinalPedidoEm > MS_SINAL_PENDENTE) {
            encerrarPedidoSinal(erro.isEmpty() ? tr("o equipamento não respondeu — o coletor tenta de novo.")
                                               : tr("não foi possível ler o equipamento — %1").arg(erro),
                                true);
        }
        return;
    }
    // After a failure the message holds for as long as the server still reports the refresh as
    // pending. The first reply without the flag lifts the hold, and the text then stays until
    // something else replaces it.
    if (m_avisoSinalRetido) {
        if (pendente)
            return;
        m_avisoSinalRetido = false;
    }
    // A collection error takes precedence over the waiting text when a reply brings both.
    if (!erro.isEmpty()) {
        m_avisoSinal->setText(erro);
        m_ultimoErroSinal = erro;
    } else if (pendente) {
        m_avisoSinal->setText(espera);
    } else {
        const QString atual = m_avisoSinal->text();
        // Clears only what this method wrote, the waiting text or the last error. A message such
        // as "sinal atualizado agora." matches neither and stays on view.
        if (atual == espera || (!m_ultimoErroSinal.isEmpty() && atual == m_ultimoErroSinal)) {
            m_avisoSinal->clear();
            m_ultimoErroSinal.clear();
        }
    }
}

// --- Consumo -----------------------------------------------------------------

void FichaDispositivo::carregarEnlacesConsumo()
{
    m_api->buscarApp(
        QStringLiteral("/enlaces_dispositivo.php?dispositivo=%1").arg(m_codigo),
        [this](const QJsonObject& r) {
            // Emptied only when the reply arrives, so the previous rows remain on view during the
            // request and after a failure.
            m_tabelaConsumo->setRowCount(0);
            for (const QJsonValue& v : r.value(QStringLiteral("enlaces")).toArray()) {
                const QJsonObject e = v.toObject();
                const int linha = m_tabelaConsumo->rowCount();
                m_tabelaConsumo->insertRow(linha);
                auto* nome = new QTableWidgetItem(QStringLiteral("%1 ⇆ %2").arg(
                    e.value(QStringLiteral("origem")).toString(), e.value(QStringLiteral("destino")).toString()));
                // The link's code rides hidden in the first column, where aoDuploCliqueConsumo
                // picks it up.
                nome->setData(Qt::UserRole, e.value(QStringLiteral("codigo")).toInt());
                m_tabelaConsumo->setItem(linha, 0, nome);
                m_tabelaConsumo->setItem(linha, 1, new QTableWidgetItem(e.value(QStringLiteral("tipo_rotulo")).toString()));
                m_tabelaConsumo->setItem(linha, 2, new QTableWidgetItem(e.value(QStringLiteral("interface")).toString()));
                m_tabelaConsumo->setItem(linha, 3, new QTableWidgetItem(e.value(QStringLiteral("descricao")).toString()));
            }
            if (m_tabelaConsumo->rowCount() == 0)
                m_avisoConsumo->vazio(tr("Nenhum enlace ligado a este dispositivo."));
            else
                m_avisoConsumo->pronto();
        },
        tr("carregar os enlaces do dispositivo"), m_contexto, m_avisoConsumo->aoFalhar(tr("carregar os enlaces")));
}

void FichaDispositivo::aoDuploCliqueConsumo(int linha)
{
    // The link is rebuilt from the row's cells, so columns 0 and 2 must keep holding the name with
    // its code and the interface.
    const QTableWidgetItem* nome = m_tabelaConsumo->item(linha, 0);
    if (!nome)
        return;
    const QTableWidgetItem* interface = m_tabelaConsumo->item(linha, 2);
    // An interface made only of spaces counts as none, and no window is opened for it.
    if (!interface || interface->text().trimmed().isEmpty()) {
        m_rotuloEstado->setText(tr("Este enlace não tem interface monitorada — não há consumo para mostrar. Escolha a "
                                   "interface em Propriedades do enlace, no mapa."));
        return;
    }
    Enlace enlace;
    // Only these three fields are filled in; the rest of the Enlace keeps its defaults, so
    // JanelaConsumo must not count on them.
    enlace.codigo = nome->data(Qt::UserRole).toInt();
    enlace.monitorar = true;
    enlace.if_nome = interface->text();
    // The dialog is the parent, so a consumption window still open is destroyed together with it.
    auto* janela = new JanelaConsumo(m_api, enlace, nome->text(), m_tema, this);
    // A janela principal não conhece esta janela: a troca de tema chega por aqui.
    connect(TemaAtual::instancia(), &TemaAtual::trocou, janela, &JanelaConsumo::definirTema);
    janela->show();
}

}
