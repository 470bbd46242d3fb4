/*
 * Damages one node of a JSON body and returns the new text. mutar() parses the body, sortearNo()
 * draws the path to a suitable node, one branch of the switch makes its replacement and trocar()
 * rebuilds the tree around it. What QJsonDocument can't write goes in as a marker string and is
 * swapped for raw text after serializing. The random choices share m_sorteio, so adding, removing
 * or moving a draw changes what a given seed produces.
 */
#include "mutadorjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zarn::teste {

namespace {

// Marcas trocadas no texto depois de serializar: o QJsonDocument não escreve
// chave repetida nem número fora do que um double guarda.
const QString MARCA_CRU = QStringLiteral("__cru_fuzz__");
// Neither marker may occur in the body itself, since the swap replaces each occurrence in the
// text.
const QString MARCA_REPETIDA = QStringLiteral("__repetida_fuzz__");

// bounded() leaves out its upper limit, so depth runs from 64 to 3063 and long text aims at 4000
// to 43999 units. The tests repeat the minimums 64 and 4000 as plain numbers.
constexpr int PROFUNDIDADE_MINIMA = 64;
constexpr int PROFUNDIDADE_VARIACAO = 3000;
constexpr int TEXTO_LONGO_MINIMO = 4000;
constexpr int TEXTO_LONGO_VARIACAO = 40000;

// Números que um servidor ruim manda e que nenhum campo espera.
const char* const NUMEROS_CRUS[] = {
    "1e999", "-1e999", "-0", "123456789012345678901234567890", "9223372036854775808",
    "-9223372036854775809", "4294967296", "2147483648", "-2147483649", "1e-400", "0.1e1", "1E+2",
};

// Pedaços de texto de outras escritas, marcas de direção e de largura zero,
// nulos, quebras de linha e marcação que um rótulo não deveria interpretar.
const char* const TEXTOS[] = {
    "日本語のテキスト", "中文字符", "한국어", "العربية من اليمين", "עברית", "Ελληνικά", "Кириллица",
    "हिन्दी", "ไทย", "😀🔥👨‍👩‍👧‍👦", "\u202Eoãçerid\u202C", "a\u0301\u0327\u0308", "\u200B\u200D\uFEFF",
    "linha\nquebrada\r\ncom\ttab", "<b>negrito</b><img src=x>", "&amp;&lt;&#0;", "%s%n%x{}",
};

QString escapado(const QString& chave)
{
    // Serializa a chave como texto JSON, com aspas e escapes.
    QByteArray b = QJsonDocument(QJsonArray{chave}).toJson(QJsonDocument::Compact);
    // The array is needed because a QJsonDocument holds an object or an array at its root. Cutting
    // the first and last byte drops its brackets: ["nome"] becomes "nome", quotes kept.
    return QString::fromUtf8(b.mid(1, b.size() - 2));
}

QString comoTexto(const QJsonValue& v)
{
    const QByteArray b = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(b.mid(1, b.size() - 2));
}

// Uma versão rasa de um valor: as mesmas chaves com folhas mínimas, para a
// lista de 10.000 itens caber no tamanho máximo da entrada.
QJsonValue raso(const QJsonValue& v)
{
    if (v.isObject()) {
        QJsonObject o;
        const QJsonObject original = v.toObject();
        for (auto it = original.begin(); it != original.end(); ++it) {
            const QJsonValue& f = it.value();
            // Booleans and null stay as they are, being short already. So
            // {"nome":"Ana","tags":[1,2]} turns into {"nome":"x","tags":[]}.
            o.insert(it.key(), f.isString() ? QJsonValue(QStringLiteral("x"))
                               : f.isDouble() ? QJsonValue(1)
                               : f.isArray()  ? QJsonValue(QJsonArray{})
                               : f.isObject() ? QJsonValue(QJsonObject{})
                                              : f);
        }
        return o;
    }
    if (v.isArray())
        return QJsonArray{};
    return v;
}

} // namespace

