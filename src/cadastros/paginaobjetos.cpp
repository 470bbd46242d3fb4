/*
 * Lists the static objects of the map in a table and opens the forms that create and edit them.
 * One answer from the server brings the rows, the shapes offered in the forms, the rights that
 * enable the buttons and the data behind the alert. Row actions get the current row from
 * linhaEscolhida and read the element of listaObjetos at that index, so table and list must keep
 * the same order. Editing asks the server again before the form opens, deleting checks that row
 * and list still agree, and novoObjetoEm opens a shorter form without using the table.
 */
#include "cadastros/paginaobjetos.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cadastros/barradefiltro.h"
#include "cadastros/camposobjeto.h"
#include "cadastros/formulariodispositivo.h"
#include "cadastros/listasdecadastro.h"
#include "cadastros/paginaredes.h"
#include "cadastros/formulariogenerico.h"
#include "ficha/itemnumerico.h"
#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"
#include "nucleo/temaatual.h"

namespace zarn {

namespace {

using L = QLatin1String;

const QString TRACO = QStringLiteral("\u2014");

// Inteiro de um tamanho ou posição: null e ausente não contam; um número com
// fração ou fora da faixa de int conta como 0.
bool inteiroPresente(const QJsonValue& v, int& saida)
{
    // Null, absent and text values return before saida is written, so a default the caller put
    // there survives.
    if (!v.isDouble())
        return false;
    saida = lerInteiro(v, 0);
    return true;
}

}

PaginaObjetos::PaginaObjetos(TelaCadastros* tela) : PaginaCadastro(tela)
{
    QVBoxLayout* coluna = montarColuna();
    alertaObjetos = new QLabel(this);
    alertaObjetos->setObjectName(QStringLiteral("alerta"));
    alertaObjetos->setWordWrap(true);
    alertaObjetos->setTextFormat(Qt::RichText);
    alertaObjetos->hide();
    coluna->addWidget(alertaObjetos);
    // The link's target is only "#", so the click is handled here. The -1 asks for the group
    // without a network, the same value verNoMapa sends for an object that has none.
    connect(alertaObjetos, &QLabel::linkActivated, this, [this] { emit this->tela()->verNoMapa(-1); });

    barraFiltroObjetos =
        montarBarraDeFiltro(this, tr("Filtrar objeto, rede, ícone…"), &filtroObjetos, &contagemObjetos);
    coluna->addWidget(barraFiltroObjetos);
    connect(filtroObjetos, &QLineEdit::textChanged, this, &PaginaObjetos::filtrar);

    tabelaObjetos = new QTableWidget(0, NUM_COLUNAS, this);
    tabelaObjetos->setHorizontalHeaderLabels({tr("Nome"), tr("Exibir nome"), tr("Forma"), tr("Rede"), tr("Ícone"),
                                              tr("Tamanho"), tr("Posição"), tr("Enlaces"), tr("Cadastrado")});
    tabelaObjetos->verticalHeader()->hide();
    tabelaObjetos->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelaObjetos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelaObjetos->setAlternatingRowColors(true);
    QHeaderView* h = tabelaObjetos->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int c : {ColNome, ColIcone, ColCadastrado})
        h->setSectionResizeMode(c, QHeaderView::Stretch);
    h->setStretchLastSection(false);
    // Sorting would move the rows while listaObjetos stays as it came, and a row number would then
    // pick the wrong object.
    tabelaObjetos->setSortingEnabled(false);
    coluna->addWidget(tabelaObjetos, 1);
    esperarPelaLista(tabelaObjetos);
    connect(tabelaObjetos, &QTableWidget::cellDoubleClicked, this, [this] { editarObjeto(); });

    auto* linha = new QHBoxLayout;
    botaoNovoObjeto = new QPushButton(tr("Novo objeto…"), this);
    botaoEditarObjeto = new QPushButton(tr("Editar…"), this);
    botaoExcluirObjeto = new QPushButton(tr("Excluir"), this);
    botaoObjetoNoMapa = new QPushButton(tr("Ver no mapa"), this);
    botaoObjetoNoMapa->setToolTip(tr("Abre o mapa na rede deste objeto."));
    for (QPushButton* b : {botaoNovoObjeto, botaoEditarObjeto, botaoExcluirObjeto, botaoObjetoNoMapa})
        linha->addWidget(b);
    linha->addStretch();
    coluna->addLayout(linha);
    connect(botaoNovoObjeto, &QPushButton::clicked, this, &PaginaObjetos::novoObjeto);
    connect(botaoEditarObjeto, &QPushButton::clicked, this, &PaginaObjetos::editarObjeto);
    connect(botaoExcluirObjeto, &QPushButton::clicked, this, &PaginaObjetos::excluirObjeto);
    connect(botaoObjetoNoMapa, &QPushButton::clicked, this, &PaginaObjetos::verNoMapa);
}

