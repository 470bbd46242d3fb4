/*
 * Shows and controls the server's own updates from a single state object, polled by a timer while
 * the page is the current one. definirCorrente() starts and stops that cycle. Successful replies
 * to the query, to the actions and to saving all go through aplicarEstadoAtualizacoes(), which
 * fills the labels and the history and keeps the available version and the running update in
 * members. atualizarBotoesAtualizacao() derives the buttons from those members. An edit to the
 * configuration sets m_configEditada, which stops later replies from overwriting the fields until
 * a save succeeds.
 */
#include "administracao/paginaatualizacoes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"
#include "nucleo/temaatual.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

constexpr int MARGEM = 14;
constexpr int TAMANHO_URL = 255;
constexpr int ALTURA_HISTORICO = 120;
// The default window, used for the editors at start and for any server time that cannot be read.
const QTime INICIO_PADRAO(3, 0);
const QTime FIM_PADRAO(5, 0);
const QString AGENDADA = QStringLiteral("AGENDADA");
const QString FORMATO_HORA = QStringLiteral("HH:mm");

// The order has to match the header labels and the cell list in preencherHistorico(). NumColunas
// is the count, so it stays last.
enum ColunaHistorico { ColQuando, ColDe, ColPara, ColOrigem, ColSituacao, ColDetalhe, ColPedida, NumColunas };

TemaAtual::Folha estiloCor(PapelCor papel, bool negrito = false)
{
    return TemaAtual::corDoTexto(papel, negrito);
}

// Com estilo, a cor segue o tema em vigor e as trocas dele.
QLabel* rotulo(const QString& texto, QWidget* pai, TemaAtual::Folha estilo = {}, bool quebra = true)
{
    // The text format stays automatic, which is what renders the bold section titles. Lines that
    // later show server text are switched to plain text by montarConteudo().
    auto* l = new QLabel(texto, pai);
    l->setWordWrap(quebra);
    // An empty style leaves the label with the look it inherits.
    if (estilo)
        TemaAtual::estilizar(l, std::move(estilo));
    return l;
}

// For values that come from the server: markup is shown as written, and the mouse can select the
// text for copying.
QLabel* valorSelecionavel(const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QWidget* linhaHoraDoServidor(QWidget* pai, QTimeEdit* editor)
{
    auto* w = new QWidget(pai);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(editor);
    // A free function has no tr(), so the translation context is given by name.
    auto* nota = new QLabel(QCoreApplication::translate("PaginaAtualizacoes", "hora do servidor"), w);
    nota->setObjectName(QStringLiteral("suave"));
    l->addWidget(nota);
    l->addStretch();
    return w;
}

// "HH:mm", depois "HH:mm:ss"; nenhum dos dois (ou hora inválida) dá o padrão.
QTime lerHora(const QJsonValue& v, const QTime& padrao)
{
    // A value that is not a string reads as empty text, fails both formats and gives the default.
    const QString t = v.toString();
    QTime h = QTime::fromString(t, FORMATO_HORA);
    if (!h.isValid())
        h = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    // Seconds are dropped because the editors show and save hours and minutes: "03:15:40" becomes
    // 03:15.
    return h.isValid() ? QTime(h.hour(), h.minute()) : padrao;
}

// Avoids a stray separator: "a" and "b" give "a · b", "a" and an empty text give "a", and two
// empty texts give an empty one, which the callers test for.
QString juntarNaoVazios(const QString& a, const QString& b)
{
    QStringList partes;
    if (!a.isEmpty())
        partes << a;
    if (!b.isEmpty())
        partes << b;
    return partes.join(QStringLiteral(" · "));
}

}

