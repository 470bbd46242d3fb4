/*
 * Feeds small JSON replies to the readers declared in leitores.h and checks the plain values they
 * return for the device panel, alerts, metric series and timed points. Most checks are table
 * driven: a slot ending in _data fills rows of JSON text with the expected fields, and the slot of
 * the same name wraps that text in a reply, calls the reader and compares. The rows dwell on
 * absent, null and wrongly typed fields, which must turn into fixed defaults instead of failing.
 * No state passes from one test to the next, so their order does not matter.
 */
#include <QJsonDocument>
#include <QtTest>

#include "nucleo/leitores.h"

using namespace zarn;

namespace {

// Text that does not parse, or whose root is not an object, gives an empty object instead of an
// error, so a typo in a row's JSON shows up as missing fields.
QJsonObject objeto(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

QJsonArray array(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).array();
}

}

// Qt Test finds the tests through the private slots and pairs each X with X_data by name alone, so
// a rename has to touch both.
class TstModeloPainel : public QObject {
    Q_OBJECT
private slots:
    void painel_data();
    void painel();
    void painelSemLista();

    void alertaLocal_data();
    void alertaLocal();
    void alertaQuando_data();
    void alertaQuando();
    void alertaCompletoESemLista();

    void serieMetrica_data();
    void serieMetrica();
    void seriesDaResposta();
    void seriesSemSeries();

    void pontos_data();
    void pontos();

    void maximo_data();
    void maximo();
};

void TstModeloPainel::painel_data()
{
    // QFETCH and QTEST look a column up by name and demand the exact type without converting, so a
    // column type has to change together with the field it is compared to.
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("status");
    QTest::addColumn<double>("cpu");
    QTest::addColumn<double>("memoria");
    QTest::addColumn<int>("idade");

    QTest::newRow("completo")
        << QByteArray(R"({"codigo":3,"nome":"a","tipo":"SWITCH","tipo_rotulo":"Switch",
            "endereco":"1.1.1.1","status":"online","cpu":20.5,"memoria":60,"idade_seg":9})")
        << 3 << QStringLiteral("online") << 20.5 << 60.0 << 9;
    // Absent readings become -1 and not 0, which keeps "no reading" apart from a real zero; the
    // code falls back to 0.
    QTest::newRow("ausentes") << QByteArray("{}") << 0 << QString() << -1.0 << -1.0 << -1;
    QTest::newRow("nulls") << QByteArray(R"({"cpu":null,"memoria":null,"idade_seg":null})") << 0
                           << QString() << -1.0 << -1.0 << -1;
    // The defaults differ by field here: text or a boolean in cpu and memoria counts as no reading
    // (-1), while a present but non-numeric idade_seg gives 0, not the -1 of an absent or null
    // one.
    QTest::newRow("tipos errados")
        << QByteArray(R"({"codigo":"3","status":2,"cpu":"20","memoria":true,"idade_seg":"9"})")
        << 0 << QString() << -1.0 << -1.0 << 0;
    // A fraction is not truncated: 4.5 has no exact int, so the age becomes 0 and not 4.
    QTest::newRow("idade fracao") << QByteArray(R"({"idade_seg":4.5})") << 0 << QString() << -1.0
                                  << -1.0 << 0;
    // The row lands inside the list as a nested array, and the reader still yields one item made
    // of defaults instead of skipping it.
    QTest::newRow("nao objeto") << QByteArray("[1]") << 0 << QString() << -1.0 << -1.0 << -1;
}

