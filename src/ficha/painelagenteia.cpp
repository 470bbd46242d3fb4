/*
 * Runs the conversation with the agent: it sends requests and decisions, fetches the history and
 * redraws the page when its signature differs from the last one drawn. A timer repeats the fetch
 * while some item is in progress, and each answer decides whether it goes on. Drawing also refills
 * the map of waiting proposals, which clicks and the state text depend on, so it has to come
 * before both. Whatever changes the look without changing the history must store the redraw mark
 * first and then fetch, or the next equal answer would leave the old page in place.
 */
#include "ficha/painelagenteia.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

#include "ficha/paginaconversaia.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

QString L(const char* s)
{
    return QString::fromLatin1(s);
}

// Nenhuma assinatura de histórico é igual a isto: guardá-lo força o próximo redesenho.
const QString MARCA_REDESENHO = QStringLiteral("\u0001redesenhar");

// The statuses that move on by themselves at the server and so keep the timer running. A proposal
// waiting for approval isn't among them: it waits for a person.
bool emAndamento(const QString& status)
{
    return status == L("PENDENTE") || status == L("APROVADA") || status == L("EXECUTANDO");
}

}

PainelAgenteIA::PainelAgenteIA(ClienteApi* api, int dispositivo, const QString& nomeDispositivo, const Tema& tema,
                               QWidget* parent)
    : QWidget(parent),
      m_api(api),
      m_dispositivo(dispositivo),
      m_nomeDispositivo(nomeDispositivo),
      m_tema(tema),
      m_podeEditar(api && api->sessao().pode(QStringLiteral("dispositivos"), QStringLiteral("editar"))),
      m_assinatura(MARCA_REDESENHO)
{
    // The timer is a member and also a child. That is sound because members are destroyed before
    // the QWidget base deletes its children, and the timer takes itself off the list as it goes.
    m_temporizador.setParent(this);
    m_temporizador.setObjectName(QStringLiteral("consultaDaConversa"));
    montar();
    m_temporizador.setInterval(INTERVALO_CONSULTA_MS);
    connect(&m_temporizador, &QTimer::timeout, this, &PainelAgenteIA::atualizar);
    // Needs the widgets that montar created, and ends by asking for the history, so it also makes
    // the first fetch.
    definirTema(tema);
    // m_podeEditar is true only when there is an api, which is why consultarDisponibilidade uses
    // the pointer without testing it.
    if (m_podeEditar)
        consultarDisponibilidade();
}

