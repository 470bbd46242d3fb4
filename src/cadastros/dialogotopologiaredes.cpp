/*
 * Lists the links between networks and lets the user add or remove one. Table and combos are
 * filled once, in the constructor, from the dialog's own copy of the map and aren't updated in
 * place, so a changed topology shows only in a dialog built from a newer map. Adding and removing
 * follow the same path: check the permission, read the widgets, disable the button used and hand
 * route and body to enviar. Local refusals and server errors both end in mostrarErro, which also
 * sets the buttons back to what the permission allows.
 */
#include "cadastros/dialogotopologiaredes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ficha/itemnumerico.h"
#include "nucleo/auxiliares.h"
#include "nucleo/clienteapi.h"

namespace zarn {

namespace {

// Role under which the Origem cell keeps the connection's code. preencher writes it and remover
// reads it, so no visible text has to be parsed back.
constexpr int PAPEL_CODIGO = Qt::UserRole + 1;
// This order is the column order on screen and must match the header labels set in montar.
// NUM_COLUNAS comes last and so equals the number of columns, 4; new columns go before it.
enum Coluna { ColOrigem, ColDestino, ColEnlace, ColCodigo, NUM_COLUNAS };

}

DialogoTopologiaRedes::DialogoTopologiaRedes(ClienteApi* api, const Mapa& mapa, const Tema& tema, QWidget* parent)
    : QDialog(parent), m_api(api), m_mapa(mapa), m_tema(tema)
{
    // preencher writes into the combos and the table, so montar has to create them first.
    montar();
    preencher();
}

DialogoTopologiaRedes::~DialogoTopologiaRedes() = default;

bool DialogoTopologiaRedes::podeEditar() const
{
    // Asks the session on each call instead of keeping the answer, so a click is judged by the
    // permissions held at that moment and not by those at opening.
    return m_api->sessao().pode(QStringLiteral("redes"), QStringLiteral("editar"));
}

void DialogoTopologiaRedes::montar()
{
    setWindowTitle(tr("Conexões entre redes"));
    setMinimumSize(720, 460);
    setStyleSheet(QStringLiteral("QWidget { background: %1; color: %2; }"
                                 "QTableWidget { background: %3; alternate-background-color: %4; color: %2;  "
                                 "gridline-color: %5; border: 1px solid %5; border-radius: 6px; }"
                                 "QHeaderView::section { background: %4; color: %2; border: 0;  "
                                 "border-bottom: 1px solid %5; padding: 5px; }"
                                 "QComboBox { background: %3; color: %2; border: 1px solid %5;  "
                                 "border-radius: 6px; padding: 4px 6px; }"
                                 "QPushButton { background: %3; color: %2; border: 1px solid %5;  "
                                 "border-radius: 6px; padding: 5px 12px; }"
                                 "QPushButton:disabled { color: %6; }")
                      .arg(m_tema.fundo.name(), m_tema.texto.name(), m_tema.cartao.name(),
                           m_tema.fundoAlternado.name(), m_tema.borda.name(), m_tema.neutro.name()));

    auto* caixa = new QVBoxLayout(this);
    auto* explica = new QLabel(tr("Ligações lógicas ENTRE redes. O desenho delas é a vista “Todas as redes” do "
                                  "mapa; aqui você lista, cria e remove."),
                               this);
    explica->setWordWrap(true);
    caixa->addWidget(explica);

    m_tabela = new QTableWidget(0, NUM_COLUNAS, this);
    m_tabela->setHorizontalHeaderLabels({tr("Origem"), tr("Destino"), tr("Enlace"), tr("Código")});
    m_tabela->verticalHeader()->hide();
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->setAlternatingRowColors(true);
    m_tabela->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // With sorting on, a row could move as soon as its first cell is set, and the remaining
    // setItem calls would land on another row. Rows stay in the order of the map's connection
    // list.
    m_tabela->setSortingEnabled(false);
    caixa->addWidget(m_tabela, 1);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_comboOrigem = new QComboBox(this);
    m_comboDestino = new QComboBox(this);
    m_comboEnlace = new QComboBox(this);
    // The label is what the user sees; the value goes into the item data and is what conectar
    // posts as "tipo".
    for (const auto& [rotulo, valor] : m_api->catalogos().tipos_enlace_rede)
        m_comboEnlace->addItem(rotulo, valor);
    comboVazioExplica(m_comboEnlace, tr("(os tipos de enlace ainda não chegaram)"));
    form->addRow(tr("Origem"), m_comboOrigem);
    form->addRow(tr("Destino"), m_comboDestino);
    form->addRow(tr("Enlace"), m_comboEnlace);
    caixa->addLayout(form);

    m_rotuloErro = new QLabel(this);
    m_rotuloErro->setObjectName(QStringLiteral("erro"));
    m_rotuloErro->setWordWrap(true);
    // Server messages are shown here too, and plain text keeps any markup in them literal.
    m_rotuloErro->setTextFormat(Qt::PlainText);
    m_rotuloErro->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(m_tema.erro.name()));
    m_rotuloErro->hide();
    caixa->addWidget(m_rotuloErro);

