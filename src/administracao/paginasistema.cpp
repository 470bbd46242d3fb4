/*
 * Loads, shows and saves the system settings kept by the server. aplicarConfiguracoes fills the
 * form from the main reply, then starts two more requests, for the history state and for the model
 * list, whose replies complete the form independently. The same reply tells whether the user may
 * edit and which optional settings exist; the first decides what is enabled, the second also
 * decides which keys corpoParaSalvar includes. A load must come before a save, and a successful
 * save loads again, so that the form shows what the server holds.
 */
#include "administracao/paginasistema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

#include "administracao/estadohistorico.h"
#include "ficha/itemnumerico.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"
#include "nucleo/temaatual.h"

namespace zarn {

namespace {

constexpr int MARGEM = 14;
constexpr int ESPERA_SALVAR_MS = 20000;
// Minutes offered by the interval combo. The first one is also the fallback when the reply brings
// no interval, so the order matters.
constexpr int INTERVALOS_VIGIA[] = {5, 15, 30, 60};
// Endereço padrão do proxy da nimbra: só o texto de exemplo do campo, nunca
// posto no lugar de um campo vazio.
const char* const URL_NIMBRA_PADRAO = "https://proxy.nimbra.ai/v1";

// Column order of the history table, which must match the header labels set in montarConteudo. The
// last name is not a column: coming after the four others, it is worth 4, the column count.
enum ColunaHistorico { ColTabela, ColLinhas, ColTamanho, ColDesde, NUM_COLUNAS_HISTORICO };

QLabel* rotulo(const QString& texto, QWidget* pai, bool quebra = true)
{
    auto* r = new QLabel(texto, pai);
    r->setWordWrap(quebra);
    return r;
}

QLabel* suave(const QString& texto, QWidget* pai)
{
    auto* r = rotulo(texto, pai);
    r->setObjectName(QStringLiteral("suave"));
    return r;
}

QLabel* negrito(const QString& texto, QWidget* pai)
{
    auto* r = rotulo(texto, pai);
    QFont f = r->font();
    f.setWeight(QFont::Bold);
    r->setFont(f);
    return r;
}

// The range binds values set by code as well as typed ones: setValue with a number outside it is
// brought to the nearest limit, not refused.
QSpinBox* numero(int minimo, int maximo, const QString& sufixo, QWidget* pai, const char* nome)
{
    auto* s = new QSpinBox(pai);
    s->setRange(minimo, maximo);
    s->setSuffix(sufixo);
    s->setObjectName(QLatin1String(nome));
    return s;
}

QCheckBox* caixa(const QString& texto, QWidget* pai, const char* nome)
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QLatin1String(nome));
    return c;
}

// One decimal, with the separators of the user's locale: 12.34 reads 12.3 or 12,3. Right alignment
// keeps the decimals under each other.
QTableWidgetItem* celulaMb(double mb)
{
    auto* item = new QTableWidgetItem(QLocale().toString(mb, 'f', 1));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Contagem de linhas da tabela: inteiro de 32 bits, fração descartada.
int linhas32(const QJsonValue& v)
{
    // Limits the value while it is still 64 bits wide, because narrowing first could turn a large
    // count into an unrelated number: 3,000,000,000 becomes 2,147,483,647. The casts are there
    // because qBound needs its three arguments in one type.
    return int(qBound(qint64(std::numeric_limits<int>::min()), lerInteiro64(v, 0),
                      qint64(std::numeric_limits<int>::max())));
}

}

PaginaSistema::PaginaSistema(ClienteApi* api, QWidget* parent) : PaginaAdministracao(api, parent)
{
    auto* layout = new QVBoxLayout(this);
    // No margin here, so the scroll area reaches the page edges. The content, the result label and
    // the button row each apply MARGEM themselves and so line up.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    // O conteúdo quebra as linhas na largura da página: rolar para o lado não mostra nada.
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem->setFrameShape(QFrame::NoFrame);
    // Must run before the connections at the end of the constructor, since it creates the button
    // that reveals the password.
    rolagem->setWidget(montarConteudo());
    layout->addWidget(rolagem, 1);

    // The result and the save button are outside the scroll area, so they stay in view wherever
    // the form is scrolled.
    m_rotuloResultadoConfiguracoes = rotulo(QString(), this);
    m_rotuloResultadoConfiguracoes->setObjectName(QStringLiteral("rotuloResultadoConfiguracoes"));
    // Failure messages received from the API are shown here too, so markup in them is not
    // interpreted.
    m_rotuloResultadoConfiguracoes->setTextFormat(Qt::PlainText);
    m_rotuloResultadoConfiguracoes->setContentsMargins(MARGEM, 0, MARGEM, 0);
    m_rotuloResultadoConfiguracoes->hide();
    layout->addWidget(m_rotuloResultadoConfiguracoes);

    auto* linhaBotao = new QHBoxLayout;
    linhaBotao->setContentsMargins(MARGEM, 6, MARGEM, 10);
    m_botaoSalvarConfiguracoes = new QPushButton(tr("Salvar configurações"), this);
    // Desligado até a primeira carga: gravar sem ter carregado zeraria o servidor.
    m_botaoSalvarConfiguracoes->setEnabled(false);
    linhaBotao->addWidget(m_botaoSalvarConfiguracoes);
    linhaBotao->addStretch(1);
    layout->addLayout(linhaBotao);

    connect(m_botaoVerSenhaNimbra, &QPushButton::clicked, this, &PaginaSistema::alternarSenha);
    connect(m_botaoSalvarConfiguracoes, &QPushButton::clicked, this, &PaginaSistema::salvarConfiguracoes);
}

