/*
 * Creates the tables and labels of the server screen and refills them from the JSON of each
 * response. montar() builds everything once and must run before the other methods, which use the
 * widgets without checking them. Each aplicar method then reads its own part of the data, shows or
 * hides its section, rewrites the rows and, where it has a table, fits the height again. Text from
 * the server goes into plain cells as it is and is escaped wherever a label takes rich text. The
 * loading notices are separate: the aplicar methods never touch them, so the caller ends them
 * through prontas() or falhouSeEsperando().
 */
#include "painel/tabelasservidor.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QScrollBar>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "nucleo/avisodecarga.h"
#include "nucleo/leituras.h"
#include "nucleo/tema.h"
#include "painel/formatoservidor.h"
#include "nucleo/temaatual.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

const QString TRACO = QStringLiteral("—");
constexpr int ALTURA_MINIMA_TABELA = 60;
// As zonas de temperatura são um rótulo de texto rico, uma por linha: com
// milhares, só o leiaute do rótulo travava a tela.
constexpr int MAX_ZONAS_TEMPERATURA = 100;

// O mesmo contexto de tradução do tr() da tela dona destes textos.
QString tr(const char* texto)
{
    return QCoreApplication::translate("zarn::TelaServidor", texto);
}

void prepararTabela(QTableWidget* tabela, int colunaEsticada)
{
    tabela->verticalHeader()->hide();
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setAlternatingRowColors(true);
    // This call sets the mode of every column, so it has to come before the one that stretches a
    // single column; in the other order the stretch would be lost. The columns must already exist,
    // which is why novaTabela() creates the table with its full column count first.
    tabela->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tabela->horizontalHeader()->setSectionResizeMode(colunaEsticada, QHeaderView::Stretch);
    // A altura acompanha as linhas: quem rola é a página.
    tabela->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabela->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QTableWidget* novaTabela(const QStringList& colunas, int colunaEsticada, QWidget* pai)
{
    auto* t = new QTableWidget(0, int(colunas.size()), pai);
    t->setHorizontalHeaderLabels(colunas);
    prepararTabela(t, colunaEsticada);
    return t;
}

void colocarCelula(QTableWidget* tabela, int linha, int coluna, const QString& texto)
{
    // The table owns the item and deletes the one that was in the cell, so refilling the same rows
    // on each response does not pile up items.
    tabela->setItem(linha, coluna, new QTableWidgetItem(texto));
}

// Com cor: o papel dela no tema, para a célula seguir a troca de tema.
void colocarCelula(QTableWidget* tabela, int linha, int coluna, const QString& texto, PapelCor papel, const Tema& tema)
{
    auto* item = new QTableWidgetItem(texto);
    TemaAtual::colorir(item, papel, tema);
    tabela->setItem(linha, coluna, item);
}

void ajustarAlturaTabela(QTableWidget* tabela)
{
    // Row heights are summed below, so they must first be recomputed for the current texts. For
    // the same reason callers run this function after filling the cells, not before.
    tabela->resizeRowsToContents();
    const QHeaderView* cabecalho = tabela->horizontalHeader();
    // Takes the larger of the wanted and the current header height, as the header may not have
    // been laid out yet. With a header of 25, a frame of 1 and three rows of 30 the result is 25 +
    // 2 + 90 = 117; with no rows it is 27, which the minimum raises to 60.
    int altura = std::max(cabecalho->sizeHint().height(), cabecalho->height()) + 2 * tabela->frameWidth();
    for (int i = 0; i < tabela->rowCount(); ++i)
        altura += tabela->rowHeight(i);
    tabela->setFixedHeight(std::max(altura, ALTURA_MINIMA_TABELA));
}

// Plain text is the default, so a caller has to ask for rich text explicitly and then has to
// escape whatever it inserts.
QLabel* rotuloQuebrado(const QString& texto, QWidget* pai, Qt::TextFormat formato = Qt::PlainText)
{
    auto* l = new QLabel(texto, pai);
    l->setWordWrap(true);
    l->setTextFormat(formato);
    return l;
}

QString textoOuTraco(const QString& t)
{
    return t.isEmpty() ? TRACO : t;
}

QString inteiro64(const QJsonValue& v)
{
    // Uses the default locale with its digit grouping, unlike the texts from formatoservidor,
    // which leave the separators out.
    return QLocale().toString(lerInteiro64(v, 0));
}

}

