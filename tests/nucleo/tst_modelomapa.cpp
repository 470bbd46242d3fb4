/*
 * Tests the readers that turn the map response JSON into Mapa, Catalogos and PrefsMapa, and the
 * lookup of nodes by key inside Mapa. The first tests feed single values to the small typed
 * readers, which settle what a wrong type, a null or an absent key becomes. Later ones pass whole
 * objects to lerNo, lerRede, lerRespostaMapa and lerPrefsSalvas, whose results follow from those
 * same rules. Outputs are often filled with non-default data before a read, so that replaced and
 * kept state can be told apart. The last test sends the model types through queued signals of
 * ClienteApi.
 */
#include <QCborMap>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

#include "nucleo/clienteapi.h"
#include "nucleo/leitores.h"
#include "nucleo/leituras.h"

using namespace zarn;

namespace {

// Text that fails to parse gives a null document, whose object() is empty, so a typo in a test's
// JSON shows up as default values and not as a parse error.
QJsonObject objeto(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Texto vazio quer dizer chave ausente.
QJsonValue valor(const QByteArray& json)
{
    // An Undefined value is what QJsonObject::value returns for a missing key, so readers see here
    // just what they would see for an absent field.
    if (json.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    // A JSON document has an object or an array at its top, so a bare 12 is wrapped as {"v":12}
    // and taken out again. If the wrapped text does not parse, the object is empty and the lookup
    // gives Undefined.
    return objeto("{\"v\":" + json + "}").value(QLatin1String("v"));
}

// A mesma leitura nos três jeitos de ver o valor: cópia (QJsonValue), no
// lugar dentro do objeto (iterador) e no mesmo objeto lido como QCborMap.
// Ausente (ou um texto que não é JSON, como 1e400) só existe na cópia.
template <typename Ler, typename Esperado>
void conferirNasTresVistas(const QByteArray& json, Ler ler, const Esperado& esperado)
{
    // The views have different C++ types, so ler has to be a generic callable. On failure QCOMPARE
    // returns from this helper only, not from the test that called it, which is why callers make
    // this call their last step.
    QCOMPARE(ler(valor(json)), esperado);
    const QJsonObject o = objeto("{\"v\":" + json + "}");
    // Empty means the text did not parse: with no json, {"v":} is invalid, and 1e400 does not fit
    // a double. There is no element to point an iterator at, and dereferencing constBegin() would
    // be invalid.
    if (o.isEmpty())
        return;
    QCOMPARE(ler(*o.constBegin()), esperado);
    // The map has to stay alive in a local while its iterator is read.
    const QCborMap m = QCborMap::fromJsonObject(o);
    QCOMPARE(ler(m.constBegin().value()), esperado);
}

// All eight values differ from the defaults (grade true, both percent-like fields 50, limiar
// 1000000 and so on), so a reset of any one of them makes iguais return false. A field added to
// PrefsMapa needs a non-default value here and a term in iguais, or the tests will not notice it.
PrefsMapa prefsMexidas()
{
    PrefsMapa p;
    p.fundo = QStringLiteral("escuro");
    p.grade = false;
    p.animacao = true;
    p.intensidade = 10;
    p.velocidade = 90;
    p.por_dados = true;
    p.limiar = 5;
    p.banda_cheia = 7;
    return p;
}

// Compares field by field, so tests can ask whether preferences were left alone or replaced as a
// whole.
bool iguais(const PrefsMapa& a, const PrefsMapa& b)
{
    return a.fundo == b.fundo && a.grade == b.grade && a.animacao == b.animacao
        && a.intensidade == b.intensidade && a.velocidade == b.velocidade
        && a.por_dados == b.por_dados && a.limiar == b.limiar && a.banda_cheia == b.banda_cheia;
}

}

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row and reads the
// columns with QFETCH.
class TstModeloMapa : public QObject {
    Q_OBJECT
private slots:
    void leituraInteiro_data();
    void leituraInteiro();
    void leituraNumero_data();
    void leituraNumero();
    void leituraInteiro64_data();
    void leituraInteiro64();
    void leituraFlag_data();
    void leituraFlag();
    void leituraTexto_data();
    void leituraTexto();
    void leituraChave_data();
    void leituraChave();
    void leituraCor_data();
    void leituraCor();
    void corNomeIgnoraCaixaEBrancos();

    void no_data();
    void no();
    void noCompleto();
    void enlaceDoMapa();
    void redeTemPosicaoSoPeloX();
    void salaERedeConexao();

    void respostaVazia();
    void dispositivosAntesDosObjetos();
    void respostaMalformadaAindaDaMapa();
    void direitosDoOperador();
    void catalogos();
    void prefsDoMapa_data();
    void prefsDoMapa();
    void prefsSalvasSemPrefsVoltamAoPadrao();
    void indiceChaveRepetidaFicaAUltima();
    void indiceVelhoNaoDevolveForaDaLista();
    void noModificavel();

    void tiposViajamEmSinalEnfileirado();
};

// 99 is the fallback passed by leituraInteiro and does not occur as a real value in the inputs, so
// a row expecting 99 proves that the value was refused.
void TstModeloMapa::leituraInteiro_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("esperado");
    QTest::newRow("inteiro") << QByteArray("12") << 12;
    QTest::newRow("negativo") << QByteArray("-7") << -7;
    // What counts is the value and not the spelling: 12.0 and 1e2 have no fractional part and are
    // accepted, while 12.5 further down is refused instead of being cut to 12.
    QTest::newRow("inteiro escrito com ponto") << QByteArray("12.0") << 12;
    QTest::newRow("expoente inteiro") << QByteArray("1e2") << 100;
    QTest::newRow("maximo 32 bits") << QByteArray("2147483647") << 2147483647;
    QTest::newRow("minimo 32 bits") << QByteArray("-2147483648") << std::numeric_limits<int>::min();
    // One above the int maximum. The result is the fallback, neither clamped to 2147483647 nor
    // wrapped to a negative number.
    QTest::newRow("acima de 32 bits") << QByteArray("2147483648") << 99;
    QTest::newRow("abaixo de 32 bits") << QByteArray("-2147483649") << 99;
    QTest::newRow("enorme") << QByteArray("1e300") << 99;
    QTest::newRow("enorme negativo") << QByteArray("-1e300") << 99;
    // Too large for a double, so the whole document fails to parse and the reader gets Undefined.
    // Only the first view is checked for this row.
    QTest::newRow("fora do double") << QByteArray("1e400") << 99;
    QTest::newRow("fracao") << QByteArray("12.5") << 99;
    QTest::newRow("texto de digitos") << QByteArray("\"12\"") << 99;
    QTest::newRow("null") << QByteArray("null") << 99;
    QTest::newRow("ausente") << QByteArray() << 99;
    QTest::newRow("booleano") << QByteArray("true") << 99;
    QTest::newRow("array") << QByteArray("[1]") << 99;
    QTest::newRow("objeto") << QByteArray("{\"a\":1}") << 99;
}

void TstModeloMapa::leituraInteiro()
{
    QFETCH(QByteArray, json);
    QFETCH(int, esperado);
    conferirNasTresVistas(json, [](const auto& v) { return lerInteiro(v, 99); }, esperado);
}

// The fallback is -1, which none of the inputs holds. Unlike lerInteiro, this reader accepts
// fractions and very large magnitudes, but text with digits is still refused.
void TstModeloMapa::leituraNumero_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("esperado");
    QTest::newRow("fracao") << QByteArray("12.5") << 12.5;
    QTest::newRow("inteiro") << QByteArray("-3") << -3.0;
    QTest::newRow("enorme") << QByteArray("1e300") << 1e300;
    QTest::newRow("fora do double") << QByteArray("1e400") << -1.0;
    QTest::newRow("texto") << QByteArray("\"12.5\"") << -1.0;
    QTest::newRow("null") << QByteArray("null") << -1.0;
    QTest::newRow("ausente") << QByteArray() << -1.0;
    QTest::newRow("booleano") << QByteArray("false") << -1.0;
}

