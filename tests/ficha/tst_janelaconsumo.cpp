// A janela de consumo de um enlace: o que ela pede, o que mostra de cada
// resposta e o que recusa sem pedir nada.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>
#include <QtTest>

#include "apoio/apoioteste.h"
#include "ficha/graficoserie.h"
#include "ficha/janelaconsumo.h"

// Each test runs the consumption window against a scripted HTTP server and compares the queries
// the server recorded with the text, dates and chart properties the window shows. init builds the
// server and a logged-in client and scripts a default answer; a test may replace that answer or
// hold it, and must do so before abrir, because the window sends its first request on opening. The
// helpers then wait on two signals, a number of recorded queries and the refresh button being
// enabled again. cleanup tears down in the reverse order of use. The metatype declaration lets
// falha_data carry whole scripted answers in a test column.
Q_DECLARE_METATYPE(zarn::teste::RespostaRoteirizada)

using namespace zarn;
using namespace zarn::teste;

namespace {

const QString ROTA = QStringLiteral("/app/consumo_dados.php");

// Builds a successful body whose two series are fixed, so resposta(0) still carries points to plot
// while its summary claims zero samples. The numbers are picked to be recognisable once formatted:
// 1234567 bytes becomes "1.2 MB" and 2000 becomes "2 kbps".
QJsonObject resposta(double amostras, const QString& bucket = QStringLiteral("raw"), double totalEntrada = 1234567)
{
    QJsonObject r{
        {"ok", true},
        {"series", QJsonObject{{"entrada", QJsonArray{QJsonObject{{"t", "2024-03-01 10:00:00"}, {"v", 1000}},
                                                      QJsonObject{{"t", "2024-03-01 10:01:00"}, {"v", 3000}}}},
                               {"saida", QJsonArray{QJsonObject{{"t", "2024-03-01 10:00:00"}, {"v", 500}}}}}},
        {"resumo", QJsonObject{{"amostras", amostras},
                               {"entrada", QJsonObject{{"total_bytes", totalEntrada}, {"media_bps", 2000}, {"max_bps", 3000}}},
                               {"saida", QJsonObject{{"total_bytes", 999}, {"media_bps", 500}, {"max_bps", 500}}}}},
    };
    // A null QString leaves the key out altogether, which is how the "sem bucket" row is made; an
    // empty but non-null string would still be inserted.
    if (!bucket.isNull())
        r.insert(QStringLiteral("bucket"), bucket);
    return r;
}

}

class TesteJanelaConsumo : public QObject {
    Q_OBJECT
    std::unique_ptr<ServidorTeste> srv;
    std::unique_ptr<ClienteApi> api;
    // The window has WA_DeleteOnClose, so Qt may destroy it before cleanup runs; QPointer then
    // turns null and the later delete does nothing.
    QPointer<JanelaConsumo> janela;

    // Code 5 is what comes back as "conexao=5" in every expected query. The window receives a raw
    // pointer to the client, which therefore has to stay alive as long as the window does.
    JanelaConsumo* abrir()
    {
        Enlace e;
        e.codigo = 5;
        janela = new JanelaConsumo(api.get(), e, QStringLiteral("sw1 ⇆ sw2 (ether1)"), Tema::claro());
        janela->show();
        return janela;
    }
    QComboBox* combo() { return janela->findChild<QComboBox*>(); }
    // The two date fields are told apart by their position among the window's children, start
    // first and end second. value() yields null instead of asserting when the list is shorter.
    QDateEdit* dataDe() { return janela->findChildren<QDateEdit*>().value(0); }
    QDateEdit* dataAte() { return janela->findChildren<QDateEdit*>().value(1); }
    // Matches the caption exactly and returns null when no button has it. Callers use the result
    // directly, so a caption changed in the window has to change in these tests too.
    QPushButton* botao(const QString& texto)
    {
        for (QPushButton* b : janela->findChildren<QPushButton*>())
            if (b->text() == texto)
                return b;
        return nullptr;
    }
    QLabel* rotuloResumo() { return janela->findChild<QLabel*>(QStringLiteral("resumo")); }
    QLabel* nota() { return janela->findChild<QLabel*>(QStringLiteral("suave")); }
    GraficoSerie* grafico() { return janela->findChild<GraficoSerie*>(); }

