/*
 * Pins down how JSON replies become the live state tables and the device inventory, above all for
 * missing, null, mistyped, oversized and repeated values. Most tests wrap a JSON fragment in a
 * reply, pass it to lerRespostaEstado or lerInventario, and compare the fields with the columns of
 * the current row. In the live state, a measurement that can't be read is -1, while an age is -1
 * when absent or null and 0 when present but not a 32-bit integer. The tests build their own
 * tables and lists, so they don't depend on each other's order.
 */
#include <QJsonDocument>
#include <QtTest>

#include "nucleo/leitores.h"

using namespace zarn;

namespace {

// Text that doesn't parse, or whose top level isn't an object, yields an empty object with no
// error. A typo in a test's JSON therefore shows up as missing entries, not as a parse failure.
QJsonObject objeto(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// As duas tabelas de uma resposta de estado lida.
struct EstadoLido {
    QHash<QString, Estado> porNo;
    QHash<int, Enlace> porEnlace;
};

// Starts from empty tables, so whatever comes back was put there by this one reply.
EstadoLido lerEstadoDe(const QByteArray& json)
{
    EstadoLido l;
    lerRespostaEstado(objeto(json), l.porNo, l.porEnlace);
    return l;
}

}

class TstModeloEstado : public QObject {
    Q_OBJECT
private slots:
    void respostaSemChavesDaHashesVazias();
    // Qt Test runs the slot with the _data suffix first, then calls the slot of the same name once
    // per row. Both names must stay in step.
    void estadoDoNo_data();
    void estadoDoNo();
    void chaveDoEnlace_data();
    void chaveDoEnlace();
    void enlaceSoTemParteAoVivo();
    void chavesRepetidasFicaUma();
    void chaveRepetidaNoJson_data();
    void chaveRepetidaNoJson();
    void camposAoVivoDoEnlace_data();
    void camposAoVivoDoEnlace();
    void estadoNoMesmoTextoDeStatus();