void TstModeloMapa::leituraNumero()
{
    QFETCH(QByteArray, json);
    QFETCH(double, esperado);
    conferirNasTresVistas(json, [](const auto& v) { return lerNumero(v, -1); }, esperado);
}

// This reader is more lenient with numbers than lerInteiro: fractions are cut and huge values are
// held at the ends of the range. Only values that are not numbers give the fallback 42.
void TstModeloMapa::leituraInteiro64_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("esperado");
    QTest::newRow("fracao trunca") << QByteArray("1500.7") << qint64(1500);
    // Rounding down would give -1501; truncating towards zero gives -1500.
    QTest::newRow("fracao negativa trunca para zero") << QByteArray("-1500.7") << qint64(-1500);
    QTest::newRow("alem de 32 bits") << QByteArray("10000000000") << qint64(10000000000LL);
    // This is 2^53 + 1, the first positive integer a double cannot hold. A reader that went
    // through double would return 9007199254740992, so the row fails if the integer path is lost.
    QTest::newRow("inteiro exato alem do double")
        << QByteArray("9007199254740993") << qint64(9007199254740993LL);
    // Converting an out-of-range double to an integer is undefined behaviour in C++, so the reader
    // has to limit the value before the conversion.
    QTest::newRow("enorme satura") << QByteArray("1e300") << std::numeric_limits<qint64>::max();
    QTest::newRow("enorme negativo satura")
        << QByteArray("-1e300") << std::numeric_limits<qint64>::min();
    QTest::newRow("texto") << QByteArray("\"1500\"") << qint64(42);
    QTest::newRow("null") << QByteArray("null") << qint64(42);
    QTest::newRow("ausente") << QByteArray() << qint64(42);
}

void TstModeloMapa::leituraInteiro64()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, esperado);
    QCOMPARE(lerInteiro64(valor(json), 42), esperado);
}

// Only a JSON boolean is taken. Each row picks a padrao that makes the outcome telling: true and
// false are read against the opposite default, and null and absent must hand back true.
void TstModeloMapa::leituraFlag_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("padrao");
    QTest::addColumn<bool>("esperado");
    QTest::newRow("true") << QByteArray("true") << false << true;
    QTest::newRow("false") << QByteArray("false") << true << false;
    // With padrao false, a result of true could only come from treating 1 as a truth value, which
    // the reader must not do. The two text rows work the same way.
    QTest::newRow("numero 1") << QByteArray("1") << false << false;
    QTest::newRow("texto SIM") << QByteArray("\"SIM\"") << false << false;
    QTest::newRow("texto true") << QByteArray("\"true\"") << false << false;
    QTest::newRow("null com padrao true") << QByteArray("null") << true << true;
    QTest::newRow("ausente com padrao true") << QByteArray() << true << true;
}

void TstModeloMapa::leituraFlag()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, padrao);
    QFETCH(bool, esperado);
    QCOMPARE(lerFlag(valor(json), padrao), esperado);
}

