/*
 * Turns the JSON sections of an inventory response into table rows, Wi-Fi summary chips and footer
 * text. Each painter takes the same path: comecar readies the table, the rows are filled while an
 * EnchimentoEmBloco lives, the block is ended, terminar turns sorting back on and places the copy
 * buttons, and the empty notice and the filter close the job. The raw value to copy travels in
 * Qt::UserRole of column 0, written by the painter and read by terminar. Numeric cells carry a
 * sort key apart from their text, with ORDEM_AUSENTE for a missing value.
 */
#include "ficha/pintorinventario.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>
#include <optional>

#include "ficha/botaocopiar.h"
#include "ficha/enchimentoembloco.h"
#include "ficha/formatosficha.h"
#include "ficha/itemnumerico.h"
#include "ficha/itemtexto.h"
#include "nucleo/auxiliares.h"
#include "nucleo/temaatual.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

QString tr(const char* texto)
{
    return QCoreApplication::translate("FichaDispositivo", texto);
}

const QString TRACO = QStringLiteral("—");

QString ouTraco(const QString& s)
{
    return s.isEmpty() ? TRACO : s;
}

// Largura máxima de um chip do resumo Wi-Fi: um nome longo de cliente é
// encurtado e não alarga a ficha (o texto inteiro fica na dica).
constexpr int LARGURA_MAXIMA_CHIP = 280;
// O preenchimento horizontal e a borda do chip (estiloChip), dos dois lados.
constexpr int FOLGA_CHIP = 2 * (10 + 1);

// Teto de linhas que o servidor manda quando não diz outro. É também o
// máximo que a ficha pinta de uma lista: cada linha leva um botão de copiar,
// e 10.000 linhas de um servidor que passou do teto travavam a ficha.
constexpr int TETO_PADRAO = 500;

int linhasAPintar(qsizetype itens)
{
    return int(qMin<qsizetype>(itens, TETO_PADRAO));
}

// The 10px side padding and 1px border are counted again in FOLGA_CHIP; change them together or
// the shortened text won't fit its chip.
QString estiloChip(const Tema& tema)
{
    return QStringLiteral("color: %1; border: 1px solid %2; border-radius: 999px; padding: 3px 10px;")
        .arg(tema.texto.name(), tema.borda.name());
}

// A cor de qualidade (sinal, CCQ) pelo papel no tema quando ela é do tema, para
// seguir a troca; o laranja de atenção é o mesmo em todo tema.
void colorirQualidade(QTableWidgetItem* it, const QColor& cor, const Tema& tema)
{
    if (cor == tema.sucesso)
        TemaAtual::colorir(it, PapelCor::Sucesso, tema);
    else if (cor == tema.erro)
        TemaAtual::colorir(it, PapelCor::Erro, tema);
    else
        it->setForeground(cor);
}

// The number is the sort key next to the text, so -67 dBm sorts as -67 and not letter by letter. A
// missing signal returns early with a dash and gets neither colour nor tooltip.
ItemNumerico* itemSinal(const QJsonObject& cliente, const QString& chave, const QString& dica, const Tema& tema)
{
    const QJsonValue v = cliente.value(chave);
    if (!presente(v))
        return new ItemNumerico(TRACO, ORDEM_AUSENTE);
    const int dbm = v.toInt();
    auto* it = new ItemNumerico(QStringLiteral("%1 dBm").arg(dbm), dbm);
    colorirQualidade(it, corDoSinal(dbm, tema), tema);
    it->setToolTip(dica);
    return it;
}

QString bpsOuTraco(const QJsonValue& v)
{
    return presente(v) ? humanoBps(v.toDouble()) : TRACO;
}

}

