/*
 * Builds the page where incoming e-mails are answered or discarded, with the outgoing list and the
 * account settings below. A list response fills both tables; a double click requests one e-mail,
 * whose response fills the detail pane and editor; approving or discarding posts the decision and
 * then reloads the list. m_codigoAberto ties these steps together: it holds the code of the e-mail
 * in the detail pane, 0 when none is open for decision, and a reload uses it to find the row
 * again. The three tables must exist before the heights are measured, so the constructor builds
 * the sections first.
 */
#include "comunicacao/paginaemail.h"

#include <QHeaderView>
#include <QScrollArea>
#include <QStyle>
#include <QJsonValue>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "comunicacao/apoiocomunicacao.h"
#include "comunicacao/contasemail.h"
#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"
#include "nucleo/temaatual.h"

namespace zarn {

namespace {

// Both tables share these columns: in the outgoing one ColRecebido holds the creation time and
// ColDe the recipient. NumColunas serves as the column count, so it has to stay last.
enum ColunaEntrada { ColRecebido, ColDe, ColAssunto, ColSituacao, NumColunas };

// Só estes status aguardam decisão; respondidos e descartados saem da lista.
bool aguardaDecisao(const QString& status)
{
    // The list is an allow-list: an empty or unknown status does not match, and that e-mail is
    // left out of the table.
    return status == QLatin1String("ERRO") || status == QLatin1String("PENDENTE")
        || status == QLatin1String("PROCESSANDO") || status == QLatin1String("PROCESSADO_IA");
}

// Linhas que cada lista mostra, no mínimo.
constexpr int LINHAS_A_VISTA = 4;
// Starting widths of the two panes. The splitter treats them as proportions, so with 900 px to
// share, 640 and 560 become about 480 and 420.
constexpr int LARGURA_RECEBIDOS = 640;
constexpr int LARGURA_DETALHE = 560;
// These two floors keep the message and the editor usable when the splitter is dragged; the
// message scrolls inside its own area.
constexpr int ALTURA_MINIMA_MENSAGEM = 48;
constexpr int ALTURA_MINIMA_EDITOR = 60;

// Altura de uma tabela que mostra n linhas inteiras: cabeçalho, linhas, a
// barra de rolagem horizontal (que pode aparecer) e a moldura.
int alturaParaLinhas(QTableWidget* t, int n)
{
    // The style sheet must be applied before measuring, or the header and row sizes would be those
    // of the unstyled widget.
    t->ensurePolished();
    const int cabecalho = t->horizontalHeader()->sizeHint().height();
    const int linhas = n * t->verticalHeader()->defaultSectionSize();
    const int barra = t->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, t);
    // The frame counts twice, top and bottom. With a 25 px header, four rows of 30, a 15 px bar
    // and a 1 px frame: 25 + 120 + 15 + 2 = 162.
    return cabecalho + linhas + barra + 2 * t->frameWidth();
}

// Returns the section widget and hands its layout back through the reference parameter. The widget
// owns the layout, so callers only add to it. Zero margins keep the sections aligned with each
// other.
QWidget* secaoVazia(QWidget* pai, QVBoxLayout*& layout)
{
    auto* w = new QWidget(pai);
    layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    return w;
}

}

