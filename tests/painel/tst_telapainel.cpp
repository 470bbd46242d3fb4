// O painel: contagens e filtro, células da tabela, a escolha do dispositivo
// dos gráficos, séries atrasadas ignoradas, alertas e o pedido da ficha.
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QUrlQuery>
#include <QtTest>

#include "ficha/graficoserie.h"
#include "nucleo/avisodecarga.h"
#include "painel/ambientepainel.h"
#include "painel/telapainel.h"
#include "painel/textospainel.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// These paths serve both to script the answers and to look up the recorded requests, so they must
// match what the client asks for. The query string is kept apart from them.
const QString PAINEL = QStringLiteral("/app/dashboard.php");
const QString ALERTAS = QStringLiteral("/app/alertas.php");
const QString SERIES = QStringLiteral("/app/metricas_series.php");

QJsonObject dispositivo(int codigo, const QString& nome, const QString& status, const QString& endereco = {},
                        const QString& tipoRotulo = {})
{
    // The raw type is "switch" for every device built here; only the label in tipo_rotulo varies,
    // and the tests on the type cell and the filter depend on that difference.
    return QJsonObject{{"codigo", codigo}, {"nome", nome}, {"status", status}, {"endereco", endereco},
                       {"tipo", "switch"}, {"tipo_rotulo", tipoRotulo}};
}

RespostaRoteirizada painel(const QJsonArray& itens)
{
    return RespostaRoteirizada::json({{"ok", true}, {"dispositivos", itens}});
}

RespostaRoteirizada alertas(const QJsonArray& itens = {})
{
    return RespostaRoteirizada::json({{"ok", true}, {"alertas", itens}});
}

// Três dispositivos, um de cada estado.
QJsonArray tres()
{
    // By name these come out in reverse: ap-sala, rtr-borda, sw-core. A table or list left in
    // order of arrival would therefore be noticed.
    return QJsonArray{dispositivo(1, "sw-core", "online", "10.0.0.1", "Switch"),
                      dispositivo(2, "rtr-borda", "offline", "192.168.1.1", "Roteador"),
                      dispositivo(3, "ap-sala", "sem_dado", "10.0.5.9", "")};
}

RespostaRoteirizada serie()
{
    // The four series share the same three points, 60 seconds apart; the tests look at titles and
    // curve counts, not at the values.
    const QJsonObject s{{"valores", QJsonArray{1, 2, 3}}, {"tempos", QJsonArray{0, 60, 120}}};
    return RespostaRoteirizada::json(
        {{"ok", true}, {"series", QJsonObject{{"CPU", s}, {"MEMORIA", s}, {"TRAFEGO_ENTRADA", s}, {"TRAFEGO_SAIDA", s}}}});
}

QString consultaDe(const RequisicaoGravada& r, const char* chave)
{
    // A key that is absent gives an empty string, so a comparison with an expected value fails
    // rather than crashes.
    return QUrlQuery(r.consulta).queryItemValue(QLatin1String(chave));
}

}

// Each test gets its own server, client and screen. recarregar asks for devices and alerts; the
// devices fill the table and the combo, and the device chosen there leads to a series request for
// the charts. The tests script the answers, then check the widgets and the requests the server
// recorded.
class TesteTelaPainel : public QObject {
    Q_OBJECT
    AmbientePainel amb;
    // Works with the client owned by amb, so it has to be destroyed before it.
    std::unique_ptr<TelaPainel> tela;

    // Looked up by type alone, which is enough as long as the screen has a single table.
    QTableWidget* tabela() const { return tela->findChild<QTableWidget*>(); }
    // The labels, combos and charts are found by object name, so renaming one in the screen yields
    // a null pointer here.
    QString resumo() const { return tela->findChild<QLabel*>("resumoPainel")->text(); }
    QComboBox* combo(const char* nome) const { return tela->findChild<QComboBox*>(QLatin1String(nome)); }
    GraficoSerie* grafico(const char* nome) const { return tela->findChild<GraficoSerie*>(QLatin1String(nome)); }

