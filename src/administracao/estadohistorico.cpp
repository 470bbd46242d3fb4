/*
 * Turns a maintenance reply into display text without keeping any state. resumo() builds one
 * running sentence from the totals, the start of the detailed history, the last run and the
 * cleanup warning. notas() builds the list of notes and asks agregacaoAtrasada() whether to add
 * the delay warning. Numbers are read with 0 as fallback, and empty dates drop their sentence or
 * note.
 */
#include "administracao/estadohistorico.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLocale>

#include "nucleo/auxiliares.h"
#include "nucleo/leituras.h"

namespace zarn {

namespace {

constexpr qint64 ATRASO_MAXIMO_S = 7200;

// The class has no tr() of its own, so this one supplies the translation context; the name must
// stay equal to the one the translations are stored under.
QString tr(const char* texto)
{
    return QCoreApplication::translate("zarn::EstadoHistorico", texto);
}

}

// Compares with the JSON value true itself: when the key is present, false, null, 1 and "true" all
// count as not migrated.
bool EstadoHistorico::migrado(const QJsonObject& resposta)
{
    return !resposta.contains(QStringLiteral("migrado"))
        || resposta.value(QStringLiteral("migrado")) == QJsonValue(true);
}

QString EstadoHistorico::resumo(const QJsonObject& r, bool expurgoLigado)
{
    const QLocale locale;
    QString texto = tr("Histórico: %1 linhas em %2 MB. ")
                        .arg(locale.toString(lerInteiro64(r.value(QStringLiteral("total_linhas")), 0)),
                             locale.toString(lerNumero(r.value(QStringLiteral("total_mb")), 0), 'f', 1));
    // Looks for one table by name and stops at the first match, even when its date is empty.
    for (const QJsonValue& v : lerArray(r.value(QStringLiteral("tabelas")))) {
        const QJsonObject t = lerObjeto(v);
        if (lerTexto(t.value(QStringLiteral("tabela"))) != QLatin1String("HISTORICO_METRICA"))
            continue;
        const QString desde = lerTexto(t.value(QStringLiteral("mais_antigo")));
        if (!desde.isEmpty())
            texto += tr("Detalhado desde %1 UTC. ").arg(desde);
        break;
    }
    const QJsonValue ultimaValor = r.value(QStringLiteral("ultima"));
    // A null or missing "ultima" is not an object and means that maintenance has not run yet.
    if (ultimaValor.isObject()) {
        const QJsonObject u = ultimaValor.toObject();
        // All values go in one arg() call, so a percent mark inside a server text is not taken for
        // a placeholder.
        texto += tr("Última manutenção em %1 UTC (%2 ms): %3 hora(s) e %4 dia(s) resumidos, "
                    "%5 linha(s) apagada(s).")
                     .arg(lerTexto(u.value(QStringLiteral("iniciado_em"))),
                          locale.toString(lerInteiro64(u.value(QStringLiteral("duracao_ms")), 0)),
                          QString::number(lerInteiro64(u.value(QStringLiteral("horas_agregadas")), 0)),
                          QString::number(lerInteiro64(u.value(QStringLiteral("dias_agregados")), 0)),
                          locale.toString(lerInteiro64(u.value(QStringLiteral("linhas_apagadas")), 0)));
        // Needs an explicit false; a missing or null "sucesso" is not reported as a failure.
        if (u.value(QStringLiteral("sucesso")) == QJsonValue(false))
            texto += tr(" FALHOU: %1").arg(lerTexto(u.value(QStringLiteral("erro"))));
    } else {
        texto += tr("A manutenção ainda não rodou.");
    }
    if (!expurgoLigado)
        texto += tr("  ⚠ A limpeza automática está DESLIGADA: o histórico detalhado não é apagado e o "
                    "banco cresce sem limite.");
    return texto;
}

QStringList EstadoHistorico::notas(const QJsonObject& r, const QDateTime& agoraUtc)
{
    QStringList linhas;
    if (!lerArray(r.value(QStringLiteral("tabelas"))).isEmpty())
        linhas << tr("“Guarda desde” é o registro mais antigo de cada tabela, em UTC — é o efeito real dos "
                     "prazos acima. A contagem de linhas é a estimativa do próprio banco (contar linha por "
                     "linha em tabelas de milhões de registros deixaria esta tela lenta).");
    const QString ate = lerTexto(
        lerObjeto(r.value(QStringLiteral("progresso"))).value(QStringLiteral("METRICA_HORA")));
    if (!ate.isEmpty()) {
        // Escaped because the notes are rich text. The raw text goes to agregacaoAtrasada(), which
        // has to parse it.
        QString linha = tr("Agregação concluída até %1 UTC.").arg(ate.toHtmlEscaped());
        if (agregacaoAtrasada(ate, agoraUtc))
            linha += QLatin1Char(' ')
                + tr("<b>A agregação está atrasada</b> — enquanto ela não alcançar, o expurgo não apaga "
                     "nada (é a trava de segurança).");
        linhas << linha;
    }
    return linhas;
}

bool EstadoHistorico::agregacaoAtrasada(const QString& texto, const QDateTime& agoraUtc)
{
    const QDateTime quando = lerHoraUtc(texto);
    if (!quando.isValid())
        return false;
    // Strictly earlier than the limit: at 12:00:00, a mark of 10:00:00 is still on time and
    // 09:59:59 is late.
    return quando < agoraUtc.addSecs(-ATRASO_MAXIMO_S);
}

}
