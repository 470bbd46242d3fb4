// A tela do servidor: consulta só à vista, respostas velhas descartadas, as
// seções preenchidas de uma resposta, o cadastro com a senha e o reinício.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "painel/acessoservidor.h"
#include "painel/cartaoservidor.h"
#include "painel/ambientepainel.h"
#include "painel/telaservidor.h"

// QFETCH and addColumn carry values in a QVariant, so the type must be registered before the first
// test that has a column of it: salvarRecusado, mostrarSemNadaOuRecusado and energiaRecusada. The
// macro has to stand outside every namespace, since it specializes a Qt template.
Q_DECLARE_METATYPE(zarn::teste::RespostaRoteirizada)

using namespace zarn;
using namespace zarn::teste;

namespace {

const QString ROTA = QStringLiteral("/app/servidor.php");
const QString ENERGIA = QStringLiteral("/servidor_energia.php");
const QString CREDENCIAL = QStringLiteral("/app/credencial_ver.php");

// Wraps the panel in the envelope of a successful answer. "ok" is the boolean true;
// respostaSemOkNaoMudaNada shows that a string in its place gets the whole answer ignored.
RespostaRoteirizada comPainel(const QJsonObject& painel)
{
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"painel", painel}});
}

// The smallest panel that leaves a visible mark: the host name ends up in the summary label, so a
// test can tell which of several answers was applied last.
QJsonObject comHost(const QString& host)
{
    return QJsonObject{{"dados", QJsonObject{{"identidade", QJsonObject{{"hostname", host}}}}}};
}

// A panel that opens the registration form. The power controls stay closed unless asked for, and
// "mon01" is the name the confirmation field expects.
QJsonObject editavel(const QJsonObject& cadastro = {}, bool energia = false)
{
    return QJsonObject{{"pode_editar", true}, {"pode_energia", energia}, {"cadastro", cadastro},
                       {"confirmacao_esperada", "mon01"}};
}

// An item that was never given a foreground returns a default brush, whose style is NoBrush. A
// missing item gives false, so an empty cell can't pass as an uncoloured one.
bool semCor(const QTableWidgetItem* item)
{
    return item && item->foreground().style() == Qt::NoBrush;
}

}

// The tests feed the screen in two ways. Most hand JSON straight to aplicar() and read the child
// widgets at once; those about requests script an answer in amb.srv, trigger it by show(),
// atualizar() or a click, and wait with the QTRY macros. Each test starts from the new environment
// and screen that init() builds.
class TesteTelaServidor : public QObject {
    Q_OBJECT
    AmbientePainel amb;
    // The screen works through a pointer owned by amb, so it has to die first. Being declared
    // after amb gives that order on destruction too; cleanup() keeps it by hand.
    std::unique_ptr<TelaServidor> tela;

    // The search goes by type alone and reaches nested children, so it relies on the screen having
    // one AcessoServidor.
    AcessoServidor* acesso() const { return tela->findChild<AcessoServidor*>(); }
    // The search uses the object name set in the screen. Renaming a widget there needs the same
    // change here, because findChild returns null for a name it can't find.
    QLabel* rotulo(const char* nome) const { return tela->findChild<QLabel*>(QLatin1String(nome)); }
    QTableWidget* tabela(const char* nome) const { return tela->findChild<QTableWidget*>(QLatin1String(nome)); }
    QString textoResumo() const { return rotulo("resumoServidor")->text(); }