QString rotuloSituacaoAtualizacao(const QString& codigo)
{
    // The table keeps the source texts, merely marked for extraction. The translation happens at
    // each call below, so building the table once does not freeze a language.
    static const QHash<QString, const char*> rotulos{
        {QStringLiteral("AGENDADA"), QT_TRANSLATE_NOOP("PaginaAtualizacoes", "Agendada")},
        {QStringLiteral("BAIXANDO"), QT_TRANSLATE_NOOP("PaginaAtualizacoes", "Baixando")},
        {QStringLiteral("PRONTA"), QT_TRANSLATE_NOOP("PaginaAtualizacoes", "Pronta para aplicar")},
        {QStringLiteral("APLICANDO"), QT_TRANSLATE_NOOP("PaginaAtualizacoes", "Aplicando")},
        {QStringLiteral("CONCLUIDA"), QT_TRANSLATE_NOOP("PaginaAtualizacoes", "Concluída")},
        {QStringLiteral("FALHOU"), QT_TRANSLATE_NOOP("PaginaAtualizacoes", "Falhou")},
        {QStringLiteral("REVERTIDA"), QT_TRANSLATE_NOOP("PaginaAtualizacoes", "Revertida (voltou à anterior)")},
        {QStringLiteral("CANCELADA"), QT_TRANSLATE_NOOP("PaginaAtualizacoes", "Cancelada")},
    };
    const auto it = rotulos.constFind(codigo);
    // A code missing from the table is shown as received, so an unknown state still appears on
    // screen.
    return it == rotulos.cend() ? codigo : QCoreApplication::translate("PaginaAtualizacoes", it.value());
}

PaginaAtualizacoes::PaginaAtualizacoes(ClienteApi* api, QWidget* parent) : PaginaAdministracao(api, parent)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* rolagem = new QScrollArea(this);
    // Lets the content take the width of the viewport, which the wrapped labels need.
    rolagem->setWidgetResizable(true);
    // O conteúdo quebra as linhas na largura da página: rolar para o lado não mostra nada.
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem->setFrameShape(QFrame::NoFrame);
    // Creates the widgets that the rest of the class uses, so it has to run before the buttons are
    // updated below.
    rolagem->setWidget(montarConteudo());
    l->addWidget(rolagem);

    // Only prepared here; definirCorrente() starts it.
    m_timer = new QTimer(this);
    m_timer->setInterval(INTERVALO_MS);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Aba escondida (outra aba da janela): o ciclo segue, sem pedir nada.
        if (isVisible())
            carregarAtualizacoes();
    });
    // Gives the buttons their starting state, before any reply has arrived.
    atualizarBotoesAtualizacao();
}