void PainelAgenteIA::montar()
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(8);

    auto* explicacao = new QLabel(tr("Peça em linguagem natural. Consultas rodam na hora; alterações são propostas "
                                     "e só se aplicam após aprovação."),
                                  this);
    explicacao->setObjectName(QStringLiteral("suave"));
    explicacao->setWordWrap(true);
    v->addWidget(explicacao);

    m_rotuloEstado = new QLabel(tr("Carregando a conversa…"), this);
    m_rotuloEstado->setWordWrap(true);
    // Plain text, so that characters such as "<" in a label are shown and not read as markup. The
    // reason label below needs this too, since its text comes from the server.
    m_rotuloEstado->setTextFormat(Qt::PlainText);
    v->addWidget(m_rotuloEstado);

    m_conversa = new QTextBrowser(this);
    m_conversa->setObjectName(QStringLiteral("conversa"));
    // A página só entrega cliques; quem decide o que fazer com eles é o painel.
    m_conversa->setOpenLinks(false);
    m_conversa->setOpenExternalLinks(false);
    connect(m_conversa, &QTextBrowser::anchorClicked, this, &PainelAgenteIA::aoClicarNaConversa);
    v->addWidget(m_conversa, 1);

    m_modoDetalhado = new QCheckBox(tr("Modo Detalhado (ver o que a IA faz em tempo real)"), this);
    // The mode changes how pending items are drawn but not the signature, so the mark has to be
    // stored before the fetch.
    connect(m_modoDetalhado, &QCheckBox::toggled, this, [this] {
        pedirRedesenho();
        atualizar();
    });
    v->addWidget(m_modoDetalhado);

    m_rotuloMotivo = new QLabel(this);
    m_rotuloMotivo->setObjectName(QStringLiteral("motivoIndisponivel"));
    m_rotuloMotivo->setWordWrap(true);
    m_rotuloMotivo->setTextFormat(Qt::PlainText);
    m_rotuloMotivo->hide();
    v->addWidget(m_rotuloMotivo);

    m_rotuloSoLeitura = new QLabel(tr("Você tem acesso de leitura neste dispositivo: a IA pode consultar e explicar, "
                                      "mas não vai alterar nem propor mudanças aqui."),
                                   this);
    m_rotuloSoLeitura->setObjectName(QStringLiteral("soLeitura"));
    m_rotuloSoLeitura->setWordWrap(true);
    m_rotuloSoLeitura->hide();
    v->addWidget(m_rotuloSoLeitura);

    m_campoPedido = new QPlainTextEdit(this);
    m_campoPedido->setObjectName(QStringLiteral("campoPedido"));
    m_campoPedido->setMaximumHeight(70);
    m_campoPedido->setPlaceholderText(
        tr("Ex.: mostre a tabela de rotas · crie a VLAN 10 na ether2 · qual o uso de CPU"));
    v->addWidget(m_campoPedido);

    auto* linha = new QHBoxLayout;
    linha->addStretch();
    m_botaoEnviar = new QPushButton(tr("Enviar"), this);
    m_botaoEnviar->setObjectName(QStringLiteral("botaoEnviar"));
    connect(m_botaoEnviar, &QPushButton::clicked, this, &PainelAgenteIA::enviarPedido);
    linha->addWidget(m_botaoEnviar);
    v->addLayout(linha);

    // Without the right to edit, atualizar returns at once and no answer would ever replace the
    // loading text, so the final text is set here.
    if (!m_podeEditar) {
        m_rotuloEstado->setText(tr("O Assistente de IA exige poder editar dispositivos — seu perfil só vê."));
        m_modoDetalhado->setEnabled(false);
        m_campoPedido->setEnabled(false);
        m_botaoEnviar->setEnabled(false);
        m_conversa->clear();
    }
}

void PainelAgenteIA::definirTema(const Tema& tema)
{
    m_tema = tema;
    setStyleSheet(QStringLiteral("QWidget { background: %1; color: %2; }"
                                 "QTextBrowser, QPlainTextEdit, QLineEdit { background: %3; color: %2;  border: 1px "
                                 "solid %4; border-radius: 6px; }"
                                 "QCheckBox { background: transparent; color: %2; }"
                                 "QLabel#suave { color: %5; }"
                                 "QPushButton { background: %3; color: %2; border: 1px solid %4;  border-radius: 6px; "
                                 "padding: 5px 12px; }"
                                 "QPushButton:disabled { color: %5; }")
                      .arg(tema.fundo.name(), tema.texto.name(), tema.cartao.name(), tema.borda.name(),
                           tema.textoSuave.name()));
    m_rotuloEstado->setStyleSheet(QStringLiteral("color: %1;").arg(tema.textoSuave.name()));
    m_rotuloMotivo->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(tema.texto.name()));
    m_rotuloSoLeitura->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 6px 8px;")
                                         .arg(tema.texto.name(), tema.cartao.name()));
    // A default style sheet applies just to HTML set after it; the page already shown keeps the
    // old colours until the forced redraw, which happens when the history arrives.
    m_conversa->document()->setDefaultStyleSheet(folhaDaConversa());
    pedirRedesenho();
    atualizar();
}

QString PainelAgenteIA::folhaDaConversa() const
{
    return PaginaConversaIA::folha(m_tema);
}

void PainelAgenteIA::pedirRedesenho()
{
    // Draws nothing by itself: it makes the comparison in aoReceberHistorico fail once, so it has
    // to be followed by a fetch.
    m_assinatura = MARCA_REDESENHO;
}

void PainelAgenteIA::atualizar()
{
    // Callers needn't check anything first: theme changes and the checkbox reach this point even
    // without the right or the api.
    if (!m_podeEditar || !m_api)
        return;
    m_api->buscarApp(QStringLiteral("/agente_historico.php?dispositivo=%1").arg(m_dispositivo),
                     [this](const QJsonObject& r) { aoReceberHistorico(r); }, tr("carregar a conversa da IA"), this);
}

