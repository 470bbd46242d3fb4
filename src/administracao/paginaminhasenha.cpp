/*
 * Builds a page with two independent forms, one that changes the login password of whoever is
 * signed in and one that shows and saves that person's AI account. Requests go out through m_api
 * and the answers come back in callbacks that update the widgets. The AI section starts hidden and
 * appears once account data passes through aplicarMinhaContaIa, which both the load and a
 * successful save call. Two flags steer that section: one marks unsaved edits, which a reload must
 * not overwrite, and the other tells whether the stored password is on screen.
 */
#include "administracao/paginaminhasenha.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"
#include "nucleo/temaatual.h"

namespace zarn {

namespace {

constexpr int MARGEM = 14;
constexpr int LARGURA_CAMPO = 320;
constexpr int ESPACO_SECOES = 18;
// The number 8 is also written out in the placeholder, the form label and the error message, so a
// change here needs those texts and their translations changed too.
constexpr int TAMANHO_MINIMO_SENHA = 8;
// setMaxLength cuts text set by code as well as typed text: a 130-character name coming from the
// server would show only its first 120.
constexpr int MAX_USUARIO_IA = 120;
constexpr int MAX_SENHA_IA = 200;
constexpr int ESPERA_SALVAR_MS = 20000;

// The name must be plain Latin-1, since it goes through QLatin1String. The width limit is only a
// default: the AI password field lifts it because its row carries the limit instead.
QLineEdit* campoSenha(QWidget* pai, const char* nome)
{
    auto* c = new QLineEdit(pai);
    c->setObjectName(QLatin1String(nome));
    c->setEchoMode(QLineEdit::Password);
    c->setMaximumWidth(LARGURA_CAMPO);
    return c;
}

// Returns a layout with no parent, so the caller has to add it to another layout, which then takes
// ownership. Fields grow with the window until they reach their own maximum width.
QFormLayout* formulario()
{
    auto* f = new QFormLayout;
    f->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return f;
}

}

// Creates every widget and connection but requests nothing from the server. Widgets get a parent
// on creation or through a layout, so Qt destroys them with the page.
PaginaMinhaSenha::PaginaMinhaSenha(ClienteApi* api, QWidget* parent) : PaginaAdministracao(api, parent)
{
    // Sem rolagem: os dois formulários cabem em qualquer janela de uso, e uma
    // área de rolagem aqui deixava barras à mostra depois da troca de tema.
    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    auto* conteudo = new QWidget(this);
    externo->addWidget(conteudo);
    auto* coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(MARGEM, MARGEM, MARGEM, MARGEM);

    m_notaMinhaSenha = new QLabel(conteudo);
    m_notaMinhaSenha->setObjectName(QStringLiteral("notaMinhaSenha"));
    m_notaMinhaSenha->setWordWrap(true);
    m_notaMinhaSenha->setTextFormat(Qt::RichText);
    coluna->addWidget(m_notaMinhaSenha);

    QFormLayout* fSenha = formulario();
    m_campoSenhaAtual = campoSenha(conteudo, "campoSenhaAtual");
    m_campoSenhaNova = campoSenha(conteudo, "campoSenhaNova");
    m_campoSenhaNova->setPlaceholderText(tr("mínimo de 8 caracteres"));
    m_campoSenhaRepetida = campoSenha(conteudo, "campoSenhaRepetida");
    fSenha->addRow(tr("Senha atual"), m_campoSenhaAtual);
    fSenha->addRow(tr("Nova senha (mínimo 8 caracteres)"), m_campoSenhaNova);
    fSenha->addRow(tr("Repita a nova senha"), m_campoSenhaRepetida);
    coluna->addLayout(fSenha);

    m_retornoMinhaSenha = new QLabel(conteudo);
    m_retornoMinhaSenha->setObjectName(QStringLiteral("retornoMinhaSenha"));
    m_retornoMinhaSenha->setWordWrap(true);
    // Plain text, because this label also shows error messages received from the request: a "<" in
    // one must appear as typed and not be read as markup.
    m_retornoMinhaSenha->setTextFormat(Qt::PlainText);
    m_retornoMinhaSenha->hide();
    coluna->addWidget(m_retornoMinhaSenha);

    auto* linhaAlterar = new QHBoxLayout;
    m_botaoAlterarSenha = new QPushButton(tr("Alterar senha"), conteudo);
    linhaAlterar->addWidget(m_botaoAlterarSenha);
    linhaAlterar->addStretch(1);
    coluna->addLayout(linhaAlterar);
    coluna->addSpacing(ESPACO_SECOES);

    m_tituloContaIa = new QLabel(tr("<b>Minha conta de IA</b>"), conteudo);
    m_tituloContaIa->setObjectName(QStringLiteral("tituloContaIa"));
    m_tituloContaIa->hide();
    coluna->addWidget(m_tituloContaIa);
    m_acessoContaIa = new QLabel(conteudo);
    m_acessoContaIa->setObjectName(QStringLiteral("acessoContaIa"));
    m_acessoContaIa->setWordWrap(true);
    m_acessoContaIa->setTextFormat(Qt::PlainText);
    m_acessoContaIa->hide();
    coluna->addWidget(m_acessoContaIa);

    // One container holds the whole editable part, so a single setVisible shows or hides the form,
    // its messages and the save button together.
    m_caixaContaIa = new QWidget(conteudo);
    m_caixaContaIa->setObjectName(QStringLiteral("caixaContaIa"));
    m_caixaContaIa->hide();
    auto* caixa = new QVBoxLayout(m_caixaContaIa);
    caixa->setContentsMargins(0, 0, 0, 0);
    auto* explica = new QLabel(
        tr("A IA usa a sua conta na nimbra. A senha nunca volta para a tela: em branco, fica a atual."),
        m_caixaContaIa);
    explica->setWordWrap(true);
    caixa->addWidget(explica);

    QFormLayout* fConta = formulario();
    m_campoUsuarioContaIa = new QLineEdit(m_caixaContaIa);
    m_campoUsuarioContaIa->setObjectName(QStringLiteral("campoUsuarioContaIa"));
    m_campoUsuarioContaIa->setMaxLength(MAX_USUARIO_IA);
    m_campoUsuarioContaIa->setMaximumWidth(LARGURA_CAMPO);
    auto* linhaSenha = new QWidget(m_caixaContaIa);
    auto* hs = new QHBoxLayout(linhaSenha);
    hs->setContentsMargins(0, 0, 0, 0);
    hs->setSpacing(8);
    m_campoSenhaContaIa = campoSenha(linhaSenha, "campoSenhaContaIa");
    m_campoSenhaContaIa->setMaxLength(MAX_SENHA_IA);
    // A linha inteira (campo e "Mostrar") na largura dos outros campos.
    m_campoSenhaContaIa->setMaximumWidth(QWIDGETSIZE_MAX);
    linhaSenha->setMaximumWidth(LARGURA_CAMPO);
    m_botaoVerSenhaContaIa = new QPushButton(tr("Mostrar"), linhaSenha);
    m_botaoVerSenhaContaIa->setObjectName(QStringLiteral("botaoVerSenhaContaIa"));
    // Inside a dialog, an auto-default button could be triggered by Enter in a field; turning that
    // off keeps Enter from revealing the password.
    m_botaoVerSenhaContaIa->setAutoDefault(false);
    m_botaoVerSenhaContaIa->setCursor(Qt::PointingHandCursor);
    m_botaoVerSenhaContaIa->hide();
    hs->addWidget(m_campoSenhaContaIa, 1);
    hs->addWidget(m_botaoVerSenhaContaIa);
    m_comboModeloContaIa = new QComboBox(m_caixaContaIa);
    m_comboModeloContaIa->setObjectName(QStringLiteral("comboModeloContaIa"));
    m_comboModeloContaIa->setMaximumWidth(LARGURA_CAMPO);
    fConta->addRow(tr("Usuário da nimbra"), m_campoUsuarioContaIa);
    fConta->addRow(tr("Senha da nimbra"), linhaSenha);
    fConta->addRow(tr("Modelo"), m_comboModeloContaIa);
    caixa->addLayout(fConta);

    m_avisoContaIa = new QLabel(m_caixaContaIa);
    m_avisoContaIa->setObjectName(QStringLiteral("suave"));
    m_avisoContaIa->setWordWrap(true);
    m_avisoContaIa->setTextFormat(Qt::PlainText);
    m_avisoContaIa->hide();
    caixa->addWidget(m_avisoContaIa);
    m_retornoContaIa = new QLabel(m_caixaContaIa);
    m_retornoContaIa->setObjectName(QStringLiteral("retornoContaIa"));
    m_retornoContaIa->setWordWrap(true);
    m_retornoContaIa->setTextFormat(Qt::PlainText);
    m_retornoContaIa->hide();
    caixa->addWidget(m_retornoContaIa);
    auto* linhaSalvar = new QHBoxLayout;
    m_botaoSalvarContaIa = new QPushButton(tr("Salvar conta de IA"), m_caixaContaIa);
    linhaSalvar->addWidget(m_botaoSalvarContaIa);
    linhaSalvar->addStretch(1);
    caixa->addLayout(linhaSalvar);
    coluna->addWidget(m_caixaContaIa);
    coluna->addStretch(1);

    // Rótulos das duas formas com a mesma largura: os campos começam no mesmo x.
    QList<QWidget*> rotulos;
    int largura = 0;
    for (QFormLayout* f : {fSenha, fConta}) {
        for (int i = 0; i < f->rowCount(); ++i) {
            // A row may have no label, in which case itemAt returns null and the row is skipped.
            if (QLayoutItem* item = f->itemAt(i, QFormLayout::LabelRole); item && item->widget()) {
                rotulos << item->widget();
                // Keeps the widest label of both forms. With hints of 120 and 190 pixels, every
                // label ends up at least 190 wide.
                largura = qMax(largura, item->widget()->sizeHint().width());
            }
        }
    }
    for (QWidget* r : std::as_const(rotulos))
        r->setMinimumWidth(largura);

    // textEdited and activated fire only on user action, not on setText or setCurrentIndex.
    // Filling the form from a reply therefore doesn't mark it as edited; connecting textChanged
    // instead would make the first load block all later ones.
    auto marcarEditada = [this] { m_contaIaEditada = true; };
    connect(m_campoUsuarioContaIa, &QLineEdit::textEdited, this, marcarEditada);
    connect(m_campoSenhaContaIa, &QLineEdit::textEdited, this, marcarEditada);
    connect(m_comboModeloContaIa, &QComboBox::activated, this, marcarEditada);
    connect(m_botaoVerSenhaContaIa, &QPushButton::clicked, this, &PaginaMinhaSenha::alternarSenhaContaIa);
    connect(m_botaoAlterarSenha, &QPushButton::clicked, this, &PaginaMinhaSenha::trocarPropriaSenha);
    connect(m_botaoSalvarContaIa, &QPushButton::clicked, this, &PaginaMinhaSenha::salvarMinhaContaIa);

    atualizarNotaMinhaSenha();
}

void PaginaMinhaSenha::atualizarNotaMinhaSenha()
{
    // The label renders rich text, so both names are escaped: "a<b" becomes "a&lt;b". The
    // two-argument arg() replaces both markers in one pass, so a "%2" inside the user name stays
    // as it is.
    const Sessao& s = m_api->sessao();
    m_notaMinhaSenha->setText(tr("Trocando a senha de <b>%1</b> (%2). Só você pode trocar a sua senha — nem o "
                                 "administrador vê a atual.")
                                  .arg(s.usuario.toHtmlEscaped(), s.nome.toHtmlEscaped()));
}

// Checks run in order (empty, too short, different) and the first failure shows its message and
// returns without a request. Passwords aren't trimmed, so spaces count as characters.
void PaginaMinhaSenha::trocarPropriaSenha()
{
    const QString atual = m_campoSenhaAtual->text();
    const QString nova = m_campoSenhaNova->text();
    const QString repetida = m_campoSenhaRepetida->text();
    if (atual.isEmpty() || nova.isEmpty()) {
        mostrarRetornoSenha(tr("Informe a senha atual e a nova."), true);
        return;
    }
    // size() counts UTF-16 units: 7 is refused, 8 passes.
    if (nova.size() < TAMANHO_MINIMO_SENHA) {
        mostrarRetornoSenha(tr("A nova senha precisa de pelo menos 8 caracteres."), true);
        return;
    }
    if (repetida != nova) {
        mostrarRetornoSenha(tr("A confirmação não confere com a nova senha."), true);
        return;
    }
    // Um segundo clique mandaria a troca de novo; a segunda falharia (a senha
    // atual já mudou) e esconderia o sucesso da primeira.
    m_botaoAlterarSenha->setEnabled(false);
    m_api->enviarApp(
        QStringLiteral("/minha_senha.php"),
        QJsonObject{{QStringLiteral("senha_atual"), atual},
                    {QStringLiteral("senha_nova"), nova},
                    {QStringLiteral("senha_confirma"), repetida}},
        [this](const QJsonObject&) {
            m_botaoAlterarSenha->setEnabled(true);
            m_campoSenhaAtual->clear();
            m_campoSenhaNova->clear();
            m_campoSenhaRepetida->clear();
            const QString texto = tr("Senha alterada. Use a nova no próximo login.");
            mostrarRetornoSenha(texto, false);
            emit aviso(texto);
        },
        tr("trocar a senha"), this,
        [this](const QString& mensagem) {
            // Both callbacks must re-enable the button, or the form would stay locked. On failure
            // the typed passwords stay in the fields, so the person can correct one and retry.
            m_botaoAlterarSenha->setEnabled(true);
            mostrarRetornoSenha(mensagem, true);
        });
}

void PaginaMinhaSenha::carregarMinhaContaIa()
{
    m_api->buscarApp(
        QStringLiteral("/minha_conta_ia.php"),
        [this](const QJsonObject& r) { aplicarMinhaContaIa(lerObjeto(r.value(QStringLiteral("conta")))); },
        tr("carregar a sua conta de IA"), this);
}

// Works in two stages. Visibility, the access line and the reveal button are refreshed on every
// call; field contents are replaced only when editing is allowed and nothing is waiting to be
// saved.
void PaginaMinhaSenha::aplicarMinhaContaIa(const QJsonObject& conta)
{
    m_tituloContaIa->show();
    const bool podeEditar = lerFlag(conta.value(QStringLiteral("pode_editar")), false);
    m_acessoContaIa->setText(
        tr("Seu acesso à IA: %1.").arg(lerTexto(conta.value(QStringLiteral("acesso_ia_rotulo")))));
    m_acessoContaIa->setVisible(!podeEditar);
    m_caixaContaIa->setVisible(podeEditar);
    if (!podeEditar)
        return;

    const bool senhaConfigurada = lerFlag(conta.value(QStringLiteral("senha_configurada")), false);
    // Revealing needs both a stored password and an administrator session; when either is missing
    // the button hides.
    const bool revela = senhaConfigurada && m_api->sessao().ehAdministrador();
    m_botaoVerSenhaContaIa->setVisible(revela);
    // Done before the edited check, so a field left in clear text is masked again even while the
    // person has unsaved changes.
    if (!revela)
        mascararSenhaContaIa();
    if (m_contaIaEditada)
        return;

    m_campoUsuarioContaIa->setText(lerTexto(conta.value(QStringLiteral("usuario"))));
    // setText leaves the cursor at the end, which would scroll a long name out of view; position 0
    // shows its beginning.
    m_campoUsuarioContaIa->setCursorPosition(0);
    m_campoSenhaContaIa->clear();
    m_campoSenhaContaIa->setPlaceholderText(senhaConfigurada ? tr("configurada — deixe em branco para manter")
                                                             : tr("não configurada"));

    const QString modelo = lerTexto(conta.value(QStringLiteral("modelo")));
    {
        const QSignalBlocker bloqueio(m_comboModeloContaIa);
        m_comboModeloContaIa->clear();
        for (const QJsonValue& v : lerArray(conta.value(QStringLiteral("modelos")))) {
            const QString m = lerTexto(v);
            m_comboModeloContaIa->addItem(m, m);
        }
        // A saved model that is no longer on offer is put first, so that saving the form doesn't
        // silently switch it. With models "a" and "b" and "c" saved, the list becomes c, a, b and
        // "c" is selected.
        if (!modelo.isEmpty() && m_comboModeloContaIa->findData(modelo) < 0)
            m_comboModeloContaIa->insertItem(0, modelo, modelo);
        const int i = m_comboModeloContaIa->findData(modelo);
        // With no saved model to find, the first entry is chosen; an empty list gives -1, meaning
        // no selection.
        m_comboModeloContaIa->setCurrentIndex(i >= 0 ? i : (m_comboModeloContaIa->count() > 0 ? 0 : -1));
    }
    const QString avisoConta = lerTexto(conta.value(QStringLiteral("aviso")));
    m_avisoContaIa->setText(avisoConta);
    m_avisoContaIa->setVisible(!avisoConta.isEmpty());
}

// Changes only the display state and leaves the field's text alone, so a caller that wants the
// earlier text back must restore it itself.
void PaginaMinhaSenha::mascararSenhaContaIa()
{
    m_senhaContaIaRevelada = false;
    m_campoSenhaContaIa->setEchoMode(QLineEdit::Password);
    m_botaoVerSenhaContaIa->setText(tr("Mostrar"));
}

// Acts as a toggle. Hiding is immediate, while showing asks the server for the credential on each
// click and changes the field only when the reply brings a value.
void PaginaMinhaSenha::alternarSenhaContaIa()
{
    if (m_senhaContaIaRevelada) {
        // If the revealed value was left untouched, what was there before comes back. A field that
        // was empty becomes empty again, and a later save sends it blank, which keeps the current
        // password. If the person altered the revealed text, the altered text stays, now masked.
        if (m_campoSenhaContaIa->text() == m_valorReveladoContaIa)
            m_campoSenhaContaIa->setText(m_textoAntesDeRevelarContaIa);
        mascararSenhaContaIa();
        return;
    }
    m_api->buscarCredencial(
        QStringLiteral("usuario.nimbra_senha"), m_api->sessao().codigo,
        [this](bool configurado, const QString& valor, const QString& erro) {
            if (!erro.isEmpty()) {
                emit aviso(erro);
            } else if (configurado) {
                // Captured when the reply arrives, not at the click, so anything typed while
                // waiting is kept too.
                m_textoAntesDeRevelarContaIa = m_campoSenhaContaIa->text();
                m_valorReveladoContaIa = valor;
                m_campoSenhaContaIa->setText(valor);
                m_campoSenhaContaIa->setEchoMode(QLineEdit::Normal);
                m_senhaContaIaRevelada = true;
                m_botaoVerSenhaContaIa->setText(tr("Ocultar"));
            } else {
                emit aviso(tr("Nada gravado para este campo."));
            }
        },
        this);
}

// Sends the whole form at once. The user name is trimmed but the password isn't, since spaces may
// belong to it; with no model selected, currentData() gives an empty string.
void PaginaMinhaSenha::salvarMinhaContaIa()
{
    m_botaoSalvarContaIa->setEnabled(false);
    m_retornoContaIa->hide();
    const QJsonObject corpo{{QStringLiteral("nimbra_usuario"), m_campoUsuarioContaIa->text().trimmed()},
                            {QStringLiteral("nimbra_senha"), m_campoSenhaContaIa->text()},
                            {QStringLiteral("nimbra_modelo"), m_comboModeloContaIa->currentData().toString()}};
    m_api->enviarApp(
        QStringLiteral("/minha_conta_ia_salvar.php"), corpo,
        [this](const QJsonObject& r) {
            m_botaoSalvarContaIa->setEnabled(true);
            // Must come before aplicarMinhaContaIa, which would otherwise return early and leave
            // the typed password in the field instead of clearing it and showing the server's
            // values.
            m_contaIaEditada = false;
            aplicarMinhaContaIa(lerObjeto(r.value(QStringLiteral("conta"))));
            const QString texto = tr("Conta de IA salva.");
            mostrarRetornoContaIa(texto, false);
            emit aviso(texto);
        },
        tr("salvar a conta de IA"), this,
        [this](const QString& mensagem) {
            m_botaoSalvarContaIa->setEnabled(true);
            mostrarRetornoContaIa(mensagem, true);
        });
    // Frees the button after about 20 seconds even if neither callback has run by then. With the
    // page as context, the timer does nothing once the page is destroyed.
    QTimer::singleShot(ESPERA_SALVAR_MS, Qt::CoarseTimer, this, [this] { m_botaoSalvarContaIa->setEnabled(true); });
}

void PaginaMinhaSenha::mostrarRetornoSenha(const QString& texto, bool erro)
{
    mostrarRetorno(m_retornoMinhaSenha, texto, erro);
}

void PaginaMinhaSenha::mostrarRetornoContaIa(const QString& texto, bool erro)
{
    mostrarRetorno(m_retornoContaIa, texto, erro);
}

void PaginaMinhaSenha::mostrarRetorno(QLabel* rotulo, const QString& texto, bool erro)
{
    rotulo->setText(texto);
    // The lambda copies erro, so it stays valid if the style is computed again after this function
    // returns.
    TemaAtual::estilizar(rotulo, m_tema, [erro](const Tema& t) { return estiloResultado(erro ? t.erro : t.sucesso); });
    rotulo->show();
}

}
