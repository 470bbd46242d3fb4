/*
 * Lists the cities in a table and creates, edits and deletes them through the server. Each load
 * runs from carregarCidades to preencher, which refills the table, the option lists shared on the
 * screen, the button rights and the filter. Editing and deleting start from the current row and
 * use it as an index into listaCidades, so table and list must be replaced together. Creating
 * reloads before the form opens, editing fetches the full item first, and deleting reloads once
 * the server has accepted it.
 */
#include "cadastros/paginacidades.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cadastros/barradefiltro.h"
#include "cadastros/formulariogenerico.h"
#include "ficha/itemnumerico.h"
#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"
#include "nucleo/temaatual.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

// COLUNAS stays last so that its value, 6, is the number of columns; a new column goes before it,
// with its header label in the same position.
enum Coluna { CIDADE, ESTADO, DESCRICAO, EMPRESAS, REDES, CADASTRADO, COLUNAS };

const QString DESTINO_SALVAR = QStringLiteral("/app/cidade_salvar.php");
// Used in two ways: preencher shows it for an empty description, and editarCidade compares
// "alterado" with it to leave the change out of the footer.
const QString SEM_ALTERACAO = QStringLiteral("—");

QString texto(const QJsonObject& o, const char* chave)
{
    return lerTexto(o.value(QLatin1String(chave)));
}

int inteiro(const QJsonObject& o, const char* chave)
{
    return lerInteiro(o.value(QLatin1String(chave)), 0);
}

// A célula de texto da linha: recarregar reaproveita a que já existe (apagar
// e recriar milhares de células é o grosso de uma carga); senão, uma nova.
QTableWidgetItem* celulaDeTexto(QTableWidget* t, int linha, int coluna, const QString& texto)
{
    // Only the text is replaced. Tooltip and PAPEL_CODIGO data from the earlier load stay on the
    // item until the caller overwrites them, which preencher does for the cells that carry them.
    if (QTableWidgetItem* item = t->item(linha, coluna)) {
        item->setText(texto);
        return item;
    }
    auto* item = new QTableWidgetItem(texto);
    t->setItem(linha, coluna, item);
    return item;
}

// Uma contagem: a célula que já mostra o mesmo número fica.
void celulaDeNumero(QTableWidget* t, int linha, int coluna, int n)
{
    // The cast gives null both for an empty cell and for an item of another class, and either case
    // gets a new ItemNumerico. The table owns its items, so setItem also disposes of the one it
    // replaces.
    const auto* atual = dynamic_cast<const ItemNumerico*>(t->item(linha, coluna));
    if (!atual || atual->valor != n)
        t->setItem(linha, coluna, new ItemNumerico(QString::number(n), n));
}

}

QList<CampoForm> camposCidade(const TelaCadastros::Opcoes& estados)
{
    // The order state, name, description is a contract with editarCidade, which fills campos[0],
    // campos[1] and campos[2] by position.
    CampoForm estado = CampoForm::escolha(QStringLiteral("estado"), PaginaCidades::tr("Estado"), estados, true);
    estado.textoNenhum = PaginaCidades::tr("(escolha o estado)");
    return {estado, CampoForm::texto(QStringLiteral("nome_cidade"), PaginaCidades::tr("Nome da cidade"), true, 80),
            CampoForm::longo(QStringLiteral("descricao"), PaginaCidades::tr("Descrição"), 500)};
}