    // The profile has to be ready before the screen is built on the API. The light theme is
    // applied last, and the colour checks below compare against the same Tema::claro().
    void criar(const QString& perfil = QStringLiteral("ADMINISTRADOR"))
    {
        QVERIFY(amb.preparar(perfil));
        tela = std::make_unique<TelaServidor>(amb.api.get());
        tela->definirTema(Tema::claro());
    }

private slots:
    void initTestCase()
    {
        // The expected texts use a decimal comma and a dot between thousands, as in "12,5%" and
        // "1.234.567". Fixing the default locale once keeps them independent of the machine that
        // runs the tests.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void init()
    {
        criar();
    }
    void cleanup()
    {
        // The screen goes before the environment whose API it points to; the other way round it
        // would be left with a dangling pointer.
        tela.reset();
        // A new environment takes the place of the old one, so scripted answers and recorded
        // requests don't reach the next test.
        amb = AmbientePainel();
    }

    // --- Consulta ------------------------------------------------------------

    void consultaSoEnquantoAVista()
    {
        amb.srv->roteirizar("GET", ROTA, comPainel(comHost("h")));
        // The screen exists but hasn't been shown. Running the event loop for 200 ms gives a
        // request made by the constructor time to arrive and be counted.
        QTest::qWait(200);
        QCOMPARE(amb.em("GET", ROTA).size(), 0);

        QElapsedTimer relogio;
        relogio.start();
        tela->show();
        QTRY_COMPARE(amb.em("GET", ROTA).size(), 1);
        // The second request comes from the timer. The default wait of QTRY_COMPARE is 5 s,
        // shorter than the period of about 10 s, so a longer one is given.
        QTRY_COMPARE_WITH_TIMEOUT(amb.em("GET", ROTA).size(), 2, 12000);
        // Together with the 12 s limit above, this pins the period near 10 s. The 500 ms of slack
        // are 5%, the tolerance Qt allows its coarse timers.
        QVERIFY2(relogio.elapsed() >= 9500, qPrintable(QString::number(relogio.elapsed())));

        tela->hide();
        // The timer has to be stopped by hide() itself, with no event loop run in between. The
        // count below then confirms that no request was still on its way.
        QVERIFY(!tela->findChild<QTimer*>()->isActive());
        QTest::qWait(300);
        QCOMPARE(amb.em("GET", ROTA).size(), 2);

        tela->show();
        // Showing the screen again must query at once. Waiting for the timer would take about 10 s
        // and run past the 5 s of QTRY_COMPARE.
        QTRY_COMPARE(amb.em("GET", ROTA).size(), 3);
        QVERIFY(tela->findChild<QTimer*>()->isActive());
    }

    void respostaMaisVelhaNaoSobrescreve()
    {
        // The first answer is held for 700 ms and the second isn't, so they arrive in the reverse
        // order of their requests.
        amb.srv->roteirizarFila("GET", ROTA,
                                {comPainel(comHost("velho")).comAtraso(700), comPainel(comHost("novo"))});
        tela->atualizar();
        // The first request must reach the server, and so take the slow answer from the queue,
        // before the second one is sent. Without this wait the two could swap answers.
        QVERIFY(amb.srv->esperarRequisicoes(1));
        tela->atualizar();
        QTRY_VERIFY(textoResumo().contains(QLatin1String("novo")));
        // One second outlasts the 700 ms delay. The late answer has had time to arrive by now, and
        // the text must still be that of the newer request.
        QTest::qWait(1000);
        QVERIFY2(textoResumo().contains(QLatin1String("novo")), qPrintable(textoResumo()));
    }

    void respostaSemOkNaoMudaNada()
    {
        // Puts a known name on the screen first; otherwise an ignored answer would look the same
        // as a screen that never showed anything.
        tela->aplicar(comHost("antes"));
        // The panel is complete and "ok" is present, but as the string "sim". Anything but the
        // boolean true has to count as a failed answer.
        amb.srv->roteirizar("GET", ROTA, RespostaRoteirizada::json({{"ok", "sim"}, {"painel", comHost("depois")}}));
        tela->atualizar();
        QVERIFY(amb.srv->esperarRequisicoes(1));
        // The wait above ends when the request arrives, not when its answer is handled. The extra
        // 200 ms let the answer be processed before checking that nothing changed.
        QTest::qWait(200);
        QVERIFY(textoResumo().contains(QLatin1String("antes")));
    }

    // --- Resumo e cartões ----------------------------------------------------

    void resumo_data()
    {
        QTest::addColumn<QJsonObject>("painel");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("limitado");
        // With an empty panel the host becomes "?", the missing texts stay empty between their
        // separators, and a missing origin reads as a local one.
        QTest::newRow("vazio") << QJsonObject() << "<b>?</b> ·  · kernel <br>Ligado há <b>—</b> · dado de  (leitura "
                                                   "local, sem privilégio)"
                               << "";
        // The host and the CPU model carry markup on purpose. The summary is rich text, so what
        // comes from the server has to be escaped before it is joined to the screen's own tags.
        const QJsonObject identidade{{"hostname", "<i>h</i>&"}, {"sistema", "Debian"}, {"kernel", "6.1"},
                                     {"cpu_modelo", "Xeon <x>"}, {"nucleos", 8}};
        // 3725 s is one hour (3600) plus 125 s, that is 2 minutes and 5 seconds; the seconds are
        // dropped, giving "1 h, 2 min". The notice keeps its tags unescaped because its label is
        // plain text.
        QTest::newRow("completo, escapado")
            << QJsonObject{{"dados", QJsonObject{{"identidade", identidade}, {"uptime_seg", 3725}}},
                           {"origem", "SSH"},
                           {"coletado_em", "2026-01-01 10:00:00"},
                           {"aviso", "<b>sem ssh</b>"}}
            << "<b>&lt;i&gt;h&lt;/i&gt;&amp;</b> · Debian · kernel 6.1 · Xeon &lt;x&gt; (8 núcleos)<br>Ligado há "
               "<b>1 h, 2 min</b> · dado de 2026-01-01 10:00:00 (coleta privilegiada por SSH)"
            << "Modo limitado. <b>sem ssh</b>";
        // The origin is compared with case, so "ssh" isn't "SSH". An uptime of 10.5 isn't a whole
        // number and falls back to zero, which is shown as a dash rather than as a time.
        QTest::newRow("ssh em minúsculas é leitura local; uptime fracionário é zero")
            << QJsonObject{{"dados", QJsonObject{{"identidade", QJsonObject{{"hostname", "m"}}}, {"uptime_seg", 10.5}}},
                           {"origem", "ssh"}}
            << "<b>m</b> ·  · kernel <br>Ligado há <b>—</b> · dado de  (leitura local, sem privilégio)" << "";
    }
    void resumo()
    {
        QFETCH(QJsonObject, painel);
        QFETCH(QString, texto);
        QFETCH(QString, limitado);
        tela->aplicar(painel);
        QCOMPARE(textoResumo(), texto);
        QLabel* aviso = rotulo("avisoLimitado");
        QCOMPARE(aviso->text(), limitado);
        // isHidden() is used here and in the tests below because the screen isn't shown:
        // isVisible() would be false for each child, whatever its own state.
        QCOMPARE(aviso->isHidden(), limitado.isEmpty());
        // O aviso do servidor aparece como texto, não como marcação.
        QCOMPARE(aviso->textFormat(), Qt::PlainText);
    }

    void cartoes()
    {
        // Sizes are counted in steps of 1024 even though the screen labels them "GB", so 16 * gib
        // has to read exactly "16,0 GB".
        const double gib = 1024.0 * 1024 * 1024;
        // Builds n disks, each 60% full. The first is mounted at "/" and the others at "/d1",
        // "/d2" and so on, with devices sda, sdb, sdc in the same order.
        auto discos = [gib](int n) {
            QJsonArray a;
            for (int i = 0; i < n; ++i)
                a.append(QJsonObject{{"dispositivo", QStringLiteral("/dev/sd%1").arg(QChar('a' + i))},
                                     {"ponto", i == 0 ? QStringLiteral("/") : QStringLiteral("/d%1").arg(i)},
                                     {"usado", 60 * gib}, {"livre", 40 * gib}, {"total", 100 * gib},
                                     {"percentual", 60}, {"inodes_percentual", 3.5}});
            return a;
        };
        // The gaps are part of the test: memory has no "percentual" and its swap total is 0. The
        // load per core of 0.126 checks rounding to two decimals, 0,13.
        const QJsonObject dados{
            {"cpu", QJsonObject{{"total", 12.5},
                                {"detalhe", QJsonObject{{"usuario", 8}, {"sistema", 4}, {"espera_disco", 0.5}}}}},
            {"carga", QJsonObject{{"1min", 0.5}, {"5min", 1}, {"15min", 1.5}, {"por_nucleo", 0.126}}},
            {"memoria", QJsonObject{{"total", 16 * gib}, {"usada", 8 * gib}, {"disponivel", 8 * gib},
                                    {"cache", 1024}, {"swap_total", 0}}},
            {"discos", discos(4)}};
        tela->aplicar(QJsonObject{{"dados", dados}});

        // The cards are told apart by position: CPU, memory, then the disks in the order of the
        // array. Four disks therefore make six cards.
        QList<CartaoServidor*> cartoes = tela->findChildren<CartaoServidor*>();
        QCOMPARE(cartoes.size(), 6);
        CartaoServidor* cpu = cartoes.at(0);
        QCOMPARE(cpu->valor->text(), QStringLiteral("12,5%"));
        QCOMPARE(cpu->detalhe->text(), QStringLiteral("usuário 8,0% · sistema 4,0% · espera de disco 0,5%"));
        QCOMPARE(cpu->complemento->text(), QStringLiteral("Carga: 0,50 / 1,00 / 1,50 — 0,13 por núcleo"));
        CartaoServidor* mem = cartoes.at(1);
        QCOMPARE(mem->valor->text(), QStringLiteral("—")); // sem "percentual"
        // Without a percentage there is no level to judge, so the card takes the neutral colour.
        // The colour in use is read from a dynamic property of the card.
        QCOMPARE(mem->property("zarn_corEstado").toString(), Tema::claro().neutro.name());
        QCOMPARE(mem->detalhe->text(), QStringLiteral("8,0 GB de 16,0 GB · disponível 8,0 GB"));
        QCOMPARE(mem->complemento->text(), QStringLiteral("Cache 1,0 KB · sem swap"));
        CartaoServidor* raiz = cartoes.at(2);
        QCOMPARE(raiz->titulo->text(), QStringLiteral("Disco /"));
        QCOMPARE(raiz->detalhe->text(), QStringLiteral("60,0 GB de 100,0 GB · livre 40,0 GB"));
        QCOMPARE(raiz->complemento->text(), QStringLiteral("/dev/sda · inodes 3,5%"));
        // O disco novo nasce com o tema da tela.
        QCOMPARE(raiz->property("zarn_corEstado").toString(), Tema::claro().sucesso.name());

        auto* grade = qobject_cast<QGridLayout*>(raiz->parentWidget()->layout());
        // Returns the column as x and the row as y, the reverse of the row-then-column order in
        // which QGridLayout gives them.
        auto casa = [grade](QWidget* w) {
            int l, c, ls, cs;
            grade->getItemPosition(grade->indexOf(w), &l, &c, &ls, &cs);
            return QPoint(c, l);
        };
        // The grid has three columns, so card i sits in column i % 3 and row i / 3. The first
        // disk, card 2, closes the first row; card 3 opens the second.
        QCOMPARE(casa(cartoes.at(2)), QPoint(2, 0));
        QCOMPARE(casa(cartoes.at(3)), QPoint(0, 1));
        QCOMPARE(casa(cartoes.at(4)), QPoint(1, 1));
        QCOMPARE(casa(cartoes.at(5)), QPoint(2, 1));

        // A QPointer turns null when its object is destroyed. It is checked right after aplicar(),
        // with no event loop in between, so surplus cards must be deleted on the spot and not by
        // deleteLater().
        QPointer<CartaoServidor> ultimo = cartoes.at(5);
        QJsonObject menos = dados;
        menos.insert("discos", discos(1));
        tela->aplicar(QJsonObject{{"dados", menos}});
        QVERIFY(!ultimo);
        // The list is read again because the old one still holds pointers to the deleted cards.
        cartoes = tela->findChildren<CartaoServidor*>();
        QCOMPARE(cartoes.size(), 3);
        QCOMPARE(casa(cartoes.at(2)), QPoint(2, 0));

        tela->aplicar(QJsonObject());
        // The CPU and memory cards are permanent; an empty panel removes only those of the disks.
        QCOMPARE(tela->findChildren<CartaoServidor*>().size(), 2);
    }

    // Só objetos viram cartão de disco, e no máximo 200: um número no lugar
    // de um disco não é um "Disco " em branco, e 10.000 discos não travam a
    // tela montando (e depois desmontando) um cartão para cada.
    void cartoesDeDiscoSoDeObjetosEAteOMaximo_data()
    {
        QTest::addColumn<QJsonArray>("discos");
        QTest::addColumn<int>("cartoesDeDisco");
        const QJsonObject raiz{{"ponto", "/"}, {"usado", 1}, {"livre", 1}, {"total", 2}, {"percentual", 50}};
        QJsonArray muitos;
        for (int i = 0; i < 260; ++i)
            muitos.append(raiz);
        // A number, a string and a null are skipped without ending the loop, so the valid disk
        // after them still gets its card.
        QTest::newRow("lixo no meio") << QJsonArray{7, "sda", QJsonValue(), raiz} << 1;
        // The inner array does hold a valid disk, but it is an array itself and isn't unpacked, so
        // no card comes out of it.
        QTest::newRow("só lixo") << QJsonArray{7, QJsonArray{raiz}} << 0;
        QTest::newRow("além do máximo") << muitos << 200;
    }

    void cartoesDeDiscoSoDeObjetosEAteOMaximo()
    {
        QFETCH(QJsonArray, discos);
        QFETCH(int, cartoesDeDisco);
        tela->aplicar(QJsonObject{{"dados", QJsonObject{{"discos", discos}}}});
        const QList<CartaoServidor*> cartoes = tela->findChildren<CartaoServidor*>();
        QCOMPARE(cartoes.size(), 2 + cartoesDeDisco); // a CPU e a memória, depois os discos
        // Checking each title, and not just the count, catches a blank card made from a value that
        // wasn't an object.
        for (int i = 2; i < cartoes.size(); ++i)
            QCOMPARE(cartoes.at(i)->titulo->text(), QStringLiteral("Disco /"));
    }

    // As zonas de temperatura: só objetos viram linha (um número não é uma
    // zona ": 0,0 °C"), e no máximo 100, com a conta do resto; 10.000 linhas
    // num rótulo rico travavam o leiaute da tela.
    void temperaturasSoDeObjetosEAteOMaximo_data()
    {
        QTest::addColumn<QJsonArray>("zonas");
        QTest::addColumn<int>("linhas");
        QTest::addColumn<QString>("ultima");
        const QJsonObject cpu{{"zona", "cpu"}, {"celsius", 40}};
        QJsonArray muitas;
        for (int i = 0; i < 130; ++i)
            muitas.append(cpu);
        QTest::newRow("lixo no meio") << QJsonArray{7, "x", cpu} << 1 << QStringLiteral("cpu: <b>40,0 °C</b>");
        // Of 130 zones, 100 get a line and one more line tells the rest: 101 lines, and 130 - 100
        // = 30 in the last.
        QTest::newRow("além do máximo") << muitas << 101 << QStringLiteral("… e mais 30 zonas");
    }

    void temperaturasSoDeObjetosEAteOMaximo()
    {
        QFETCH(QJsonArray, zonas);
        QFETCH(int, linhas);
        QFETCH(QString, ultima);
        tela->aplicar(QJsonObject{{"dados", QJsonObject{{"temperaturas", zonas}}}});
        // The lines are joined by "<br>" with none at the end. A trailing one would add an empty
        // last piece and break both checks.
        const QStringList texto = rotulo("rotuloTemperatura")->text().split(QStringLiteral("<br>"));
        QCOMPARE(texto.size(), linhas);
        QCOMPARE(texto.last(), ultima);
    }

    // --- Tabelas -------------------------------------------------------------

    void servicos()
    {
        // A QJsonObject keeps its keys sorted, so units a to e fall in rows 0 to 4. Each carries
        // its own case: full data, failed, label from the second group, null signal, no signal.
        const QJsonObject dados{
            {"daemons", QJsonObject{{"a.service", QJsonObject{{"ok", true}, {"estado", "active"},
                                                              {"subestado", "running"}, {"reinicios", 2}}},
                                    {"b.service", QJsonObject{{"estado", "failed"}, {"desde", "ontem"}}},
                                    {"c.service", QJsonObject{{"ok", true}}},
                                    {"d.service", QJsonObject{{"ok", true}}},
                                    {"e.service", QJsonObject{{"ok", true}}}}},
            {"rotulos", QJsonObject{{"daemons", QJsonObject{{"a.service", "Coletor <1>"}}},
                                    {"servicos", QJsonObject{{"a.service", "outro"}, {"c.service", "Banco"}}}}},
            {"heartbeats", QJsonArray{QJsonObject{{"unidade", "a.service"}, {"idade_seg", 999}},
                                      QJsonObject{{"unidade", "a.service"}, {"idade_seg", 300}},
                                      QJsonObject{{"unidade", "b.service"}, {"idade_seg", 301}},
                                      QJsonObject{{"unidade", "c.service"}, {"idade_seg", 0}},
                                      QJsonObject{{"unidade", "d.service"}, {"idade_seg", QJsonValue::Null}}}}};
        tela->aplicar(QJsonObject{{"dados", dados}});
        QTableWidget* t = tabela("tabelaServicos");
        const Tema tema = Tema::claro();
        QCOMPARE(t->rowCount(), 5);
        QVERIFY(!t->isHidden());
        QVERIFY(rotulo("servicosVazio")->isHidden());

        // Column 0 has two layers: a label that draws the name in rich text, and an item under it
        // that holds the tooltip.
        auto* nomeA = qobject_cast<QLabel*>(t->cellWidget(0, 0));
        // a.service has a label in both groups and the one from "daemons" wins over "outro".
        // c.service, found only in "servicos", falls back to that group and becomes "Banco".
        QCOMPARE(nomeA->text(), QStringLiteral("Coletor &lt;1&gt;<br><small style=\"color:%1\">a.service</small>")
                                    .arg(tema.textoSuave.name()));
        QCOMPARE(nomeA->property("zarn_unidade").toString(), QStringLiteral("a.service"));
        QCOMPARE(t->item(0, 0)->toolTip(), QStringLiteral("Coletor <1> — a.service"));
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("active (running)"));
        QCOMPARE(t->item(0, 1)->foreground().color(), tema.sucesso);
        QCOMPARE(t->item(0, 2)->text(), QStringLiteral("—"));
        QCOMPARE(t->item(0, 3)->text(), QStringLiteral("2"));
        // O último sinal da mesma unidade vale; 300 s ainda não é parado.
        QCOMPARE(t->item(0, 4)->text(), QStringLiteral("há 5 min"));
        QVERIFY(semCor(t->item(0, 4)));

        // With no label of its own the unit name stands alone, without the small second line, and
        // the tooltip doesn't repeat it.
        QCOMPARE(qobject_cast<QLabel*>(t->cellWidget(1, 0))->text(), QStringLiteral("b.service"));
        QCOMPARE(t->item(1, 0)->toolTip(), QStringLiteral("b.service"));
        QCOMPARE(t->item(1, 1)->foreground().color(), tema.erro); // "ok" ausente
        QCOMPARE(t->item(1, 2)->text(), QStringLiteral("ontem"));
        // 301 s still rounds down to 5 minutes, the same as 300 s, but it is past the limit. The
        // mark depends on the seconds, not on the minutes shown.
        QCOMPARE(t->item(1, 4)->text(), QStringLiteral("há 5 min (parado?)"));
        QCOMPARE(t->item(1, 4)->foreground().color(), tema.erro);
        QCOMPARE(t->item(2, 0)->toolTip(), QStringLiteral("Banco — c.service"));
        // An age of 0 is a real signal and not a missing one, so it is shown as 1 s, the smallest
        // age, instead of a dash.
        QCOMPARE(t->item(2, 4)->text(), QStringLiteral("há 1 s"));
        QCOMPARE(t->item(3, 4)->text(), QStringLiteral("—")); // sinal null
        QCOMPARE(t->item(4, 4)->text(), QStringLiteral("—")); // sem sinal

        tela->aplicar(QJsonObject());
        QVERIFY(t->isHidden());
        QVERIFY(!rotulo("servicosVazio")->isHidden());
    }