PaginaEmail::PaginaEmail(ClienteApi* api, QWidget* parent)
    : QWidget(parent), m_api(api), m_tema(TemaAtual::tema())
{
    auto* layout = new QVBoxLayout(this);
    auto* explicacao = new QLabel(
        tr("A IA escreve o rascunho; o texto que sai é o que você confirmar aqui — e você pode editá-lo antes."), this);
    explicacao->setWordWrap(true);
    layout->addWidget(explicacao);

    // Sem rolagem por fora: cada seção rola por dentro (tabelas, editor) e o
    // divisor ocupa a página, então as linhas de botões ficam sempre à vista.
    // Nenhuma seção some arrastando o divisor.
    // Os recebidos e o detalhe lado a lado, como num leitor de e-mail: aberto,
    // um e-mail não tira a altura das listas. Cada lista mostra ao menos
    // LINHAS_A_VISTA linhas, arraste-se o divisor como for.
    auto* divisor = new QSplitter(Qt::Vertical, this);
    divisor->setChildrenCollapsible(false);
    auto* topo = new QSplitter(Qt::Horizontal, divisor);
    topo->setChildrenCollapsible(false);
    // The sections are created with the page as parent; adding them to a splitter reparents them
    // to it.
    topo->addWidget(montarRecebidos());
    topo->addWidget(montarDetalhe());
    topo->setSizes({LARGURA_RECEBIDOS, LARGURA_DETALHE});
    divisor->addWidget(topo);
    divisor->addWidget(montarSaidas());
    m_contas = new ContasEmail(api, this);
    connect(m_contas, &ContasEmail::aviso, this, &PaginaEmail::aviso);
    divisor->addWidget(m_contas);
    // Has to come after the three sections are built, because it dereferences all three tables.
    ajustarAlturasDasListas();
    // Most of the extra height goes to the top row. Qt multiplies the factor by each section's
    // starting size, so 4:1:1 is a weight and not the exact share.
    divisor->setStretchFactor(0, 4);
    divisor->setStretchFactor(1, 1);
    divisor->setStretchFactor(2, 1);
    layout->addWidget(divisor, 1);

    // Only the two e-mail tables get a notice here; ContasEmail keeps its own. Both start in the
    // loading state and leave it when aoReceberLista calls pronto.
    for (QTableWidget* t : {tabelaEntrada, tabelaSaida}) {
        auto* aviso = new AvisoDeCarga(t, m_tema);
        aviso->carregando();
        m_avisos << aviso;
    }
}

QWidget* PaginaEmail::montarRecebidos()
{
    QVBoxLayout* l = nullptr;
    QWidget* w = secaoVazia(this, l);
    l->addWidget(new QLabel(tr("Recebidos"), w));
    tabelaEntrada = new QTableWidget(0, NumColunas, w);
    tabelaEntrada->setHorizontalHeaderLabels({tr("Recebido em"), tr("De"), tr("Assunto"), tr("Situação")});
    prepararTabela(tabelaEntrada, false);
    // The row and column of the signal are dropped: a double click also makes its row current, and
    // abrirEmail reads the current row.
    connect(tabelaEntrada, &QTableWidget::cellDoubleClicked, this, [this] { abrirEmail(); });
    l->addWidget(tabelaEntrada);
    return w;
}

QWidget* PaginaEmail::montarDetalhe()
{
    QVBoxLayout* l = nullptr;
    QWidget* w = secaoVazia(this, l);
    rotuloDetalhe = new QLabel(tr("Escolha um e-mail para ver o rascunho da IA."), w);
    rotuloDetalhe->setWordWrap(true);
    // Sender, subject and body come from outside, so they are shown as plain text; automatic
    // detection could interpret markup inside a message.
    rotuloDetalhe->setTextFormat(Qt::PlainText);
    rotuloDetalhe->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rotuloDetalhe->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Uma mensagem longa rola aqui dentro em vez de empurrar o editor.
    auto* rolagem = new QScrollArea(w);
    // The label follows the width of the viewport, which lets word wrap work, and only its height
    // grows beyond it.
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidget(rotuloDetalhe);
    rolagem->setMinimumHeight(ALTURA_MINIMA_MENSAGEM);
    l->addWidget(rolagem, 1);
    avisoDetalhe = new QLabel(w);
    avisoDetalhe->setWordWrap(true);
    // This label does interpret markup, so variable text must be escaped before it goes into
    // mostrarAviso.
    avisoDetalhe->setTextFormat(Qt::RichText);
    avisoDetalhe->hide();
    l->addWidget(avisoDetalhe);
    l->addWidget(new QLabel(tr("Corpo da resposta"), w));
    editorResposta = new QPlainTextEdit(w);
    editorResposta->setPlaceholderText(tr("o rascunho da IA aparece aqui, editável"));
    // The editor and both buttons start locked; definirDecidivel opens them once an e-mail that
    // can be decided has arrived.
    editorResposta->setReadOnly(true);
    editorResposta->setMinimumHeight(ALTURA_MINIMA_EDITOR);
    l->addWidget(editorResposta, 2);
    auto* linha = new QHBoxLayout;
    botaoAprovar = new QPushButton(tr("Aprovar e enviar"), w);
    botaoDescartar = new QPushButton(tr("Descartar sem responder"), w);
    botaoDescartar->setObjectName(QStringLiteral("perigo"));
    botaoAprovar->setEnabled(false);
    botaoDescartar->setEnabled(false);
    connect(botaoAprovar, &QPushButton::clicked, this, &PaginaEmail::aprovarEmail);
    connect(botaoDescartar, &QPushButton::clicked, this, &PaginaEmail::descartarEmail);
    linha->addWidget(botaoAprovar);
    linha->addWidget(botaoDescartar);
    linha->addStretch();
    l->addLayout(linha);
    return w;
}