PaginaCidades::PaginaCidades(TelaCadastros* tela) : PaginaCadastro(tela)
{
    QVBoxLayout* coluna = montarColuna();

    auto* explicacao = new QLabel(tr("Toda cidade pertence a um ESTADO; toda REDE pertence a uma cidade — sem cidade "
                                     "cadastrada, a tela de Redes recusa salvar."),
                                  this);
    explicacao->setWordWrap(true);
    coluna->addWidget(explicacao);

    alertaCidades = new QLabel(this);
    alertaCidades->setObjectName(QStringLiteral("alerta"));
    alertaCidades->setWordWrap(true);
    // Rich text is what makes the anchor written by preencher clickable; its "#" target is not
    // used, since any click just raises the screen's signal.
    alertaCidades->setTextFormat(Qt::RichText);
    alertaCidades->hide();
    connect(alertaCidades, &QLabel::linkActivated, tela, &TelaCadastros::abrirHierarquiaPedida);
    coluna->addWidget(alertaCidades);

    barraFiltroCidades =
        montarBarraDeFiltro(this, tr("Filtrar cidade, estado ou quem cadastrou…"), &filtroCidades, &contagemCidades);
    connect(filtroCidades, &QLineEdit::textChanged, this, &PaginaCidades::filtrar);
    coluna->addWidget(barraFiltroCidades);

    tabelaCidades = new QTableWidget(0, COLUNAS, this);
    tabelaCidades->setHorizontalHeaderLabels(
        {tr("Cidade"), tr("Estado"), tr("Descrição"), tr("Empresas"), tr("Redes"), tr("Cadastrado")});
    tabelaCidades->verticalHeader()->hide();
    tabelaCidades->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelaCidades->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelaCidades->setAlternatingRowColors(true);
    QHeaderView* cabecalho = tabelaCidades->horizontalHeader();
    cabecalho->setSectionResizeMode(QHeaderView::ResizeToContents);
    // City and description share the width left over, while the other columns follow their
    // contents; the last section must not stretch as well or it would take part of that space.
    cabecalho->setSectionResizeMode(CIDADE, QHeaderView::Stretch);
    cabecalho->setSectionResizeMode(DESCRICAO, QHeaderView::Stretch);
    cabecalho->setStretchLastSection(false);
    // A largura pelo conteúdo olha as linhas à vista e mais uma amostra: com
    // milhares de cidades, medir todas (o que a vista faz escondida) trava a aba.
    cabecalho->setResizeContentsPrecision(AMOSTRA_DA_LARGURA);
    // Sorting would move the rows but not listaCidades, and the current row would then index
    // another city.
    tabelaCidades->setSortingEnabled(false);
    // The cell position sent by the signal is dropped: the double click has already made that row
    // current, and editarCidade reads it from there.
    connect(tabelaCidades, &QTableWidget::cellDoubleClicked, this, &PaginaCidades::editarCidade);
    coluna->addWidget(tabelaCidades, 1);
    // Has to run before the first load, because carregarCidades and preencher both use carga(),
    // which is null until then.
    esperarPelaLista(tabelaCidades);

    auto* botoes = new QHBoxLayout;
    botaoNovaCidade = new QPushButton(tr("Nova cidade…"), this);
    botaoEditarCidade = new QPushButton(tr("Editar…"), this);
    botaoExcluirCidade = new QPushButton(tr("Excluir"), this);
    botaoEstados = new QPushButton(tr("Estados"), this);
    botaoEstados->setToolTip(tr("O estado se cadastra na Hierarquia (Estado > Cidade > Empresa > Sala)."));
    for (QPushButton* b : {botaoNovaCidade, botaoEditarCidade, botaoExcluirCidade, botaoEstados})
        botoes->addWidget(b);
    botoes->addStretch();
    coluna->addLayout(botoes);
    connect(botaoNovaCidade, &QPushButton::clicked, this, &PaginaCidades::novaCidade);
    connect(botaoEditarCidade, &QPushButton::clicked, this, &PaginaCidades::editarCidade);
    connect(botaoExcluirCidade, &QPushButton::clicked, this, &PaginaCidades::excluirCidade);
    connect(botaoEstados, &QPushButton::clicked, tela, &TelaCadastros::abrirHierarquiaPedida);
}

void PaginaCidades::atualizar()
{
    carregarCidades();
}

void PaginaCidades::carregarCidades(std::function<void()> pronto)
{
    api()->buscarApp(
        QStringLiteral("/cidades.php"),
        [this, pronto](const QJsonObject& resposta) {
            preencher(resposta);
            // Runs after preencher, so the callback sees the fresh option lists. The test is
            // needed because atualizar passes no callback, and calling an empty std::function
            // throws.
            if (pronto)
                pronto();
        },
        tr("carregar as cidades"), this, carga()->aoFalhar(tr("carregar as cidades")));
}

