/*
 * Draws a permission matrix sent by the server, for reading only. The constructor builds the fixed
 * frame: an origin label, a note and a scroll area holding an empty vertical layout.
 * carregarMatriz requests the data and desenhar rebuilds that layout from the reply: an optional
 * warning, one block per profile and a final stretch. The names of actions and resources serve
 * both as headings and as keys into each profile's permissions, so columns, rows and lookups stay
 * in step.
 */
#include "administracao/paginapermissoes.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"
#include "nucleo/temaatual.h"

namespace zarn {

namespace {

constexpr int MARGEM = 14;
// Two different glyphs, so that a granted and a denied action can be told apart without relying on
// the cell's colour.
const QString MARCA_SIM = QStringLiteral("\u2713");
const QString MARCA_NAO = QStringLiteral("\u2014");

// Uma tabela por perfil, até isto: 10.000 perfis eram 10.000 tabelas.
constexpr int MAX_PERFIS = 50;

// Os nomes de uma lista, cada um uma vez: uma ação ou um recurso repetido é a
// mesma coluna ou linha (10.000 "ver" davam 10.000 colunas e travavam a
// tela), e um nome vazio ou que não é texto não é nenhuma.
QStringList textos(const QJsonValue& v)
{
    // The list keeps the order of first appearance, while the set only answers whether a name was
    // already taken. For example "ver", "", "editar", "ver" gives "ver", "editar".
    QStringList r;
    QSet<QString> vistos;
    for (const QJsonValue& e : lerArray(v)) {
        const QString t = lerTexto(e);
        if (!t.isEmpty() && !vistos.contains(t)) {
            vistos.insert(t);
            r << t;
        }
    }
    return r;
}

}

PaginaPermissoes::PaginaPermissoes(ClienteApi* api, QWidget* parent)
    : PaginaAdministracao(api, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(MARGEM, MARGEM, MARGEM, MARGEM);

    // Left without text here: desenhar writes it once the reply tells where the matrix came from.
    m_rotuloOrigemMatriz = new QLabel(this);
    m_rotuloOrigemMatriz->setObjectName(QStringLiteral("rotuloOrigemMatriz"));
    m_rotuloOrigemMatriz->setWordWrap(true);
    layout->addWidget(m_rotuloOrigemMatriz);

    auto* nota = new QLabel(
        tr("O recurso <b>mapa</b> é o <i>desenho</i> (posição dos nós, objetos, enlaces e aparência); "
           "<b>dispositivos</b> é o cadastro e a operação do ativo. Por isso o operador enxerga o mapa "
           "sem poder alterá-lo. Trocar a própria senha e o tema não passam por esta matriz: exigem "
           "apenas estar logado."),
        this);
    nota->setObjectName(QStringLiteral("suave"));
    nota->setWordWrap(true);
    nota->setTextFormat(Qt::RichText);
    layout->addWidget(nota);

    // A matriz rola só na vertical: as tabelas acompanham a largura da página.
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_conteudoMatriz = new QWidget(rolagem);
    m_conteudoMatriz->setObjectName(QStringLiteral("conteudoMatriz"));
    // Built with the widget as parent, the layout installs itself there. desenhar takes it back
    // with layout() and casts it to QVBoxLayout, so another kind of layout here would break that
    // cast.
    new QVBoxLayout(m_conteudoMatriz);
    rolagem->setWidget(m_conteudoMatriz);
    layout->addWidget(rolagem, 1);
    m_carga = AvisoDeCarga::esperando(rolagem);
}

void PaginaPermissoes::carregarMatriz()
{
    // Nothing is cleared at this point: the old blocks are removed by desenhar, when a reply has
    // arrived.
    m_api->buscarApp(QStringLiteral("/permissoes.php"), [this](const QJsonObject& r) { desenhar(r); },
                     tr("carregar a matriz de permissões"), this,
                     m_carga->aoFalhar(tr("carregar a matriz de permissões")));
}

void PaginaPermissoes::desenhar(const QJsonObject& resposta)
{
    m_carga->pronto();
    // Just the exact text "tabela" selects the first message; any other value, or no value, is
    // shown as coming from the server's code.
    if (lerTexto(resposta.value(QStringLiteral("origem"))) == QLatin1String("tabela"))
        m_rotuloOrigemMatriz->setText(
            tr("Vindo da tabela PERMISSAO_PERFIL no banco — é ela que manda, e é a que este programa lê. "
               "O código do servidor guarda o padrão de fábrica, usado só se a tabela ficar vazia."));
    else
        m_rotuloOrigemMatriz->setText(
            tr("Vindo do CÓDIGO do servidor: a tabela PERMISSAO_PERFIL não existe ou está vazia "
               "(aplique a migração 21)."));

    auto* layout = static_cast<QVBoxLayout*>(m_conteudoMatriz->layout());
    // takeAt hands over the layout item, so it is deleted here, but the widget is a separate child
    // of m_conteudoMatriz and needs its own removal. deleteLater waits for the event loop, hence
    // the hide() first: without it the old blocks would show among the new ones until then.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }

    const QStringList semLinha = textos(resposta.value(QStringLiteral("sem_linha")));
    if (!semLinha.isEmpty()) {
        auto* alerta = new QLabel(
            tr("ATENÇÃO: %1 — este(s) recurso(s) existe(m) no sistema mas não têm nenhuma linha em "
               "PERMISSAO_PERFIL. Como a tabela é a fonte da verdade, NINGUÉM tem acesso a eles (nem o "
               "administrador). Insira as linhas na tabela ou rode de novo a migração 21, que repõe o "
               "padrão de fábrica.")
                .arg(semLinha.join(QStringLiteral(", "))),
            m_conteudoMatriz);
        alerta->setWordWrap(true);
        // The names come from the reply, so any markup in them is shown as typed and not
        // interpreted.
        alerta->setTextFormat(Qt::PlainText);
        TemaAtual::estilizar(alerta, m_tema, [](const Tema& t) { return estiloResultado(t.erro); });
        layout->addWidget(alerta);
    }

    const QStringList acoes = textos(resposta.value(QStringLiteral("acoes")));
    const QStringList recursos = textos(resposta.value(QStringLiteral("recursos")));
    int deFora = 0;
    for (const QJsonObject& perfil : lerObjetos(resposta.value(QStringLiteral("perfis")), MAX_PERFIS, &deFora)) {
        auto* titulo = new QLabel(lerTexto(perfil.value(QStringLiteral("perfil"))), m_conteudoMatriz);
        titulo->setTextFormat(Qt::PlainText);
        QFont f = titulo->font();
        f.setWeight(QFont::Bold);
        titulo->setFont(f);
        layout->addWidget(titulo);

        auto* resumo = new QLabel(lerTexto(perfil.value(QStringLiteral("resumo"))), m_conteudoMatriz);
        resumo->setTextFormat(Qt::PlainText);
        resumo->setObjectName(QStringLiteral("suave"));
        resumo->setWordWrap(true);
        layout->addWidget(resumo);

        // Column 0 holds the resource name, so action j sits in column j + 1. With 4 actions there
        // are 5 columns, and the third action (j = 2) goes to column 3.
        auto* tabela = new QTableWidget(int(recursos.size()), int(acoes.size()) + 1, m_conteudoMatriz);
        tabela->setHorizontalHeaderLabels(QStringList{tr("Recurso")} + acoes);
        tabela->verticalHeader()->hide();
        tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tabela->setSelectionMode(QAbstractItemView::NoSelection);
        tabela->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tabela->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const QJsonObject permissoes = lerObjeto(perfil.value(QStringLiteral("permissoes")));
        for (int i = 0; i < recursos.size(); ++i) {
            tabela->setItem(i, 0, new QTableWidgetItem(recursos.at(i)));
            const QJsonObject doRecurso = lerObjeto(permissoes.value(recursos.at(i)));
            for (int j = 0; j < acoes.size(); ++j) {
                // The fallback is false, so an action absent from the resource's permissions is
                // drawn as denied.
                const bool sim = lerFlag(doRecurso.value(acoes.at(j)), false);
                auto* marca = new QTableWidgetItem(sim ? MARCA_SIM : MARCA_NAO);
                marca->setTextAlignment(Qt::AlignCenter);
                TemaAtual::colorir(marca, sim ? PapelCor::Sucesso : PapelCor::Neutro, m_tema);
                tabela->setItem(i, j + 1, marca);
            }
        }
        tabela->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // The rows must be fitted to their items before the sum below reads their heights.
        tabela->resizeRowsToContents();
        // The table has no scroll bars, so its fixed height must hold the header, the frame above
        // and below, and the rows. A 24 px header, a 1 px frame and three rows of 30 px give 24 +
        // 2 + 90 = 116 px.
        int altura = tabela->horizontalHeader()->sizeHint().height() + 2 * tabela->frameWidth();
        for (int i = 0; i < tabela->rowCount(); ++i)
            altura += tabela->rowHeight(i);
        tabela->setFixedHeight(altura);
        layout->addWidget(tabela);
    }
    if (deFora > 0) {
        auto* resto = new QLabel(tr("… e mais %1 perfis que não cabem nesta página.").arg(deFora), m_conteudoMatriz);
        resto->setObjectName(QStringLiteral("suave"));
        layout->addWidget(resto);
    }
    // Takes the spare height, so that a few blocks stay at the top. It is a layout item without a
    // widget, and the clearing loop removes it before the next drawing.
    layout->addStretch(1);
}

}