    void redeSessoesReiniciosTemperatura()
    {
        // eth0 lacks its addresses and its outgoing rate, so a missing value must be a dash and
        // not a zero. The rate goes in steps of 1000, 1500 giving "1,5 kbps", unlike the byte
        // sizes, which go in steps of 1024.
        const QJsonObject dados{
            {"rede", QJsonArray{QJsonObject{{"nome", "eth0"}, {"rx_bps", 1500}, {"rx_erros", 0}, {"tx_erros", 1}},
                                QJsonObject{{"nome", "lo"}, {"enderecos", QJsonArray{"127.0.0.1", "::1"}}}}},
            {"sessoes", QJsonArray{QJsonObject{{"usuario", "ana"}}}},
            {"reinicios", QJsonArray{"ontem <b>", "anteontem"}},
            {"temperaturas", QJsonArray{QJsonObject{{"zona", "<i>cpu</i>"}, {"celsius", 41.26}}}}};
        tela->aplicar(QJsonObject{{"dados", dados}, {"origem", "SSH"}});

        QTableWidget* rede = tabela("tabelaRede");
        QCOMPARE(rede->rowCount(), 2);
        QCOMPARE(rede->item(0, 1)->text(), QStringLiteral("—"));
        QCOMPARE(rede->item(0, 2)->text(), QStringLiteral("1,5 kbps"));
        QCOMPARE(rede->item(0, 3)->text(), QStringLiteral("—"));
        // With rx_erros 0 and tx_erros 1 the cell reads 1: a single error in one direction is
        // enough to turn it red. The lo interface sends no counters and stays uncoloured.
        QCOMPARE(rede->item(0, 6)->text(), QStringLiteral("1"));
        QCOMPARE(rede->item(0, 6)->foreground().color(), Tema::claro().erro);
        QCOMPARE(rede->item(1, 1)->text(), QStringLiteral("127.0.0.1, ::1"));
        QVERIFY(semCor(rede->item(1, 6)));

        QTableWidget* sessoes = tabela("tabelaSessoes");
        QCOMPARE(sessoes->rowCount(), 1);
        // A session with just the user still makes a row: the second column falls back to a dash
        // and the third to "local".
        QCOMPARE(sessoes->item(0, 1)->text(), QStringLiteral("—"));
        QCOMPARE(sessoes->item(0, 2)->text(), QStringLiteral("local"));

        QCOMPARE(rotulo("rotuloReinicios")->text(),
                 QStringLiteral("<b>Últimos reinícios</b><br>ontem &lt;b&gt;<br>anteontem"));
        QVERIFY(!rotulo("rotuloReinicios")->isHidden());
        // 41.26 is rounded to one decimal, 41,3. The zone name is escaped, while the bold around
        // the value is the screen's own.
        QCOMPARE(rotulo("rotuloTemperatura")->text(), QStringLiteral("&lt;i&gt;cpu&lt;/i&gt;: <b>41,3 °C</b>"));
        QVERIFY(!tela->findChild<QGroupBox*>("grupoTemperatura")->isHidden());

        // Sem coleta privilegiada a lista vazia explica por quê; as seções opcionais somem.
        tela->aplicar(QJsonObject());
        QCOMPARE(rotulo("sessoesVazio")->text(), QStringLiteral("A lista de sessões exige a coleta privilegiada."));
        QVERIFY(!rotulo("sessoesVazio")->isHidden());
        QVERIFY(rotulo("rotuloReinicios")->isHidden());
        QVERIFY(tela->findChild<QGroupBox*>("grupoTemperatura")->isHidden());
        QVERIFY(!rotulo("redeVazia")->isHidden());
        // The list is just as empty as before, but this time the data came over SSH, so the
        // absence of sessions is a fact and not a lack of privilege.
        tela->aplicar(QJsonObject{{"origem", "SSH"}});
        QCOMPARE(rotulo("sessoesVazio")->text(), QStringLiteral("Ninguém logado no servidor agora."));
    }

