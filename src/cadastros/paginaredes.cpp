/*
 * Fills a table of networks from one server reply and runs the create, edit, delete and map
 * actions on it. A load goes from carregarRedes to preencher, which replaces listaRedes, the rows,
 * the screen's redes choices, the button rights and the alert in one pass. Edit, delete and map
 * actions start from the current row and the code stored on its name cell; edit and delete then
 * ask the server about that network before showing a dialog. The new and edit forms share
 * camposRede and opcoesDoFormulario, so the field order set there is also the order in which
 * editarRede fills values.
 */
#include "cadastros/paginaredes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cadastros/dialogotopologiaredes.h"
#include "cadastros/formulariogenerico.h"
#include "ficha/itemnumerico.h"
#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"

namespace zarn {

namespace {

using L = QLatin1String;

const QString TRACO = QStringLiteral("\u2014");

}

QString textoDaCelula(const QJsonValue& v)
{
    // toString() on a JSON number gives an empty text, so without this branch a vlan sent as the
    // number 120 would show as the dash.
    if (v.isDouble())
        return QString::number(lerInteiro64(v, 0));
    // Null, a missing key and a boolean also come out of toString() empty and end as the dash,
    // while the number 0 has already left above as "0".
    const QString texto = v.toString();
    return texto.isEmpty() ? TRACO : texto;
}

void aplicarCorAutomatica(FormularioGenerico* f)
{
    QWidget* cor = f->editorDe(QStringLiteral("cor_canvas"));
    if (!cor)
        return;
    auto* automatica = qobject_cast<QCheckBox*>(f->editorDe(QStringLiteral("cor_auto")));
    // Só leitura desliga todos os editores, a caixa junto: ela diz se o formulário edita.
    const bool editavel = !automatica || automatica->isEnabled();
    // Enabled box, checked: the colour is off. Enabled box, unchecked: it is on. Disabled box: off
    // whatever its mark. A form with no such box leaves the colour on.
    cor->setEnabled(editavel && !(automatica && automatica->isChecked()));
}

// The order of this list is a contract: editarRede writes campos[0] to campos[7] by position, so a
// field added, removed or moved here needs the same change there.
QList<CampoForm> camposRede(const TelaCadastros::Opcoes& cidades)
{
    QList<CampoForm> c{
        CampoForm::texto(QStringLiteral("nome_rede"), PaginaRedes::tr("Nome da rede"), true, 80),
        CampoForm::escolha(QStringLiteral("cidade"), PaginaRedes::tr("Cidade"), cidades, true),
        CampoForm::texto(QStringLiteral("cidr"), PaginaRedes::tr("CIDR (opcional, ex.: 10.250.2.0/24)"), false, 20),
        CampoForm::inteiroOpcional(QStringLiteral("vlan"), PaginaRedes::tr("VLAN (opcional, 1–4094)"), 1, 4094),
        CampoForm::texto(QStringLiteral("tipo"), PaginaRedes::tr("Tipo (opcional, ex.: LAN, WAN, DMZ, VPN)"), false,
                         40),
        CampoForm::cor(QStringLiteral("cor_canvas"), PaginaRedes::tr("Cor no Canvas")),
        CampoForm::booleano(QStringLiteral("cor_auto"),
                            PaginaRedes::tr("Automática (pela situação dos dispositivos, como o “Auto” do mapa)")),
        CampoForm::longo(QStringLiteral("descricao"), PaginaRedes::tr("Descrição"), 0),
    };
    // Position 1 is the cidade choice; this index has to follow it if the list above changes.
    c[1].textoNenhum = PaginaRedes::tr("(escolha a cidade)");
    return c;
}

PaginaRedes::PaginaRedes(TelaCadastros* tela) : PaginaCadastro(tela)
{
    QVBoxLayout* coluna = montarColuna();
    alertaRedes = new QLabel(this);
    alertaRedes->setObjectName(QStringLiteral("alerta"));
    alertaRedes->setWordWrap(true);
    alertaRedes->setTextFormat(Qt::PlainText);
    alertaRedes->hide();
    coluna->addWidget(alertaRedes);

    tabelaRedes = new QTableWidget(0, NUM_COLUNAS, this);
    tabelaRedes->setHorizontalHeaderLabels(
        {tr("Nome"), tr("Cidade"), tr("CIDR"), tr("VLAN"), tr("Tipo"), tr("Dispositivos"), tr("Cadastrado")});
    tabelaRedes->verticalHeader()->hide();
    tabelaRedes->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelaRedes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelaRedes->setAlternatingRowColors(true);
    QHeaderView* h = tabelaRedes->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    // These per-column modes must come after the call without a column, which sets every section
    // and would wipe them out.
    for (int c : {ColNome, ColCidade, ColCadastrado})
        h->setSectionResizeMode(c, QHeaderView::Stretch);
    h->setStretchLastSection(false);
    // Row i has to stay element i of listaRedes. Sorting by a header click would break that, and
    // would also move rows while preencher is still setting their cells.
    tabelaRedes->setSortingEnabled(false);
    coluna->addWidget(tabelaRedes, 1);
    esperarPelaLista(tabelaRedes);
    // The row and column of the signal are dropped, since editarRede works from the current row.
    // This path does not pass through botaoEditarRede, so a disabled button does not stop it.
    connect(tabelaRedes, &QTableWidget::cellDoubleClicked, this, [this] { editarRede(); });

    auto* linha = new QHBoxLayout;
    botaoNovaRede = new QPushButton(tr("Nova rede…"), this);
    botaoEditarRede = new QPushButton(tr("Editar…"), this);
    botaoExcluirRede = new QPushButton(tr("Excluir"), this);
    botaoTopologia = new QPushButton(tr("Ver topologia…"), this);
    botaoTopologia->setToolTip(tr("As conexões ENTRE redes (roteável, VPN, trunk)."));
    botaoVerNoMapa = new QPushButton(tr("Ver no mapa"), this);
    botaoVerNoMapa->setToolTip(tr("Abre o mapa já dentro da rede selecionada."));
    for (QPushButton* b : {botaoNovaRede, botaoEditarRede, botaoExcluirRede, botaoTopologia, botaoVerNoMapa})
        linha->addWidget(b);
    linha->addStretch();
    coluna->addLayout(linha);
    connect(botaoNovaRede, &QPushButton::clicked, this, &PaginaRedes::novaRede);
    connect(botaoEditarRede, &QPushButton::clicked, this, &PaginaRedes::editarRede);
    connect(botaoExcluirRede, &QPushButton::clicked, this, &PaginaRedes::excluirRede);
    connect(botaoTopologia, &QPushButton::clicked, this, &PaginaRedes::abrirTopologiaRedes);
    connect(botaoVerNoMapa, &QPushButton::clicked, this, &PaginaRedes::verNoMapa);
}

void PaginaRedes::atualizar()
{
    tela()->carregarCidades();
    carregarRedes();
}

void PaginaRedes::carregarRedes(std::function<void()> pronto, bool mesmoComErro)
{
    // Stays an empty function unless the caller asked for pronto on failure too. The callbacks
    // hold their own copies of pronto, so they do not depend on this parameter still existing.
    ClienteApi::AoErro erro;
    if (mesmoComErro && pronto)
        erro = [pronto](const QString&) { pronto(); };
    api()->buscarApp(
        QStringLiteral("/redes.php"),
        [this, pronto](const QJsonObject& r) {
            // The page is refilled before pronto runs, so the caller's callback already sees the
            // new listaRedes and the new redes choices.
            preencher(r);
            if (pronto)
                pronto();
        },
        tr("carregar as redes"), nullptr, carga()->aoFalhar(tr("carregar as redes"), erro));
}

void PaginaRedes::preencher(const QJsonObject& r)
{
    carga()->pronto();
    // A reply without a "redes" array gives an empty one here: the table is emptied and the alert
    // hidden instead of old rows staying behind.
    listaRedes = r.value(L("redes")).toArray();
    TelaCadastros::Opcoes escolhas;
    // Deletes the old rows together with their items, so a QTableWidgetItem pointer must not be
    // kept across a reload.
    tabelaRedes->setRowCount(0);
    int semCidade = 0;
    for (const auto& v : std::as_const(listaRedes)) {
        const QJsonObject rede = v.toObject();
        const int linha = tabelaRedes->rowCount();
        tabelaRedes->insertRow(linha);
        const QString nome = rede.value(L("nome")).toString();
        const int codigo = rede.value(L("codigo")).toInt();
        auto* itemNome = new QTableWidgetItem(nome);
        // The name cell carries the code for the whole row; codigoEscolhido, editarRede and
        // excluirRede read it back from ColNome under this role.
        itemNome->setData(PAPEL_CODIGO, codigo);
        tabelaRedes->setItem(linha, ColNome, itemNome);
        QString cidade = rede.value(L("cidade")).toString();
        // The cell gets a visible mark in place of the plain dash, and the row enters the count
        // that decides whether the alert shows.
        if (cidade.isEmpty()) {
            cidade = tr("— (defina)");
            ++semCidade;
        }
        tabelaRedes->setItem(linha, ColCidade, new QTableWidgetItem(cidade));
        tabelaRedes->setItem(linha, ColCidr, new QTableWidgetItem(textoDaCelula(rede.value(L("cidr")))));
        tabelaRedes->setItem(linha, ColVlan, new QTableWidgetItem(textoDaCelula(rede.value(L("vlan")))));
        tabelaRedes->setItem(linha, ColTipo, new QTableWidgetItem(textoDaCelula(rede.value(L("tipo")))));
        const int dispositivos = rede.value(L("dispositivos")).toInt();
        tabelaRedes->setItem(linha, ColDispositivos, new ItemNumerico(QString::number(dispositivos), dispositivos));
        tabelaRedes->setItem(linha, ColCadastrado, new QTableWidgetItem(textoDaCelula(rede.value(L("cadastrado")))));
        // The code is stored as text, the same form editarRede gives to a chosen city: network 7
        // becomes the choice value "7".
        escolhas.append({nome, QString::number(codigo)});
    }
    // Assigned once the loop is done, so a half-filled list is not seen on the screen; entries
    // follow the row order.
    tela()->redes = escolhas;

    // A missing "pode", or a missing right inside it, reads as false, so the button concerned ends
    // up disabled.
    const QJsonObject direitos = r.value(L("pode")).toObject();
    // Kept in a field, unlike the other two rights, because editarRede checks it again for a
    // double click and the alert text below depends on it.
    podeEditarRedes = direitos.value(L("editar")).toBool();
    botaoNovaRede->setEnabled(direitos.value(L("criar")).toBool());
    botaoEditarRede->setEnabled(podeEditarRedes);
    botaoExcluirRede->setEnabled(direitos.value(L("excluir")).toBool());

    alertaRedes->setText(
        podeEditarRedes
            ? tr("%1 rede(s) ainda sem cidade (cadastradas antes desta regra). Toda rede fica dentro de uma cidade: "
                 "abra “Editar” e escolha a cidade — o cadastro de cidades está na aba Cidades.")
                  .arg(semCidade)
            : tr("%1 rede(s) ainda sem cidade (cadastradas antes desta regra). Toda rede fica dentro de uma cidade; "
                 "peça a quem edita redes para completar o cadastro.")
                  .arg(semCidade));
    // The text is set even when the count is 0; visibility alone decides whether it is seen, so
    // completing the last network hides the alert on the next load.
    alertaRedes->setVisible(semCidade != 0);
}

int PaginaRedes::codigoEscolhido()
{
    const int linha = tabelaRedes->currentRow();
    // currentRow() is -1 with no current cell, and the row is also held against listaRedes, since
    // the two are meant to have the same length.
    QTableWidgetItem* item = linha >= 0 && linha < listaRedes.size() ? tabelaRedes->item(linha, ColNome) : nullptr;
    if (!item) {
        avisar(tr("Escolha uma rede na lista."));
        return 0;
    }
    return item->data(PAPEL_CODIGO).toInt();
}

TelaCadastros::OpcoesFormulario PaginaRedes::opcoesDoFormulario() const
{
    TelaCadastros::OpcoesFormulario o;
    o.aoMontar = [](FormularioGenerico* f) {
        // The form is both sender and context, so the connection and the pointer f held by the
        // lambda end together with the form.
        QObject::connect(f, &FormularioGenerico::campoMudou, f, [f](const QString& chave) {
            if (chave == QLatin1String("cor_auto"))
                aplicarCorAutomatica(f);
        });
        // campoMudou reports changes, so the starting state of the colour field has to be set once
        // by hand.
        aplicarCorAutomatica(f);
        f->caberSemRolagem();
    };
    return o;
}

void PaginaRedes::novaRede()
{
    // The form opens from the callback, after the cities have been loaded again, so a city created
    // a moment ago in the other tab can be chosen.
    tela()->carregarCidades([this] {
        if (tela()->cidades.isEmpty()) {
            avisar(tr("Nenhuma cidade cadastrada. Toda rede fica dentro de uma cidade — cadastre a cidade primeiro na "
                      "aba Cidades."));
            return;
        }
        // New and edit post to the same path. The empty object is what marks a new network here;
        // editarRede passes {"codigo": n} in its place.
        tela()->abrirFormulario(tr("Nova rede"), camposRede(tela()->cidades), QStringLiteral("/app/rede_salvar.php"),
                                {}, opcoesDoFormulario());
    });
}

void PaginaRedes::editarRede()
{
    const int linha = tabelaRedes->currentRow();
    if (linha < 0 || linha >= listaRedes.size()) {
        avisar(tr("Escolha uma rede na lista."));
        return;
    }
    // Needed besides the disabled button because a double click on the table lands here directly.
    if (!podeEditarRedes) {
        avisar(tr("Seu perfil só vê as redes — não as edita."));
        return;
    }
    QTableWidgetItem* item = tabelaRedes->item(linha, ColNome);
    const int codigo = item ? item->data(PAPEL_CODIGO).toInt() : 0;
    // The form needs values that preencher does not take from the list, such as cidade_codigo, cor
    // and descricao, so the network is fetched on its own.
    api()->buscarApp(
        QStringLiteral("/rede.php?codigo=%1").arg(codigo),
        [this, codigo](const QJsonObject& r) {
            const QJsonObject rede = r.value(L("rede")).toObject();
            // Uses the cities the screen holds when the reply arrives; unlike novaRede, no city
            // load is asked for here.
            QList<CampoForm> campos = camposRede(tela()->cidades);
            // The reply's keys are not the form's keys: nome fills nome_rede, cidade_codigo fills
            // cidade and cor fills cor_canvas. That is why each value is placed by hand.
            campos[0].valor = rede.value(L("nome"));
            // City 12 becomes "12", in text like the choice values built from codes. A network
            // without a city gives "0".
            campos[1].valor = QString::number(rede.value(L("cidade_codigo")).toInt());
            campos[2].valor = rede.value(L("cidr"));
            campos[3].valor = rede.value(L("vlan"));
            campos[4].valor = rede.value(L("tipo"));
            campos[5].valor = rede.value(L("cor"));
            campos[6].valor = rede.value(L("cor_auto")).toBool();
            campos[7].valor = rede.value(L("descricao"));
            tela()->abrirFormulario(tr("Editar rede: %1").arg(rede.value(L("nome")).toString()), campos,
                                    QStringLiteral("/app/rede_salvar.php"), QJsonObject{{"codigo", codigo}},
                                    opcoesDoFormulario());
        },
        tr("carregar a rede"));
}

void PaginaRedes::excluirRede()
{
    const int linha = tabelaRedes->currentRow();
    // No upper limit is needed here: item() returns null for a row outside the table, and the
    // check below catches it.
    QTableWidgetItem* item = linha >= 0 ? tabelaRedes->item(linha, ColNome) : nullptr;
    if (!item) {
        avisar(tr("Escolha uma rede na lista."));
        return;
    }
    // Name and code are copied out before the request, because a reload in the meantime deletes
    // the item they come from.
    const QString nome = item->text();
    const int codigo = item->data(PAPEL_CODIGO).toInt();
    // The first request deletes nothing. It brings aviso_objetos, the text shown in the
    // confirmation, and the deletion is sent from inside its callback after a yes.
    api()->buscarApp(
        QStringLiteral("/rede.php?codigo=%1").arg(codigo),
        [this, nome, codigo](const QJsonObject& r) {
            if (!tela()->confirmarExclusao(tr("Excluir a rede “%1”?").arg(nome), QString(),
                                           r.value(L("aviso_objetos")).toString()))
                return;
            api()->enviarApp(
                QStringLiteral("/rede_excluir.php"), QJsonObject{{"codigo", codigo}},
                [this](const QJsonObject&) {
                    avisar(tr("Rede excluída."));
                    // Announced and reloaded only in the success callback, so a refused deletion
                    // leaves the table as it was.
                    anunciarMudanca();
                    tela()->atualizar();
                },
                tr("excluir a rede"));
        },
        tr("conferir o que a exclusão da rede leva"), this);
}

void PaginaRedes::verNoMapa()
{
    // A 0 means codigoEscolhido has already shown its notice, so there is nothing more to say
    // here.
    if (const int codigo = codigoEscolhido())
        emit tela()->verNoMapa(codigo);
}

void PaginaRedes::abrirTopologiaRedes()
{
    if (api()->catalogos().tipos_enlace_rede.isEmpty()) {
        avisar(tr("Os tipos de enlace entre redes ainda não chegaram (abra o Mapa uma vez)."));
        return;
    }
    DialogoTopologiaRedes dialogo(api(), tela()->mapa, tema(), tela());
    // Connected before exec(), which does not return until the dialog closes; each change made in
    // it is announced while it is still open.
    connect(&dialogo, &DialogoTopologiaRedes::topologiaMudou, tela(), [this] { anunciarMudanca(); });
    dialogo.exec();
}

}
