/*
 * Fetches the WhatsApp channels and contacts in one request, draws them in two tables and sends
 * the user's additions, edits and deletions back. Saves and deletions that succeed end in a fresh
 * load, so the tables are not patched by hand. A table row and its JSON array element share the
 * same position, and the actions rely on that to find the record behind the current row. The edit
 * permission last passed to aplicarPermissoes governs the channel section and both double-clicks.
 * The constructor asks the server for nothing: until carregarWhatsapp gets an answer, both tables
 * carry a loading notice.
 */
#include "comunicacao/paginawhatsapp.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cadastros/formulariogenerico.h"
#include "comunicacao/apoiocomunicacao.h"
#include "comunicacao/dialogopareamento.h"
#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"
#include "nucleo/temaatual.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

// Caps the channel table so that the contact table, the one with a stretch factor, gets the
// remaining height.
constexpr int ALTURA_MAXIMA_CANAIS = 150;
// Compared with the contact's number itself when the capabilities are listed, apart from the
// "curinga" flag in the record.
const QString CURINGA = QStringLiteral("*");
// Fills the endpoint of a new channel only; editing shows the endpoint of the record.
const QString ENDPOINT_PADRAO = QStringLiteral("http://127.0.0.1:3000");

// Creates the button and appends it to the row at once, so the order of the calls is the order on
// screen. The name "perigo" gives a style sheet something to select destructive buttons by.
QPushButton* botao(const QString& texto, QWidget* pai, QHBoxLayout* linha, bool perigo = false)
{
    auto* b = new QPushButton(texto, pai);
    if (perigo)
        b->setObjectName(QStringLiteral("perigo"));
    linha->addWidget(b);
    return b;
}

}

// Builds the page from top to bottom. montarSecaoCanais has to run before the loading notices and
// the connections, because it creates the channel table and the four channel buttons that both of
// them use.
PaginaWhatsapp::PaginaWhatsapp(ClienteApi* api, QWidget* parent)
    : QWidget(parent), m_api(api), m_tema(TemaAtual::tema())
{
    auto* l = new QVBoxLayout(this);
    rotuloCanal = new QLabel(tr("Carregando o canal…"), this);
    rotuloCanal->setWordWrap(true);
    // The label later shows a description, number and state sent by the server; as plain text, any
    // markup in them appears literally instead of being rendered.
    rotuloCanal->setTextFormat(Qt::PlainText);
    l->addWidget(rotuloCanal);
    l->addWidget(montarSecaoCanais());
    l->addWidget(new QLabel(tr("Contatos"), this));
    auto* ajuda = new QLabel(tr("Cada número tem personalidade e capacidades próprias. O curinga * vale para qualquer "
                                "número não cadastrado. A IA responde automaticamente, só dentro das capacidades "
                                "concedidas. O curinga não recebe alerta proativo — alerta precisa de um destino "
                                "real."),
                             this);
    ajuda->setWordWrap(true);
    l->addWidget(ajuda);
    tabelaContatos = new QTableWidget(0, 4, this);
    tabelaContatos->setHorizontalHeaderLabels({tr("Número"), tr("Descrição"), tr("Capacidades"), tr("Ativo")});
    prepararTabela(tabelaContatos, true);
    l->addWidget(tabelaContatos, 1);
    // The notices are kept in m_cargas because the answer arrives later: aoReceber ends them, and
    // the failure callback of carregarWhatsapp turns them into an error text.
    for (QTableWidget* t : {tabelaCanais, tabelaContatos}) {
        auto* carga = new AvisoDeCarga(t, m_tema);
        carga->carregando();
        m_cargas << carga;
    }
    auto* linha = new QHBoxLayout;
    botaoNovoContato = botao(tr("Novo contato…"), this, linha);
    botaoEditarContato = botao(tr("Editar…"), this, linha);
    botaoExcluirContato = botao(tr("Excluir"), this, linha, true);
    linha->addStretch();
    l->addLayout(linha);

    connect(botaoNovoCanal, &QPushButton::clicked, this, &PaginaWhatsapp::novoCanal);
    connect(botaoEditarCanal, &QPushButton::clicked, this, &PaginaWhatsapp::editarCanal);
    connect(botaoExcluirCanal, &QPushButton::clicked, this, &PaginaWhatsapp::excluirCanal);
    connect(botaoParear, &QPushButton::clicked, this, &PaginaWhatsapp::parearWhatsapp);
    connect(botaoNovoContato, &QPushButton::clicked, this, &PaginaWhatsapp::novoContato);
    connect(botaoEditarContato, &QPushButton::clicked, this, &PaginaWhatsapp::editarContato);
    connect(botaoExcluirContato, &QPushButton::clicked, this, &PaginaWhatsapp::excluirContato);
    // A double-click works on the table even when the edit button is disabled, so the permission
    // is tested here too. Without the test, a user who can only look would get the refusal notice
    // on each double-click.
    connect(tabelaCanais, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_podeEditar)
            editarCanal();
    });
    connect(tabelaContatos, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_podeEditar)
            editarContato();
    });
}