    void processos()
    {
        // The same process feeds both tables, which swap their last two columns: the memory table
        // shows memory in column 3 and CPU in column 4, the CPU table the opposite. 1536 bytes are
        // 1,5 KB.
        const QJsonObject p{{"pid", 42}, {"usuario", "pg"}, {"comando", "postgres"}, {"cpu", 12.5}, {"rss", 1536}};
        tela->aplicar(QJsonObject{{"dados", QJsonObject{{"processos_memoria", QJsonArray{p}}}}});
        // Sem a lista por CPU a seção fica escondida, mas a de memória é preenchida.
        QVERIFY(tela->findChild<QGroupBox*>("grupoProcessos")->isHidden());
        QTableWidget* mem = tabela("tabelaProcessosMemoria");
        QCOMPARE(mem->rowCount(), 1);
        QCOMPARE(mem->item(0, 3)->text(), QStringLiteral("1,5 KB"));
        QCOMPARE(mem->item(0, 4)->text(), QStringLiteral("12,5%"));

        tela->aplicar(QJsonObject{{"dados", QJsonObject{{"processos_cpu", QJsonArray{p}}}}});
        QVERIFY(!tela->findChild<QGroupBox*>("grupoProcessos")->isHidden());
        QTableWidget* cpu = tabela("tabelaProcessosCpu");
        QCOMPARE(cpu->item(0, 0)->text(), QStringLiteral("42"));
        QCOMPARE(cpu->item(0, 3)->text(), QStringLiteral("12,5%"));
        QCOMPARE(cpu->item(0, 4)->text(), QStringLiteral("1,5 KB"));
        // This answer had no list by memory, so the row from the previous one must be gone rather
        // than left behind.
        QCOMPARE(mem->rowCount(), 0);
    }

