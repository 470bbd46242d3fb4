#include "nucleo/auxiliares.h"

#include <QComboBox>
#include <QtGlobal>

#include <cmath>

namespace zarn {

QString dicaDeTextoPuro(const QString& texto)
{
    if (texto.isEmpty())
        return {};
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(texto.toHtmlEscaped());
}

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

}