// Puts title, table and buttons inside one widget, so that aplicarPermissoes can hide the whole
// section with a single call.
QWidget* PaginaWhatsapp::montarSecaoCanais()
{
    secaoCanais = new QWidget(this);
    auto* l = new QVBoxLayout(secaoCanais);
    // The inner layout would otherwise add its own margins to those of the page and push the
    // section out of line with the contacts.
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(tr("Canais (gateway)"), secaoCanais));
    tabelaCanais = new QTableWidget(0, 5, secaoCanais);
    tabelaCanais->setHorizontalHeaderLabels(
        {tr("Descrição"), tr("Gateway"), tr("Número próprio"), tr("Sessão"), tr("Ativo")});
    prepararTabela(tabelaCanais, true);
    tabelaCanais->setMaximumHeight(ALTURA_MAXIMA_CANAIS);
    l->addWidget(tabelaCanais);
    auto* linha = new QHBoxLayout;
    botaoNovoCanal = botao(tr("Novo canal…"), secaoCanais, linha);
    botaoEditarCanal = botao(tr("Editar…"), secaoCanais, linha);
    botaoExcluirCanal = botao(tr("Excluir"), secaoCanais, linha, true);
    botaoParear = botao(tr("Parear (QR)…"), secaoCanais, linha);
    linha->addStretch();
    l->addLayout(linha);
    return secaoCanais;
}

// Contacts follow three separate rights, while the channels depend on the edit right alone, even
// for creating and deleting. With edit false and create true, for example, the channel section and
// the channel label disappear and only the new contact button stays enabled.
void PaginaWhatsapp::aplicarPermissoes(bool podeEditar, bool podeCriar, bool podeExcluir)
{
    m_podeEditar = podeEditar;
    secaoCanais->setVisible(podeEditar);
    rotuloCanal->setVisible(podeEditar);
    botaoNovoContato->setEnabled(podeCriar);
    botaoEditarContato->setEnabled(podeEditar);
    botaoExcluirContato->setEnabled(podeExcluir);
    for (QPushButton* b : {botaoNovoCanal, botaoEditarCanal, botaoExcluirCanal, botaoParear})
        b->setEnabled(podeEditar);
}

// On failure only the notices are told. The arrays and the tables are not touched, so rows from an
// earlier load remain and still match each other.
void PaginaWhatsapp::carregarWhatsapp()
{
    m_api->buscarApp(QStringLiteral("/whatsapp.php"), [this](const QJsonObject& r) { aoReceber(r); },
                     tr("carregar o WhatsApp"), this, [this](const QString& e) {
                         for (AvisoDeCarga* c : std::as_const(m_cargas))
                             c->falhouSeEsperando(tr("Não foi possível carregar o WhatsApp: %1").arg(e));
                     });
}