void PainelAgenteIA::consultarDisponibilidade()
{
    m_api->buscarApp(
        QStringLiteral("/dispositivo.php?codigo=%1").arg(m_dispositivo),
        [this](const QJsonObject& r) {
            const QJsonObject acoes = lerObjeto(r.value(L("acoes")));
            const QJsonValue disponivel = acoes.value(L("assistente_ia"));
            // Só um "assistente_ia" presente e não verdadeiro tira o assistente.
            if (!acoes.contains(L("assistente_ia")) || lerFlag(disponivel, false))
                return;
            QString motivo = lerTexto(acoes.value(L("motivo_ia"))).trimmed();
            if (motivo.isEmpty())
                motivo = tr("O assistente não está disponível para este dispositivo.");
            // Kept as well as shown, because liberarEnvio, enviarPedido and perguntar test it: an
            // empty string means the assistant is available. That is why an empty reason from the
            // server was replaced by a fixed text above.
            m_motivoIndisponivel = motivo;
            m_rotuloMotivo->setText(motivo);
            m_rotuloMotivo->show();
            m_campoPedido->setEnabled(false);
            m_botaoEnviar->setEnabled(false);
            m_botaoEnviar->setToolTip(dicaLiteral(motivo));
        },
        tr("consultar o Assistente de IA"), this);
}

void PainelAgenteIA::aoReceberHistorico(const QJsonObject& resposta)
{
    // The two defaults differ: a missing pode_aprovar denies approval, while a missing
    // pode_alterar counts as allowed and keeps the read-only notice hidden.
    m_podeAprovar = lerFlag(resposta.value(L("pode_aprovar")), false);
    m_podeAlterar = lerFlag(resposta.value(L("pode_alterar")), true);
    m_rotuloSoLeitura->setVisible(m_podeEditar && !m_podeAlterar);
    m_itens = lerArray(resposta.value(L("itens")));
    const QString assinatura = PaginaConversaIA::assinatura(m_itens);
    // An equal history isn't redrawn, because setting the page again would throw away the text
    // selection and send the view to the end at each fetch, while the operator may be reading
    // further up.
    if (assinatura != m_assinatura) {
        m_assinatura = assinatura;
        desenharConversa(m_itens);
    }
    bool trabalhando = false;
    for (const QJsonValue& v : std::as_const(m_itens))
        trabalhando = trabalhando || emAndamento(lerTexto(lerObjeto(v).value(L("status"))));
    // The activity tests keep a running timer from being restarted, which would begin its interval
    // again with each answer. One item in progress is enough to keep it going; when none is left
    // it stops.
    if (trabalhando && !m_temporizador.isActive())
        m_temporizador.start();
    else if (!trabalhando && m_temporizador.isActive())
        m_temporizador.stop();
    // Comes after the drawing because it counts m_aguardandoDecisao, which the drawing fills.
    atualizarTextoDeEstado();
}

void PainelAgenteIA::atualizarTextoDeEstado()
{
    bool trabalhando = false;
    for (const QJsonValue& v : std::as_const(m_itens))
        trabalhando = trabalhando || emAndamento(lerTexto(lerObjeto(v).value(L("status"))));
    const int espera = int(m_aguardandoDecisao.size());
    QString texto;
    // The first case that fits wins: with one item in progress and two proposals waiting, the text
    // says the agent is working, and the two are announced once the work ends. The interval is
    // written out in that text, so it must change together with INTERVALO_CONSULTA_MS.
    if (m_itens.isEmpty())
        texto = tr("Nenhuma conversa ainda com este dispositivo.");
    else if (trabalhando)
        texto = tr("A IA está trabalhando no servidor… (atualizando a cada 2,5 s)");
    else if (m_aguardandoDecisao.isEmpty())
        texto = tr("%1 interação(ões) no histórico.").arg(m_itens.size());
    else if (m_podeAprovar)
        texto = tr("Há %n proposta(s) esperando a sua decisão.", nullptr, espera);
    else
        texto = tr("Há %n proposta(s) esperando aprovação de um administrador.", nullptr, espera);
    m_rotuloEstado->setText(texto);
}

