/*
 * Turns raw device values into short display texts, colours and sort keys, keeping no state
 * between calls. Absent input gets its own result, a dash, a fixed phrase or ORDEM_AUSENTE, so it
 * is not confused with a real zero. The header's text and colour come from separate functions over
 * the same Estado, which must keep testing the status alike.
 */
#include "ficha/formatosficha.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <cmath>

#include "nucleo/auxiliares.h"

namespace zarn {

namespace {

// These are free functions without a QObject context of their own, so the lookup names
// "FichaDispositivo" explicitly; translations are found under that context.
QString tr(const char* texto)
{
    return QCoreApplication::translate("FichaDispositivo", texto);
}

constexpr qint64 SEG_AGORA = 9;       // até aqui a amostra é "de agora"
constexpr qint64 SEG_EM_SEGUNDOS = 119; // até aqui a idade vai em segundos

// Número no formato curto geral com ponto: 12.5, 3, 0.25.
QString numeroCurto(double v)
{
    return QString::number(v, 'g', 6);
}

}

QString textoIdadeAmostra(const QString& atualizado, const QDateTime& agoraUtc)
{
    if (atualizado.isEmpty())
        return tr("sem coleta recente");
    const QDateTime quando = lerHoraUtc(atualizado);
    if (!quando.isValid())
        return {};
    // Negative when the sample's time is ahead of agoraUtc; such a sample passes the first test
    // and reads as updated now.
    const qint64 s = quando.secsTo(agoraUtc);
    if (s <= SEG_AGORA)
        return tr("atualizado agora");
    if (s <= SEG_EM_SEGUNDOS)
        return tr("atualizado há %1 s").arg(s);
    // Adding 0.5 before truncating rounds to the nearest minute: 149 s gives 2 min and 150 s gives
    // 3 min.
    return tr("atualizado há %1 min").arg(qint64(double(s) / 60.0 + 0.5));
}

QString formatarIdade(const QJsonValue& valor)
{
    if (!presente(valor))
        return QStringLiteral("—");
    // Fractions are dropped and negative ages become 0. Only the two largest units are kept, so
    // 90061 s shows as "1d 1h".
    qint64 s = qint64(std::floor(valor.toDouble()));
    if (s < 0)
        s = 0;
    if (s >= 86400)
        return QStringLiteral("%1d %2h").arg(s / 86400).arg((s % 86400) / 3600);
    if (s < 60)
        return QStringLiteral("%1s").arg(s);
    if (s < 3600)
        return QStringLiteral("%1min").arg(s / 60);
    return QStringLiteral("%1h %2min").arg(s / 3600).arg((s % 3600) / 60);
}

QString formatarBytes(const QJsonValue& valor)
{
    if (!presente(valor))
        return QStringLiteral("—");
    double x = valor.toDouble();
    if (x < 1024)
        return QStringLiteral("%1 B").arg(QString::number(x, 'f', 0));
    static const char* const unidades[] = {"KB", "MB", "GB", "TB"};
    int i = 0;
    // i counts the divisions, and the table starts at KB, hence the i - 1 below. Stopping at 4
    // keeps the index inside the table: 5 PB comes out as "5120.0 TB".
    while (x >= 1024 && i < 4) {
        x /= 1024;
        ++i;
    }
    return QStringLiteral("%1 %2").arg(QString::number(x, 'f', 1), QLatin1String(unidades[i - 1]));
}

QString linhaDeEstado(const Estado& estado)
{
    if (estado.status.isEmpty())
        return tr("sem dado (o Coletor pode estar parado)");
    QStringList partes;
    partes << (estado.status == QLatin1String("online") ? tr("online") : tr("OFFLINE"));
    // A negative reading means there is none and its item is left out, while zero is still shown,
    // as in "CPU 0%".
    if (estado.latencia >= 0)
        partes << tr("%1 ms").arg(numeroCurto(estado.latencia));
    if (estado.cpu >= 0)
        partes << tr("CPU %1%").arg(numeroCurto(estado.cpu));
    if (estado.memoria >= 0)
        partes << tr("RAM %1%").arg(numeroCurto(estado.memoria));
    if (estado.idade_seg >= 0)
        partes << tr("amostra de %1 s atrás").arg(estado.idade_seg);
    return juntarSemQuebrarItens(partes);
}

QString juntarSemQuebrarItens(const QStringList& itens)
{
    // Espaço inseparável dentro de cada item e antes do ponto: a única quebra
    // possível fica depois do ponto, entre dois itens.
    const QChar inseparavel(0x00A0);
    QStringList presos;
    presos.reserve(itens.size());
    for (QString item : itens)
        presos << item.replace(QLatin1Char(' '), inseparavel);
    return presos.join(QString(2, inseparavel) + QStringLiteral("·  "));
}

PapelCor papelDaLinhaDeEstado(const Estado& estado)
{
    // Same order of tests as linhaDeEstado; change both together or the colour will contradict the
    // text.
    if (estado.status.isEmpty())
        return PapelCor::Neutro;
    return estado.status == QLatin1String("online") ? PapelCor::Sucesso : PapelCor::Erro;
}

QColor corDaLinhaDeEstado(const Estado& estado, const Tema& tema)
{
    return tema.cor(papelDaLinhaDeEstado(estado));
}

QString categoriaDaInterface(const QString& categoria)
{
    static const QStringList conhecidas{
        QStringLiteral("ETHERNET"), QStringLiteral("VLAN"),     QStringLiteral("PPPOE"),
        QStringLiteral("VPN"),      QStringLiteral("WIRELESS"), QStringLiteral("LOOPBACK"),
        QStringLiteral("VIRTUAL"),
    };
    // Upper-casing first makes the match ignore case; an empty or unknown category falls into
    // OUTRA.
    const QString chave = categoria.toUpper();
    return conhecidas.contains(chave) ? chave : QStringLiteral("OUTRA");
}

double ordemDoIp(const QString& ip)
{
    const QStringList octetos = ip.split(QLatin1Char('.'));
    if (octetos.size() != 4)
        return ORDEM_AUSENTE;
    double valor = 0;
    for (const QString& o : octetos) {
        // Limiting the length and accepting digits alone means toInt below cannot fail or see a
        // sign; "010" reads as 10.
        if (o.isEmpty() || o.size() > 3)
            return ORDEM_AUSENTE;
        for (const QChar c : o) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return ORDEM_AUSENTE;
        }
        const int n = o.toInt();
        if (n > 255)
            return ORDEM_AUSENTE;
        valor = valor * 256 + n;
    }
    return valor;
}

QColor corDoSinal(int dbm, const Tema& tema)
{
    // Values nearer zero are stronger, so the tests go from strong to weak: -60 is sucesso, -70
    // attention, -80 erro.
    if (dbm >= -65)
        return tema.sucesso;
    if (dbm >= -78)
        return COR_ATENCAO_WIFI;
    return tema.erro;
}

QColor corDoCcq(int percentual, const Tema& tema)
{
    if (percentual >= 80)
        return tema.sucesso;
    if (percentual >= 50)
        return COR_ATENCAO_WIFI;
    return tema.erro;
}

}