// A read-only list: no cell can be edited and no double click is connected, so its rows carry no
// code.
QWidget* PaginaEmail::montarSaidas()
{
    QVBoxLayout* l = nullptr;
    QWidget* w = secaoVazia(this, l);
    l->addWidget(new QLabel(tr("Saídas recentes"), w));
    tabelaSaida = new QTableWidget(0, NumColunas, w);
    tabelaSaida->setHorizontalHeaderLabels({tr("Criado em"), tr("Para"), tr("Assunto"), tr("Situação")});
    tabelaSaida->verticalHeader()->hide();
    tabelaSaida->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelaSaida->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    l->addWidget(tabelaSaida);
    return w;
}

void PaginaEmail::definirTema(const Tema& tema)
{
    // Kept because aoReceberLista passes it on when it colours the situation cells and the
    // empty-table text.
    m_tema = tema;
    m_contas->definirTema(tema);
    AvisoDeCarga::aplicarTema(this, tema);
    ajustarAlturasDasListas();
}

void PaginaEmail::ajustarAlturasDasListas()
{
    for (QTableWidget* t : {tabelaEntrada, tabelaSaida, m_contas->tabelaContas})
        t->setMinimumHeight(alturaParaLinhas(t, LINHAS_A_VISTA));
}

void PaginaEmail::showEvent(QShowEvent* evento)
{
    // A folha de estilo da tela muda a altura das linhas: mede de novo.
    ajustarAlturasDasListas();
    QWidget::showEvent(evento);
}

void PaginaEmail::carregarEmails()
{
    // The page is the context of the request. On failure this callback leaves the rows of both
    // tables alone and only hands the error to their notices.
    m_api->buscarApp(QStringLiteral("/emails.php"), [this](const QJsonObject& r) { aoReceberLista(r); },
                     tr("carregar os e-mails"), this, [this](const QString& e) {
                         for (AvisoDeCarga* a : std::as_const(m_avisos))
                             a->falhouSeEsperando(tr("Não foi possível carregar os e-mails: %1").arg(e));
                     });
}

