/*
 * Builds the toolbar above the map, which stands between the user and the map view: clicks go
 * straight to the view or leave as signals, and state that changes elsewhere comes back through
 * the marking methods. The constructor creates the widgets in display order; preencherRedes and
 * pintarStatus then fill the network selector, and adaptarParaVista decides which edit buttons the
 * current view and the user's permissions allow. Updates coming from outside block a widget's
 * signals while changing it, so that showing a state is not mistaken for a user's request. The
 * network code stored as item data, not the text or position, identifies an entry of the selector.
 */
#include "janela/barramapa.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include "mapa/estadorede.h"
#include "nucleo/clienteapi.h"
#include "nucleo/layoutfluxo.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

// As cores fixas dos pontos e da legenda (não seguem o tema).
const char* const COR_ONLINE = "#16a34a";
const char* const COR_OFFLINE = "#dc2626";
const char* const COR_SEM_DADO = "#6b7280";

}

// Draws a small globe: a circle, a narrow ellipse as meridian and a horizontal line as equator.
// The circle starts 1 px in from the edge, so the 1.2 px pen, which reaches 0.6 px outwards, stays
// inside the 12 px pixmap.
QPixmap iconeTodasAsRedes()
{
    QPixmap px(12, 12);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(QStringLiteral("#3b82f6")), 1.2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1, 1, 10, 10));
    p.drawEllipse(QRectF(3.5, 1, 5, 10));
    p.drawLine(QPointF(1, 6), QPointF(11, 6));
    return px;
}

// Only the offline and online values have a colour of their own; any other text, including an
// empty one, gives the grey "no data" dot.
QPixmap pontoDeStatus(const QString& status)
{
    QPixmap px(12, 12);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const char* cor = status == STATUS_OFFLINE ? COR_OFFLINE : status == STATUS_ONLINE ? COR_ONLINE : COR_SEM_DADO;
    p.setBrush(QColor(QLatin1String(cor)));
    p.drawEllipse(QRectF(1, 1, 10, 10));
    return px;
}

// With a single arg(), both %1 marks take the colour, so border and background match. The colour
// is also kept as a dynamic property, readable without parsing the style sheet.
QLabel* chipDaLegenda(const QString& texto, const QString& cor, QWidget* pai)
{
    auto* chip = new QLabel(texto, pai);
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: #ffffff; border: 1px solid %1; "
                                       "border-radius: 9px;  padding: 1px 8px; font-weight: 600; }")
                            .arg(cor));
    chip->setProperty("zarn_cor", cor);
    return chip;
}

// Both pointers must be valid here already: the build steps read the view's minimap and move state
// and the session's permissions. The order of the calls is the order in which the widgets enter
// the layout.
BarraMapa::BarraMapa(ClienteApi* api, TelaMapa* tela, QWidget* pai)
    : QWidget(pai), m_api(api), m_tela(tela)
{
    // Pinta o fundo da folha de estilo como um QWidget simples pintaria.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* fluxo = new LayoutFluxo(this, 6, 4);
    fluxo->setContentsMargins(6, 4, 6, 4);
    montarSeletor(fluxo);
    montarBotoesDaVista(fluxo);
    montarModos(fluxo);
    montarConfiguracoes(fluxo);
    fluxo->adicionarEspaco(14);
    montarLegenda(fluxo);
}

void BarraMapa::montarSeletor(LayoutFluxo* fluxo)
{
    auto* grupoRede = new QWidget(this);
    auto* caixaRede = new QHBoxLayout(grupoRede);
    caixaRede->setContentsMargins(0, 0, 0, 0);
    caixaRede->setSpacing(6);
    caixaRede->addWidget(new QLabel(tr("Rede:"), grupoRede));
    m_comboRedes = new QComboBox(grupoRede);
    m_comboRedes->addItem(QIcon(iconeTodasAsRedes()), tr("Todas as redes"), TelaMapa::VISTA_REDES);
    // O nome inteiro da rede e a contagem cabem sem cortar.
    m_comboRedes->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    caixaRede->addWidget(m_comboRedes);
    fluxo->addWidget(grupoRede);
    // Connected after the first item is added: that insertion moves the index from -1 to 0 and
    // would otherwise emit redeTrocada during construction.
    connect(m_comboRedes, &QComboBox::currentIndexChanged, this, [this](int) { emit redeTrocada(); });
}

namespace {

// Parents the button to the bar, which owns it and lets uniformizarBotoes find it through
// findChildren. An empty hint sets no tooltip.
QPushButton* botao(QWidget* barra, const QString& texto, const QString& dica)
{
    auto* b = new QPushButton(texto, barra);
    if (!dica.isEmpty())
        b->setToolTip(dica);
    return b;
}

}

