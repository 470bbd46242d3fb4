// O mutador do fuzzing das telas: cada estrago faz o que promete sobre uma
// resposta de verdade (o fuzzer conta com isso para chegar às bordas), cabe
// no tamanho pedido e repete com a mesma semente.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <functional>

#include "fuzz/mutadorjson.h"

using zarn::teste::MutadorJson;

namespace {

// Uma resposta pequena com um pouco de tudo: lista de objetos, números, textos, flag.
const QByteArray RESPOSTA = R"({"ok":true,"total":3,"usuarios":[{"codigo":1,"nome":"Ana","ativo":true},)"
                            R"({"codigo":2,"nome":"Bia","ativo":false}],"filtro":{"perfil":"ADMIN","pagina":1}})";
constexpr qsizetype MAXIMO = 1 << 20;

// Totals over a whole tree, nested levels included. RESPOSTA gives 12 keys, 1 list, 4 objects, a
// longest list of 2 and a longest text of 5 (ADMIN).
struct Medidas {
    int chaves = 0;
    int listas = 0;
    int objetos = 0;
    qsizetype maiorLista = 0;
    qsizetype maiorTexto = 0;
    bool naoLatino = false;
};

void medir(const QJsonValue& v, Medidas& m)
{
    if (v.isArray()) {
        ++m.listas;
        m.maiorLista = qMax(m.maiorLista, v.toArray().size());
        for (const QJsonValue& e : v.toArray())
            medir(e, m);
    } else if (v.isObject()) {
        ++m.objetos;
        const QJsonObject o = v.toObject();
        m.chaves += int(o.size());
        for (const QJsonValue& e : o)
            medir(e, m);
    } else if (v.isString()) {
        // Control characters count as non-Latin too, so a text with a line break sets the flag,
        // while é (0xE9) doesn't. Keys aren't looked at, just values.
        const QString t = v.toString();
        m.maiorTexto = qMax(m.maiorTexto, t.size());
        for (QChar c : t)
            m.naoLatino = m.naoLatino || c.unicode() > 0xFF || c.unicode() < 0x20;
    }
}

Medidas medidas(const QByteArray& corpo)
{
    Medidas m;
    const QJsonDocument d = QJsonDocument::fromJson(corpo);
    // Text that doesn't parse is measured as one empty list, with no keys. A check on fewer keys
    // would accept it, which is why cadaTipo() also looks at the parse error.
    medir(d.isObject() ? QJsonValue(d.object()) : QJsonValue(d.array()), m);
    return m;
}

// Profundidade dos colchetes e chaves no texto, fora das aspas.
int profundidade(const QByteArray& t)
{
    int atual = 0, maior = 0;
    bool aspas = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char c = t.at(i);
        // A backslash skips the next character. Otherwise the escaped quote in "a\"[" would end
        // the string early and the bracket would count as depth.
        if (aspas) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                aspas = false;
        } else if (c == '"') {
            aspas = true;
        } else if (c == '[' || c == '{') {
            maior = qMax(maior, ++atual);
        } else if (c == ']' || c == '}') {
            --atual;
        }
    }
    return maior;
}

// Alguma chave aparece duas vezes no mesmo objeto do texto.
bool temChaveRepetida(const QByteArray& t)
{
    // One set of keys per open bracket. Lists get one as well, so that each closing bracket
    // removes the right level.
    QList<QSet<QByteArray>> pilha;
    bool aspas = false;
    QByteArray texto;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char c = t.at(i);
        if (aspas) {
            if (c == '\\') {
                // The escape is kept as written, so keys are compared by their raw bytes.
                texto += t.mid(i, 2);
                ++i;
            } else if (c == '"') {
                aspas = false;
                // A string is a key when a colon follows at once. This relies on compact text:
                // with a space before the colon the key would be missed.
                qsizetype j = i + 1;
                if (j < t.size() && t.at(j) == ':' && !pilha.isEmpty()) {
                    if (pilha.last().contains(texto))
                        return true;
                    pilha.last().insert(texto);
                }
            } else {
                texto += c;
            }
        } else if (c == '"') {
            aspas = true;
            texto.clear();
        } else if (c == '{' || c == '[') {
            pilha.append(QSet<QByteArray>());
        } else if (c == '}' || c == ']') {
            if (!pilha.isEmpty())
                pilha.removeLast();
        }
    }
    return false;
}