void PaginaObjetos::atualizar()
{
    // As duas cargas vão juntas: a lista não espera as redes.
    if (tela()->redes.isEmpty())
        tela()->carregarRedes({}, false);
    carregarObjetos();
}

void PaginaObjetos::carregarObjetos()
{
    api()->buscarApp(
        QStringLiteral("/objetos.php"), [this](const QJsonObject& r) { preencher(r); }, tr("carregar os objetos"),
        nullptr, carga()->aoFalhar(tr("carregar os objetos")));
}

void PaginaObjetos::filtrar()
{
    aplicarFiltroDaLista(tabelaObjetos, filtroObjetos, contagemObjetos, barraFiltroObjetos);
}

void PaginaObjetos::preencher(const QJsonObject& r)
{
    carga()->pronto();
    listaObjetos = r.value(L("objetos")).toArray();
    // If the answer has no "formas", this stays empty and formas() falls back to the catalogue.
    tela()->formasObjeto.clear();
    for (const auto& v : r.value(L("formas")).toArray()) {
        const QJsonObject f = v.toObject();
        tela()->formasObjeto.append({f.value(L("rotulo")).toString(), f.value(L("valor")).toString()});
    }
    const QString sim = tr("Sim");
    const QString nao = tr("Não");
    // The old rows go before the new ones are added, so row and list index match again from 0.
    tabelaObjetos->setRowCount(0);
    int semRede = 0;
    for (const auto& v : std::as_const(listaObjetos)) {
        const QJsonObject o = v.toObject();
        const int linha = tabelaObjetos->rowCount();
        tabelaObjetos->insertRow(linha);
        auto* nome = new QTableWidgetItem(o.value(L("nome")).toString());
        // The code is kept on the name cell so that excluirObjeto can check the row against
        // listaObjetos.
        nome->setData(PAPEL_CODIGO, o.value(L("codigo")).toInt());
        tabelaObjetos->setItem(linha, ColNome, nome);
        tabelaObjetos->setItem(linha, ColExibirNome,
                               new QTableWidgetItem(o.value(L("exibir_nome")).toBool() ? sim : nao));
        tabelaObjetos->setItem(linha, ColForma, new QTableWidgetItem(o.value(L("forma_rotulo")).toString()));
        const QString rede = o.value(L("rede")).toString();
        tabelaObjetos->setItem(linha, ColRede, new QTableWidgetItem(rede.isEmpty() ? tr("Sem rede") : rede));
        QString icone = o.value(L("imagem_rotulo")).toString();
        if (icone.isEmpty())
            icone = TRACO;
        else if (o.value(L("so_imagem")).toBool())
            icone += tr(" (só a imagem)");
        tabelaObjetos->setItem(linha, ColIcone, new QTableWidgetItem(icone));
        // The size starts from the shape's default and each side is replaced only if sent: with
        // larg 120 and no alt, the cell shows 120 by the default height.
        const QSize padrao = tamanhoPadraoDaForma(o.value(L("forma")).toString());
        int larg = padrao.width(), alt = padrao.height();
        inteiroPresente(o.value(L("larg")), larg);
        inteiroPresente(o.value(L("alt")), alt);
        tabelaObjetos->setItem(linha, ColTamanho,
                               new QTableWidgetItem(QStringLiteral("%1×%2").arg(larg).arg(alt)));
        int x = 0, y = 0;
        // Both coordinates are needed: with x sent and y null, the cell says the position is
        // automatic. A sent 0, 0 is a real position.
        const bool temPosicao = inteiroPresente(o.value(L("x")), x) && inteiroPresente(o.value(L("y")), y);
        tabelaObjetos->setItem(linha, ColPosicao,
                               new QTableWidgetItem(temPosicao ? QStringLiteral("%1, %2").arg(x).arg(y)
                                                               : tr("automática")));
        const int enlaces = o.value(L("enlaces")).toInt();
        tabelaObjetos->setItem(linha, ColEnlaces, new ItemNumerico(QString::number(enlaces), enlaces));
        tabelaObjetos->setItem(linha, ColCadastrado, new QTableWidgetItem(textoDaCelula(o.value(L("cadastrado")))));
        // Adds 1 when the code is absent, 0 or negative. The count goes by rede_codigo, while the
        // Rede cell goes by the network's name.
        semRede += o.value(L("rede_codigo")).toInt() < 1;
    }

    // A right missing from the answer reads as false, so its button goes off. The edit right is
    // also kept in a member because a double click reaches editarObjeto without the button.
    const QJsonObject direitos = r.value(L("pode")).toObject();
    podeEditarObjetos = direitos.value(L("editar")).toBool();
    botaoNovoObjeto->setEnabled(direitos.value(L("criar")).toBool());
    botaoEditarObjeto->setEnabled(podeEditarObjetos);
    botaoExcluirObjeto->setEnabled(direitos.value(L("excluir")).toBool());

    // The label shows rich text, so the sentence is escaped, and this happens before the link is
    // added; escaping the finished text would show the tags as plain characters.
    QString texto = tr("%1 objeto(s) sem rede: eles não aparecem junto dos dispositivos, e sim no grupo “Sem rede” — "
                       "uma vista separada do mapa.")
                        .arg(semRede)
                        .toHtmlEscaped();
    if (pode(QStringLiteral("mapa"), QStringLiteral("ver")))
        texto += QStringLiteral(" <a href=\"#\" style=\"color:%1\">%2</a>.")
                     .arg(TemaAtual::corNoTexto(PapelCor::Erro), tr("Abrir o mapa nesse grupo").toHtmlEscaped());
    if (podeEditarObjetos)
        texto += QLatin1Char(' ') + tr("Para trazê-los para o seu mapa, use Editar e escolha a rede.").toHtmlEscaped();
    TemaAtual::escrever(alertaObjetos, texto, tema());
    alertaObjetos->setVisible(semRede != 0);
    // The new rows start out visible, so a filter typed earlier has to be applied again.
    filtrar();
}