void PaginaEmail::aoReceberLista(const QJsonObject& resposta)
{
    // A missing field counts as no permission here, whereas aoReceberDetalhe keeps the last known
    // value when its response lacks the field.
    m_podeDecidir = resposta.value(QStringLiteral("pode_decidir")).toBool(false);
    for (AvisoDeCarga* a : std::as_const(m_avisos))
        a->pronto();

    // Rebuilt from scratch on each response, in server order, so the rows below follow the same
    // order.
    m_entradaPendente = {};
    const QJsonArray entrada = resposta.value(QStringLiteral("entrada")).toArray();
    for (const QJsonValue& v : entrada) {
        if (aguardaDecisao(v.toObject().value(QStringLiteral("status")).toString()))
            m_entradaPendente.append(v);
    }

    // Merged cells left by an earlier fill must go, or the new rows would be laid out inside them.
    tabelaEntrada->clearSpans();
    tabelaEntrada->setRowCount(0);
    // Stays -1 when the open e-mail is no longer among the pending ones, which the end of this
    // method relies on.
    int linhaAberta = -1;
    for (const QJsonValue& v : std::as_const(m_entradaPendente)) {
        const QJsonObject e = v.toObject();
        const int linha = tabelaEntrada->rowCount();
        tabelaEntrada->insertRow(linha);
        const int codigo = e.value(QStringLiteral("codigo")).toInt();
        auto* primeira = new QTableWidgetItem(e.value(QStringLiteral("criado_em")).toString());
        // The code travels with the first cell of the row, so a row can be traced back to its
        // e-mail without relying on its position.
        primeira->setData(PAPEL_CODIGO, codigo);
        tabelaEntrada->setItem(linha, ColRecebido, primeira);
        tabelaEntrada->setItem(linha, ColDe, new QTableWidgetItem(e.value(QStringLiteral("remetente")).toString()));
        const QString assunto = e.value(QStringLiteral("assunto")).toString();
        tabelaEntrada->setItem(linha, ColAssunto,
                               new QTableWidgetItem(assunto.isEmpty() ? tr("(sem assunto)") : assunto));
        const SituacaoMensagem s = situacaoEntrada(e.value(QStringLiteral("status")).toString(),
                                                   e.value(QStringLiteral("tem_rascunho")).toBool());
        auto* situacao = new QTableWidgetItem(s.texto);
        TemaAtual::colorir(situacao, papelDoTom(s.tom), m_tema);
        tabelaEntrada->setItem(linha, ColSituacao, situacao);
        // The first test matters because a row without a code reads as 0, which would otherwise
        // match the "nothing open" value.
        if (m_codigoAberto > 0 && codigo == m_codigoAberto)
            linhaAberta = linha;
    }
    if (m_entradaPendente.isEmpty())
        mostrarTabelaVazia(tabelaEntrada, tr("Nenhum e-mail pendente."), PapelCor::TextoSuave, m_tema);

    tabelaSaida->clearSpans();
    tabelaSaida->setRowCount(0);
    const QJsonArray saida = resposta.value(QStringLiteral("saida")).toArray();
    for (const QJsonValue& v : saida) {
        const QJsonObject s = v.toObject();
        const int linha = tabelaSaida->rowCount();
        tabelaSaida->insertRow(linha);
        tabelaSaida->setItem(linha, ColRecebido, new QTableWidgetItem(s.value(QStringLiteral("criado_em")).toString()));
        tabelaSaida->setItem(linha, ColDe, new QTableWidgetItem(s.value(QStringLiteral("destinatario")).toString()));
        tabelaSaida->setItem(linha, ColAssunto, new QTableWidgetItem(s.value(QStringLiteral("assunto")).toString()));
        const SituacaoMensagem sit = situacaoSaida(s.value(QStringLiteral("status")).toString());
        auto* situacao = new QTableWidgetItem(sit.texto);
        TemaAtual::colorir(situacao, papelDoTom(sit.tom), m_tema);
        tabelaSaida->setItem(linha, ColSituacao, situacao);
    }
    if (saida.isEmpty())
        mostrarTabelaVazia(tabelaSaida, tr("Nenhuma saída ainda."), PapelCor::TextoSuave, m_tema);

    // Emptying the table lost the current row, so it is set again. The detail pane and the editor
    // are not refilled, which preserves a reply being typed during a reload.
    if (m_codigoAberto > 0 && linhaAberta >= 0) {
        tabelaEntrada->setCurrentCell(linhaAberta, 0);
    } else if (m_codigoAberto > 0) {
        // With the code at 0 aprovarEmail and descartarEmail return at once. The message and the
        // text in the editor remain readable, but locked.
        m_codigoAberto = 0;
        definirDecidivel(false);
        mostrarAviso(tr("Este e-mail não está mais aguardando decisão: ele foi tratado em outra tela."));
    } else if (m_entradaPendente.isEmpty()) {
        // This text also serves as a marker: the next branch compares the label with it to know
        // that the box was empty. Both strings must stay identical.
        rotuloDetalhe->setText(tr("Nenhum e-mail pendente."));
    } else if (rotuloDetalhe->text() == tr("Nenhum e-mail pendente.")) {
        // A caixa voltou a ter e-mails: o aviso da caixa vazia não vale mais.
        rotuloDetalhe->setText(tr("Escolha um e-mail para ver o rascunho da IA."));
    }
}

