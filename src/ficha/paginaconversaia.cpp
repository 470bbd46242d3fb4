/*
 * Turns the agent's history, received as JSON, into rich text for the conversation view, and reads
 * back the links clicked in it. Each interaction becomes an operator bubble and, when there is
 * something to show, an agent bubble; the same pass records which proposals were drawn as waiting,
 * so the caller can check a click against them. A short signature of the same items lets the
 * caller skip drawing an equal history. Nothing is kept between calls: permissions, detailed mode
 * and decisions under way come in through Situacao.
 */
#include "ficha/paginaconversaia.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QUrl>

#include "nucleo/leituras.h"

namespace zarn {

namespace {

// A free function has no translation context of its own, so the texts are looked up under the
// panel's context; the catalogue entries must stay under that name to be found.
QString tr(const char* texto)
{
    return QCoreApplication::translate("PainelAgenteIA", texto);
}

QString L(const char* s)
{
    return QString::fromLatin1(s);
}

const QString ESQUEMA = QStringLiteral("decidir");

// An exact match: any other class is drawn as an ordinary proposal and is entered in aguardando as
// false, which lets the panel approve it without asking for the device name.
bool eCritica(const QJsonObject& item)
{
    return lerTexto(item.value(L("classe"))) == L("CATASTROFICO");
}

// The text must arrive escaped, because it enters the markup as it is; escaping it here as well
// would show the entities to the reader. The pre element keeps the line breaks between commands
// and between output lines.
QString blocoDeSaida(const QString& textoEscapado)
{
    return QStringLiteral("<table class='saida' width='100%'><tr><td class='saida'><pre>%1</pre></td></tr></table>")
        .arg(textoEscapado);
}

// A linha de estado de um item que já saiu da espera; vazio quando não há.
QString linhaDeEstado(const QString& status, const QString& motor)
{
    // The result is plain text, with motor as the server sent it; celulaDoAgente escapes the
    // finished line, so no branch here may add markup.
    if (status == L("ERRO"))
        return tr("Erro ao processar.");
    if (status == L("RECUSADA"))
        return tr("Recusada.");
    if (status == L("APROVADA"))
        return tr("Aprovada — na fila para aplicar…");
    if (status == L("EXECUTADA"))
        return motor.isEmpty() ? tr("Alteração aplicada.") : tr("Alteração aplicada. · IA: %1").arg(motor);
    // Without a motor there is nothing to add to an answered item, so it falls through to the
    // empty result and gets no state line.
    if (status == L("RESPONDIDA") && !motor.isEmpty())
        return tr("IA: %1").arg(motor);
    return {};
}

QString blocoDeProposta(const QJsonObject& item, int codigo, const PaginaConversaIA::Situacao& s,
                        const QStringList& comandos)
{
    const bool critica = eCritica(item);
    QString h = critica ? QStringLiteral("<div class='%1'><div class='%2'>%3</div>")
                              .arg(L("prop-perigo"), L("prop-titulo-perigo"),
                                   tr("⚠ Alteração CRÍTICA — revise com atenção"))
                        : QStringLiteral("<div class='%1'><div class='%2'>%3</div>")
                              .arg(L("prop"), L("prop-titulo"), tr("Alteração proposta — revise antes de aplicar"));
    const QString explicacao = lerTexto(item.value(L("explicacao")));
    const QString resposta = lerTexto(item.value(L("resposta")));
    // Explicação que só repete a resposta não aparece duas vezes.
    if (!explicacao.isEmpty() && explicacao.trimmed() != resposta.trimmed())
        h += QStringLiteral("<div class='prop-exp'>%1</div>").arg(escaparHtml(explicacao));
    QStringList escapados;
    for (const QString& c : comandos)
        escapados << escaparHtml(c);
    // One command per line in a single block. Each was escaped above, as blocoDeSaida requires.
    h += blocoDeSaida(escapados.join(QLatin1Char('\n')));
    // Three exclusive endings, in this order: without the right to approve there are no links at
    // all; a decision already being sent replaces the links, so it can't be clicked twice;
    // otherwise both links are drawn.
    if (!s.podeAprovar) {
        h += QStringLiteral("<div class='estado'>%1</div>").arg(tr("Aguardando aprovação de um administrador."));
    } else if (s.decisoesEmEnvio.contains(codigo)) {
        h += QStringLiteral("<div class='espera'>%1</div>").arg(tr("Enviando a decisão…"));
    } else {
        if (critica)
            h += QStringLiteral("<div class='prop-exp'>%1</div>")
                     .arg(tr("Para aplicar, digite o nome do dispositivo (é pedido ao clicar em Aplicar)."));
        // The attribute values need no escaping because both addresses are built from an integer.
        // All four values go into one arg call, so none is searched for the place marks of
        // another.
        h += QStringLiteral("<table class='acoes'><tr><td class='bt-recusar'><a class='bt-recusar' "
                            "href='%1'>%2</a></td><td width='8'></td><td class='bt-aplicar'><a "
                            "class='bt-aplicar' href='%3'>%4</a></td></tr></table>")
                 .arg(PaginaConversaIA::linkRecusar(codigo), tr("Recusar"), PaginaConversaIA::linkAplicar(codigo),
                      tr("Aplicar"));
    }
    h += QStringLiteral("</div>");
    return h;
}

// A célula do agente para um item; vazia quando não há nada a mostrar.
QString celulaDoAgente(const QJsonObject& item, const PaginaConversaIA::Situacao& s, QHash<int, bool>& aguardando)
{
    const QString status = lerTexto(item.value(L("status")));
    const QString saida = lerTexto(item.value(L("saida")));
    const int codigo = lerInteiro(item.value(L("codigo")), 0);
    QString c;
    // A pending item ends here: its partial output shows only in detailed mode, and answer,
    // proposal and state line are not considered yet.
    if (status == L("PENDENTE")) {
        c += QStringLiteral("<div class='espera'>%1</div>")
                 .arg(s.modoDetalhado ? tr("Processando…") : tr("Pensando…"));
        if (s.modoDetalhado && !saida.isEmpty())
            c += blocoDeSaida(escaparHtml(saida));
        return c;
    }
    if (status == L("EXECUTANDO"))
        c += QStringLiteral("<div class='espera'>%1</div>").arg(tr("Aplicando no equipamento…"));
    const QString resposta = lerTexto(item.value(L("resposta")));
    if (!resposta.isEmpty())
        c += escaparHtml(resposta);
    QStringList comandos;
    for (const QJsonValue& v : lerArray(item.value(L("comandos"))))
        comandos << lerTexto(v);
    // A proposal without commands is neither drawn as one nor entered in aguardando, so a click
    // can't decide it. The entry is made even when podeAprovar is false, because the panel also
    // counts waiting proposals for operators who can't approve them.
    if (status == L("AGUARDA_APROVACAO") && !comandos.isEmpty()) {
        c += blocoDeProposta(item, codigo, s, comandos);
        aguardando.insert(codigo, eCritica(item));
    }
    // Past the pending state the output is shown whether or not detailed mode is on.
    if (!saida.isEmpty())
        c += blocoDeSaida(escaparHtml(saida));
    const QString estado = linhaDeEstado(status, lerTexto(item.value(L("motor"))));
    if (!estado.isEmpty())
        c += QStringLiteral("<div class='estado'>%1</div>").arg(escaparHtml(estado));
    return c;
}

}

QString escaparHtml(const QString& texto)
{
    QString r = texto;
    // The ampersand has to go first. "a<b&c" becomes "a<b&amp;c" and then "a&lt;b&amp;c";
    // replacing "<" first would turn its entity into "&amp;lt;".
    r.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    r.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    r.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return r;
}

QString PaginaConversaIA::assinatura(const QJsonArray& itens)
{
    // Code 7, PENDENTE, with an output of 4 characters gives "7:PENDENTE:4"; when the output grows
    // to 9 the signature changes and the page is redrawn. Other fields don't count, so a redraw
    // for any other reason has to be forced by the caller. An empty history gives an empty string.
    QStringList partes;
    partes.reserve(itens.size());
    for (const QJsonValue& v : itens) {
        const QJsonObject o = lerObjeto(v);
        // Um arg só com os três: um "%1" vindo do servidor não é trocado de novo.
        partes << QStringLiteral("%1:%2:%3")
                      .arg(QString::number(lerInteiro(o.value(L("codigo")), 0)), lerTexto(o.value(L("status"))),
                           QString::number(lerTexto(o.value(L("saida"))).size()));
    }
    return partes.join(QLatin1Char('|'));
}

QString PaginaConversaIA::html(const QJsonArray& itens, const Situacao& situacao, QHash<int, bool>& aguardando)
{
    // Cleared before the early return, so an empty history leaves no proposal from the previous
    // drawing open to a click.
    aguardando.clear();
    if (itens.isEmpty())
        return QStringLiteral("<div class='estado'>%1</div>").arg(tr("Comece a conversa abaixo."));
    QString h;
    for (const QJsonValue& v : itens) {
        const QJsonObject item = lerObjeto(v);
        h += QStringLiteral("<table class='turno' width='100%'><tr><td width='20%'></td><td class='eu' align='right'>%1</td>"
                            "</tr></table>")
                 .arg(escaparHtml(lerTexto(item.value(L("pedido")))));
        const QString celula = celulaDoAgente(item, situacao, aguardando);
        // An item with no answer, output, proposal or state line keeps just the operator's bubble,
        // not an empty box below it.
        if (!celula.isEmpty())
            h += QStringLiteral("<table class='turno'><tr><td class='ia'>%1</td><td width='15%'></td></tr></table>")
                     .arg(celula);
    }
    return h;
}

QString PaginaConversaIA::folha(const Tema& t)
{
    // The place marks are shared between rules: %2 colours both the operator's bubble and the edge
    // of an ordinary proposal, %7 the critical edge, its title and the apply button. The order of
    // the arg list must follow these numbers.
    return QStringLiteral(
               "body { font-family: sans-serif; font-size: 12px; color: %1; }"
               "table.turno { margin: 0 0 10px 0; }"
               "td.eu { background-color: %2; color: %3; padding: 7px 11px; }"
               "td.ia { background-color: %4; color: %1; padding: 7px 11px;        border: 1px solid %5; }"
               "div.espera { color: %6; font-style: italic; }"
               "div.estado { color: %6; font-size: 11px; margin-top: 3px; }"
               "div.prop { background-color: %8; border-left: 4px solid %2; padding: 6px 9px;           margin: 5px 0; }"
               "div.prop-perigo { background-color: %8; border-left: 4px solid %7;                  padding: 6px 9px; "
               "margin: 5px 0; }"
               "div.prop-titulo { font-weight: 700; }"
               "div.prop-titulo-perigo { font-weight: 700; color: %7; }"
               "div.prop-exp { color: %6; }"
               "table.saida { margin: 5px 0; }"
               "td.saida { background-color: %8; padding: 7px 9px; }"
               "table.acoes { margin: 6px 0 2px 0; }"
               "td.bt-recusar { background-color: %4; border: 1px solid %5; padding: 4px 12px; }"
               "td.bt-aplicar { background-color: %7; padding: 4px 12px; }"
               "a.bt-recusar { color: %1; text-decoration: none; font-weight: 600; }"
               "a.bt-aplicar { color: #ffffff; text-decoration: none; font-weight: 600; }"
               "pre { white-space: pre-wrap; margin: 0; font-family: monospace;      line-height: 100%%; }")
        .arg(t.texto.name(), t.destaque.name(), t.textoDestaque.name(), t.cartao.name(), t.borda.name(),
             t.textoSuave.name(), t.erro.name(), t.fundoAlternado.name());
}

QString PaginaConversaIA::linkRecusar(int interacao)
{
    return QStringLiteral("decidir://recusar/%1").arg(interacao);
}

QString PaginaConversaIA::linkAplicar(int interacao)
{
    return QStringLiteral("decidir://aplicar/%1").arg(interacao);
}

bool PaginaConversaIA::lerLink(const QUrl& url, Decisao& decisao)
{
    // With another scheme decisao is left untouched. The scheme must stay equal to the one written
    // in linkRecusar and linkAplicar.
    if (url.scheme() != ESQUEMA)
        return false;
    decisao.acao = url.host();
    bool ok = false;
    const int codigo = url.path().mid(1).toInt(&ok, 10);
    decisao.interacao = ok ? codigo : 0;
    return true;
}

}
