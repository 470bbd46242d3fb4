/*
 * Fills the accounts table and the state of its buttons from one server response, and sends
 * account changes back. carregarUsuarios() asks for the list, and aplicarUsuarios() replaces the
 * JSON array, the form's options, the rows and the rights together. A row number is also an index
 * into that array, so linhaAtual() is how the other methods get from the current row to its
 * account. Creating and editing go through formularioUsuario(), deactivating through a
 * confirmation box, and a success in either ends in a new carregarUsuarios().
 */
#include "administracao/paginausuarios.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "administracao/formulariousuario.h"
#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"
#include "nucleo/temaatual.h"

namespace zarn {

namespace {

// The order must match the header labels set in the constructor. NUM_COLUNAS stays last because
// its value is the column count: Nome is 0 and Ativo is 5, so it is 6.
enum Coluna { Nome, Usuario, Perfil, Telefone, AcessoIa, Ativo, NUM_COLUNAS };

// These texts are shared: atualizarBotaoDesativar() shows them as the tooltip of the disabled
// button, and the slots emit them as notices.
const QString ESCOLHA_USUARIO = QStringLiteral("Escolha um usuário na lista.");
const QString PROPRIA_CONTA = QStringLiteral("A própria conta não se desativa por aqui.");
const QString JA_DESATIVADA = QStringLiteral("Esta conta já está desativada.");

QTableWidgetItem* celula(const QString& texto)
{
    auto* item = new QTableWidgetItem(texto);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

}

PaginaUsuarios::PaginaUsuarios(ClienteApi* api, QWidget* parent) : PaginaAdministracao(api, parent)
{
    auto* layout = new QVBoxLayout(this);
    m_tabelaUsuarios = new QTableWidget(0, NUM_COLUNAS, this);
    m_tabelaUsuarios->setObjectName(QStringLiteral("tabelaUsuarios"));
    m_tabelaUsuarios->setHorizontalHeaderLabels(
        {tr("Nome"), tr("Usuário"), tr("Perfil"), tr("Telefone"), tr("Acesso à IA"), tr("Ativo")});
    m_tabelaUsuarios->verticalHeader()->hide();
    m_tabelaUsuarios->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabelaUsuarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabelaUsuarios->setAlternatingRowColors(true);
    // Sorting would move rows without moving the elements of m_listaUsuarios, and linhaAtual()
    // would then lead to a different account from the one shown.
    m_tabelaUsuarios->setSortingEnabled(false);
    m_tabelaUsuarios->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_tabelaUsuarios, 1);
    m_carga = AvisoDeCarga::esperando(m_tabelaUsuarios);

    auto* botoes = new QHBoxLayout;
    m_botaoNovoUsuario = new QPushButton(tr("Novo usuário…"), this);
    m_botaoEditarUsuario = new QPushButton(tr("Editar…"), this);
    m_botaoDesativar = new QPushButton(tr("Desativar"), this);
    // The QPushButton#perigo rules in TelaAdministracao::folhaDeEstilo() select by this name;
    // under another name the button would lose its red look.
    m_botaoDesativar->setObjectName(QStringLiteral("perigo"));
    botoes->addWidget(m_botaoNovoUsuario);
    botoes->addWidget(m_botaoEditarUsuario);
    botoes->addWidget(m_botaoDesativar);
    botoes->addStretch(1);
    layout->addLayout(botoes);