void TabelasServidor::montar(QVBoxLayout* pagina, QWidget* pai)
{
    // Each call appends a group with its own vertical layout to the page, so the order of the
    // calls below is the order on screen.
    auto grupo = [pai, pagina](const QString& titulo) {
        auto* g = new QGroupBox(titulo, pai);
        new QVBoxLayout(g);
        pagina->addWidget(g);
        return g;
    };

    QGroupBox* g = grupo(tr("Serviços do sistema"));
    // This notice and the table share the group, and aplicarServicos() shows one or the other. It
    // starts hidden so that it doesn't claim there is no data before the first response.
    servicosVazio = rotuloQuebrado(tr("Sem informação dos serviços — ela só aparece com a coleta privilegiada "
                                      "(a pasta /run/velmora não é legível pelo servidor web)."),
                                   g);
    tabelaServicos = novaTabela({tr("Serviço"), tr("Estado"), tr("No ar desde"), tr("Reinícios"),
                                 tr("Último sinal de vida")},
                                0, g);
    g->layout()->addWidget(servicosVazio);
    g->layout()->addWidget(tabelaServicos);
    servicosVazio->hide();

    g = grupo(tr("Rede"));
    redeVazia = rotuloQuebrado(tr("Nenhuma interface para mostrar."), g);
    tabelaRede = novaTabela({tr("Interface"), tr("Endereços"), tr("Entrada"), tr("Saída"), tr("Total recebido"),
                             tr("Total enviado"), tr("Erros")},
                            1, g);
    g->layout()->addWidget(redeVazia);
    g->layout()->addWidget(tabelaRede);
    redeVazia->hide();

    g = grupo(tr("Usuários logados"));
    // Left empty because the text depends on whether the collection was privileged, which is only
    // known in aplicarSessoes().
    sessoesVazio = rotuloQuebrado(QString(), g);
    tabelaSessoes = novaTabela({tr("Usuário"), tr("Terminal"), tr("Origem"), tr("Desde")}, 2, g);
    g->layout()->addWidget(sessoesVazio);
    g->layout()->addWidget(tabelaSessoes);
    sessoesVazio->hide();
    // Only these three tables get a loading notice, because their groups are visible from the
    // start; the sections below stay hidden until data for them arrives.
    for (QTableWidget* t : {tabelaServicos, tabelaRede, tabelaSessoes})
        m_cargas << AvisoDeCarga::esperando(t);

    rotuloReinicios = rotuloQuebrado(QString(), pai, Qt::RichText);
    rotuloReinicios->hide();
    pagina->addWidget(rotuloReinicios);

    grupoProcessos = grupo(tr("Processos que mais consomem"));
    tabelaProcessosCpu = novaTabela({tr("PID"), tr("Usuário"), tr("Comando"), tr("CPU"), tr("Memória")}, 2,
                                    grupoProcessos);
    // Same columns as the CPU table but with the last two swapped. The memoriaPrimeiro argument of
    // preencherProcessos() has to match this header order, otherwise the values land under the
    // wrong titles.
    tabelaProcessosMemoria = novaTabela({tr("PID"), tr("Usuário"), tr("Comando"), tr("Memória"), tr("CPU")}, 2,
                                        grupoProcessos);
    grupoProcessos->layout()->addWidget(rotuloQuebrado(tr("<b>Por CPU</b>"), grupoProcessos, Qt::RichText));
    grupoProcessos->layout()->addWidget(tabelaProcessosCpu);
    grupoProcessos->layout()->addWidget(rotuloQuebrado(tr("<b>Por memória</b>"), grupoProcessos, Qt::RichText));
    grupoProcessos->layout()->addWidget(tabelaProcessosMemoria);
    grupoProcessos->hide();

    grupoBanco = grupo(tr("Banco de dados"));
    rotuloBanco = rotuloQuebrado(tr("—"), grupoBanco);
    tabelaBanco = novaTabela({tr("Maiores tabelas"), tr("Tamanho"), tr("Linhas (estimativa)")}, 0, grupoBanco);
    grupoBanco->layout()->addWidget(rotuloBanco);
    grupoBanco->layout()->addWidget(tabelaBanco);
    grupoBanco->hide();

    grupoTemperatura = grupo(tr("Temperatura"));
    rotuloTemperatura = rotuloQuebrado(QString(), grupoTemperatura, Qt::RichText);
    grupoTemperatura->layout()->addWidget(rotuloTemperatura);
    grupoTemperatura->hide();

    // Gives the still empty tables a fixed height right away, so they don't take the default size
    // of a table widget until the first response.
    for (QTableWidget* t : {tabelaServicos, tabelaRede, tabelaSessoes, tabelaProcessosCpu, tabelaProcessosMemoria,
                            tabelaBanco})
        ajustarAlturaTabela(t);

    // Nomes para achar cada parte de fora (testes e sonda).
    const QList<QPair<QObject*, const char*>> nomes{
        {tabelaServicos, "tabelaServicos"},     {tabelaRede, "tabelaRede"},
        {tabelaSessoes, "tabelaSessoes"},       {tabelaProcessosCpu, "tabelaProcessosCpu"},
        {servicosVazio, "servicosVazio"},       {redeVazia, "redeVazia"},
        {sessoesVazio, "sessoesVazio"},         {grupoProcessos, "grupoProcessos"},
        {grupoBanco, "grupoBanco"},             {tabelaProcessosMemoria, "tabelaProcessosMemoria"},
        {rotuloReinicios, "rotuloReinicios"},   {grupoTemperatura, "grupoTemperatura"},
        {rotuloTemperatura, "rotuloTemperatura"}, {tabelaBanco, "tabelaBanco"},
        {rotuloBanco, "rotuloBanco"}};
    for (const auto& [objeto, nome] : nomes)
        objeto->setObjectName(QLatin1String(nome));
}