// chave serves twice: it names the list inside resposta and is the name looked for in the truncado
// array. A missing idade_seg means nothing was collected yet, so the text says that instead of an
// age.
QString PintorInventario::textoRodape(const QJsonObject& resposta, const QString& chave)
{
    const QJsonValue idade = resposta.value(QStringLiteral("idade_seg"));
    QString texto = presente(idade)
        ? tr("Coletado há %1.").arg(formatarIdade(idade))
        : tr("Inventário ainda não coletado — o coletor busca ao abrir esta janela.");
    bool cortada = false;
    for (const QJsonValue& v : resposta.value(QStringLiteral("truncado")).toArray())
        cortada = cortada || v.toString() == chave;
    // The server's own limit goes into the sentence unless the list is longer than TETO_PADRAO.
    // With teto 2000 and 800 items the table paints 500, so the footer says 500; with teto 300 and
    // the list named in truncado it says 300.
    int teto = resposta.value(QStringLiteral("teto")).toInt(TETO_PADRAO);
    // Cortada aqui, mesmo sem o servidor dizer: a lista passou do que a ficha pinta.
    if (resposta.value(chave).toArray().size() > TETO_PADRAO) {
        cortada = true;
        teto = TETO_PADRAO;
    }
    if (cortada)
        texto += QLatin1Char(' ') + tr("Mostrando as primeiras %1 linhas.").arg(teto);
    return texto;
}

// Sorting must be off before any setItem: with it on, a cell put in the sort column can move its
// row at once, and the next cells of that row land in another one.
void PintorInventario::comecar(ListaInventario& lista, int linhas)
{
    QTableWidget* t = lista.tabela;
    t->setSortingEnabled(false);
    t->clearContents();
    t->setRowCount(linhas);
}

// Closes what comecar opened. With usaDadoDoUsuario the painter must already have put the value to
// copy in Qt::UserRole of column 0; without it only the sorting comes back.
void PintorInventario::terminar(ListaInventario& lista, int, bool usaDadoDoUsuario)
{
    QTableWidget* t = lista.tabela;
    // A célula sob o botão não pinta texto (o botão já o mostra); o texto fica
    // num papel próprio, de onde a ordenação e o filtro o leem. Feito antes de
    // ligar a ordenação, para não reordenar linha a linha.
    if (usaDadoDoUsuario) {
        for (int r = 0; r < t->rowCount(); ++r) {
            QTableWidgetItem* it = t->item(r, 0);
            // A cell with no value keeps its text painted, since no button will cover it and its
            // dash would vanish.
            if (it && !it->data(Qt::UserRole).toString().isEmpty())
                ItemTexto::cobrirTexto(*it);
        }
    }
    // Turning it on sorts at once by the header's current section and order, so rows may change
    // place here.
    t->setSortingEnabled(true);
    if (!usaDadoDoUsuario)
        return;
    // Os botões vão depois da ordenação: cada um fica na linha em que a célula parou.
    for (int r = 0; r < t->rowCount(); ++r) {
        const QTableWidgetItem* it = t->item(r, 0);
        const QString valor = it ? it->data(Qt::UserRole).toString() : QString();
        if (valor.isEmpty()) {
            t->removeCellWidget(r, 0);
            continue;
        }
        // The button gets two strings: the text shown and the value to copy. For a Wi-Fi client
        // the first holds name, MAC and IP, the second just the MAC.
        t->setCellWidget(r, 0, criarBotaoCopiar(ItemTexto::textoDe(*it), valor, t));
    }
}

