#include "ficha/textoquebrado.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace zarn {

int larguraDaMaiorPalavra(const QString& texto, const QFont& fonte)
{
    static const QRegularExpression espacos(QStringLiteral("\\s+"));
    int maior = 0;
    for (const QString& palavra : texto.split(espacos, Qt::SkipEmptyParts))
        maior = std::max(maior, larguraNumaLinha(palavra, fonte));
    return maior;
}

int larguraNumaLinha(const QString& texto, const QFont& fonte)
{
    return int(std::ceil(QFontMetricsF(fonte).horizontalAdvance(texto)));
}

QString quebrarEmLinhas(const QString& texto, const QFont& fonte, int largura)
{
    QTextLayout leiaute(texto, fonte);
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::WordWrap);
    leiaute.setTextOption(opcao);
    QStringList linhas;
    leiaute.beginLayout();
    for (QTextLine l = leiaute.createLine(); l.isValid(); l = leiaute.createLine()) {
        l.setLineWidth(largura);
        linhas << texto.mid(l.textStart(), l.textLength()).trimmed();
    }
    leiaute.endLayout();
    return linhas.join(QLatin1Char('\n'));
}

}