    void inventarioCompleto();
    void inventarioComDefeitos_data();
    void inventarioComDefeitos();
    void inventarioSemLista_data();
    void inventarioSemLista();
    void coletaNovaTemPadroesDeCadastro();
};

// The entries "velho" and 1 stand for an earlier reply. A reply with neither key must clear both
// tables, not leave the old entries in place.
void TstModeloEstado::respostaSemChavesDaHashesVazias()
{
    QHash<QString, Estado> porNo;
    porNo.insert(QStringLiteral("velho"), Estado());
    QHash<int, Enlace> porEnlace;
    porEnlace.insert(1, Enlace());
    lerRespostaEstado(objeto(R"({"ok":true})"), porNo, porEnlace);
    QVERIFY(porNo.isEmpty());
    QVERIFY(porEnlace.isEmpty());

    // Containers of the wrong type, a list and a text here, count as empty too: the elements 1 and
    // 2 don't become nodes.
    lerRespostaEstado(objeto(R"({"dispositivos":[1,2],"enlaces":"x"})"), porNo, porEnlace);
    QVERIFY(porNo.isEmpty());
    QVERIFY(porEnlace.isEmpty());
}

// Covers a node's value field by field. One bad field doesn't spoil its neighbours, and a node
// whose value isn't an object still gets an entry, filled with the defaults.
void TstModeloEstado::estadoDoNo_data()
{
    QTest::addColumn<QByteArray>("valor");
    QTest::addColumn<QString>("status");
    QTest::addColumn<double>("cpu");
    QTest::addColumn<double>("memoria");
    QTest::addColumn<double>("latencia");
    QTest::addColumn<int>("idade");

    QTest::newRow("completo")
        << QByteArray(R"({"status":"online","cpu":12.5,"memoria":40,"latencia":3.2,"idade_seg":7})")
        << QStringLiteral("online") << 12.5 << 40.0 << 3.2 << 7;
    QTest::newRow("valor nao objeto") << QByteArray("\"online\"") << QString() << -1.0 << -1.0
                                      << -1.0 << -1;
    QTest::newRow("valor null") << QByteArray("null") << QString() << -1.0 << -1.0 << -1.0 << -1;
    QTest::newRow("cpu null, idade null")
        << QByteArray(R"({"status":"sem_dado","cpu":null,"idade_seg":null})")
        << QStringLiteral("sem_dado") << -1.0 << -1.0 << -1.0 << -1;
    // No conversion is attempted: the text "12" is not read as 12, so cpu is -1, and the age 12.5
    // is not cut to 12 but becomes 0.
    QTest::newRow("cpu texto, idade fracao")
        << QByteArray(R"({"cpu":"12","idade_seg":12.5})") << QString() << -1.0 << -1.0 << -1.0
        << 0;
    QTest::newRow("idade texto") << QByteArray(R"({"idade_seg":"12"})") << QString() << -1.0
                                 << -1.0 << -1.0 << 0;
    // 1e300 fits a double, so cpu keeps it, but it doesn't fit an int, so the age falls to 0.
    QTest::newRow("idade enorme") << QByteArray(R"({"idade_seg":1e300,"cpu":1e300})") << QString()
                                  << 1e300 << -1.0 << -1.0 << 0;
    // The status is stored as received, with no list of accepted words, and the similar key
    // "status2" has no effect.
    QTest::newRow("status desconhecido guardado")
        << QByteArray(R"({"status":"manutencao","status2":1})") << QStringLiteral("manutencao")
        << -1.0 << -1.0 << -1.0 << -1;
    QTest::newRow("status numero") << QByteArray(R"({"status":1})") << QString() << -1.0 << -1.0
                                   << -1.0 << -1;
}

void TstModeloEstado::estadoDoNo()
{
    QFETCH(QByteArray, valor);
    // The fragment is pasted in as raw JSON, so each row must supply a complete value, quotes
    // included when it is a text.
    const EstadoLido l = lerEstadoDe("{\"dispositivos\":{\"12\":" + valor + "}}");
    QCOMPARE(l.porNo.size(), 1);
    QVERIFY(l.porNo.contains(QStringLiteral("12")));
    const Estado e = l.porNo.value(QStringLiteral("12"));
    // QTEST compares with the named column of the current row, which is why only the input needs a
    // QFETCH.
    QTEST(e.status, "status");
    QTEST(e.cpu, "cpu");
    QTEST(e.memoria, "memoria");
    QTEST(e.latencia, "latencia");
    QTEST(e.idade_seg, "idade");
}

// Link keys arrive as text and become int codes. An optional sign followed by ASCII digits is
// accepted if the result fits 32 bits, so "007" gives 7 and "+15" gives 15; otherwise the code is
// 0.
void TstModeloEstado::chaveDoEnlace_data()
{
    QTest::addColumn<QString>("chave");
    QTest::addColumn<int>("codigo");
    QTest::newRow("digitos") << QStringLiteral("15") << 15;
    QTest::newRow("zeros a esquerda") << QStringLiteral("007") << 7;
    QTest::newRow("negativo") << QStringLiteral("-3") << -3;
    QTest::newRow("maximo 32 bits") << QStringLiteral("2147483647") << 2147483647;
    // One past the maximum gives 0; it neither wraps to a negative number nor stops at 2147483647.
    QTest::newRow("alem de 32 bits") << QStringLiteral("2147483648") << 0;
    QTest::newRow("muito alem") << QStringLiteral("99999999999999999999999") << 0;
    QTest::newRow("texto") << QStringLiteral("abc") << 0;
    QTest::newRow("fracao") << QStringLiteral("1.5") << 0;
    QTest::newRow("espaco") << QStringLiteral(" 15") << 0;
    QTest::newRow("vazia") << QString() << 0;
    // These are the Arabic-Indic digits for 1 and 5. Unicode classes them as digits, yet the key
    // must give 0, not 15.
    QTest::newRow("digitos arabicos") << QStringLiteral("\u0661\u0665") << 0;
    QTest::newRow("mais") << QStringLiteral("+15") << 15;
    QTest::newRow("so sinal") << QStringLiteral("-") << 0;
    QTest::newRow("so mais") << QStringLiteral("+") << 0;
    QTest::newRow("dois sinais") << QStringLiteral("--3") << 0;
    QTest::newRow("sinal no meio") << QStringLiteral("1-3") << 0;
    // Written as a subtraction because 2147483648 doesn't fit an int, so negating that literal
    // would not be an int expression.
    QTest::newRow("minimo 32 bits") << QStringLiteral("-2147483648") << int(-2147483647 - 1);
    QTest::newRow("abaixo de 32 bits") << QStringLiteral("-2147483649") << 0;
    // Overflow is judged by value, not by length: 13 characters, but still exactly the maximum.
    QTest::newRow("zeros antes do maximo") << QStringLiteral("0002147483647") << 2147483647;
    QTest::newRow("menos zero") << QStringLiteral("-0") << 0;
    QTest::newRow("espaco no fim") << QStringLiteral("15 ") << 0;
}

void TstModeloEstado::chaveDoEnlace()
{
    QFETCH(QString, chave);
    QJsonObject enlaces;
    // Inserting through QJsonObject takes the key as it is, so the empty key and those with spaces
    // need no quoting or escaping.
    enlaces.insert(chave, objeto(R"({"entrada_bps":100})"));
    QJsonObject resposta;
    resposta.insert(QStringLiteral("enlaces"), enlaces);
    QHash<QString, Estado> porNo;
    QHash<int, Enlace> porEnlace;
    lerRespostaEstado(resposta, porNo, porEnlace);
    // A key that can't be read is not dropped: its entry is kept under code 0, with its rates
    // intact.
    QCOMPARE(porEnlace.size(), 1);
    QFETCH(int, codigo);
    QVERIFY(porEnlace.contains(codigo));
    QCOMPARE(porEnlace.value(codigo).codigo, codigo);
    QCOMPARE(porEnlace.value(codigo).entrada_bps, 100.0);
}

// The reply for link 4 also carries origem, tipo and cor, but the reader must take only the rates
// and the age. The other fields stay at their defaults, so code using this table can't expect
// registration data in it.
void TstModeloEstado::enlaceSoTemParteAoVivo()
{
    QHash<QString, Estado> porNo;
    QHash<int, Enlace> porEnlace;
    lerRespostaEstado(objeto(R"({"enlaces":{
        "4":{"saida_bps":2000.5,"idade_seg":3,"origem":"1","tipo":"FIBRA","cor":"red"},
        "5":{"entrada_bps":null,"saida_bps":"1","idade_seg":2.5},
        "6":7}})"),
                      porNo, porEnlace);
    // Link 6 counts too, although its value is the number 7 and not an object.
    QCOMPARE(porEnlace.size(), 3);
    const Enlace e = porEnlace.value(4);
    QCOMPARE(e.entrada_bps, -1.0);
    QCOMPARE(e.saida_bps, 2000.5);
    QCOMPARE(e.idade_seg, 3);
    QVERIFY(e.origem.isEmpty());
    QVERIFY(e.destino.isEmpty());
    QVERIFY(e.tipo.isEmpty());
    QVERIFY(!e.cor.isValid());
    QVERIFY(!e.monitorar);

    // Link 5 shows the two fallbacks side by side: null and the text "1" both give a rate of -1,
    // while the age 2.5 gives 0. Link 6 has no age at all, hence -1.
    QCOMPARE(porEnlace.value(5).entrada_bps, -1.0);
    QCOMPARE(porEnlace.value(5).saida_bps, -1.0);
    QCOMPARE(porEnlace.value(5).idade_seg, 0);
    QCOMPARE(porEnlace.value(6).idade_seg, -1);
}