void PintorInventario::pintarIps(ListaInventario& lista, const QJsonArray& ips)
{
    QTableWidget* t = lista.tabela;
    const int n = linhasAPintar(ips.size());
    comecar(lista, n);
    // Held in an optional so that reset can end the block before the function does; a plain local
    // would still be alive during terminar.
    std::optional<EnchimentoEmBloco> bloco(std::in_place, t, 0);
    for (int i = 0; i < n; ++i) {
        const QJsonObject o = ips.at(i).toObject();
        const QString ip = o.value(QStringLiteral("ip")).toString();
        auto* celulaIp = new ItemNumerico(ouTraco(ip), ordemDoIp(ip));
        celulaIp->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The raw address, not the dash: an empty one tells terminar to leave the row without a
        // button.
        celulaIp->setData(Qt::UserRole, ip);
        t->setItem(i, 0, celulaIp);

        const QJsonValue prefixo = o.value(QStringLiteral("prefixo"));
        t->setItem(i, 1, presente(prefixo)
                             ? new ItemNumerico(QStringLiteral("/%1").arg(prefixo.toInt()), prefixo.toInt())
                             : new ItemNumerico(TRACO, ORDEM_AUSENTE));

        QString placa = o.value(QStringLiteral("interface")).toString();
        // No interface name: the index takes its place. Fifteen digits in 'g' format print 1234567
        // in full, where the default six would give 1.23457e+06. A missing index gives an empty
        // string, which becomes a dash.
        if (placa.isEmpty()) {
            const QJsonValue indice = o.value(QStringLiteral("indice"));
            placa = indice.isDouble() ? QString::number(indice.toDouble(), 'g', 15) : indice.toVariant().toString();
        }
        t->setItem(i, 2, new ItemTexto(ouTraco(placa)));
        t->setItem(i, 3, new ItemTexto(o.value(QStringLiteral("dinamico")).toBool() ? tr("dinâmico (DHCP/PPP)")
                                                                                      : tr("fixo")));
    }
    bloco.reset();
    terminar(lista, 0, true);
    ListaInventario::mostrarVazio(lista, ips.isEmpty(), tr("Nenhum IP coletado ainda."));
    ListaInventario::aplicarFiltro(lista);
}

// No cell gets a Qt::UserRole value here and terminar is told false, so this table has sorting but
// no copy buttons.
void PintorInventario::pintarRotas(ListaInventario& lista, const QJsonArray& rotas, const Tema& tema)
{
    QTableWidget* t = lista.tabela;
    const int n = linhasAPintar(rotas.size());
    comecar(lista, n);
    std::optional<EnchimentoEmBloco> bloco(std::in_place, t, 0);
    for (int i = 0; i < n; ++i) {
        const QJsonObject o = rotas.at(i).toObject();
        const QJsonValue distancia = o.value(QStringLiteral("distancia"));
        const bool ativa = o.value(QStringLiteral("ativa")).toBool();
        QTableWidgetItem* celulas[] = {
            new ItemTexto(ouTraco(o.value(QStringLiteral("destino")).toString())),
            new ItemTexto(ouTraco(o.value(QStringLiteral("gateway")).toString())),
            new ItemTexto(ouTraco(o.value(QStringLiteral("interface")).toString())),
            presente(distancia) ? new ItemNumerico(QString::number(distancia.toInt()), distancia.toInt())
                                : new ItemNumerico(TRACO, ORDEM_AUSENTE),
            new ItemTexto(ouTraco(o.value(QStringLiteral("origem")).toString())),
            new ItemTexto(ativa ? tr("ativa") : tr("inativa")),
        };
        for (int c = 0; c < 6; ++c) {
            if (!ativa)
                TemaAtual::colorir(celulas[c], PapelCor::Neutro, tema);
            t->setItem(i, c, celulas[c]);
        }
    }
    bloco.reset();
    terminar(lista, 0, false);
    ListaInventario::mostrarVazio(lista, rotas.isEmpty(), tr("Nenhuma rota coletada ainda."));
    ListaInventario::aplicarFiltro(lista);
}