    void banco_data()
    {
        QTest::addColumn<double>("crescimento");
        QTest::addColumn<QString>("ponto");
        QTest::addColumn<QString>("fim");
        const double gib = 1024.0 * 1024 * 1024;
        const QString erro = Tema::claro().erro.name();
        // With no growth the text ends at the size. The sentence about history rows is left out
        // too, even though linhas_24h is sent in each case.
        QTest::newRow("sem crescimento") << 0.0 << "/" << "Ocupa <b>1,0 GB</b>.";
        // 29.5 GiB free divided by 1 GiB a day is 29.5, cut down to 29. Anything under 30 days is
        // shown in red.
        QTest::newRow("29 dias em vermelho")
            << gib << "/var"
            << QStringLiteral(" Nesse ritmo, o espaço livre acaba em cerca de <b style=\"color:%1\">29 dias</b>.").arg(erro);
        // 29.5 / (29/30) is about 30.5, cut down to 30. That is the first value no longer in red,
        // so this row and the one above hold both sides of the limit.
        QTest::newRow("30 dias simples") << gib * 29 / 30 << "/"
                                         << " Nesse ritmo, o espaço livre acaba em cerca de <b>30 dias</b>.";
        // The forecast needs the free space of "/" or "/var". With only "/home" listed there is
        // nothing to divide by the growth, and the text stops at the sentence before it.
        QTest::newRow("sem / nem /var, sem previsão") << gib << "/home" << "(1.234.567 linhas de histórico nas últimas 24 h).";
    }
    void banco()
    {
        QFETCH(double, crescimento);
        QFETCH(QString, ponto);
        QFETCH(QString, fim);
        const double gib = 1024.0 * 1024 * 1024;
        const QJsonObject dados{
            {"banco", QJsonObject{{"total_bytes", gib}, {"crescimento_dia_bytes", crescimento},
                                  {"linhas_24h", 1234567},
                                  {"tabelas", QJsonArray{QJsonObject{{"nome", "metricas"}, {"bytes", gib}, {"linhas", 5000}}}}}},
            {"discos", QJsonArray{QJsonObject{{"ponto", ponto}, {"livre", 29.5 * gib}}}}};
        tela->aplicar(QJsonObject{{"dados", dados}});
        QLabel* texto = rotulo("rotuloBanco");
        QVERIFY(!tela->findChild<QGroupBox*>("grupoBanco")->isHidden());
        // The sentences are added one after another, so checking how the text ends tells which was
        // the last one written.
        QVERIFY2(texto->text().endsWith(fim), qPrintable(texto->text()));
        QCOMPARE(tabela("tabelaBanco")->item(0, 2)->text(), QStringLiteral("5.000"));

        // Sem tamanho a seção some e guarda o texto de antes.
        const QString antes = texto->text();
        // A size of 0 hides the section and leaves its contents alone: both the text and the table
        // row from before are still there underneath.
        tela->aplicar(QJsonObject{{"dados", QJsonObject{{"banco", QJsonObject{{"total_bytes", 0}}}}}});
        QVERIFY(tela->findChild<QGroupBox*>("grupoBanco")->isHidden());
        QCOMPARE(texto->text(), antes);
        QCOMPARE(tabela("tabelaBanco")->rowCount(), 1);
    }

    // --- Cadastro ------------------------------------------------------------

    void visibilidadeDasSecoes_data()
    {
        QTest::addColumn<bool>("editar");
        QTest::addColumn<bool>("energia");
        QTest::addColumn<bool>("comPedido");
        QTest::newRow("nada") << false << false << false;
        QTest::newRow("só o último pedido") << false << false << true;
        QTest::newRow("energia") << false << true << false;
        QTest::newRow("cadastro") << true << false << false;
    }
    void visibilidadeDasSecoes()
    {
        QFETCH(bool, editar);
        QFETCH(bool, energia);
        QFETCH(bool, comPedido);
        // The registration is sent in each case, even without the right to edit, so that the last
        // check can prove it is ignored.
        QJsonObject painel{{"pode_editar", editar}, {"pode_energia", energia},
                           {"cadastro", QJsonObject{{"nome", "mon"}}}};
        if (comPedido)
            painel.insert("ultimo_pedido", QJsonObject{{"acao", "REINICIAR"}});
        tela->aplicar(painel);
        AcessoServidor* a = acesso();
        QCOMPARE(!a->grupoCadastro->isHidden(), editar);
        // The last request is enough to show the group, but the controls inside it need the right
        // itself. Someone without it sees what was asked and can't ask.
        QCOMPARE(!a->grupoEnergia->isHidden(), energia || comPedido);
        QCOMPARE(!a->controlesEnergia->isHidden(), energia);
        QCOMPARE(!a->ultimoPedido->isHidden(), comPedido);
        // Sem direito de editar, o formulário não recebe nada.
        QCOMPARE(a->campoNome->text(), editar ? QStringLiteral("mon") : QString());
    }