void TstModeloMapa::leituraTexto_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("esperado");
    // Blanks at both ends are kept: lerTexto does not trim, whereas lerCor does.
    QTest::newRow("texto") << QByteArray("\" a b \"") << QStringLiteral(" a b ");
    // The accents are written as UTF-8 bytes in hex escapes. A hex escape runs on for as long as
    // hex digits follow, and \xa3 ends properly only because the next letter is an o; a letter
    // from a to f there would be swallowed.
    QTest::newRow("acentos") << QByteArray("\"Sa\xc3\xa7\xc3\xa3o\"") << QStringLiteral("Sação");
    // Numbers are not turned into text here; lerChave is the reader that does so. QCOMPARE treats
    // a null and an empty QString as equal, so these rows do not tell the two apart.
    QTest::newRow("numero") << QByteArray("12") << QString();
    QTest::newRow("booleano") << QByteArray("true") << QString();
    QTest::newRow("null") << QByteArray("null") << QString();
    QTest::newRow("ausente") << QByteArray() << QString();
    QTest::newRow("array") << QByteArray("[\"a\"]") << QString();
    QTest::newRow("objeto") << QByteArray("{}") << QString();
}

void TstModeloMapa::leituraTexto()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, esperado);
    conferirNasTresVistas(json, [](const auto& v) { return lerTexto(v); }, esperado);
}

// Keys may arrive as text or as numbers and must end up as one spelling, since nodes are looked up
// and links name their ends by this string. Thus 12, 12.0 and "12" all have to meet at the same
// key.
void TstModeloMapa::leituraChave_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("texto") << QByteArray("\"sw-01\"") << QStringLiteral("sw-01");
    QTest::newRow("inteiro") << QByteArray("12") << QStringLiteral("12");
    QTest::newRow("inteiro com ponto") << QByteArray("12.0") << QStringLiteral("12");
    QTest::newRow("negativo") << QByteArray("-3") << QStringLiteral("-3");
    // Above 2^53 a trip through double would change the last digit, and two neighbouring codes
    // could then share a key.
    QTest::newRow("inteiro grande exato")
        << QByteArray("9007199254740993") << QStringLiteral("9007199254740993");
    // Beyond 64 bits the key is still written as plain digits and not in exponent form.
    QTest::newRow("inteiro alem de 64 bits")
        << QByteArray("1e20") << QStringLiteral("100000000000000000000");
    QTest::newRow("fracao") << QByteArray("12.5") << QStringLiteral("12.5");
    // The shortest text that identifies the number is expected, not the longer digits of the
    // nearest binary value.
    QTest::newRow("fracao curta") << QByteArray("0.1") << QStringLiteral("0.1");
    QTest::newRow("true") << QByteArray("true") << QStringLiteral("true");
    QTest::newRow("false") << QByteArray("false") << QStringLiteral("false");
    QTest::newRow("null") << QByteArray("null") << QString();
    QTest::newRow("ausente") << QByteArray() << QString();
    QTest::newRow("array") << QByteArray("[1]") << QString();
    QTest::newRow("objeto") << QByteArray("{\"a\":1}") << QString();
}

void TstModeloMapa::leituraChave()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, esperado);
    QCOMPARE(lerChave(valor(json)), esperado);
}

void TstModeloMapa::leituraCor_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QColor>("esperado");
    QTest::newRow("hex 6") << QByteArray("\"#ff0000\"") << QColor(255, 0, 0);
    QTest::newRow("hex 3") << QByteArray("\"#0f0\"") << QColor(0, 255, 0);
    // With eight digits the alpha comes first: 80 is alpha 128, then 00, 00 and ff for blue.
    // QColor's constructor takes alpha last.
    QTest::newRow("argb") << QByteArray("\"#800000ff\"") << QColor(0, 0, 255, 128);
    QTest::newRow("brancos em volta") << QByteArray("\"  #00ff00 \"") << QColor(0, 255, 0);
    QTest::newRow("nome svg") << QByteArray("\"red\"") << QColor(255, 0, 0);
    // Fully transparent is still a valid colour, unlike the empty text below, which gives an
    // invalid one.
    QTest::newRow("transparent") << QByteArray("\"transparent\"") << QColor(0, 0, 0, 0);
    QTest::newRow("vazio") << QByteArray("\"\"") << QColor();
    QTest::newRow("so brancos") << QByteArray("\"   \"") << QColor();
    QTest::newRow("nao e cor") << QByteArray("\"vermelhao\"") << QColor();
    QTest::newRow("hex torto") << QByteArray("\"#12345\"") << QColor();
    QTest::newRow("numero") << QByteArray("16711680") << QColor();
    QTest::newRow("null") << QByteArray("null") << QColor();
    QTest::newRow("ausente") << QByteArray() << QColor();
}

void TstModeloMapa::leituraCor()
{
    QFETCH(QByteArray, json);
    QFETCH(QColor, esperado);
    const QColor c = lerCor(valor(json));
    // Validity is compared first because rgba() of an invalid QColor is opaque black, so the
    // numbers alone would not separate "no colour" from black.
    QCOMPARE(c.isValid(), esperado.isValid());
    if (esperado.isValid())
        QCOMPARE(c.rgba(), esperado.rgba());
}

// The blank between the words is dropped as well, not only those at the ends. Validity is checked
// first because two invalid colours would also compare equal.
void TstModeloMapa::corNomeIgnoraCaixaEBrancos()
{
    const QColor a = lerCor(QJsonValue(QStringLiteral("Dark Blue")));
    const QColor b = lerCor(QJsonValue(QStringLiteral("darkblue")));
    QVERIFY(a.isValid());
    QCOMPARE(a, b);
}