void TabelasServidor::prontas()
{
    // std::as_const keeps the loop from detaching the shared Qt list, which would copy it.
    for (AvisoDeCarga* c : std::as_const(m_cargas))
        c->pronto();
}

void TabelasServidor::falhouSeEsperando(const QString& texto)
{
    for (AvisoDeCarga* c : std::as_const(m_cargas))
        c->falhouSeEsperando(texto);
}

// Joins three parts of the response by unit key: daemons supplies the rows, rotulos the friendly
// names and heartbeats the age of the last sign of life. A heartbeat whose unit is not in daemons
// is read but gets no row.
void TabelasServidor::aplicarServicos(const QJsonObject& dados)
{
    const QJsonObject daemons = lerObjeto(dados.value(QLatin1String("daemons")));
    const QJsonObject rotulos = lerObjeto(dados.value(QLatin1String("rotulos")));
    const QJsonObject nomesDaemons = lerObjeto(rotulos.value(QLatin1String("daemons")));
    const QJsonObject nomesServicos = lerObjeto(rotulos.value(QLatin1String("servicos")));

    // O último sinal de cada unidade vale.
    QHash<QString, QJsonValue> sinais;
    for (const QJsonValue& v : lerArray(dados.value(QLatin1String("heartbeats")))) {
        const QJsonObject h = lerObjeto(v);
        sinais.insert(lerTexto(h.value(QLatin1String("unidade"))), h.value(QLatin1String("idade_seg")));
    }

    // QJsonObject returns its keys sorted, so the rows keep a stable order by unit key, not by
    // displayed name.
    const QStringList unidades = daemons.keys();
    servicosVazio->setVisible(unidades.isEmpty());
    tabelaServicos->setVisible(!unidades.isEmpty());
    // Shrinking the count deletes the items and cell widgets of the surplus rows, so a unit that
    // is gone leaves nothing behind.
    tabelaServicos->setRowCount(int(unidades.size()));
    for (int r = 0; r < unidades.size(); ++r) {
        const QString& k = unidades.at(r);
        const QJsonObject info = lerObjeto(daemons.value(k));
        // The name is looked up among the daemons, then among the services, and falls back to the
        // key itself. The later comparisons of nome with k rely on this fallback to avoid showing
        // the same text twice.
        QString nome = lerTexto(nomesDaemons.value(k));
        if (nome.isEmpty())
            nome = lerTexto(nomesServicos.value(k));
        if (nome.isEmpty())
            nome = k;

        // The item stays without text because the label set on the same cell does the drawing;
        // text here would show through its transparent background. The item carries the tooltip.
        auto* item = new QTableWidgetItem(QString());
        item->setToolTip(dicaLiteral(nome == k ? k : QStringLiteral("%1 — %2").arg(nome, k)));
        tabelaServicos->setItem(r, 0, item);
        auto* rotulo = new QLabel;
        // The form of arg() with several strings fills all markers in one pass, so a name that
        // happens to contain %2 stays literal. Both name and key are escaped since the label is
        // rich text.
        TemaAtual::escrever(rotulo,
                            nome == k ? k.toHtmlEscaped()
                                      : QStringLiteral("%1<br><small style=\"color:%2\">%3</small>")
                                            .arg(nome.toHtmlEscaped(), TemaAtual::corNoTexto(PapelCor::TextoSuave),
                                                 k.toHtmlEscaped()),
                            m_tema);
        rotulo->setTextFormat(Qt::RichText);
        rotulo->setContentsMargins(6, 2, 6, 2);
        // Lets the alternating row color and the selection show behind the label.
        rotulo->setStyleSheet(QStringLiteral("background: transparent;"));
        rotulo->setProperty("zarn_unidade", k);
        // The table takes ownership of the parentless label and deletes the one from the previous
        // response.
        tabelaServicos->setCellWidget(r, 0, rotulo);

        QString estado = lerTexto(info.value(QLatin1String("estado")));
        const QString subestado = lerTexto(info.value(QLatin1String("subestado")));
        // The substate is added only when present: a state of active with a substate of running
        // reads active (running). The color depends on the ok flag alone, not on these texts.
        if (!subestado.isEmpty())
            estado += QStringLiteral(" (") + subestado + QStringLiteral(")");
        const bool ok = lerFlag(info.value(QLatin1String("ok")), false);
        colocarCelula(tabelaServicos, r, 1, estado, ok ? PapelCor::Sucesso : PapelCor::Erro, m_tema);
        colocarCelula(tabelaServicos, r, 2, textoOuTraco(lerTexto(info.value(QLatin1String("desde")))));
        colocarCelula(tabelaServicos, r, 3, QString::number(lerInteiro64(info.value(QLatin1String("reinicios")), 0)));

        // The undefined default keeps a unit with no heartbeat apart from one whose age is 0. A
        // null age is also treated as no heartbeat and gives the dash.
        const QJsonValue sinal = sinais.value(k, QJsonValue(QJsonValue::Undefined));
        if (sinal.isNull() || sinal.isUndefined()) {
            colocarCelula(tabelaServicos, r, 4, TRACO);
        } else {
            const qint64 a = lerInteiro64(sinal, 0);
            // The comparison is strict, so an age equal to the limit still counts as alive. In the
            // normal case ages below 2 are shown as 1 s, because humanoDuracao() would turn 0 into
            // a dash.
            if (a > SINAL_PARADO_SEG)
                colocarCelula(tabelaServicos, r, 4, tr("há %1 (parado?)").arg(humanoDuracao(a)), PapelCor::Erro, m_tema);
            else
                colocarCelula(tabelaServicos, r, 4, tr("há %1").arg(humanoDuracao(a < 2 ? 1 : a)));
        }
    }
    ajustarAlturaTabela(tabelaServicos);
}