// Lists the path of every node, parents before children. For {"a":[5]} that gives the empty path
// (the root), then a, then a and 0.
QList<MutadorJson::Caminho> MutadorJson::nos(const QJsonValue& raiz) const
{
    QList<Caminho> todos;
    std::function<void(const QJsonValue&, Caminho&)> andar = [&](const QJsonValue& v, Caminho& c) {
        // append() stores a copy of c, which is then lengthened and shortened around each child.
        // An append without its removeLast would spoil the paths that follow.
        todos.append(c);
        if (v.isArray()) {
            const QJsonArray a = v.toArray();
            for (int i = 0; i < a.size(); ++i) {
                c.append(QJsonValue(i));
                andar(a.at(i), c);
                c.removeLast();
            }
        } else if (v.isObject()) {
            const QJsonObject o = v.toObject();
            for (auto it = o.begin(); it != o.end(); ++it) {
                c.append(QJsonValue(it.key()));
                andar(it.value(), c);
                c.removeLast();
            }
        }
    };
    Caminho c;
    andar(raiz, c);
    return todos;
}

MutadorJson::Caminho MutadorJson::sortearNo(const QJsonValue& raiz,
                                            const std::function<bool(const QJsonValue&)>& serve)
{
    QList<Caminho> candidatos;
    for (const Caminho& c : nos(raiz))
        if (serve(pegar(raiz, c)))
            candidatos.append(c);
    // The empty path already means the root, so "nothing suitable" needs its own mark: a single
    // Undefined step, which nos() doesn't produce.
    if (candidatos.isEmpty())
        return {QJsonValue(QJsonValue::Undefined)};
    return candidatos.at(int(m_sorteio.bounded(quint32(candidatos.size()))));
}

bool MutadorJson::algum(const QJsonValue& raiz, const std::function<bool(const QJsonValue&)>& serve) const
{
    for (const Caminho& c : nos(raiz))
        if (serve(pegar(raiz, c)))
            return true;
    return false;
}

QJsonValue MutadorJson::pegar(const QJsonValue& raiz, const Caminho& caminho)
{
    // The path must come from nos() on this same tree, because the steps aren't checked against
    // it. A string step is a key, any other a list index.
    QJsonValue v = raiz;
    for (const Passo& p : caminho)
        v = p.isString() ? v.toObject().value(p.toString()) : v.toArray().at(p.toInt());
    return v;
}

// Copies the containers along the path and leaves raiz unchanged. For usuarios, 0, nome it puts
// the new name in a copy of the first item, that item in a copy of the list, and the list in a
// copy of the root. novo must not be Undefined: QJsonObject::insert() would remove the key.
QJsonValue MutadorJson::trocar(const QJsonValue& raiz, const Caminho& caminho, int passo, const QJsonValue& novo)
{
    if (passo == caminho.size())
        return novo;
    const Passo& p = caminho.at(passo);
    if (p.isString()) {
        QJsonObject o = raiz.toObject();
        o.insert(p.toString(), trocar(o.value(p.toString()), caminho, passo + 1, novo));
        return o;
    }
    QJsonArray a = raiz.toArray();
    a.replace(p.toInt(), trocar(a.at(p.toInt()), caminho, passo + 1, novo));
    return a;
}

QJsonValue MutadorJson::valorDeOutroTipo(const QJsonValue& v)
{
    // The boolean is drawn whenever the table is built, even if another option is chosen, so it is
    // part of the seed's sequence.
    const QJsonValue opcoes[] = {
        QJsonValue(QJsonValue::Null), QJsonValue(m_sorteio.bounded(2) == 0), QJsonValue(0),
        QJsonValue(QStringLiteral("texto")), QJsonValue(QString()), QJsonValue(QJsonArray{}),
        QJsonValue(QJsonObject{}), QJsonValue(QJsonArray{1, QStringLiteral("a"), QJsonValue::Null}),
        QJsonValue(QJsonObject{{QStringLiteral("ok"), true}}),
    };
    // A number shares its type with one of the nine options; a string, list or object with two.
    // Eight misses in a row are rare, about 6 in a million for a string, and end in null.
    for (int tentativa = 0; tentativa < 8; ++tentativa) {
        const QJsonValue& o = opcoes[m_sorteio.bounded(quint32(std::size(opcoes)))];
        if (o.type() != v.type())
            return o;
    }
    return QJsonValue(QJsonValue::Null);
}

QJsonValue MutadorJson::numeroEstranho(const QJsonValue& v)
{
    const double x = v.toDouble();
    switch (m_sorteio.bounded(7)) {
    case 0:
        return 1e308;
    case 1:
        return -1e308;
    case 2:
        // Negative even from zero or from a negative: 3 gives -3, 0 gives -1, -5 stays -5.
        return -qMax(1.0, std::abs(x));
    case 3:
        return x + 0.37;
    case 4:
        return QString::number(x, 'g', 17);
    case 5:
        // 2^53 + 1 has no exact double, so this is stored as 9007199254740992.
        return 9007199254740993.0;
    default:
        return MARCA_CRU; // trocada por um número cru no texto
    }
}