    void ultimoPedidoEConfirmacao()
    {
        AcessoServidor* a = acesso();
        // A missing user becomes "?". In the second panel the missing time leaves an empty space
        // and the missing result drops the colon after the status.
        tela->aplicar(QJsonObject{{"pode_energia", true},
                                  {"ultimo_pedido", QJsonObject{{"acao", "DESLIGAR"}, {"quando", "hoje"},
                                                                {"status", "FEITO"}, {"resultado", "<ok> & fim"}}}});
        QCOMPARE(a->ultimoPedido->text(),
                 QStringLiteral("Último pedido: <b>DESLIGAR</b> em hoje por ? — FEITO: &lt;ok&gt; &amp; fim"));
        // With no expected name the label loses its parentheses, while the placeholder keeps its
        // quotes with nothing between them.
        QCOMPARE(a->rotuloConfirmacao->text(), QStringLiteral("Para confirmar, digite o nome do servidor:"));
        QCOMPARE(a->campoConfirmacao->placeholderText(), QStringLiteral("digite \"\" para confirmar"));

        tela->aplicar(QJsonObject{{"pode_energia", true}, {"confirmacao_esperada", "<mon01>"},
                                  {"ultimo_pedido", QJsonObject{{"acao", "R"}, {"usuario", "ana"}, {"status", "S"}}}});
        QCOMPARE(a->ultimoPedido->text(), QStringLiteral("Último pedido: <b>R</b> em  por ana — S"));
        QCOMPARE(a->rotuloConfirmacao->text(), QStringLiteral("Para confirmar, digite o nome do servidor (<mon01>):"));
        QCOMPARE(a->rotuloConfirmacao->textFormat(), Qt::PlainText);
    }

    void preencheFormulario_data()
    {
        QTest::addColumn<QJsonObject>("cadastro");
        QTest::addColumn<int>("porta");
        QTest::addColumn<int>("intervalo");
        // A registration with no values gets port 22 and an interval of 15.
        QTest::newRow("padrões") << QJsonObject() << 22 << 15;
        // The interval of 2 is below the minimum of the field and is raised to 5; the port is
        // within range and passes unchanged.
        QTest::newRow("fora da faixa fica no limite") << QJsonObject{{"intervalo_seg", 2}, {"porta_ssh", 2222}} << 2222 << 5;
        QTest::newRow("fração conta como ausente") << QJsonObject{{"porta_ssh", 22.5}} << 22 << 15;
    }
    void preencheFormulario()
    {
        QFETCH(QJsonObject, cadastro);
        QFETCH(int, porta);
        QFETCH(int, intervalo);
        tela->aplicar(editavel(cadastro));
        QCOMPARE(acesso()->campoPortaSsh->value(), porta);
        QCOMPARE(acesso()->campoIntervalo->value(), intervalo);
        // Filling the fields by code must not count as an edit. If it did, the next answer would
        // find the form changed and refuse to update it.
        QVERIFY(!acesso()->alterado);
    }

    void estadoDoCadastroEscapado()
    {
        tela->aplicar(editavel(QJsonObject{{"tem_senha", false}, {"ultima_coleta", "<10h>"}, {"ultimo_erro", "a & b"}}));
        QCOMPARE(acesso()->estadoCadastro->text(),
                 QStringLiteral("Senha de root: <b>ainda não cadastrada</b>. Última coleta: &lt;10h&gt;. "
                                "<span style=\"color:%1\">Erro: a &amp; b</span>")
                     .arg(Tema::claro().erro.name()));
    }

    void edicaoSobreviveAoRefresh()
    {
        AcessoServidor* a = acesso();
        tela->aplicar(editavel(QJsonObject{{"nome", "mon01"}, {"descricao", "rack"}}));
        QCOMPARE(a->campoNome->text(), QStringLiteral("mon01"));
        // Selecting everything makes the typed text replace the name instead of being added to it.
        // Real key events are used because the edit has to come from the user.
        a->campoNome->selectAll();
        QTest::keyClicks(a->campoNome, QStringLiteral("novo"));
        QVERIFY(a->alterado);
        // Only the name was touched, but this answer also changes the description. Neither may
        // reach the form: one edit holds back all of it, not just its own field.
        tela->aplicar(editavel(QJsonObject{{"nome", "outro"}, {"descricao", "x"}, {"tem_senha", true}}));
        QCOMPARE(a->campoNome->text(), QStringLiteral("novo"));
        QCOMPARE(a->campoDescricao->toPlainText(), QStringLiteral("rack"));
        // O estado da senha segue a resposta mesmo com o formulário editado.
        QVERIFY(a->estadoCadastro->text().startsWith(QStringLiteral("Senha de root: já cadastrada.")));
    }

    void salvarEnviaOCorpoERecarrega()
    {
        AcessoServidor* a = acesso();
        tela->aplicar(editavel(QJsonObject{{"nome", "mon01"}, {"endereco", "10.0.0.5"}, {"usuario", "root"},
                                           {"porta_ssh", 2222}, {"intervalo_seg", 30}, {"ativo", true},
                                           {"descricao", "rack 2"}}));
        QTest::keyClicks(a->campoSenha, QStringLiteral("nova senha"));
        // The answer brings a name different from the one sent. Seeing it in the field proves that
        // the form was refilled from the answer, though typing the password had marked it as
        // changed.
        amb.srv->roteirizar("POST", ROTA,
                            comPainel(editavel(QJsonObject{{"nome", "salvo"}, {"tem_senha", true}})));
        QSignalSpy avisos(tela.get(), &TelaServidor::aviso);
        a->botaoSalvar->click();
        // The button is disabled within the click itself, before any answer, which keeps a second
        // click from sending the form twice.
        QVERIFY(!a->botaoSalvar->isEnabled());
        QTRY_COMPARE(a->campoNome->text(), QStringLiteral("salvo"));
        const auto pedidos = amb.em("POST", ROTA);
        QCOMPARE(pedidos.size(), 1);
        // A QJsonObject writes its keys in alphabetical order, so the whole body can be compared
        // as text. permite_energia wasn't in the registration and goes out as false, not left out.
        QCOMPARE(compactoPainel(pedidos.first().json()),
                 QByteArray(R"({"ativo":true,"descricao":"rack 2","endereco":"10.0.0.5","intervalo_seg":30,)"
                            R"("nome":"mon01","permite_energia":false,"porta_ssh":2222,"senha":"nova senha",)"
                            R"("usuario":"root"})"));
        QVERIFY(a->botaoSalvar->isEnabled());
        QVERIFY(!a->alterado);
        QVERIFY(a->campoSenha->text().isEmpty());
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(avisos.first().first().toString(), QStringLiteral("Cadastro do servidor salvo."));
    }