void PaginaCidades::preencher(const QJsonObject& resposta)
{
    carga()->pronto();
    listaCidades = lerArray(resposta.value(QStringLiteral("cidades")));
    TelaCadastros::Opcoes estados;
    for (const QJsonValue& v : lerArray(resposta.value(QStringLiteral("estados")))) {
        const QJsonObject e = lerObjeto(v);
        // Each option pairs a label with the code as text, such as "Bahia (BA)" with "5". Passing
        // both strings to one arg() call keeps a "%2" inside a name from being expanded.
        estados.append({QStringLiteral("%1 (%2)").arg(texto(e, "nome"), texto(e, "sigla")),
                        QString::number(inteiro(e, "codigo"))});
    }

    TelaCadastros::Opcoes cidades;
    cidades.reserve(listaCidades.size());
    // Uma relayout só no fim, e não uma por linha: as células entram com o
    // modelo calado e um só aviso de mudança cobre a tabela inteira.
    const int linhas = static_cast<int>(listaCidades.size());
    tabelaCidades->setUpdatesEnabled(false);
    // The row count changes before the model is silenced, because the view must hear of rows added
    // or removed to stay in step with it. Rows that remain keep their items, which celulaDeTexto
    // then reuses.
    tabelaCidades->setRowCount(linhas);
    QAbstractItemModel* modelo = tabelaCidades->model();
    // blockSignals returns the previous state, and that is what gets restored after the loop
    // instead of a plain false.
    const bool calado = modelo->blockSignals(true);
    for (int i = 0; i < linhas; ++i) {
        const QJsonObject c = lerObjeto(listaCidades.at(i));
        const QString nome = texto(c, "nome");
        const QString sigla = texto(c, "sigla");
        const int codigo = inteiro(c, "codigo");
        cidades.append({QStringLiteral("%1 / %2").arg(nome, sigla), QString::number(codigo)});

        // The code travels with the cell so that excluirCidade can check that the row still
        // matches the stored list.
        celulaDeTexto(tabelaCidades, i, CIDADE, nome)->setData(PAPEL_CODIGO, codigo);
        celulaDeTexto(tabelaCidades, i, ESTADO, QStringLiteral("%1 (%2)").arg(texto(c, "estado"), sigla));
        const QString descricao = texto(c, "descricao");
        // A description of 75 characters shows its first 60 and an ellipsis, one of exactly 60 is
        // shown whole, and an empty one becomes a dash. The tooltip is built from the full text.
        celulaDeTexto(tabelaCidades, i, DESCRICAO,
                      descricao.isEmpty()                       ? SEM_ALTERACAO
                      : descricao.size() > LIMITE_DESCRICAO ? descricao.left(LIMITE_DESCRICAO) + QStringLiteral("…")
                                                                : descricao)
            ->setToolTip(dicaLiteral(descricao));
        celulaDeNumero(tabelaCidades, i, EMPRESAS, inteiro(c, "empresas"));
        celulaDeNumero(tabelaCidades, i, REDES, inteiro(c, "redes"));
        celulaDeTexto(tabelaCidades, i, CADASTRADO, texto(c, "cadastrado"));
    }
    modelo->blockSignals(calado);
    // Makes up for the signals held back in the loop; without it the view would not learn of the
    // new texts. With no rows the last index would be row -1, hence the test.
    if (linhas > 0)
        emit modelo->dataChanged(modelo->index(0, 0), modelo->index(linhas - 1, COLUNAS - 1));
    tabelaCidades->setUpdatesEnabled(true);
    // The lists are built apart and assigned whole, so repeated loads replace the options and do
    // not pile them up.
    tela()->estados = estados;
    tela()->cidades = cidades;

    const QJsonObject direitos = lerObjeto(resposta.value(QStringLiteral("pode")));
    // The rights fall back to false, so a reply without "pode" leaves the three buttons disabled.
    // This one is also stored, because a double click reaches editarCidade without passing through
    // the button.
    podeEditarCidades = lerFlag(direitos.value(QStringLiteral("editar")), false);
    const bool semEstados = estados.isEmpty();
    // Creating needs both the right and at least one state, since the form requires a state; with
    // none, the tooltip tells the user what to do first.
    botaoNovaCidade->setEnabled(lerFlag(direitos.value(QStringLiteral("criar")), false) && !semEstados);
    botaoNovaCidade->setToolTip(semEstados ? tr("Cadastre um estado antes, na Hierarquia.") : QString());
    botaoEditarCidade->setEnabled(podeEditarCidades);
    botaoExcluirCidade->setEnabled(lerFlag(direitos.value(QStringLiteral("excluir")), false));

    TemaAtual::escrever(alertaCidades,
                        tr("Nenhum estado cadastrado ainda. Cadastre o estado primeiro em <a href=\"#\" "
                           "style=\"color:%1\">Estados</a>.")
                            .arg(TemaAtual::corNoTexto(PapelCor::Erro)),
                        tema());
    alertaCidades->setVisible(semEstados);
    // The rows now hold other cities, so the typed filter has to be applied again to hide the
    // right ones and refresh the count.
    filtrar();
}

void PaginaCidades::filtrar()
{
    aplicarFiltroDaLista(tabelaCidades, filtroCidades, contagemCidades, barraFiltroCidades);
}