// Creates the form and sets the widget pointers that the other methods use. The widget returned
// goes to the scroll area, which becomes its owner. Values are not set here: they come with
// aplicarConfiguracoes.
QWidget* PaginaSistema::montarConteudo()
{
    auto* conteudo = new QWidget(this);
    auto* coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(MARGEM, MARGEM, MARGEM, MARGEM);
    coluna->addWidget(rotulo(tr("A IA do sistema usa a nimbra. Aqui ficam a conta do sistema — a que os "
                                "usuários com “Conta padrão do sistema” usam — e o modelo."),
                             conteudo));

    auto* f = new QFormLayout;
    // Kept because setRowVisible works on the form: it hides the row's label and its spacing along
    // with the field.
    m_formConfiguracoes = f;
    // The default policy depends on the platform style; with this one, fields that can stretch
    // take the width of the row.
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    const QString dicaUrl = tr("Use o domínio, nunca o IP: o servidor da nimbra já trocou de rede uma vez.");
    m_campoUrlNimbra = new QLineEdit(conteudo);
    m_campoUrlNimbra->setObjectName(QStringLiteral("campoUrlNimbra"));
    m_campoUrlNimbra->setPlaceholderText(QLatin1String(URL_NIMBRA_PADRAO));
    m_campoUrlNimbra->setToolTip(dicaUrl);
    f->addRow(tr("Servidor da nimbra (URL)"), m_campoUrlNimbra);
    m_rotuloDicaUrl = suave(dicaUrl, conteudo);
    f->addRow(QString(), m_rotuloDicaUrl);

    m_campoUsuarioNimbra = new QLineEdit(conteudo);
    m_campoUsuarioNimbra->setObjectName(QStringLiteral("campoUsuarioNimbra"));
    f->addRow(tr("Usuário da nimbra"), m_campoUsuarioNimbra);

    // The password field and its button share one container, so that the form treats them as a
    // single field beside the label.
    auto* linhaSenha = new QWidget(conteudo);
    auto* hs = new QHBoxLayout(linhaSenha);
    hs->setContentsMargins(0, 0, 0, 0);
    hs->setSpacing(8);
    m_campoSenhaNimbra = new QLineEdit(linhaSenha);
    m_campoSenhaNimbra->setObjectName(QStringLiteral("campoSenhaNimbra"));
    m_campoSenhaNimbra->setEchoMode(QLineEdit::Password);
    m_botaoVerSenhaNimbra = new QPushButton(tr("Mostrar"), linhaSenha);
    m_botaoVerSenhaNimbra->setObjectName(QStringLiteral("botaoVerSenhaNimbra"));
    // Inside a dialog, an autoDefault button can be triggered by Enter pressed in a field, which
    // here would reveal the password.
    m_botaoVerSenhaNimbra->setAutoDefault(false);
    m_botaoVerSenhaNimbra->setCursor(Qt::PointingHandCursor);
    // Stays hidden until aplicarDireitos finds that this user may reveal a stored password.
    m_botaoVerSenhaNimbra->hide();
    hs->addWidget(m_campoSenhaNimbra, 1);
    hs->addWidget(m_botaoVerSenhaNimbra, 0);
    f->addRow(tr("Senha da nimbra"), linhaSenha);

    m_rotuloDicaModelos = suave(tr("A lista de modelos é a da conta: salve a conta para o combo “Modelo” "
                                   "mostrá-los."),
                                conteudo);
    f->addRow(QString(), m_rotuloDicaModelos);
    m_comboModelo = new QComboBox(conteudo);
    m_comboModelo->setObjectName(QStringLiteral("comboModelo"));
    // The choice is limited to the items. A saved model that the list does not bring is inserted
    // by aplicarModelos, so it can still be chosen.
    m_comboModelo->setEditable(false);
    f->addRow(tr("Modelo"), m_comboModelo);
    m_rotuloAvisoModelos = suave(QString(), conteudo);
    m_rotuloAvisoModelos->setTextFormat(Qt::PlainText);
    f->addRow(QString(), m_rotuloAvisoModelos);
    // Hidden while there is no notice, so that no empty row is left under the combo.
    // aplicarModelos shows it when the reply brings a text.
    f->setRowVisible(m_rotuloAvisoModelos, false);

    f->addRow(rotulo(tr("Personalidade mestra (regra de segurança inviolável)"), conteudo));
    f->addRow(rotulo(tr("⚠ Personalidade GLOBAL — é a REGRA MESTRA da IA. A personalidade de cada usuário "
                        "é subordinada e não pode sobrepor o que estiver aqui."),
                     conteudo));
    m_editorPersonalidade = new QPlainTextEdit(conteudo);
    m_editorPersonalidade->setObjectName(QStringLiteral("editorPersonalidade"));
    m_editorPersonalidade->setMinimumHeight(140);
    f->addRow(m_editorPersonalidade);
    f->addRow(rotulo(tr("Resposta para número de WhatsApp desconhecido"), conteudo));
    m_editorRespostaDesconhecido = new QPlainTextEdit(conteudo);
    m_editorRespostaDesconhecido->setObjectName(QStringLiteral("editorRespostaDesconhecido"));
    m_editorRespostaDesconhecido->setMinimumHeight(60);
    m_editorRespostaDesconhecido->setMaximumHeight(80);
    f->addRow(m_editorRespostaDesconhecido);

    // The minimum also shows up when the reply has no timeout: aplicarConfiguracoes then passes 0,
    // which appears as 1 minute here and as 5 seconds in the next field.
    m_campoTimeoutSessao = numero(1, 1440, tr(" min"), conteudo, "campoTimeoutSessao");
    f->addRow(tr("Timeout de sessão (minutos)"), m_campoTimeoutSessao);
    m_campoTimeoutIa = numero(5, 3600, tr(" s"), conteudo, "campoTimeoutIa");
    f->addRow(tr("Timeout de inferência de IA (segundos)"), m_campoTimeoutIa);

    f->addRow(negrito(tr("Vigia da IA"), conteudo));
    f->addRow(rotulo(tr("O vigia analisa o parque de tempos em tempos e a IA escreve o diagnóstico dos "
                        "problemas. Com os interruptores abaixo ligados, ela também pode agir pelas "
                        "políticas do painel \"Vigia da IA\" — sempre com tudo registrado no diário."),
                     conteudo));
    m_caixaVigiaAtivo = caixa(tr("Vigia ativo"), conteudo, "caixaVigiaAtivo");
    f->addRow(QString(), m_caixaVigiaAtivo);
    m_comboIntervaloVigia = new QComboBox(conteudo);
    m_comboIntervaloVigia->setObjectName(QStringLiteral("comboIntervaloVigia"));
    // The minutes travel as item data. aplicarConfiguracoes finds the item by them and
    // corpoParaSalvar reads them back, so the translated text plays no part in either.
    for (int minutos : INTERVALOS_VIGIA)
        m_comboIntervaloVigia->addItem(tr("a cada %1 minutos").arg(minutos), minutos);
    f->addRow(tr("A cada quanto tempo o vigia analisa"), m_comboIntervaloVigia);
    m_caixaIaPodeAgir = caixa(tr("A IA pode agir sozinha (executar as políticas)"), conteudo, "caixaIaPodeAgir");
    m_caixaIaPodeAgir->setToolTip(tr("Desmarcado, a IA só observa e escreve os diagnósticos — nunca executa nada."));
    f->addRow(QString(), m_caixaIaPodeAgir);
    m_caixaIaPodeReiniciar = caixa(tr("A IA pode reiniciar os equipamentos"), conteudo, "caixaIaPodeReiniciar");
    m_caixaIaPodeReiniciar->setToolTip(tr("Interruptor próprio por ser a ação mais sensível — só vale com o "
                                          "interruptor acima ligado E uma política que mande reiniciar."));
    f->addRow(QString(), m_caixaIaPodeReiniciar);

    m_rotuloTituloPermissoes = negrito(tr("Permissões do perfil Usuário"), conteudo);
    // The title, the box and its explanation start hidden and appear together when the reply says
    // that this setting is available.
    m_rotuloTituloPermissoes->hide();
    f->addRow(m_rotuloTituloPermissoes);
    m_caixaGerenciaMapa = caixa(tr("Usuários com permissão “Usuário” podem criar e excluir dispositivos e "
                                   "objetos no mapa"),
                                conteudo, "caixaGerenciaMapa");
    m_caixaGerenciaMapa->hide();
    f->addRow(QString(), m_caixaGerenciaMapa);
    m_rotuloExplicaGerencia = rotulo(
        tr("Ligado, o usuário cadastra dispositivos e objetos direto no mapa; exclui dispositivos — menos os "
           "cadastrados por um administrador, que só um administrador exclui — e, nos objetos que ele mesmo "
           "criou, faz tudo do desenho (Propriedades, arrastar, ligar e excluir). Mexer no que é dos outros e "
           "o resto da edição continuam só do administrador. Em qualquer caso, a IA nunca troca nem revela "
           "senhas, nem cria ou altera usuários no equipamento a pedido de quem não é administrador."),
        conteudo);
    m_rotuloExplicaGerencia->hide();
    f->addRow(m_rotuloExplicaGerencia);

    f->addRow(rotulo(tr("<b>Retenção do histórico</b>"), conteudo));
    m_campoRetencaoBruto = numero(1, 3650, tr(" dias"), conteudo, "campoRetencaoBruto");
    m_campoRetencaoBruto->setToolTip(
        tr("Cada medição, como foi coletada. Os gráficos de 1 h, 6 h e 24 h leem daqui."));
    f->addRow(tr("Dado detalhado — dias (cada medição, como foi coletada)"), m_campoRetencaoBruto);
    m_campoRetencaoHora = numero(7, 3650, tr(" dias"), conteudo, "campoRetencaoHora");
    f->addRow(tr("Resumo por hora — dias"), m_campoRetencaoHora);
    m_campoRetencaoDia = numero(30, 7300, tr(" dias"), conteudo, "campoRetencaoDia");
    f->addRow(tr("Resumo por dia — dias"), m_campoRetencaoDia);
    m_campoRetencaoExecucao = numero(1, 3650, tr(" dias"), conteudo, "campoRetencaoExecucao");
    m_campoRetencaoExecucao->setToolTip(tr("Registro técnico de cada tentativa de coleta. Não vira resumo."));
    f->addRow(tr("Log de coleta — dias"), m_campoRetencaoExecucao);
    m_campoRetencaoBackup = numero(0, 3650, tr(" dias"), conteudo, "campoRetencaoBackup");
    // QSpinBox shows this text in place of its minimum, so 0 reads "nunca apagar" while value()
    // still returns 0, and 0 is what gets saved.
    m_campoRetencaoBackup->setSpecialValueText(tr("nunca apagar"));
    m_campoRetencaoBackup->setToolTip(
        tr("Há quantos dias um backup .ZRB pode ficar guardado no servidor antes de ser apagado sozinho. Um "
           "backup completo pesa dezenas de MB, e ele existe para ser levado embora — não para morar no disco "
           "de onde saiu."));
    f->addRow(tr("Arquivos de backup (.ZRB) — dias"), m_campoRetencaoBackup);
    m_caixaExpurgo = caixa(tr("Apagar automaticamente o que passou dos prazos acima"), conteudo, "caixaExpurgo");
    m_caixaExpurgo->setToolTip(tr("Desmarcado, o servidor continua gerando os resumos mas não apaga nada — o "
                                  "banco cresce sem parar."));
    f->addRow(QString(), m_caixaExpurgo);
    m_rotuloNotaRetencao = suave(QString(), conteudo);
    m_rotuloNotaRetencao->setObjectName(QStringLiteral("suave"));
    m_rotuloNotaRetencao->setTextFormat(Qt::PlainText);
    f->addRow(QString(), m_rotuloNotaRetencao);

    m_rotuloTituloHistorico = rotulo(tr("<b>Estado do histórico</b>"), conteudo);
    m_rotuloTituloHistorico->hide();
    f->addRow(m_rotuloTituloHistorico);
    m_tabelaHistorico = new QTableWidget(0, NUM_COLUNAS_HISTORICO, conteudo);
    m_tabelaHistorico->setObjectName(QStringLiteral("tabelaHistorico"));
    m_tabelaHistorico->setHorizontalHeaderLabels(
        {tr("Tabela"), tr("Linhas (aprox.)"), tr("Tamanho (MB)"), tr("Guarda desde")});
    m_tabelaHistorico->verticalHeader()->hide();
    m_tabelaHistorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabelaHistorico->setAlternatingRowColors(true);
    m_tabelaHistorico->setSelectionMode(QAbstractItemView::NoSelection);
    m_tabelaHistorico->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tabelaHistorico->horizontalHeader()->setStretchLastSection(true);
    // Past this height the table scrolls by itself instead of pushing the rest of the form down.
    m_tabelaHistorico->setMaximumHeight(210);
    m_tabelaHistorico->hide();
    f->addRow(m_tabelaHistorico);
    m_rotuloNotaHistorico = suave(QString(), conteudo);
    // aplicarEstadoHistorico joins the notes with a line-break tag, which plain text would show as
    // characters.
    m_rotuloNotaHistorico->setTextFormat(Qt::RichText);
    f->addRow(m_rotuloNotaHistorico);
    f->setRowVisible(m_rotuloNotaHistorico, false);

    coluna->addLayout(f);
    coluna->addStretch(1);
    return conteudo;
}

