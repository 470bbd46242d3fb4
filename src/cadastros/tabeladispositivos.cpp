/*
 * Fills a read-only device table from an inventory list and afterwards rewrites only its status
 * column when live state arrives. preencher keeps its own copy of the list and builds row i from
 * entry i, and aplicarEstado later finds each device by that same position. A status string is
 * first reduced to one of three situations, and both the word and the colour come from it, so they
 * stay in step. Credentials are held in the copied list and in the last column until
 * esquecerCredenciais clears both.
 */
#include "cadastros/tabeladispositivos.h"
#include "nucleo/temaatual.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace zarn {

namespace {

const QString TRACO = QStringLiteral("\u2014");
constexpr int MARGEM_STATUS = 24; // folga das bordas da célula e do cabeçalho

QString ouTraco(const QString& texto)
{
    return texto.isEmpty() ? TRACO : texto;
}

}

TabelaDispositivos::TabelaDispositivos(QWidget* parent) : QTableWidget(0, NUM_COLUNAS, parent), m_tema(TemaAtual::tema())
{
    setHorizontalHeaderLabels({tr("Nome"), tr("Tipo"), tr("Endereço"), tr("Rede"), tr("Sala"), tr("Monitorado"),
                               tr("SSH"), tr("Status"), tr("Coleta"), tr("Credenciais")});
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    QHeaderView* h = horizontalHeader();
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    // These three columns share the width left over once the others have taken what their contents
    // need.
    for (int c : {ColNome, ColTipo, ColEndereco})
        h->setSectionResizeMode(c, QHeaderView::Stretch);
    h->setStretchLastSection(false);
    // O status muda sem refazer a tabela: a coluna já nasce larga para a
    // maior das três palavras, para nenhuma ficar cortada depois.
    int largura = h->fontMetrics().horizontalAdvance(tr("Status"));
    for (Situacao s : {Situacao::SemDado, Situacao::Online, Situacao::Offline})
        largura = qMax(largura, fontMetrics().horizontalAdvance(textoSituacao(s)));
    h->setSectionResizeMode(ColStatus, QHeaderView::Fixed);
    // The heading is measured in the header's font and the words in the table's, and the widest
    // wins. If that is 60 pixels, the column is fixed at 60 + 24 = 84.
    h->resizeSection(ColStatus, largura + MARGEM_STATUS);
    // Sorting would move rows away from their entries in m_inventario, and aplicarEstado would
    // then write one device's status on another's row.
    setSortingEnabled(false);
}

TabelaDispositivos::Situacao TabelaDispositivos::situacao(const QString& status)
{
    if (status.isEmpty())
        return Situacao::SemDado;
    // The match is exact and case-sensitive: "online" is Online, while "ONLINE" or any other
    // non-empty text counts as Offline.
    return status == QLatin1String("online") ? Situacao::Online : Situacao::Offline;
}

QString TabelaDispositivos::textoSituacao(Situacao s) const
{
    switch (s) {
    case Situacao::Online:
        return tr("online");
    case Situacao::Offline:
        return tr("offline");
    case Situacao::SemDado:
        break;
    }
    return tr("sem dado");
}

PapelCor TabelaDispositivos::papelSituacao(Situacao s)
{
    switch (s) {
    case Situacao::Online:
        return PapelCor::Sucesso;
    case Situacao::Offline:
        return PapelCor::Erro;
    case Situacao::SemDado:
        break;
    }
    return PapelCor::Neutro;
}

QColor TabelaDispositivos::corSituacao(Situacao s) const
{
    return m_tema.cor(papelSituacao(s));
}

QString TabelaDispositivos::textoColeta(const Coleta& coleta)
{
    // Before translation, port 8728 without SSL reads "RouterOS:8728", and with SSL "RouterOS:8728
    // SSL". Any other method falls through to the SNMP text.
    if (coleta.metodo == QLatin1String("ROUTEROS"))
        return tr("RouterOS:%1%2")
            .arg(coleta.routeros_porta)
            .arg(coleta.routeros_ssl ? tr(" SSL") : QString());
    return tr("auto (SNMP %1)").arg(coleta.snmp_versao);
}

