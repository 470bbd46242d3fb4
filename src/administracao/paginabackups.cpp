/*
 * Builds the administration page for .ZRB backups and drives its server requests: listing,
 * generating, deleting, downloading and uploading. The answer from /backup.php is the source of
 * truth: aplicarBackups turns it into the status line, button states, table rows and the decision
 * to keep polling or stop. Each action disables its own button before calling the client and puts
 * it back from the callback, except that an accepted generation leaves this to the polled listing.
 * File paths come from two replaceable choosers, with a cancelled choice arriving as an empty
 * path. Restoring is only explained here, as a command to run on the server.
 */
#include "administracao/paginabackups.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "administracao/arquivobackup.h"
#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"
#include "nucleo/temaatual.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

constexpr int MARGEM = 14;
constexpr int MAX_SENHA = 200;
// The order must match the header labels set in the constructor, since both are positional.
// NUM_COLUNAS stays last so that its value is the column count: with ColArquivo at 0 and
// ColTamanho at 5, it is 6.
enum Coluna { ColArquivo, ColGerado, ColOrigem, ColConteudo, ColProtecao, ColTamanho, NUM_COLUNAS };

// Written in Qt's "description (pattern)" form. enviarArquivo appends a second entry after ";;",
// so this string must not end with a separator of its own.
const QString FILTRO_ZRB = QStringLiteral("Backup do Tavrin (*.ZRB)");
// Captions the buttons return to once their temporary progress text is over. They repeat the
// wording given in the constructor, so a change in one place has to be made in the other.
const QString TEXTO_GERAR = QStringLiteral("Gerar backup");
const QString TEXTO_BAIXAR = QStringLiteral("Baixar o selecionado…");
const QString TEXTO_ENVIAR = QStringLiteral("Enviar arquivo");
const QString TEXTO_APAGAR = QStringLiteral("Apagar o selecionado…");
const QString ESCOLHA_BACKUP = QStringLiteral("Escolha um backup na lista.");

QLabel* rotulo(const QString& texto, QWidget* pai)
{
    auto* r = new QLabel(texto, pai);
    r->setWordWrap(true);
    return r;
}

// Waiting in the queue and being processed count the same for the screen. Any other status,
// including an empty one when the server sends no state, ends the polling in aplicarBackups.
bool emAndamento(const QString& status)
{
    return status == QLatin1String("PENDENTE") || status == QLatin1String("PROCESSANDO");
}

}