// Different keys can lead to the same code: "abc" and "xyz" both give 0, and "+9" and "9" both
// give 9. Four keys therefore leave two entries.
void TstModeloEstado::chavesRepetidasFicaUma()
{
    QHash<QString, Estado> porNo;
    QHash<int, Enlace> porEnlace;
    lerRespostaEstado(objeto(R"({"enlaces":{"abc":{},"xyz":{},"+9":{},"9":{}}})"), porNo,
                      porEnlace);
    QCOMPARE(porEnlace.size(), 2);
    QVERIFY(porEnlace.contains(0));
    QVERIFY(porEnlace.contains(9));
}

// Chave repetida no texto JSON: o parse guarda a última; nó repetido e
// códigos de enlace que coincidem também ficam com um só, sempre o mesmo.
void TstModeloEstado::chaveRepetidaNoJson_data()
{
    // Each row checks only one table. An empty "no" skips the node checks and an enlace of -1
    // skips the link checks; the values in the skipped columns are just fillers.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("no");
    QTest::addColumn<double>("cpu");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("enlace");
    QTest::addColumn<double>("entrada");

    QTest::newRow("campo repetido no no")
        << QByteArray(R"({"dispositivos":{"3":{"cpu":1,"status":"online","cpu":2}}})")
        << QStringLiteral("3") << 2.0 << QStringLiteral("online") << -1 << 0.0;
    // The last occurrence wins even when its type is wrong: cpu goes to -1 and does not fall back
    // to the earlier 1, and status ends up empty.
    QTest::newRow("campo repetido, o ultimo com tipo errado")
        << QByteArray(R"({"dispositivos":{"3":{"cpu":1,"cpu":"2","status":"a","status":7}}})")
        << QStringLiteral("3") << -1.0 << QString() << -1 << 0.0;
    // A repeated node is replaced whole, not merged: cpu is 5, and the "offline" of the first
    // occurrence is gone.
    QTest::newRow("no repetido")
        << QByteArray(R"({"dispositivos":{"3":{"cpu":1,"status":"offline"},"3":{"cpu":5}}})")
        << QStringLiteral("3") << 5.0 << QString() << -1 << 0.0;
    QTest::newRow("campo repetido no enlace")
        << QByteArray(R"({"enlaces":{"4":{"entrada_bps":1,"entrada_bps":9}}})") << QString()
        << 0.0 << QString() << 4 << 9.0;
    // Same rule for links: the second object has no entrada_bps, so the result is -1, not the 1 of
    // the first.
    QTest::newRow("enlace repetido")
        << QByteArray(R"({"enlaces":{"4":{"entrada_bps":1},"4":{"saida_bps":2}}})") << QString()
        << 0.0 << QString() << 4 << -1.0;
    // "+9" < "009" < "9" na ordem das chaves: fica o de "9".
    QTest::newRow("codigos que coincidem")
        << QByteArray(R"({"enlaces":{"9":{"entrada_bps":3},"+9":{"entrada_bps":1},"009":{"entrada_bps":2}}})")
        << QString() << 0.0 << QString() << 9 << 3.0;
}