// The rows fix how devices and objects differ in lerNo. Both take chave from "codigo", but the
// numeric codigo comes from "codigo" for a device and from "id" for an object, and exibir_nome is
// honoured for objects only.
void TstModeloMapa::no_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<bool>("ehObjeto");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<bool>("temPosicao");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("escala");
    QTest::addColumn<bool>("exibirNome");

    QTest::newRow("dispositivo com codigo numero")
        << QByteArray(R"({"codigo":12,"x":10,"y":20})") << false << QStringLiteral("12") << 12
        << true << 10.0 << 100 << true;
    // The key keeps the text, while the numeric codigo falls to 0 because "sw-a" is not an
    // integer.
    QTest::newRow("dispositivo com codigo texto nao numero")
        << QByteArray(R"({"codigo":"sw-a"})") << false << QStringLiteral("sw-a") << 0 << false
        << 0.0 << 100 << true;
    QTest::newRow("objeto usa id e codigo texto como chave")
        << QByteArray(R"({"id":5,"codigo":"obj-5"})") << true << QStringLiteral("obj-5") << 5
        << false << 0.0 << 100 << true;
    // Without an "id" the object's number stays 0, even though "codigo" is a usable 9 and does
    // become the key.
    QTest::newRow("objeto ignora codigo como numero")
        << QByteArray(R"({"codigo":9})") << true << QStringLiteral("9") << 0 << false << 0.0
        << 100 << true;
    // A node needs both coordinates to count as placed. The x that did arrive is still stored.
    QTest::newRow("x sem y") << QByteArray(R"({"x":33.5})") << false << QString() << 0 << false
                             << 33.5 << 100 << true;
    QTest::newRow("y null") << QByteArray(R"({"x":3,"y":null})") << false << QString() << 0
                            << false << 3.0 << 100 << true;
    // Presence is judged apart from type: any value other than null counts, so the node is placed,
    // and "abc" itself is read as 0.
    QTest::newRow("x texto ainda conta como presente")
        << QByteArray(R"({"x":"abc","y":4})") << false << QString() << 0 << true << 0.0 << 100
        << true;
    // Absent or null gives the default 100. A value that is present but is not an integer, such as
    // 80.5 or "80" below, gives 0 instead, so there are two different fallbacks for this field.
    QTest::newRow("escala null") << QByteArray(R"({"imagem_escala":null})") << false << QString()
                                 << 0 << false << 0.0 << 100 << true;
    QTest::newRow("escala 80") << QByteArray(R"({"imagem_escala":80})") << false << QString() << 0
                               << false << 0.0 << 80 << true;
    QTest::newRow("escala 80.5") << QByteArray(R"({"imagem_escala":80.5})") << false << QString()
                                 << 0 << false << 0.0 << 0 << true;
    QTest::newRow("escala texto de digitos")
        << QByteArray(R"({"imagem_escala":"80"})") << false << QString() << 0 << false << 0.0 << 0
        << true;
    QTest::newRow("dispositivo ignora exibir_nome false")
        << QByteArray(R"({"exibir_nome":false})") << false << QString() << 0 << false << 0.0 << 100
        << true;
    QTest::newRow("objeto com exibir_nome false")
        << QByteArray(R"({"exibir_nome":false})") << true << QString() << 0 << false << 0.0 << 100
        << false;
    QTest::newRow("objeto sem exibir_nome") << QByteArray("{}") << true << QString() << 0 << false
                                            << 0.0 << 100 << true;
    // The key is a 1 followed by 300 zeros, 301 characters in all. The double nearest 1e300 has
    // other digits in its exact expansion, so the key comes from the short decimal form padded
    // with zeros. The numeric codigo is out of int range and becomes 0.
    QTest::newRow("codigo enorme") << QByteArray(R"({"codigo":1e300})") << false
                                   << QString(301, u'0').replace(0, 1, QStringLiteral("1")) << 0
                                   << false << 0.0 << 100 << true;
    // -1.5e25 is -15 times 10^24, hence "-15" followed by 24 zeros.
    QTest::newRow("codigo enorme negativo")
        << QByteArray(R"({"codigo":-1.5e25})") << false
        << QStringLiteral("-15") + QString(24, u'0') << 0 << false << 0.0 << 100 << true;
}

void TstModeloMapa::no()
{
    QFETCH(QByteArray, item);
    QFETCH(bool, ehObjeto);
    const No n = lerNo(objeto(item), ehObjeto);
    // QTEST compares the value with the current row's column of that name, so the names here must
    // match those given to addColumn.
    QTEST(n.chave, "chave");
    QTEST(n.codigo, "codigo");
    QCOMPARE(n.ehObjeto, ehObjeto);
    QTEST(n.temPosicao, "temPosicao");
    QTEST(n.x, "x");
    QTEST(n.imagem_escala, "escala");
    QTEST(n.exibir_nome, "exibirNome");
    // Being a network is not something lerNo reads from an item, and neither flag nor glyph may be
    // set by it for devices or objects.
    QVERIFY(!n.ehRede);
    QVERIFY(n.glifo.isEmpty());
}