void TabelasServidor::aplicarRede(const QJsonObject& dados)
{
    const QJsonArray rede = lerArray(dados.value(QLatin1String("rede")));
    redeVazia->setVisible(rede.isEmpty());
    tabelaRede->setVisible(!rede.isEmpty());
    tabelaRede->setRowCount(int(rede.size()));
    for (int r = 0; r < rede.size(); ++r) {
        const QJsonObject i = lerObjeto(rede.at(r));
        QStringList enderecos;
        // An interface can have several addresses; they share one cell, separated by commas, and
        // an empty list gives the dash.
        for (const QJsonValue& e : lerArray(i.value(QLatin1String("enderecos"))))
            enderecos << lerTexto(e);
        colocarCelula(tabelaRede, r, 0, lerTexto(i.value(QLatin1String("nome"))));
        colocarCelula(tabelaRede, r, 1, enderecos.isEmpty() ? TRACO : enderecos.join(QStringLiteral(", ")));
        // The rates are passed as raw JSON values so that a missing one shows as a dash rather
        // than as zero. The totals below go through lerNumero() with 0 as the fallback instead.
        colocarCelula(tabelaRede, r, 2, humanoTaxa(i.value(QLatin1String("rx_bps"))));
        colocarCelula(tabelaRede, r, 3, humanoTaxa(i.value(QLatin1String("tx_bps"))));
        colocarCelula(tabelaRede, r, 4, humanoTamanho(lerNumero(i.value(QLatin1String("rx_total")), 0)));
        colocarCelula(tabelaRede, r, 5, humanoTamanho(lerNumero(i.value(QLatin1String("tx_total")), 0)));
        // Receive and transmit errors share one column: 3 and 2 show as 5. A single error is
        // enough for the error color.
        const qint64 erros = lerInteiro64(i.value(QLatin1String("rx_erros")), 0) +
                             lerInteiro64(i.value(QLatin1String("tx_erros")), 0);
        if (erros >= 1)
            colocarCelula(tabelaRede, r, 6, QString::number(erros), PapelCor::Erro, m_tema);
        else
            colocarCelula(tabelaRede, r, 6, QString::number(erros));
    }
    ajustarAlturaTabela(tabelaRede);
}

