/*
 * Prepares and measures table text whose lines may break only at ordinary spaces. colarValores
 * swaps or adds invisible characters that decide where a break is allowed, larguraDaMaiorPalavra
 * and larguraNumaLinha measure text in pixels, and quebrarEmLinhas lets QTextLayout choose the
 * breaks.
 */
#include "ficha/textoquebrado.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace zarn {

namespace {

const QChar ESPACO_SEM_QUEBRA(0x00A0);
const QChar JUNTADOR(0x2060);
const QChar PONTO_MEDIO(0x00B7);

bool ehSeparador(QChar c)
{
    return c == QLatin1Char('/') || c == PONTO_MEDIO;
}

}

QString colarValores(const QString& texto)
{
    // Reserves the worst case, one joiner after each character. "A / BC" becomes A, no-break
    // space, /, ordinary space, B, joiner, C, so the one place left to break is after the slash.
    QString colado;
    colado.reserve(2 * texto.size());
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char(' ')) {
            // O separador fica no fim da linha: a seguinte não começa com ele.
            colado += i + 1 < n && ehSeparador(texto.at(i + 1)) ? ESPACO_SEM_QUEBRA : c;
        } else {
            colado += c;
            // Dentro de um valor ("4C:5E:…", "20MHz/2S", "cpe-sitio") não há quebra.
            if (i + 1 < n && texto.at(i + 1) != QLatin1Char(' '))
                colado += JUNTADOR;
        }
    }
    return colado;
}

int larguraDaMaiorPalavra(const QString& texto, const QFont& fonte)
{
    // A no-break space is not in this set, so a value and the separator glued to it are measured
    // as one word.
    static const QRegularExpression espacos(QStringLiteral("[ \\n]+"));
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
        // trimmed drops the space that the layout leaves at the end of a broken line.
        linhas << texto.mid(l.textStart(), l.textLength()).trimmed();
    }
    leiaute.endLayout();
    return linhas.join(QLatin1Char('\n'));
}

}