void BarraMapa::montarBotoesDaVista(LayoutFluxo* fluxo)
{
    // Um toque no + ou no − muda o zoom nesta razão.
    constexpr double PASSO_ZOOM = 1.2;
    QPushButton* mais = botao(this, tr("+"), tr("Aproximar"));
    mais->setMinimumWidth(40);
    connect(mais, &QPushButton::clicked, this, [this] { m_tela->aproximar(PASSO_ZOOM); });
    fluxo->addWidget(mais);
    QPushButton* menos = botao(this, QStringLiteral("\u2212"), tr("Afastar"));
    menos->setMinimumWidth(40);
    // The inverse factor, 1 / 1.2 or about 0.83, so one click here is the counterpart of one click
    // on the plus button.
    connect(menos, &QPushButton::clicked, this, [this] { m_tela->aproximar(1 / PASSO_ZOOM); });
    fluxo->addWidget(menos);
    QPushButton* reajustar = botao(this, tr("Reajustar"), tr("Enquadra tudo na tela e esquece o zoom guardado desta rede."));
    connect(reajustar, &QPushButton::clicked, this, [this] { m_tela->reajustar(); });
    fluxo->addWidget(reajustar);

    QPushButton* telaCheia = botao(this, tr("Tela cheia"), tr("Só o mapa no monitor inteiro (Esc ou o próprio botão volta)."));
    telaCheia->setCheckable(true);
    // The bar does not change the window itself; it only forwards the request. The actual state
    // comes back through marcarTelaCheia.
    connect(telaCheia, &QPushButton::toggled, this, &BarraMapa::telaCheiaPedida);
    m_botaoTelaCheia = telaCheia;
    fluxo->addWidget(telaCheia);

    QPushButton* minimapa = botao(this, tr("Minimapa"),
                                  tr("Mostra/esconde o minimapa (a janelinha do canto).\nClique ou arraste dentro dele para mover a visão; arraste pela barra de título para colocá-lo onde quiser (duplo-clique na barra volta ao canto)."));
    minimapa->setCheckable(true);
    // Set before the connection below, so copying the view's initial state does not send it back
    // to the view.
    minimapa->setChecked(m_tela->minimapaVisivel());
    connect(minimapa, &QPushButton::toggled, this, [this](bool v) { m_tela->definirMinimapaVisivel(v); });
    // The reverse path, for when the minimap is shown or hidden by other means. Signals are
    // blocked because toggled would call definirMinimapaVisivel again. With the button as context
    // object, the connection ends when the button is destroyed, so the captured pointer is not
    // used after that.
    connect(m_tela, &TelaMapa::minimapaMudou, minimapa, [minimapa](bool visivel) {
        if (minimapa->isChecked() != visivel) {
            const bool antes = minimapa->blockSignals(true);
            minimapa->setChecked(visivel);
            minimapa->blockSignals(antes);
        }
    });
    fluxo->addWidget(minimapa);

    QPushButton* mover = botao(this, tr("✋ Mover"),
                               tr("Ligado: arrastar o fundo move o mapa.\nDesligado (padrão): arrastar o fundo SELECIONA vários itens.\nSempre movem o mapa: botão do meio do mouse ou ESPAÇO + arrastar."));
    mover->setCheckable(true);
    mover->setChecked(m_tela->modoMover());
    connect(mover, &QPushButton::toggled, this, [this](bool ligado) {
        // The view changes first, so directly connected receivers of modoMoverMudou already find
        // it in the new mode.
        m_tela->definirModoMover(ligado);
        emit modoMoverMudou(ligado);
    });
    fluxo->addWidget(mover);
}

