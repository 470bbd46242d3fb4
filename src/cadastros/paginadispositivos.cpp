/*
 * Shows the device inventory and starts the detail, edit and delete actions on the chosen row.
 * Lists come in two ways: aoReceberComCredenciais takes the one this page asked for with secrets,
 * and aoReceberInventarioCadastro takes the plain one and decides which secrets already on screen
 * survive. Both refill the table and then renew the buttons from the session's rights. The table
 * holds the only copy of the inventory, which the page reads through inventario() by row number.
 */
#include "cadastros/paginadispositivos.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "cadastros/editordispositivo.h"
#include "cadastros/tabeladispositivos.h"
#include "cadastros/telacadastros.h"
#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"

namespace zarn {

namespace {

using L = QLatin1String;

}

PaginaDispositivos::PaginaDispositivos(TelaCadastros* tela, EditorDispositivo* editor)
    : PaginaCadastro(tela), m_editor(editor)
{
    QVBoxLayout* coluna = montarColuna();
    caixaCredenciais = new QCheckBox(tr("Mostrar credenciais dos ativos (usuário, senha, comunidade SNMP)"), this);
    coluna->addWidget(caixaCredenciais, 0);
    connect(caixaCredenciais, &QCheckBox::toggled, this, &PaginaDispositivos::aoMarcarCredenciais);

    tabelaDispositivos = new TabelaDispositivos(this);
    tabelaDispositivos->definirTema(tema());
    coluna->addWidget(tabelaDispositivos, 1);
    esperarPelaLista(tabelaDispositivos);
    // The lambda drops the cell position; editarDispositivo works from the current row, which the
    // double click has already set.
    connect(tabelaDispositivos, &QTableWidget::cellDoubleClicked, this, [this] { editarDispositivo(); });

    auto* linha = new QHBoxLayout;
    botaoNovoDispositivo = new QPushButton(tr("Novo dispositivo…"), this);
    botaoDetalhesDispositivo = new QPushButton(tr("Detalhes"), this);
    botaoEditarDispositivo = new QPushButton(tr("Editar…"), this);
    botaoExcluirDispositivo = new QPushButton(tr("Excluir"), this);
    botaoExcluirDispositivo->setToolTip(
        tr("Apaga o ativo E o histórico de métricas dele (a confirmação diz quantas amostras vão embora)."));
    for (QPushButton* b : {botaoNovoDispositivo, botaoDetalhesDispositivo, botaoEditarDispositivo,
                           botaoExcluirDispositivo})
        linha->addWidget(b);
    linha->addStretch();
    coluna->addLayout(linha);
    connect(botaoNovoDispositivo, &QPushButton::clicked, m_editor, &EditorDispositivo::novoDispositivo);
    connect(botaoEditarDispositivo, &QPushButton::clicked, this, &PaginaDispositivos::editarDispositivo);
    connect(botaoExcluirDispositivo, &QPushButton::clicked, this, &PaginaDispositivos::excluirDispositivo);
    connect(botaoDetalhesDispositivo, &QPushButton::clicked, this, &PaginaDispositivos::detalhes);
}

const QList<DispositivoCadastro>& PaginaDispositivos::inventario() const
{
    // This is a reference into the table, whose contents change with the next preencher; code that
    // waits for a reply must copy what it needs, as excluirDispositivo does.
    return tabelaDispositivos->inventario();
}

void PaginaDispositivos::temaMudou()
{
    tabelaDispositivos->definirTema(tema());
}

void PaginaDispositivos::atualizar()
{
    // Rooms and networks are requested only while their lists are empty, whereas the inventory is
    // requested on each refresh.
    if (tela()->salas.isEmpty())
        tela()->carregarHierarquia({}, false);
    if (tela()->redes.isEmpty())
        tela()->carregarRedes({}, false);
    pedirInventario();
}

void PaginaDispositivos::pedirInventario()
{
    // One error handler serves both branches; it is moved in just one of them, since the first
    // returns before the second can use it.
    auto erro = carga()->aoFalhar(tr("carregar o inventário"));
    // The ticked box alone is not enough: secrets are requested only for an administrator, and
    // other profiles get the plain request.
    if (caixaCredenciais->isChecked() && api()->sessao().ehAdministrador()) {
        api()->buscarInventarioComCredenciais(
            [this](const QList<DispositivoCadastro>& lista) { aoReceberComCredenciais(lista); },
            this, std::move(erro));
        return;
    }
    RetornoApi retorno;
    // Only the context and the error handler are filled in; the plain list is not handled by a
    // callback set here.
    retorno.contexto = this;
    retorno.erro = std::move(erro);
    api()->buscarInventario(false, retorno);
}

void PaginaDispositivos::aoMarcarCredenciais(bool marcada)
{
    if (!marcada) {
        // Os segredos saem da memória agora, não na próxima lista.
        tabelaDispositivos->esquecerCredenciais();
    }
    // Needed in both directions: ticking fetches the list with secrets, unticking renews the plain
    // one.
    pedirInventario();
}

void PaginaDispositivos::aoReceberComCredenciais(const QList<DispositivoCadastro>& lista)
{
    // Desmarcada (ou o perfil mudou) enquanto a lista vinha: os segredos não entram.
    if (!caixaCredenciais->isChecked() || !api()->sessao().ehAdministrador())
        return;
    carga()->pronto();
    tabelaDispositivos->preencher(lista);
    ajustarBotoes();
}

void PaginaDispositivos::aoReceberInventarioCadastro(const QList<DispositivoCadastro>& lista)
{
    carga()->pronto();
    QList<DispositivoCadastro> copia = lista;
    const bool comSegredos = caixaCredenciais->isChecked() && api()->sessao().ehAdministrador();
    QHash<int, Credenciais> guardadas;
    if (comSegredos) {
        // The secrets on screen must be collected before preencher replaces the inventory. If
        // device 7 had credentials and device 9 is new, 7 keeps its own and 9 gets an empty
        // Credenciais. With the box unticked, every device in the copy is emptied.
        for (const DispositivoCadastro& d : tabelaDispositivos->inventario())
            guardadas.insert(d.codigo, d.credenciais);
    }
    // Só a lista pedida por esta página traz segredos; as do sinal, nunca os
    // guardam aqui, mas a coluna de quem marcou a caixa segue com os que já tinha.
    for (DispositivoCadastro& d : copia)
        d.credenciais = comSegredos ? guardadas.value(d.codigo) : Credenciais();
    tabelaDispositivos->preencher(copia);
    ajustarBotoes();
}

void PaginaDispositivos::ajustarBotoes()
{
    // Rights are read again after each list, so a change of profile shows on the buttons at the
    // next load.
    botaoNovoDispositivo->setEnabled(pode(QStringLiteral("dispositivos"), QStringLiteral("criar")));
    botaoEditarDispositivo->setEnabled(pode(QStringLiteral("dispositivos"), QStringLiteral("editar")));
    botaoExcluirDispositivo->setEnabled(pode(QStringLiteral("dispositivos"), QStringLiteral("excluir")));
    const bool admin = api()->sessao().ehAdministrador();
    caixaCredenciais->setEnabled(admin);
    if (!admin) {
        caixaCredenciais->setToolTip(tr("Seu perfil não recebe credenciais."));
        // If the box was ticked, this fires toggled and runs aoMarcarCredenciais, which drops the
        // secrets and requests the list again. Once it is unticked, setChecked(false) emits
        // nothing, so the cycle ends there.
        caixaCredenciais->setChecked(false);
    }
}

void PaginaDispositivos::aplicarEstado(const QHash<QString, Estado>& porNo)
{
    tabelaDispositivos->aplicarEstado(porNo);
}

int PaginaDispositivos::linhaEscolhida()
{
    const int linha = tabelaDispositivos->currentRow();
    // The callers index inventario() with this result, so a row beyond its end is refused just
    // like no selection.
    if (linha < 0 || linha >= inventario().size()) {
        avisar(tr("Escolha um dispositivo na lista."));
        return -1;
    }
    return linha;
}

void PaginaDispositivos::detalhes()
{
    const int linha = linhaEscolhida();
    if (linha < 0)
        return;
    const DispositivoCadastro& d = inventario().at(linha);
    emit tela()->abrirFichaPedida(d.codigo, d.nome);
}

void PaginaDispositivos::editarDispositivo()
{
    const int linha = linhaEscolhida();
    if (linha < 0)
        return;
    const int codigo = inventario().at(linha).codigo;
    // Without the edit right, a double click still opens the device's record through
    // verCadastroDispositivo.
    if (pode(QStringLiteral("dispositivos"), QStringLiteral("editar")))
        m_editor->editarDispositivoPorCodigo(codigo);
    else
        m_editor->verCadastroDispositivo(codigo);
}

void PaginaDispositivos::excluirDispositivo()
{
    const int linha = linhaEscolhida();
    if (linha < 0)
        return;
    // A copy, not a reference: two requests and a confirmation follow, and the table may be
    // refilled in the meantime.
    const DispositivoCadastro d = inventario().at(linha);
    QTableWidgetItem* celula = tabelaDispositivos->item(linha, TabelaDispositivos::ColNome);
    // The code in the name cell must match the inventory entry; otherwise the row on screen and
    // the device to be deleted could differ, and nothing is requested.
    if (!celula || celula->data(TabelaDispositivos::PAPEL_CODIGO).toInt() != d.codigo) {
        avisar(tr("A lista mudou de lugar. Recarregue a aba antes de excluir."));
        return;
    }
    // The deletion has three steps: ask the server what would be lost, show those counts in the
    // confirmation, and only after a yes send the delete. The question lives in the reply handler,
    // so it cannot appear before the counts arrive.
    api()->buscarApp(
        QStringLiteral("/dispositivo_perda.php?codigo=%1").arg(d.codigo),
        [this, d](const QJsonObject& r) {
            // A missing count reads as 0, and toInteger keeps 64 bits, so large sample totals are
            // not cut.
            const QJsonObject perda = r.value(L("perda")).toObject();
            const QString detalhe = tr("Isto apaga, sem volta:\n• %1 amostra(s) de métrica (CPU, memória, latência)\n"
                                       "• %2 enlace(s) do mapa\n• %3 amostra(s) de consumo dos enlaces")
                                        .arg(perda.value(L("metricas")).toInteger())
                                        .arg(perda.value(L("enlaces")).toInteger())
                                        .arg(perda.value(L("consumo")).toInteger());
            if (!tela()->confirmarExclusao(
                    tr("Excluir este dispositivo? As métricas coletadas também serão removidas."), d.nome, detalhe))
                return;
            api()->enviarApp(
                QStringLiteral("/dispositivo_excluir.php"), QJsonObject{{"codigo", d.codigo}},
                [this, nome = d.nome](const QJsonObject&) {
                    // Runs once the deletion has been answered: the change is announced for the
                    // rest of the window, then this page asks for its own list again, with or
                    // without secrets according to the box.
                    avisar(tr("“%1” excluído.").arg(nome));
                    anunciarMudanca();
                    pedirInventario();
                },
                tr("excluir o dispositivo"));
        },
        tr("conferir o que a exclusão apaga"));
}

}