void TstModeloPainel::painel()
{
    QFETCH(QByteArray, item);
    const QList<ItemPainel> lista = lerPainel(objeto("{\"dispositivos\":[" + item + "]}"));
    // A mismatch leaves the test at this point, so at(0) is not reached on an empty list.
    QCOMPARE(lista.size(), 1);
    const ItemPainel& i = lista.at(0);
    QTEST(i.codigo, "codigo");
    QTEST(i.status, "status");
    QTEST(i.cpu, "cpu");
    QTEST(i.memoria, "memoria");
    QTEST(i.idade_seg, "idade");
    // Only the "completo" row reads back code 3, since the text "3" of "tipos errados" gives 0;
    // the other rows carry no such text fields to compare.
    if (i.codigo == 3) {
        QCOMPARE(i.nome, QStringLiteral("a"));
        QCOMPARE(i.tipo, QStringLiteral("SWITCH"));
        QCOMPARE(i.tipo_rotulo, QStringLiteral("Switch"));
        QCOMPARE(i.endereco, QStringLiteral("1.1.1.1"));
    }
}

void TstModeloPainel::painelSemLista()
{
    QVERIFY(lerPainel(objeto(R"({"ok":true})")).isEmpty());
    QVERIFY(lerPainel(objeto(R"({"dispositivos":{}})")).isEmpty());
    // The list keeps the order of the reply, so the device with code 2 sits at index 1.
    QCOMPARE(lerPainel(objeto(R"({"dispositivos":[{"codigo":1},{"codigo":2}]})")).at(1).codigo, 2);
}

void TstModeloPainel::alertaLocal_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("local");
    QTest::newRow("so endereco") << QByteArray(R"({"endereco":"10.0.0.1"})")
                                 << QStringLiteral("10.0.0.1");
    QTest::newRow("so sala") << QByteArray(R"({"sala":"CPD"})") << QStringLiteral("CPD");
    // The separator appears only when both parts have text; with one part empty the other stands
    // alone.
    QTest::newRow("ambos") << QByteArray(R"({"endereco":"10.0.0.1","sala":"CPD"})")
                           << QStringLiteral("10.0.0.1 · CPD");
    QTest::newRow("nenhum") << QByteArray("{}") << QString();
    QTest::newRow("vazios") << QByteArray(R"({"endereco":"","sala":""})") << QString();
    QTest::newRow("endereco vazio, sala") << QByteArray(R"({"endereco":"","sala":"CPD"})")
                                          << QStringLiteral("CPD");
    // A numeric sala counts as empty, so the result is "a" with no trailing separator.
    QTest::newRow("sala numero") << QByteArray(R"({"endereco":"a","sala":5})")
                                 << QStringLiteral("a");
}

void TstModeloPainel::alertaLocal()
{
    QFETCH(QByteArray, item);
    QTEST(lerAlerta(objeto(item)).local, "local");
}

void TstModeloPainel::alertaQuando_data()
{
    QTest::addColumn<QByteArray>("idade");
    QTest::addColumn<QString>("quando");
    QTest::newRow("0") << QByteArray("0") << QStringLiteral("há 0 s");
    QTest::newRow("59") << QByteArray("59") << QStringLiteral("há 59 s");
    // Units switch exactly at the limit and divisions round down: 59 stays in seconds, 60 gives 1
    // min, 3599 / 60 gives 59 min, 3600 gives 1 h and 7199 / 3600 still gives 1 h.
    QTest::newRow("60") << QByteArray("60") << QStringLiteral("há 1 min");
    QTest::newRow("3599") << QByteArray("3599") << QStringLiteral("há 59 min");
    QTest::newRow("3600") << QByteArray("3600") << QStringLiteral("há 1 h");
    QTest::newRow("7199") << QByteArray("7199") << QStringLiteral("há 1 h");
    // Hours are the largest unit, so 86400 / 3600 shows as 24 h and not as a day.
    QTest::newRow("um dia") << QByteArray("86400") << QStringLiteral("há 24 h");
    // A negative age is below 60 and therefore keeps the seconds form, sign included.
    QTest::newRow("negativo") << QByteArray("-5") << QStringLiteral("há -5 s");
    QTest::newRow("fracao") << QByteArray("12.5") << QStringLiteral("há 0 s");
    // 1e300 does not fit an int and, like the fraction 12.5, falls back to 0 seconds.
    QTest::newRow("enorme") << QByteArray("1e300") << QStringLiteral("há 0 s");
    QTest::newRow("ausente") << QByteArray() << QStringLiteral("nunca coletado");
    QTest::newRow("null") << QByteArray("null") << QStringLiteral("nunca coletado");
    // Unlike the panel, where a text age becomes 0, an alert treats a non-numeric age as never
    // collected.
    QTest::newRow("texto") << QByteArray("\"60\"") << QStringLiteral("nunca coletado");
    QTest::newRow("booleano") << QByteArray("true") << QStringLiteral("nunca coletado");
}