    // Recarrega com estas respostas e espera a tabela e o pedido de série (quando há dispositivos).
    void carregar(const QJsonArray& itens, const QJsonArray& listaAlertas = {})
    {
        // Answers are scripted before the reload, so the requests find them ready.
        amb.srv->roteirizar("GET", PAINEL, painel(itens));
        amb.srv->roteirizar("GET", ALERTAS, alertas(listaAlertas));
        // The spies must exist before recarregar, or an answer could go uncounted. They are new on
        // each call, so a second load in the same test again waits for exactly one signal of each
        // kind.
        QSignalSpy itensRecebidos(amb.api.get(), &ClienteApi::painelRecebido);
        QSignalSpy alertasRecebidos(amb.api.get(), &ClienteApi::alertasRecebidos);
        tela->recarregar();
        QTRY_COMPARE(itensRecebidos.size(), 1);
        // Only these two answers are awaited here; a test that needs the series request waits for
        // it itself.
        QTRY_COMPARE(alertasRecebidos.size(), 1);
    }

private slots:
    void init()
    {
        // If this fails, Qt Test does not run the test function, so no test works with a
        // half-prepared environment.
        QVERIFY(amb.preparar());
        // The screen asks for series by itself once devices arrive, so a default answer is set for
        // all tests. A test that needs other timing scripts its own.
        amb.srv->roteirizar("GET", SERIES, serie());
        tela = std::make_unique<TelaPainel>(amb.api.get());
        tela->definirTema(Tema::claro());
    }
    void cleanup()
    {
        // The screen goes first because it was built with a raw pointer to the client inside amb.
        tela.reset();
        amb = AmbientePainel();
    }

    void antesDaPrimeiraResposta()
    {
        QCOMPARE(resumo(), QStringLiteral("carregando…"));
        QCOMPARE(combo("comboJanela")->currentData().toInt(), 6);
        QCOMPARE(combo("comboDispositivo")->count(), 0);
        QCOMPARE(tela->findChild<QLabel*>("tituloAlertas")->text(), QStringLiteral("Alertas"));
        // Keeps the event loop running for a moment, so that a request sent on construction would
        // have time to show up in the count.
        QTest::qWait(100);
        QCOMPARE(amb.srv->requisicoes().size(), 0); // nada é pedido sem recarregar()
    }

    void contagemEFiltro_data()
    {
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("linha");
        QTest::addColumn<int>("linhas");
        // The counts cover all the devices whatever the filter; filtering only adds the
        // "mostrando" part at the end.
        const QString base = QStringLiteral("3 dispositivo(s)   ·   1 online   ·   1 OFFLINE   ·   1 sem dado");
        QTest::newRow("sem filtro") << "" << base << 3;
        QTest::newRow("um pelo nome, sem caixa") << "RTR" << base + QStringLiteral("   ·   mostrando 1") << 1;
        QTest::newRow("endereço com brancos em volta") << "  10.0 " << base + QStringLiteral("   ·   mostrando 2") << 2;
        // All three devices have the raw type "switch", but only sw-core has it as label. One
        // match shows that the filter looks at the label, even though ap-sala displays "switch" in
        // its cell.
        QTest::newRow("pelo rótulo do tipo") << "switch" << base + QStringLiteral("   ·   mostrando 1") << 1;
        QTest::newRow("nenhum") << "zzz" << base + QStringLiteral("   ·   mostrando 0") << 0;
    }
    void contagemEFiltro()
    {
        QFETCH(QString, filtro);
        QFETCH(QString, linha);
        QFETCH(int, linhas);
        carregar(tres());
        QTRY_COMPARE(tabela()->rowCount(), 3);
        // The results are compared right after this call, without waiting: filtering works on the
        // devices already loaded.
        tela->findChild<QLineEdit*>()->setText(filtro);
        QCOMPARE(resumo(), linha);
        QCOMPARE(tabela()->rowCount(), linhas);
    }

    // A tabela abre por "Dispositivo" de A a Z, sem olhar maiúsculas, e a
    // seta do cabeçalho diz isso: o offline "cam-entrada" fica no alto.
    void primeiraOrdemEDeAaZ()
    {
        // A case-sensitive order would put "Roteador-B" first, since capitals come before small
        // letters.
        carregar(QJsonArray{dispositivo(1, "sw-core", "online"), dispositivo(2, "cam-entrada", "offline"),
                            dispositivo(3, "Roteador-B", "online"), dispositivo(4, "ap-sala", "online")});
        QTRY_COMPARE(tabela()->rowCount(), 4);
        QStringList nomes;
        for (int r = 0; r < 4; ++r)
            nomes << tabela()->item(r, 0)->text();
        QCOMPARE(nomes, (QStringList{"ap-sala", "cam-entrada", "Roteador-B", "sw-core"}));
        const QHeaderView* cabecalho = tabela()->horizontalHeader();
        QCOMPARE(cabecalho->sortIndicatorSection(), 0);
        QCOMPARE(cabecalho->sortIndicatorOrder(), Qt::AscendingOrder);
        QVERIFY(cabecalho->isSortIndicatorShown());
    }