using Conferencia = std::function<bool(const QByteArray& mutado)>;

}

// Lets QTest store the check in a data column and QFETCH read it back. It has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Conferencia)

class TesteMutadorJson : public QObject {
    Q_OBJECT

private slots:
    void cadaTipo_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<Conferencia>("conferir");
        // The checks run after this function has returned, so they capture antes by value.
        const Medidas antes = medidas(RESPOSTA);

        // Compares parsed documents, because the text differs anyway: RESPOSTA starts with ok,
        // while the mutator writes its keys sorted.
        QTest::newRow("outro tipo") << int(MutadorJson::OutroTipo) << Conferencia([](const QByteArray& m) {
            return QJsonDocument::fromJson(m) != QJsonDocument::fromJson(RESPOSTA);
        });
        // Taking ok leaves 11 of the 12 keys; taking usuarios also loses the six inside it and
        // leaves 5.
        QTest::newRow("chave tirada") << int(MutadorJson::TirarChave) << Conferencia([antes](const QByteArray& m) {
            return medidas(m).chaves < antes.chaves;
        });
        QTest::newRow("chave repetida") << int(MutadorJson::RepetirChave)
                                        << Conferencia([](const QByteArray& m) { return temChaveRepetida(m); });
        QTest::newRow("número estranho") << int(MutadorJson::NumeroEstranho)
                                         << Conferencia([](const QByteArray& m) { return m != RESPOSTA; });
        QTest::newRow("lista virou objeto") << int(MutadorJson::ListaVirouObjeto)
                                            << Conferencia([antes](const QByteArray& m) {
                                                   return medidas(m).listas < antes.listas;
                                               });
        // Wrapping the object or keeping just its values adds exactly one list either way, from 1
        // to 2.
        QTest::newRow("objeto virou lista") << int(MutadorJson::ObjetoVirouLista)
                                            << Conferencia([antes](const QByteArray& m) {
                                                   return medidas(m).listas > antes.listas;
                                               });
        QTest::newRow("lista enorme") << int(MutadorJson::ListaEnorme) << Conferencia([](const QByteArray& m) {
            return medidas(m).maiorLista == MutadorJson::ITENS_LISTA_ENORME;
        });
        QTest::newRow("aninhamento fundo") << int(MutadorJson::AninhamentoFundo)
                                           << Conferencia([](const QByteArray& m) { return profundidade(m) >= 64; });
        QTest::newRow("texto estranho") << int(MutadorJson::TextoEstranho) << Conferencia([](const QByteArray& m) {
            // Outra escrita, texto longo, quebra de linha ou marcação.
            const Medidas d = medidas(m);
            // The three characters cover the short entries written in plain Latin letters.
            // RESPOSTA contains none of them, so finding one shows that the text was replaced.
            return d.naoLatino || d.maiorTexto >= 4000 || m.contains('<') || m.contains('%') || m.contains('&');
        });
    }

    // Cada tipo, com várias sementes: o estrago aparece, o texto cabe e o
    // resultado ainda é JSON (salvo o aninhamento além do que o Qt lê).
    void cadaTipo()
    {
        QFETCH(int, tipo);
        QFETCH(Conferencia, conferir);
        for (quint32 semente = 1; semente <= 30; ++semente) {
            MutadorJson m(semente);
            const QByteArray mutado = m.mutar(RESPOSTA, MutadorJson::Tipo(tipo), MAXIMO);
            QVERIFY2(!mutado.isEmpty(), qPrintable(QStringLiteral("semente %1").arg(semente)));
            QVERIFY(mutado.size() <= MAXIMO);
            QVERIFY2(conferir(mutado), qPrintable(QStringLiteral("semente %1: %2").arg(semente).arg(
                                           QString::fromUtf8(mutado.left(300)))));
            // These two types may go beyond what the parser takes, by depth or by a number such as
            // 1e999. A repeated key, in contrast, must still parse.
            if (tipo != MutadorJson::AninhamentoFundo && tipo != MutadorJson::NumeroEstranho) {
                QJsonParseError erro{};
                QJsonDocument::fromJson(mutado, &erro);
                QCOMPARE(erro.error, QJsonParseError::NoError);
            }
        }
    }

    // Os números crus (fora do double, em texto, negativos) aparecem entre as sementes.
    void numerosCrus()
    {
        // "3" in quotes is the total written as text, and 1e999 is also found inside -1e999. Three
        // of the four forms are enough, so the test doesn't hang on one rare draw.
        QSet<QByteArray> vistos;
        for (quint32 semente = 1; semente <= 200; ++semente) {
            const QByteArray m = MutadorJson(semente).mutar(RESPOSTA, MutadorJson::NumeroEstranho, MAXIMO);
            for (const char* cru : {"1e999", "\"3\"", "-1e+308", "9223372036854775808"})
                if (m.contains(cru))
                    vistos.insert(cru);
        }
        QVERIFY2(vistos.size() >= 3, qPrintable(QStringList(vistos.begin(), vistos.end()).join(QLatin1Char(' '))));
    }

    void bordas_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<qsizetype>("maximo");
        // The first three rows stop at the parse. The last is valid JSON and gets as far as the
        // size check at the end of mutar().
        QTest::newRow("não é JSON") << QByteArray("<html>502</html>") << MAXIMO;
        QTest::newRow("vazio") << QByteArray() << MAXIMO;
        QTest::newRow("JSON cortado") << RESPOSTA.left(40) << MAXIMO;
        // Nada cabe em 10 bytes: vazio, e quem chama usa a mutação de bytes.
        QTest::newRow("sem espaço") << RESPOSTA << qsizetype(10);
    }

    void bordas()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(qsizetype, maximo);
        for (quint32 semente = 1; semente <= 20; ++semente)
            QVERIFY(MutadorJson(semente).mutar(corpo, maximo).isEmpty());
    }

    void mesmaSementeMesmoEstrago()
    {
        // Each side needs a new object, since the draws advance the generator. The third seed is
        // above the range of a signed int.
        for (quint32 semente : {3u, 77u, 4000000000u})
            QCOMPARE(MutadorJson(semente).mutar(RESPOSTA, MAXIMO), MutadorJson(semente).mutar(RESPOSTA, MAXIMO));
    }

    // A lista de 10.000 itens cabe mesmo quando o item é grande: vira a versão rasa dele.
    void listaEnormeCabe()
    {
        QJsonObject grande{{"ok", true}};
        QJsonObject item;
        for (int i = 0; i < 20; ++i)
            item.insert(QStringLiteral("campo%1").arg(i), QString(200, QLatin1Char('x')));
        grande.insert(QStringLiteral("itens"), QJsonArray{item});
        const QByteArray corpo = QJsonDocument(grande).toJson(QJsonDocument::Compact);
        const qsizetype maximo = 600 * 1024;
        // The item takes 4251 bytes, and 10,000 of them far exceed the 610,127 left of the
        // 614,400. The shallow one still takes 271 bytes, 2,710,000 in all, so the list ends up
        // filled with the number 7, about 20 KB.
        const QByteArray m = MutadorJson(1).mutar(corpo, MutadorJson::ListaEnorme, maximo);
        QVERIFY(!m.isEmpty());
        QVERIFY(m.size() <= maximo);
        QCOMPARE(medidas(m).maiorLista, qsizetype(MutadorJson::ITENS_LISTA_ENORME));
    }
};

// No application object is created, which is enough for a test that handles just bytes and JSON.
// The .moc is included because the Q_OBJECT class is defined in a .cpp.
QTEST_APPLESS_MAIN(TesteMutadorJson)
#include "tst_mutadorjson.moc"