void TstModeloEstado::chaveRepetidaNoJson()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, no);
    QFETCH(int, enlace);
    const EstadoLido l = lerEstadoDe(json);
    const QHash<QString, Estado>& porNo = l.porNo;
    const QHash<int, Enlace>& porEnlace = l.porEnlace;
    // The size check comes first: it proves the repeated keys collapsed into one entry before its
    // contents are compared.
    if (!no.isEmpty()) {
        QCOMPARE(porNo.size(), 1);
        QVERIFY(porNo.contains(no));
        QTEST(porNo.value(no).cpu, "cpu");
        QTEST(porNo.value(no).status, "status");
    }
    if (enlace >= 0) {
        QCOMPARE(porEnlace.size(), 1);
        QVERIFY(porEnlace.contains(enlace));
        QCOMPARE(porEnlace.value(enlace).codigo, enlace);
        QTEST(porEnlace.value(enlace).entrada_bps, "entrada");
    }
}

// Link counterpart of the node rows: rates fall back to -1, and the age to -1 or 0 depending on
// whether it is absent or has the wrong type.
void TstModeloEstado::camposAoVivoDoEnlace_data()
{
    QTest::addColumn<QByteArray>("valor");
    QTest::addColumn<double>("entrada");
    QTest::addColumn<double>("saida");
    QTest::addColumn<int>("idade");

    QTest::newRow("completo") << QByteArray(R"({"entrada_bps":1e9,"saida_bps":0,"idade_seg":0})")
                              << 1e9 << 0.0 << 0;
    QTest::newRow("objeto vazio") << QByteArray("{}") << -1.0 << -1.0 << -1;
    QTest::newRow("valor lista") << QByteArray("[1,2,3]") << -1.0 << -1.0 << -1;
    QTest::newRow("valor texto") << QByteArray("\"x\"") << -1.0 << -1.0 << -1;
    QTest::newRow("nulls") << QByteArray(R"({"entrada_bps":null,"saida_bps":null,"idade_seg":null})")
                           << -1.0 << -1.0 << -1;
    // Booleans are not numbers here: true becomes neither a rate of 1 nor an age of 1.
    QTest::newRow("flags") << QByteArray(R"({"entrada_bps":true,"saida_bps":false,"idade_seg":true})")
                           << -1.0 << -1.0 << 0;
    QTest::newRow("objetos e listas")
        << QByteArray(R"({"entrada_bps":{},"saida_bps":[5],"idade_seg":{"a":1}})") << -1.0
        << -1.0 << 0;
    // Negative numbers pass through as they are, with no clamping to 0 or to -1.
    QTest::newRow("negativos") << QByteArray(R"({"entrada_bps":-5,"saida_bps":-0.5,"idade_seg":-7})")
                               << -5.0 << -0.5 << -7;
    // 3000000000 is a whole number but exceeds 2147483647, so it gives 0 like any other age that
    // isn't a valid int.
    QTest::newRow("idade alem de 32 bits") << QByteArray(R"({"idade_seg":3000000000})") << -1.0
                                           << -1.0 << 0;
    // 12.0 has no fractional part, so it counts as an integer; compare 12.5 in the node rows,
    // which gives 0.
    QTest::newRow("idade inteira em double") << QByteArray(R"({"idade_seg":12.0})") << -1.0
                                             << -1.0 << 12;
    // Keys must match exactly, including case and trailing spaces; none of these five does, so
    // everything reads as absent.
    QTest::newRow("chaves parecidas")
        << QByteArray(R"({"entrada":1,"saida_bpx":2,"idade":3,"ENTRADA_BPS":4,"idade_seg ":5})")
        << -1.0 << -1.0 << -1;
}