// The summary counts every client received while the table stops at the row limit: with 800
// clients the first chip says 800 and the table has 500 rows. resumo must already have a layout,
// where the chips go.
void PintorInventario::pintarWifi(ListaInventario& lista, QWidget* resumo, const QJsonArray& arr, const Tema& tema)
{
    QList<QJsonObject> clientes;
    clientes.reserve(arr.size());
    for (const QJsonValue& v : arr)
        clientes << v.toObject();
    const int n = int(clientes.size());

    // Chips: a linha é refeita do zero a cada pintura.
    QLayout* linha = resumo->layout();
    // A layout item doesn't own its widget, so both are deleted; takeAt returns null once the
    // layout is empty and ends the loop.
    while (QLayoutItem* item = linha->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    double somaSinal = 0;
    int comSinal = 0;
    // Index of the client with the weakest signal, -1 while none has one. The strict comparison
    // keeps the first of a tie: with -60, -75, -75 it ends at 1.
    int pior = -1;
    double totalBytes = 0, passando = 0;
    for (int i = 0; i < n; ++i) {
        const QJsonObject& c = clientes.at(i);
        const QJsonValue sinal = c.value(QStringLiteral("sinal"));
        if (presente(sinal)) {
            somaSinal += sinal.toDouble();
            ++comSinal;
            if (pior < 0 || sinal.toInt() < clientes.at(pior).value(QStringLiteral("sinal")).toInt())
                pior = i;
        }
        totalBytes += c.value(QStringLiteral("bytes_tx")).toDouble() + c.value(QStringLiteral("bytes_rx")).toDouble();
        passando += c.value(QStringLiteral("throughput_tx")).toDouble()
                    + c.value(QStringLiteral("throughput_rx")).toDouble();
    }
    // The label is styled before it is measured, with 280 - 22 = 258 pixels left for the text.
    // Plain text format keeps markup in a client's name from being interpreted.
    auto chip = [resumo, linha, &tema](const QString& texto) {
        auto* r = new QLabel(texto, resumo);
        r->setObjectName(QStringLiteral("chipWifi"));
        r->setTextFormat(Qt::PlainText);
        TemaAtual::estilizar(r, tema, estiloChip);
        r->setMaximumWidth(LARGURA_MAXIMA_CHIP);
        const QString curto =
            r->fontMetrics().elidedText(texto, Qt::ElideRight, LARGURA_MAXIMA_CHIP - FOLGA_CHIP);
        r->setText(curto);
        r->setToolTip(dicaLiteral(texto));
        linha->addWidget(r);
    };
    if (n > 0) {
        chip(tr("%1 cliente(s)").arg(n));
        if (passando > 0)
            chip(tr("passando agora %1").arg(humanoBps(passando)));
        // Averages only the clients that report a signal, and the test also prevents a division by
        // zero. Adding 0.5 and taking the floor rounds halves upward: -125 over 2 is -62.5 and
        // shows as -62.
        if (comSinal > 0)
            chip(tr("sinal médio %1 dBm").arg(qint64(std::floor(somaSinal / comSinal + 0.5))));
        chip(tr("total desde a conexão %1").arg(formatarBytes(totalBytes)));
        if (n >= 2 && pior >= 0) {
            const QJsonObject& c = clientes.at(pior);
            QString nome = c.value(QStringLiteral("identificacao")).toString();
            if (nome.isEmpty())
                nome = c.value(QStringLiteral("mac")).toString();
            chip(tr("pior sinal: %1 (%2 dBm)").arg(nome).arg(c.value(QStringLiteral("sinal")).toInt()));
        }
    }
    resumo->setVisible(n > 0);

    QTableWidget* t = lista.tabela;
    const int linhas = linhasAPintar(n);
    comecar(lista, linhas);
    std::optional<EnchimentoEmBloco> bloco(std::in_place, t, 0);
    const QString dicaSinalBase = tr("o que o AP recebe do cliente");
    for (int i = 0; i < linhas; ++i) {
        const QJsonObject& c = clientes.at(i);
        auto txt = [&c](const char* k) { return c.value(QLatin1String(k)).toString(); };
        auto val = [&c](const char* k) { return c.value(QLatin1String(k)); };

        const QString mac = txt("mac");
        const QString ident = txt("identificacao");
        // Builds "name · MAC · IP", dropping what is missing; without a name or MAC it starts with
        // the dash. Only the MAC goes to Qt::UserRole below.
        QString cliente = !ident.isEmpty() ? QStringLiteral("%1 · %2").arg(ident, mac) : ouTraco(mac);
        if (!txt("ip").isEmpty())
            cliente += QStringLiteral(" · ") + txt("ip");
        auto* c0 = new ItemTexto(cliente);
        c0->setData(Qt::UserRole, mac);
        t->setItem(i, 0, c0);
        t->setItem(i, 1, new ItemTexto(ouTraco(txt("interface"))));

        QStringList cadeias;
        for (const char* k : {"sinal_ch0", "sinal_ch1"}) {
            if (presente(val(k)))
                cadeias << QStringLiteral("%1 %2").arg(QLatin1String(k).right(3)).arg(val(k).toInt());
        }
        QString dica = dicaSinalBase;
        if (!cadeias.isEmpty())
            dica += tr(" · por cadeia: %1 dBm").arg(cadeias.join(QStringLiteral(" / ")));
        t->setItem(i, 2, itemSinal(c, QStringLiteral("sinal"), dica, tema));
        t->setItem(i, 3, itemSinal(c, QStringLiteral("sinal_remoto"),
                                   tr("o que o CLIENTE recebe do AP (tx-signal-strength)"), tema));

        t->setItem(i, 4, presente(val("snr")) ? new ItemNumerico(QStringLiteral("%1 dB").arg(val("snr").toInt()),
                                                                 val("snr").toInt())
                                              : new ItemNumerico(TRACO, ORDEM_AUSENTE));

        QStringList ccq;
        for (const char* k : {"ccq_tx", "ccq_rx"}) {
            if (presente(val(k)))
                ccq << QStringLiteral("%1%").arg(val(k).toInt());
        }
        if (ccq.isEmpty()) {
            t->setItem(i, 5, new ItemNumerico(TRACO, ORDEM_AUSENTE));
        } else {
            // The transmit value leads: it gives the sort key and the colour. With only ccq_rx the
            // cell shows and colours that value, but sorts with the missing ones.
            const bool temTx = presente(val("ccq_tx"));
            auto* it = new ItemNumerico(ccq.join(QLatin1Char(' ')), temTx ? val("ccq_tx").toInt() : ORDEM_AUSENTE);
            colorirQualidade(it, corDoCcq(temTx ? val("ccq_tx").toInt() : val("ccq_rx").toInt(), tema), tema);
            t->setItem(i, 5, it);
        }

        // Receive comes first here, while the rate and byte columns put transmit first. The key is
        // the sum of both, so a client with neither value sorts as 0, not as missing.
        t->setItem(i, 6, new ItemNumerico(QStringLiteral("%1 / %2").arg(bpsOuTraco(val("throughput_rx")),
                                                                         bpsOuTraco(val("throughput_tx"))),
                                          val("throughput_rx").toDouble() + val("throughput_tx").toDouble()));

        // The ready-made texts win over the numbers, and equal texts are shown once. The key is
        // still the numeric taxa_tx, so a row with text but no number sorts as missing.
        QString taxa;
        if (!txt("taxa_tx_texto").isEmpty()) {
            taxa = txt("taxa_tx_texto");
            if (!txt("taxa_rx_texto").isEmpty() && txt("taxa_rx_texto") != taxa)
                taxa += QStringLiteral(" / ") + txt("taxa_rx_texto");
        } else {
            taxa = QStringLiteral("%1 / %2").arg(bpsOuTraco(val("taxa_tx")), bpsOuTraco(val("taxa_rx")));
        }
        t->setItem(i, 7, new ItemNumerico(taxa, presente(val("taxa_tx")) ? val("taxa_tx").toDouble() : ORDEM_AUSENTE));

        t->setItem(i, 8, new ItemNumerico(QStringLiteral("%1 / %2").arg(formatarBytes(val("bytes_tx")),
                                                                         formatarBytes(val("bytes_rx"))),
                                          val("bytes_tx").toDouble() + val("bytes_rx").toDouble()));

        QStringList extras;
        if (presente(val("distancia")))
            extras << tr("%1 km").arg(val("distancia").toInt());
        if (presente(val("retx")))
            extras << tr("retx %1").arg(val("retx").toInt());
        if (!txt("versao").isEmpty())
            extras << tr("RouterOS %1").arg(txt("versao"));
        QString conectado = formatarIdade(val("tempo"));
        if (!extras.isEmpty())
            conectado += QStringLiteral(" · ") + extras.join(QStringLiteral(" · "));
        t->setItem(i, 9, new ItemNumerico(conectado, presente(val("tempo")) ? val("tempo").toDouble() : ORDEM_AUSENTE));
    }
    bloco.reset();
    terminar(lista, 0, true);
    ListaInventario::mostrarVazio(lista, n == 0, tr("Nenhum cliente conectado agora."));
    ListaInventario::aplicarFiltro(lista);
}

}