void TstModeloMapa::noCompleto()
{
    // "codigo" and "id" hold different numbers on purpose: read as an object, the key must be "7"
    // and the number 70, and a mix-up would show.
    const No n = lerNo(objeto(R"({"codigo":"7","id":70,"nome":"Poste","tipo":"POSTE",
        "endereco":"10.0.0.1","monitorado":true,"x":1.5,"y":2.5,"forma":"circulo","cor":"#102030",
        "larg":40,"alt":30,"imagem":"poste.svg","imagem_pos":"centro","imagem_escala":120,
        "so_imagem":true,"exibir_nome":true,"rede":3,"sala":4})"),
                       true);
    QCOMPARE(n.chave, QStringLiteral("7"));
    QCOMPARE(n.codigo, 70);
    QCOMPARE(n.nome, QStringLiteral("Poste"));
    QCOMPARE(n.tipo, QStringLiteral("POSTE"));
    QCOMPARE(n.endereco, QStringLiteral("10.0.0.1"));
    QVERIFY(n.monitorado);
    QVERIFY(n.temPosicao);
    QCOMPARE(n.x, 1.5);
    QCOMPARE(n.y, 2.5);
    QCOMPARE(n.forma, QStringLiteral("circulo"));
    QCOMPARE(n.cor, QColor(0x10, 0x20, 0x30));
    QCOMPARE(n.larg, 40);
    QCOMPARE(n.alt, 30);
    QCOMPARE(n.imagem, QStringLiteral("poste.svg"));
    QCOMPARE(n.imagem_pos, QStringLiteral("centro"));
    QCOMPARE(n.imagem_escala, 120);
    QVERIFY(n.so_imagem);
    QCOMPARE(n.rede, 3);
    QCOMPARE(n.sala, 4);

    // Um nó construído vazio tem os padrões do modelo.
    const No vazio;
    QCOMPARE(vazio.imagem_escala, 100);
    QVERIFY(vazio.exibir_nome);
    QVERIFY(!vazio.cor.isValid());
}

void TstModeloMapa::enlaceDoMapa()
{
    Mapa m;
    Catalogos c;
    PrefsMapa p;
    // The ends of a link and if_indice are read as keys, so the numbers 7 and 3 become the strings
    // "7" and "3" and can match a node's chave. The colour has blanks around it to show that it
    // goes through the trimming reader.
    lerRespostaMapa(objeto(R"({"mapa":{"conexoes":[
        {"codigo":4,"origem":7,"destino":"obj-1","tipo":"FIBRA","cor":" blue ","monitorar":true,
         "if_nome":"ether1","if_dispositivo":7,"if_indice":3},
        "lixo"]}})"),
                    m, c, p);
    QCOMPARE(m.enlaces.size(), 2);
    const Enlace& e = m.enlaces.at(0);
    QCOMPARE(e.codigo, 4);
    QCOMPARE(e.origem, QStringLiteral("7"));
    QCOMPARE(e.destino, QStringLiteral("obj-1"));
    QCOMPARE(e.tipo, QStringLiteral("FIBRA"));
    QCOMPARE(e.cor, QColor(Qt::blue));
    QVERIFY(e.monitorar);
    QCOMPARE(e.if_nome, QStringLiteral("ether1"));
    QCOMPARE(e.if_dispositivo, 7);
    QCOMPARE(e.if_indice, QStringLiteral("3"));
    QVERIFY(!e.ehRede);
    // The response carries no traffic figures, so these stay at -1, which keeps "not measured"
    // distinct from a real rate of 0.
    QCOMPARE(e.entrada_bps, -1.0);
    QCOMPARE(e.saida_bps, -1.0);
    QCOMPARE(e.idade_seg, -1);
    // Elemento que não é objeto não some: vira um enlace de padrões.
    QCOMPARE(m.enlaces.at(1).codigo, 0);
    QVERIFY(m.enlaces.at(1).origem.isEmpty());
    QVERIFY(!m.enlaces.at(1).cor.isValid());
}

// Networks follow another rule than nodes: x alone decides temPosicao, and a null y is read as 0.
// The same input given to lerNo would not count as placed.
void TstModeloMapa::redeTemPosicaoSoPeloX()
{
    const Rede r = lerRede(objeto(R"({"codigo":2,"nome":"Centro","cidade":"X","x":100,"y":null,
        "larg":0,"alt":-5,"cor":"#abcdef","glifo":"torre"})"));
    QCOMPARE(r.codigo, 2);
    QCOMPARE(r.nome, QStringLiteral("Centro"));
    QCOMPARE(r.cidade, QStringLiteral("X"));
    QVERIFY(r.temPosicao);
    QCOMPARE(r.x, 100.0);
    QCOMPARE(r.y, 0.0);
    // Sizes are taken as they come; a negative one is not clamped by the reader.
    QCOMPARE(r.alt, -5);
    QCOMPARE(r.cor, QColor(0xab, 0xcd, 0xef));
    QCOMPARE(r.glifo, QStringLiteral("torre"));

    QVERIFY(!lerRede(objeto(R"({"y":5})")).temPosicao);
    QVERIFY(!lerRede(objeto(R"({"x":null,"y":5})")).temPosicao);
}

void TstModeloMapa::salaERedeConexao()
{
    Mapa m;
    Catalogos c;
    PrefsMapa p;
    lerRespostaMapa(objeto(R"({"mapa":{"redeConexoes":[{"codigo":1,"origem":2,"destino":"3",
        "tipo":"RADIO"}],"salas":[{"codigo":99}]},
        "salas":[{"codigo":8,"nome":"CPD","empresa":"ACME","cidade":"Y","dispositivos":4},7]})"),
                    m, c, p);
    QCOMPARE(m.redeConexoes.size(), 1);
    QCOMPARE(m.redeConexoes.at(0).codigo, 1);
    QCOMPARE(m.redeConexoes.at(0).origem, 2);
    // Here the ends are integers and not keys as in Enlace, so the text "3" is refused and becomes
    // 0.
    QCOMPARE(m.redeConexoes.at(0).destino, 0);
    QCOMPARE(m.redeConexoes.at(0).tipo, QStringLiteral("RADIO"));
    // As salas vêm do topo da resposta, não de dentro de "mapa".
    QCOMPARE(m.salas.size(), 2);
    QCOMPARE(m.salas.at(0).codigo, 8);
    QCOMPARE(m.salas.at(0).nome, QStringLiteral("CPD"));
    QCOMPARE(m.salas.at(0).empresa, QStringLiteral("ACME"));
    QCOMPARE(m.salas.at(0).cidade, QStringLiteral("Y"));
    QCOMPARE(m.salas.at(0).dispositivos, 4);
    // The bare 7 in the list still takes a place, as a room with default values, so positions
    // match those in the response.
    QCOMPARE(m.salas.at(1).codigo, 0);
}

