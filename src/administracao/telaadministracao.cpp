/*
 * Builds the tabs once, by the rights of the session, and then steers them: theme, reloads,
 * notices and the choice of the current tab. montar() leaves the pointer of a page null when the
 * rights exclude it, and later methods test those pointers before using a page. Pages derived from
 * PaginaAdministracao pass through ligarPagina(), which enters them in m_proprias, the list that
 * definirTema() walks. The password page goes the same way but stays hidden until the window asks
 * for its tab.
 */
#include "administracao/telaadministracao.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "administracao/paginaatualizacoes.h"
#include "administracao/paginabackups.h"
#include "administracao/paginaminhasenha.h"
#include "administracao/paginapermissoes.h"
#include "administracao/paginasistema.h"
#include "administracao/paginausuarios.h"
#include "administracao/telavigia.h"
#include "nucleo/clienteapi.h"
#include "nucleo/temaatual.h"

namespace zarn {

namespace {
constexpr int MARGEM_TELA = 8;
}

// m_tema must hold a theme before montar() runs, since montar() hands it to the pages it creates.
TelaAdministracao::TelaAdministracao(ClienteApi* api, QWidget* parent)
    : QWidget(parent), m_api(api), m_tema(TemaAtual::tema())
{
    montar();
}

// Asks the session on each call and stores nothing, which lets atualizar() notice rights that
// changed after the tabs were built.
bool TelaAdministracao::pode(const char* modulo, const char* acao) const
{
    return m_api->sessao().pode(QLatin1String(modulo), QLatin1String(acao));
}

// Separate from acrescentarPropria() because the password page needs the theme and the notices
// before it is a tab.
void TelaAdministracao::ligarPagina(PaginaAdministracao* pagina)
{
    pagina->definirTema(m_tema);
    m_proprias.append(pagina);
    connect(pagina, &PaginaAdministracao::aviso, this, &TelaAdministracao::aviso);
}

void TelaAdministracao::acrescentarPropria(PaginaAdministracao* pagina, const QString& titulo)
{
    ligarPagina(pagina);
    m_abas->addTab(pagina, titulo);
}

void TelaAdministracao::montar()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(MARGEM_TELA, MARGEM_TELA, MARGEM_TELA, MARGEM_TELA);
    m_abas = new QTabWidget(this);

    // As duas páginas de edição só entram no ramo de quem vê as configurações:
    // quem edita sem ver não ganha nenhuma delas.
    if (pode("configuracoes", "ver")) {
        m_paginaSistema = new PaginaSistema(m_api, this);
        acrescentarPropria(m_paginaSistema, tr("Sistema e IA"));
        if (pode("configuracoes", "editar")) {
            m_paginaBackups = new PaginaBackups(m_api, this);
            acrescentarPropria(m_paginaBackups, tr("Backup"));
            m_paginaAtualizacoes = new PaginaAtualizacoes(m_api, this);
            acrescentarPropria(m_paginaAtualizacoes, tr("Atualizações"));
        }
    }
    if (pode("usuarios", "ver")) {
        // These two pages are created together, and atualizar() relies on it: it tests only
        // m_paginaUsuarios before using m_paginaPermissoes.
        m_paginaUsuarios = new PaginaUsuarios(m_api, this);
        acrescentarPropria(m_paginaUsuarios, tr("Usuários"));
        m_paginaPermissoes = new PaginaPermissoes(m_api, this);
        acrescentarPropria(m_paginaPermissoes, tr("Matriz de permissões"));
    }
    if (pode("dispositivos", "ver")) {
        // Carrega-se sozinha ao nascer e no seu "Atualizar".
        m_paginaVigia = new TelaVigia(m_api, m_tema, this);
        // TelaVigia does not derive from PaginaAdministracao, so it stays out of m_proprias and
        // follows theme changes by itself.
        acrescentarPagina(m_paginaVigia, tr("Vigia da IA"));
    }

    layout->addWidget(m_abas);

    // A página de atualizações só se consulta enquanto é a aba atual.
    if (m_paginaAtualizacoes) {
        // Comparing widgets instead of an index keeps this right when the window appends more
        // tabs. The first tab added becomes current before this connection exists, but that is
        // "Sistema e IA", never the updates page.
        connect(m_abas, &QTabWidget::currentChanged, this, [this] {
            m_paginaAtualizacoes->definirCorrente(m_abas->currentWidget() == m_paginaAtualizacoes);
        });
    }