void TstModeloPainel::alertaQuando()
{
    QFETCH(QByteArray, idade);
    // An empty idade stands for a reply without the key. Other rows are pasted in as raw JSON,
    // which is why the text row brings its own quotes.
    const QByteArray item = idade.isEmpty() ? QByteArray("{}") : "{\"idade_seg\":" + idade + "}";
    QTEST(lerAlerta(objeto(item)).quando, "quando");
}

void TstModeloPainel::alertaCompletoESemLista()
{
    // The stray string is kept as an alert made of defaults, so the size is 2 and positions still
    // match the reply.
    const QList<Alerta> lista = lerAlertas(objeto(R"({"alertas":[
        {"dispositivo_codigo":7,"mensagem":"sem resposta","severidade":"critico",
         "dispositivo":"Roteador","idade_seg":120},
        "lixo"]})"));
    QCOMPARE(lista.size(), 2);
    QCOMPARE(lista.at(0).dispositivo_codigo, 7);
    QCOMPARE(lista.at(0).mensagem, QStringLiteral("sem resposta"));
    QCOMPARE(lista.at(0).severidade, QStringLiteral("critico"));
    QCOMPARE(lista.at(0).dispositivo, QStringLiteral("Roteador"));
    QCOMPARE(lista.at(0).quando, QStringLiteral("há 2 min"));
    QCOMPARE(lista.at(1).dispositivo_codigo, 0);
    QCOMPARE(lista.at(1).quando, QStringLiteral("nunca coletado"));

    QVERIFY(lerAlertas(objeto(R"({"ok":true})")).isEmpty());
    QVERIFY(lerAlertas(objeto(R"({"alertas":"nenhum"})")).isEmpty());
}

void TstModeloPainel::serieMetrica_data()
{
    QTest::addColumn<QByteArray>("serie");
    QTest::addColumn<QList<double>>("valores");
    QTest::addColumn<QList<double>>("tempos");
    QTest::addColumn<int>("brutos");

    QTest::newRow("iguais") << QByteArray(R"({"valores":[1,2.5],"tempos":[0,60],"brutos":120})")
                            << QList<double>{1, 2.5} << QList<double>{0, 60} << 120;
    // Values and times are cut to the shorter list, so 5 values with 3 times leave 3 pairs and the
    // two lists stay equal in length.
    QTest::newRow("mais valores que tempos")
        << QByteArray(R"({"valores":[1,2,3,4,5],"tempos":[10,20,30]})") << QList<double>{1, 2, 3}
        << QList<double>{10, 20, 30} << 0;
    QTest::newRow("mais tempos que valores")
        << QByteArray(R"({"valores":[1],"tempos":[10,20,30]})") << QList<double>{1}
        << QList<double>{10} << 0;
    // With no times the shorter length is 0, and both values are dropped.
    QTest::newRow("sem tempos") << QByteArray(R"({"valores":[1,2]})") << QList<double>{}
                                << QList<double>{} << 0;
    // Bad elements turn into 0 in place instead of being removed, because removal would shift
    // later values onto the wrong times.
    QTest::newRow("elementos nao numero")
        << QByteArray(R"({"valores":[null,"3",4],"tempos":[1,{},true],"brutos":"9"})")
        << QList<double>{0, 0, 4} << QList<double>{1, 0, 0} << 0;
    QTest::newRow("serie nao objeto") << QByteArray("[1,2]") << QList<double>{} << QList<double>{}
                                      << 0;
}