void PaginaEmail::abrirEmail()
{
    const int codigo = codigoDaLinha(tabelaEntrada, tabelaEntrada->currentRow());
    // Real codes are positive; without one there is nothing to request.
    if (codigo <= 0)
        return;
    // The code is captured with the request, so the response can be checked against the row that
    // is current when it arrives.
    m_api->buscarApp(QStringLiteral("/email.php?codigo=%1").arg(codigo),
                     [this, codigo](const QJsonObject& r) { aoReceberDetalhe(codigo, r); }, tr("abrir o e-mail"),
                     this);
}

void PaginaEmail::aoReceberDetalhe(int codigo, const QJsonObject& resposta)
{
    // A pessoa escolheu outro e-mail enquanto este vinha.
    if (codigoDaLinha(tabelaEntrada, tabelaEntrada->currentRow()) != codigo)
        return;
    const QJsonValue pode = resposta.value(QStringLiteral("pode_decidir"));
    // Only a real boolean replaces the permission learned from the list.
    if (pode.isBool())
        m_podeDecidir = pode.toBool();

    const QJsonObject e = resposta.value(QStringLiteral("email")).toObject();
    m_codigoAberto = codigo;
    m_remetenteAberto = e.value(QStringLiteral("remetente")).toString();
    const QString status = e.value(QStringLiteral("status")).toString();
    // Either the flag or a final status is enough: with the flag absent and status DESCARTADO, the
    // e-mail still counts as handled.
    const bool tratado = e.value(QStringLiteral("tratado")).toBool() || status == QLatin1String("RESPONDIDO")
                      || status == QLatin1String("DESCARTADO");
    const QString assunto = e.value(QStringLiteral("assunto")).toString();
    // The five values go in through a single arg call, which replaces them in one pass. With
    // chained calls, a "%2" inside a subject would be taken for a placeholder.
    rotuloDetalhe->setText(tr("De: %1\nPara: %2\nAssunto: %3\nRecebido em: %4\n\nMensagem original:\n%5")
                               .arg(m_remetenteAberto, e.value(QStringLiteral("destinatario")).toString(),
                                    assunto.isEmpty() ? tr("(sem assunto)") : assunto,
                                    e.value(QStringLiteral("criado_em")).toString(),
                                    e.value(QStringLiteral("mensagem")).toString()));
    if (tratado) {
        mostrarAviso(status == QLatin1String("RESPONDIDO") ? tr("Este e-mail já foi respondido.")
                                                           : tr("Este e-mail já foi descartado."));
    } else if (m_podeDecidir) {
        // The address is escaped because this label renders HTML; something like "Ana <ana@x>"
        // would otherwise lose the part in angle brackets.
        mostrarAviso(tr("A resposta será enviada para <b>%1</b> somente após você aprovar. Revise e edite o texto "
                        "antes de enviar.")
                         .arg(m_remetenteAberto.toHtmlEscaped()));
    } else {
        mostrarAviso(tr("Você não tem permissão para responder e-mails."));
    }
    // Replaces whatever was in the editor, so opening an e-mail again brings back the draft held
    // by the server.
    editorResposta->setPlainText(e.value(QStringLiteral("rascunho_ia")).toString());
    definirDecidivel(m_podeDecidir && !tratado);
}