TelaCadastros::Opcoes PaginaObjetos::formas() const
{
    return tela()->formasObjeto.isEmpty() ? api()->catalogos().formas_objeto : tela()->formasObjeto;
}

int PaginaObjetos::linhaEscolhida()
{
    // currentRow is -1 when no cell is current. The upper bound stops an index past the end of
    // listaObjetos.
    const int linha = tabelaObjetos->currentRow();
    if (linha < 0 || linha >= listaObjetos.size()) {
        avisar(tr("Escolha um objeto na lista."));
        return -1;
    }
    return linha;
}

void PaginaObjetos::verNoMapa()
{
    const int linha = linhaEscolhida();
    if (linha < 0)
        return;
    const int rede = listaObjetos.at(linha).toObject().value(L("rede_codigo")).toInt();
    emit tela()->verNoMapa(rede > 0 ? rede : -1);
}

void PaginaObjetos::novoObjeto()
{
    QList<CampoForm> campos = camposObjeto(formas(), tela()->redes, api()->catalogos(), QStringLiteral("RETANGULO"));
    // The positions 1, 2 and 10 follow the order in which camposObjeto returns its fields; moving
    // a field there means changing them here.
    campos[1].valor = true;
    campos[10].valor = 100;
    // A single network is chosen beforehand; with none or several the field stays as camposObjeto
    // made it.
    if (tela()->redes.size() == 1)
        campos[2].valor = tela()->redes.constFirst().second;
    tela()->abrirFormulario(tr("Novo objeto do mapa"), campos, QStringLiteral("objeto"));
}