void BarraMapa::montarModos(LayoutFluxo* fluxo)
{
    m_separadorModos = new QFrame(this);
    m_separadorModos->setFrameShape(QFrame::VLine);
    m_separadorModos->setFrameShadow(QFrame::Sunken);
    fluxo->addWidget(m_separadorModos);

    // Creates a checkable button tied to one edit mode. The outer lambda may capture by reference
    // because it is used only inside this method; the click handler outlives it and therefore
    // copies modo.
    auto botaoModo = [&](const QString& texto, const QString& dica, TelaMapa::ModoEdicao modo) {
        QPushButton* b = botao(this, texto, dica);
        b->setCheckable(true);
        connect(b, &QPushButton::toggled, this, [this, modo](bool ligado) {
            if (ligado)
                m_tela->definirModoEdicao(modo, QString());
            else if (m_tela->modoEdicao() == modo)
                m_tela->definirModoEdicao(TelaMapa::Navegar, QString());
        });
        fluxo->addWidget(b);
        return b;
    };
    m_botaoDispositivo = botaoModo(tr("Dispositivo"),
                                   tr("Cadastrar um dispositivo no mapa: clique aqui e depois no LUGAR do mapa onde ele deve nascer (Esc cancela)."),
                                   TelaMapa::InserirDispositivo);
    m_botaoObjeto = botaoModo(tr("Objeto"),
                              tr("Adicionar um objeto estático (só liga links, não monitora): clique aqui e depois no LUGAR do mapa (Esc cancela)."),
                              TelaMapa::InserirObjeto);
    // Ligar and Excluir start without a tooltip because theirs depends on the view;
    // adaptarParaVista supplies it.
    m_botaoLigar = botaoModo(tr("Ligar"), QString(), TelaMapa::Ligar);
    m_botaoExcluir = botaoModo(tr("Excluir"), QString(), TelaMapa::Excluir);
    m_botaoExcluir->setObjectName(QStringLiteral("perigo"));
}

// Permissions are read once, while the bar is being built, so a later change in them does not
// alter this menu.
void BarraMapa::montarConfiguracoes(LayoutFluxo* fluxo)
{
    const Sessao& s = m_api->sessao();
    const bool editaMapa = s.pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    const bool vConfig = s.pode(QStringLiteral("configuracoes"), QStringLiteral("ver"));
    const bool vUsuarios = s.pode(QStringLiteral("usuarios"), QStringLiteral("ver"));
    const bool vWhats = s.pode(QStringLiteral("whatsapp"), QStringLiteral("ver"));
    const bool vEmails = s.pode(QStringLiteral("emails"), QStringLiteral("ver"));
    // Without any of the five permissions the button is not created at all, rather than shown with
    // an empty menu.
    if (!(editaMapa || vConfig || vUsuarios || vWhats || vEmails))
        return;
    QPushButton* configuracoes = botao(this, tr("⚙ Configurações"),
                                       tr("Configurações: gráficos e animações do mapa, sistema, usuários, WhatsApp e e-mails"));
    auto* menu = new QMenu(configuracoes);
    // QMenu does not show action tooltips by default; without this, the reason why the graphics
    // entry is disabled would not be seen.
    menu->setToolTipsVisible(true);
    // A disabled action serves as the menu's heading.
    menu->addAction(tr("Configurações"))->setEnabled(false);
    menu->addSeparator();
    QAction* graficos = menu->addAction(tr("Gráficos e animações…"));
    if (!editaMapa) {
        graficos->setEnabled(false);
        graficos->setToolTip(tr("A aparência do mapa vale para todos — seu perfil só visualiza."));
    }
    connect(graficos, &QAction::triggered, this, &BarraMapa::aparenciaPedida);
    // Pages the user may not see are left out, unlike the graphics entry, which stays visible but
    // disabled.
    const QList<QPair<bool, QString>> paginas = {
        {vConfig, tr("Sistema")}, {vUsuarios, tr("Usuários")}, {vWhats, tr("WhatsApp")}, {vEmails, tr("E-mails")}};
    for (const auto& [pode, titulo] : paginas) {
        if (!pode)
            continue;
        // The signal carries the translated title, so changing an entry's text also changes what
        // receivers get. The init-capture makes a copy that outlives the list, and C++17 does not
        // allow capturing a structured binding directly.
        connect(menu->addAction(titulo), &QAction::triggered, this,
                [this, titulo = titulo] { emit configuracaoPedida(titulo); });
    }
    configuracoes->setMenu(menu);
    fluxo->addWidget(configuracoes);
}

void BarraMapa::montarLegenda(LayoutFluxo* fluxo)
{
    auto* legenda = new QWidget(this);
    legenda->setObjectName(QStringLiteral("legendaDoMapa"));
    legenda->setToolTip(tr("Sem dado = o Coletor não tem amostra recente (não é offline)."));
    auto* caixaLegenda = new QHBoxLayout(legenda);
    caixaLegenda->setContentsMargins(0, 0, 0, 0);
    caixaLegenda->setSpacing(6);
    // The chips use the same constants as pontoDeStatus, which keeps the legend in step with the
    // dots in the selector.
    caixaLegenda->addWidget(chipDaLegenda(tr("online"), QLatin1String(COR_ONLINE), legenda));
    caixaLegenda->addWidget(chipDaLegenda(tr("offline"), QLatin1String(COR_OFFLINE), legenda));
    caixaLegenda->addWidget(chipDaLegenda(tr("sem dado"), QLatin1String(COR_SEM_DADO), legenda));
    fluxo->addWidget(legenda);
}