void TabelasServidor::aplicarSessoes(const QJsonObject& dados, bool coletaPrivilegiada)
{
    const QJsonArray sessoes = lerArray(dados.value(QLatin1String("sessoes")));
    // The flag only chooses the explanation for an empty list; sessions that do arrive are shown
    // whatever its value.
    sessoesVazio->setText(coletaPrivilegiada ? tr("Ninguém logado no servidor agora.")
                                             : tr("A lista de sessões exige a coleta privilegiada."));
    sessoesVazio->setVisible(sessoes.isEmpty());
    tabelaSessoes->setVisible(!sessoes.isEmpty());
    tabelaSessoes->setRowCount(int(sessoes.size()));
    for (int r = 0; r < sessoes.size(); ++r) {
        const QJsonObject s = lerObjeto(sessoes.at(r));
        const QString origem = lerTexto(s.value(QLatin1String("origem")));
        colocarCelula(tabelaSessoes, r, 0, lerTexto(s.value(QLatin1String("usuario"))));
        colocarCelula(tabelaSessoes, r, 1, textoOuTraco(lerTexto(s.value(QLatin1String("tty")))));
        // A session without an origin is presented as local instead of with the dash used for the
        // other empty fields.
        colocarCelula(tabelaSessoes, r, 2, origem.isEmpty() ? tr("local") : origem);
        colocarCelula(tabelaSessoes, r, 3, textoOuTraco(lerTexto(s.value(QLatin1String("desde")))));
    }
    ajustarAlturaTabela(tabelaSessoes);
}

