#include "nucleo/auxiliares.h"

#include <QComboBox>
#include <QtGlobal>

#include <cmath>

namespace zarn {

QString humanoBps(double bps)
{
    static const char* const prefixos[] = {"", "k", "M", "G", "T"};
    double v = std::fabs(bps);
    int i = 0;
    while (v >= 1000.0 && i < 4) {
        v /= 1000.0;
        ++i;
    }
    // Arredonda depois da divisão: 999.95 vira "1000 bps", não "1 kbps".
    const double arred = std::round(v * 10.0) / 10.0;
    const double inteiro = std::round(arred);
    // QString::number ignora o locale: sempre ponto decimal.
    const QString numero = qFuzzyCompare(arred, inteiro) ? QString::number(inteiro, 'f', 0)
                                                         : QString::number(arred, 'f', 1);
    return QStringLiteral("%1 %2bps").arg(numero, QLatin1String(prefixos[i]));
}

void comboVazioExplica(QComboBox* combo, const QString& texto)
{
    if (!combo || combo->count() > 0)
        return;
    combo->addItem(texto, QString());
    combo->setEnabled(false);
}

QDateTime lerHoraUtc(const QString& texto)
{
    // Data e hora lidas à parte e juntas em UTC: lido como hora local, um
    // instante do servidor que cai na hora pulada do horário de verão daqui
    // não existiria.
    static const QString FORMATO_DATA = QStringLiteral("yyyy-MM-dd");
    static const QString FORMATO_HORA = QStringLiteral("HH:mm:ss");
    constexpr int TAMANHO = 19;
    constexpr int SEPARADOR = 10;
    if (texto.size() != TAMANHO || texto.at(SEPARADOR) != QLatin1Char(' '))
        return {};
    const QDate data = QDate::fromString(texto.left(SEPARADOR), FORMATO_DATA);
    const QTime hora = QTime::fromString(texto.mid(SEPARADOR + 1), FORMATO_HORA);
    if (!data.isValid() || !hora.isValid())
        return {};
    return QDateTime(data, hora, Qt::UTC);
}

}