// Rebuilds the selector and restores the selection by network code, since positions may shift.
// Signals stay blocked throughout, because clearing and refilling would emit redeTrocada several
// times. If the chosen network no longer exists, the first entry is selected, also without a
// signal, so the caller has to compare the selection if that matters.
void BarraMapa::preencherRedes(const Mapa& mapa, const QHash<QString, Estado>& estado)
{
    bool ok = false;
    // ok turns false when there is no current item, in which case the first entry is chosen at the
    // end.
    const int p = m_comboRedes->currentData().toInt(&ok);
    const bool antes = m_comboRedes->blockSignals(true);
    m_comboRedes->clear();
    m_comboRedes->addItem(QIcon(iconeTodasAsRedes()), tr("Todas as redes"), TelaMapa::VISTA_REDES);
    for (const Rede& r : mapa.redes) {
        m_comboRedes->addItem(r.nome, r.codigo);
        const QString dica = r.cidade.isEmpty() ? r.nome : tr("%1 · %2").arg(r.nome, r.cidade);
        // The tooltip keeps the name and city apart from the item text, which pintarStatus
        // replaces with name and count.
        m_comboRedes->setItemData(m_comboRedes->count() - 1, dicaLiteral(dica), Qt::ToolTipRole);
    }
    // One node outside any network is enough to add the entry, and the break keeps it from
    // appearing twice.
    for (const No& no : mapa.nos) {
        if (!no.ehRede && no.rede == REDE_NENHUMA) {
            m_comboRedes->addItem(tr("Sem rede"), TelaMapa::VISTA_SEM_REDE);
            break;
        }
    }
    // Must follow the insertions, as it only repaints entries already in the list.
    pintarStatus(mapa, estado);
    const int i = ok ? m_comboRedes->findData(p) : -1;
    m_comboRedes->setCurrentIndex(i >= 0 ? i : 0);
    m_comboRedes->blockSignals(antes);
}

// Refreshes text, dot and stored status without touching codes or selection, so it can run alone
// when only the states change. The map should be the one the list was filled from: the name is
// looked up in it by code, and a code not found leaves the name blank. A network "Centro" with 3
// devices and 1 object reads "Centro (4)".
void BarraMapa::pintarStatus(const Mapa& mapa, const QHash<QString, Estado>& estado)
{
    if (m_comboRedes->count() == 0)
        return;
    for (int i = 0; i < m_comboRedes->count(); ++i) {
        const int d = m_comboRedes->itemData(i).toInt();
        if (d == TelaMapa::VISTA_REDES)
            continue;
        // Conta dispositivos e objetos; o ponto segue o status agregado.
        const StatusAgregado agregado = agregarStatusDaRede(mapa, estado, redeDosDispositivos(d));
        const int n = agregado.dispositivos + agregado.objetos;
        QString nome;
        // Once VISTA_REDES has been skipped, a code of zero or less is treated as the entry for
        // nodes without a network.
        if (d <= 0) {
            nome = tr("Sem rede");
        } else {
            for (const Rede& r : mapa.redes) {
                if (r.codigo == d) {
                    nome = r.nome;
                    break;
                }
            }
        }
        m_comboRedes->setItemText(i, tr("%1 (%2)").arg(nome).arg(n));
        m_comboRedes->setItemIcon(i, QIcon(pontoDeStatus(agregado.status)));
        // Stored one role above Qt::UserRole, which addItem already uses for the network code.
        m_comboRedes->setItemData(i, agregado.status, Qt::UserRole + 1);
    }
}

// Mirrors the view's mode on the four buttons, at most one of them checked; Navegar unchecks them
// all. Without the block, each setChecked would run the toggled handler and set the mode again
// with an empty string.
void BarraMapa::marcarModo(TelaMapa::ModoEdicao modo)
{
    const QList<QPair<QAbstractButton*, TelaMapa::ModoEdicao>> botoes = {{m_botaoDispositivo, TelaMapa::InserirDispositivo},
                                                                        {m_botaoObjeto, TelaMapa::InserirObjeto},
                                                                        {m_botaoLigar, TelaMapa::Ligar},
                                                                        {m_botaoExcluir, TelaMapa::Excluir}};
    for (const auto& [b, m] : botoes) {
        const bool antes = b->blockSignals(true);
        b->setChecked(modo == m);
        b->blockSignals(antes);
    }
}