void TabelasServidor::aplicarReinicios(const QJsonObject& dados)
{
    const QJsonArray reinicios = lerArray(dados.value(QLatin1String("reinicios")));
    // Hiding the label also takes the list of an earlier response off the screen.
    if (reinicios.isEmpty()) {
        rotuloReinicios->hide();
        return;
    }
    QStringList linhas;
    // The lines become part of a rich text, so each is escaped before the line breaks are added;
    // escaping after the join would turn the breaks into visible text.
    for (const QJsonValue& v : reinicios)
        linhas << lerTexto(v).toHtmlEscaped();
    rotuloReinicios->setText(tr("<b>Últimos reinícios</b><br>%1").arg(linhas.join(QStringLiteral("<br>"))));
    rotuloReinicios->show();
}

void TabelasServidor::preencherProcessos(QTableWidget* tabela, const QJsonObject& dados, const QString& chave,
                                         bool memoriaPrimeiro)
{
    // Rows keep the order of the array; nothing is sorted here, so the ranking is whatever the
    // response brings.
    const QJsonArray processos = lerArray(dados.value(chave));
    tabela->setRowCount(int(processos.size()));
    for (int r = 0; r < processos.size(); ++r) {
        const QJsonObject p = lerObjeto(processos.at(r));
        const QString cpu = humanoPercentual(p.value(QLatin1String("cpu")));
        const QString memoria = humanoTamanho(lerNumero(p.value(QLatin1String("rss")), 0));
        colocarCelula(tabela, r, 0, QString::number(lerInteiro64(p.value(QLatin1String("pid")), 0)));
        colocarCelula(tabela, r, 1, lerTexto(p.value(QLatin1String("usuario"))));
        colocarCelula(tabela, r, 2, lerTexto(p.value(QLatin1String("comando"))));
        // With memoriaPrimeiro, a process at 12.5 percent and 1536 bytes gets 1.5 KB in column 3
        // and the percentage in column 4; without it the two trade places.
        colocarCelula(tabela, r, 3, memoriaPrimeiro ? memoria : cpu);
        colocarCelula(tabela, r, 4, memoriaPrimeiro ? cpu : memoria);
    }
    ajustarAlturaTabela(tabela);
}

void TabelasServidor::aplicarProcessos(const QJsonObject& dados)
{
    // The CPU list alone decides whether the group is visible. Both tables are refilled either
    // way, so no rows from an earlier response remain.
    grupoProcessos->setVisible(!lerArray(dados.value(QLatin1String("processos_cpu"))).isEmpty());
    preencherProcessos(tabelaProcessosCpu, dados, QStringLiteral("processos_cpu"), false);
    preencherProcessos(tabelaProcessosMemoria, dados, QStringLiteral("processos_memoria"), true);
}