// Creates the widgets and connections but requests nothing: the table stays empty until
// carregarBackups is called from outside. The table has to exist before m_carga, which is attached
// to it.
PaginaBackups::PaginaBackups(ClienteApi* api, QWidget* parent) : PaginaAdministracao(api, parent)
{
    // The default choosers open Qt's modal file dialogs, which return an empty string when
    // cancelled. Being held in members, they can be swapped through definirDialogos without
    // touching the actions that use them.
    m_escolherSalvar = [](QWidget* pai, const QString& titulo, const QString& inicial, const QString& filtro) {
        return QFileDialog::getSaveFileName(pai, titulo, inicial, filtro);
    };
    m_escolherAbrir = [](QWidget* pai, const QString& titulo, const QString& inicial, const QString& filtro) {
        return QFileDialog::getOpenFileName(pai, titulo, inicial, filtro);
    };

    // Os textos apagados levam a cor neutra do tema em vigor, e a trocam com ele.
    const TemaAtual::Folha estiloApagado = TemaAtual::corDoTexto(PapelCor::Neutro);
    // Capturing estiloApagado by reference works because this lambda is called only while the
    // constructor runs. Storing it for later use would leave the reference dangling.
    auto apagado = [this, &estiloApagado](const QString& texto) {
        QLabel* r = rotulo(texto, this);
        TemaAtual::estilizar(r, m_tema, estiloApagado);
        return r;
    };

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(MARGEM, MARGEM, MARGEM, MARGEM);
    col->addWidget(rotulo(tr("O backup gera um arquivo .ZRB — formato próprio, cifrado, que só este sistema abre. "
                             "Ele leva tudo o que é preciso para subir a instalação em OUTRO servidor: o banco "
                             "inteiro, a chave que decifra as senhas dos equipamentos, o histórico de "
                             "reconhecimentos da IA e as chaves SSH conhecidas."),
                          this));
    col->addWidget(apagado(tr("Por que o banco sozinho não basta: as senhas dos equipamentos, das contas de e-mail "
                              "e o token do WhatsApp ficam CIFRADOS dentro do banco, e a chave que os abre mora fora "
                              "dele. Restaurar só o banco num servidor novo não dá erro nenhum — os campos aparecem "
                              "vazios e a coleta para.")));
    m_rotuloEstadoBackup = rotulo(QString(), this);
    m_rotuloEstadoBackup->setObjectName(QStringLiteral("rotuloEstadoBackup"));
    // This label can show an error message sent by the server. Plain text stops QLabel from
    // treating characters such as "<" in that message as markup.
    m_rotuloEstadoBackup->setTextFormat(Qt::PlainText);
    m_rotuloEstadoBackup->hide();
    col->addWidget(m_rotuloEstadoBackup);
    col->addWidget(new QLabel(tr("<b>Gerar um backup</b>"), this));
    m_caixaHistoricoBackup = new QCheckBox(tr("Incluir todo o histórico de métricas"), this);
    m_caixaHistoricoBackup->setChecked(true);
    col->addWidget(m_caixaHistoricoBackup);
    col->addWidget(apagado(tr("Sem o histórico o arquivo sai em segundos e fica pequeno — serve para levar a "
                              "configuração. Com o histórico, leva também os gráficos e demora alguns minutos.")));
    auto* form = new QFormLayout;
    m_campoSenhaBackup = new QLineEdit(this);
    m_campoSenhaBackup->setObjectName(QStringLiteral("campoSenhaBackup"));
    m_campoSenhaBackup->setEchoMode(QLineEdit::Password);
    m_campoSenhaBackup->setMaxLength(MAX_SENHA);
    m_campoSenhaBackup->setPlaceholderText(tr("em branco = sem senha"));
    form->addRow(tr("Senha do arquivo (opcional)"), m_campoSenhaBackup);
    col->addLayout(form);
    col->addWidget(apagado(tr("Com senha: ninguém abre o arquivo sem ela, nem este sistema — e esquecer a senha "
                              "torna o backup irrecuperável, que é o que faz a proteção valer. Sem senha: qualquer "
                              "instalação do Tavrin abre.")));
    m_botaoGerarBackup = new QPushButton(tr("Gerar backup"), this);
    m_botaoGerarBackup->setObjectName(QStringLiteral("botaoGerarBackup"));
    col->addWidget(m_botaoGerarBackup);

    col->addWidget(new QLabel(tr("<b>Backups no servidor</b>"), this));
    m_rotuloSemBackups = new QLabel(tr("Nenhum backup gerado ainda."), this);
    m_rotuloSemBackups->setObjectName(QStringLiteral("rotuloSemBackups"));
    TemaAtual::estilizar(m_rotuloSemBackups, m_tema, estiloApagado);
    // Hidden at first so that the page doesn't claim there are no backups before the server has
    // answered. aplicarBackups decides which of this label and the table is shown.
    m_rotuloSemBackups->hide();
    col->addWidget(m_rotuloSemBackups);
    m_tabelaBackups = new QTableWidget(0, NUM_COLUNAS, this);
    m_tabelaBackups->setObjectName(QStringLiteral("tabelaBackups"));
    m_tabelaBackups->setHorizontalHeaderLabels(
        {tr("Arquivo"), tr("Gerado em"), tr("Origem"), tr("Conteúdo"), tr("Proteção"), tr("Tamanho")});
    m_tabelaBackups->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must come after the call that applies ResizeToContents to all columns, which would otherwise
    // override it. The file name takes the leftover width while the others fit their contents.
    m_tabelaBackups->horizontalHeader()->setSectionResizeMode(ColArquivo, QHeaderView::Stretch);
    m_tabelaBackups->verticalHeader()->hide();
    m_tabelaBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Download and delete work on one file taken from the current row, so the table doesn't offer
    // a multiple selection that they would ignore.
    m_tabelaBackups->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabelaBackups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    col->addWidget(m_tabelaBackups, 1);
    m_carga = AvisoDeCarga::esperando(m_tabelaBackups);

    auto* linhaAcoes = new QHBoxLayout;
    m_botaoBaixarBackup = new QPushButton(tr("Baixar o selecionado…"), this);
    m_botaoBaixarBackup->setObjectName(QStringLiteral("botaoBaixarBackup"));
    m_botaoApagarBackup = new QPushButton(tr("Apagar o selecionado…"), this);
    m_botaoApagarBackup->setObjectName(QStringLiteral("perigo"));
    m_botaoApagarBackup->setToolTip(tr("Apaga o arquivo .ZRB do servidor. Não há como desfazer."));
    linhaAcoes->addWidget(m_botaoBaixarBackup);
    linhaAcoes->addWidget(m_botaoApagarBackup);
    linhaAcoes->addStretch(1);
    col->addLayout(linhaAcoes);

    col->addWidget(new QLabel(tr("<b>Restaurar em outro servidor</b>"), this));
    QLabel* comoRestaurar = rotulo(
        tr("Leve o arquivo .ZRB para a máquina nova (pendrive, cópia pela rede) e rode lá:\n"
           "    zarn_daemons restaurar /caminho/do/arquivo.ZRB\n"
           "É por linha de comando de propósito: num servidor novo o sistema ainda não está de pé — não há login "
           "nem banco — então a restauração precisa funcionar antes de tudo. Ela recria o banco, devolve a chave "
           "das credenciais e confere, ao final, se as senhas dos equipamentos voltaram a ser legíveis."),
        this);
    comoRestaurar->setTextFormat(Qt::PlainText);
    // Lets the person select and copy the command instead of retyping it on the other machine.
    comoRestaurar->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(comoRestaurar);
    col->addWidget(new QLabel(tr("<b>Ou envie um arquivo para este servidor</b>"), this));
    col->addWidget(apagado(tr("O arquivo é guardado no servidor e o comando de restauração é mostrado em seguida. "
                              "A restauração substitui o banco atual, então ela não é disparada pela tela: quem "
                              "decide o momento é quem está no servidor.")));
    auto* linhaEnviar = new QHBoxLayout;
    m_botaoEnviarBackup = new QPushButton(tr("Enviar arquivo"), this);
    m_botaoEnviarBackup->setObjectName(QStringLiteral("botaoEnviarBackup"));
    m_botaoEnviarBackup->setToolTip(tr("Manda um arquivo .ZRB do seu computador para o servidor. Não restaura "
                                       "nada: depois de enviado, a restauração é feita no servidor com "
                                       "“zarn_daemons restaurar”."));
    linhaEnviar->addWidget(m_botaoEnviarBackup);
    linhaEnviar->addStretch(1);
    col->addLayout(linhaEnviar);

    // The timer repeats but is not started here. It runs while a generation is pending, started by
    // gerarBackup or aplicarBackups, and is stopped by aplicarBackups when the status is no longer
    // in progress.
    m_timerBackups = new QTimer(this);
    m_timerBackups->setObjectName(QStringLiteral("timerBackups"));
    m_timerBackups->setInterval(INTERVALO_RECARGA_MS);
    connect(m_timerBackups, &QTimer::timeout, this, &PaginaBackups::carregarBackups);
    connect(m_botaoGerarBackup, &QPushButton::clicked, this, &PaginaBackups::gerarBackup);
    connect(m_botaoApagarBackup, &QPushButton::clicked, this, &PaginaBackups::apagarSelecionado);
    connect(m_botaoBaixarBackup, &QPushButton::clicked, this, &PaginaBackups::baixarSelecionado);
    connect(m_botaoEnviarBackup, &QPushButton::clicked, this, &PaginaBackups::enviarArquivo);
}

