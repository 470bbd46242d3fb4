/*
 * Recognises version texts and orders them by turning each into a key of five integers, compared
 * from left to right. The first integer is the kind, so it outweighs all the numbers that follow.
 * comparar accepts any text, since partes gives a key even to what is not a version.
 */
#include "janela/versao.h"

#include <QRegularExpression>

namespace zarn::versao {

namespace {

const QList<int> NAO_VERSAO = {-1, 0, 0, 0, 0};

// Uma parte que não cabe num int vale 0 (toInt devolve 0 nesse caso).
int numero(const QString& parte)
{
    return parte.toInt(nullptr, 10);
}

}

bool valida(const QString& v)
{
    static const QRegularExpression data(QStringLiteral("^[0-9]{4}\\.[0-9]{1,2}\\.[0-9]{1,2}(\\.[0-9]+)?$"));
    static const QRegularExpression semver(QStringLiteral("^[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}$"));
    // No text fits both patterns: a date starts with four digits, and three-part versions allow at
    // most three.
    if (data.match(v).hasMatch())
        return true;
    return semver.match(v).hasMatch();
}

QList<int> partes(const QString& v)
{
    static const QRegularExpression data(QStringLiteral("^[0-9]{4}\\.[0-9]{1,2}\\.[0-9]{1,2}(\\.[0-9]+)?$"));
    static const QRegularExpression semver(QStringLiteral("^[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}$"));
    QList<int> chave = NAO_VERSAO;
    if (data.match(v).hasMatch()) {
        const QStringList p = v.split(QLatin1Char('.'));
        chave[0] = 0;
        // A date without a build keeps the 0 already in the key, so "2026.1.15" and "2026.1.15.0"
        // both give [0,2026,1,15,0].
        for (int i = 0; i < p.size() && i < 4; ++i)
            chave[i + 1] = numero(p.at(i));
        return chave;
    }
    if (semver.match(v).hasMatch()) {
        const QStringList p = v.split(QLatin1Char('.'));
        const int x = numero(p.at(0));
        const int y = numero(p.at(1));
        const int z = numero(p.at(2));
        // "0.0.0" passa no formato, mas não ordena acima de nada.
        if (x == 0 && y == 0 && z == 0)
            return chave;
        chave = {1, x, y, z, 0};
    }
    return chave;
}

int comparar(const QString& a, const QString& b)
{
    const QList<int> ka = partes(a);
    const QList<int> kb = partes(b);
    // Parts compare as numbers, not text: "1.0.9" against "1.0.12" differs at index 3, where 9 <
    // 12 gives -1.
    for (int i = 0; i < 5; ++i) {
        if (ka.at(i) != kb.at(i))
            return ka.at(i) < kb.at(i) ? -1 : 1;
    }
    return 0;
}

}
