/*
 * Shows the e-mail accounts in a table and creates, edits and deletes them through the API.
 * aoReceberContas keeps the reply's array and builds one row per entry in the same order, so a row
 * number also serves as an index into m_contas. New and existing accounts share one form, and
 * after a save or a deletion the list is fetched again instead of being changed in place. The
 * buttons are set both by aplicarPermissao and by each reply, and whichever ran last decides.
 */
#include "comunicacao/contasemail.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cadastros/formulariogenerico.h"
#include "comunicacao/apoiocomunicacao.h"
#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"
#include "nucleo/temaatual.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

constexpr int PORTA_SMTP_PADRAO = 587;
constexpr int PORTA_IMAP_PADRAO = 993;
constexpr int PORTA_MAXIMA = 65535;

// "servidor:porta" numa substituição só: um "%1" no nome do servidor fica
// como veio, em vez de receber a porta.
QString servidorEPorta(const QJsonObject& conta, const char* chaveServidor, const char* chavePorta)
{
    // Server "mail" with port 587 gives "mail:587". Absent keys read as empty text and 0, which
    // gives ":0".
    return QStringLiteral("%1:%2").arg(conta.value(QLatin1String(chaveServidor)).toString(),
                                       QString::number(conta.value(QLatin1String(chavePorta)).toInt()));
}

}

ContasEmail::ContasEmail(ClienteApi* api, QWidget* parent)
    : QWidget(parent), m_api(api), m_tema(TemaAtual::tema())
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(tr("Contas de e-mail (SMTP/IMAP)"), this));
    tabelaContas = new QTableWidget(0, 6, this);
    tabelaContas->setHorizontalHeaderLabels(
        {tr("Descrição"), tr("SMTP"), tr("IMAP"), tr("Usuário"), tr("TLS"), tr("Ativa")});
    prepararTabela(tabelaContas, true);
    // The check comes before the call so that a double click without permission stays silent;
    // editarConta would answer it with a notice.
    connect(tabelaContas, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_podeEditar)
            editarConta();
    });
    l->addWidget(tabelaContas);
    m_carga = new AvisoDeCarga(tabelaContas, m_tema);
    // The table is empty until the first reply, so it starts in the loading state, which
    // aoReceberContas ends with pronto.
    m_carga->carregando();
    auto* linha = new QHBoxLayout;
    botaoNovaConta = new QPushButton(tr("Nova conta…"), this);
    botaoEditarConta = new QPushButton(tr("Editar…"), this);
    botaoExcluirConta = new QPushButton(tr("Excluir"), this);
    botaoExcluirConta->setObjectName(QStringLiteral("perigo"));
    connect(botaoNovaConta, &QPushButton::clicked, this, &ContasEmail::novaConta);
    connect(botaoEditarConta, &QPushButton::clicked, this, &ContasEmail::editarConta);
    connect(botaoExcluirConta, &QPushButton::clicked, this, &ContasEmail::excluirConta);
    linha->addWidget(botaoNovaConta);
    linha->addWidget(botaoEditarConta);
    linha->addWidget(botaoExcluirConta);
    linha->addStretch();
    l->addLayout(linha);
}

void ContasEmail::aplicarPermissao(bool podeEditar)
{
    // The flag is kept besides the buttons' state because a double click reaches editarConta
    // without passing through a button.
    m_podeEditar = podeEditar;
    setVisible(podeEditar);
    botaoNovaConta->setEnabled(podeEditar);
    botaoEditarConta->setEnabled(podeEditar);
    botaoExcluirConta->setEnabled(podeEditar);
}

void ContasEmail::carregarContas()
{
    m_api->buscarApp(QStringLiteral("/emails_contas.php"), [this](const QJsonObject& r) { aoReceberContas(r); },
                     tr("carregar as contas de e-mail"), this, m_carga->aoFalhar(tr("carregar as contas de e-mail")));
}