    // Montada sempre, mas só vira aba por acrescentarPaginaMinhaSenha().
    m_paginaMinhaSenha = new PaginaMinhaSenha(m_api, this);
    ligarPagina(m_paginaMinhaSenha);
    // As a child outside the layout it would otherwise be drawn over the tabs when the screen is
    // shown.
    m_paginaMinhaSenha->hide();
}

void TelaAdministracao::acrescentarPagina(QWidget* pagina, const QString& titulo)
{
    if (pagina)
        m_abas->addTab(pagina, titulo);
}

void TelaAdministracao::acrescentarPaginaMinhaSenha()
{
    // The tab widget itself is the record of whether the page was added: indexOf() gives -1 until
    // then.
    if (m_abas->indexOf(m_paginaMinhaSenha) >= 0)
        return;
    m_abas->addTab(m_paginaMinhaSenha, tr("Minha senha"));
}

// "Sistema" finds "Sistema e IA". The comparison uses the displayed, translated title, and without
// a match the current tab stays.
void TelaAdministracao::irParaSubAba(const QString& titulo)
{
    for (int i = 0; i < m_abas->count(); ++i) {
        if (m_abas->tabText(i).startsWith(titulo, Qt::CaseSensitive)) {
            m_abas->setCurrentIndex(i);
            return;
        }
    }
}

void TelaAdministracao::mostrarMinhaSenha()
{
    const int i = m_abas->indexOf(m_paginaMinhaSenha);
    if (i >= 0)
        m_abas->setCurrentIndex(i);
}

// The markers are window background (%1), text (%2), card (%3), alternate background (%4), border
// (%5), danger (%6) and disabled text (%7). The #perigo:disabled rule is needed because an id
// selector outweighs QPushButton:disabled, so a disabled danger button would stay red without it.
QString TelaAdministracao::folhaDeEstilo(const Tema& tema)
{
    const QString desabilitado = corDeTextoDesabilitado(tema);
    // Vermelho fixo por família (escura ou clara), qualquer que seja o perigo do tema.
    const QString perigo = tema.escuro ? QStringLiteral("#ef4444") : QStringLiteral("#b91c1c");
    return QStringLiteral(
               "QWidget { background: %1; color: %2; }"
               "QTableWidget { background: %3; alternate-background-color: %4; color: %2;  "
               "gridline-color: %5; border: 1px solid %5; border-radius: 6px; }"
               "QHeaderView::section { background: %4; color: %2; border: 0;  "
               "border-bottom: 1px solid %5; padding: 5px; }"
               "QLineEdit, QPlainTextEdit, QComboBox, QSpinBox, QTimeEdit { background: %3; color: %2;  "
               "border: 1px solid %5; border-radius: 6px; padding: 4px 6px; }"
               "QPushButton { background: %3; color: %2; border: 1px solid %5;  "
               "border-radius: 6px; padding: 5px 12px; }"
               "QPushButton:disabled { color: %7; }"
               "QPushButton#perigo { background: %6; color: #ffffff; border-color: %6;  "
               "font-weight: 600; }"
               "QPushButton#perigo:disabled { background: %3; color: %7; border-color: %5;  "
               "font-weight: normal; }"
               "QTabBar::tab { background: %4; color: %2; padding: 6px 12px; }"
               "QTabBar::tab:selected { background: %3; }")
        .arg(tema.fundo.name(), tema.texto.name(), tema.cartao.name(), tema.fundoAlternado.name(),
             tema.borda.name(), perigo, desabilitado);
}

// The style sheet reaches the child widgets by inheritance; the loop is for what the pages colour
// from their own copy of the theme.
void TelaAdministracao::definirTema(const Tema& tema)
{
    m_tema = tema;
    setStyleSheet(folhaDeEstilo(tema));
    for (PaginaAdministracao* p : std::as_const(m_proprias))
        p->definirTema(tema);
}

// The pointer tells whether the page was built, and pode() whether it may still be loaded; both
// have to hold. The password page is tested for neither, because montar() creates it for every
// profile.
void TelaAdministracao::atualizar()
{
    if (m_paginaUsuarios && pode("usuarios", "ver")) {
        m_paginaUsuarios->carregarUsuarios();
        m_paginaPermissoes->carregarMatriz();
    }
    if (m_paginaSistema && pode("configuracoes", "ver")) {
        m_paginaSistema->carregarConfiguracoes();
        if (m_paginaBackups && pode("configuracoes", "editar"))
            m_paginaBackups->carregarBackups();
        if (m_paginaAtualizacoes && pode("configuracoes", "editar"))
            m_paginaAtualizacoes->carregarAtualizacoes();
    }
    m_paginaMinhaSenha->atualizarNotaMinhaSenha();
    m_paginaMinhaSenha->carregarMinhaContaIa();
}

}