    auto* linha = new QHBoxLayout;
    m_botaoConectar = new QPushButton(tr("Conectar"), this);
    m_botaoRemover = new QPushButton(tr("Remover a selecionada"), this);
    auto* fechar = new QPushButton(tr("Fechar"), this);
    linha->addWidget(m_botaoConectar);
    linha->addWidget(m_botaoRemover);
    linha->addStretch();
    linha->addWidget(fechar);
    caixa->addLayout(linha);
    // Closing by this button gives the same accepted result as a successful change, so a caller
    // tells the two apart by topologiaMudou() and not by the result code.
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);

    const bool pode = podeEditar();
    m_botaoConectar->setEnabled(pode);
    m_botaoRemover->setEnabled(pode);
    // A disabled button can't run the handler that would explain the refusal, so the reason goes
    // into the tooltip.
    if (!pode) {
        const QString dica = tr("Ligar ou desligar redes é alterar a topologia — seu perfil só visualiza as redes.");
        m_botaoConectar->setToolTip(dica);
        m_botaoRemover->setToolTip(dica);
    }
    connect(m_botaoConectar, &QPushButton::clicked, this, &DialogoTopologiaRedes::conectar);
    connect(m_botaoRemover, &QPushButton::clicked, this, &DialogoTopologiaRedes::remover);
}

void DialogoTopologiaRedes::preencher()
{
    m_comboOrigem->clear();
    m_comboDestino->clear();
    QHash<int, QString> nomes;
    for (const Rede& r : m_mapa.redes) {
        m_comboOrigem->addItem(r.nome, r.codigo);
        m_comboDestino->addItem(r.nome, r.codigo);
        nomes.insert(r.codigo, r.nome);
    }
    // Both combos start on the first network, a pair conectar refuses. Moving the destination on
    // one gives a usable start: with networks A and B it proposes A to B. With a single network
    // both stay on it.
    if (m_comboDestino->count() >= 2)
        m_comboDestino->setCurrentIndex(1);
    comboVazioExplica(m_comboOrigem, tr("(nenhuma rede cadastrada)"));
    comboVazioExplica(m_comboDestino, tr("(nenhuma rede cadastrada)"));

    // The catalogue pairs run label to value; the table needs the opposite direction to show a
    // label for each stored type.
    QHash<QString, QString> rotulos;
    for (const auto& [rotulo, valor] : m_api->catalogos().tipos_enlace_rede)
        rotulos.insert(valor, rotulo);
    // A connection may name a network that isn't in the map's list; code 7 then shows as "(rede
    // 7)" instead of a blank cell.
    auto nomeDaRede = [&nomes](int codigo) {
        return nomes.contains(codigo) ? nomes.value(codigo) : tr("(rede %1)").arg(codigo);
    };

    m_tabela->setRowCount(0);
    for (const RedeConexao& c : m_mapa.redeConexoes) {
        const int linha = m_tabela->rowCount();
        m_tabela->insertRow(linha);
        auto* origem = new QTableWidgetItem(nomeDaRede(c.origem));
        origem->setData(PAPEL_CODIGO, c.codigo);
        m_tabela->setItem(linha, ColOrigem, origem);
        m_tabela->setItem(linha, ColDestino, new QTableWidgetItem(nomeDaRede(c.destino)));
        // A type the catalogue doesn't have is shown by its raw value, which also covers a
        // catalogue that is still empty. setItem hands ownership of each item to the table.
        m_tabela->setItem(linha, ColEnlace, new QTableWidgetItem(rotulos.value(c.tipo, c.tipo)));
        m_tabela->setItem(linha, ColCodigo, new ItemNumerico(QString::number(c.codigo), c.codigo));
    }
}

