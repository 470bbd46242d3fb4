#include "nucleo/leituras.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace zarn {

namespace {

// 2^63 é exato em double; a faixa de qint64 é [-2^63, 2^63).
constexpr double LIMITE_64 = 9223372036854775808.0;

// Dígitos decimais de um inteiro; chaves de nós e enlaces chegam aos milhares
// e QString::number passa pelo locale.
QString digitos(qint64 i)
{
    char16_t buf[24];
    int p = 24;
    // Trabalha com o valor sem sinal: -2^63 não tem oposto em qint64.
    quint64 u = i < 0 ? quint64(0) - quint64(i) : quint64(i);
    do {
        buf[--p] = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (i < 0)
        buf[--p] = u'-';
    return QString(reinterpret_cast<const QChar*>(buf + p), 24 - p);
}

// Inteiro além de 64 bits: só dígitos, sem expoente, a partir da forma
// mais curta (1e20 vira 1 e vinte zeros, não a expansão binária do double).
QString digitosInteiros(double d)
{
    const QString e = QString::number(d, 'e', QLocale::FloatingPointShortest);
    const qsizetype posE = e.indexOf(u'e');
    QString mantissa = e.left(posE);
    const int expoente = e.mid(posE + 1).toInt();
    QString sinal;
    if (mantissa.startsWith(u'-')) {
        sinal = QStringLiteral("-");
        mantissa.remove(0, 1);
    }
    mantissa.remove(u'.');
    // |d| >= 2^63: o expoente passa de 18, maior que as casas da mantissa.
    return sinal + mantissa + QString(qMax<qsizetype>(0, expoente + 1 - mantissa.size()), u'0');
}

// O tipo JSON de um valor. Um objeto de QJsonDocument também se lê como
// QCborMap (a mesma memória, sem cópia); ali os inteiros têm tipo próprio,
// que no JSON é número.
QJsonValue::Type tipo(const QJsonValue& v)
{
    return v.type();
}

QJsonValue::Type tipo(QJsonValueConstRef v)
{
    return v.type();
}

QJsonValue::Type tipo(QCborValueConstRef v)
{
    switch (v.type()) {
    case QCborValue::Integer:
    case QCborValue::Double:
        return QJsonValue::Double;
    case QCborValue::String:
        return QJsonValue::String;
    case QCborValue::True:
    case QCborValue::False:
        return QJsonValue::Bool;
    case QCborValue::Null:
        return QJsonValue::Null;
    case QCborValue::Array:
        return QJsonValue::Array;
    case QCborValue::Map:
        return QJsonValue::Object;
    default:
        return QJsonValue::Undefined;
    }
}

// As regras, uma vez só, para todos os jeitos de ver um valor. Número vem
// de toDouble, que nos três dá o mesmo (o inteiro convertido em double).

template <typename Valor>
QString texto(const Valor& v)
{
    return tipo(v) == QJsonValue::String ? v.toString() : QString();
}

template <typename Valor>
int inteiro(const Valor& v, int padrao)
{
    if (tipo(v) != QJsonValue::Double)
        return padrao;
    const double d = v.toDouble();
    // Conferir a faixa antes de converter: double fora de int é UB.
    if (!std::isfinite(d) || std::trunc(d) != d
        || d < double(std::numeric_limits<int>::min())
        || d > double(std::numeric_limits<int>::max()))
        return padrao;
    return int(d);
}

template <typename Valor>
int inteiroOpcional(const Valor& v, int seAusente, int padrao)
{
    const QJsonValue::Type t = tipo(v);
    if (t == QJsonValue::Undefined || t == QJsonValue::Null)
        return seAusente;
    return inteiro(v, padrao);
}

template <typename Valor>
double numero(const Valor& v, double padrao)
{
    if (tipo(v) != QJsonValue::Double)
        return padrao;
    const double d = v.toDouble();
    return std::isfinite(d) ? d : padrao;
}

template <typename Valor>
bool flag(const Valor& v, bool padrao)
{
    return v.isBool() ? v.toBool() : padrao;
}

template <typename Valor>
QString chave(const Valor& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && std::trunc(d) == d) {
            // toInteger é exato para inteiros grandes que o double arredondaria.
            const qint64 i = v.toInteger(0);
            if (double(i) == d)
                return digitos(i);
            return digitosInteiros(d);
        }
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return QString();
    }
}

template <typename Valor>
QColor cor(const Valor& v)
{
    if (!v.isString())
        return QColor();
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return QColor();
    return QColor::fromString(t);
}

}

QString lerTexto(const QJsonValue& v)
{
    return texto(v);
}

QString lerTexto(QJsonValueConstRef v)
{
    return texto(v);
}

QString lerTexto(QCborValueConstRef v)
{
    return texto(v);
}

int lerInteiro(const QJsonValue& v, int padrao)
{
    return inteiro(v, padrao);
}

int lerInteiro(QJsonValueConstRef v, int padrao)
{
    return inteiro(v, padrao);
}

int lerInteiro(QCborValueConstRef v, int padrao)
{
    return inteiro(v, padrao);
}

int lerInteiroOpcional(const QJsonValue& v, int seAusente, int padrao)
{
    return inteiroOpcional(v, seAusente, padrao);
}

int lerInteiroOpcional(QJsonValueConstRef v, int seAusente, int padrao)
{
    return inteiroOpcional(v, seAusente, padrao);
}

int lerInteiroOpcional(QCborValueConstRef v, int seAusente, int padrao)
{
    return inteiroOpcional(v, seAusente, padrao);
}

double lerNumero(const QJsonValue& v, double padrao)
{
    return numero(v, padrao);
}

double lerNumero(QJsonValueConstRef v, double padrao)
{
    return numero(v, padrao);
}

double lerNumero(QCborValueConstRef v, double padrao)
{
    return numero(v, padrao);
}

bool lerFlag(const QJsonValue& v, bool padrao)
{
    return flag(v, padrao);
}

bool lerFlag(QJsonValueConstRef v, bool padrao)
{
    return flag(v, padrao);
}

QString lerChave(const QJsonValue& v)
{
    return chave(v);
}

QString lerChave(QJsonValueConstRef v)
{
    return chave(v);
}

QColor lerCor(const QJsonValue& v)
{
    return cor(v);
}

QColor lerCor(QJsonValueConstRef v)
{
    return cor(v);
}

qint64 lerInteiro64(const QJsonValue& v, qint64 padrao)
{
    if (!v.isDouble())
        return padrao;
    const double d = v.toDouble();
    if (std::isnan(d))
        return padrao;
    if (d >= LIMITE_64)
        return std::numeric_limits<qint64>::max();
    if (d < -LIMITE_64)
        return std::numeric_limits<qint64>::min();
    // Inteiros guardados como tal vêm exatos, sem passar pelo double.
    const double t = std::trunc(d);
    if (t == d)
        return v.toInteger(qint64(t));
    return qint64(t);
}

QJsonObject lerObjeto(const QJsonValue& v)
{
    return v.toObject();
}

QJsonArray lerArray(const QJsonValue& v)
{
    return v.toArray();
}

QList<QJsonObject> lerObjetos(const QJsonValue& v, int maximo, int* deFora)
{
    QList<QJsonObject> itens;
    int sobra = 0;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isObject())
            continue;
        if (itens.size() < maximo)
            itens << item.toObject();
        else
            ++sobra;
    }
    if (deFora)
        *deFora = sobra;
    return itens;
}

}