    // Tabela, gráficos e alertas dizem "Carregando…" enquanto o servidor
    // segura o pedido; os dados (ou o vazio) depois.
    void carregandoEnquantoOServidorSegura()
    {
        amb.srv->roteirizar("GET", PAINEL, painel(tres()));
        amb.srv->roteirizar("GET", ALERTAS, alertas());
        // The paths are held before the reload, otherwise the answers could arrive before the
        // loading state is looked at.
        for (const QString& c : {PAINEL, ALERTAS, SERIES})
            amb.srv->segurar(c);
        tela->resize(1000, 700);
        // A widget counts as visible only when its window is shown, and the lambda below skips
        // notices that are not visible.
        tela->show();
        tela->recarregar();
        QTRY_VERIFY(amb.srv->seguradas(PAINEL) == 1 && amb.srv->seguradas(ALERTAS) == 1);
        // Gathers the text of the visible notices anywhere in the screen, so one comparison covers
        // both how many there are and what they say.
        auto avisos = [this] {
            QStringList t;
            for (AvisoDeCarga* a : tela->findChildren<AvisoDeCarga*>())
                if (a->isVisible())
                    t << a->text();
            return t;
        };
        // Five notices: one for the table, one for the alerts and one for each of the three
        // charts.
        QCOMPARE(avisos(), QStringList(5, QStringLiteral("Carregando…")));
        // The chart has no empty text yet: waiting for data is kept apart from having none.
        QVERIFY(!grafico("graficoCpu")->property("zarn_texto_vazio").isValid());

        amb.srv->soltar(PAINEL);
        QTRY_COMPARE(tabela()->rowCount(), 3);
        // The series request leaves only after the devices arrive, and it is held as well. The
        // table's notice is gone, so the three charts and the alerts make four.
        QTRY_COMPARE(amb.srv->seguradas(SERIES), 1);
        QCOMPARE(avisos(), QStringList(4, QStringLiteral("Carregando…")));
        amb.srv->soltar(SERIES);
        amb.srv->soltar(ALERTAS);
        QTRY_VERIFY(avisos().isEmpty());
        QTRY_COMPARE(grafico("graficoCpu")->property("zarn_curvas").toInt(), 1);
    }

    void falhaTrocaOCarregando()
    {
        // The body's "erro" text comes with status 500, and the screen has to show that text, not
        // just that something failed.
        amb.srv->roteirizar("GET", PAINEL, RespostaRoteirizada::json({{"ok", false}, {"erro", "banco fora"}}, 500));
        amb.srv->roteirizar("GET", ALERTAS, RespostaRoteirizada::json({{"ok", false}, {"erro", "sem alertas"}}, 500));
        tela->show();
        tela->recarregar();
        // The notice sits inside the table's viewport; searching there tells it apart from those
        // of the charts and the alerts.
        auto* avisoTabela = tabela()->viewport()->findChild<AvisoDeCarga*>();
        QTRY_COMPARE(avisoTabela->fase(), AvisoDeCarga::Fase::Falhou);
        QVERIFY(avisoTabela->text().contains(QStringLiteral("banco fora")));
        QVERIFY(avisoTabela->styleSheet().contains(Tema::claro().erro.name()));
        // The series answer scripted in init is a good one, so this failure comes from the device
        // request. It is read without waiting because it arrives together with the table's.
        QCOMPARE(grafico("graficoCpu")->aviso()->fase(), AvisoDeCarga::Fase::Falhou);
        // The alerts come from a request of their own, so their failure is waited for separately
        // and brings its own message.
        QTRY_VERIFY(tela->findChild<QListWidget*>()->viewport()->findChild<AvisoDeCarga*>()->text().contains(
            QStringLiteral("sem alertas")));
    }