// Replaces each array right before refilling its table, since the fill methods read the members. A
// missing key reads as an empty array and therefore empties the table.
void PaginaWhatsapp::aoReceber(const QJsonObject& resposta)
{
    for (AvisoDeCarga* c : std::as_const(m_cargas))
        c->pronto();
    const QJsonValue canal = resposta.value(QStringLiteral("canal"));
    const QJsonObject c = canal.toObject();
    // A null, missing or non-object "canal" becomes an empty object here, and all these cases lead
    // to the "not configured" text.
    if (!canal.isNull() && !c.isEmpty()) {
        // The three values go in through one arg call, which replaces the markers in a single
        // pass. With chained calls, a description containing "%2" would have that part replaced by
        // the number.
        rotuloCanal->setText(tr("Canal: %1 · número %2 · sessão %3")
                                 .arg(c.value(QStringLiteral("descricao")).toString(),
                                      c.value(QStringLiteral("numero")).toString(),
                                      c.value(QStringLiteral("estado")).toString()));
    } else {
        rotuloCanal->setText(tr("Canal do WhatsApp: não configurado."));
    }
    m_canais = resposta.value(QStringLiteral("canais")).toArray();
    preencherCanais();
    m_contatos = resposta.value(QStringLiteral("contatos")).toArray();
    preencherContatos();

    // Sem "pode", nada é permitido: o servidor é quem decide a página.
    const QJsonObject pode = resposta.value(QStringLiteral("pode")).toObject();
    aplicarPermissoes(pode.value(QStringLiteral("editar")).toBool(), pode.value(QStringLiteral("criar")).toBool(),
                      pode.value(QStringLiteral("excluir")).toBool());
}

// Rebuilds all rows in the order of m_canais. Anything that reorders the rows on their own, such
// as sorting, would break the tie between row and element that the edit and delete actions need.
void PaginaWhatsapp::preencherCanais()
{
    // The table owns its items, so dropping the rows also deletes the old cells.
    tabelaCanais->setRowCount(0);
    for (const QJsonValue& v : std::as_const(m_canais)) {
        const QJsonObject c = v.toObject();
        const int linha = tabelaCanais->rowCount();
        tabelaCanais->insertRow(linha);
        auto* primeira = new QTableWidgetItem(c.value(QStringLiteral("descricao")).toString());
        // The code travels in the first cell under a role of its own, so it stays out of sight and
        // excluirCanal can compare it with the record.
        primeira->setData(PAPEL_CODIGO, c.value(QStringLiteral("codigo")).toInt());
        tabelaCanais->setItem(linha, 0, primeira);
        tabelaCanais->setItem(linha, 1, new QTableWidgetItem(c.value(QStringLiteral("endpoint")).toString()));
        const QString numero = c.value(QStringLiteral("numero")).toString();
        tabelaCanais->setItem(linha, 2, new QTableWidgetItem(numero.isEmpty() ? QStringLiteral("—") : numero));
        const QString estado = c.value(QStringLiteral("estado")).toString();
        auto* sessao = new QTableWidgetItem(estado);
        // Only the exact text "CONECTADO" gets the success colour; the comparison is
        // case-sensitive, and another state, or an empty one, is drawn as neutral. The colour
        // comes from the theme held at the time of filling.
        TemaAtual::colorir(sessao, estado == QLatin1String("CONECTADO") ? PapelCor::Sucesso : PapelCor::Neutro, m_tema);
        tabelaCanais->setItem(linha, 3, sessao);
        tabelaCanais->setItem(linha, 4,
                              new QTableWidgetItem(c.value(QStringLiteral("ativo")).toBool() ? tr("sim") : tr("não")));
    }
}