    void salvarRecusado_data()
    {
        QTest::addColumn<RespostaRoteirizada>("resposta");
        QTest::addColumn<QString>("texto");
        QTest::newRow("recusa com mensagem")
            << RespostaRoteirizada::json({{"ok", false}, {"mensagem", "Nome já usado."}}, 400) << "Nome já usado.";
        // This refusal comes with a success status, so "ok" decides and not the HTTP code. An
        // empty message is replaced by a general one.
        QTest::newRow("recusa com mensagem vazia")
            << RespostaRoteirizada::json({{"ok", false}, {"mensagem", ""}}) << "O servidor recusou o cadastro.";
        QTest::newRow("500 sem corpo") << RespostaRoteirizada(500, QByteArray()) << "HTTP 500";
    }
    void salvarRecusado()
    {
        QFETCH(RespostaRoteirizada, resposta);
        QFETCH(QString, texto);
        AcessoServidor* a = acesso();
        tela->aplicar(editavel(QJsonObject{{"nome", "mon01"}}));
        QTest::keyClicks(a->campoNome, QStringLiteral("X"));
        amb.srv->roteirizar("POST", ROTA, resposta);
        // Has to exist before the click: it answers the message box opened by the refusal and
        // keeps its title and text for the checks.
        RespondedorDeCaixas caixas;
        a->botaoSalvar->click();
        QTRY_COMPARE(caixas.titulos.size(), 1);
        QCOMPARE(caixas.titulos.first(), QStringLiteral("Não foi possível salvar"));
        QVERIFY2(caixas.textos.first().contains(texto), qPrintable(caixas.textos.first()));
        // A refusal must cost the user nothing: the button works again, the typed text stays, and
        // the form is still marked as changed, so a refresh won't overwrite it.
        QVERIFY(a->botaoSalvar->isEnabled());
        QVERIFY(a->alterado);
        QCOMPARE(a->campoNome->text(), QStringLiteral("mon01X"));
    }

    void mostrarSoParaAdministrador_data()
    {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<bool>("temSenha");
        QTest::addColumn<bool>("visivel");
        QTest::newRow("administrador com senha") << "ADMINISTRADOR" << true << true;
        QTest::newRow("administrador sem senha") << "ADMINISTRADOR" << false << false;
        QTest::newRow("operador com senha") << "OPERADOR" << true << false;
        QTest::newRow("caixa diferente não vale") << "administrador" << true << false;
    }
    void mostrarSoParaAdministrador()
    {
        QFETCH(QString, perfil);
        QFETCH(bool, temSenha);
        QFETCH(bool, visivel);
        // init() has already built a screen for ADMINISTRADOR. It is taken down here and made
        // again with the profile of the row; cleanup() comes first so that the old screen dies
        // before its environment.
        cleanup();
        criar(perfil);
        tela->aplicar(editavel(QJsonObject{{"tem_senha", temSenha}}));
        QCOMPARE(!acesso()->botaoMostrar->isHidden(), visivel);
    }

    void mostrarEOcultarDevolveOTextoDeAntes()
    {
        AcessoServidor* a = acesso();
        tela->aplicar(editavel(QJsonObject{{"tem_senha", true}}));
        // This answer serves both reveals in the test, as the value is fetched from the server
        // again on the second click.
        amb.srv->roteirizar("GET", CREDENCIAL,
                            RespostaRoteirizada::json({{"ok", true}, {"configurado", true}, {"valor", "segredo"}}));
        // Text typed and not yet saved. Revealing replaces it in the field, so the screen has to
        // set it aside and give it back on hiding.
        QTest::keyClicks(a->campoSenha, QStringLiteral("abc"));
        a->botaoMostrar->click();
        QTRY_COMPARE(a->campoSenha->text(), QStringLiteral("segredo"));
        QCOMPARE(amb.em("GET", CREDENCIAL).first().consulta, QStringLiteral("contexto=servidor.senha&codigo=0"));
        QCOMPARE(a->campoSenha->echoMode(), QLineEdit::Normal);
        QCOMPARE(a->botaoMostrar->text(), QStringLiteral("Ocultar"));
        // Hiding needs no request: the text, the mode and the button are checked right after the
        // click, without waiting.
        a->botaoMostrar->click();
        QCOMPARE(a->campoSenha->text(), QStringLiteral("abc"));
        QCOMPARE(a->campoSenha->echoMode(), QLineEdit::Password);
        QCOMPARE(a->botaoMostrar->text(), QStringLiteral("Mostrar"));

        // Editar a senha à mostra e ocultar guarda a edição, escondida.
        a->botaoMostrar->click();
        QTRY_COMPARE(a->botaoMostrar->text(), QStringLiteral("Ocultar"));
        QTest::keyClicks(a->campoSenha, QStringLiteral("!"));
        a->botaoMostrar->click();
        // After an edit the earlier "abc" isn't brought back, since that would throw away what was
        // just typed. The edited value stays, masked.
        QCOMPARE(a->campoSenha->text(), QStringLiteral("segredo!"));
        QCOMPARE(a->campoSenha->echoMode(), QLineEdit::Password);
    }

    void salvarEscondeASenhaRevelada()
    {
        AcessoServidor* a = acesso();
        tela->aplicar(editavel(QJsonObject{{"tem_senha", true}}));
        amb.srv->roteirizar("GET", CREDENCIAL,
                            RespostaRoteirizada::json({{"ok", true}, {"configurado", true}, {"valor", "segredo"}}));
        // The answer says a password is still stored, so it is the save that has to empty and mask
        // the field here, not the loss of the password as in respostaSemSenhaEscondeARevelada.
        amb.srv->roteirizar("POST", ROTA, comPainel(editavel(QJsonObject{{"tem_senha", true}})));
        a->botaoMostrar->click();
        QTRY_COMPARE(a->botaoMostrar->text(), QStringLiteral("Ocultar"));
        a->botaoSalvar->click();
        QTRY_VERIFY(a->campoSenha->text().isEmpty());
        QVERIFY(!a->senhaRevelada);
        QCOMPARE(a->botaoMostrar->text(), QStringLiteral("Mostrar"));
        // O que se digitar depois não aparece em claro.
        QCOMPARE(a->campoSenha->echoMode(), QLineEdit::Password);
    }

    void mostrarSemNadaOuRecusado_data()
    {
        QTest::addColumn<RespostaRoteirizada>("resposta");
        QTest::addColumn<QString>("aviso");
        // A successful answer with nothing stored isn't an error, but it leaves nothing to reveal,
        // so the user gets a notice.
        QTest::newRow("nada gravado") << RespostaRoteirizada::json({{"ok", true}, {"configurado", false}})
                                      << "Nada gravado para este campo.";
        QTest::newRow("recusado") << RespostaRoteirizada::json({{"ok", false}, {"mensagem", "Só o administrador."}}, 403)
                                  << "Só o administrador.";
    }
    void mostrarSemNadaOuRecusado()
    {
        QFETCH(RespostaRoteirizada, resposta);
        QFETCH(QString, aviso);
        tela->aplicar(editavel(QJsonObject{{"tem_senha", true}}));
        amb.srv->roteirizar("GET", CREDENCIAL, resposta);
        // Both cases report through the aviso signal and open no box, which is why a spy stands
        // here and not a RespondedorDeCaixas.
        QSignalSpy avisos(tela.get(), &TelaServidor::aviso);
        acesso()->botaoMostrar->click();
        QTRY_COMPARE(avisos.size(), 1);
        QVERIFY2(avisos.first().first().toString().contains(aviso), qPrintable(avisos.first().first().toString()));
        QVERIFY(!acesso()->senhaRevelada);
        QCOMPARE(acesso()->campoSenha->echoMode(), QLineEdit::Password);
    }