void ContasEmail::aoReceberContas(const QJsonObject& resposta)
{
    m_carga->pronto();
    // A missing "contas", or one that is not an array, becomes an empty array and leaves the table
    // without rows.
    m_contas = resposta.value(QStringLiteral("contas")).toArray();
    // Rows are appended below, so the old ones must go first, or row r would no longer match
    // m_contas.at(r).
    tabelaContas->setRowCount(0);
    const QString sim = tr("sim");
    const QString nao = tr("não");
    for (const QJsonValue& v : std::as_const(m_contas)) {
        const QJsonObject c = v.toObject();
        const int linha = tabelaContas->rowCount();
        tabelaContas->insertRow(linha);
        auto* primeira = new QTableWidgetItem(c.value(QStringLiteral("descricao")).toString());
        // The code goes into the first cell so that excluirConta can compare the row on screen
        // with the stored entry.
        primeira->setData(PAPEL_CODIGO, c.value(QStringLiteral("codigo")).toInt());
        tabelaContas->setItem(linha, 0, primeira);
        tabelaContas->setItem(linha, 1, new QTableWidgetItem(servidorEPorta(c, "smtp_servidor", "smtp_porta")));
        tabelaContas->setItem(linha, 2, new QTableWidgetItem(servidorEPorta(c, "imap_servidor", "imap_porta")));
        tabelaContas->setItem(linha, 3, new QTableWidgetItem(c.value(QStringLiteral("email_usuario")).toString()));
        tabelaContas->setItem(linha, 4, new QTableWidgetItem(c.value(QStringLiteral("ssl_tls")).toBool() ? sim : nao));
        tabelaContas->setItem(linha, 5, new QTableWidgetItem(c.value(QStringLiteral("ativo")).toBool() ? sim : nao));
    }
    // Each right defaults to no: without "pode", or without one of its keys, toBool gives false
    // and the button is disabled.
    const QJsonObject pode = resposta.value(QStringLiteral("pode")).toObject();
    botaoNovaConta->setEnabled(pode.value(QStringLiteral("criar")).toBool());
    botaoEditarConta->setEnabled(pode.value(QStringLiteral("editar")).toBool());
    botaoExcluirConta->setEnabled(pode.value(QStringLiteral("excluir")).toBool());
}

void ContasEmail::novaConta()
{
    // Code 0 with an empty object is how formularioConta recognises a new account.
    formularioConta(0, {});
}

void ContasEmail::editarConta()
{
    if (!m_podeEditar) {
        emit aviso(tr("Seu perfil não pode editar as contas de e-mail."));
        return;
    }
    const int r = tabelaContas->currentRow();
    // currentRow() is -1 when no cell is current, and the upper bound keeps at() inside the array.
    if (r < 0 || r >= m_contas.size()) {
        emit aviso(tr("Escolha uma conta na lista."));
        return;
    }
    // The form is filled from the last reply, not from a fresh request, so it shows the account as
    // it was when the list was loaded.
    formularioConta(codigoDaLinha(tabelaContas, r), m_contas.at(r).toObject());
}

void ContasEmail::excluirConta()
{
    const int r = tabelaContas->currentRow();
    if (r < 0 || r >= m_contas.size()) {
        emit aviso(tr("Escolha uma conta na lista."));
        return;
    }
    const QJsonObject conta = m_contas.at(r).toObject();
    const int codigo = conta.value(QStringLiteral("codigo")).toInt();
    // The code in the cell and the code in m_contas must agree before anything is deleted. If the
    // row shows code 9 while the entry at that index has 7, the deletion stops and the user is
    // asked to reload.
    if (!tabelaContas->item(r, 0) || codigoDaLinha(tabelaContas, r) != codigo) {
        emit aviso(tr("A lista mudou de lugar. Recarregue antes de excluir."));
        return;
    }
    const QString texto = tr("Excluir a conta “%1”?\n\nConta com mensagem na fila não é excluída — o servidor "
                             "recusa e explica.")
                              .arg(conta.value(QStringLiteral("descricao")).toString());
    // A descrição vem do servidor: texto puro.
    if (!perguntarEmTextoPuro(parentWidget() ? parentWidget() : this, tr("Confirmar exclusão"), texto,
                              QMessageBox::No))
        return;
    m_api->enviarApp(
        QStringLiteral("/email_conta_excluir.php"), QJsonObject{{QStringLiteral("codigo"), codigo}},
        [this](const QJsonObject&) {
            emit aviso(tr("Conta excluída."));
            carregarContas();
        },
        tr("excluir a conta de e-mail"), this);
}