void DialogoTopologiaRedes::conectar()
{
    if (!podeEditar()) {
        mostrarErro(tr("Ligar ou desligar redes é alterar a topologia — seu perfil só visualiza as redes."));
        return;
    }
    // A combo with no current item gives an invalid QVariant, which toInt() turns into 0, so the
    // test below also catches an empty network list.
    const int o = m_comboOrigem->currentData().toInt();
    const int d = m_comboDestino->currentData().toInt();
    if (o <= 0 || d <= 0) {
        mostrarErro(tr("Escolha as duas redes."));
        return;
    }
    if (o == d) {
        mostrarErro(tr("Uma rede não pode se conectar a si mesma."));
        return;
    }
    // Stays off until the answer, so a second click can't post the same pair again. A failure
    // turns it back on through mostrarErro; success closes the dialog.
    m_botaoConectar->setEnabled(false);
    enviar(QStringLiteral("/rede_conexao_salvar.php"),
           QJsonObject{{"origem", o}, {"destino", d}, {"tipo", m_comboEnlace->currentData().toString()}},
           tr("conectar as redes"));
}

void DialogoTopologiaRedes::remover()
{
    if (!podeEditar()) {
        mostrarErro(tr("Ligar ou desligar redes é alterar a topologia — seu perfil só visualiza as redes."));
        return;
    }
    // currentRow() is -1 when no row is current, and item() may return null for a cell, so both
    // cases lead to the same message.
    const int linha = m_tabela->currentRow();
    QTableWidgetItem* origem = linha >= 0 ? m_tabela->item(linha, ColOrigem) : nullptr;
    if (!origem) {
        mostrarErro(tr("Escolha uma conexão na lista."));
        return;
    }
    const int c = origem->data(PAPEL_CODIGO).toInt();
    const QString a = origem->text();
    const QString b = m_tabela->item(linha, ColDestino) ? m_tabela->item(linha, ColDestino)->text() : QString();

    QMessageBox caixa(QMessageBox::Question, tr("Confirmar"),
                      tr("Remover a conexão entre “%1” e “%2”?").arg(a, b), QMessageBox::NoButton, this);
    // Network names go into the question, and plain text shows them literally even if they look
    // like markup.
    caixa.setTextFormat(Qt::PlainText);
    QPushButton* cancelar = caixa.addButton(tr("Cancelar"), QMessageBox::RejectRole);
    QPushButton* confirmar = caixa.addButton(tr("Remover"), QMessageBox::DestructiveRole);
    // Cancel is both the default and the escape button, so pressing Enter straight away or Esc
    // removes nothing.
    caixa.setDefaultButton(cancelar);
    caixa.setEscapeButton(cancelar);
    caixa.exec();
    // Tests for the confirming button rather than for Cancel, so closing the box in another way
    // also counts as a no.
    if (caixa.clickedButton() != confirmar)
        return;
    m_botaoRemover->setEnabled(false);
    enviar(QStringLiteral("/rede_conexao_excluir.php"), QJsonObject{{"codigo", c}}, tr("remover a conexão"));
}

void DialogoTopologiaRedes::enviar(const QString& rota, const QJsonObject& corpo, const QString& oQue)
{
    // O contexto morre com o diálogo: a resposta tardia não chama nada.
    auto* contexto = new QObject(this);
    // contexto is a child of the dialog and is captured as a raw pointer, so both callbacks must
    // check eu before touching it.
    QPointer<DialogoTopologiaRedes> eu(this);
    m_api->enviarApp(
        rota, corpo,
        [eu, contexto](const QJsonObject&) {
            if (!eu)
                return;
            // deleteLater() waits for the event loop, so the context isn't destroyed while the
            // callback tied to it is still running.
            contexto->deleteLater();
            // The signal goes out before accept(), so directly connected listeners run while the
            // dialog is still open.
            emit eu->topologiaMudou();
            eu->accept();
        },
        oQue, contexto,
        [eu, contexto](const QString& m) {
            if (!eu)
                return;
            contexto->deleteLater();
            eu->mostrarErro(m);
        });
}

void DialogoTopologiaRedes::mostrarErro(const QString& texto)
{
    m_rotuloErro->setText(texto);
    m_rotuloErro->show();
    // Asks for the permission instead of simply enabling: this method is also reached when
    // conectar or remover refuses for lack of it, and the buttons must then be off.
    const bool pode = podeEditar();
    m_botaoConectar->setEnabled(pode);
    m_botaoRemover->setEnabled(pode);
}

}