// Replaces both choosers at once. Each must be callable, since the actions invoke them unchecked,
// and must return an empty string to mean that the person gave up.
void PaginaBackups::definirDialogos(EscolhaDeArquivo salvar, EscolhaDeArquivo abrir)
{
    m_escolherSalvar = std::move(salvar);
    m_escolherAbrir = std::move(abrir);
}

// Also the timer's slot. On failure aplicarBackups doesn't run, so an active timer isn't stopped
// by this page and the next tick asks again.
void PaginaBackups::carregarBackups()
{
    m_api->buscarApp(QStringLiteral("/backup.php"), [this](const QJsonObject& r) { aplicarBackups(r); },
                     tr("listar os backups"), this, m_carga->aoFalhar(tr("listar os backups")));
}

// Redraws the page from one complete listing. It depends only on the answer and not on who started
// the job, so a page opened while a backup is already being generated also shows the progress and
// begins polling.
void PaginaBackups::aplicarBackups(const QJsonObject& r)
{
    m_carga->pronto();
    // The fallback is true, so an answer without this field leaves the buttons enabled. Only
    // upload and delete depend on it, as they are the two actions here that change the folder
    // through the site.
    const bool gravavel = lerFlag(r.value(QStringLiteral("pasta_gravavel")), true);
    for (QPushButton* b : {m_botaoEnviarBackup, m_botaoApagarBackup}) {
        b->setEnabled(gravavel);
        if (!gravavel)
            b->setToolTip(dicaLiteral(
                tr("A pasta de backups do servidor (%1) não aceita escrita de quem serve o site — é "
                   "configuração do servidor, não deste programa. Gerar e baixar continuam funcionando.")
                    .arg(lerTexto(r.value(QStringLiteral("pasta"))))));
    }

    const QJsonObject estado = lerObjeto(r.value(QStringLiteral("estado")));
    const QString status = lerTexto(estado.value(QStringLiteral("status")));
    auto estiloEstado = [this](PapelCor papel) {
        TemaAtual::estilizar(m_rotuloEstadoBackup, m_tema, TemaAtual::corDoTexto(papel, true));
    };
    if (emAndamento(status)) {
        m_rotuloEstadoBackup->setText(tr("Gerando o backup… com todo o histórico isso leva alguns minutos."));
        estiloEstado(PapelCor::Neutro);
        m_rotuloEstadoBackup->show();
        m_botaoGerarBackup->setEnabled(false);
        m_botaoGerarBackup->setText(tr("Gerando…"));
        // Calling start on a running QTimer restarts its count, so the check keeps the existing
        // rhythm when a listing arrives between ticks.
        if (!m_timerBackups->isActive())
            m_timerBackups->start();
    } else {
        // Reached for every status that isn't in progress. Stopping an inactive timer does
        // nothing, so an ordinary listing can pass here too. This is also where the button
        // disabled by an accepted gerarBackup becomes usable again.
        m_timerBackups->stop();
        m_botaoGerarBackup->setEnabled(true);
        m_botaoGerarBackup->setText(TEXTO_GERAR);
        if (status == QLatin1String("ERRO")) {
            m_rotuloEstadoBackup->setText(
                tr("O último backup falhou: %1").arg(lerTexto(estado.value(QStringLiteral("erro")))));
            estiloEstado(PapelCor::Erro);
            m_rotuloEstadoBackup->show();
        } else {
            // A finished job needs no message because its file appears in the table, and a server
            // with no job yet has nothing to report. Hiding also removes the text of an earlier
            // progress or error.
            m_rotuloEstadoBackup->hide();
        }
    }

    const QJsonArray backups = lerArray(r.value(QStringLiteral("backups")));
    m_rotuloSemBackups->setVisible(backups.isEmpty());
    m_tabelaBackups->setVisible(!backups.isEmpty());
    // Rows are reused, not cleared: going from 5 backups to 3 drops the last two, and the setItem
    // calls below replace the cells of the rest. The table owns its items and deletes the ones
    // replaced.
    m_tabelaBackups->setRowCount(int(backups.size()));
    for (int i = 0; i < backups.size(); ++i) {
        const QJsonObject b = lerObjeto(backups.at(i));
        // The mere presence of the key marks the file as unreadable, whatever its value. It takes
        // precedence over com_historico: an entry with both "invalido" and "com_historico": true
        // shows "ilegível".
        const bool invalido = b.contains(QStringLiteral("invalido"));
        const bool comSenha = lerFlag(b.value(QStringLiteral("com_senha")), false);
        const QString servidor = lerTexto(b.value(QStringLiteral("servidor")));
        auto* conteudo = new QTableWidgetItem(invalido ? tr("ilegível")
                                              : lerFlag(b.value(QStringLiteral("com_historico")), false)
                                                  ? tr("banco + histórico")
                                                  : tr("só a configuração"));
        if (invalido)
            TemaAtual::colorir(conteudo, PapelCor::Aviso, m_tema);
        auto* protecao = new QTableWidgetItem(comSenha ? tr("com senha") : tr("sem senha"));
        // The missing password is highlighted, not its presence, because a file without one can be
        // opened by any installation, as the text above the button explains.
        if (!comSenha)
            TemaAtual::colorir(protecao, PapelCor::Aviso, m_tema);
        m_tabelaBackups->setItem(i, ColArquivo, new QTableWidgetItem(lerTexto(b.value(QStringLiteral("arquivo")))));
        m_tabelaBackups->setItem(i, ColGerado, new QTableWidgetItem(ArquivoBackup::textoData(b)));
        m_tabelaBackups->setItem(i, ColOrigem,
                                 new QTableWidgetItem(servidor.isEmpty() ? QStringLiteral("—") : servidor));
        m_tabelaBackups->setItem(i, ColConteudo, conteudo);
        m_tabelaBackups->setItem(i, ColProtecao, protecao);
        m_tabelaBackups->setItem(
            i, ColTamanho,
            new QTableWidgetItem(ArquivoBackup::textoTamanho(lerNumero(b.value(QStringLiteral("bytes")), 0))));
    }
}