void PaginaEmail::aprovarEmail()
{
    if (m_codigoAberto <= 0)
        return;
    // Trimming comes first, so a reply of only spaces and line breaks counts as empty and stops
    // before the confirmation. The trimmed text is also what gets sent.
    const QString corpo = editorResposta->toPlainText().trimmed();
    if (corpo.isEmpty()) {
        mostrarAviso(tr("Escreva o corpo da resposta."));
        return;
    }
    // No is the default button, so pressing Enter by reflex does not approve.
    if (QMessageBox::question(this, tr("Confirmar"), tr("Aprovar e colocar esta resposta na fila de envio?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The %1 in the last text stays open until decidir fills it with the error message.
    decidir(QStringLiteral("/email_aprovar.php"),
            QJsonObject{{QStringLiteral("codigo"), m_codigoAberto}, {QStringLiteral("corpo"), corpo}},
            tr("aprovar a resposta"), tr("Resposta aprovada e colocada na fila de envio."),
            tr("Não foi possível aprovar: %1"));
}

void PaginaEmail::descartarEmail()
{
    if (m_codigoAberto <= 0)
        return;
    if (QMessageBox::question(this, tr("Confirmar"), tr("Descartar este e-mail sem responder?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    decidir(QStringLiteral("/email_descartar.php"), QJsonObject{{QStringLiteral("codigo"), m_codigoAberto}},
            tr("descartar o e-mail"), tr("E-mail descartado."), tr("Não foi possível descartar: %1"));
}

// The common path of both decisions: locks the buttons, posts, and reloads the list whether the
// post succeeded or failed.
void PaginaEmail::decidir(const QString& rota, const QJsonObject& corpo, const QString& oQue,
                          const QString& textoSucesso, const QString& textoFalha)
{
    // Locked before the request leaves, so a second click cannot post the same decision again
    // while the first is pending.
    botaoAprovar->setEnabled(false);
    botaoDescartar->setEnabled(false);
    m_api->enviarApp(
        rota, corpo,
        [this, textoSucesso](const QJsonObject&) {
            emit aviso(textoSucesso);
            // Must run before the reload: it sets m_codigoAberto to 0. Otherwise the new list, no
            // longer holding this e-mail, would make aoReceberLista report it as handled on
            // another screen.
            fecharDetalheEmail(textoSucesso);
            carregarEmails();
        },
        oQue, this,
        [this, textoFalha](const QString& m) {
            // The reply stays in the editor for another try. If the reload shows that the e-mail
            // is no longer pending, aoReceberLista locks the buttons again and replaces this
            // notice.
            botaoAprovar->setEnabled(true);
            botaoDescartar->setEnabled(true);
            mostrarAviso(textoFalha.arg(m.toHtmlEscaped()));
            carregarEmails();
        });
}

// The text given takes the place of the message. It remains until another e-mail is opened or a
// list arrives with nothing pending.
void PaginaEmail::fecharDetalheEmail(const QString& texto)
{
    m_codigoAberto = 0;
    m_remetenteAberto.clear();
    editorResposta->clear();
    definirDecidivel(false);
    rotuloDetalhe->setText(texto);
    avisoDetalhe->hide();
}

// Takes rich text and escapes nothing itself; callers escape the variable parts.
void PaginaEmail::mostrarAviso(const QString& textoRico)
{
    avisoDetalhe->setText(textoRico);
    avisoDetalhe->show();
}

// Keeps the editor and both buttons in step, so the text is editable exactly when it can be
// decided. It does not touch m_codigoAberto, which callers manage themselves.
void PaginaEmail::definirDecidivel(bool decidivel)
{
    editorResposta->setReadOnly(!decidivel);
    botaoAprovar->setEnabled(decidivel);
    botaoDescartar->setEnabled(decidivel);
}

}