// The outputs start out filled, because a reader that only appended or skipped absent parts would
// pass on fresh ones. An empty response must clear the map, the rights and the catalogues, while
// the preferences are the one output left as they were.
void TstModeloMapa::respostaVazia()
{
    Mapa m;
    m.nos.append(No());
    m.criar = true;
    Catalogos c;
    c.tipos_enlace.append({QStringLiteral("a"), QStringLiteral("b")});
    c.cores_mapa.append(QStringLiteral("#fff"));
    PrefsMapa p = prefsMexidas();

    lerRespostaMapa(QJsonObject(), m, c, p);
    QVERIFY(m.nos.isEmpty());
    QVERIFY(m.enlaces.isEmpty());
    QVERIFY(m.redes.isEmpty());
    QVERIFY(m.redeConexoes.isEmpty());
    QVERIFY(m.salas.isEmpty());
    QVERIFY(m.indice.isEmpty());
    QVERIFY(!m.criar && !m.excluir && !m.criar_objeto);
    QVERIFY(m.protegidos.isEmpty() && m.proprios.isEmpty() && m.objetos_proprios.isEmpty());
    QVERIFY(c.tipos_enlace.isEmpty());
    QVERIFY(c.cores_mapa.isEmpty());
    QVERIFY(iguais(p, prefsMexidas()));
}

void TstModeloMapa::dispositivosAntesDosObjetos()
{
    Mapa m;
    Catalogos c;
    PrefsMapa p;
    // Objetos antes no texto da resposta: a ordem do modelo não depende disso.
    lerRespostaMapa(objeto(R"({"mapa":{"objetos":[{"id":1,"codigo":"o1"},{"id":2,"codigo":"o2"}],
        "dispositivos":[{"codigo":20},{"codigo":10}]}})"),
                    m, c, p);
    QStringList chaves;
    for (const No& n : m.nos)
        chaves << n.chave;
    // Devices come first and each group keeps its array order; 20 before 10 shows that nothing is
    // sorted by code.
    QCOMPARE(chaves, QStringList({"20", "10", "o1", "o2"}));
    QVERIFY(!m.nos.at(1).ehObjeto);
    QVERIFY(m.nos.at(2).ehObjeto);
    QCOMPARE(m.indice.size(), 4);
    QVERIFY(m.no(QStringLiteral("o2")));
    QCOMPARE(m.no(QStringLiteral("o2"))->codigo, 2);
    QCOMPARE(m.no(QStringLiteral("10"))->codigo, 10);
    // An unknown key gives a null pointer, so callers have to test the result before using it.
    QVERIFY(!m.no(QStringLiteral("99")));
}

void TstModeloMapa::respostaMalformadaAindaDaMapa()
{
    Mapa m;
    Catalogos c;
    PrefsMapa p = prefsMexidas();
    // Each part has a wrong type in its own way, and one bad part must not cost the others: the
    // list given as text counts as empty, yet object o3 is still read. A "prefs" that is an array
    // leaves the preferences untouched.
    lerRespostaMapa(objeto(R"({"mapa":{"dispositivos":"nao sou lista",
        "objetos":[{"id":3,"codigo":"o3","nome":"Caixa","x":"abc","y":12}]},
        "prefs":[1,2,3],"operador_mapa":"x","salas":{"a":1},"catalogos":[]})"),
                    m, c, p);
    QCOMPARE(m.nos.size(), 1);
    const No* n = m.no(QStringLiteral("o3"));
    QVERIFY(n);
    QCOMPARE(n->nome, QStringLiteral("Caixa"));
    QCOMPARE(n->x, 0.0);
    QCOMPARE(n->y, 12.0);
    QVERIFY(n->temPosicao);
    QVERIFY(m.salas.isEmpty());
    QVERIFY(!m.criar);
    QVERIFY(iguais(p, prefsMexidas()));
    QVERIFY(c.tipos_dispositivo.isEmpty());

    // Nem um corpo que não é JSON derruba o leitor.
    lerRespostaMapa(ClienteApi::lerCorpo("<html>erro</html>"), m, c, p);
    // The node from the previous read is gone, so an unreadable body empties the map just as an
    // empty response does.
    QVERIFY(m.nos.isEmpty());
}

void TstModeloMapa::direitosDoOperador()
{
    Mapa m;
    Catalogos c;
    PrefsMapa p;
    lerRespostaMapa(objeto(R"({"operador_mapa":{"criar":true,"excluir":1,"criar_objeto":true,
        "protegidos":[1,2],"proprios":[3,3,"x"],"objetos_proprios":"7"}})"),
                    m, c, p);
    QVERIFY(m.criar);
    // The number 1 is not a JSON true, so the right is not granted.
    QVERIFY(!m.excluir);
    QVERIFY(m.criar_objeto);
    QCOMPARE(m.protegidos, QSet<int>({1, 2}));
    // The set merges the repeated 3, and the text "x" is read as 0 and kept as a member instead of
    // being skipped.
    QCOMPARE(m.proprios, QSet<int>({3, 0}));
    QVERIFY(m.objetos_proprios.isEmpty());
}