    void painelVazio()
    {
        carregar({});
        // With no devices the line stops after the total, without the counts by state.
        QCOMPARE(resumo(), QStringLiteral("0 dispositivo(s)"));
        QCOMPARE(combo("comboDispositivo")->count(), 0);
        // An absence can only be checked after giving a request time to arrive; with no device
        // there is no series to ask for.
        QTest::qWait(200);
        QCOMPARE(amb.em("GET", SERIES).size(), 0);
    }

    void celulas()
    {
        QJsonArray itens = tres();
        // QJsonArray gives out copies, so the changed object must be put back with replace or the
        // new fields are lost.
        QJsonObject a = itens.at(0).toObject();
        a.insert("cpu", 12.5);
        a.insert("memoria", 0);
        // 900 here and 901 on the next device sit on both sides of the limit after which an age is
        // greyed.
        a.insert("idade_seg", 900);
        itens.replace(0, a);
        QJsonObject b = itens.at(1).toObject();
        b.insert("idade_seg", 901);
        itens.replace(1, b);
        carregar(itens); // o terceiro sem cpu, memória nem idade
        QTableWidget* t = tabela();
        // The row numbers below hold only for this order, so it is set explicitly before the cells
        // are read.
        t->sortItems(TelaPainel::ColNome);
        const Tema tema = Tema::claro();
        // ordem por nome: ap-sala, rtr-borda, sw-core
        QCOMPARE(t->item(0, TelaPainel::ColTipo)->text(), QStringLiteral("switch")); // sem rótulo, vai o tipo
        QCOMPARE(t->item(0, TelaPainel::ColEstado)->text(), QStringLiteral("sem dado"));
        QCOMPARE(t->item(0, TelaPainel::ColEstado)->foreground().color(), tema.neutro);
        QCOMPARE(t->item(1, TelaPainel::ColEstado)->text(), QStringLiteral("OFFLINE"));
        QCOMPARE(t->item(1, TelaPainel::ColEstado)->foreground().color(), tema.erro);
        QCOMPARE(t->item(2, TelaPainel::ColEstado)->text(), QStringLiteral("online"));
        QCOMPARE(t->item(2, TelaPainel::ColEstado)->foreground().color(), tema.sucesso);
        QCOMPARE(t->item(2, TelaPainel::ColEstado)->font().weight(), QFont::DemiBold);
        // The name cell carries the device's codigo, so a row can be traced to its device after
        // any sorting.
        QCOMPARE(t->item(2, TelaPainel::ColNome)->data(Qt::UserRole).toInt(), 1);
        // The cell uses a decimal point, "12.5%", unlike the server card with its comma.
        QCOMPARE(t->item(2, TelaPainel::ColCpu)->text(), QStringLiteral("12.5%"));
        // A memory of 0 is a real reading and shows "0%"; only a missing field gives the dash.
        QCOMPARE(t->item(2, TelaPainel::ColMemoria)->text(), QStringLiteral("0%"));
        QCOMPARE(t->item(0, TelaPainel::ColCpu)->text(), QStringLiteral("—"));
        QCOMPARE(t->item(0, TelaPainel::ColIdade)->text(), QStringLiteral("nunca"));
        QCOMPARE(t->item(0, TelaPainel::ColIdade)->foreground().color(), tema.neutro);
        QCOMPARE(t->item(1, TelaPainel::ColIdade)->foreground().color(), tema.neutro); // 901
        // NoBrush means that the cell sets no colour of its own and takes the view's.
        QCOMPARE(t->item(2, TelaPainel::ColIdade)->foreground().style(), Qt::NoBrush); // 900

        // "—" fica abaixo de 0; "nunca" depois de qualquer idade.
        t->sortItems(TelaPainel::ColCpu);
        QCOMPARE(t->item(0, TelaPainel::ColCpu)->text(), QStringLiteral("—"));
        t->sortItems(TelaPainel::ColIdade);
        // The ages sort as 900, 901 and then the missing one: unlike a missing CPU, a missing age
        // goes last.
        QCOMPARE(t->item(2, TelaPainel::ColIdade)->text(), QStringLiteral("nunca"));
        QCOMPARE(t->item(0, TelaPainel::ColIdade)->text(), QStringLiteral("15 min"));
    }