void TstModeloEstado::camposAoVivoDoEnlace()
{
    QFETCH(QByteArray, valor);
    const EstadoLido l = lerEstadoDe("{\"enlaces\":{\"8\":" + valor + "}}");
    QCOMPARE(l.porEnlace.size(), 1);
    const Enlace e = l.porEnlace.value(8);
    QCOMPARE(e.codigo, 8);
    QTEST(e.entrada_bps, "entrada");
    QTEST(e.saida_bps, "saida");
    QTEST(e.idade_seg, "idade");
    // Whatever the live values were, the rest of the link must still look freshly built.
    QVERIFY(e.origem.isEmpty() && e.destino.isEmpty() && e.tipo.isEmpty());
    QVERIFY(e.if_nome.isEmpty() && e.if_indice.isEmpty() && !e.cor.isValid());
    QCOMPARE(e.if_dispositivo, 0);
    QVERIFY(!e.monitorar && !e.ehRede);
}

// Muitos nós com o mesmo status: cada um guarda o seu texto, igual ao da
// resposta, e mudar um não mexe nos outros.
void TstModeloEstado::estadoNoMesmoTextoDeStatus()
{
    QHash<QString, Estado> porNo;
    QHash<int, Enlace> porEnlace;
    lerRespostaEstado(objeto(R"({"dispositivos":{
        "1":{"status":"online"},"2":{"status":"offline"},"3":{"status":"online"},
        "4":{"status":"ONLINE"},"5":{"status":""},"6":{"status":"onlin\u00e9"}}})"),
                      porNo, porEnlace);
    QCOMPARE(porNo.size(), 6);
    QCOMPARE(porNo.value(QStringLiteral("1")).status, QStringLiteral("online"));
    QCOMPARE(porNo.value(QStringLiteral("2")).status, QStringLiteral("offline"));
    QCOMPARE(porNo.value(QStringLiteral("3")).status, QStringLiteral("online"));
    QCOMPARE(porNo.value(QStringLiteral("4")).status, QStringLiteral("ONLINE"));
    QVERIFY(porNo.value(QStringLiteral("5")).status.isEmpty());
    QCOMPARE(porNo.value(QStringLiteral("6")).status, QStringLiteral("onlin\u00e9"));
    // operator[] gives access to the stored entry itself, so this really edits the table; value()
    // would only change a copy.
    porNo[QStringLiteral("1")].status.append(u'x');
    QCOMPARE(porNo.value(QStringLiteral("3")).status, QStringLiteral("online"));
}