void TstModeloMapa::catalogos()
{
    Mapa m;
    Catalogos c;
    PrefsMapa p;
    lerRespostaMapa(objeto(R"({"catalogos":{
        "tipos_enlace":["FIBRA",{"rotulo":"Rádio","valor":"RADIO"},5,null],
        "posicoes_imagem":[{"rotulo":"Topo"}],
        "glifos_rede":"nao lista",
        "cores_mapa":["#fff",3,"red"]}})"),
                    m, c, p);
    using Par = std::pair<QString, QString>;
    QCOMPARE(c.tipos_enlace.size(), 4);
    // A plain text entry serves as both label and value. An object entry gives "rotulo" first and
    // "valor" second, and an entry of another type becomes an empty pair that still holds its
    // place.
    QCOMPARE(c.tipos_enlace.at(0), Par("FIBRA", "FIBRA"));
    QCOMPARE(c.tipos_enlace.at(1), Par(QStringLiteral("Rádio"), "RADIO"));
    QCOMPARE(c.tipos_enlace.at(2), Par());
    QCOMPARE(c.tipos_enlace.at(3), Par());
    QCOMPARE(c.posicoes_imagem, QList<Par>({Par("Topo", QString())}));
    QVERIFY(c.glifos_rede.isEmpty());
    QVERIFY(c.formas_objeto.isEmpty());
    // The number 3 turns into an empty string and is not dropped, so the list keeps its length.
    QCOMPARE(c.cores_mapa, QStringList({"#fff", "", "red"}));

    // Cada resposta substitui o todo: lista que some fica vazia.
    lerRespostaMapa(objeto(R"({"catalogos":{"imagens":["a.svg"]}})"), m, c, p);
    QVERIFY(c.tipos_enlace.isEmpty());
    QVERIFY(c.cores_mapa.isEmpty());
    QCOMPARE(c.imagens.size(), 1);
}

// Starting from prefsMexidas, a missing, empty or non-object "prefs" changes nothing. Any object
// with content replaces the whole set, and fields it lacks or gives with a wrong type go to the
// defaults, not to their earlier values.
void TstModeloMapa::prefsDoMapa_data()
{
    QTest::addColumn<QByteArray>("prefs");
    QTest::addColumn<bool>("mudou");
    QTest::addColumn<bool>("grade");
    QTest::addColumn<int>("intensidade");
    QTest::addColumn<qint64>("limiar");
    QTest::addColumn<qint64>("bandaCheia");

    QTest::newRow("sem prefs mantem") << QByteArray() << false << false << 10 << qint64(5)
                                      << qint64(7);
    QTest::newRow("prefs vazio mantem") << QByteArray("{}") << false << false << 10 << qint64(5)
                                        << qint64(7);
    QTest::newRow("prefs nao objeto mantem") << QByteArray("[1]") << false << false << 10
                                             << qint64(5) << qint64(7);
    // Only grade is sent, yet intensidade goes from 10 to 50 and limiar from 5 to 1000000: the
    // object is not merged into the current preferences.
    QTest::newRow("so grade false zera o resto")
        << QByteArray(R"({"grade":false})") << true << false << 50 << qint64(1000000)
        << qint64(100000000);
    QTest::newRow("limiar fracionario trunca")
        << QByteArray(R"({"limiar":1500.7,"banda_cheia":2e9})") << true << true << 50
        << qint64(1500) << qint64(2000000000);
    // "NAO" is not a boolean, so grade takes its default true, and "80" as text gives the default
    // 50.
    QTest::newRow("intensidade texto") << QByteArray(R"({"intensidade":"80","grade":"NAO"})")
                                       << true << true << 50 << qint64(1000000)
                                       << qint64(100000000);
    QTest::newRow("limiar enorme satura")
        << QByteArray(R"({"limiar":1e300,"intensidade":70})") << true << true << 70
        << std::numeric_limits<qint64>::max() << qint64(100000000);
}

void TstModeloMapa::prefsDoMapa()
{
    QFETCH(QByteArray, prefs);
    QFETCH(bool, mudou);
    QJsonObject resposta;
    // An empty column stands for a response without the "prefs" key, which differs from the row
    // that sends an empty object.
    if (!prefs.isEmpty())
        resposta.insert(QStringLiteral("prefs"), valor(prefs));
    Mapa m;
    Catalogos c;
    PrefsMapa p = prefsMexidas();
    lerRespostaMapa(resposta, m, c, p);
    QCOMPARE(!iguais(p, prefsMexidas()), mudou);
    QTEST(p.grade, "grade");
    QTEST(p.intensidade, "intensidade");
    QTEST(p.limiar, "limiar");
    QTEST(p.banda_cheia, "bandaCheia");
    // These fields are in none of the rows, so after a replacement they must hold the defaults and
    // not what prefsMexidas put there.
    if (mudou) {
        QVERIFY(p.fundo.isEmpty());
        QVERIFY(!p.animacao);
        QCOMPARE(p.velocidade, 50);
        QVERIFY(!p.por_dados);
    }
}