// Works like preencherCanais, with row i showing element i of m_contatos, but turns the capability
// flags into one readable cell.
void PaginaWhatsapp::preencherContatos()
{
    tabelaContatos->setRowCount(0);
    for (const QJsonValue& v : std::as_const(m_contatos)) {
        const QJsonObject c = v.toObject();
        const int linha = tabelaContatos->rowCount();
        tabelaContatos->insertRow(linha);
        const QString numero = c.value(QStringLiteral("numero")).toString();
        const bool curinga = c.value(QStringLiteral("curinga")).toBool();
        // The suffix follows the server's flag and only affects the display; the delete question
        // takes the number from the record, without it.
        auto* primeira = new QTableWidgetItem(curinga ? numero + tr("  (curinga)") : numero);
        primeira->setData(PAPEL_CODIGO, c.value(QStringLiteral("codigo")).toInt());
        tabelaContatos->setItem(linha, 0, primeira);
        tabelaContatos->setItem(linha, 1, new QTableWidgetItem(c.value(QStringLiteral("descricao")).toString()));
        // Collects the granted capabilities in a fixed order. A contact "*" with all four flags
        // set shows "Conversar, Status, Métricas", while a normal number with the same flags also
        // shows "Alertas".
        QStringList caps;
        if (c.value(QStringLiteral("cap_conversar")).toBool())
            caps << tr("Conversar");
        if (c.value(QStringLiteral("cap_status")).toBool())
            caps << tr("Status");
        if (c.value(QStringLiteral("cap_metricas")).toBool())
            caps << tr("Métricas");
        // O número "*" nunca recebe alerta proativo, diga o registro o que disser.
        if (c.value(QStringLiteral("cap_alertas")).toBool() && numero != CURINGA)
            caps << tr("Alertas");
        tabelaContatos->setItem(linha, 2,
                                new QTableWidgetItem(caps.isEmpty() ? QStringLiteral("—") : caps.join(QStringLiteral(", "))));
        const bool ativo = c.value(QStringLiteral("ativo")).toBool();
        auto* celulaAtivo = new QTableWidgetItem(ativo ? tr("Sim") : tr("Não"));
        TemaAtual::colorir(celulaAtivo, ativo ? PapelCor::Sucesso : PapelCor::Neutro, m_tema);
        tabelaContatos->setItem(linha, 3, celulaAtivo);
    }
}

int PaginaWhatsapp::linhaEscolhida(const QTableWidget* tabela, const QJsonArray& lista, const QString& texto)
{
    // currentRow is -1 when there is no current cell. With a list of 3 elements, rows 0 to 2 pass,
    // while -1 and 3 give the notice, so callers can index the array without a further check.
    const int r = tabela->currentRow();
    if (r < 0 || r >= lista.size()) {
        emit aviso(texto);
        return -1;
    }
    return r;
}

// The one place that decides the parent of the two edit forms. The delete questions and the
// pairing dialog take the page directly.
QWidget* PaginaWhatsapp::paiDosDialogos()
{
    return this;
}

void PaginaWhatsapp::novoCanal()
{
    // Code 0 with an empty record is how the form is told to create instead of edit.
    formularioCanal(0, {});
}

void PaginaWhatsapp::editarCanal()
{
    // The slot is public and can be called without going through the button, so it checks the
    // permission itself and explains the refusal.
    if (!m_podeEditar) {
        emit aviso(tr("Seu perfil não pode editar os canais do WhatsApp."));
        return;
    }
    const int r = linhaEscolhida(tabelaCanais, m_canais, tr("Escolha um canal na lista."));
    if (r >= 0)
        formularioCanal(codigoDaLinha(tabelaCanais, r), m_canais.at(r).toObject());
}

void PaginaWhatsapp::excluirCanal()
{
    const int r = linhaEscolhida(tabelaCanais, m_canais, tr("Escolha um canal na lista."));
    if (r < 0)
        return;
    // Record and code are copied before the question opens. A reload that happens while the
    // question is on screen cannot change which channel is deleted.
    const QJsonObject registro = m_canais.at(r).toObject();
    const int codigo = registro.value(QStringLiteral("codigo")).toInt();
    // Checks that the row on screen and the array element are the same channel. If the cell
    // carries code 7 and the element code 9, the deletion stops, because the user would be
    // confirming one channel and deleting another. A row without a first cell is refused as well.
    if (!tabelaCanais->item(r, 0) || codigoDaLinha(tabelaCanais, r) != codigo) {
        emit aviso(tr("A lista mudou de lugar. Recarregue antes de excluir."));
        return;
    }
    const QString texto = tr("Excluir o canal “%1”?\n\nCanal com mensagem na fila não é excluído — o servidor recusa "
                             "e explica.")
                              .arg(registro.value(QStringLiteral("descricao")).toString());
    // A descrição vem do servidor: texto puro.
    if (!perguntarEmTextoPuro(this, tr("Confirmar exclusão"), texto, QMessageBox::No))
        return;
    m_api->enviarApp(
        QStringLiteral("/whatsapp_canal_excluir.php"), QJsonObject{{QStringLiteral("codigo"), codigo}},
        [this](const QJsonObject&) {
            emit aviso(tr("Canal excluído."));
            carregarWhatsapp();
        },
        tr("excluir o canal"), this);
}