    // Consultas dos pedidos de consumo, na ordem de chegada.
    QStringList consultas() const
    {
        // Filters by route, so requests to other paths do not shift the indexes that tests use in
        // consultas().at(n).
        QStringList r;
        for (const auto& q : srv->requisicoes())
            if (q.caminho == ROTA)
                r << q.consulta;
        return r;
    }
    // Runs the event loop for up to 5 s and is satisfied by n or more queries. A test that must
    // rule out an extra request has to compare the list or its size as well.
    bool esperarConsultas(int n)
    {
        return QTest::qWaitFor([&] { return consultas().size() >= n; }, 5000);
    }
    // The refresh button is disabled while a request is in flight, so its return marks the answer
    // as handled. Call this after the request has started, or it succeeds at once on the previous
    // state.
    bool esperarOcioso()
    {
        return QTest::qWaitFor([&] { return botao(QStringLiteral("Atualizar"))->isEnabled(); }, 5000);
    }

private slots:
    void init()
    {
        srv = std::make_unique<ServidorTeste>();
        QVERIFY(srv->iniciar());
        api = entrarComPerfil(*srv, QStringLiteral("ADMINISTRADOR"), {});
        QVERIFY(api);
        // Default for tests that script nothing: 120 samples, raw bucket. Scripting the same route
        // again replaces it.
        srv->roteirizar(QStringLiteral("GET"), ROTA, RespostaRoteirizada::json(resposta(120)));
        // Drops what the login recorded, so that the list begins with the window's own requests.
        srv->limparRequisicoes();
    }
    void cleanup()
    {
        // The window goes first because it was given the client's pointer, then the client, and
        // the server it talks to last.
        delete janela;
        api.reset();
        srv.reset();
    }