void PaginaObjetos::editarObjeto()
{
    const int linha = linhaEscolhida();
    if (linha < 0)
        return;
    if (!podeEditarObjetos) {
        avisar(tr("Seu perfil só vê os objetos — não os edita."));
        return;
    }
    const int codigo = listaObjetos.at(linha).toObject().value(L("codigo")).toInt();
    // The object is fetched afresh, so the form starts from what the server holds now and not from
    // the row loaded earlier. The code is captured rather than the row number, since the table may
    // be refilled before the answer comes.
    api()->buscarApp(
        QStringLiteral("/objetos.php"),
        [this, codigo](const QJsonObject& r) {
            QJsonObject objeto;
            bool achou = false;
            for (const auto& v : r.value(L("objetos")).toArray()) {
                if (v.toObject().value(L("codigo")).toInt() == codigo) {
                    objeto = v.toObject();
                    achou = true;
                    break;
                }
            }
            if (!achou) {
                avisar(tr("Este objeto não existe mais — recarregue a lista."));
                return;
            }
            // The object's own shape goes into building the fields, and its values are filled in
            // afterwards. The codigo passed with the form, absent in novoObjeto, tells which
            // object is being saved.
            QList<CampoForm> campos =
                camposObjeto(formas(), tela()->redes, api()->catalogos(), objeto.value(L("forma")).toString());
            preencherCamposObjeto(campos, objeto);
            tela()->abrirFormulario(tr("Editar objeto: %1").arg(objeto.value(L("nome")).toString()), campos,
                                    QStringLiteral("objeto"), QJsonObject{{"codigo", codigo}});
        },
        tr("carregar o objeto"), this);
}

void PaginaObjetos::excluirObjeto()
{
    const int linha = linhaEscolhida();
    if (linha < 0)
        return;
    const QJsonObject o = listaObjetos.at(linha).toObject();
    const QString nome = o.value(L("nome")).toString();
    const int enlaces = o.value(L("enlaces")).toInt();
    const int codigo = o.value(L("codigo")).toInt();
    // Compares the code stored in the row with the one in the list. If row 3 shows object 41 while
    // element 3 is object 57, the deletion stops, because the user would be looking at a different
    // object.
    QTableWidgetItem* celula = tabelaObjetos->item(linha, ColNome);
    if (!celula || celula->data(PAPEL_CODIGO).toInt() != codigo) {
        avisar(tr("A lista mudou de lugar. Recarregue a aba antes de excluir."));
        return;
    }
    // The count goes in as tr's third argument so that %n gets the number and its plural form;
    // with 0 links there is no detail.
    const QString detalhe = enlaces >= 1 ? tr("Este objeto tem %n enlace(s) ligado(s).", nullptr, enlaces) : QString();
    if (!tela()->confirmarExclusao(tr("Excluir este objeto? Os enlaces ligados a ele também saem."), nome, detalhe))
        return;
    api()->enviarApp(
        QStringLiteral("/objeto_excluir.php"), QJsonObject{{"codigo", codigo}},
        [this](const QJsonObject&) {
            avisar(tr("Objeto excluído."));
            anunciarMudanca();
            tela()->atualizar();
        },
        tr("excluir o objeto"));
}

void PaginaObjetos::novoObjetoEm(int x, int y, int rede)
{
    // The callback may run after this page is destroyed; the QPointer is null by then and no form
    // is opened.
    QPointer<PaginaObjetos> eu(this);
    comListasDeCadastro(tela(), [eu, x, y, rede] {
        if (!eu)
            return;
        TelaCadastros::OpcoesFormulario o;
        o.aoMontar = [](FormularioGenerico* f) {
            f->definirSubtitulo(tr("Objeto estático — organiza o mapa e liga links (não monitora)."));
            f->definirTextoConfirmar(tr("Adicionar"), tr("Criando…"));
            f->caberSemRolagem();
            // A returned text is the error message and an empty one means there is none. Trimming
            // makes a name of spaces alone count as missing.
            f->definirChecagemExtra([](const QJsonObject& v) {
                return v.value(L("nome")).toString().trimmed().isEmpty() ? tr("Informe o nome do objeto.")
                                                                          : QString();
            });
        };
        // The point and the network are not given to the field list; they enter the body through
        // this hook, captured by value because novoObjetoEm may have returned by then.
        o.ajustarCorpo = [x, y, rede](QJsonObject& corpo) { ajustarCorpoObjetoRapido(corpo, x, y, rede); };
        o.mensagemDeSucesso = [](const QJsonObject& corpo) {
            return tr("Objeto “%1” adicionado ao mapa.").arg(corpo.value(L("nome")).toString().trimmed());
        };
        eu->tela()->abrirFormulario(tr("Novo objeto"), camposObjetoRapido(eu->formas(), eu->api()->catalogos()),
                                    QStringLiteral("objeto"), {}, o);
    });
}

}