// Has to run again whenever the selected view, the map or the permissions change, since it keeps
// nothing between calls. R is the overview of all networks, where the edit buttons act on
// connections between networks and therefore depend on RE instead of the device permissions.
void BarraMapa::adaptarParaVista(const Mapa& mapa)
{
    const Sessao& s = m_api->sessao();
    const bool E = s.pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    const bool RE = s.pode(QStringLiteral("redes"), QStringLiteral("editar"));
    const bool DX = s.pode(QStringLiteral("dispositivos"), QStringLiteral("excluir"));
    const bool R = m_tela->redeAtual() == TelaMapa::VISTA_REDES;
    // Map editors get both creation rights and ignore the map's own flags; for everyone else those
    // flags decide. With only criar_objeto set, a non-editor gets m false, h true, x false and o
    // true: inside a network, Objeto, Ligar and Excluir appear while Dispositivo stays hidden.
    const bool m = E ? true : mapa.criar;
    const bool h = E ? true : mapa.criar_objeto;
    const bool x = E ? false : mapa.excluir;
    const bool o = E ? false : mapa.criar_objeto;

    m_separadorModos->setVisible(m || x || o);
    m_botaoDispositivo->setVisible(m && !R);
    m_botaoDispositivo->setEnabled(m);
    m_botaoObjeto->setVisible(h && !R);
    m_botaoObjeto->setEnabled(h);
    m_botaoLigar->setVisible(E ? true : (mapa.criar || mapa.criar_objeto) && !R);
    // Visible and enabled are decided separately: an editor without RE still sees Ligar in the
    // overview, but disabled, and the tooltip set at the end tells why.
    m_botaoLigar->setEnabled(R ? RE : (m || o));
    m_botaoExcluir->setVisible(E ? DX : (x || o) && !R);
    m_botaoExcluir->setEnabled(R ? RE : (DX || o || x));

    m_botaoLigar->setToolTip(R ? tr("Ligar duas redes: clique na rede A e depois na B")
                               : tr("Ligar dois dispositivos e (opcional) monitorar uma interface: clique aqui, depois no primeiro e no segundo (Esc cancela)."));
    m_botaoExcluir->setToolTip(R ? tr("Modo excluir: clique aqui e depois na conexão entre redes que deseja apagar (Esc cancela).")
                                 : tr("Modo excluir: clique aqui e depois no enlace, objeto ou dispositivo que deseja apagar (Esc cancela). Delete apaga os itens selecionados."));
    // The tooltip order matters, as each later case overwrites the general text. x is true only
    // for non-editors, so editors keep the general wording here.
    if (!R && x)
        m_botaoExcluir->setToolTip(tr("Modo excluir: clique aqui e depois no dispositivo que deseja apagar (os cadastrados por administrador não podem ser excluídos; Esc cancela)."));
    if (R && !RE) {
        const QString t = tr("Ligar ou desligar redes é alterar a topologia — seu perfil só visualiza as redes.");
        m_botaoLigar->setToolTip(t);
        m_botaoExcluir->setToolTip(t);
    }
}

// Gives all buttons of the bar the height of the tallest: hints of 24, 28 and 26 px make all of
// them 28. Hidden buttons count too, so the height does not jump when adaptarParaVista shows them.
// Sizes come from the hints at the moment of the call, so a later change of font or text needs
// another call.
void BarraMapa::uniformizarBotoes()
{
    const QList<QPushButton*> botoes = findChildren<QPushButton*>();
    int altura = 0;
    for (QPushButton* b : botoes) {
        // Lifts the limits of an earlier call; the 40 px minimum of the zoom buttons also ends
        // here, replaced below by the width of their hint.
        b->setMinimumSize(0, 0);
        b->setMaximumHeight(QWIDGETSIZE_MAX);
        altura = qMax(altura, b->sizeHint().height());
    }
    for (QPushButton* b : botoes) {
        b->setFixedHeight(altura);
        b->setMinimumWidth(b->sizeHint().width());
    }
}

// Called when full screen changes by some other route. Signals are blocked so that telaCheiaPedida
// is not emitted for a state already in force.
void BarraMapa::marcarTelaCheia(bool ligada)
{
    if (m_botaoTelaCheia->isChecked() == ligada)
        return;
    const bool antes = m_botaoTelaCheia->blockSignals(true);
    m_botaoTelaCheia->setChecked(ligada);
    m_botaoTelaCheia->blockSignals(antes);
}

}