QString TabelaDispositivos::textoCredenciais(const Credenciais& c)
{
    if (c.usuario.isEmpty() && c.senha.isEmpty() && c.comunidade_snmp.isEmpty())
        return TRACO;
    // The three values go in with a single arg call, so a "%1" inside a password stays as typed.
    // With only the user "admin" filled in, the cell reads "admin / — / SNMP —".
    return tr("%1 / %2 / SNMP %3").arg(ouTraco(c.usuario), ouTraco(c.senha), ouTraco(c.comunidade_snmp));
}

void TabelaDispositivos::preencher(const QList<DispositivoCadastro>& lista)
{
    m_inventario = lista;
    // The earlier setting is restored at the end, so a caller that had already turned updates off
    // keeps them off.
    const bool atualizava = updatesEnabled();
    setUpdatesEnabled(false);
    // Going through zero rows deletes the old items, so nothing from the previous list survives in
    // the new rows.
    setRowCount(0);
    setRowCount(int(m_inventario.size()));
    const QString sim = tr("Sim");
    const QString nao = tr("Não");
    for (int i = 0; i < m_inventario.size(); ++i) {
        const DispositivoCadastro& d = m_inventario.at(i);
        auto* nome = new QTableWidgetItem(d.nome);
        nome->setData(PAPEL_CODIGO, d.codigo);
        setItem(i, ColNome, nome);
        // The readable label is preferred; the raw type is shown only when the label is empty.
        setItem(i, ColTipo, new QTableWidgetItem(d.tipo_rotulo.isEmpty() ? d.tipo : d.tipo_rotulo));
        setItem(i, ColEndereco, new QTableWidgetItem(ouTraco(d.endereco)));
        setItem(i, ColRede, new QTableWidgetItem(ouTraco(d.rede.nome)));
        setItem(i, ColSala, new QTableWidgetItem(ouTraco(d.sala.nome)));
        setItem(i, ColMonitorado, new QTableWidgetItem(d.monitorado ? sim : nao));
        setItem(i, ColSsh, new QTableWidgetItem(d.coleta.acesso_ssh ? sim : nao));
        const Situacao s = situacao(d.estado.status);
        auto* status = new QTableWidgetItem(textoSituacao(s));
        TemaAtual::colorir(status, papelSituacao(s), m_tema);
        setItem(i, ColStatus, status);
        setItem(i, ColColeta, new QTableWidgetItem(textoColeta(d.coleta)));
        setItem(i, ColCredenciais, new QTableWidgetItem(textoCredenciais(d.credenciais)));
    }
    setUpdatesEnabled(atualizava);
}

void TabelaDispositivos::aplicarEstado(const QHash<QString, Estado>& porNo)
{
    if (m_inventario.isEmpty())
        return;
    // Taking the smaller count keeps both item() and at() in range should the rows and the list
    // differ in size.
    const int n = qMin(int(m_inventario.size()), rowCount());
    // Com o modelo calado, a vista não recalcula a largura das colunas (que
    // varre até mil linhas por coluna a cada notícia): só a faixa da coluna
    // de status é repintada, lendo os textos novos.
    bool mudou = false;
    {
        const QSignalBlocker calado(model());
        for (int i = 0; i < n; ++i) {
            QTableWidgetItem* celula = item(i, ColStatus);
            if (!celula)
                continue;
            // The map is keyed by the device code as decimal text: code 42 is looked up as "42". A
            // device missing from the map goes back to SemDado instead of keeping its old status.
            const auto achado = porNo.constFind(QString::number(m_inventario.at(i).codigo));
            const Situacao s = achado == porNo.cend() ? Situacao::SemDado : situacao(achado->status);
            const QString texto = textoSituacao(s);
            const QColor cor = corSituacao(s);
            // The colour is compared as well as the word, because the theme may have changed while
            // the status did not.
            if (celula->text() == texto && celula->foreground().color() == cor)
                continue;
            celula->setText(texto);
            TemaAtual::colorir(celula, papelSituacao(s), m_tema);
            mudou = true;
        }
    }
    if (mudou)
        viewport()->update(columnViewportPosition(ColStatus), 0, columnWidth(ColStatus), viewport()->height());
}

void TabelaDispositivos::esquecerCredenciais()
{
    // Only the credentials are reset; the other device data stays usable. Writing through this
    // loop detaches the list, so copies taken earlier from inventario() are not changed.
    for (DispositivoCadastro& d : m_inventario)
        d.credenciais = Credenciais();
    for (int i = 0; i < rowCount(); ++i) {
        if (QTableWidgetItem* c = item(i, ColCredenciais))
            c->setText(TRACO);
    }
}

}