void PaginaCidades::novaCidade()
{
    carregarCidades([this] {
        // The button was enabled by an earlier load and the states may have gone since, so the
        // fresh list is tested again before the form opens.
        if (tela()->estados.isEmpty()) {
            avisar(tr("Nenhum estado cadastrado. Cadastre o estado na aba Hierarquia."));
            return;
        }
        tela()->abrirFormulario(tr("Nova cidade"), camposCidade(tela()->estados), DESTINO_SALVAR);
    });
}

int PaginaCidades::linhaEscolhida()
{
    const int linha = tabelaCidades->currentRow();
    // currentRow is -1 when nothing is selected; the upper bound protects the callers, which use
    // the result directly as an index into listaCidades.
    if (linha < 0 || linha >= listaCidades.size()) {
        avisar(tr("Escolha uma cidade na lista."));
        return -1;
    }
    return linha;
}

void PaginaCidades::editarCidade()
{
    const int linha = linhaEscolhida();
    if (linha < 0)
        return;
    // Still needed with the button disabled, because a double click on the table also lands here.
    if (!podeEditarCidades) {
        avisar(tr("Seu perfil só vê as cidades — não as edita."));
        return;
    }
    const QJsonObject c = lerObjeto(listaCidades.at(linha));
    // These values are taken out before the request and captured by copy, as the list may be
    // refilled while the reply is on its way.
    const int codigo = inteiro(c, "codigo");
    const QString cadastrado = texto(c, "cadastrado");
    const QString alterado = texto(c, "alterado");
    api()->buscarApp(
        QStringLiteral("/hierarquia_item.php?tipo=cidades&codigo=%1").arg(codigo),
        [this, codigo, cadastrado, alterado](const QJsonObject& resposta) {
            const QJsonObject item = lerObjeto(resposta.value(QStringLiteral("item")));
            QList<CampoForm> campos = camposCidade(tela()->estados);
            // The parent state comes from the top level of the reply, not from "item". It is
            // turned into text because preencher stores the option values as text: code 5 has to
            // match "5".
            campos[0].valor = QString::number(lerInteiro(resposta.value(QStringLiteral("pai")), 0));
            campos[1].valor = item.value(QStringLiteral("nome"));
            campos[2].valor = item.value(QStringLiteral("descricao"));

            QString rodape;
            if (!cadastrado.isEmpty())
                rodape = tr("Cadastrado por %1.").arg(cadastrado);
            // A dash means the city was never changed, so only the registration part is shown.
            // When both parts exist, a space joins them.
            if (!alterado.isEmpty() && alterado != SEM_ALTERACAO) {
                if (!rodape.isEmpty())
                    rodape += QLatin1Char(' ');
                rodape += tr("Última alteração: %1.").arg(alterado);
            }
            TelaCadastros::OpcoesFormulario opcoes;
            opcoes.aoMontar = [rodape](FormularioGenerico* f) { f->definirRodape(rodape); };
            // Creating and editing post to the same path; the extra "codigo" is what names the
            // existing city here, and novaCidade sends none.
            tela()->abrirFormulario(tr("Editar cidade: %1").arg(texto(item, "nome")), campos, DESTINO_SALVAR,
                                    QJsonObject{{QStringLiteral("codigo"), codigo}}, opcoes);
        },
        tr("carregar a cidade"), this);
}

void PaginaCidades::excluirCidade()
{
    const int linha = linhaEscolhida();
    if (linha < 0)
        return;
    const QJsonObject c = lerObjeto(listaCidades.at(linha));
    const QString nome = texto(c, "nome");
    const int codigo = inteiro(c, "codigo");
    // A linha tem de ser a mesma cidade da lista guardada.
    const QTableWidgetItem* celula = tabelaCidades->item(linha, CIDADE);
    // Compares the code kept in the cell with the one from the list and stops before the question
    // is asked, so the name being confirmed and the code being sent belong to the row the user
    // sees.
    if (!celula || celula->data(PAPEL_CODIGO).toInt() != codigo) {
        avisar(tr("A lista mudou de lugar. Recarregue a aba antes de excluir."));
        return;
    }
    if (!tela()->confirmarExclusao(tr("Excluir esta cidade?"), nome, QString()))
        return;
    api()->enviarApp(
        QStringLiteral("/cidade_excluir.php"), QJsonObject{{QStringLiteral("codigo"), codigo}},
        [this](const QJsonObject&) {
            // No row is removed locally: the city leaves the table through the reload, which also
            // renews the screen's options and the rights.
            avisar(tr("Cidade excluída."));
            anunciarMudanca();
            carregarCidades();
        },
        tr("excluir a cidade"), this);
}

}