    void montagem()
    {
        abrir();
        QCOMPARE(janela->windowTitle(), QStringLiteral("Consumo — sw1 ⇆ sw2 (ether1)"));
        QVERIFY(janela->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!janela->isModal());
        QCOMPARE(combo()->count(), 4);
        QCOMPARE(combo()->itemText(0), QStringLiteral("Últimas 8h"));
        // The item data is the period in hours: 720 is 30 days of 24 h, the same number that
        // periodosFixos expects in the query.
        QCOMPARE(combo()->itemData(3).toInt(), 720);
        QCOMPARE(dataDe()->date(), QDate::currentDate().addDays(-7));
        QCOMPARE(dataAte()->date(), QDate::currentDate());
        QCOMPARE(dataDe()->displayFormat(), QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(botao(QStringLiteral("Aplicar"))->objectName(), QStringLiteral("primario"));
    }

    // Esperando a resposta, o gráfico diz "Carregando…", nunca "Sem dados no
    // período."; com a resposta, as curvas; numa falha, a falha no lugar.
    void graficoEsperaComCarregando()
    {
        // The hold has to be in place before the window opens, otherwise the first answer could
        // arrive before the waiting state is examined.
        srv->segurar(ROTA);
        abrir();
        auto* g = janela->findChild<GraficoSerie*>();
        QTRY_COMPARE(srv->seguradas(ROTA), 1);
        // grab() forces a paint. The "empty" property is checked afterwards because a chart that
        // has never painted would pass that check without proving anything.
        g->grab();
        QVERIFY(g->aviso()->isVisible());
        QCOMPARE(g->aviso()->text(), QStringLiteral("Carregando…"));
        QVERIFY(!g->property("zarn_texto_vazio").isValid());
        // O resumo também espera, na cor neutra.
        const auto rotulos = janela->findChildren<QLabel*>();
        const auto resumo = std::find_if(rotulos.cbegin(), rotulos.cend(),
                                         [](const QLabel* l) { return l->text() == QStringLiteral("Carregando…"); });
        // find_if returns the end iterator when no label is waiting, so this has to hold before
        // the dereference below.
        QVERIFY(resumo != rotulos.cend());
        QVERIFY((*resumo)->styleSheet().contains(Tema::claro().neutro.name()));
        srv->soltar(ROTA);
        QTRY_COMPARE(g->property("zarn_curvas").toInt(), 2);
        QVERIFY(!g->aviso()->isVisible());
    }

    void graficoQueFalhaDizAFalha()
    {
        // The angle brackets in the error must reach the notice unchanged: the check looks for
        // "sem <dados>" literally, not for an escaped form.
        srv->roteirizar(QStringLiteral("GET"), ROTA,
                        RespostaRoteirizada::json(QJsonObject{{"ok", false}, {"erro", "sem <dados>"}}, 500));
        abrir();
        auto* g = janela->findChild<GraficoSerie*>();
        QTRY_COMPARE(g->aviso()->fase(), AvisoDeCarga::Fase::Falhou);
        QVERIFY(g->aviso()->text().contains(QStringLiteral("sem <dados>")));
        g->grab();
        QVERIFY(!g->property("zarn_texto_vazio").isValid());
    }

    // Abre pedindo 8 h, só uma vez; "30 dias" pede 720 h; "Atualizar" repete.
    void periodosFixos()
    {
        abrir();
        // Checked before the event loop has run again, so the opening request cannot have been
        // answered yet.
        QVERIFY(!botao(QStringLiteral("Atualizar"))->isEnabled());
        QVERIFY(esperarConsultas(1));
        QVERIFY(esperarOcioso());
        // Comparing the whole list, not just its first entry, also catches a second request sent
        // on opening.
        QCOMPARE(consultas(), QStringList{"conexao=5&horas=8"});
        // Changing the selection is enough to send the request; no click on "Aplicar" is involved.
        combo()->setCurrentIndex(3);
        QVERIFY(esperarConsultas(2));
        QCOMPARE(consultas().at(1), QStringLiteral("conexao=5&horas=720"));
        QVERIFY(esperarOcioso());
        botao(QStringLiteral("Atualizar"))->click();
        QVERIFY(esperarConsultas(3));
        QCOMPARE(consultas().at(2), QStringLiteral("conexao=5&horas=720"));
        QVERIFY(esperarOcioso());
        QCOMPARE(srv->requisicoes().last().metodo, QStringLiteral("GET"));
    }

    void intervalo_data()
    {
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        QTest::addColumn<QString>("consulta"); // vazia: recusado sem pedir
        QTest::newRow("março inteiro") << QDate(2024, 3, 1) << QDate(2024, 3, 31)
                                       << "conexao=5&de=2024-03-01&ate=2024-03-31";
        // The limit counts both end days. From 2023-01-01 to 2024-01-01 is 365 days apart, hence
        // 366 days covered, and is accepted; one day more makes 367 and is refused.
        QTest::newRow("365 dias de distância") << QDate(2023, 1, 1) << QDate(2024, 1, 1)
                                               << "conexao=5&de=2023-01-01&ate=2024-01-01";
        QTest::newRow("366 dias de distância") << QDate(2023, 1, 1) << QDate(2024, 1, 2) << "";
        QTest::newRow("mesmo dia") << QDate(2024, 2, 29) << QDate(2024, 2, 29)
                                   << "conexao=5&de=2024-02-29&ate=2024-02-29";
        QTest::newRow("fim antes do começo troca") << QDate(2024, 3, 31) << QDate(2024, 3, 1)
                                                   << "conexao=5&de=2024-03-01&ate=2024-03-31";
    }
    void intervalo()
    {
        QFETCH(QDate, de);
        QFETCH(QDate, ate);
        QFETCH(QString, consulta);
        abrir();
        QVERIFY(esperarConsultas(1));
        QVERIFY(esperarOcioso());
        // Editing the dates must not send anything by itself: query 1 has to be the one produced
        // by "Aplicar", and in the refused row the count has to stay at 1.
        dataDe()->setDate(de);
        dataAte()->setDate(ate);
        botao(QStringLiteral("Aplicar"))->click();
        if (consulta.isEmpty()) {
            QCOMPARE(rotuloResumo()->text(), QStringLiteral("O período pode ter no máximo 366 dias."));
            // Proving that nothing was sent needs some time with the event loop running, so that a
            // stray request could reach the server and be counted.
            QTest::qWait(150);
            QCOMPARE(consultas().size(), 1);
            QCOMPARE(combo()->currentIndex(), 0);
            return;
        }
        QVERIFY(esperarConsultas(2));
        QCOMPARE(consultas().at(1), consulta);
        // With a custom interval no fixed period is selected. This also makes the later choice of
        // index 1 a real change, which is what triggers the 24 h request.
        QCOMPARE(combo()->currentIndex(), -1);
        // For the row with swapped dates this shows that the fields themselves were reordered, not
        // just the query.
        QVERIFY(dataDe()->date() <= dataAte()->date());
        QVERIFY(esperarOcioso());
        // "Atualizar" repete o intervalo; escolher um período volta às horas.
        botao(QStringLiteral("Atualizar"))->click();
        QVERIFY(esperarConsultas(3));
        QCOMPARE(consultas().at(2), consulta);
        QVERIFY(esperarOcioso());
        combo()->setCurrentIndex(1);
        QVERIFY(esperarConsultas(4));
        QCOMPARE(consultas().at(3), QStringLiteral("conexao=5&horas=24"));
    }

    // Duas trocas rápidas: só a resposta da última chega, mesmo vindo antes.
    void respostaAtrasadaNaoMudaNada()
    {
        // The answer is chosen from the query: 24 h is delayed by 700 ms and other periods are
        // answered at once, so the second-to-last request is answered after the last one.
        srv->roteirizarFuncao(QStringLiteral("GET"), ROTA, [](const RequisicaoGravada& r) {
            const QString horas = QUrlQuery(r.consulta).queryItemValue(QStringLiteral("horas"));
            if (horas == QLatin1String("24"))
                return RespostaRoteirizada::json(resposta(11, QStringLiteral("velha"))).comAtraso(700);
            return RespostaRoteirizada::json(resposta(22, QStringLiteral("nova")));
        });
        abrir();
        QVERIFY(esperarConsultas(1));
        QVERIFY(esperarOcioso());
        combo()->setCurrentIndex(1);
        combo()->setCurrentIndex(2);
        QVERIFY(esperarConsultas(3));
        QTRY_VERIFY_WITH_TIMEOUT(rotuloResumo()->text().contains(QStringLiteral("agregação: nova")), 5000);
        // 1000 ms exceeds the 700 ms delay, so the late answer has had time to arrive; the text
        // must still be that of the newer request.
        QTest::qWait(1000); // a atrasada chega agora
        QVERIFY(rotuloResumo()->text().contains(QStringLiteral("22 amostras · agregação: nova")));
        QVERIFY(botao(QStringLiteral("Atualizar"))->isEnabled());
    }

    void resumo_data()
    {
        QTest::addColumn<QJsonObject>("corpo");
        QTest::addColumn<QString>("texto");
        // Expected texts are compared with endsWith, so a row may give just the tail it is about,
        // such as the sample count and bucket.
        const QString semDados = QStringLiteral(
            "Sem dados nesse período. Assim que o Coletor registrar tráfego dessa interface, aparece aqui.");
        QJsonObject semResumo = resposta(0);
        semResumo.remove(QStringLiteral("resumo"));
        QTest::newRow("zero amostras") << resposta(0) << semDados;
        QTest::newRow("sem resumo") << semResumo << semDados;
        QTest::newRow("resumo inteiro")
            << resposta(120)
            << "<span style=\"color:#16a34a\">●</span> Entrada (total): <b>1.2 MB</b> &nbsp;<span>média 2 kbps · "
               "pico 3 kbps</span><br><span style=\"color:#dc2626\">●</span> Saída (total): <b>999 B</b> "
               "&nbsp;<span>média 500 bps · pico 500 bps</span><br>120 amostras · agregação: raw";
        QTest::newRow("sem bucket vira raw") << resposta(3, QString()) << "3 amostras · agregação: raw";
        // The label holds markup of its own, so a bucket name sent by the server has to be escaped
        // or it would be rendered as formatting.
        QTest::newRow("bucket com marcação escapado")
            << resposta(3, QStringLiteral("<b>x</b> & y")) << "3 amostras · agregação: &lt;b&gt;x&lt;/b&gt; &amp; y";
    }
    void resumo()
    {
        QFETCH(QJsonObject, corpo);
        QFETCH(QString, texto);
        srv->roteirizar(QStringLiteral("GET"), ROTA, RespostaRoteirizada::json(corpo));
        abrir();
        QVERIFY(esperarOcioso());
        QVERIFY2(rotuloResumo()->text().endsWith(texto), qPrintable(rotuloResumo()->text()));
        // O gráfico mostra as séries da resposta, mesmo sem amostras no resumo.
        QCOMPARE(grafico()->property("zarn_curvas").toInt(), 2);
        QCOMPARE(grafico()->property("zarn_titulo").toString(), QStringLiteral("Consumo (bps) — entrada e saída"));
        // The chart uses the same two colours as the bullets in the summary, green for input and
        // red for output.
        QCOMPARE(grafico()->property("zarn_cor").toString(), QStringLiteral("#16a34a"));
        QCOMPARE(grafico()->property("zarn_cor_b").toString(), QStringLiteral("#dc2626"));
        QCOMPARE(grafico()->property("zarn_rotulo_b").toString(), QStringLiteral("Saída"));
    }

    // Falha: o texto do erro no resumo, o gráfico como estava, o botão de volta.
    void falha_data()
    {
        QTest::addColumn<RespostaRoteirizada>("resposta");
        QTest::newRow("500") << RespostaRoteirizada::json({{"ok", false}, {"mensagem", "<b>banco fora</b>"}}, 500);
        QTest::newRow("JSON quebrado") << RespostaRoteirizada::lixo("{nada");
        QTest::newRow("conexão cai") << RespostaRoteirizada::fechar();
    }
    void falha()
    {
        QFETCH(RespostaRoteirizada, resposta);
        abrir();
        // A successful load comes first, so that there are two curves for the failure to leave in
        // place.
        QVERIFY(esperarOcioso());
        QCOMPARE(grafico()->property("zarn_curvas").toInt(), 2);
        srv->roteirizar(QStringLiteral("GET"), ROTA, resposta);
        botao(QStringLiteral("Atualizar"))->click();
        // Relies on the click disabling the button before it returns; if it did not, this wait
        // would end immediately and the old summary would be examined.
        QVERIFY(esperarOcioso());
        QVERIFY2(rotuloResumo()->text().startsWith(QStringLiteral("Não foi possível carregar o consumo: ")),
                 qPrintable(rotuloResumo()->text()));
        QVERIFY(!rotuloResumo()->text().contains(QStringLiteral("<b>banco")));
        QCOMPARE(grafico()->property("zarn_curvas").toInt(), 2);
    }

    // O resumo de três linhas aparece inteiro, também depois de uma troca de tema.
    void resumoInteiroAposTrocaDeTema()
    {
        abrir();
        QVERIFY(esperarOcioso());
        // The full summary has two line breaks, hence three lines; the label must be at least
        // three font heights tall.
        const int linha = rotuloResumo()->fontMetrics().height();
        QTRY_VERIFY(rotuloResumo()->height() >= 3 * linha);
        janela->definirTema(Tema::escuroPadrao());
        QTest::qWait(50);
        janela->definirTema(Tema::claro());
        QTest::qWait(50);
        qApp->setStyleSheet(Tema::claro().folhaDeEstilo());
        QTest::qWait(50);
        janela->definirTema(Tema::claro());
        QTest::qWait(50);
        QVERIFY2(rotuloResumo()->height() >= 3 * linha, qPrintable(QString::number(rotuloResumo()->height())));
        // The application object is shared by all the tests in this program, so its style sheet is
        // emptied again for those that follow.
        qApp->setStyleSheet(QString());
    }

    void humanoBytes_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("texto");
        QTest::newRow("0") << 0.0 << "0 B";
        QTest::newRow("999") << 999.0 << "999 B";
        // Units step by 1000, not 1024, and a trailing ".0" is dropped.
        QTest::newRow("1000") << 1000.0 << "1 kB";
        QTest::newRow("1234567") << 1234567.0 << "1.2 MB";
        // The unit is chosen before rounding: 999960 is below a million, so it stays in kB, and
        // 999.96 rounds to 1000.
        QTest::newRow("999960 fica em kB") << 999960.0 << "1000 kB";
        QTest::newRow("negativo sem sinal") << -2048.0 << "2 kB";
        // TB is the last unit, so larger values just grow: 5e16 / 1e12 = 50000.
        QTest::newRow("além de TB") << 5e16 << "50000 TB";
    }
    void humanoBytes()
    {
        QFETCH(double, bytes);
        QFETCH(QString, texto);
        QCOMPARE(JanelaConsumo::humanoBytes(bytes), texto);
    }
};

QTEST_MAIN(TesteJanelaConsumo)
#include "tst_janelaconsumo.moc"