void PaginaSistema::carregarConfiguracoes()
{
    // Until the reply arrives the fields keep what they had; the callback replaces their contents
    // in one go.
    m_api->buscarApp(QStringLiteral("/configuracoes.php"),
                     [this](const QJsonObject& r) { aplicarConfiguracoes(r); }, tr("carregar as configurações"),
                     this);
}

void PaginaSistema::aplicarConfiguracoes(const QJsonObject& resposta)
{
    const QJsonObject c = lerObjeto(resposta.value(QStringLiteral("configuracoes")));
    // These readers pair each key with the value shown when the reply does not bring it, so a
    // partial reply still fills the whole form. They hold c by reference and are used only inside
    // this method.
    auto flag = [&c](const char* chave, bool padrao) { return lerFlag(c.value(QLatin1String(chave)), padrao); };
    auto inteiro = [&c](const char* chave, int padrao) {
        return lerInteiro(c.value(QLatin1String(chave)), padrao);
    };
    auto texto = [&c](const char* chave) { return lerTexto(c.value(QLatin1String(chave))); };

    // The loaded values replace the ones that failed to save, so the error message no longer
    // applies. A success message is left alone, because the reload that follows a save must not
    // erase it.
    if (m_ultimoSalvarFalhou) {
        m_rotuloResultadoConfiguracoes->hide();
        m_ultimoSalvarFalhou = false;
    }
    // From here on the fields hold server values, which is what salvarConfiguracoes checks before
    // sending anything.
    m_carregouUmaVez = true;
    // Must be read before aplicarDireitos, which uses it to enable the account fields.
    // corpoParaSalvar later uses it to decide whether to send them.
    m_nimbraDisponivel = flag("nimbra_disponivel", false);
    m_campoUrlNimbra->setText(texto("nimbra_url"));
    // setText leaves the cursor at the end, so a long address would show its tail; position 0
    // shows its beginning.
    m_campoUrlNimbra->setCursorPosition(0);
    m_campoUsuarioNimbra->setText(texto("nimbra_usuario"));

    // O campo esvaziado volta sempre mascarado, revelado ou não antes.
    mascararSenha();
    m_campoSenhaNimbra->clear();
    // This reply is read just for whether a password exists, not for the password. The field stays
    // empty and its example text tells the two cases apart.
    const bool senhaConfigurada = flag("nimbra_senha_configurada", false);
    m_campoSenhaNimbra->setPlaceholderText(senhaConfigurada ? tr("configurada — deixe em branco para manter")
                                                            : tr("não configurada"));

    m_editorPersonalidade->setPlainText(texto("personalidade"));
    m_editorRespostaDesconhecido->setPlainText(texto("resposta_numero_desconhecido"));
    m_campoTimeoutSessao->setValue(inteiro("timeout_sessao_min", 0));
    m_campoTimeoutIa->setValue(inteiro("timeout_ia_seg", 0));

    m_caixaVigiaAtivo->setChecked(flag("vigia_ativo", true));
    // findData gives -1 for an interval that is not offered, and qMax turns that into the first
    // item: 15 selects index 1, while 20 falls back to index 0, 5 minutes.
    const int intervalo = m_comboIntervaloVigia->findData(inteiro("vigia_intervalo_min", INTERVALOS_VIGIA[0]));
    m_comboIntervaloVigia->setCurrentIndex(qMax(0, intervalo));
    m_caixaIaPodeAgir->setChecked(flag("vigia_ia_pode_agir", false));
    m_caixaIaPodeReiniciar->setChecked(flag("vigia_ia_pode_reiniciar", false));

    // Besides showing or hiding the three widgets, this decides whether the key goes into the next
    // save.
    m_gerenciaMapaDisponivel = flag("usuario_gerencia_dispositivo_mapa_disponivel", false);
    m_caixaGerenciaMapa->setChecked(flag("usuario_gerencia_dispositivo_mapa", false));
    m_rotuloTituloPermissoes->setVisible(m_gerenciaMapaDisponivel);
    m_caixaGerenciaMapa->setVisible(m_gerenciaMapaDisponivel);
    m_rotuloExplicaGerencia->setVisible(m_gerenciaMapaDisponivel);

    m_campoRetencaoBruto->setValue(inteiro("retencao_bruto_dias", 7));
    m_campoRetencaoHora->setValue(inteiro("retencao_hora_dias", 90));
    m_campoRetencaoDia->setValue(inteiro("retencao_dia_dias", 1095));
    m_campoRetencaoExecucao->setValue(inteiro("retencao_execucao_dias", 7));
    m_campoRetencaoBackup->setValue(inteiro("retencao_backup_dias", 30));
    m_caixaExpurgo->setChecked(flag("expurgo_ativo", true));

    // Called after m_caixaExpurgo is set, because aplicarEstadoHistorico reads that box when it
    // writes the summary.
    carregarEstadoHistorico();

    m_modeloAtual = texto("modelo");
    {
        // The saved model is shown at once as the single item while the list is on its way, so a
        // save made before the list arrives still sends it. The blocker keeps this refill from
        // emitting selection changes.
        const QSignalBlocker bloqueio(m_comboModelo);
        m_comboModelo->clear();
        if (!m_modeloAtual.isEmpty())
            m_comboModelo->addItem(m_modeloAtual);
    }
    carregarModelos(m_modeloAtual);

    // Comes after nimbra_disponivel has been read, since the account fields depend on it. Without
    // "pode_editar" in the reply, the form is treated as not editable.
    aplicarDireitos(lerFlag(resposta.value(QStringLiteral("pode_editar")), false), senhaConfigurada);
}

