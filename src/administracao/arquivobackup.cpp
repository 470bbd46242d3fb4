/*
 * Stateless helpers that recognise a backup file by its first bytes, format its size and date for
 * display, and turn its name into a download route or a local file name.
 */
#include "administracao/arquivobackup.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QUrl>

#include "nucleo/leituras.h"

namespace zarn {

namespace {
constexpr double KB = 1024.0;
constexpr double MB = 1048576.0;
constexpr double GB = 1073741824.0;
const char* const NOME_PADRAO = "backup.ZRB";
}

const QByteArray ArquivoBackup::ASSINATURA = QByteArrayLiteral("ZRBBKP");

bool ArquivoBackup::temAssinatura(const QByteArray& inicio)
{
    return inicio.startsWith(ASSINATURA);
}

// The unit is chosen before rounding, so 1048575 shows as "1024 KB", not as 1.0 MB.
QString ArquivoBackup::textoTamanho(double x)
{
    const QLocale locale;
    if (x >= GB)
        return QStringLiteral("%1 GB").arg(locale.toString(x / GB, 'f', 1));
    if (x >= MB)
        return QStringLiteral("%1 MB").arg(locale.toString(x / MB, 'f', 1));
    if (x >= KB)
        return QStringLiteral("%1 KB").arg(locale.toString(x / KB, 'f', 0));
    // Truncado pela leitura comum: um número além de 64 bits satura, sem a
    // conversão com comportamento indefinido.
    return QStringLiteral("%1 B").arg(QString::number(lerInteiro64(QJsonValue(x), 0)));
}

QString ArquivoBackup::textoData(const QJsonObject& b)
{
    QString gerado = lerTexto(b.value(QStringLiteral("gerado_em")));
    // The text is not parsed, only its letters replaced: "T10:20:30Z" becomes " 10:20:30 UTC".
    if (!gerado.isEmpty())
        return gerado.replace(QLatin1Char('T'), QLatin1Char(' ')).replace(QLatin1Char('Z'), QStringLiteral(" UTC"));
    const double modificado = lerNumero(b.value(QStringLiteral("modificado_em")), 0);
    // Zero stands for a missing time and, like negatives, yields an empty text.
    if (modificado > 0)
        return QDateTime::fromSecsSinceEpoch(qint64(modificado), QTimeZone::utc())
                   .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
            + QStringLiteral(" UTC");
    return QString();
}

QString ArquivoBackup::megabytes(qint64 bytes)
{
    // Unlike textoTamanho, this ignores the locale and always uses a decimal point.
    return QString::number(double(bytes) / MB, 'f', 1);
}

QString ArquivoBackup::rotaBaixar(const QString& nome)
{
    // Encoding keeps a name such as "a&b" from splitting the query: it becomes "a%26b".
    return QStringLiteral("/backup_baixar.php?arquivo=")
        + QString::fromLatin1(QUrl::toPercentEncoding(nome));
}

QString ArquivoBackup::nomeLocal(const QString& nomeDoServidor)
{
    QString nome = nomeDoServidor;
    // Both separators count on every platform; with neither, -1 + 1 keeps the whole name.
    const int barra = qMax(nome.lastIndexOf(QLatin1Char('/')), nome.lastIndexOf(QLatin1Char('\\')));
    nome = nome.mid(barra + 1);
    // "dir/" leaves nothing, and dots name directories, so the default replaces them.
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
        return QLatin1String(NOME_PADRAO);
    return nome;
}

}
