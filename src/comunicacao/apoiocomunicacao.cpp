/*
 * Turns message status codes into a translated label with a tone, turns tones into theme colours,
 * and prepares the tables that show them. The tone travels as text from situacaoEntrada or
 * situacaoSaida to papelDoTom, and corDoTom resolves the resulting role in a given theme. The
 * table helpers treat column 0 as the place of the record code.
 */
#include "comunicacao/apoiocomunicacao.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableWidget>

#include "administracao/telaadministracao.h"
#include "nucleo/temaatual.h"

namespace zarn {

namespace {

QString tr(const char* texto)
{
    // Free functions have no class context for translation, so it is named here. It must match the
    // context in the translation files, or the labels stay untranslated.
    return QCoreApplication::translate("TelaComunicacao", texto);
}

const QString TOM_OK = QStringLiteral("ok");
const QString TOM_AVISO = QStringLiteral("aviso");
const QString TOM_ERRO = QStringLiteral("erro");
const QString TOM_NEUTRO = QStringLiteral("neutro");

}

SituacaoMensagem situacaoEntrada(const QString& status, bool temRascunho)
{
    if (status == QLatin1String("ERRO"))
        return {tr("Erro ao gerar"), TOM_ERRO};
    if (status == QLatin1String("PENDENTE"))
        return {tr("Recebido"), TOM_AVISO};
    if (status == QLatin1String("PROCESSANDO"))
        return {tr("Gerando rascunho…"), TOM_AVISO};
    // Only in this state does temRascunho matter: processing has ended, and the flag tells whether
    // it left a draft.
    if (status == QLatin1String("PROCESSADO_IA"))
        return temRascunho ? SituacaoMensagem{tr("Rascunho pronto"), TOM_OK}
                           : SituacaoMensagem{tr("Sem rascunho (responder manual)"), TOM_NEUTRO};
    // An unknown status is shown as it came, in the neutral tone, so a new server value stays
    // visible.
    return {status, TOM_NEUTRO};
}

SituacaoMensagem situacaoSaida(const QString& status)
{
    if (status == QLatin1String("ERRO"))
        return {tr("Falha no envio"), TOM_ERRO};
    if (status == QLatin1String("ENVIADO"))
        return {tr("Enviado"), TOM_OK};
    if (status == QLatin1String("PENDENTE"))
        return {tr("Na fila"), TOM_AVISO};
    if (status == QLatin1String("PROCESSANDO"))
        return {tr("Enviando…"), TOM_AVISO};
    return {status, TOM_NEUTRO};
}

PapelCor papelDoTom(const QString& tom)
{
    if (tom == TOM_OK)
        return PapelCor::Sucesso;
    if (tom == TOM_ERRO)
        return PapelCor::Erro;
    if (tom == TOM_AVISO)
        return PapelCor::Aviso;
    return PapelCor::TextoSuave;
}

QColor corDoTom(const Tema& tema, const QString& tom)
{
    return tema.cor(papelDoTom(tom));
}

QString folhaDeEstiloComunicacao(const Tema& tema)
{
    // As páginas moram na aba de configurações: a mesma folha da administração.
    return TelaAdministracao::folhaDeEstilo(tema);
}

void mostrarTabelaVazia(QTableWidget* tabela, const QString& texto, PapelCor papel, const Tema& tema)
{
    tabela->setRowCount(1);
    auto* item = new QTableWidgetItem(texto);
    // Without flags the row cannot be selected or edited, so the message does not act like a
    // record.
    item->setFlags(Qt::NoItemFlags);
    TemaAtual::colorir(item, papel, tema);
    tabela->setItem(0, 0, item);
    tabela->setSpan(0, 0, 1, tabela->columnCount());
}

void prepararTabela(QTableWidget* tabela, bool alternada)
{
    tabela->verticalHeader()->hide();
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setAlternatingRowColors(alternada);
    tabela->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

int codigoDaLinha(const QTableWidget* tabela, int linha)
{
    const QTableWidgetItem* item = linha >= 0 ? tabela->item(linha, 0) : nullptr;
    // An item without a stored code, such as the one from mostrarTabelaVazia, also gives 0,
    // because an empty variant converts to 0.
    return item ? item->data(PAPEL_CODIGO).toInt() : 0;
}

}
