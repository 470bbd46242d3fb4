/*
 * Shows the levels from estados down to salas as a tree, where items can be created, edited and
 * deleted. One request brings the form fields of each level into niveis and another brings the
 * whole tree; preencherArvore rebuilds the items from it and replaces the room list kept in
 * tela(). An item carries its type, code, parent code and name as data, and the actions work from
 * that data, not from the visible text. A change of selection runs aoMudarSelecaoDaArvore, which
 * sets the hint and the buttons. The forms open only once niveis has arrived.
 */
#include "cadastros/paginahierarquia.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cadastros/telacadastros.h"
#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"

namespace zarn {

namespace {

// These words are at once the type stored in the tree items, the key into niveis and the "tipo"
// sent to the server, so they have to change together.
const QString ESTADOS = QStringLiteral("estados");
const QString SALAS = QStringLiteral("salas");
const QString DESTINO_SALVAR = QStringLiteral("/app/hierarquia_salvar.php");

enum Coluna { NOME, DETALHE, CONTEUDO, CADASTRADO, COLUNAS };

QString texto(const QJsonObject& o, const char* chave)
{
    return lerTexto(o.value(QLatin1String(chave)));
}

int codigo(const QJsonObject& o)
{
    return lerInteiro(o.value(QStringLiteral("codigo")), 0);
}

QJsonArray filhos(const QJsonObject& o, const char* chave)
{
    return lerArray(o.value(QLatin1String(chave)));
}

// Um item da árvore com os papéis e as quatro colunas.
QTreeWidgetItem* novoItem(const QString& tipo, const QJsonObject& registro, int pai, const QString& detalhe,
                          const QString& conteudo)
{
    auto* item = new QTreeWidgetItem;
    const QString nome = texto(registro, "nome");
    item->setText(NOME, nome);
    item->setText(DETALHE, detalhe);
    item->setText(CONTEUDO, conteudo);
    item->setText(CADASTRADO, texto(registro, "cadastrado"));
    // The roles sit on column NOME alone. Asked of another column they give an invalid QVariant,
    // which reads as 0 or an empty string.
    item->setData(NOME, PaginaHierarquia::PAPEL_TIPO, tipo);
    item->setData(NOME, PaginaHierarquia::PAPEL_CODIGO, codigo(registro));
    item->setData(NOME, PaginaHierarquia::PAPEL_PAI, pai);
    item->setData(NOME, PaginaHierarquia::PAPEL_NOME, nome);
    return item;
}

}

PaginaHierarquia::PaginaHierarquia(TelaCadastros* tela) : PaginaCadastro(tela)
{
    QVBoxLayout* coluna = montarColuna();

    dicaHierarquia = new QLabel(this);
    dicaHierarquia->setWordWrap(true);
    dicaHierarquia->setTextFormat(Qt::PlainText);
    coluna->addWidget(dicaHierarquia);

    arvore = new QTreeWidget(this);
    arvore->setColumnCount(COLUNAS);
    arvore->setHeaderLabels({tr("Nome"), tr("Detalhe"), tr("Conteúdo"), tr("Cadastrado")});
    arvore->setAlternatingRowColors(false);
    arvore->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    arvore->header()->setStretchLastSection(false);
    arvore->setSortingEnabled(false);
    coluna->addWidget(arvore, 1);
    esperarPelaLista(arvore);
    connect(arvore, &QTreeWidget::itemSelectionChanged, this, &PaginaHierarquia::aoMudarSelecaoDaArvore);

    auto* botoes = new QHBoxLayout;
    botaoNovoNivel = new QPushButton(tr("Novo…"), this);
    botaoEditarNivel = new QPushButton(tr("Editar…"), this);
    botaoExcluirNivel = new QPushButton(tr("Excluir"), this);
    botaoAbrirPlanta = new QPushButton(tr("Abrir planta da sala…"), this);
    botaoLimparSelecao = new QPushButton(tr("Limpar seleção"), this);
    botaoLimparSelecao->setToolTip(tr("Volta a “nada selecionado”: aí o “Novo…” cria um estado."));
    for (QPushButton* b : {botaoNovoNivel, botaoEditarNivel, botaoExcluirNivel, botaoAbrirPlanta, botaoLimparSelecao})
        botoes->addWidget(b);
    botoes->addStretch();
    coluna->addLayout(botoes);
    for (QPushButton* b : {botaoEditarNivel, botaoExcluirNivel, botaoAbrirPlanta, botaoLimparSelecao})
        b->setEnabled(false);
    connect(botaoNovoNivel, &QPushButton::clicked, this, &PaginaHierarquia::novoNivel);
    connect(botaoEditarNivel, &QPushButton::clicked, this, &PaginaHierarquia::editarNivel);
    connect(botaoExcluirNivel, &QPushButton::clicked, this, &PaginaHierarquia::excluirNivel);
    connect(botaoAbrirPlanta, &QPushButton::clicked, this, &PaginaHierarquia::abrirPlanta);
    connect(botaoLimparSelecao, &QPushButton::clicked, this, &PaginaHierarquia::limparSelecao);

    // WidgetShortcut limits Esc to when the tree itself has the focus; elsewhere the key keeps its
    // usual effect.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), arvore, nullptr, nullptr, Qt::WidgetShortcut);
    connect(esc, &QShortcut::activated, this, &PaginaHierarquia::limparSelecao);

    // No selection signal has fired yet, so this call gives the hint its first text. It must come
    // after the buttons are created, because it touches them.
    aoMudarSelecaoDaArvore();
}

void PaginaHierarquia::atualizar()
{
    // The fields are asked for only while niveis is empty, so a load that failed is tried again on
    // the next call. The tree is reloaded each time, without waiting for them.
    if (niveis.isEmpty())
        carregarCamposHierarquia();
    carregarHierarquia();
}

QTreeWidgetItem* PaginaHierarquia::selecionado() const
{
    // Qt can keep a current item that is not selected, for instance after a Ctrl+click that
    // unmarks it. Excluir must not act on such an item.
    QTreeWidgetItem* item = arvore->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

QString PaginaHierarquia::tipoSelecionado() const
{
    const QTreeWidgetItem* item = selecionado();
    return item ? item->data(NOME, PAPEL_TIPO).toString() : QString();
}

void PaginaHierarquia::aoMudarSelecaoDaArvore()
{
    const QString tipo = tipoSelecionado();
    const QString filho = nivelFilho(tipo);
    if (tipo.isEmpty()) {
        dicaHierarquia->setText(tr("Nada selecionado: “Novo…” cria um estado. Selecione um item para editar, excluir "
                                   "ou criar dentro dele."));
    } else {
        const QString singular = niveis.value(tipo).singular;
        const QString nome = selecionado()->data(NOME, PAPEL_NOME).toString();
        if (!filho.isEmpty()) {
            // arg with several strings replaces the markers in one pass, so a name that itself
            // contains "%3" is shown as typed.
            dicaHierarquia->setText(tr("Selecionado: %1 “%2”. “Novo” cria %3 dentro dele.")
                                        .arg(singular, nome, niveis.value(filho).singular.toLower()));
        } else {
            dicaHierarquia->setText(tr("Selecionado: %1 “%2”. A sala é o último nível — não há o que criar dentro "
                                       "dela. Para criar um estado, use “Limpar seleção”.")
                                        .arg(singular, nome));
        }
    }
    const bool ehSala = tipo == SALAS;
    // An empty type leaves Novo enabled, since a state is created at the root. Editar and Excluir
    // need both a selection and the matching right, while the floor plan depends on the type
    // alone.
    botaoNovoNivel->setEnabled(pode(QStringLiteral("hierarquia"), QStringLiteral("criar")) && !ehSala);
    botaoNovoNivel->setToolTip(ehSala ? tr("A sala é o último nível: não há o que criar dentro dela.") : QString());
    botaoEditarNivel->setEnabled(!tipo.isEmpty() && pode(QStringLiteral("hierarquia"), QStringLiteral("editar")));
    botaoExcluirNivel->setEnabled(!tipo.isEmpty() && pode(QStringLiteral("hierarquia"), QStringLiteral("excluir")));
    botaoAbrirPlanta->setEnabled(ehSala);
    botaoLimparSelecao->setEnabled(!tipo.isEmpty());
}

void PaginaHierarquia::limparSelecao()
{
    // clearSelection leaves the current item in place, so that is dropped too; otherwise the arrow
    // keys would go on from it. The direct call below covers the case where nothing was selected
    // and no signal is emitted.
    arvore->clearSelection();
    arvore->setCurrentItem(nullptr);
    aoMudarSelecaoDaArvore();
}

void PaginaHierarquia::abrirPlanta()
{
    const QTreeWidgetItem* item = selecionado();
    if (!item || tipoSelecionado() != SALAS) {
        avisar(tr("Escolha uma SALA na árvore para abrir a planta."));
        return;
    }
    emit tela()->abrirPlantaPedida(item->data(NOME, PAPEL_CODIGO).toInt(), item->data(NOME, PAPEL_NOME).toString());
}

// The selection decides the type: nothing selected gives a state without a parent, and a selected
// item gives its child level with that item as parent. With cidade 12 selected, the form gets tipo
// "empresas" and pai 12 as fixed values.
void PaginaHierarquia::novoNivel()
{
    QString tipoNovo = ESTADOS;
    int codigoPai = 0;
    if (const QTreeWidgetItem* item = selecionado()) {
        const QString tipo = item->data(NOME, PAPEL_TIPO).toString();
        if (nivelFilho(tipo).isEmpty()) {
            avisar(tr("A sala é o último nível: não há o que criar dentro dela."));
            return;
        }
        tipoNovo = nivelFilho(tipo);
        codigoPai = item->data(NOME, PAPEL_CODIGO).toInt();
    }
    const NivelHierarquia nivel = niveis.value(tipoNovo);
    if (nivel.campos.isEmpty()) {
        avisar(tr("Os campos da hierarquia ainda não chegaram do servidor."));
        return;
    }
    QJsonObject fixos{{QStringLiteral("tipo"), tipoNovo}};
    if (codigoPai > 0)
        fixos.insert(QStringLiteral("pai"), codigoPai);
    tela()->abrirFormulario(tr("Novo: %1").arg(nivel.singular), nivel.campos, DESTINO_SALVAR, fixos);
}

// Works in two steps: it asks the server for the full record and opens the form from the answer,
// since the tree item holds only the codes and the few texts shown.
void PaginaHierarquia::editarNivel()
{
    const QTreeWidgetItem* item = selecionado();
    if (!item)
        return;
    const QString tipo = item->data(NOME, PAPEL_TIPO).toString();
    // Sem os campos do nível não há formulário: recusa como no "Novo…".
    if (niveis.value(tipo).campos.isEmpty()) {
        avisar(tr("Os campos da hierarquia ainda não chegaram do servidor."));
        return;
    }
    const int cod = item->data(NOME, PAPEL_CODIGO).toInt();
    const int codigoPai = item->data(NOME, PAPEL_PAI).toInt();
    api()->buscarApp(
        QStringLiteral("/hierarquia_item.php?tipo=%1&codigo=%2").arg(tipo).arg(cod),
        [this, tipo, cod, codigoPai](const QJsonObject& resposta) {
            const NivelHierarquia nivel = niveis.value(tipo);
            if (nivel.campos.isEmpty()) {
                avisar(tr("Os campos da hierarquia ainda não chegaram do servidor."));
                return;
            }
            const QJsonObject registro = lerObjeto(resposta.value(QStringLiteral("item")));
            // The values go into a copy of the fields; written into niveis itself, they would turn
            // up in the next Novo form of the same level.
            QList<CampoForm> campos = nivel.campos;
            for (CampoForm& c : campos)
                c.valor = registro.value(c.chave);
            QJsonObject fixos{{QStringLiteral("tipo"), tipo}, {QStringLiteral("codigo"), cod}};
            if (codigoPai > 0)
                fixos.insert(QStringLiteral("pai"), codigoPai);
            tela()->abrirFormulario(tr("Editar %1: %2").arg(nivel.singular, texto(registro, "nome")), campos,
                                    DESTINO_SALVAR, fixos);
        },
        tr("carregar o item da hierarquia"), this);
}

void PaginaHierarquia::excluirNivel()
{
    const QTreeWidgetItem* item = selecionado();
    if (!item)
        return;
    const QString tipo = item->data(NOME, PAPEL_TIPO).toString();
    const NivelHierarquia nivel = niveis.value(tipo);
    // The body is built before the question is asked, and nothing reads the item after it, so the
    // tree may be rebuilt meanwhile. For a state pai goes as 0, whereas the save forms leave it
    // out.
    const QJsonObject corpo{{QStringLiteral("tipo"), tipo},
                            {QStringLiteral("codigo"), item->data(NOME, PAPEL_CODIGO).toInt()},
                            {QStringLiteral("pai"), item->data(NOME, PAPEL_PAI).toInt()}};
    if (!tela()->confirmarExclusao(tr("Excluir este item?"), item->data(NOME, PAPEL_NOME).toString(), QString()))
        return;
    TelaCadastros* t = tela();
    api()->enviarApp(
        QStringLiteral("/hierarquia_excluir.php"), corpo,
        [t](const QJsonObject&) {
            emit t->aviso(tr("Excluído."));
            emit t->cadastroMudou();
            t->atualizar();
        },
        tr("excluir %1").arg(nivel.singular.toLower()), t);
}

void PaginaHierarquia::carregarCamposHierarquia()
{
    api()->buscarApp(
        QStringLiteral("/hierarquia_campos.php"),
        [this](const QJsonObject& resposta) {
            // The old levels are dropped only once an answer is here, so a failed request keeps
            // the previous fields. If two entries share a tipo, the later one replaces the
            // earlier.
            niveis.clear();
            for (const QJsonValue& v : lerArray(resposta.value(QStringLiteral("niveis")))) {
                const NivelHierarquia n = NivelHierarquia::deJson(lerObjeto(v));
                niveis.insert(n.tipo, n);
            }
        },
        tr("carregar os campos da hierarquia"), this);
}

// pronto runs after preencherArvore, so it can already read the new tree and tela()->salas. With
// mesmoComErro it is also wrapped as the error handler, for callers that must go on either way.
void PaginaHierarquia::carregarHierarquia(std::function<void()> pronto, bool mesmoComErro)
{
    ClienteApi::AoErro erro;
    if (mesmoComErro && pronto)
        erro = [pronto](const QString&) { pronto(); };
    api()->buscarApp(
        QStringLiteral("/hierarquia.php"),
        [this, pronto](const QJsonObject& resposta) {
            preencherArvore(resposta);
            if (pronto)
                pronto();
        },
        tr("carregar a hierarquia"), this, carga()->aoFalhar(tr("carregar a hierarquia"), erro));
}

// Walks the four nested arrays and passes each parent's code down to its children. The counts of
// the upper three levels are the sizes of the child arrays; a sala shows a number sent by the
// server.
void PaginaHierarquia::preencherArvore(const QJsonObject& resposta)
{
    carga()->pronto();
    // clear() deletes the old items, so a QTreeWidgetItem pointer obtained earlier is invalid from
    // here on.
    arvore->clear();
    TelaCadastros::Opcoes salas;
    QList<QTreeWidgetItem*> estados;
    for (const QJsonValue& ve : lerArray(resposta.value(QStringLiteral("estados")))) {
        const QJsonObject estado = lerObjeto(ve);
        const QJsonArray cidades = filhos(estado, "cidades");
        QTreeWidgetItem* itemEstado =
            novoItem(ESTADOS, estado, 0, texto(estado, "sigla"), tr("%1 cidade(s)").arg(cidades.size()));
        for (const QJsonValue& vc : cidades) {
            const QJsonObject cidade = lerObjeto(vc);
            const QJsonArray empresas = filhos(cidade, "empresas");
            QTreeWidgetItem* itemCidade = novoItem(QStringLiteral("cidades"), cidade, codigo(estado), QString(),
                                                   tr("%1 empresa(s)").arg(empresas.size()));
            itemEstado->addChild(itemCidade);
            for (const QJsonValue& vm : empresas) {
                const QJsonObject empresa = lerObjeto(vm);
                const QJsonArray salasDaEmpresa = filhos(empresa, "salas");
                QTreeWidgetItem* itemEmpresa =
                    novoItem(QStringLiteral("empresas"), empresa, codigo(cidade), texto(empresa, "endereco"),
                             tr("%1 sala(s)").arg(salasDaEmpresa.size()));
                itemCidade->addChild(itemEmpresa);
                for (const QJsonValue& vs : salasDaEmpresa) {
                    const QJsonObject sala = lerObjeto(vs);
                    const int dispositivos = lerInteiro(sala.value(QStringLiteral("dispositivos")), 0);
                    itemEmpresa->addChild(novoItem(SALAS, sala, codigo(empresa), QString(),
                                                   tr("%1 dispositivo(s)").arg(dispositivos)));
                    // Each room becomes a label and a value, such as "Campinas / Filial Norte /
                    // Sala 2" with "31"; the path tells apart rooms that have the same name.
                    salas.append({QStringLiteral("%1 / %2 / %3")
                                      .arg(texto(cidade, "nome"), texto(empresa, "nome"), texto(sala, "nome")),
                                  QString::number(codigo(sala))});
                }
            }
        }
        estados.append(itemEstado);
    }
    arvore->addTopLevelItems(estados);
    // Assigned in one go after the walk, so deleted rooms vanish from the list and no half-built
    // one is left there.
    tela()->salas = salas;
    arvore->expandAll();
    aoMudarSelecaoDaArvore();
}

}