// Only asks for the job; the server produces the file later. Acceptance starts the timer, and the
// listings it fetches tell when the work has ended. A refusal restores the button at once, since
// no job will do so.
void PaginaBackups::gerarBackup()
{
    // Both fields are sent every time. A blank password goes as an empty string, which the field's
    // placeholder describes as no password.
    const QJsonObject corpo{{QStringLiteral("com_historico"), m_caixaHistoricoBackup->isChecked()},
                            {QStringLiteral("senha"), m_campoSenhaBackup->text()}};
    // Disabled before the request leaves, so that a second click can't ask for another backup
    // while the first answer is pending.
    m_botaoGerarBackup->setEnabled(false);
    m_botaoGerarBackup->setText(tr("Enviando pedido…"));
    m_api->enviarApp(
        QStringLiteral("/backup_gerar.php"), corpo,
        [this](const QJsonObject&) {
            // The password is erased only once the request was accepted. After a failure it stays
            // in the field, so the person can try again without retyping it.
            m_campoSenhaBackup->clear();
            m_botaoGerarBackup->setText(tr("Gerando…"));
            // The first refresh comes one interval after acceptance, not immediately. Until a
            // listing reports a finished status, the button stays disabled.
            if (!m_timerBackups->isActive())
                m_timerBackups->start();
        },
        tr("pedir o backup"), this,
        [this](const QString& m) {
            m_botaoGerarBackup->setEnabled(true);
            m_botaoGerarBackup->setText(TEXTO_GERAR);
            emit aviso(tr("Não foi possível pedir o backup: %1").arg(m));
        });
}