void PaginaSistema::aplicarDireitos(bool podeEditar, bool senhaConfigurada)
{
    const QList<QWidget*> entradas{m_comboModelo,         m_editorPersonalidade, m_editorRespostaDesconhecido,
                                   m_campoTimeoutSessao,  m_campoTimeoutIa,      m_caixaVigiaAtivo,
                                   m_comboIntervaloVigia, m_caixaIaPodeAgir,     m_caixaIaPodeReiniciar,
                                   m_caixaGerenciaMapa,   m_campoRetencaoBruto,  m_campoRetencaoHora,
                                   m_campoRetencaoDia,    m_campoRetencaoExecucao, m_campoRetencaoBackup,
                                   m_caixaExpurgo};
    for (QWidget* w : entradas)
        w->setEnabled(podeEditar);
    // The account fields ask for two conditions: the right to edit and nimbra_disponivel in the
    // reply. With the first alone, the rest of the form is enabled and these three stay off.
    const bool conta = podeEditar && m_nimbraDisponivel;
    for (QWidget* w : {static_cast<QWidget*>(m_campoUrlNimbra), static_cast<QWidget*>(m_campoUsuarioNimbra),
                       static_cast<QWidget*>(m_campoSenhaNimbra)})
        w->setEnabled(conta);
    // Revelar a senha guardada é só do administrador, como em todo o programa.
    const bool revela = conta && senhaConfigurada && m_api->sessao().ehAdministrador();
    m_botaoVerSenhaNimbra->setVisible(revela);
    // Without the button the user could not hide the password again, so a revealed field is masked
    // here.
    if (!revela)
        mascararSenha();
    m_botaoSalvarConfiguracoes->setEnabled(podeEditar);
}