// Builds the whole page from top to bottom and connects its signals. The method sends no request;
// the values shown are placeholders until a state is applied.
QWidget* PaginaAtualizacoes::montarConteudo()
{
    auto* c = new QWidget(this);
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(MARGEM, MARGEM, MARGEM, MARGEM);
    const TemaAtual::Folha neutro = estiloCor(PapelCor::Neutro);
    l->addWidget(rotulo(tr("<b>Atualizações do sistema</b>"), c, {}, false));
    l->addWidget(rotulo(tr("O servidor confere o endereço das versões uma vez por hora e, havendo versão nova, a "
                           "baixa, confere a assinatura e a aplica sozinho dentro da janela — com cópia de segurança "
                           "antes e volta automática se o teste de saúde falhar. \"Atualizar agora\" aplica fora da "
                           "janela."),
                        c, neutro));
    avisoMigracao = rotulo(tr("O servidor ainda não tem a migração 29 (atualizações)."), c, estiloCor(PapelCor::Erro, true));
    avisoServico = rotulo(tr("O serviço de atualização não está respondendo."), c, estiloCor(PapelCor::Erro, true));
    avisoFonte = rotulo(tr("Esta instalação roda a partir do fonte: a atualização automática só verifica, não aplica."),
                        c, estiloCor(PapelCor::Neutro, true));
    // All three start hidden; aplicarEstadoAtualizacoes() shows each one according to its own
    // flag.
    for (QLabel* aviso : {avisoMigracao, avisoServico, avisoFonte}) {
        aviso->hide();
        l->addWidget(aviso);
    }

    l->addWidget(rotulo(tr("<b>Versão</b>"), c, {}, false));
    auto* versao = new QFormLayout;
    versao->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rotuloInstalada = valorSelecionavel(QStringLiteral("—"), c);
    rotuloDisponivel = valorSelecionavel(QStringLiteral("—"), c);
    rotuloMudancas = valorSelecionavel(QStringLiteral("—"), c);
    rotuloMudancas->setWordWrap(true);
    rotuloVerificada = valorSelecionavel(tr("nunca"), c);
    versao->addRow(tr("Versão instalada"), rotuloInstalada);
    versao->addRow(tr("Versão disponível"), rotuloDisponivel);
    versao->addRow(new QLabel(tr("O que muda"), c), rotuloMudancas);
    versao->addRow(tr("Última verificação"), rotuloVerificada);
    l->addLayout(versao);

    linhaFalha = rotulo(QString(), c, estiloCor(PapelCor::Erro));
    // The error text comes from outside, so it must not be read as markup.
    linhaFalha->setTextFormat(Qt::PlainText);
    linhaFalha->hide();
    l->addWidget(linhaFalha);
    linhaProgresso = rotulo(QString(), c, estiloCor(PapelCor::Destaque, true));
    linhaProgresso->setTextFormat(Qt::PlainText);
    linhaProgresso->hide();
    l->addWidget(linhaProgresso);

    l->addWidget(rotulo(tr("<b>Ações</b>"), c, {}, false));
    auto* acoes = new QHBoxLayout;
    botaoVerificar = new QPushButton(tr("Verificar agora"), c);
    botaoVerificar->setToolTip(tr("Pede ao servidor que consulte o endereço das versões agora, sem esperar a próxima hora."));
    botaoAplicar = new QPushButton(tr("Atualizar agora"), c);
    botaoAplicar->setToolTip(tr("Aplica a versão disponível agora, fora da janela. O sistema reinicia os serviços."));
    botaoCancelar = new QPushButton(tr("Cancelar"), c);
    botaoCancelar->setToolTip(
        tr("Cancela uma atualização ainda AGENDADA (as outras etapas não podem ser interrompidas)."));
    for (QPushButton* b : {botaoVerificar, botaoAplicar, botaoCancelar})
        acoes->addWidget(b);
    acoes->addStretch();
    connect(botaoVerificar, &QPushButton::clicked, this, &PaginaAtualizacoes::verificarAtualizacoesAgora);
    connect(botaoAplicar, &QPushButton::clicked, this, &PaginaAtualizacoes::aplicarAtualizacaoAgora);
    connect(botaoCancelar, &QPushButton::clicked, this, &PaginaAtualizacoes::cancelarAtualizacaoAgendada);
    l->addLayout(acoes);
    l->addWidget(rotulo(tr("\"Verificar agora\" pede ao serviço que consulte o endereço das versões neste instante. "
                           "\"Atualizar agora\" agenda a versão disponível para já, sem esperar a janela — o sistema "
                           "reinicia durante a troca. \"Cancelar\" só vale enquanto a atualização ainda está agendada."),
                        c, neutro));

    l->addWidget(rotulo(tr("<b>Configuração</b>"), c, {}, false));
    auto* config = new QFormLayout;
    config->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    campoUrl = new QLineEdit(c);
    campoUrl->setMaxLength(TAMANHO_URL);
    campoUrl->setPlaceholderText(tr("https://… /versao.json"));
    config->addRow(tr("Endereço das versões (versao.json)"),
                   linhaComAjuda(c, campoUrl, tr("O endereço publicado pela nimbra. Em branco, o servidor não verifica "
                                                 "nem atualiza.")));
    caixaAutomatica = new QCheckBox(tr("Atualização automática"), c);
    // Set before the signals are connected below, so the default does not count as an edit by the
    // user.
    caixaAutomatica->setChecked(true);
    config->addRow(QString(), linhaComAjuda(c, caixaAutomatica,
                                            tr("Ligada, a versão nova é aplicada sozinha dentro da janela abaixo (e só "
                                               "quando não há reconhecimento, comando nem backup em andamento). "
                                               "Desligada, o servidor só avisa que há versão nova — aplicar fica por "
                                               "conta do \"Atualizar agora\".")));
    editorInicio = new QTimeEdit(INICIO_PADRAO, c);
    editorInicio->setDisplayFormat(FORMATO_HORA);
    editorFim = new QTimeEdit(FIM_PADRAO, c);
    editorFim->setDisplayFormat(FORMATO_HORA);
    config->addRow(tr("Janela — início"), linhaHoraDoServidor(c, editorInicio));
    config->addRow(tr("Janela — fim"), linhaHoraDoServidor(c, editorFim));
    config->addRow(QString(), rotulo(tr("Hora do servidor. A janela pode virar a meia-noite (ex.: 23:00 a 02:00)."), c,
                                     neutro));
    l->addLayout(config);
    // The check box and the time editors also signal changes made by code. The m_preenchendo flag
    // tells those made by preencherConfiguracao() from real edits; without it the first reply
    // would mark the form as edited and later ones would no longer refresh it.
    auto marcarEditada = [this] {
        if (!m_preenchendo)
            m_configEditada = true;
    };
    // textEdited fires for typing but not for setText(), unlike the signals of the other three
    // fields.
    connect(campoUrl, &QLineEdit::textEdited, this, marcarEditada);
    connect(caixaAutomatica, &QCheckBox::toggled, this, marcarEditada);
    connect(editorInicio, &QTimeEdit::timeChanged, this, marcarEditada);
    connect(editorFim, &QTimeEdit::timeChanged, this, marcarEditada);

    linhaResultadoSalvar = rotulo(QString(), c);
    // On failure this line shows the message of the request, so it is plain text as well.
    linhaResultadoSalvar->setTextFormat(Qt::PlainText);
    linhaResultadoSalvar->hide();
    l->addWidget(linhaResultadoSalvar);
    auto* linhaSalvar = new QHBoxLayout;
    botaoSalvar = new QPushButton(tr("Salvar"), c);
    connect(botaoSalvar, &QPushButton::clicked, this, &PaginaAtualizacoes::salvarAtualizacoes);
    linhaSalvar->addWidget(botaoSalvar);
    linhaSalvar->addStretch();
    l->addLayout(linhaSalvar);

    l->addWidget(rotulo(tr("<b>Histórico</b>"), c, {}, false));
    rotuloHistoricoVazio = rotulo(tr("Nenhuma atualização registrada ainda."), c, neutro);
    rotuloHistoricoVazio->hide();
    l->addWidget(rotuloHistoricoVazio);
    tabelaHistorico = new QTableWidget(0, NumColunas, c);
    tabelaHistorico->setHorizontalHeaderLabels(
        {tr("Quando"), tr("De"), tr("Para"), tr("Origem"), tr("Situação"), tr("Detalhe"), tr("Pedida por")});
    tabelaHistorico->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Comes after the general rule because it overrides it for one column: the detail takes the
    // width the others leave.
    tabelaHistorico->horizontalHeader()->setSectionResizeMode(ColDetalhe, QHeaderView::Stretch);
    tabelaHistorico->verticalHeader()->hide();
    tabelaHistorico->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelaHistorico->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelaHistorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelaHistorico->setAlternatingRowColors(true);
    tabelaHistorico->setMinimumHeight(ALTURA_HISTORICO);
    // The stretch factor gives the table the spare height of the page.
    l->addWidget(tabelaHistorico, 1);
    // Marks the table as waiting for data; both outcomes of carregarAtualizacoes() end that wait.
    m_carga = AvisoDeCarga::esperando(tabelaHistorico);
    return c;
}