// The ports and the interval differ on purpose from the defaults of Coleta (2222 against 22, 8729
// against 8728, 30 against 60), so a field that was never read can't pass by luck. Keep that
// difference when changing the JSON.
void TstModeloEstado::inventarioCompleto()
{
    const QList<DispositivoCadastro> lista = lerInventario(objeto(R"({"dispositivos":[{
        "codigo":12,"nome":"Roteador","tipo":"ROTEADOR","tipo_rotulo":"Roteador",
        "endereco":"10.0.0.1","descricao":"borda","rede":{"codigo":3,"nome":"Centro"},
        "sala":{"codigo":4,"nome":"CPD"},"monitorado":true,
        "coleta":{"metodo":"SNMP","snmp_versao":"2c","ssh_porta":2222,"acesso_ssh":true,
                  "routeros_porta":8729,"routeros_ssl":true,"intervalo_seg":30},
        "credenciais":{"usuario":"admin","senha":"s3","comunidade_snmp":"public"},
        "estado":{"status":"online","cpu":5,"memoria":6,"latencia":7,"idade_seg":8},
        "reconhecimento":"MikroTik","memoria_ia":"nota"},
        {"codigo":13}]})"));
    QCOMPARE(lista.size(), 2);
    const DispositivoCadastro& d = lista.at(0);
    QCOMPARE(d.codigo, 12);
    QCOMPARE(d.nome, QStringLiteral("Roteador"));
    QCOMPARE(d.tipo, QStringLiteral("ROTEADOR"));
    QCOMPARE(d.tipo_rotulo, QStringLiteral("Roteador"));
    QCOMPARE(d.endereco, QStringLiteral("10.0.0.1"));
    QCOMPARE(d.descricao, QStringLiteral("borda"));
    QCOMPARE(d.rede.codigo, 3);
    QCOMPARE(d.rede.nome, QStringLiteral("Centro"));
    QCOMPARE(d.sala.codigo, 4);
    QCOMPARE(d.sala.nome, QStringLiteral("CPD"));
    QVERIFY(d.monitorado);
    QCOMPARE(d.coleta.metodo, QStringLiteral("SNMP"));
    QCOMPARE(d.coleta.snmp_versao, QStringLiteral("2c"));
    QCOMPARE(d.coleta.ssh_porta, 2222);
    QVERIFY(d.coleta.acesso_ssh);
    QCOMPARE(d.coleta.routeros_porta, 8729);
    QVERIFY(d.coleta.routeros_ssl);
    QCOMPARE(d.coleta.intervalo_seg, 30);
    QCOMPARE(d.credenciais.usuario, QStringLiteral("admin"));
    QCOMPARE(d.credenciais.senha, QStringLiteral("s3"));
    QCOMPARE(d.credenciais.comunidade_snmp, QStringLiteral("public"));
    QCOMPARE(d.estado.status, QStringLiteral("online"));
    QCOMPARE(d.estado.cpu, 5.0);
    QCOMPARE(d.estado.memoria, 6.0);
    QCOMPARE(d.estado.latencia, 7.0);
    QCOMPARE(d.estado.idade_seg, 8);
    QCOMPARE(d.reconhecimento, QStringLiteral("MikroTik"));
    QCOMPARE(d.memoria_ia, QStringLiteral("nota"));
    // The second device has only a code; it is still listed, and in the order of the reply.
    QCOMPARE(lista.at(1).codigo, 13);
}

