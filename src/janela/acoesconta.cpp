/*
 * Adds the theme menu, the user's button and the exit button to the toolbar, and carries out what
 * they ask for through the window and the server API. A theme chosen in the menu goes to the
 * window; the methods here load it from the account, save it there and mark it in the menu. Both
 * ways of ending the session stop the periodic query first, then forget the stored session and
 * close the window.
 */
#include "janela/acoesconta.h"

#include <QAction>
#include <QActionGroup>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "administracao/telaadministracao.h"
#include "janela/janelaprincipal.h"
#include "nucleo/clienteapi.h"
#include "nucleo/dialogologin.h"
#include "nucleo/leituras.h"

namespace zarn {

AcoesConta::AcoesConta(JanelaPrincipal& janela, ClienteApi* api, QTimer& consulta)
    : m_janela(janela), m_api(api), m_consulta(consulta)
{
}

void AcoesConta::mostrarStatus(const QString& texto, int ms)
{
    m_janela.statusBar()->showMessage(texto, ms);
}

void AcoesConta::acrescentarNaBarra(QToolBar* barra)
{
    const Sessao& s = m_api->sessao();
    m_botaoTema = new QToolButton(barra);
    m_botaoTema->setText(tr("Tema"));
    m_botaoTema->setToolTip(tr("Tema da interface (fica gravado na sua conta)"));
    m_botaoTema->setPopupMode(QToolButton::InstantPopup);
    auto* menuTema = new QMenu(m_botaoTema);
    m_grupoTemas = new QActionGroup(menuTema);
    m_grupoTemas->setExclusive(true);
    for (const auto& [id, nome] : Tema::disponiveis()) {
        QAction* a = menuTema->addAction(nome);
        a->setCheckable(true);
        a->setData(id);
        a->setChecked(id == m_janela.tema().nome);
        m_grupoTemas->addAction(a);
        // Listens to triggered, which setChecked does not emit, so marking an item from code
        // applies nothing. The theme id is copied into the lambda because the loop variable is
        // gone by the time of the click.
        QObject::connect(a, &QAction::triggered, &m_janela, [this, id = id] { m_janela.aplicarTemaPorNome(id, true); });
    }
    m_botaoTema->setMenu(menuTema);
    barra->addWidget(m_botaoTema);

    const bool admin = s.ehAdministrador();
    QAction* usuario = barra->addAction(admin ? tr("%1 (%2)").arg(s.nome, s.permissao) : s.nome);
    usuario->setToolTip(tr("Trocar a minha senha"));
    QObject::connect(usuario, &QAction::triggered, &m_janela, [this] {
        TelaAdministracao* administracao = m_janela.telaAdministracao();
        // The screen is looked up at click time; when it does not exist or is not among the tabs,
        // the click does nothing.
        if (administracao && m_janela.abas()->indexOf(administracao) >= 0) {
            m_janela.abas()->setCurrentWidget(administracao);
            administracao->mostrarMinhaSenha();
        }
    });

    QAction* sair = barra->addAction(tr("Sair"));
    QObject::connect(sair, &QAction::triggered, &m_janela, [this] { this->sair(); });
}

void AcoesConta::carregarTemaDaConta()
{
    // temaDaContaResolvido is called on success and on failure alike, so the window learns that
    // the attempt is over either way. When the account's theme is already the one in use, it is
    // only written to the local settings.
    m_api->buscarApp(QStringLiteral("/tema.php"), [this](const QJsonObject& r) {
        const QString t = lerTexto(r.value(QStringLiteral("tema")));
        if (!t.isEmpty()) {
            if (Tema::porNome(t).nome != m_janela.tema().nome)
                m_janela.aplicarTemaPorNome(t, false);
            else
                QSettings().setValue(QStringLiteral("tema"), m_janela.tema().nome);
        }
        m_janela.temaDaContaResolvido();
    }, tr("carregar o tema da sua conta"), &m_janela, [this](const QString&) { m_janela.temaDaContaResolvido(); });
}

void AcoesConta::marcarTema(const QString& nome)
{
    if (!m_grupoTemas)
        return;
    for (QAction* a : m_grupoTemas->actions()) {
        const bool antes = a->blockSignals(true);
        // Each action gets its own state, so a name that is not in the menu leaves none checked.
        a->setChecked(a->data().toString() == nome);
        a->blockSignals(antes);
    }
}

void AcoesConta::salvarTemaNaConta(const QString& nome)
{
    m_api->enviarApp(QStringLiteral("/tema.php"), QJsonObject{{QStringLiteral("tema"), nome}},
                     [this](const QJsonObject&) {
                         mostrarStatus(tr("Tema salvo na sua conta — vale também no site e no celular."), 6000);
                     },
                     tr("salvar o tema na sua conta"), &m_janela);
}

void AcoesConta::sair()
{
    const auto resposta = QMessageBox::question(&m_janela, tr("Sair"), tr("Encerrar a sessão e fechar o programa?"),
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (resposta != QMessageBox::Yes)
        return;
    m_consulta.stop();
    DialogoLogin::esquecerSessaoGuardada();
    // The server's answer comes later, and the window may be gone by then; QPointer turns null in
    // that case.
    QPointer<JanelaPrincipal> janela(&m_janela);
    m_api->sair([janela] {
        if (janela)
            janela->close();
    });
}

void AcoesConta::sessaoExpirada()
{
    // Stopped before the box opens: exec runs its own event loop, in which the timer would go on
    // firing.
    m_consulta.stop();
    DialogoLogin::esquecerSessaoGuardada();
    QMessageBox caixa(QMessageBox::Warning, tr("Sessão"),
                      tr("A sessão expirou ou o acesso foi revogado. O programa vai fechar; abra de novo para entrar."),
                      QMessageBox::Ok, &m_janela);
    caixa.setObjectName(QStringLiteral("sessaoExpirou"));
    caixa.setDefaultButton(static_cast<QPushButton*>(nullptr));
    caixa.exec();
    m_janela.close();
}

}