void PainelAgenteIA::desenharConversa(const QJsonArray& itens)
{
    PaginaConversaIA::Situacao s;
    s.modoDetalhado = m_modoDetalhado->isChecked();
    s.podeAprovar = m_podeAprovar;
    s.decisoesEmEnvio = m_decisoesEmEnvio;
    // Besides the page, this replaces the content of m_aguardandoDecisao, so the proposals open to
    // a click are those just drawn. The signature isn't touched here.
    m_conversa->setHtml(PaginaConversaIA::html(itens, s, m_aguardandoDecisao));
    // A vista vai para o item mais novo.
    QTextCursor fim = m_conversa->textCursor();
    fim.movePosition(QTextCursor::End);
    m_conversa->setTextCursor(fim);
    m_conversa->ensureCursorVisible();
}

void PainelAgenteIA::liberarEnvio()
{
    // Called after a send whether it worked or failed. The button comes back only if no reason for
    // unavailability has arrived meanwhile; otherwise the end of a send would undo what
    // consultarDisponibilidade disabled.
    m_botaoEnviar->setEnabled(m_motivoIndisponivel.isEmpty() && m_podeEditar);
    m_botaoEnviar->setText(tr("Enviar"));
}

void PainelAgenteIA::enviarPedido()
{
    if (!m_motivoIndisponivel.isEmpty()) {
        emit aviso(m_motivoIndisponivel);
        return;
    }
    if (!m_api)
        return;
    // Trimmed before the checks, so a request of blanks counts as empty and blanks at the ends
    // don't use up the limit. Exactly 2000 characters pass, 2001 don't.
    const QString pedido = m_campoPedido->toPlainText().trimmed();
    if (pedido.isEmpty()) {
        emit aviso(tr("Escreva o que você quer antes de enviar."));
        return;
    }
    if (pedido.size() > MAX_CARACTERES_PEDIDO) {
        emit aviso(tr("Pedido muito longo (máximo de %1 caracteres).").arg(MAX_CARACTERES_PEDIDO));
        return;
    }
    // Disabled until one of the two callbacks calls liberarEnvio, so a second click can't send the
    // same request again.
    m_botaoEnviar->setEnabled(false);
    m_botaoEnviar->setText(tr("Enviando…"));
    m_api->enviarApp(
        QStringLiteral("/agente_enviar.php"),
        QJsonObject{{L("dispositivo"), m_dispositivo}, {L("pedido"), pedido}},
        [this](const QJsonObject&) {
            // Cleared only on success; after a failure the text stays in the field for another
            // try.
            m_campoPedido->clear();
            pedirRedesenho();
            liberarEnvio();
            emit aviso(tr("Pedido enviado. A IA está processando no servidor."));
            atualizar();
            // Started without waiting for the history to show the new item. If the answer brings
            // nothing in progress, aoReceberHistorico stops it again.
            m_temporizador.start();
        },
        tr("enviar o pedido à IA"), this,
        [this](const QString& erro) {
            liberarEnvio();
            emit aviso(tr("Não consegui enviar o pedido: %1").arg(erro));
        });
}