// Returns an empty string when there is no current row (currentRow gives -1) or the cell has no
// item. Callers can't tell those cases apart from the text alone, so baixarSelecionado checks the
// row itself.
QString PaginaBackups::nomeSelecionado() const
{
    const int linha = m_tabelaBackups->currentRow();
    const QTableWidgetItem* item = linha >= 0 ? m_tabelaBackups->item(linha, ColArquivo) : nullptr;
    return item ? item->text() : QString();
}

// Confirms, sends the name to the server and reloads the list on either outcome. Nothing is
// removed from the table locally: the row disappears when the new listing no longer has it.
void PaginaBackups::apagarSelecionado()
{
    const int linha = m_tabelaBackups->currentRow();
    if (linha < 0 || !m_tabelaBackups->item(linha, ColArquivo)) {
        emit aviso(ESCOLHA_BACKUP);
        return;
    }
    // The name is copied before the dialog opens. exec runs its own event loop, so a timer refresh
    // may rewrite the table meanwhile; the copy keeps the request on the file named in the
    // question, even if that row now shows another.
    const QString nome = m_tabelaBackups->item(linha, ColArquivo)->text();
    const QTableWidgetItem* celTamanho = m_tabelaBackups->item(linha, ColTamanho);
    const QString tamanho = celTamanho ? celTamanho->text() : QString();
    // The size is appended only when known: name "a.ZRB" and size "S" give "a.ZRB (S)", and an
    // empty size gives just "a.ZRB". Passing both values to a single arg call keeps a "%2" inside
    // the file name from being replaced.
    QMessageBox caixa(QMessageBox::Question, tr("Apagar backup"),
                      tr("Apagar o backup %1%2 do servidor?\n\nEsta ação não pode ser desfeita — e este arquivo "
                         "pode ser a única cópia da instalação.")
                          .arg(nome, tamanho.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(tamanho)),
                      QMessageBox::Yes | QMessageBox::No, this);
    // Pressing Enter without choosing declines, which suits an action that can't be undone.
    caixa.setDefaultButton(QMessageBox::No);
    caixa.setTextFormat(Qt::PlainText);
    if (caixa.exec() != QMessageBox::Yes)
        return;
    m_botaoApagarBackup->setEnabled(false);
    m_botaoApagarBackup->setText(tr("Apagando…"));
    m_api->enviarApp(
        QStringLiteral("/backup_excluir.php"), QJsonObject{{QStringLiteral("arquivo"), nome}},
        [this, nome](const QJsonObject& r) {
            // Enabled here without looking at folder permissions. The reload that follows applies
            // pasta_gravavel again when its answer arrives.
            m_botaoApagarBackup->setEnabled(true);
            m_botaoApagarBackup->setText(TEXTO_APAGAR);
            const auto bytes = qint64(lerNumero(r.value(QStringLiteral("bytes")), 0));
            emit aviso(tr("Backup %1 apagado do servidor (%2 MB liberados).")
                           .arg(nome, ArquivoBackup::megabytes(bytes)));
            carregarBackups();
        },
        tr("apagar o backup"), this,
        [this](const QString& m) {
            m_botaoApagarBackup->setEnabled(true);
            m_botaoApagarBackup->setText(TEXTO_APAGAR);
            emit aviso(tr("Não foi possível apagar: %1").arg(m));
            // Reloading after a refusal also matters, as the table may be out of step with the
            // server, for instance if the file had already been removed there.
            carregarBackups();
        });
}