    void idade_data()
    {
        QTest::addColumn<int>("segundos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("nunca") << -1 << "nunca";
        QTest::newRow("zero") << 0 << "0 s";
        QTest::newRow("89 s") << 89 << "89 s";
        // Seconds run up to 89. From 90 the value is cut to whole minutes: 90 / 60 = 1.5 gives "1
        // min".
        QTest::newRow("90 vira minuto") << 90 << "1 min";
        QTest::newRow("5399") << 5399 << "89 min";
        // 5399 / 60 is cut to 89 minutes, while 5400 / 3600 = 1.5 starts the hours, which keep one
        // decimal.
        QTest::newRow("5400 vira hora com ponto") << 5400 << "1.5 h";
    }
    void idade()
    {
        QFETCH(int, segundos);
        QFETCH(QString, texto);
        QCOMPARE(textoIdadeAmostra(segundos), texto);
    }

    void escolhaDoDispositivoDosGraficos()
    {
        carregar(tres());
        // Sem escolha anterior: o primeiro online pelo nome.
        QTRY_COMPARE(amb.em("GET", SERIES).size(), 1);
        QCOMPARE(combo("comboDispositivo")->currentText(), QStringLiteral("sw-core"));
        // The request carries the device's codigo and the window in hours, here 1 for sw-core and
        // 6 for the default window.
        QCOMPARE(consultaDe(amb.em("GET", SERIES).first(), "dispositivo"), QStringLiteral("1"));
        QCOMPARE(consultaDe(amb.em("GET", SERIES).first(), "horas"), QStringLiteral("6"));
        QStringList nomes;
        for (int i = 0; i < combo("comboDispositivo")->count(); ++i)
            nomes << combo("comboDispositivo")->itemText(i);
        QCOMPARE(nomes, (QStringList{"ap-sala", "rtr-borda", "sw-core"}));

        // A escolha do usuário fica entre recargas; cada resposta pede a série de novo, uma vez.
        combo("comboDispositivo")->setCurrentIndex(1);
        QTRY_COMPARE(amb.em("GET", SERIES).size(), 2);
        carregar(tres());
        QTRY_COMPARE(amb.em("GET", SERIES).size(), 3);
        QCOMPARE(consultaDe(amb.em("GET", SERIES).last(), "dispositivo"), QStringLiteral("2"));
        // Waits for a possible extra request: rebuilding the combo during a reload must not ask
        // for the series a second time.
        QTest::qWait(200);
        QCOMPARE(amb.em("GET", SERIES).size(), 3);

        // O escolhido sumiu e ninguém está online: o primeiro pelo nome.
        carregar(QJsonArray{dispositivo(7, "zz", "offline"), dispositivo(8, "aa", "sem_dado")});
        QTRY_COMPARE(combo("comboDispositivo")->currentText(), QStringLiteral("aa"));
    }

    void serieDeOutraEscolhaNaoDesenha()
    {
        carregar(QJsonArray{dispositivo(1, "sw-core", "online")});
        // The title is set when a series is drawn and cleared when the chart is emptied, so the
        // checks below use it to tell whether something is drawn.
        QTRY_COMPARE(grafico("graficoCpu")->property("zarn_titulo").toString(), QStringLiteral("CPU (%)"));
        QCOMPARE(grafico("graficoMemoria")->property("zarn_titulo").toString(), QStringLiteral("Memória (%)"));
        QCOMPARE(grafico("graficoTrafego")->property("zarn_titulo").toString(),
                 QStringLiteral("Tráfego (bps) — entrada e saída"));
        // Traffic is one chart with two curves, in and out.
        QCOMPARE(grafico("graficoTrafego")->property("zarn_curvas").toInt(), 2);

        // 1 h responde logo mas já não é a escolhida; 24 h demora.
        amb.srv->roteirizarFila("GET", SERIES, {serie().comAtraso(100), serie().comAtraso(1200)});
        combo("comboJanela")->setCurrentIndex(0);
        // Trocar a janela esvazia os gráficos na hora.
        QCOMPARE(grafico("graficoCpu")->property("zarn_titulo").toString(), QString());
        combo("comboJanela")->setCurrentIndex(2);
        // At 600 ms the 1 h answer has had time to arrive and the 24 h one is still on its way. A
        // title here would mean that the outdated series had been drawn.
        QTest::qWait(600);
        QCOMPARE(grafico("graficoCpu")->property("zarn_titulo").toString(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(grafico("graficoCpu")->property("zarn_titulo").toString(), QStringLiteral("CPU (%)"),
                                  5000);
        const auto pedidos = amb.em("GET", SERIES);
        QCOMPARE(consultaDe(pedidos.last(), "horas"), QStringLiteral("24"));
    }

    void listaDeAlertas()
    {
        carregar(tres(), QJsonArray{QJsonObject{{"dispositivo", "rtr-borda"}, {"mensagem", "Sem resposta ao ping."},
                                                {"endereco", "192.168.1.1"}, {"sala", "CPD"}, {"idade_seg", 120},
                                                {"severidade", "critico"}},
                                    QJsonObject{{"mensagem", "<b>só</b>"}, {"severidade", "aviso"}},
                                    QJsonObject{{"dispositivo", "ap"}, {"severidade", "info"}}});
        auto* lista = tela->findChild<QListWidget*>();
        QCOMPARE(tela->findChild<QLabel*>("tituloAlertas")->text(), QStringLiteral("Alertas — 3 em aberto"));
        QCOMPARE(lista->count(), 3);
        const Tema tema = Tema::claro();
        // Device, message, place and age are joined by a wider separator than the address and room
        // within the place. 120 seconds read as "2 min", the same form textoIdadeAmostra gives.
        QCOMPARE(lista->item(0)->text(),
                 QStringLiteral("rtr-borda  ·  Sem resposta ao ping.  ·  192.168.1.1 · CPD  ·  há 2 min"));
        QCOMPARE(lista->item(0)->foreground().color(), tema.erro);
        QCOMPARE(lista->item(0)->font().weight(), QFont::DemiBold);
        // Parts without data are left out, here the device and the place. Without an age the end
        // reads "nunca coletado", and the tags of the message stay as text.
        QCOMPARE(lista->item(1)->text(), QStringLiteral("<b>só</b>  ·  nunca coletado"));
        QCOMPARE(lista->item(1)->foreground().color(), tema.texto);
        // A mensagem entra mesmo vazia.
        QCOMPARE(lista->item(2)->text(), QStringLiteral("ap  ·    ·  nunca coletado"));

        // O tema novo recolore a tabela já; os alertas esperam a próxima resposta.
        tela->definirTema(Tema::escuroPadrao());
        QCOMPARE(lista->item(0)->foreground().color(), tema.erro);
        // Sorting again fixes the rows: by name, row 2 is sw-core, the online one, so its state
        // cell must have the new theme's success colour.
        tabela()->sortItems(TelaPainel::ColNome);
        QCOMPARE(tabela()->item(2, TelaPainel::ColEstado)->foreground().color(), Tema::escuroPadrao().sucesso);

        // The second load replaces the list's contents and not the widget, so the pointer taken
        // above is still good.
        carregar(tres());
        QCOMPARE(tela->findChild<QLabel*>("tituloAlertas")->text(), QStringLiteral("Alertas — nenhum em aberto"));
        QCOMPARE(lista->count(), 0);
    }

    void duploCliquePedeAFicha()
    {
        carregar(tres());
        tela->resize(1000, 700);
        tela->show();
        // The mouse events below are aimed at a cell's rectangle, which needs a window that is
        // laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(tela.get()));
        QTableWidget* t = tabela();
        // In descending order sw-core comes to row 0, so the signal must carry 1 and "sw-core".
        t->sortItems(TelaPainel::ColNome, Qt::DescendingOrder);
        QSignalSpy pedido(tela.get(), &TelaPainel::dispositivoAberto);
        // The click lands on the address column, so the code and name have to be found from the
        // row and not from the clicked cell.
        const QRect r = t->visualItemRect(t->item(0, TelaPainel::ColEndereco));
        // A vista só aceita o duplo clique no item que recebeu o clique antes.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, r.center());
        // A single click and a double click were sent, yet one signal comes out: the single click
        // does not ask for the device's record.
        QCOMPARE(pedido.size(), 1);
        QCOMPARE(pedido.first().at(0).toInt(), 1);
        QCOMPARE(pedido.first().at(1).toString(), QStringLiteral("sw-core"));
    }
};

QTEST_MAIN(TesteTelaPainel)
#include "tst_telapainel.moc"