QString MutadorJson::textoEstranho()
{
    QString t = QString::fromUtf8(TEXTOS[m_sorteio.bounded(quint32(std::size(TEXTOS)))]);
    if (m_sorteio.bounded(2) == 0) {
        // Whole copies are added until the target is reached: a text of three units with a target
        // of 4000 takes 1334 copies, 4002 units. An empty entry in TEXTOS would make the loop
        // endless.
        const int alvo = TEXTO_LONGO_MINIMO + int(m_sorteio.bounded(TEXTO_LONGO_VARIACAO));
        QString longo;
        longo.reserve(alvo + t.size());
        while (longo.size() < alvo)
            longo += t;
        t = longo;
    }
    return t;
}

QByteArray MutadorJson::mutar(const QByteArray& corpo, qsizetype maximo)
{
    // The type takes the first draw, so the same seed can give other damage here than in the
    // overload that receives the type. A second call on the same object continues the sequence.
    return mutar(corpo, Tipo(m_sorteio.bounded(QUANTIDADE_TIPOS)), maximo);
}

QByteArray MutadorJson::mutar(const QByteArray& corpo, Tipo tipo, qsizetype maximo)
{
    const QJsonDocument doc = QJsonDocument::fromJson(corpo);
    if (doc.isNull())
        return {};
    const QJsonValue raiz = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    auto qualquer = [](const QJsonValue&) { return true; };
    QJsonValue novo = raiz;
    QString cru;      // o texto que entra no lugar de MARCA_CRU
    QString repetida; // a chave que entra no lugar de MARCA_REPETIDA

    // Returns false and leaves novo untouched when no node passes serve.
    auto aplicar = [&](const std::function<bool(const QJsonValue&)>& serve,
                       const std::function<QJsonValue(const QJsonValue&)>& como) {
        const Caminho c = sortearNo(raiz, serve);
        if (c.size() == 1 && c.first().isUndefined())
            return false;
        novo = trocar(raiz, c, 0, como(pegar(raiz, c)));
        return true;
    };

    bool feito = false;
    switch (tipo) {
    case OutroTipo:
        feito = aplicar(qualquer, [this](const QJsonValue& v) { return valorDeOutroTipo(v); });
        break;
    case TirarChave:
        feito = aplicar([](const QJsonValue& v) { return v.isObject() && !v.toObject().isEmpty(); },
                        [this](const QJsonValue& v) {
                            QJsonObject o = v.toObject();
                            o.remove(o.keys().at(int(m_sorteio.bounded(quint32(o.size())))));
                            return QJsonValue(o);
                        });
        break;
    case RepetirChave:
        feito = aplicar([](const QJsonValue& v) { return v.isObject() && !v.toObject().isEmpty(); },
                        [&](const QJsonValue& v) {
                            QJsonObject o = v.toObject();
                            repetida = o.keys().at(int(m_sorteio.bounded(quint32(o.size()))));
                            // A repetida, às vezes com outro tipo (a ordem no texto é a das chaves).
                            const QJsonValue valor = o.value(repetida);
                            // QJsonObject keeps its keys sorted, and the marker's underscore comes
                            // before lower-case letters. With total drawn from
                            // {"ok":true,"total":3} and its value kept, the text ends as
                            // {"total":3,"ok":true,"total":3}.
                            o.insert(MARCA_REPETIDA, m_sorteio.bounded(2) ? valorDeOutroTipo(valor) : valor);
                            return QJsonValue(o);
                        });
        break;
    case NumeroEstranho: {
        const bool temNumero = algum(raiz, [](const QJsonValue& v) { return v.isDouble(); });
        feito = aplicar(temNumero ? std::function<bool(const QJsonValue&)>(
                                        [](const QJsonValue& v) { return v.isDouble(); })
                                  : std::function<bool(const QJsonValue&)>(
                                        [](const QJsonValue& v) { return !v.isArray() && !v.isObject(); }),
                        [&](const QJsonValue& v) {
                            // The marker and cru go together: if the marker entered the tree with
                            // cru empty, the swap at the end would be skipped and the marker would
                            // stay.
                            const QJsonValue n = numeroEstranho(v);
                            if (n == QJsonValue(MARCA_CRU))
                                cru = QString::fromLatin1(
                                    NUMEROS_CRUS[m_sorteio.bounded(quint32(std::size(NUMEROS_CRUS)))]);
                            return n;
                        });
        break;
    }
    case ListaVirouObjeto:
        feito = aplicar([](const QJsonValue& v) { return v.isArray(); },
                        [](const QJsonValue& v) {
                            QJsonObject o;
                            const QJsonArray a = v.toArray();
                            // ["a","b"] becomes {"0":"a","1":"b"}. Keys sort as text, so from
                            // eleven items on "10" comes before "2".
                            for (int i = 0; i < a.size(); ++i)
                                o.insert(QString::number(i), a.at(i));
                            return QJsonValue(o);
                        });
        break;
    case ObjetoVirouLista:
        feito = aplicar([](const QJsonValue& v) { return v.isObject(); },
                        [this](const QJsonValue& v) {
                            if (m_sorteio.bounded(2) == 0)
                                return QJsonValue(QJsonArray{v});
                            QJsonArray a;
                            for (const QJsonValue& e : v.toObject())
                                a.append(e);
                            return QJsonValue(a);
                        });
        break;
    case ListaEnorme: {
        // An empty list has no first item, so it is repeated itself: a list of 10,000 empty lists.
        auto item = [](const QJsonValue& v) {
            return v.isArray() && !v.toArray().isEmpty() ? v.toArray().first() : v;
        };
        feito = aplicar([](const QJsonValue& v) { return v.isArray(); },
                        [&](const QJsonValue& v) {
                            QJsonValue e = item(v);
                            // Itens grandes demais viram a sua versão rasa, e depois um número.
                            const qsizetype folga = maximo - corpo.size();
                            // folga is what the limit leaves beyond the original body. With
                            // 600,000 bytes to spare, an item may take up to 60.
                            if (comoTexto(e).size() * ITENS_LISTA_ENORME > folga)
                                e = raso(e);
                            if (comoTexto(e).size() * ITENS_LISTA_ENORME > folga)
                                e = 7;
                            QJsonArray a;
                            for (int i = 0; i < ITENS_LISTA_ENORME; ++i)
                                a.append(e);
                            return QJsonValue(a);
                        });
        break;
    }
    case AninhamentoFundo:
        feito = aplicar(qualquer, [&](const QJsonValue& v) {
            const int fundo = PROFUNDIDADE_MINIMA + int(m_sorteio.bounded(PROFUNDIDADE_VARIACAO));
            const bool lista = m_sorteio.bounded(2) == 0;
            const QString dentro = comoTexto(v);
            // An object level takes five characters to open and one to close, hence six; a list
            // level takes two. Writing the nesting as text means no tree of that depth has to be
            // built or serialized.
            cru.reserve(fundo * 6 + dentro.size());
            for (int i = 0; i < fundo; ++i)
                cru += lista ? QStringLiteral("[") : QStringLiteral("{\"a\":");
            cru += dentro;
            for (int i = 0; i < fundo; ++i)
                cru += lista ? QLatin1Char(']') : QLatin1Char('}');
            return QJsonValue(MARCA_CRU);
        });
        break;
    case TextoEstranho: {
        const bool temTexto = algum(raiz, [](const QJsonValue& v) { return v.isString(); });
        feito = aplicar([temTexto](const QJsonValue& v) { return temTexto ? v.isString() : !v.isObject(); },
                        [this](const QJsonValue&) { return QJsonValue(textoEstranho()); });
        break;
    }
    case QUANTIDADE_TIPOS:
        break;
    }
    if (!feito)
        return {};

    QString texto = QString::fromUtf8(novo.isObject() ? QJsonDocument(novo.toObject()).toJson(QJsonDocument::Compact)
                                                      : QJsonDocument(novo.toArray()).toJson(QJsonDocument::Compact));
    // escapado() includes the quotes, so they are replaced too: "__cru_fuzz__" becomes a bare
    // 1e999 or the nested text, not a string.
    if (!cru.isEmpty())
        texto.replace(escapado(MARCA_CRU), cru);
    if (!repetida.isEmpty())
        texto.replace(escapado(MARCA_REPETIDA), escapado(repetida));
    const QByteArray saida = texto.toUtf8();
    // The limit counts UTF-8 bytes and is checked after the swaps, which can lengthen the text a
    // lot. A longer result is dropped whole, because cutting it would break the JSON.
    return saida.size() <= maximo ? saida : QByteArray();
}

} // namespace zarn::teste