// Asks for a destination and lets the client write straight to that path, so the contents don't
// pass through this page. The row is checked before the chooser opens, and cancelling it leaves
// the button untouched.
void PaginaBackups::baixarSelecionado()
{
    const QString nome = nomeSelecionado();
    if (m_tabelaBackups->currentRow() < 0 || !m_tabelaBackups->item(m_tabelaBackups->currentRow(), ColArquivo)) {
        emit aviso(ESCOLHA_BACKUP);
        return;
    }
    const QString caminho = m_escolherSalvar(this, tr("Salvar o backup"),
                                             QDir::homePath() + QLatin1Char('/') + ArquivoBackup::nomeLocal(nome),
                                             FILTRO_ZRB);
    if (caminho.isEmpty())
        return;
    m_botaoBaixarBackup->setEnabled(false);
    m_botaoBaixarBackup->setText(tr("Baixando…"));
    // The expected signature goes along with the request so that a reply which isn't a backup can
    // be told apart; that outcome comes back as Recusado, separate from a failure to write the
    // local file.
    m_api->baixarAppParaArquivo(
        ArquivoBackup::rotaBaixar(nome), caminho, ArquivoBackup::ASSINATURA,
        [this, caminho](ClienteApi::ResultadoBaixa resultado, qint64 bytes) {
            // Restored before looking at the result, so every outcome leaves the button ready,
            // including the one that emits no message here.
            m_botaoBaixarBackup->setEnabled(true);
            m_botaoBaixarBackup->setText(TEXTO_BAIXAR);
            switch (resultado) {
            case ClienteApi::ResultadoBaixa::Gravado:
                emit aviso(tr("Backup salvo em %1 (%2 MB).").arg(caminho, ArquivoBackup::megabytes(bytes)));
                break;
            case ClienteApi::ResultadoBaixa::Recusado:
                emit aviso(tr("O servidor não devolveu um arquivo de backup válido."));
                break;
            case ClienteApi::ResultadoBaixa::NaoGravou:
                emit aviso(tr("Não foi possível gravar em %1.").arg(caminho));
                break;
            case ClienteApi::ResultadoBaixa::Falhou:
                break; // o cliente já disse
            }
        },
        tr("baixar o backup"), this);
}