void PainelAgenteIA::aoClicarNaConversa(const QUrl& url)
{
    PaginaConversaIA::Decisao d;
    // A link with an unreadable number arrives here as interaction 0, so it has to get through the
    // same lookup as the others.
    if (!PaginaConversaIA::lerLink(url, d))
        return;
    // Só propostas desta página, à espera, sem decisão em envio, e de quem pode decidir.
    if (!m_aguardandoDecisao.contains(d.interacao) || m_decisoesEmEnvio.contains(d.interacao) || !m_podeAprovar)
        return;
    if (d.acao == L("recusar")) {
        decidir(d.interacao, QStringLiteral("recusar"), QString());
        return;
    }
    if (d.acao != L("aplicar"))
        return;
    // The stored value tells whether the proposal is critical. An ordinary one is approved at
    // once, with no confirmation text. Note that the page's action "aplicar" is sent to the server
    // as "aprovar".
    if (!m_aguardandoDecisao.value(d.interacao)) {
        decidir(d.interacao, QStringLiteral("aprovar"), QString());
        return;
    }
    // No heap e vigiado: se o painel (o pai) sumir com o diálogo aberto, o
    // diálogo vai junto e nada mais aqui pode ser tocado.
    QPointer<QInputDialog> dialogo = new QInputDialog(this);
    dialogo->setInputMode(QInputDialog::TextInput);
    dialogo->setWindowTitle(tr("Alteração CRÍTICA"));
    dialogo->setLabelText(tr("Para aplicar, digite o nome do dispositivo:"));
    dialogo->setOkButtonText(tr("Aplicar"));
    dialogo->setCancelButtonText(tr("Cancelar"));
    // The name is only a hint inside the empty field: accepting without typing gives an empty
    // text, which doesn't match the name.
    if (auto* campo = dialogo->findChild<QLineEdit*>())
        campo->setPlaceholderText(m_nomeDispositivo);
    const int interacao = d.interacao;
    // exec runs its own event loop, so the timer and network answers go on while the dialog is
    // open: the history may be redrawn and m_aguardandoDecisao refilled before this returns.
    const int resultado = dialogo->exec();
    if (!dialogo)
        return;
    // The text is read before the delete, as the dialog can't be asked afterwards.
    const QString digitado = dialogo->textValue().trimmed();
    delete dialogo;
    if (resultado != QDialog::Accepted)
        return;
    // Case counts, and just the blanks around the typed text are forgiven: for a device
    // "Borda-01", " Borda-01 " passes and "borda-01" doesn't.
    if (digitado != m_nomeDispositivo) {
        emit aviso(tr("O nome digitado não confere com “%1” — a proposta não foi aplicada.").arg(m_nomeDispositivo));
        return;
    }
    // Enquanto o diálogo estava aberto a proposta pode ter saído da espera.
    if (!m_aguardandoDecisao.contains(interacao) || m_decisoesEmEnvio.contains(interacao) || !m_podeAprovar)
        return;
    decidir(interacao, QStringLiteral("aprovar"), digitado);
}

void PainelAgenteIA::decidir(int interacao, const QString& acao, const QString& confirmacao)
{
    QJsonObject corpo{{L("interacao"), interacao}, {L("acao"), acao}};
    // The confirmation goes along only with the approval of a critical proposal; a refusal or an
    // ordinary approval has no such field.
    if (acao == L("aprovar") && !confirmacao.isEmpty())
        corpo.insert(L("confirmacao"), confirmacao);
    // Marked and drawn before the request leaves: the links give way to the sending text at once,
    // and aoClicarNaConversa ignores the proposal until an answer removes the mark.
    m_decisoesEmEnvio.insert(interacao);
    desenharConversa(m_itens);
    const bool aprovar = acao == L("aprovar");
    m_api->enviarApp(
        QStringLiteral("/agente_decidir.php"), corpo,
        [this, interacao, aprovar](const QJsonObject&) {
            m_decisoesEmEnvio.remove(interacao);
            pedirRedesenho();
            emit aviso(aprovar ? tr("Aprovado. O servidor vai executar e trazer a saída.") : tr("Proposta recusada."));
            atualizar();
        },
        aprovar ? tr("aprovar a proposta") : tr("recusar a proposta"), this,
        [this, interacao](const QString& erro) {
            // After a failure the proposal may still be waiting, with the same signature as
            // before. Without the forced redraw the page would stay on the sending text and the
            // links wouldn't come back.
            m_decisoesEmEnvio.remove(interacao);
            pedirRedesenho();
            emit aviso(erro);
            atualizar();
        });
}

void PainelAgenteIA::perguntar(const QString& pedido)
{
    // Checked here because enviarPedido doesn't test this right itself.
    if (!m_podeEditar) {
        emit aviso(tr("O Assistente de IA exige poder editar dispositivos — seu perfil só vê."));
        return;
    }
    if (!m_motivoIndisponivel.isEmpty()) {
        emit aviso(m_motivoIndisponivel);
        return;
    }
    // If the mode was off, this also fires toggled, with its own redraw mark and fetch; if it was
    // on, nothing happens.
    m_modoDetalhado->setChecked(true);
    // Replaces whatever draft was in the field. The request then goes through the same checks as a
    // typed one, and stays there if the send fails.
    m_campoPedido->setPlainText(pedido);
    enviarPedido();
}

}