void TstModeloPainel::serieMetrica()
{
    QFETCH(QByteArray, serie);
    const SerieMetrica s = lerSerieMetrica(objeto("{\"CPU\":" + serie + "}"), QStringLiteral("CPU"));
    // The key comes from the argument, so it is set even in the row where the series is not an
    // object.
    QCOMPARE(s.chave, QStringLiteral("CPU"));
    QTEST(s.valores, "valores");
    QTEST(s.tempos, "tempos");
    QTEST(s.brutos, "brutos");
}

void TstModeloPainel::seriesDaResposta()
{
    // The four series hold different values, 1 to 4, so two of them swapped by the reader would be
    // noticed.
    const SeriesDispositivo s = lerSeries(objeto(R"({"dispositivo":{"nome":"Roteador"},"series":{
        "CPU":{"valores":[1],"tempos":[0],"inicio":"2024-01-01 10:00:00","fim":"2024-01-01 10:00:00"},
        "MEMORIA":{"valores":[2],"tempos":[0]},
        "TRAFEGO_ENTRADA":{"valores":[3],"tempos":[0]},
        "TRAFEGO_SAIDA":{"valores":[4],"tempos":[0]}}})"),
                                          7, 24);
    // Device and hours are echoed from the arguments 7 and 24; the reply holds neither.
    QCOMPARE(s.dispositivo, 7);
    QCOMPARE(s.horas, 24);
    QCOMPARE(s.nome, QStringLiteral("Roteador"));
    QCOMPARE(s.cpu.chave, QStringLiteral("CPU"));
    QCOMPARE(s.cpu.valores, QList<double>{1});
    QCOMPARE(s.cpu.inicio, QStringLiteral("2024-01-01 10:00:00"));
    QCOMPARE(s.cpu.fim, QStringLiteral("2024-01-01 10:00:00"));
    QCOMPARE(s.memoria.chave, QStringLiteral("MEMORIA"));
    QCOMPARE(s.memoria.valores, QList<double>{2});
    QCOMPARE(s.trafegoEntrada.chave, QStringLiteral("TRAFEGO_ENTRADA"));
    QCOMPARE(s.trafegoEntrada.valores, QList<double>{3});
    QCOMPARE(s.trafegoSaida.chave, QStringLiteral("TRAFEGO_SAIDA"));
    QCOMPARE(s.trafegoSaida.valores, QList<double>{4});
}

void TstModeloPainel::seriesSemSeries()
{
    // Here dispositivo is text instead of an object, so the name must come out empty while the
    // arguments 3 and 6 are still kept.
    const SeriesDispositivo s = lerSeries(objeto(R"({"ok":true,"dispositivo":"x"})"), 3, 6);
    QCOMPARE(s.dispositivo, 3);
    QCOMPARE(s.horas, 6);
    QVERIFY(s.nome.isEmpty());
    for (const SerieMetrica* m : {&s.cpu, &s.memoria, &s.trafegoEntrada, &s.trafegoSaida}) {
        QVERIFY(m->valores.isEmpty());
        QVERIFY(m->tempos.isEmpty());
        QCOMPARE(m->brutos, 0);
        QVERIFY(m->inicio.isEmpty());
    }
}