void ContasEmail::formularioConta(int codigo, const QJsonObject& conta)
{
    // Any code below 1 means a new account, which changes the password label, the starting values,
    // the title and the body that is sent.
    const bool nova = codigo < 1;
    // The order of this list matters beyond the screen: the defaults for a new account are set
    // further down by position. Both ports accept 1 to 65535.
    QList<CampoForm> campos{
        CampoForm::texto(QStringLiteral("descricao"), tr("Descrição"), true, 80),
        CampoForm::texto(QStringLiteral("smtp_servidor"), tr("Servidor SMTP"), true, 100),
        CampoForm::inteiro(QStringLiteral("smtp_porta"), tr("Porta SMTP"), true, 1, PORTA_MAXIMA),
        CampoForm::texto(QStringLiteral("imap_servidor"), tr("Servidor IMAP"), true, 100),
        CampoForm::inteiro(QStringLiteral("imap_porta"), tr("Porta IMAP"), true, 1, PORTA_MAXIMA),
        CampoForm::texto(QStringLiteral("email_usuario"), tr("Usuário (e-mail)"), true, 100),
        CampoForm::senha(QStringLiteral("email_senha"), nova ? tr("Senha") : tr("Senha (em branco para manter)"),
                         nova ? QString() : tr("deixe em branco para manter a atual")),
        CampoForm::booleano(QStringLiteral("ssl_tls"), tr("Usar SSL/TLS")),
        CampoForm::booleano(QStringLiteral("ativo"), tr("Conta ativa")),
    };
    for (CampoForm& c : campos) {
        // A senha vai como digitada: espaços nas pontas fazem parte dela.
        if (c.tipo == TipoCampo::Senha)
            c.semAparar = true;
        if (nova)
            continue;
        // Existing values are copied by key, but the password field is left blank, which its label
        // explains as keeping the current one.
        if (c.tipo != TipoCampo::Senha)
            c.valor = conta.value(c.chave);
    }
    if (nova) {
        // Counting from 0, position 2 is the SMTP port, 4 the IMAP port, 7 the SSL/TLS switch and
        // 8 the active switch. A field inserted or moved above shifts these numbers, and a default
        // would land in the wrong field.
        campos[2].valor = PORTA_SMTP_PADRAO;
        campos[4].valor = PORTA_IMAP_PADRAO;
        campos[7].valor = true;
        campos[8].valor = true;
    }

    auto* form = new FormularioGenerico(nova ? tr("Nova conta de e-mail") : tr("Editar conta de e-mail"), campos,
                                        m_tema, parentWidget() ? parentWidget() : this);
    // The button fetches a stored password by account code, so it needs an account that already
    // exists, and it is offered only to administrators.
    if (!nova && m_api->sessao().ehAdministrador())
        form->definirBotaoVerCredencial(QStringLiteral("email_senha"), m_api, QStringLiteral("email.senha"), codigo);
    // The body is taken by value because the code is added to it before sending.
    connect(form, &FormularioGenerico::confirmado, this, [this, form, codigo, nova](QJsonObject corpo) {
        // Only an edit carries "codigo"; the body for a new account leaves the key out.
        if (!nova)
            corpo.insert(QStringLiteral("codigo"), codigo);
        m_api->enviarApp(
            QStringLiteral("/email_conta_salvar.php"), corpo,
            [this, form](const QJsonObject&) {
                // This handler closes the form only after the server has accepted the data. On an
                // error the message appears in the form, which keeps what was typed for another
                // try.
                form->accept();
                emit aviso(tr("Conta de e-mail gravada."));
                carregarContas();
            },
            tr("gravar a conta de e-mail"), form, [form](const QString& m) { form->mostrarErro(m); });
    });
    // exec() runs its own event loop, so the replies to a save are handled while this line is
    // still waiting. The form is released only after it returns.
    form->exec();
    form->deleteLater();
}

}