// Puts a field above its help text in one widget, so that a form row can hold both. The final
// stretch keeps them at the top when the row is taller.
QWidget* PaginaAtualizacoes::linhaComAjuda(QWidget* pai, QWidget* campo, const QString& ajuda)
{
    auto* w = new QWidget(pai);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(campo);
    auto* texto = rotulo(ajuda, w, estiloCor(PapelCor::Neutro));
    texto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->addWidget(texto);
    l->addStretch();
    return w;
}

// The timer itself is the state. After a failed query this is false even while the page is
// current.
bool PaginaAtualizacoes::consultando() const
{
    return m_timer->isActive();
}

void PaginaAtualizacoes::definirCorrente(bool corrente)
{
    // Stored before the query starts, because its success handler reads it to decide whether to
    // restart the timer.
    m_corrente = corrente;
    if (corrente) {
        // The timer first fires after a whole interval, so the first query is made by hand.
        // Leaving the page stops the timer but does not cancel a query already sent.
        carregarAtualizacoes();
        m_timer->start();
    } else {
        m_timer->stop();
    }
}

// Called by the timer, on entering the page and after some failed actions. The page is the context
// of the request.
void PaginaAtualizacoes::carregarAtualizacoes()
{
    m_api->buscarApp(
        QStringLiteral("/atualizacoes.php"),
        [this](const QJsonObject& r) {
            m_carga->pronto();
            // Cleared before the state is applied, since that ends up updating the buttons, and
            // they all stay off while this flag is set.
            m_falhaAoConsultar = false;
            aplicarEstadoAtualizacoes(r.value(QStringLiteral("atualizacoes")).toObject());
            // A failed query stops the timer, and a later success starts it again. The m_corrente
            // test keeps a late reply from restarting it after the user has left the page.
            if (!m_timer->isActive() && m_corrente)
                m_timer->start();
        },
        tr("consultar as atualizações"), this,
        [this](const QString& m) {
            // A falha fica na linha de falha da página; o aviso da tabela só
            // deixa de dizer "Carregando…", para não repetir o mesmo texto.
            m_carga->pronto();
            // No automatic retry: the next query has to come from elsewhere, such as entering the
            // page again.
            m_timer->stop();
            // Adds the final full stop when the message has none: "sem resposta" ends as "sem
            // resposta." and "sem resposta." stays as it is.
            linhaFalha->setText(tr("Não foi possível consultar as atualizações: %1%2")
                                    .arg(m, m.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")));
            linhaFalha->show();
            m_falhaAoConsultar = true;
            atualizarBotoesAtualizacao();
        });
}

void PaginaAtualizacoes::aplicarEstadoAtualizacoes(const QJsonObject& a)
{
    // A reply without the state object leaves the screen as it was instead of blanking it.
    if (a.isEmpty())
        return;
    const QString instalada = a.value(QStringLiteral("versao_instalada")).toString();
    rotuloInstalada->setText(instalada.isEmpty() ? QStringLiteral("—") : instalada);
    const QJsonValue disponivel = a.value(QStringLiteral("versao_disponivel"));
    // Null or missing becomes empty, which means that there is nothing newer and keeps the apply
    // button off.
    m_versaoDisponivel = disponivel.isString() ? disponivel.toString() : QString();
    rotuloDisponivel->setText(m_versaoDisponivel.isEmpty() ? tr("nenhuma mais nova que a instalada")
                                                           : m_versaoDisponivel);
    // Blank entries are skipped, so they leave no lone bullets.
    QStringList mudancas;
    for (const QJsonValue& v : a.value(QStringLiteral("mudancas")).toArray()) {
        const QString t = v.toString().trimmed();
        if (!t.isEmpty())
            mudancas << QStringLiteral("• ") + t;
    }
    rotuloMudancas->setText(mudancas.isEmpty() ? QStringLiteral("—") : mudancas.join(QLatin1Char('\n')));
    const QString verificada = a.value(QStringLiteral("verificada_em")).toString();
    rotuloVerificada->setText(verificada.isEmpty() ? tr("nunca") : verificada);
    const QString erro = a.value(QStringLiteral("ultimo_erro")).toString();
    // This line is shared with the failure of the query, so a good reply without an error also
    // removes that message.
    if (erro.isEmpty()) {
        linhaFalha->clear();
        linhaFalha->hide();
    } else {
        linhaFalha->setText(tr("Último erro do serviço: %1").arg(erro));
        linhaFalha->show();
    }
    // A poll must not replace what the user is typing; the fields are refilled once the edit has
    // been saved.
    if (!m_configEditada)
        preencherConfiguracao(a);
    // Set even when the fields were not refilled: it records that the configuration has been
    // received, which enables Save.
    m_configRecebida = true;

    // Null or missing reads as an empty object and takes the branch that clears the three members
    // together, so no trace of a finished update stays behind.
    const QJsonObject andamento = a.value(QStringLiteral("em_andamento")).toObject();
    if (!andamento.isEmpty()) {
        const QJsonValue codigo = andamento.value(QStringLiteral("codigo"));
        const double c = codigo.toDouble();
        // Accepts a whole JSON number only: 12 stays 12, while 12.5 and the text "12" become 0,
        // which the buttons treat as no running update.
        m_codigoEmAndamento = codigo.isDouble() && c == double(int(c)) ? int(c) : 0;
        m_situacaoEmAndamento = andamento.value(QStringLiteral("status")).toString();
        m_versaoEmAndamento = andamento.value(QStringLiteral("versao_para")).toString();
        QString texto = tr("Atualização em andamento para a versão %1: %2")
                            .arg(m_versaoEmAndamento, rotuloSituacaoAtualizacao(m_situacaoEmAndamento));
        const QString detalhe = juntarNaoVazios(andamento.value(QStringLiteral("etapa")).toString(),
                                                andamento.value(QStringLiteral("mensagem")).toString());
        if (!detalhe.isEmpty())
            texto += QStringLiteral(" — ") + detalhe;
        linhaProgresso->setText(texto);
        linhaProgresso->show();
    } else {
        m_codigoEmAndamento = 0;
        m_situacaoEmAndamento.clear();
        m_versaoEmAndamento.clear();
        linhaProgresso->hide();
    }
    // The warning needs an explicit false. When the value is missing or null, the state of the
    // service is unknown and nothing is shown.
    const QJsonValue daemon = a.value(QStringLiteral("daemon_ativo"));
    avisoServico->setVisible(daemon.isBool() && !daemon.toBool());
    m_instalacaoFonte = a.value(QStringLiteral("instalacao_fonte")).toBool(false);
    avisoFonte->setVisible(m_instalacaoFonte);
    m_migracaoPendente = a.value(QStringLiteral("migracao_pendente")).toBool(false);
    avisoMigracao->setVisible(m_migracaoPendente);
    // Comes after the members it reads have been set: the version, the running update and the
    // pending migration.
    atualizarBotoesAtualizacao();
    preencherHistorico(a.value(QStringLiteral("historico")).toArray());
}

void PaginaAtualizacoes::preencherConfiguracao(const QJsonObject& a)
{
    // Raised around the four assignments so that their signals do not count as edits. It has to be
    // lowered again on any path out, or real edits would go unnoticed.
    m_preenchendo = true;
    campoUrl->setText(a.value(QStringLiteral("url")).toString());
    caixaAutomatica->setChecked(a.value(QStringLiteral("automatica")).toBool(true));
    // Each editor falls back to its own default, 03:00 for the start and 05:00 for the end.
    editorInicio->setTime(lerHora(a.value(QStringLiteral("janela_inicio")), INICIO_PADRAO));
    editorFim->setTime(lerHora(a.value(QStringLiteral("janela_fim")), FIM_PADRAO));
    m_preenchendo = false;
}

void PaginaAtualizacoes::preencherHistorico(const QJsonArray& historico)
{
    // The note and the table exclude each other: an empty list shows the note and hides the table.
    rotuloHistoricoVazio->setVisible(historico.isEmpty());
    tabelaHistorico->setVisible(!historico.isEmpty());
    // Sets the exact number of rows, so surplus ones go away. The cells of the remaining rows are
    // replaced below, and the table deletes the items it held.
    tabelaHistorico->setRowCount(historico.size());
    for (int i = 0; i < historico.size(); ++i) {
        const QJsonObject h = historico.at(i).toObject();
        auto texto = [&](const char* chave) { return h.value(QLatin1String(chave)).toString(); };
        const QString origem = texto("origem");
        // An origin that is neither of the two known codes is shown as received.
        const QString origemTexto = origem == QLatin1String("MANUAL")       ? tr("Manual")
                                  : origem == QLatin1String("AUTOMATICA") ? tr("Automática")
                                                                          : origem;
        const QString detalhe = juntarNaoVazios(texto("etapa"), texto("mensagem"));
        const QJsonValue pedida = h.value(QStringLiteral("solicitado_por"));
        const QString status = texto("status");
        // One text per column, in the order of the enum; the loop below reads NumColunas entries,
        // so a shorter list would be read past its end.
        const QStringList celulas{texto("criado_em"),
                                  texto("versao_de"),
                                  texto("versao_para"),
                                  origemTexto,
                                  rotuloSituacaoAtualizacao(status),
                                  detalhe.isEmpty() ? QStringLiteral("—") : detalhe,
                                  pedida.isString() && !pedida.toString().isEmpty() ? pedida.toString()
                                                                                     : QStringLiteral("—")};
        for (int c = 0; c < NumColunas; ++c)
            tabelaHistorico->setItem(i, c, new QTableWidgetItem(celulas.at(c)));
        // Tests the raw code and not the translated label. States other than these three keep the
        // normal colour.
        if (status == QLatin1String("CONCLUIDA"))
            TemaAtual::colorir(tabelaHistorico->item(i, ColSituacao), PapelCor::Sucesso, m_tema);
        else if (status == QLatin1String("FALHOU") || status == QLatin1String("REVERTIDA"))
            TemaAtual::colorir(tabelaHistorico->item(i, ColSituacao), PapelCor::Erro, m_tema);
    }
}

// Recomputes the four buttons from the members alone, so it can be called at any moment after a
// change.
void PaginaAtualizacoes::atualizarBotoesAtualizacao()
{
    // During an action pedirAcao() has turned the buttons off, and a poll that arrives meanwhile
    // must not turn them on again.
    if (!botaoVerificar || !botaoSalvar || m_acaoEmCurso)
        return;
    // With the migration pending or the last query failed, the members cannot be relied on, so all
    // four go off, Save included.
    if (m_migracaoPendente || m_falhaAoConsultar) {
        for (QPushButton* b : {botaoVerificar, botaoAplicar, botaoCancelar, botaoSalvar})
            b->setEnabled(false);
        return;
    }
    // Sem a configuração lida ao menos uma vez, salvar gravaria campos vazios.
    botaoSalvar->setEnabled(m_configRecebida);
    botaoVerificar->setEnabled(true);
    // Applying needs a newer version and no running update. Cancelling needs a running one that is
    // still scheduled. With update 12 in AGENDADA, apply is off and cancel is on; once it moves to
    // BAIXANDO, both are off.
    botaoAplicar->setEnabled(!m_versaoDisponivel.isEmpty() && m_codigoEmAndamento == 0);
    botaoCancelar->setEnabled(m_codigoEmAndamento > 0 && m_situacaoEmAndamento == AGENDADA);
}

// Shows a modal question and returns true only when the accepting button was clicked. The icon and
// the role arrive as integers and must be valid values of the QMessageBox enums.
bool PaginaAtualizacoes::confirmar(const QString& objeto, int icone, const QString& titulo, const QString& texto,
                                   const QString& recusar, const QString& aceitar, int papelAceitar)
{
    QMessageBox caixa(QMessageBox::Icon(icone), titulo, texto, QMessageBox::NoButton, this);
    caixa.setObjectName(objeto);
    // A versão no texto vem do servidor.
    textoPuro(&caixa);
    QPushButton* nao = caixa.addButton(recusar, QMessageBox::RejectRole);
    QPushButton* sim = caixa.addButton(aceitar, QMessageBox::ButtonRole(papelAceitar));
    // Enter, Escape and closing the window all lead to refusal, so nothing is confirmed by
    // accident.
    caixa.setDefaultButton(nao);
    caixa.setEscapeButton(nao);
    caixa.exec();
    // Compares the button itself, which works whether the caller gave it an accepting or a
    // destructive role.
    return caixa.clickedButton() == sim;
}

// Common path of the three actions: it turns their buttons off, shows a progress text on the one
// clicked, sends the request and restores everything on either outcome. textoBotao has to be the
// normal label, as it is written back at the end.
void PaginaAtualizacoes::pedirAcao(QPushButton* botao, const QString& textoBotao, const QString& textoEmCurso,
                                   const QString& rota, const QJsonObject& corpo, const QString& oQue,
                                   const QString& textoSucesso, const QString& textoFalha, bool recarregarNaFalha)
{
    m_acaoEmCurso = true;
    for (QPushButton* b : {botaoVerificar, botaoAplicar, botaoCancelar})
        b->setEnabled(false);
    botao->setText(textoEmCurso);
    // Captures by value, because it runs when the reply arrives, long after this method has
    // returned.
    auto terminar = [this, botao, textoBotao] {
        // Has to be cleared first; atualizarBotoesAtualizacao() returns at once while it is set,
        // and the buttons would stay off.
        m_acaoEmCurso = false;
        atualizarBotoesAtualizacao();
        botao->setText(textoBotao);
    };
    m_api->enviarApp(
        rota, corpo,
        [this, terminar, textoSucesso](const QJsonObject& r) {
            // Restores the buttons from the old members first, so they come back even if the reply
            // brings no state; the next line then recomputes them with the new one.
            terminar();
            aplicarEstadoAtualizacoes(r.value(QStringLiteral("atualizacoes")).toObject());
            emit aviso(textoSucesso);
        },
        oQue, this,
        [this, terminar, textoFalha, recarregarNaFalha](const QString& m) {
            terminar();
            // textoFalha must contain %1, where the reason goes.
            emit aviso(textoFalha.arg(m));
            // A refused action can mean that the state on screen is out of date, so it is read
            // again.
            if (recarregarNaFalha)
                carregarAtualizacoes();
        });
}

// Asks for no confirmation because it requests a check and applies nothing. A failure does not
// reload the state either.
void PaginaAtualizacoes::verificarAtualizacoesAgora()
{
    pedirAcao(botaoVerificar, tr("Verificar agora"), tr("Verificando…"), QStringLiteral("/atualizacoes_verificar.php"),
              {}, tr("pedir a verificação de versão"),
              tr("Verificação pedida. O serviço consulta o endereço das versões em instantes; esta tela se atualiza "
                 "sozinha."),
              tr("Não foi possível pedir a verificação: %1"), false);
}

void PaginaAtualizacoes::aplicarAtualizacaoAgora()
{
    // Repeats the condition of the button, so that a call by another path also gets an answer.
    if (m_versaoDisponivel.isEmpty()) {
        emit aviso(tr("Não há versão nova para aplicar."));
        return;
    }
    // The question names the version on screen; the request sent afterwards has an empty body and
    // carries no version.
    if (!confirmar(QStringLiteral("confirmacaoAtualizar"), QMessageBox::Warning, tr("Atualizar o servidor"),
                   tr("Atualizar agora para a versão %1? O sistema vai reiniciar durante a atualização e ficar fora "
                      "do ar por alguns minutos.")
                       .arg(m_versaoDisponivel),
                   tr("Cancelar"), tr("Atualizar agora"), QMessageBox::AcceptRole))
        return;
    pedirAcao(botaoAplicar, tr("Atualizar agora"), tr("Agendando…"), QStringLiteral("/atualizacoes_aplicar.php"), {},
              tr("agendar a atualização"),
              tr("Atualização agendada. O serviço começa em instantes; acompanhe a situação na aba Atualizações."),
              tr("Não foi possível agendar a atualização: %1"), true);
}

void PaginaAtualizacoes::cancelarAtualizacaoAgendada()
{
    // The same condition that enables the button, checked again before asking.
    if (m_codigoEmAndamento <= 0 || m_situacaoEmAndamento != AGENDADA) {
        emit aviso(tr("Só uma atualização ainda agendada pode ser cancelada."));
        return;
    }
    if (!confirmar(QStringLiteral("confirmacaoCancelarAtualizacao"), QMessageBox::Question, tr("Cancelar atualização"),
                   tr("Cancelar a atualização agendada? Ela deixa de ser aplicada; a versão disponível continua "
                      "podendo ser pedida depois."),
                   tr("Não"), tr("Cancelar atualização"), QMessageBox::DestructiveRole))
        return;
    // The code tells the server which update to cancel.
    pedirAcao(botaoCancelar, tr("Cancelar"), tr("Cancelando…"), QStringLiteral("/atualizacoes_cancelar.php"),
              QJsonObject{{QStringLiteral("codigo"), m_codigoEmAndamento}}, tr("cancelar a atualização"),
              tr("Atualização cancelada."), tr("Não foi possível cancelar: %1"), true);
}

void PaginaAtualizacoes::salvarAtualizacoes()
{
    // Sends all four settings, changed or not. The address is trimmed, so one made of spaces goes
    // out empty, which the help text describes as no checking. Times go as "HH:mm", the format
    // lerHora() tries first.
    const QJsonObject corpo{{QStringLiteral("url"), campoUrl->text().trimmed()},
                            {QStringLiteral("automatica"), caixaAutomatica->isChecked()},
                            {QStringLiteral("janela_inicio"), editorInicio->time().toString(FORMATO_HORA)},
                            {QStringLiteral("janela_fim"), editorFim->time().toString(FORMATO_HORA)}};
    botaoSalvar->setEnabled(false);
    botaoSalvar->setText(tr("Salvando…"));
    // Removes the result of the previous save, so that it is not taken for the answer to this one.
    linhaResultadoSalvar->hide();
    m_api->enviarApp(
        QStringLiteral("/atualizacoes_salvar.php"), corpo,
        [this](const QJsonObject& r) {
            botaoSalvar->setEnabled(true);
            botaoSalvar->setText(tr("Salvar"));
            // Cleared before the state is applied, so the fields take the values the server
            // returned.
            m_configEditada = false;
            aplicarEstadoAtualizacoes(r.value(QStringLiteral("atualizacoes")).toObject());
            linhaResultadoSalvar->setText(tr("Configuração de atualização salva."));
            // The same line serves success and failure, so its colour is set with each result.
            TemaAtual::estilizar(linhaResultadoSalvar, m_tema, estiloCor(PapelCor::Sucesso));
            linhaResultadoSalvar->show();
        },
        tr("salvar a configuração de atualização"), this,
        [this](const QString& m) {
            botaoSalvar->setEnabled(true);
            botaoSalvar->setText(tr("Salvar"));
            // m_configEditada is left set on failure, so the typed values survive the next poll
            // and can be sent again.
            linhaResultadoSalvar->setText(m);
            TemaAtual::estilizar(linhaResultadoSalvar, m_tema, estiloCor(PapelCor::Erro));
            linhaResultadoSalvar->show();
        });
}

}