    void respostaSemSenhaEscondeARevelada()
    {
        AcessoServidor* a = acesso();
        tela->aplicar(editavel(QJsonObject{{"tem_senha", true}}));
        amb.srv->roteirizar("GET", CREDENCIAL,
                            RespostaRoteirizada::json({{"ok", true}, {"configurado", true}, {"valor", "segredo"}}));
        a->botaoMostrar->click();
        QTRY_VERIFY(a->senhaRevelada);
        // The stored password is gone while its value is on the screen. The answer has to hide it
        // without a click and return to the text from before the reveal, which was empty.
        tela->aplicar(editavel(QJsonObject{{"tem_senha", false}}));
        QVERIFY(!a->senhaRevelada);
        QCOMPARE(a->campoSenha->echoMode(), QLineEdit::Password);
        QCOMPARE(a->botaoMostrar->text(), QStringLiteral("Mostrar"));
        QVERIFY(a->campoSenha->text().isEmpty());
    }

    // --- Reiniciar e desligar ------------------------------------------------

    void energiaNaoConfirmadaNaoEnvia()
    {
        tela->aplicar(editavel({}, true));
        // The box is answered while the click is still running, so its title can be compared right
        // after it without waiting.
        RespondedorDeCaixas caixas(QStringLiteral("No"));
        acesso()->botaoDesligar->click();
        QCOMPARE(caixas.titulos, QStringList{QStringLiteral("Confirmar")});
        QVERIFY(caixas.textos.first().startsWith(QStringLiteral("Confirma desligar o servidor?")));
        // Gives a request sent despite the "No" time to reach the server; without the wait the
        // count of zero would prove little.
        QTest::qWait(200);
        QCOMPARE(amb.em("POST", ENERGIA).size(), 0);
        QVERIFY(acesso()->botaoDesligar->isEnabled());
    }

    void energiaAceita()
    {
        AcessoServidor* a = acesso();
        tela->aplicar(editavel({}, true));
        // The delay keeps the answer pending while the buttons are checked as disabled.
        amb.srv->roteirizar("POST", ENERGIA,
                            RespostaRoteirizada::json({{"ok", true}, {"mensagem", "Reinício agendado."}}).comAtraso(200));
        QTest::keyClicks(a->campoConfirmacao, QStringLiteral("mon01 "));
        QSignalSpy avisos(tela.get(), &TelaServidor::aviso);
        RespondedorDeCaixas caixas(QStringLiteral("Yes"));
        a->botaoReiniciar->click();
        // Both buttons are locked, not just the one clicked, so a shutdown can't be asked for
        // while a restart is on its way.
        QVERIFY(!a->botaoReiniciar->isEnabled());
        QVERIFY(!a->botaoDesligar->isEnabled());
        // Two boxes are expected: the confirmation at index 0 and the result at index 1. The
        // second opens only when the answer arrives, hence the wait.
        QTRY_COMPARE(caixas.titulos.size(), 2);
        QCOMPARE(caixas.titulos.at(1), QStringLiteral("Pedido enviado"));
        QCOMPARE(caixas.textos.at(1), QStringLiteral("Reinício agendado."));
        // O nome vai como digitado: quem confere é o servidor.
        QCOMPARE(compactoPainel(amb.em("POST", ENERGIA).first().json()),
                 QByteArray(R"({"acao":"REINICIAR","confirmacao":"mon01 "})"));
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(avisos.first().first().toString(), QStringLiteral("Reinício agendado."));
        // After an accepted request the field is emptied, so another one needs the name typed
        // again. A refused one keeps it, as energiaRecusada checks.
        QVERIFY(a->campoConfirmacao->text().isEmpty());
        QVERIFY(a->botaoReiniciar->isEnabled());
    }

    void energiaRecusada_data()
    {
        QTest::addColumn<RespostaRoteirizada>("resposta");
        QTest::addColumn<QString>("texto");
        QTest::newRow("nome errado") << RespostaRoteirizada::json({{"ok", false}, {"mensagem", "Confirmação não confere."}}, 400)
                                     << "Confirmação não confere.";
        // As in salvarRecusado, "ok" false decides even with a success status, and an empty
        // message gives way to a general one.
        QTest::newRow("sem explicação") << RespostaRoteirizada::json({{"ok", false}, {"mensagem", ""}})
                                        << "O servidor recusou o pedido.";
    }
    void energiaRecusada()
    {
        QFETCH(RespostaRoteirizada, resposta);
        QFETCH(QString, texto);
        tela->aplicar(editavel({}, true));
        amb.srv->roteirizar("POST", ENERGIA, resposta);
        QTest::keyClicks(acesso()->campoConfirmacao, QStringLiteral("x"));
        RespondedorDeCaixas caixas(QStringLiteral("Yes"));
        acesso()->botaoDesligar->click();
        QTRY_COMPARE(caixas.titulos.size(), 2);
        QCOMPARE(caixas.titulos.at(1), QStringLiteral("Não foi possível"));
        QVERIFY2(caixas.textos.at(1).contains(texto), qPrintable(caixas.textos.at(1)));
        QVERIFY(acesso()->botaoDesligar->isEnabled());
        // The typed name stays so that it can be corrected and sent again.
        QCOMPARE(acesso()->campoConfirmacao->text(), QStringLiteral("x"));
    }

    void temaDosBotoesDeEnergia_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::addColumn<QString>("vermelho");
        // The reds are written out instead of being read from Tema, so a change of that colour in
        // either theme shows up here.
        QTest::newRow("claro") << "claro" << "#b91c1c";
        QTest::newRow("escuro") << "escuro" << "#ef4444";
    }
    void temaDosBotoesDeEnergia()
    {
        QFETCH(QString, tema);
        QFETCH(QString, vermelho);
        const Tema t = Tema::porNome(tema);
        // criar() has already applied the light theme, so the dark row also checks that a second
        // call replaces the style sheet of a live screen.
        tela->definirTema(t);
        const QString folha = acesso()->botaoReiniciar->styleSheet();
        QVERIFY2(folha.startsWith(QStringLiteral("QPushButton { background: %1; color: #ffffff;").arg(vermelho)),
                 qPrintable(folha));
        // The disabled text is textoSuave at 45% opacity. A style sheet takes opacity through
        // rgba(), which needs the three components apart, so the colour name can't be used as it
        // is for the others.
        const QColor s = t.textoSuave;
        QVERIFY(folha.contains(QStringLiteral("QPushButton:disabled { background: %1; color: rgba(%2,%3,%4,0.45); "
                                              "border-color: %5;")
                                   .arg(t.cartao.name())
                                   .arg(s.red())
                                   .arg(s.green())
                                   .arg(s.blue())
                                   .arg(t.borda.name())));
        QCOMPARE(acesso()->botaoDesligar->styleSheet(), folha);
        QCOMPARE(acesso()->avisoEnergia->styleSheet(), QStringLiteral("color: %1;").arg(t.erro.name()));
    }
};

// Creates the QApplication that the widgets need and runs the private slots. The class with
// Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TesteTelaServidor)
#include "tst_telaservidor.moc"