    // The slot drops the signal's row and column and works from linhaAtual(), that is, from the
    // row the click made current.
    connect(m_tabelaUsuarios, &QTableWidget::cellDoubleClicked, this, &PaginaUsuarios::editarUsuario);
    connect(m_tabelaUsuarios, &QTableWidget::itemSelectionChanged, this,
            &PaginaUsuarios::atualizarBotaoDesativar);
    // Needed besides the selection signal: the button depends on the current row, which the
    // keyboard can move without changing the selection.
    connect(m_tabelaUsuarios, &QTableWidget::currentCellChanged, this,
            &PaginaUsuarios::atualizarBotaoDesativar);
    connect(m_botaoNovoUsuario, &QPushButton::clicked, this, &PaginaUsuarios::novoUsuario);
    connect(m_botaoEditarUsuario, &QPushButton::clicked, this, &PaginaUsuarios::editarUsuario);
    connect(m_botaoDesativar, &QPushButton::clicked, this, &PaginaUsuarios::desativarUsuario);
}

void PaginaUsuarios::carregarUsuarios()
{
    m_api->buscarApp(QStringLiteral("/usuarios.php"), [this](const QJsonObject& r) { aplicarUsuarios(r); },
                     tr("carregar os usuários"), this, m_carga->aoFalhar(tr("carregar os usuários")));
}

void PaginaUsuarios::aplicarUsuarios(const QJsonObject& resposta)
{
    m_carga->pronto();
    m_listaUsuarios = lerArray(resposta.value(QStringLiteral("usuarios")));
    // The loops below append, so without clearing first a second load would offer each option
    // twice.
    m_opcoesPerfil.clear();
    m_opcoesAcessoIa.clear();
    m_perfisSemIa.clear();
    for (const QJsonValue& v : lerArray(resposta.value(QStringLiteral("perfis")))) {
        const QString p = lerTexto(v);
        m_opcoesPerfil.append({p, p});
    }
    for (const QJsonValue& v : lerArray(resposta.value(QStringLiteral("acessos_ia")))) {
        const QJsonObject o = lerObjeto(v);
        m_opcoesAcessoIa.append(
            {lerTexto(o.value(QStringLiteral("rotulo"))), lerTexto(o.value(QStringLiteral("valor")))});
    }
    for (const QJsonValue& v : lerArray(resposta.value(QStringLiteral("perfis_sem_ia"))))
        m_perfisSemIa << lerTexto(v);

    // Removing rows can already fire the signals that call atualizarBotaoDesativar(), while
    // m_listaUsuarios is new and m_podeDesativar still old. The call at the end of this method
    // settles the button with the new values.
    m_tabelaUsuarios->setRowCount(0);
    for (const QJsonValue& v : std::as_const(m_listaUsuarios)) {
        // No element is skipped, even one with missing fields: skipping would shift the later rows
        // away from their array index.
        const QJsonObject u = lerObjeto(v);
        const int linha = m_tabelaUsuarios->rowCount();
        m_tabelaUsuarios->insertRow(linha);
        QString nome = lerTexto(u.value(QStringLiteral("nome")));
        if (lerFlag(u.value(QStringLiteral("eu")), false))
            nome += tr("  (você)");
        auto* primeira = celula(nome);
        // editarUsuario() reads the code back from this cell, so it has to stay in the Nome
        // column.
        primeira->setData(PAPEL_CODIGO, lerInteiro(u.value(QStringLiteral("codigo")), 0));
        m_tabelaUsuarios->setItem(linha, Nome, primeira);
        m_tabelaUsuarios->setItem(linha, Usuario, celula(lerTexto(u.value(QStringLiteral("usuario")))));
        m_tabelaUsuarios->setItem(linha, Perfil, celula(lerTexto(u.value(QStringLiteral("permissao")))));
        m_tabelaUsuarios->setItem(linha, Telefone, celula(lerTexto(u.value(QStringLiteral("telefone")))));
        m_tabelaUsuarios->setItem(linha, AcessoIa,
                                  celula(lerTexto(u.value(QStringLiteral("acesso_ia_rotulo")))));
        const bool ativo = lerFlag(u.value(QStringLiteral("ativo")), false);
        auto* celAtivo = celula(ativo ? tr("Sim") : tr("Não"));
        TemaAtual::colorir(celAtivo, ativo ? PapelCor::Sucesso : PapelCor::Neutro, m_tema);
        m_tabelaUsuarios->setItem(linha, Ativo, celAtivo);
    }

    const QJsonObject pode = lerObjeto(resposta.value(QStringLiteral("pode")));
    m_botaoNovoUsuario->setEnabled(lerFlag(pode.value(QStringLiteral("criar")), false));
    m_botaoEditarUsuario->setEnabled(lerFlag(pode.value(QStringLiteral("editar")), false));
    // Kept in a field, unlike the other two rights, because this button also depends on the
    // current row and is worked out again whenever that changes.
    m_podeDesativar = lerFlag(pode.value(QStringLiteral("excluir")), false);
    atualizarBotaoDesativar();
}

// The upper bound matters during a reload, when the array is replaced before the rows are removed.
// With row 4 current and a new list of 3 accounts, 4 < 3 fails and the result is -1 instead of an
// index past the end.
int PaginaUsuarios::linhaAtual() const
{
    const int linha = m_tabelaUsuarios->currentRow();
    return linha >= 0 && linha < m_listaUsuarios.size() ? linha : -1;
}

// An empty dica means that nothing stands in the way, so the same string decides both the enabled
// state and the tooltip. The first matching reason wins, and the row test has to come before those
// that read u, which is an empty object when there is no row.
void PaginaUsuarios::atualizarBotaoDesativar()
{
    const int linha = linhaAtual();
    const QJsonObject u = linha >= 0 ? lerObjeto(m_listaUsuarios.at(linha)) : QJsonObject();
    QString dica;
    if (!m_podeDesativar)
        dica = tr("Seu perfil não pode desativar contas.");
    else if (linha < 0)
        dica = ESCOLHA_USUARIO;
    else if (lerFlag(u.value(QStringLiteral("eu")), false))
        dica = PROPRIA_CONTA;
    else if (!lerFlag(u.value(QStringLiteral("ativo")), false))
        dica = JA_DESATIVADA;
    m_botaoDesativar->setEnabled(dica.isEmpty());
    m_botaoDesativar->setToolTip(dica.isEmpty() ? tr("A conta não é apagada: ela deixa de poder entrar.")
                                                : dica);
}

void PaginaUsuarios::novoUsuario()
{
    // Code 0 with an empty object stands for an account that does not exist yet.
    formularioUsuario(0, QJsonObject());
}

void PaginaUsuarios::editarUsuario()
{
    const int linha = linhaAtual();
    if (linha < 0) {
        emit aviso(ESCOLHA_USUARIO);
        return;
    }
    // The form gets a record fetched now, not the one in the list. The code is captured by value
    // because the current row may change before the answer arrives.
    const int codigo = m_tabelaUsuarios->item(linha, Nome)->data(PAPEL_CODIGO).toInt();
    m_api->buscarApp(
        QStringLiteral("/usuario.php?codigo=%1").arg(codigo),
        [this, codigo](const QJsonObject& r) {
            formularioUsuario(codigo, lerObjeto(r.value(QStringLiteral("usuario"))));
        },
        tr("carregar o usuário"), this);
}

void PaginaUsuarios::desativarUsuario()
{
    const int linha = linhaAtual();
    if (linha < 0) {
        emit aviso(ESCOLHA_USUARIO);
        return;
    }
    // u is a copy, so a reload that finishes while the box is open cannot change which account is
    // sent. The tests are made here again because this is a public slot, callable without the
    // button.
    const QJsonObject u = lerObjeto(m_listaUsuarios.at(linha));
    if (lerFlag(u.value(QStringLiteral("eu")), false)) {
        emit aviso(PROPRIA_CONTA);
        return;
    }
    if (u.value(QStringLiteral("ativo")) != QJsonValue(true)) {
        emit aviso(JA_DESATIVADA);
        return;
    }
    QMessageBox caixa(QMessageBox::Question, tr("Confirmar"),
                      tr("Desativar o usuário “%1”?\n\nA conta não é apagada: ela deixa de poder entrar.")
                          .arg(lerTexto(u.value(QStringLiteral("nome")))),
                      QMessageBox::Yes | QMessageBox::No, this);
    // Enter therefore answers No, and closing the box does not count as Yes either.
    caixa.setDefaultButton(QMessageBox::No);
    // The name comes from the server; with automatic format detection, markup inside it could be
    // rendered instead of shown.
    caixa.setTextFormat(Qt::PlainText);
    if (caixa.exec() != QMessageBox::Yes)
        return;
    m_api->enviarApp(
        QStringLiteral("/usuario_excluir.php"),
        QJsonObject{{QStringLiteral("codigo"), lerInteiro(u.value(QStringLiteral("codigo")), 0)}},
        [this](const QJsonObject&) {
            emit aviso(tr("Usuário desativado."));
            carregarUsuarios();
        },
        tr("desativar o usuário"), this);
}

// The form lives on the stack, so its connection ends with it when executar() returns. Its choices
// come from the last aplicarUsuarios(); before the first load those lists are empty.
void PaginaUsuarios::formularioUsuario(int codigo, const QJsonObject& usuario)
{
    FormularioUsuario formulario(m_api, m_tema, this);
    formulario.definirOpcoes(m_opcoesPerfil, m_opcoesAcessoIa, m_perfisSemIa);
    connect(&formulario, &FormularioUsuario::gravado, this, [this] {
        emit aviso(tr("Usuário gravado."));
        carregarUsuarios();
    });
    formulario.executar(codigo, usuario);
}

}