// Serves creation and editing: a code of 0 or less means new. The fields are prefilled by position
// below (0 description, 1 endpoint, 2 own number, 4 active), so adding or moving a field means
// adjusting those indexes.
void PaginaWhatsapp::formularioCanal(int codigo, const QJsonObject& registro)
{
    const bool novo = codigo <= 0;
    CampoForm endpoint = CampoForm::texto(QStringLiteral("endpoint"), tr("Endpoint do gateway (local)"), true, 120);
    endpoint.ajuda = tr("ex.: http://127.0.0.1:3000");
    QList<CampoForm> campos{
        CampoForm::texto(QStringLiteral("descricao"), tr("Descrição"), true, 80),
        endpoint,
        CampoForm::texto(QStringLiteral("numero_proprio"), tr("Número próprio (E.164, opcional — descarta ecos)"),
                         false, 20),
        CampoForm::senha(QStringLiteral("token"),
                         novo ? tr("Token do gateway (opcional)") : tr("Token do gateway (em branco para manter)"),
                         novo ? tr("só se o gateway exigir") : tr("deixe em branco para manter o atual")),
        CampoForm::booleano(QStringLiteral("ativo"), tr("Canal ativo")),
    };
    if (novo) {
        campos[1].valor = ENDPOINT_PADRAO;
        campos[4].valor = true;
    } else {
        // Filled one by one instead of by key, because the names differ: the form sends
        // "numero_proprio", but the list brings the same value as "numero".
        campos[0].valor = registro.value(QStringLiteral("descricao"));
        campos[1].valor = registro.value(QStringLiteral("endpoint"));
        campos[2].valor = registro.value(QStringLiteral("numero"));
        campos[4].valor = registro.value(QStringLiteral("ativo"));
    }
    auto* form = new FormularioGenerico(novo ? tr("Novo canal WhatsApp") : tr("Editar canal WhatsApp"), campos,
                                        m_tema, paiDosDialogos());
    // Offered only for a saved channel, since the stored token is looked up by the channel's code,
    // and only to an administrator.
    if (!novo && m_api->sessao().ehAdministrador())
        form->definirBotaoVerCredencial(QStringLiteral("token"), m_api, QStringLiteral("whatsapp.token"), codigo);
    // The form stays open while the request runs and closes only on success. On failure it shows
    // the message and keeps what was typed, so the user can correct it and confirm again. The code
    // is added only when editing; a body without it describes a new channel.
    connect(form, &FormularioGenerico::confirmado, this, [this, form, codigo, novo](QJsonObject corpo) {
        if (!novo)
            corpo.insert(QStringLiteral("codigo"), codigo);
        m_api->enviarApp(
            QStringLiteral("/whatsapp_canal_salvar.php"), corpo,
            [this, form](const QJsonObject&) {
                form->accept();
                emit aviso(tr("Canal gravado."));
                carregarWhatsapp();
            },
            tr("gravar o canal"), form, [form](const QString& m) { form->mostrarErro(m); });
    });
    // exec runs its own event loop, so the confirmation and the server's answer are handled before
    // it returns. The form has the page as parent and would live as long as the page without the
    // deleteLater.
    form->exec();
    form->deleteLater();
}

void PaginaWhatsapp::novoContato()
{
    formularioContato(0, {});
}

// Reads both the code and the record from the same row, which is valid because preencherContatos
// keeps table and array in the same order.
void PaginaWhatsapp::editarContato()
{
    if (!m_podeEditar) {
        emit aviso(tr("Seu perfil só pode ver os contatos do WhatsApp."));
        return;
    }
    const int r = linhaEscolhida(tabelaContatos, m_contatos, tr("Escolha um contato na lista."));
    if (r >= 0)
        formularioContato(codigoDaLinha(tabelaContatos, r), m_contatos.at(r).toObject());
}

