/*
 * Builds the main window and routes what happens in it. The constructor mounts the tabs that the
 * session's rights allow, then the bar and the theme, connects the ClienteApi and starts a
 * periodic query. Signals from the map, the tabs and the server land in slots here, and many of
 * these hand the work to member helpers that received the window: replies, loose windows, account,
 * edits, links and menus. A tab's pointer may be null when its right is missing, so shared code
 * tests it first. Helpers die before the child widgets, which is what dictates the order in the
 * destructor.
 */
#include "janela/janelaprincipal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include "administracao/telaadministracao.h"
#include "cadastros/janelasala.h"
#include "cadastros/telacadastros.h"
#include "comunicacao/telacomunicacao.h"
#include "ficha/janelaconsumo.h"
#include "janela/barramapa.h"
#include "janela/dialogosobre.h"
#include "janela/direitosmapa.h"
#include "mapa/telamapa.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"
#include "nucleo/temaatual.h"
#include "nucleo/versaoprograma.h"
#include "painel/telapainel.h"
#include "painel/telaservidor.h"

namespace zarn {

// Enter on the freshly opened box, Esc and closing it all answer false, because "Cancelar" is both
// the default and the escape button. The answer is true only when the destructive button itself
// was clicked; the exclusion is left to the caller.
bool confirmarExclusaoNoMapa(QWidget* pai, const QString& titulo, const QString& texto, const QString& rotuloBotao)
{
    QMessageBox caixa(QMessageBox::Warning, titulo, texto, QMessageBox::NoButton, pai);
    caixa.setObjectName(QStringLiteral("confirmacaoExclusao"));
    // As plain text, a name such as "<b>x</b>" appears as written instead of being read as markup.
    caixa.setTextFormat(Qt::PlainText);
    QPushButton* cancelar = caixa.addButton(QObject::tr("Cancelar"), QMessageBox::RejectRole);
    QPushButton* destruir = caixa.addButton(rotuloBotao, QMessageBox::DestructiveRole);
    caixa.setDefaultButton(cancelar);
    caixa.setEscapeButton(cancelar);
    caixa.exec();
    return caixa.clickedButton() == destruir;
}

// The helpers receive the window before any tab or bar exists, so their constructors must not
// touch its widgets, which are born in the body below. Members are built in the order the class
// declares them, not in the order of this list: a helper handed to another one, as m_respostas is
// to m_avulsas, has to be declared first if that constructor uses it.
JanelaPrincipal::JanelaPrincipal(ClienteApi* api, QWidget* parent)
    : QMainWindow(parent), m_api(api), m_tema(Tema::claro()), m_respostas(*this, api), m_avulsas(*this, api, m_respostas),
      m_conta(*this, api, m_consulta), m_edicoes(*this, api), m_ligacoes(*this, api),
      m_menus(*this, api, m_edicoes, m_ligacoes)
{
    const Sessao& s = m_api->sessao();
    const QString versao = QString::fromLatin1(VERSAO_PROGRAMA);
    // The permission appears in the title for administrators only. The arg with several values
    // fills all places in one pass, so a "%2" inside the user's name stays as text.
    if (s.ehAdministrador())
        setWindowTitle(tr("%1 (%2) · versão %3 — Tavrin").arg(s.nome, s.permissao, versao));
    else
        setWindowTitle(tr("%1 · versão %2 — Tavrin").arg(s.nome, versao));
    resize(1280, 800);

    // The theme kept on this machine serves from the start, with "claro" when none was saved, so
    // the window does not depend on a reply to have its colours.
    m_tema = Tema::porNome(QSettings().value(QStringLiteral("tema"), QStringLiteral("claro")).toString());

    m_abas = new QTabWidget(this);
    setCentralWidget(m_abas);

    // The tabs come before aplicarTema, which hands the theme to the screens that already exist
    // and skips null pointers: called earlier, it would leave them without it. The account's theme
    // is dealt with after that, so it can replace the local one.
    montarAbas();
    montarBarraGlobal();
    aplicarTema();
    m_conta.carregarTemaDaConta();
    conectarApi();

    // Each tick asks for the state again; tiqueDaConsulta derives the slower pace of the dashboard
    // from this same interval, so changing it changes both.
    m_consulta.setInterval(5000);
    connect(&m_consulta, &QTimer::timeout, this, &JanelaPrincipal::tiqueDaConsulta);
    m_consulta.start();

    // The first tick comes only after 5 s, so the first load is asked for right away. conectarApi
    // has already run by now; otherwise a reply could arrive with no slot to receive it.
    m_api->buscarMapa();
    m_api->buscarEstado();
    if (s.ehAdministrador())
        conferirAvisoAtualizacao();
    m_api->buscarInventario(false, RetornoApi());
}

JanelaPrincipal::~JanelaPrincipal()
{
    // O mapa sai primeiro, enquanto a janela ainda está inteira: o que ele
    // avisar ao morrer (posições pendentes) ainda chega ao servidor.
    delete m_telaMapa;
    // With the pointer null, the tests on m_telaMapa, such as the one in eventFilter, no longer
    // reach the deleted map while the rest of the window is taken apart.
    m_telaMapa = nullptr;
    // Os filhos morrem depois dos membros; daqui em diante nenhum sinal deles
    // pode chegar aos registros e cópias já destruídos.
    for (QObject* filho : findChildren<QObject*>())
        disconnect(filho, nullptr, this, nullptr);
    // The loop above covers only the window's children, and the ClienteApi was handed in from
    // outside. This also cuts the lambdas of conectarApi, since they were connected with the
    // window as their context.
    disconnect(m_api, nullptr, this, nullptr);
}

void JanelaPrincipal::mostrarStatus(const QString& texto, int ms)
{
    // A time of 0 keeps the message until another replaces it or the bar is cleared; the editing
    // modes of the map rely on this.
    statusBar()->showMessage(texto, ms);
}

void JanelaPrincipal::mostrarStatusDeFundo(const QString& texto, int ms)
{
    // A barra esvazia sozinha quando o tempo de uma mensagem acaba: o que
    // ainda está nela está no seu tempo (ou fica até ser trocado).
    const QString atual = statusBar()->currentMessage();
    // A background text may take an empty bar or replace the previous background text, never a
    // message of another origin. Example: "X: salvo." is shown for 6000 ms; a background text that
    // comes 2 s later is dropped, not queued, while one that comes after 7 s is shown.
    if (!atual.isEmpty() && atual != m_ultimaDeFundo)
        return;
    // Remembered so that the next background text recognises this one in the bar and may replace
    // it before its time ends.
    m_ultimaDeFundo = texto;
    statusBar()->showMessage(texto, ms);
}

void JanelaPrincipal::conectarApi()
{
    // The replies enter through slots of the window, not straight into the helpers, so the
    // disconnections in the destructor cut them while m_respostas is still alive.
    connect(m_api, &ClienteApi::mapaRecebido, this, &JanelaPrincipal::aoReceberMapa);
    connect(m_api, &ClienteApi::estadoRecebido, this, &JanelaPrincipal::aoReceberEstado);
    connect(m_api, &ClienteApi::inventarioRecebido, this, &JanelaPrincipal::aoReceberInventario);
    connect(m_api, &ClienteApi::falhou, this, &JanelaPrincipal::aoFalhar);
    m_respostas.conectar();
    connect(m_api, &ClienteApi::sessaoExpirou, this, [this] { m_conta.sessaoExpirada(); });
    // A single handler reports the result of recordings: oQue names what was recorded, and erro
    // takes the place of "salvo" when ok is false.
    connect(m_api, &ClienteApi::gravou, this, [this](bool ok, const QString& oQue, const QString& erro) {
        if (ok)
            mostrarStatus(tr("%1: salvo.").arg(oQue), 6000);
        else
            mostrarStatus(tr("%1: %2").arg(oQue, erro), 6000);
    });
}

// --- Abas ---------------------------------------------------------------

void JanelaPrincipal::montarAbas()
{
    // The order of the calls is the order of the tabs, and a tab without its right is not created
    // at all, which leaves its pointer null for the rest of the code to test.
    const Sessao& s = m_api->sessao();
    // These two profiles get no dashboard even when they have the right to see devices; the
    // "Dispositivos" tab, which tests the right alone, still appears for them.
    const bool soOlha = s.permissao == QLatin1String("VISITANTE") || s.permissao == QLatin1String("SOMENTE_LEITURA");
    if (s.pode(QStringLiteral("dispositivos"), QStringLiteral("ver")) && !soOlha)
        montarAbaDashboard();
    if (s.pode(QStringLiteral("mapa"), QStringLiteral("ver")))
        montarAbaMapa();
    montarAbasCadastros();
    // Has to come before montarAbaConfiguracoes, which takes the WhatsApp and e-mail pages from
    // this screen. It adds no tab of its own.
    montarTelaComunicacao();
    montarAbaConfiguracoes();
    if (s.pode(QStringLiteral("servidor"), QStringLiteral("ver")))
        montarAbaServidor();

    // Connected only after the tabs are in place: adding the first one already changes the current
    // tab and would start a reload in a half-built window.
    connect(m_abas, &QTabWidget::currentChanged, this, [this](int) { aoTrocarDeAba(); });
    // Makes up for the change of tab that was not heard during assembly. The dashboard has already
    // reloaded itself and the map is requested by the constructor, so both are left out. Example:
    // a profile with the hierarchy right but without devices and map starts on "Hierarquia", and
    // this call is what fills it.
    QTimer::singleShot(0, this, [this] {
        QWidget* atual = m_abas->currentWidget();
        if (atual && atual != m_painel && atual != m_paginaMapa)
            aoTrocarDeAba();
    });
}

void JanelaPrincipal::montarAbaDashboard()
{
    m_painel = new TelaPainel(m_api, this);
    connect(m_painel, &TelaPainel::dispositivoAberto, this, &JanelaPrincipal::abrirFicha);
    m_abas->addTab(m_painel, tr("Dashboard"));
    // The first load is asked for here because the currentChanged signal is not yet connected when
    // this tab is added.
    m_painel->recarregar();
}

void JanelaPrincipal::montarAbasCadastros()
{
    const Sessao& s = m_api->sessao();
    m_cadastros = new TelaCadastros(m_api, this);
    // The screen itself stays hidden: it owns the logic, while its pages are handed one by one to
    // the tab widget, according to the rights tested below.
    m_cadastros->hide();
    connect(m_cadastros, &TelaCadastros::aviso, this, [this](const QString& t) { mostrarStatus(t, 6000); });
    // The map and the dashboard show data from the same records, so a change in one of them asks
    // for both again. The dashboard may not exist for this profile.
    connect(m_cadastros, &TelaCadastros::cadastroMudou, this, [this] {
        m_api->buscarMapa();
        if (m_painel)
            m_painel->recarregar();
    });
    connect(m_cadastros, &TelaCadastros::verNoMapa, this, &JanelaPrincipal::verRedeNoMapa);
    connect(m_cadastros, &TelaCadastros::abrirFichaPedida, this, &JanelaPrincipal::abrirFicha);
    connect(m_cadastros, &TelaCadastros::abrirPlantaPedida, this, &JanelaPrincipal::abrirPlantaSala);
    connect(m_cadastros, &TelaCadastros::abrirHierarquiaPedida, this, [this] {
        // Without the hierarchy right the page was never added and indexOf gives -1; the request
        // is then ignored instead of pointing the tab widget to a page it does not hold.
        if (m_abas->indexOf(m_cadastros->paginaHierarquia) >= 0)
            m_abas->setCurrentWidget(m_cadastros->paginaHierarquia);
    });
    const bool hierarquia = s.pode(QStringLiteral("hierarquia"), QStringLiteral("ver"));
    if (hierarquia) {
        m_abas->addTab(m_cadastros->paginaHierarquia, tr("Hierarquia"));
        m_abas->addTab(m_cadastros->paginaCidades, tr("Cidades"));
    }
    if (s.pode(QStringLiteral("dispositivos"), QStringLiteral("ver")))
        m_abas->addTab(m_cadastros->paginaDispositivos, tr("Dispositivos"));
    if (s.pode(QStringLiteral("mapa"), QStringLiteral("ver")))
        m_abas->addTab(m_cadastros->paginaObjetos, tr("Objetos"));
    if (s.pode(QStringLiteral("redes"), QStringLiteral("ver")))
        m_abas->addTab(m_cadastros->paginaRedes, tr("Redes"));
}

void JanelaPrincipal::montarTelaComunicacao()
{
    m_comunicacao = new TelaComunicacao(m_api, this);
    // Hidden for the same reason as m_cadastros: only its pages are shown, and they live inside
    // "Configurações".
    m_comunicacao->hide();
    connect(m_comunicacao, &TelaComunicacao::aviso, this, [this](const QString& t) { mostrarStatus(t, 6000); });
}

void JanelaPrincipal::montarAbaConfiguracoes()
{
    const Sessao& s = m_api->sessao();
    m_administracao = new TelaAdministracao(m_api, this);
    connect(m_administracao, &TelaAdministracao::aviso, this, [this](const QString& t) { mostrarStatus(t, 6000); });
    // The pages are moved only when the profile may see them; one that is left out stays in the
    // hidden screen.
    if (m_comunicacao) {
        if (s.pode(QStringLiteral("whatsapp"), QStringLiteral("ver")))
            m_administracao->acrescentarPagina(m_comunicacao->paginaWhatsapp(), tr("WhatsApp"));
        if (s.pode(QStringLiteral("emails"), QStringLiteral("ver")))
            m_administracao->acrescentarPagina(m_comunicacao->paginaEmail(), tr("E-mails"));
    }
    // No right is tested for this page nor for the tab, so "Configurações" exists for every
    // profile, with this page after the communication ones.
    m_administracao->acrescentarPaginaMinhaSenha();
    m_abas->addTab(m_administracao, tr("Configurações"));
}

void JanelaPrincipal::montarAbaServidor()
{
    m_servidor = new TelaServidor(m_api, this);
    connect(m_servidor, &TelaServidor::aviso, this, [this](const QString& t) { mostrarStatus(t, 6000); });
    m_abas->addTab(m_servidor, tr("Servidor"));
}

void JanelaPrincipal::verRedeNoMapa(int redeCodigo)
{
    if (!m_paginaMapa) {
        mostrarStatus(tr("Seu perfil não vê o mapa."), 6000);
        return;
    }
    // The network is chosen through the combo, not by setting the view directly, because
    // aoTrocarRede reads the view from the combo and the two would otherwise disagree.
    m_abas->setCurrentWidget(m_paginaMapa);
    // findData gives -1 for a network that is not in the list; the map tab still opens, with the
    // view it already had.
    const int i = m_comboRedes ? m_comboRedes->findData(redeCodigo) : -1;
    if (i >= 0)
        m_comboRedes->setCurrentIndex(i);
}

void JanelaPrincipal::aoTrocarDeAba()
{
    // Only the page now in front is refreshed; the others wait until they are opened. This also
    // runs from "Atualizar agora" and from the deferred start in montarAbas, so it must not assume
    // that the tab really changed.
    QWidget* atual = m_abas->currentWidget();
    if (!atual || !m_cadastros)
        return;
    if (atual == m_cadastros->paginaHierarquia) {
        m_cadastros->atualizarHierarquia();
    } else if (atual == m_cadastros->paginaCidades) {
        m_cadastros->atualizarCidades();
    } else if (atual == m_cadastros->paginaDispositivos) {
        m_cadastros->atualizarDispositivos();
    } else if (atual == m_cadastros->paginaObjetos) {
        m_cadastros->atualizarObjetos();
    } else if (atual == m_cadastros->paginaRedes) {
        m_cadastros->atualizarRedes();
    } else if (atual == m_administracao) {
        // The communication pages sit inside this tab and have no tab change of their own, so they
        // are refreshed together with it.
        m_administracao->atualizar();
        if (m_comunicacao)
            m_comunicacao->atualizar();
    } else if (m_painel && atual == m_painel) {
        m_painel->recarregar();
    } else if (m_paginaMapa && atual == m_paginaMapa && !m_mapaJaMostrado) {
        // The flag makes this happen on the first visit only; repeating it at each return to the
        // tab would undo the position and zoom the user had left.
        m_mapaJaMostrado = true;
        m_telaMapa->restaurarOuEnquadrar();
    }
}

// --- Barra "Principal" --------------------------------------------------

void JanelaPrincipal::montarBarraGlobal()
{
    m_barraGlobal = addToolBar(tr("Principal"));
    m_barraGlobal->setMovable(false);

    QAction* atualizar = m_barraGlobal->addAction(tr("Atualizar agora"));
    // Map and state are asked for whatever the tab; the last call refreshes the page in front, as
    // if it had just been opened.
    connect(atualizar, &QAction::triggered, this, [this] {
        m_api->buscarMapa();
        m_api->buscarEstado();
        aoTrocarDeAba();
    });

    // An empty widget that takes up the spare width and so pushes what is added after it to the
    // right end of the bar.
    auto* mola = new QWidget(m_barraGlobal);
    mola->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_barraGlobal->addWidget(mola);

    QAction* sobre = m_barraGlobal->addAction(tr("Sobre"));
    sobre->setToolTip(tr("Quem desenvolveu o sistema"));
    connect(sobre, &QAction::triggered, this, [this] {
        DialogoSobre dialogo(m_api, this);
        dialogo.exec();
    });

    m_conta.acrescentarNaBarra(m_barraGlobal);

    m_resumo = new QLabel(this);
    m_resumo->setObjectName(QStringLiteral("suave"));
    m_resumo->setTextFormat(Qt::PlainText);
    // As a permanent widget, the summary stays visible while the temporary messages come and go
    // beside it.
    statusBar()->addPermanentWidget(m_resumo, 0);

    // The program's date is the modification time of its own executable, so copying the file in a
    // way that changes that time changes the date shown.
    const QDateTime modificado = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    const QString quando = modificado.isValid() ? modificado.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                                                : tr("desconhecida");
    mostrarStatus(tr("Conectado a %1 · este programa é a versão de %2").arg(m_api->servidor(), quando), 12000);
}

void JanelaPrincipal::tiqueDaConsulta()
{
    m_api->buscarEstado();
    // The counter goes 1, 2, 0, so with ticks of 5 s the dashboard reloads every 15 s, and only
    // while it is in front. The counting goes on in the other tabs, so after a return the next
    // reload may come sooner than that.
    m_tiques = (m_tiques + 1) % 3;
    if (m_tiques == 0 && m_painel && m_abas->currentWidget() == m_painel)
        m_painel->recarregar();
}

// --- Temas ----------------------------------------------------------------

void JanelaPrincipal::aplicarTemaPorNome(const QString& nome, bool salvarNaConta)
{
    m_tema = Tema::porNome(nome);
    // What is saved and marked is the name held by the theme that was found, not the text
    // received, so the settings keep the name of the theme really in use. With salvarNaConta false
    // the choice stays on this machine.
    QSettings().setValue(QStringLiteral("tema"), m_tema.nome);
    m_conta.marcarTema(m_tema.nome);
    aplicarTema();
    if (salvarNaConta)
        m_conta.salvarTemaNaConta(m_tema.nome);
}

void JanelaPrincipal::mostrarComTemaDaConta(int limiteMs)
{
    // The theme may be resolved before or after this call. If before, the window appears at once;
    // if after, it waits for temaDaContaResolvido, and the timer calls that same method so that a
    // server that does not answer cannot keep the window hidden.
    if (m_temaDaContaPronto) {
        show();
        return;
    }
    m_mostrarComTema = true;
    QTimer::singleShot(limiteMs, this, &JanelaPrincipal::temaDaContaResolvido);
}

void JanelaPrincipal::temaDaContaResolvido()
{
    m_temaDaContaPronto = true;
    // Two calls may arrive, the real one and the timer's. With a limit of 2000 ms and a resolution
    // at 300 ms, the window appears at 300 and the call at 2000 finds the flag off; without it, a
    // window hidden in the meantime would be shown again.
    if (m_mostrarComTema) {
        m_mostrarComTema = false;
        show();
    }
}

void JanelaPrincipal::aplicarTema()
{
    // A folha, a aparência e toda tela ou janela que se ligou ao tema
    // recebem a troca aqui, no mesmo giro; as telas abaixo refazem o resto.
    TemaAtual::aplicar(m_tema);
    // The screens depend on the rights of the profile, so each one is tested before it receives
    // the theme. A new screen with its own definirTema needs its line here too.
    if (m_telaMapa)
        m_telaMapa->definirTema(m_tema);
    if (m_painel)
        m_painel->definirTema(m_tema);
    // An entry in the list may be null, so it is tested before use; the same goes for the two
    // other lists of loose windows below.
    for (FichaDispositivo* f : m_avulsas.fichas()) {
        if (f)
            f->definirTema(m_tema);
    }
    if (m_cadastros)
        m_cadastros->definirTema(m_tema);
    if (m_administracao)
        m_administracao->definirTema(m_tema);
    if (m_servidor)
        m_servidor->definirTema(m_tema);
    if (m_comunicacao)
        m_comunicacao->definirTema(m_tema);
    for (JanelaConsumo* c : m_avulsas.consumos()) {
        if (c)
            c->definirTema(m_tema);
    }
    for (JanelaSala* j : m_avulsas.salas()) {
        if (j)
            j->definirTema(m_tema);
    }
    if (m_barraMapa)
        m_barraMapa->uniformizarBotoes();
}

// --- Respostas do servidor ----------------------------------------------

void JanelaPrincipal::aoReceberMapa(const Mapa& mapa)
{
    m_respostas.receberMapa(mapa);
}

void JanelaPrincipal::aoReceberEstado(const QHash<QString, Estado>& porNo, const QHash<int, Enlace>& porEnlace)
{
    m_respostas.receberEstado(porNo, porEnlace);
}

void JanelaPrincipal::aoReceberInventario(const QList<DispositivoCadastro>& lista)
{
    m_respostas.receberInventario(lista);
}

void JanelaPrincipal::aoFalhar(const QString& mensagem)
{
    m_respostas.falhar(mensagem);
}

void JanelaPrincipal::atualizarResumo()
{
    m_respostas.atualizarResumo();
}

void JanelaPrincipal::aoMoverNo(int codigo, bool ehObjeto, int x, int y)
{
    // This may also run from inside the destructor, when the map being deleted reports its pending
    // positions; m_respostas and the ClienteApi have to be alive at that moment.
    m_respostas.salvarPosicaoNo(codigo, ehObjeto, x, y);
}

void JanelaPrincipal::conferirAvisoAtualizacao()
{
    // The last argument is an empty failure handler: when this check fails, nothing is shown from
    // here, since the user did not ask for it.
    m_api->buscarApp(QStringLiteral("/atualizacoes.php"), [this](const QJsonObject& r) {
        const QJsonObject a = lerObjeto(r.value(QStringLiteral("atualizacoes")));
        const QString v = lerTexto(a.value(QStringLiteral("versao_disponivel")));
        if (v.isEmpty())
            return;
        QStringList linhas;
        for (const QJsonValue& m : lerArray(a.value(QStringLiteral("mudancas")))) {
            // Blank items are skipped, so ["Novo mapa", "  "] yields the single line "• Novo
            // mapa". If none is left, the shorter text is used, without the "O que muda" heading.
            const QString t = lerTexto(m).trimmed();
            if (!t.isEmpty())
                linhas << QStringLiteral("• ") + t;
        }
        // Os dois campos entram de uma vez: um "%2" na versão não é trocado.
        const QString texto = linhas.isEmpty()
            ? tr("Há uma atualização disponível (versão %1).\n\nVeja em Administração → Atualizações.").arg(v)
            : tr("Há uma atualização disponível (versão %1).\n\nO que muda:\n%2\n\nVeja em Administração → Atualizações.")
                  .arg(v, linhas.join(QLatin1Char('\n')));
        QMessageBox caixa(QMessageBox::Information, tr("Atualização disponível"), texto, QMessageBox::Ok, this);
        caixa.setObjectName(QStringLiteral("avisoAtualizacao"));
        // The version and the changes come from the server and are shown literally, with the line
        // breaks made above.
        caixa.setTextFormat(Qt::PlainText);
        caixa.exec();
    }, tr("verificando atualizações"), this, [](const QString&) {});
}

// --- Janelas avulsas ----------------------------------------------------

void JanelaPrincipal::abrirFicha(int codigo, const QString& nome)
{
    m_avulsas.abrirFicha(codigo, nome);
}

void JanelaPrincipal::abrirFichaNaAba(const No& no, FichaDispositivo::Aba aba)
{
    m_avulsas.abrirFichaNaAba(no, aba);
}

void JanelaPrincipal::abrirPlantaSala(int sala, const QString& nome)
{
    m_avulsas.abrirPlantaSala(sala, nome);
}

void JanelaPrincipal::abrirConsumo(const Enlace& enlace)
{
    m_avulsas.abrirConsumo(enlace);
}

void JanelaPrincipal::abrirConfiguracao(const QString& titulo)
{
    if (!m_administracao) {
        mostrarStatus(tr("Seu perfil não vê essa configuração."), 6000);
        return;
    }
    // The main tab comes to the front before the inner page is chosen by its title, so the title
    // given has to match the one of the page.
    m_abas->setCurrentWidget(m_administracao);
    m_administracao->irParaSubAba(titulo);
}

// --- Tela cheia e teclado -------------------------------------------------

void JanelaPrincipal::alternarTelaCheia(bool ligar)
{
    // A request for the state already in force ends here, which also stops an echo if marking the
    // button at the end asks for the same state again.
    if (ligar == m_telaCheia)
        return;
    // Has to change before the window state does, because changeEvent reads it: on the way out it
    // finds the flag already off and does not restore the bars a second time.
    m_telaCheia = ligar;
    if (ligar) {
        // Saved without the full-screen bit, so a maximised window comes back maximised and a
        // normal one comes back normal.
        m_estadoAntesDaTelaCheia = windowState() & ~Qt::WindowFullScreen;
        if (m_paginaMapa)
            m_abas->setCurrentWidget(m_paginaMapa);
        m_abas->tabBar()->hide();
        if (m_barraGlobal)
            m_barraGlobal->hide();
        showFullScreen();
        mostrarStatus(tr("Tela cheia: só o mapa. Esc ou o botão “Tela cheia” volta."), 8000);
    } else {
        m_abas->tabBar()->show();
        if (m_barraGlobal)
            m_barraGlobal->show();
        setWindowState(m_estadoAntesDaTelaCheia);
        show();
    }
    // Full screen can also end by the keyboard, so the button on the map's bar is set from here to
    // follow the real state.
    if (m_barraMapa)
        m_barraMapa->marcarTelaCheia(ligar);
}

bool JanelaPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the key before the map does. In full screen the first Esc leaves it, and
    // returning true keeps the same key from also cancelling a mode or clearing the selection;
    // outside full screen Esc goes on to the map.
    if (m_telaMapa && watched == m_telaMapa && m_telaCheia && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        alternarTelaCheia(false);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void JanelaPrincipal::keyPressEvent(QKeyEvent* event)
{
    // Covers Esc when the focus is on another widget that did not use the key; the map's case is
    // handled in eventFilter.
    if (event->key() == Qt::Key_Escape && m_telaCheia) {
        alternarTelaCheia(false);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void JanelaPrincipal::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Passes only when full screen ended without alternarTelaCheia, for example through the window
    // system. The bars and the button are put back, but the saved state is not applied, since the
    // window already has a new one.
    if (event->type() != QEvent::WindowStateChange || !m_telaCheia || (windowState() & Qt::WindowFullScreen))
        return;
    m_telaCheia = false;
    m_abas->tabBar()->show();
    if (m_barraGlobal)
        m_barraGlobal->show();
    if (m_barraMapa)
        m_barraMapa->marcarTelaCheia(false);
}

// --- Direitos sobre o mapa -----------------------------------------------

DireitosMapa JanelaPrincipal::direitos() const
{
    // Made anew at each question from the session and the last map received, so an answer does not
    // rest on a map that has since been replaced. The questions below all go through here.
    return DireitosMapa(m_api->sessao(), ultimoMapa());
}

bool JanelaPrincipal::podeDesenharNo(const No& no) const
{
    return direitos().podeDesenharNo(no);
}

bool JanelaPrincipal::podeExcluirNo(const No& no) const
{
    return direitos().podeExcluirNo(no);
}

QString JanelaPrincipal::motivoExcluirNo(const No& no) const
{
    return direitos().motivoExcluirNo(no);
}

bool JanelaPrincipal::podeMexerEnlace(const Enlace& enlace) const
{
    return direitos().podeMexerEnlace(enlace);
}

// --- Aba do mapa ----------------------------------------------------------

void JanelaPrincipal::montarAbaMapa()
{
    const Sessao& s = m_api->sessao();
    m_telaMapa = new TelaMapa(this);
    // Without this filter eventFilter would not see the map's keys, and Esc in full screen would
    // go straight to the map.
    m_telaMapa->installEventFilter(this);
    m_telaMapa->podeEditarMapa = s.pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    m_telaMapa->podeEditarRedes = s.pode(QStringLiteral("redes"), QStringLiteral("editar"));
    // The scope joins server and user code, so the views remembered for one account do not mix
    // with another's on the same machine: server "srv" and user 7 give "srv|7".
    m_telaMapa->definirEscopoVista(QStringLiteral("%1|%2").arg(m_api->servidor()).arg(s.codigo));

    connect(m_telaMapa, &TelaMapa::noMovido, this, &JanelaPrincipal::aoMoverNo);
    connect(m_telaMapa, &TelaMapa::aviso, this, [this](const QString& t) { mostrarStatus(t, 5000); });
    connect(m_telaMapa, &TelaMapa::menuNoPedido, this, [this](const No& no, QPoint onde) { menuDoNo(no, onde); });
    connect(m_telaMapa, &TelaMapa::redeMovida, this,
            [this](int codigo, int x, int y) { m_respostas.salvarPosicaoRede(codigo, x, y); });
    connect(m_telaMapa, &TelaMapa::redeAberta, this, [this](int redeCodigo) {
        // Opening a network on the map goes through the combo as in verRedeNoMapa; one that is not
        // listed changes nothing.
        const int i = m_comboRedes ? m_comboRedes->findData(redeCodigo) : -1;
        if (i >= 0)
            m_comboRedes->setCurrentIndex(i);
    });
    connect(m_telaMapa, &TelaMapa::menuEnlacePedido, this,
            [this](const Enlace& e, QPoint onde) { menuDoEnlace(e, onde); });
    connect(m_telaMapa, &TelaMapa::menuFundoPedido, this,
            [this](const QPointF& mundo, QPoint onde) { menuDoFundo(mundo, onde); });
    connect(m_telaMapa, &TelaMapa::menuSelecaoPedido, this,
            [this](const No& no, int quantidade, QPoint onde) { menuDaSelecao(no, quantidade, onde); });
    connect(m_telaMapa, &TelaMapa::exclusaoPedida, this, &JanelaPrincipal::excluirSelecionados);
    connect(m_telaMapa, &TelaMapa::selecaoMudou, this, &JanelaPrincipal::aoMudarSelecao);
    connect(m_telaMapa, &TelaMapa::noAberto, this, &JanelaPrincipal::aoAbrirNo);
    connect(m_telaMapa, &TelaMapa::consumoHintPedido, this,
            [this](int enlaceCodigo) { m_respostas.buscarConsumoHint(enlaceCodigo); });
    connect(m_telaMapa, &TelaMapa::enlaceAberto, this, &JanelaPrincipal::aoAbrirEnlace);

    m_paginaMapa = new QWidget(this);
    auto* caixa = new QVBoxLayout(m_paginaMapa);
    caixa->setContentsMargins(0, 0, 0, 0);
    caixa->setSpacing(0);
    // The bar receives the map, so it is created after it. The combo belongs to the bar;
    // m_comboRedes is just a shortcut to it and stays null when there is no map tab.
    m_barraMapa = new BarraMapa(m_api, m_telaMapa, m_paginaMapa);
    m_comboRedes = m_barraMapa->comboRedes();
    connect(m_barraMapa, &BarraMapa::redeTrocada, this, &JanelaPrincipal::aoTrocarRede);
    connect(m_barraMapa, &BarraMapa::telaCheiaPedida, this, &JanelaPrincipal::alternarTelaCheia);
    connect(m_barraMapa, &BarraMapa::modoMoverMudou, this, [this](bool ligado) {
        mostrarStatus(ligado ? tr("Modo Mover: arraste o fundo para deslocar o mapa (desligue para voltar a selecionar vários).")
                             : tr("Arrastar o fundo agora SELECIONA vários itens (retângulo)."),
                      6000);
    });
    connect(m_barraMapa, &BarraMapa::aparenciaPedida, this, &JanelaPrincipal::abrirAparenciaMapa);
    connect(m_barraMapa, &BarraMapa::configuracaoPedida, this, &JanelaPrincipal::abrirConfiguracao);
    connect(m_telaMapa, &TelaMapa::modoEdicaoMudou, this, &JanelaPrincipal::aoMudarModoEdicao);
    connect(m_telaMapa, &TelaMapa::insercaoPedida, this, &JanelaPrincipal::criarNoEm);
    connect(m_telaMapa, &TelaMapa::ligacaoPedida, this,
            [this](const No& a, const No& b) { m_ligacoes.pedirLigacao(a, b); });
    connect(m_telaMapa, &TelaMapa::exclusaoNoPedida, this, &JanelaPrincipal::excluirNoDoMapa);
    connect(m_telaMapa, &TelaMapa::exclusaoEnlacePedida, this,
            [this](const Enlace& enlace) { m_ligacoes.pedirExclusaoEnlace(enlace); });
    connect(m_telaMapa, &TelaMapa::religacaoPedida, this, &JanelaPrincipal::concluirReligar);
    // Done once by hand so that the bar starts in agreement with the current view, before any
    // change of network.
    m_respostas.atualizarBarraParaVista();
    // With stretch 0 for the bar and 1 for the map, the map takes the height left over when the
    // window grows.
    caixa->addWidget(m_barraMapa, 0);
    caixa->addWidget(m_telaMapa, 1);

    m_ajudaMapa = new QLabel(m_paginaMapa);
    m_ajudaMapa->setObjectName(QStringLiteral("suave"));
    m_ajudaMapa->setWordWrap(true);
    // The help below uses <b> tags and is made of fixed texts, unlike the labels and boxes that
    // show received data as plain text.
    m_ajudaMapa->setTextFormat(Qt::RichText);
    m_ajudaMapa->setContentsMargins(8, 4, 8, 4);
    QString ajuda = tr("Arraste os nós para posicionar. <b>Arraste o fundo para SELECIONAR vários</b> (retângulo) e depois arraste qualquer selecionado para mover o grupo; <b>Shift+clique</b> inclui/exclui um item, <b>Ctrl+A</b> seleciona tudo, <b>setas</b> ajustam fino, <b>Delete</b> (no Mac, a tecla delete) exclui os selecionados e <b>Esc</b> limpa a seleção. <b>Botão direito num item selecionado</b> abre o menu do grupo: alinhar, distribuir, organizar em grade e excluir vários. Para mover o MAPA: botão do meio do mouse, <b>ESPAÇO</b>+arrastar ou o botão <b>✋ Mover</b>. Role o mouse para dar zoom. <b>Duplo-clique</b> num dispositivo abre os detalhes; <b>botão direito</b> abre o menu (informações, pingar, reiniciar, excluir…). ");
    if (s.pode(QStringLiteral("mapa"), QStringLiteral("editar")))
        ajuda += tr("<b>Ligar</b>: clique no dispositivo A e depois no B; escolha a interface de A para monitorar o consumo. ");
    ajuda += tr("Em <b>⚙ Configurações → Gráficos e animações</b> você liga as animações (a <b>fibra</b> mostra a luz correndo e o <b>cabo</b> a corrente elétrica), ajusta a intensidade, o fundo e a grade. Passe o mouse num <b>enlace</b> monitorado para ver o gráfico de consumo; clique para abrir o histórico e as propriedades. <b>Botão direito no fundo</b> do mapa: dispositivos, objetos e propriedades do mapa. O status (ping) atualiza sozinho a cada 5 s.");
    m_ajudaMapa->setText(ajuda);
    caixa->addWidget(m_ajudaMapa, 0);

    m_abas->addTab(m_paginaMapa, tr("Mapa"));
}

void JanelaPrincipal::aoTrocarRede()
{
    // An empty combo has no current data and toInt gives 0.
    const int v = m_comboRedes->currentData().toInt();
    // The view changes first, because the bar and the summary are then brought up to date for the
    // view that has become current.
    m_telaMapa->definirVista(v);
    m_telaMapa->lembrarVistaAberta(v);
    m_respostas.atualizarBarraParaVista();
    m_respostas.atualizarResumo();
}

void JanelaPrincipal::aoMudarModoEdicao(TelaMapa::ModoEdicao modo)
{
    m_barraMapa->marcarModo(modo);
    // O modo começa com o foco no mapa: sem isto ele fica no botão (ou na barra de
    // abas) e o Esc que a barra de status anuncia nunca chega à tela do mapa.
    if (modo != TelaMapa::Navegar)
        m_telaMapa->setFocus(Qt::OtherFocusReason);
    // In the view of networks the clicks fall on networks and on the links between them, so the
    // instructions differ from those inside one network.
    const bool raiz = m_telaMapa->redeAtual() == TelaMapa::VISTA_REDES;
    switch (modo) {
    case TelaMapa::InserirDispositivo:
        mostrarStatus(tr("Clique no mapa onde o DISPOSITIVO deve nascer (Esc cancela)."), 0);
        break;
    case TelaMapa::InserirObjeto:
        mostrarStatus(tr("Clique no mapa onde o OBJETO deve nascer (Esc cancela)."), 0);
        break;
    case TelaMapa::Ligar: {
        // The origin is empty until the first click. In the view of networks the second step has a
        // fixed text; inside a network the origin is looked up in the last map to show its name,
        // and if it is no longer there, the text goes back to asking for the first item.
        const QString primeira = m_telaMapa->ligarOrigem();
        if (!primeira.isEmpty() && raiz) {
            mostrarStatus(tr("Modo Ligar: clique agora na outra rede (Esc cancela)."), 0);
        } else if (const No* no = primeira.isEmpty() || raiz ? nullptr : ultimoMapa().no(primeira)) {
            mostrarStatus(tr("Ligar “%1” a: clique no outro dispositivo ou objeto (Esc cancela).").arg(no->nome), 0);
        } else {
            mostrarStatus(raiz ? tr("Modo Ligar: clique na rede A e depois na B (Esc cancela).")
                               : tr("Modo Ligar: clique no primeiro item e depois no segundo (Esc cancela)."),
                          0);
        }
        break;
    }
    case TelaMapa::Excluir:
        mostrarStatus(raiz ? tr("Modo Excluir (raiz): clique num enlace ENTRE REDES para apagar (Esc cancela).")
                           : tr("Modo Excluir: clique num enlace, objeto ou dispositivo para apagar (Esc cancela)."),
                      0);
        break;
    case TelaMapa::Religar:
        mostrarStatus(tr("Religar: clique no equipamento que entra no lugar de “%1” (Esc cancela).")
                          .arg(m_ligacoes.nomeQueSai()),
                      0);
        break;
    case TelaMapa::Navegar:
        // Back to navigation, the instruction shown without a time limit has to be removed by
        // hand, and a reconnection still open is closed, so that an abandoned one does not stay
        // pending.
        statusBar()->clearMessage();
        m_ligacoes.encerrarReligar();
        break;
    }
}

void JanelaPrincipal::aoMudarSelecao(int quantidade)
{
    // Clearing at zero removes the hints about the group, which would otherwise stay until their
    // time ended with nothing selected.
    if (quantidade == 0)
        statusBar()->clearMessage();
    else if (quantidade == 1)
        mostrarStatus(tr("1 item selecionado. Shift (ou Ctrl) + clique adiciona outros; arraste para mover; Esc limpa."), 8000);
    else
        mostrarStatus(tr("%1 itens selecionados — arraste qualquer um para mover o grupo. Setas ajustam fino (Shift = 10), botão direito abre alinhar/distribuir, Delete exclui, Esc limpa.")
                          .arg(quantidade),
                      12000);
}

void JanelaPrincipal::aoAbrirNo(const No& no)
{
    // A device opens its record for anyone who can see the map; an object has only properties, so
    // without the right to edit the map the double click does nothing.
    if (!no.ehObjeto)
        abrirFicha(no.codigo, no.nome);
    else if (m_api->sessao().pode(QStringLiteral("mapa"), QStringLiteral("editar")))
        m_edicoes.abrirPropriedadesNo(no);
}

void JanelaPrincipal::aoAbrirEnlace(const Enlace& enlace)
{
    // A link between networks has no window to open here. Among the others, a monitored one opens
    // its consumption and the rest open their properties.
    if (enlace.ehRede)
        return;
    if (enlace.monitorar)
        abrirConsumo(enlace);
    else
        m_ligacoes.abrirPropriedadesEnlace(enlace);
}

// --- Edições e menus do mapa (EdicoesMapa, LigacoesMapa, MenusMapa) ----------

void JanelaPrincipal::criarNoEm(bool objeto, const QPointF& mundo)
{
    // Here and in colarNo the point is in map coordinates, not in screen ones, so the node lands
    // under the click whatever the zoom.
    m_edicoes.criarNoEm(objeto, mundo);
}

void JanelaPrincipal::excluirNoDoMapa(const No& no)
{
    m_edicoes.excluirNo(no);
}

void JanelaPrincipal::excluirSelecionados(const QStringList& chaves)
{
    m_edicoes.excluirSelecionados(chaves);
}

void JanelaPrincipal::abrirAparenciaMapa()
{
    m_edicoes.abrirAparenciaMapa();
}

void JanelaPrincipal::copiarNo(const No& no)
{
    m_edicoes.copiarNo(no);
}

void JanelaPrincipal::colarNo(const QPointF& mundo)
{
    m_edicoes.colarNo(mundo);
}

void JanelaPrincipal::enfileirarComando(const No& no, const QString& tipo)
{
    m_edicoes.enfileirarComando(no, tipo);
}

void JanelaPrincipal::abrirPropriedadesRede(const No& rede)
{
    m_edicoes.abrirPropriedadesRede(rede);
}

void JanelaPrincipal::iniciarReligar(const Enlace& enlace, const QString& qual)
{
    // First half of a reconnection: the link and the end to be changed are noted in m_ligacoes,
    // and the second half comes through concluirReligar when the map reports the equipment
    // clicked. Going back to navigation closes it.
    m_ligacoes.iniciarReligar(enlace, qual);
}

void JanelaPrincipal::concluirReligar(const No& novoDestino)
{
    m_ligacoes.concluirReligar(novoDestino);
}

void JanelaPrincipal::religarPeloMenu(const Enlace& enlace)
{
    m_ligacoes.religarPeloMenu(enlace);
}

void JanelaPrincipal::menuDoNo(const No& no, QPoint onde)
{
    m_menus.menuDoNo(no, onde);
}

void JanelaPrincipal::menuDoEnlace(const Enlace& enlace, QPoint onde)
{
    m_menus.menuDoEnlace(enlace, onde);
}

void JanelaPrincipal::menuDoFundo(const QPointF& mundo, QPoint onde)
{
    // Two points travel together: onde places the menu on the screen, while mundo is the spot on
    // the map for what the menu creates or pastes.
    m_menus.menuDoFundo(mundo, onde);
}

void JanelaPrincipal::menuDaSelecao(const No& noClicado, int quantidade, QPoint onde)
{
    m_menus.menuDaSelecao(noClicado, quantidade, onde);
}

void JanelaPrincipal::acrescentarLigarAOutro(QMenu* menu, const No& no, bool desenha, bool poucosNos)
{
    m_menus.acrescentarLigarAOutro(menu, no, desenha, poucosNos);
}

}