// Checks the chosen file locally before starting a transfer that may be long. A file that can't be
// opened or lacks the signature ends with a notice, and no request is made.
void PaginaBackups::enviarArquivo()
{
    const QString caminho = m_escolherAbrir(this, tr("Escolha o backup a enviar"), QDir::homePath(),
                                            FILTRO_ZRB + QStringLiteral(";;Todos os arquivos (*)"));
    if (caminho.isEmpty())
        return;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        emit aviso(tr("Não foi possível ler %1.").arg(caminho));
        return;
    }
    // Reads only as many bytes as the signature has, so a large backup isn't loaded into memory
    // for the check. A shorter file just yields fewer bytes, which temAssinatura receives as they
    // are.
    const QByteArray inicio = arquivo.read(ArquivoBackup::ASSINATURA.size());
    const qint64 tamanho = arquivo.size();
    // The client receives the path, not this handle, so the file is closed before the upload
    // begins.
    arquivo.close();
    if (!ArquivoBackup::temAssinatura(inicio)) {
        emit aviso(tr("“%1” não é um backup do Tavrin (.ZRB).").arg(QFileInfo(caminho).fileName()));
        return;
    }
    m_botaoEnviarBackup->setEnabled(false);
    m_botaoEnviarBackup->setText(tr("Enviando %1 MB…").arg(ArquivoBackup::megabytes(tamanho)));
    m_api->enviarArquivoApp(
        QStringLiteral("/backup_enviar.php"), QStringLiteral("arquivo"), caminho,
        [this](const QJsonObject& a) {
            m_botaoEnviarBackup->setEnabled(true);
            m_botaoEnviarBackup->setText(TEXTO_ENVIAR);
            // The comparison demands a JSON boolean: {"ok": true} is a success, while {"ok": 1} or
            // {"ok": "true"} goes to the refusal branch. An empty object matches neither, so it
            // restores the button and emits nothing here.
            if (a.value(QStringLiteral("ok")) == QJsonValue(true)) {
                emit aviso(tr("Arquivo guardado no servidor como %1. Para restaurar, rode lá: %2")
                               .arg(lerTexto(a.value(QStringLiteral("arquivo"))),
                                    lerTexto(a.value(QStringLiteral("comando")))));
                // Brings the stored file into the table. The upload itself doesn't start the
                // timer, because no generation is involved.
                carregarBackups();
            } else if (!a.isEmpty()) {
                // Um 200 com "ok" falso não pode passar por sucesso calado.
                QString motivo = lerTexto(a.value(QStringLiteral("mensagem")));
                // "mensagem" is preferred and "erro" is the second choice. With {"ok": false,
                // "erro": "X"} the notice ends in "X"; with neither field filled in, the generic
                // sentence is used without a colon.
                if (motivo.isEmpty())
                    motivo = lerTexto(a.value(QStringLiteral("erro")));
                emit aviso(motivo.isEmpty() ? tr("O servidor não guardou o arquivo enviado.")
                                            : tr("O servidor não guardou o arquivo enviado: %1").arg(motivo));
            }
        },
        tr("enviar o backup"), this);
}

}