// Brings the flag, the echo mode and the button text back together, since alternarSenha relies on
// them agreeing. The text in the field is not touched: each caller deals with it.
void PaginaSistema::mascararSenha()
{
    m_senhaRevelada = false;
    m_campoSenhaNimbra->setEchoMode(QLineEdit::Password);
    m_botaoVerSenhaNimbra->setText(tr("Mostrar"));
}

void PaginaSistema::alternarSenha()
{
    if (m_senhaRevelada) {
        // Hiding puts back what was in the field before, so that the stored password is not left
        // there to be sent by the next save. If the user changed the revealed text, the change
        // stays. With an empty field and "abc" revealed, hiding gives an empty field again; edited
        // to "abcd", it stays "abcd".
        if (m_campoSenhaNimbra->text() == m_valorRevelado)
            m_campoSenhaNimbra->setText(m_textoAntesDeRevelar);
        mascararSenha();
        return;
    }
    m_api->buscarCredencial(
        QStringLiteral("nimbra.senha"), 0,
        [this](bool configurado, const QString& valor, const QString& erro) {
            // On an error, or with nothing stored, a notice is emitted and the field stays masked
            // with its text unchanged.
            if (!erro.isEmpty()) {
                emit aviso(erro);
            } else if (configurado) {
                // Must be saved before setText overwrites it, because hiding restores it.
                // m_valorRevelado is the other half: it tells whether the user has edited the text
                // since.
                m_textoAntesDeRevelar = m_campoSenhaNimbra->text();
                m_valorRevelado = valor;
                m_campoSenhaNimbra->setText(valor);
                m_campoSenhaNimbra->setEchoMode(QLineEdit::Normal);
                m_senhaRevelada = true;
                m_botaoVerSenhaNimbra->setText(tr("Ocultar"));
            } else {
                emit aviso(tr("Nada gravado para este campo."));
            }
        },
        this);
}