void TabelasServidor::aplicarBanco(const QJsonObject& dados)
{
    const QJsonObject banco = lerObjeto(dados.value(QLatin1String("banco")));
    const double total = lerNumero(banco.value(QLatin1String("total_bytes")), 0);
    const double crescimento = lerNumero(banco.value(QLatin1String("crescimento_dia_bytes")), 0);
    // A missing or zero total hides the whole group, and the early return leaves the old contents
    // untouched behind it.
    grupoBanco->setVisible(total > 0);
    if (total <= 0)
        return;

    QString texto = tr("Ocupa <b>%1</b>.").arg(humanoTamanho(total));
    // Besides skipping the sentence about growth, this condition keeps the divisor of the forecast
    // below above zero.
    if (crescimento > 0) {
        texto += tr(" Cresce cerca de <b>%1 por dia</b> (%2 linhas de histórico nas últimas 24 h).")
                     .arg(humanoTamanho(crescimento), inteiro64(banco.value(QLatin1String("linhas_24h"))));
        // O banco mora na raiz ou em /var: vale o maior livre dos dois.
        double livre = 0;
        for (const QJsonValue& v : lerArray(dados.value(QLatin1String("discos")))) {
            const QJsonObject d = lerObjeto(v);
            const QString ponto = lerTexto(d.value(QLatin1String("ponto")));
            if (ponto == QLatin1String("/") || ponto == QLatin1String("/var"))
                livre = std::max(livre, lerNumero(d.value(QLatin1String("livre")), 0));
        }
        // Whole days, rounded down: 50 GB free at 2 GB a day gives 25, and 5 GB at 2 GB gives 2.
        // When neither mount point is in the list, livre stays 0 and no forecast is added.
        const qint64 dias = livre > 0 ? qint64(livre / crescimento) : 0;
        // From DIAS_ALERTA_ESPACO days upwards the number is plain; below that it takes the error
        // color. In the colored text the chained arg() calls fill the lowest marker first, so the
        // days go to %1 and the color to %2, although %2 comes first in the string.
        if (dias >= DIAS_ALERTA_ESPACO)
            texto += tr(" Nesse ritmo, o espaço livre acaba em cerca de <b>%1 dias</b>.").arg(dias);
        else if (dias >= 1)
            texto += tr(" Nesse ritmo, o espaço livre acaba em cerca de <b style=\"color:%2\">%1 dias</b>.")
                         .arg(dias)
                         .arg(TemaAtual::corNoTexto(PapelCor::Erro));
    }
    // montar() creates this label as plain text for its initial dash, so without the switch the
    // bold tags would be shown literally.
    rotuloBanco->setTextFormat(Qt::RichText);
    TemaAtual::escrever(rotuloBanco, texto, m_tema);

    const QJsonArray tabelas = lerArray(banco.value(QLatin1String("tabelas")));
    // Only the table goes away when there is no list of tables; the sentence about the total
    // stays.
    tabelaBanco->setVisible(!tabelas.isEmpty());
    tabelaBanco->setRowCount(int(tabelas.size()));
    for (int r = 0; r < tabelas.size(); ++r) {
        const QJsonObject t = lerObjeto(tabelas.at(r));
        colocarCelula(tabelaBanco, r, 0, lerTexto(t.value(QLatin1String("nome"))));
        colocarCelula(tabelaBanco, r, 1, humanoTamanho(lerNumero(t.value(QLatin1String("bytes")), 0)));
        colocarCelula(tabelaBanco, r, 2, inteiro64(t.value(QLatin1String("linhas"))));
    }
    ajustarAlturaTabela(tabelaBanco);
}

void TabelasServidor::aplicarTemperatura(const QJsonObject& dados)
{
    int deFora = 0;
    // At most MAX_ZONAS_TEMPERATURA zones are read, and deFora receives the number left out, which
    // the last line reports: with 130 zones, 100 are listed and the closing line mentions 30 more.
    const QList<QJsonObject> temperaturas =
        lerObjetos(dados.value(QLatin1String("temperaturas")), MAX_ZONAS_TEMPERATURA, &deFora);
    if (temperaturas.isEmpty()) {
        grupoTemperatura->hide();
        return;
    }
    QStringList linhas;
    for (const QJsonObject& t : temperaturas) {
        // O nome da zona vem do servidor: entra escapado no texto rico.
        linhas << tr("%1: <b>%2 °C</b>")
                      .arg(lerTexto(t.value(QLatin1String("zona"))).toHtmlEscaped(),
                           QLocale().toString(lerNumero(t.value(QLatin1String("celsius")), 0), 'f', 1));
    }
    if (deFora > 0)
        linhas << tr("… e mais %1 zonas").arg(deFora);
    // The whole text is replaced on each response, so zones that are no longer reported disappear.
    rotuloTemperatura->setText(linhas.join(QStringLiteral("<br>")));
    grupoTemperatura->show();
}

}