// Each row breaks one part of a device and expects the damage to stay there: the device remains in
// the list, and the broken part reads as empty or zero.
void TstModeloEstado::inventarioComDefeitos_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<int>("redeCodigo");
    QTest::addColumn<QString>("redeNome");
    QTest::addColumn<int>("sshPorta");
    QTest::addColumn<int>("intervalo");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<double>("cpu");

    // A missing "coleta" gives 0 for the port and the interval, not the 22 and 60 of a newly built
    // Coleta.
    QTest::newRow("sem coleta: portas e intervalo zero")
        << QByteArray(R"({"codigo":1})") << 1 << 0 << QString() << 0 << 0 << QString() << -1.0;
    QTest::newRow("rede numero") << QByteArray(R"({"rede":5})") << 0 << 0 << QString() << 0 << 0
                                 << QString() << -1.0;
    // The code given as text reads 0, yet the name beside it is still taken.
    QTest::newRow("rede com codigo texto")
        << QByteArray(R"({"rede":{"codigo":"5","nome":"A"}})") << 0 << 0 << QStringLiteral("A")
        << 0 << 0 << QString() << -1.0;
    QTest::newRow("sem credenciais") << QByteArray(R"({"coleta":{"ssh_porta":22}})") << 0 << 0
                                     << QString() << 22 << 0 << QString() << -1.0;
    QTest::newRow("credenciais nao objeto")
        << QByteArray(R"({"credenciais":"admin"})") << 0 << 0 << QString() << 0 << 0 << QString()
        << -1.0;
    // Both the text "22" and the fraction 30.5 give 0: there is no conversion and no rounding.
    QTest::newRow("coleta com porta texto e fracao")
        << QByteArray(R"({"coleta":{"ssh_porta":"22","intervalo_seg":30.5}})") << 0 << 0
        << QString() << 0 << 0 << QString() << -1.0;
    QTest::newRow("estado com cpu texto") << QByteArray(R"({"estado":{"cpu":"9"}})") << 0 << 0
                                          << QString() << 0 << 0 << QString() << -1.0;
    // An element that isn't an object becomes a blank device, so the list keeps the same length as
    // the one in the reply.
    QTest::newRow("elemento nao objeto nao some")
        << QByteArray("42") << 0 << 0 << QString() << 0 << 0 << QString() << -1.0;
}

void TstModeloEstado::inventarioComDefeitos()
{
    QFETCH(QByteArray, item);
    const QList<DispositivoCadastro> lista =
        lerInventario(objeto("{\"dispositivos\":[" + item + "]}"));
    QCOMPARE(lista.size(), 1);
    const DispositivoCadastro& d = lista.at(0);
    QTEST(d.codigo, "codigo");
    QTEST(d.rede.codigo, "redeCodigo");
    QTEST(d.rede.nome, "redeNome");
    QTEST(d.coleta.ssh_porta, "sshPorta");
    QTEST(d.coleta.intervalo_seg, "intervalo");
    QTEST(d.credenciais.usuario, "usuario");
    QVERIFY(d.credenciais.senha.isEmpty());
    QVERIFY(d.credenciais.comunidade_snmp.isEmpty());
    QTEST(d.estado.cpu, "cpu");
    // Holds for every row because none supplies an age, not even the one with an "estado" object.
    QCOMPARE(d.estado.idade_seg, -1);
    QVERIFY(!d.coleta.acesso_ssh);
    QVERIFY(!d.coleta.routeros_ssl);
    QVERIFY(!d.monitorado);
    // No row mentions this port at present, so the check runs for each; the condition lets a
    // future row set it without failing here.
    if (!item.contains("routeros_porta"))
        QCOMPARE(d.coleta.routeros_porta, 0);
}

// Here the container itself is wrong, so there are no elements to keep and the result is an empty
// list. An object under "dispositivos" is not taken as a single device.
void TstModeloEstado::inventarioSemLista_data()
{
    QTest::addColumn<QByteArray>("resposta");
    QTest::newRow("sem chave") << QByteArray(R"({"ok":true})");
    QTest::newRow("objeto") << QByteArray(R"({"dispositivos":{"codigo":1}})");
    QTest::newRow("texto") << QByteArray(R"({"dispositivos":"1,2"})");
    QTest::newRow("null") << QByteArray(R"({"dispositivos":null})");
}

void TstModeloEstado::inventarioSemLista()
{
    QFETCH(QByteArray, resposta);
    QVERIFY(lerInventario(objeto(resposta)).isEmpty());
}

// Fixes the defaults of objects built in code, with no reply involved. Coleta starts with usable
// ports and interval, whereas one read from a reply without those fields has zeros, so the two
// cases must not be merged. Estado starts with the same values that a node with an unreadable
// state receives.
void TstModeloEstado::coletaNovaTemPadroesDeCadastro()
{
    const Coleta c;
    QCOMPARE(c.ssh_porta, 22);
    QCOMPARE(c.routeros_porta, 8728);
    QCOMPARE(c.intervalo_seg, 60);
    const Estado e;
    QVERIFY(e.status.isEmpty());
    QCOMPARE(e.cpu, -1.0);
    QCOMPARE(e.memoria, -1.0);
    QCOMPARE(e.latencia, -1.0);
    QCOMPARE(e.idade_seg, -1);
}

// Nothing here creates a window, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TstModeloEstado)
#include "tst_modeloestado.moc"