void PaginaWhatsapp::excluirContato()
{
    const int r = linhaEscolhida(tabelaContatos, m_contatos, tr("Escolha um contato na lista."));
    if (r < 0)
        return;
    // Copied before the question, so both the number shown and the code sent belong to the contact
    // that was selected, even if the list is reloaded meanwhile.
    const QJsonObject registro = m_contatos.at(r).toObject();
    // O número vem do servidor: texto puro.
    if (!perguntarEmTextoPuro(this, tr("Confirmar exclusão"),
                              tr("Excluir o contato “%1”?").arg(registro.value(QStringLiteral("numero")).toString()),
                              QMessageBox::No))
        return;
    m_api->enviarApp(
        QStringLiteral("/whatsapp_contato_excluir.php"),
        QJsonObject{{QStringLiteral("codigo"), registro.value(QStringLiteral("codigo")).toInt()}},
        [this](const QJsonObject&) {
            emit aviso(tr("Contato excluído."));
            carregarWhatsapp();
        },
        tr("excluir o contato"), this);
}

// The field keys are the same names the list uses, so an existing contact is filled with one loop.
// Positions 3 and 7 are still used directly and must follow any change in the order of the fields.
void PaginaWhatsapp::formularioContato(int codigo, const QJsonObject& registro)
{
    const bool novo = codigo <= 0;
    QList<CampoForm> campos{
        CampoForm::texto(QStringLiteral("numero"), tr("Número (E.164 com DDI, ex.: 5528999999999) ou * para curinga"),
                         true, 20),
        CampoForm::texto(QStringLiteral("descricao"), tr("Descrição"), false, 80),
        CampoForm::longo(QStringLiteral("personalidade"),
                         tr("Personalidade (estilo; sempre subordinada à personalidade mestra)"), 4000),
        CampoForm::booleano(QStringLiteral("cap_conversar"), tr("Conversar / tirar dúvidas")),
        CampoForm::booleano(QStringLiteral("cap_status"), tr("Consultar status de dispositivos")),
        CampoForm::booleano(QStringLiteral("cap_metricas"), tr("Consultar métricas (CPU/RAM/tráfego)")),
        CampoForm::booleano(QStringLiteral("cap_alertas"), tr("Receber alertas proativos")),
        CampoForm::booleano(QStringLiteral("ativo"), tr("Contato ativo")),
    };
    // The heading is attached to the first capability field; if another one comes first, the
    // heading has to move to it.
    campos[3].secao = tr("Capacidades (o que este número pode fazer)");
    if (novo) {
        // Each switch gets an explicit false first, then two are turned on. A new contact
        // therefore starts active and able to converse, but without status, metrics or alerts
        // until someone grants them.
        for (CampoForm& c : campos) {
            if (c.tipo == TipoCampo::Booleano)
                c.valor = false;
        }
        campos[3].valor = true;
        campos[7].valor = true;
    } else {
        for (CampoForm& c : campos)
            c.valor = registro.value(c.chave);
    }
    auto* form = new FormularioGenerico(novo ? tr("Novo contato") : tr("Editar contato"), campos, m_tema,
                                        paiDosDialogos());
    // Same cycle as the channel form: close, notify and reload on success, or show the error in
    // the open form.
    connect(form, &FormularioGenerico::confirmado, this, [this, form, codigo, novo](QJsonObject corpo) {
        if (!novo)
            corpo.insert(QStringLiteral("codigo"), codigo);
        m_api->enviarApp(
            QStringLiteral("/whatsapp_contato_salvar.php"), corpo,
            [this, form](const QJsonObject&) {
                form->accept();
                emit aviso(tr("Contato gravado."));
                carregarWhatsapp();
            },
            tr("gravar o contato"), form, [form](const QString& m) { form->mostrarErro(m); });
    });
    form->exec();
    form->deleteLater();
}

// Unlike editing and deleting, pairing does not insist on a selected row. Without a valid one the
// dialog is opened with code 0, and no notice is given.
void PaginaWhatsapp::parearWhatsapp()
{
    const int r = tabelaCanais->currentRow();
    const int codigo = (r >= 0 && r < m_canais.size())
                         ? m_canais.at(r).toObject().value(QStringLiteral("codigo")).toInt()
                         : 0;
    auto* dialogo = new DialogoPareamento(m_api, codigo, this);
    // Must come before exec, which does not return until the dialog is closed.
    dialogo->consultar();
    dialogo->exec();
    dialogo->deleteLater();
}

}