void TstModeloMapa::prefsSalvasSemPrefsVoltamAoPadrao()
{
    PrefsMapa p = prefsMexidas();
    // The opposite of lerRespostaMapa: when a save reply has no "prefs", the preferences go back
    // to the defaults instead of staying as they were.
    lerPrefsSalvas(objeto(R"({"ok":true})"), p);
    QVERIFY(iguais(p, PrefsMapa()));

    p = prefsMexidas();
    lerPrefsSalvas(objeto(R"({"ok":true,"prefs":{"fundo":"pontos","animacao":true,
        "velocidade":80,"por_dados":true,"limiar":10,"banda_cheia":20}})"),
                   p);
    QCOMPARE(p.fundo, QStringLiteral("pontos"));
    // grade and intensidade are absent from the reply, so they show the defaults true and 50, not
    // the earlier false and 10.
    QVERIFY(p.grade);
    QVERIFY(p.animacao);
    QCOMPARE(p.intensidade, 50);
    QCOMPARE(p.velocidade, 80);
    QVERIFY(p.por_dados);
    QCOMPARE(p.limiar, qint64(10));
    QCOMPARE(p.banda_cheia, qint64(20));

    const PrefsMapa padrao;
    QCOMPARE(padrao.limiar, qint64(1000000));
    QCOMPARE(padrao.banda_cheia, qint64(100000000));
    QVERIFY(padrao.grade);
}

// The numeric 5 and the text "5" give the same key. Objects are appended after devices, so the
// object wins the lookup, while both nodes stay in the list.
void TstModeloMapa::indiceChaveRepetidaFicaAUltima()
{
    Mapa m;
    Catalogos c;
    PrefsMapa p;
    lerRespostaMapa(objeto(R"({"mapa":{"dispositivos":[{"codigo":5,"nome":"disp"}],
        "objetos":[{"id":1,"codigo":"5","nome":"obj"}]}})"),
                    m, c, p);
    QCOMPARE(m.nos.size(), 2);
    QCOMPARE(m.no(QStringLiteral("5"))->nome, QStringLiteral("obj"));
}

void TstModeloMapa::indiceVelhoNaoDevolveForaDaLista()
{
    Mapa m;
    for (const char* k : {"a", "b", "c"}) {
        No n;
        n.chave = QString::fromLatin1(k);
        m.nos.append(n);
    }
    // Nodes added by hand are not found until indexar() runs; lerRespostaMapa leaves the index
    // ready by itself.
    m.indexar();
    // The list shrinks but the index still knows "c", whose place is now past the end. Both the
    // const and the non-const no() must return null there instead of reading outside the list; "b"
    // is still found.
    m.nos.removeLast();
    const Mapa& cm = m;
    QVERIFY(!cm.no(QStringLiteral("c")));
    QVERIFY(!m.no(QStringLiteral("c")));
    QVERIFY(cm.no(QStringLiteral("b")));
    m.indexar();
    QCOMPARE(m.indice.size(), 2);
}

void TstModeloMapa::noModificavel()
{
    Mapa m;
    No n;
    n.chave = QStringLiteral("k");
    m.nos.append(n);
    m.indexar();
    // The pointer leads into nos itself and not to a copy, which is why the write to x shows up in
    // the list. As with any pointer into a Qt list, it must not be kept across changes to that
    // list.
    No* p = m.no(QStringLiteral("k"));
    QVERIFY(p);
    p->x = 321;
    QCOMPARE(m.nos.at(0).x, 321.0);
}

// A queued connection copies the arguments into an event, which needs types that the meta-object
// system can copy and destroy. Each of the seven signals is emitted once, and the counter shows
// that all were delivered.
void TstModeloMapa::tiposViajamEmSinalEnfileirado()
{
    ClienteApi api;
    QObject receptor;
    int recebidos = 0;
    // The variadic form accepts any argument list, so one lambda can serve six signals with
    // different signatures.
    const auto conta = [&recebidos](auto&&...) { ++recebidos; };
    connect(&api, &ClienteApi::mapaRecebido, &receptor, conta, Qt::QueuedConnection);
    connect(&api, &ClienteApi::estadoRecebido, &receptor,
            [&](QHash<QString, Estado> porNo, QHash<int, Enlace> porEnlace) {
                // A failed QCOMPARE returns from the lambda before the counter is raised, so a
                // wrong payload also leaves the total at 6.
                QCOMPARE(porNo.value(QStringLiteral("7")).status, QStringLiteral("online"));
                QCOMPARE(porEnlace.value(3).entrada_bps, 10.0);
                ++recebidos;
            },
            Qt::QueuedConnection);
    connect(&api, &ClienteApi::inventarioRecebido, &receptor, conta, Qt::QueuedConnection);
    connect(&api, &ClienteApi::painelRecebido, &receptor, conta, Qt::QueuedConnection);
    connect(&api, &ClienteApi::alertasRecebidos, &receptor, conta, Qt::QueuedConnection);
    connect(&api, &ClienteApi::seriesRecebidas, &receptor, conta, Qt::QueuedConnection);
    connect(&api, &ClienteApi::prefsMapaSalvas, &receptor, conta, Qt::QueuedConnection);

    QHash<QString, Estado> porNo;
    porNo[QStringLiteral("7")].status = QStringLiteral("online");
    QHash<int, Enlace> porEnlace;
    porEnlace[3].entrada_bps = 10;
    emit api.mapaRecebido(Mapa());
    emit api.estadoRecebido(porNo, porEnlace);
    emit api.inventarioRecebido({DispositivoCadastro()});
    emit api.painelRecebido({ItemPainel()});
    emit api.alertasRecebidos({Alerta()});
    emit api.seriesRecebidas(SeriesDispositivo());
    emit api.prefsMapaSalvas(PrefsMapa());
    // Nothing has been delivered yet at this point. QTRY_COMPARE runs the event loop while it
    // waits, and a plain QCOMPARE would see 0.
    QTRY_COMPARE(recebidos, 7);

    QVERIFY(QMetaType::fromType<QList<No>>().isValid());
    QVERIFY(QVariant::fromValue(Mapa()).canConvert<Mapa>());
}

// Provides main() with the application object that queued delivery relies on. The .moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstModeloMapa)
#include "tst_modelomapa.moc"