void PaginaSistema::carregarModelos(const QString& atual)
{
    // The callback carries its own copy of the model name, so the reply is matched with the model
    // that was current when the list was requested.
    m_api->buscarApp(QStringLiteral("/modelos_motor.php?motor=NIMBRA"),
                     [this, atual](const QJsonObject& r) { aplicarModelos(r, atual); },
                     tr("listar os modelos da nimbra"), this);
}

void PaginaSistema::aplicarModelos(const QJsonObject& resposta, const QString& atual)
{
    const QString avisoModelos = lerTexto(resposta.value(QStringLiteral("aviso")));
    m_rotuloAvisoModelos->setText(avisoModelos);
    m_formConfiguracoes->setRowVisible(m_rotuloAvisoModelos, !avisoModelos.isEmpty());
    // Recalculates the form now instead of on the next pass of the event loop, so that showing or
    // hiding the notice takes effect at once.
    m_formConfiguracoes->invalidate();
    m_formConfiguracoes->activate();

    // Clearing and refilling goes through passing selections, which must not be announced as
    // choices of the user.
    const QSignalBlocker bloqueio(m_comboModelo);
    m_comboModelo->clear();
    for (const QJsonValue& v : lerArray(resposta.value(QStringLiteral("modelos"))))
        m_comboModelo->addItem(lerTexto(v));
    // A saved model absent from the list is put first, so that the next save does not swap it for
    // another. With "a" and "b" in the list and "c" saved, the combo holds "c", "a", "b". The
    // comparison is exact, case included.
    if (!atual.isEmpty() && m_comboModelo->findText(atual, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        m_comboModelo->insertItem(0, atual);
    // With no saved model and no match, findText gives -1 and qMax selects the first item. On an
    // empty combo nothing is selected.
    m_comboModelo->setCurrentIndex(qMax(0, m_comboModelo->findText(atual, Qt::MatchExactly | Qt::MatchCaseSensitive)));
}

void PaginaSistema::carregarEstadoHistorico()
{
    // Cleared before the request, so that a summary from the previous load is not taken for the
    // current one while the reply is pending.
    m_rotuloNotaRetencao->clear();
    m_api->buscarApp(QStringLiteral("/manutencao.php"),
                     [this](const QJsonObject& r) { aplicarEstadoHistorico(r); },
                     tr("consultar o estado do histórico"), this);
}

void PaginaSistema::aplicarEstadoHistorico(const QJsonObject& r)
{
    // Without the migration the warning replaces the summary and the method ends here, leaving the
    // table and its notes as they were.
    if (!EstadoHistorico::migrado(r)) {
        m_rotuloNotaRetencao->setText(tr("⚠ A migração 23_retencao_historico.sql ainda não foi aplicada no "
                                         "banco: nada é resumido nem apagado, e os prazos acima não têm "
                                         "efeito."));
        return;
    }
    m_rotuloNotaRetencao->setText(EstadoHistorico::resumo(r, m_caixaExpurgo->isChecked()));

    const QJsonArray tabelas = lerArray(r.value(QStringLiteral("tabelas")));
    // Decides just what is visible. The filling below runs in both cases, so an empty list leaves
    // a hidden table with the total row alone.
    const bool comTabelas = !tabelas.isEmpty();
    m_rotuloTituloHistorico->setVisible(comTabelas);
    m_tabelaHistorico->setVisible(comTabelas);
    m_formConfiguracoes->setRowVisible(m_rotuloTituloHistorico, comTabelas);
    m_formConfiguracoes->setRowVisible(m_tabelaHistorico, comTabelas);

    // The rows below are appended, so those of the previous load must go first or they would be
    // repeated.
    m_tabelaHistorico->setRowCount(0);
    // Appends one row and returns its index, which the total needs for its bold font. The table
    // becomes the owner of the items it is given.
    auto linha = [this](QTableWidgetItem* nome, int linhas, double mb, QTableWidgetItem* desde) {
        const int i = m_tabelaHistorico->rowCount();
        m_tabelaHistorico->insertRow(i);
        m_tabelaHistorico->setItem(i, ColTabela, nome);
        m_tabelaHistorico->setItem(i, ColLinhas, new ItemNumerico(QString::number(linhas), linhas));
        m_tabelaHistorico->setItem(i, ColTamanho, celulaMb(mb));
        m_tabelaHistorico->setItem(i, ColDesde, desde);
        return i;
    };
    for (const QJsonValue& v : tabelas) {
        const QJsonObject t = lerObjeto(v);
        // An empty date becomes a dash, so that the cell does not look unfilled.
        const QString desde = lerTexto(t.value(QStringLiteral("mais_antigo")));
        linha(new QTableWidgetItem(lerTexto(t.value(QStringLiteral("rotulo")))),
              linhas32(t.value(QStringLiteral("linhas"))), lerNumero(t.value(QStringLiteral("mb")), 0),
              new QTableWidgetItem(desde.isEmpty() ? QStringLiteral("—") : desde));
    }
    // The totals come from their own fields in the reply, not from adding the rows, so a row count
    // cut to 32 bits does not alter them. The date cell stays empty, as a sum has no date.
    const int total = linha(new QTableWidgetItem(tr("Total")), linhas32(r.value(QStringLiteral("total_linhas"))),
                            lerNumero(r.value(QStringLiteral("total_mb")), 0), new QTableWidgetItem());
    QFont negritoFonte = font();
    negritoFonte.setWeight(QFont::Bold);
    // Relies on the enum order to cover the name, the count and the size, and leaves out the empty
    // date cell. The items exist because linha has just set them.
    for (int c = ColTabela; c <= ColTamanho; ++c)
        m_tabelaHistorico->item(total, c)->setFont(negritoFonte);

    const QStringList notas = EstadoHistorico::notas(r, QDateTime::currentDateTimeUtc());
    m_rotuloNotaHistorico->setText(notas.join(QStringLiteral("<br>")));
    m_formConfiguracoes->setRowVisible(m_rotuloNotaHistorico, !notas.isEmpty());
}

// Builds the body of the save from the current state of the widgets. Check boxes go as 1 or 0, and
// the interval as the minutes stored in the selected item. The keys of optional settings are added
// at the end, if the last load announced them.
QJsonObject PaginaSistema::corpoParaSalvar() const
{
    auto umOuZero = [](const QCheckBox* c) { return c->isChecked() ? 1 : 0; };
    // The model name is trimmed, and a combo without items sends an empty text. The two long texts
    // go exactly as typed, line breaks included.
    QJsonObject corpo{
        {QStringLiteral("modelo"), m_comboModelo->count() > 0 ? m_comboModelo->currentText().trimmed() : QString()},
        {QStringLiteral("personalidade"), m_editorPersonalidade->toPlainText()},
        {QStringLiteral("resposta_numero_desconhecido"), m_editorRespostaDesconhecido->toPlainText()},
        {QStringLiteral("timeout_sessao_min"), m_campoTimeoutSessao->value()},
        {QStringLiteral("timeout_ia_seg"), m_campoTimeoutIa->value()},
        {QStringLiteral("retencao_bruto_dias"), m_campoRetencaoBruto->value()},
        {QStringLiteral("retencao_hora_dias"), m_campoRetencaoHora->value()},
        {QStringLiteral("retencao_dia_dias"), m_campoRetencaoDia->value()},
        {QStringLiteral("retencao_execucao_dias"), m_campoRetencaoExecucao->value()},
        {QStringLiteral("retencao_backup_dias"), m_campoRetencaoBackup->value()},
        {QStringLiteral("expurgo_ativo"), umOuZero(m_caixaExpurgo)},
        {QStringLiteral("vigia_ativo"), umOuZero(m_caixaVigiaAtivo)},
        {QStringLiteral("vigia_intervalo_min"), m_comboIntervaloVigia->currentData().toInt()},
        {QStringLiteral("vigia_ia_pode_agir"), umOuZero(m_caixaIaPodeAgir)},
        {QStringLiteral("vigia_ia_pode_reiniciar"), umOuZero(m_caixaIaPodeReiniciar)},
    };
    // When the setting is not available its box is hidden, so its state is not a choice of the
    // user and the key is left out.
    if (m_gerenciaMapaDisponivel)
        corpo.insert(QStringLiteral("usuario_gerencia_dispositivo_mapa"), umOuZero(m_caixaGerenciaMapa));
    if (m_nimbraDisponivel) {
        corpo.insert(QStringLiteral("nimbra_url"), m_campoUrlNimbra->text().trimmed());
        corpo.insert(QStringLiteral("nimbra_usuario"), m_campoUsuarioNimbra->text().trimmed());
        // Unlike the address and the user name, the password is not trimmed, since spaces may
        // belong to it. An untouched field is sent empty, which the example text presents as
        // keeping the stored one.
        corpo.insert(QStringLiteral("nimbra_senha"), m_campoSenhaNimbra->text());
    }
    return corpo;
}

void PaginaSistema::salvarConfiguracoes()
{
    // Before the first load the fields hold construction defaults. The button is off by then too,
    // but this check also covers a direct call.
    if (!m_carregouUmaVez)
        return;
    // Off while the request is pending, so that a second click does not send the same settings
    // again.
    m_botaoSalvarConfiguracoes->setEnabled(false);
    m_rotuloResultadoConfiguracoes->hide();
    m_api->enviarApp(
        QStringLiteral("/configuracoes_salvar.php"), corpoParaSalvar(),
        [this](const QJsonObject&) {
            m_botaoSalvarConfiguracoes->setEnabled(true);
            // Cleared before the reload, so that aplicarConfiguracoes leaves the success message
            // on screen.
            m_ultimoSalvarFalhou = false;
            mostrarResultado(tr("Configurações salvas."), false);
            emit aviso(tr("Configurações salvas."));
            carregarConfiguracoes();
        },
        tr("salvar as configurações"), this,
        [this](const QString& mensagem) {
            // There is no reload on this path: what the user typed stays in the fields and can be
            // sent again.
            m_botaoSalvarConfiguracoes->setEnabled(true);
            m_ultimoSalvarFalhou = true;
            mostrarResultado(mensagem, true);
        });
    // Brings the button back after 20 seconds even if neither callback has run, so that a lost
    // answer does not lock the page. With this page as context, the timer does nothing once the
    // page is destroyed.
    QTimer::singleShot(ESPERA_SALVAR_MS, this, [this] { m_botaoSalvarConfiguracoes->setEnabled(true); });
}

void PaginaSistema::mostrarResultado(const QString& texto, bool erro)
{
    m_rotuloResultadoConfiguracoes->setText(texto);
    // erro is captured by value, so the style function does not depend on this call still being
    // active. The colour is taken from the theme it receives.
    TemaAtual::estilizar(m_rotuloResultadoConfiguracoes, m_tema,
                         [erro](const Tema& t) { return estiloResultado(erro ? t.erro : t.sucesso); });
    m_rotuloResultadoConfiguracoes->show();
}

}