void TstModeloPainel::pontos_data()
{
    QTest::addColumn<QByteArray>("pontos");
    QTest::addColumn<QList<double>>("valores");
    QTest::addColumn<QList<double>>("tempos");
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");

    // Times are seconds counted from the first accepted point: 10:01:30 minus 10:00:00 gives 90.
    QTest::newRow("em ordem")
        << QByteArray(R"([{"t":"2024-03-10 10:00:00","v":5},{"t":"2024-03-10 10:01:30","v":7.5}])")
        << QList<double>{5, 7.5} << QList<double>{0, 90} << QStringLiteral("2024-03-10 10:00:00")
        << QStringLiteral("2024-03-10 10:01:30");
    // Points are not sorted. The first one stays the origin, the earlier second one gets -30, and
    // inicio and fim follow list order, so fim may precede inicio.
    QTest::newRow("fora de ordem da negativo")
        << QByteArray(R"([{"t":"2024-03-10 10:00:30","v":1},{"t":"2024-03-10 10:00:00","v":2}])")
        << QList<double>{1, 2} << QList<double>{0, -30} << QStringLiteral("2024-03-10 10:00:30")
        << QStringLiteral("2024-03-10 10:00:00");
    // Entries with another date format, an impossible day, a numeric t or no object at all are
    // dropped together with their value. The origin is thus the second entry, and the six entries
    // leave times 0 and 10.
    QTest::newRow("malformados saem sem buraco")
        << QByteArray(R"([{"t":"10/03/2024 10:00:00","v":9},{"t":"2024-03-10 10:00:00","v":1},
            {"t":"2024-02-30 10:00:00","v":9},{"t":5,"v":9},"lixo",
            {"t":"2024-03-10 10:00:10","v":2}])")
        << QList<double>{1, 2} << QList<double>{0, 10} << QStringLiteral("2024-03-10 10:00:00")
        << QStringLiteral("2024-03-10 10:00:10");
    QTest::newRow("nenhum valido") << QByteArray(R"([{"t":"ontem","v":1},{"v":2}])")
                                   << QList<double>{} << QList<double>{} << QString() << QString();
    QTest::newRow("vazio") << QByteArray("[]") << QList<double>{} << QList<double>{} << QString()
                           << QString();
    // A bad v does not drop the point as a bad t does; it stays with value 0.
    QTest::newRow("v ausente ou texto da zero")
        << QByteArray(R"([{"t":"2024-03-10 10:00:00"},{"t":"2024-03-10 10:00:05","v":"3"}])")
        << QList<double>{0, 0} << QList<double>{0, 5} << QStringLiteral("2024-03-10 10:00:00")
        << QStringLiteral("2024-03-10 10:00:05");
    QTest::newRow("dias diferentes")
        << QByteArray(R"([{"t":"2024-03-10 23:59:59","v":1},{"t":"2024-03-11 00:00:01","v":1}])")
        << QList<double>{1, 1} << QList<double>{0, 2} << QStringLiteral("2024-03-10 23:59:59")
        << QStringLiteral("2024-03-11 00:00:01");
}

void TstModeloPainel::pontos()
{
    QFETCH(QByteArray, pontos);
    const SerieMetrica s = lerSerieDePontos(array(pontos), QStringLiteral("entrada"));
    QCOMPARE(s.chave, QStringLiteral("entrada"));
    QTEST(s.valores, "valores");
    QTEST(s.tempos, "tempos");
    QTEST(s.inicio, "inicio");
    QTEST(s.fim, "fim");
    // A point list brings no raw count, so brutos equals the points kept, not those received: 2
    // for the six entries of the malformed row. The cast gives both sides of the comparison the
    // same type.
    QCOMPARE(s.brutos, int(s.valores.size()));
}

void TstModeloPainel::maximo_data()
{
    QTest::addColumn<QList<double>>("valores");
    QTest::addColumn<double>("maximo");
    QTest::newRow("vazia") << QList<double>{} << 0.0;
    // The maximum of negative values is -2 and not 0, so the search must not start from zero; 0 is
    // the answer only for an empty list.
    QTest::newRow("so negativos") << QList<double>{-5, -2, -9} << -2.0;
    QTest::newRow("misturados") << QList<double>{3, 10.5, -1, 10} << 10.5;
    QTest::newRow("um") << QList<double>{7} << 7.0;
}

void TstModeloPainel::maximo()
{
    QFETCH(QList<double>, valores);
    SerieMetrica s;
    s.valores = valores;
    QTEST(s.maximo(), "maximo");
}

// No test needs a window, so this main creates only a core application and runs without a display.
QTEST_GUILESS_MAIN(TstModeloPainel)
#include "tst_modelopainel.moc"
