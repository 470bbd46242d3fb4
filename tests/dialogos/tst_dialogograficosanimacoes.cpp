// Preferências do mapa: prévia, o que cada mudança grava e quando, e a volta em caso de falha.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "dialogos/ambiente.h"
#include "dialogos/dialogograficosanimacoes.h"
#include "nucleo/tema.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

const QString SALVAR = QStringLiteral("/prefs_mapa_salvar.php");

// The dialogs receive only the api and the theme, so the preferences placed in this map reply are
// how each test sets the starting state.
QJsonObject mapaCom(const QJsonObject& prefs)
{
    return QJsonObject{{"ok", true}, {"mapa", QJsonObject{}}, {"prefs", prefs}};
}

// Animação ligada e por dados: os campos de banda ficam habilitados.
QJsonObject prefsBanda(qint64 limiar, qint64 banda)
{
    // The values travel as doubles, which hold whole numbers exactly up to 2^53. The largest one
    // used here is 4000000000.
    return QJsonObject{{"animacao", true}, {"por_dados", true}, {"limiar", double(limiar)},
                       {"banda_cheia", double(banda)}};
}

// O servidor devolve as preferências gravadas (o pedido aplicado sobre as atuais).
RespostaRoteirizada ecoar(const RequisicaoGravada& q)
{
    // The reply carries just the keys that were posted, in the form they were posted, such as
    // "NAO" for a switch, and not the full set of preferences.
    return ok({{"prefs", q.json()}});
}

// Collects the dialog's controls by type, so the tests address them by position. The lists follow
// child order: inserting a checkbox, slider or combo in the dialog shifts the indices used below.
// The pointers belong to the dialog and die with it.
struct Widgets {
    QList<QCheckBox*> checks;   // grade, animação, por dados
    QList<QSlider*> barras;     // intensidade, velocidade
    QList<QDoubleSpinBox*> campos; // limiar, banda cheia
    QList<QComboBox*> unidades;
    QList<QPushButton*> fundos;
    QLabel* erro = nullptr;

    explicit Widgets(QDialog* d)
    {
        checks = d->findChildren<QCheckBox*>();
        barras = d->findChildren<QSlider*>();
        campos = d->findChildren<QDoubleSpinBox*>();
        unidades = d->findChildren<QComboBox*>();
        // Being checkable is what tells the background choices from the dialog's other push
        // buttons.
        for (auto* b : d->findChildren<QPushButton*>())
            if (b->isCheckable())
                fundos.append(b);
        // The error label is recognised by its empty text before any failure, or by a style that
        // starts with "color:". If several labels match, the last one is kept.
        for (auto* l : d->findChildren<QLabel*>())
            if (l->text().isEmpty() || l->styleSheet().startsWith(QLatin1String("color:")))
                erro = l;
    }
};

void digitar(QDoubleSpinBox* campo, const QString& texto)
{
    // Selecting everything makes the typed text replace the old number instead of being inserted
    // into it. Return then ends the edit in the spin box.
    campo->selectAll();
    QTest::keyClicks(campo, texto);
    QTest::keyClick(campo, Qt::Key_Return);
}

}

// Each test loads its preferences through preparar and builds the dialog over amb.api. It then
// follows a change through the preview signal, the POST and the reply. A successful reply settles
// the change, and a refused one must bring back the stored value. The request log is empty after
// preparar, so the counts start at the first thing the dialog sends.
class TesteDialogoGraficosAnimacoes : public QObject {
    Q_OBJECT
    Ambiente amb;
    Tema tema = Tema::escuroPadrao();

    // Returns a bool so that callers can wrap it in QVERIFY and stop the test on failure. Call it
    // before scripting other replies: it replaces amb, and anything scripted earlier would go with
    // the old server.
    bool preparar(const QJsonObject& prefs)
    {
        amb = Ambiente();
        if (!amb.preparar(mapaCom(prefs)))
            return false;
        // Saves succeed by default. Tests that need a refusal or a delay script the same route
        // again after this call.
        amb.srv->roteirizarFuncao("POST", SALVAR, ecoar);
        return true;
    }

private slots:
    void initTestCase()
    {
        // The C locale fixes the decimal point, so "0.5" is what the field shows and "1.5" is
        // accepted when typed, whatever the machine's locale.
        QLocale::setDefault(QLocale::c());
    }
    void cleanup()
    {
        amb = Ambiente();
    }

    void unidadeMostrada_data()
    {
        QTest::addColumn<qint64>("bps");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("unidade");
        QTest::newRow("1 Mbps") << qint64(1000000) << "1" << "Mbps";
        // 1500000000 bps stays at 1500 Mbps instead of 1.5 Gbps, while 2000000000 moves up to 2
        // Gbps.
        QTest::newRow("1500 Mbps") << qint64(1500000000) << "1500" << "Mbps";
        QTest::newRow("2 Gbps") << qint64(2000000000) << "2" << "Gbps";
        // Kbps is the smallest unit shown in these rows, so 500 bps becomes a fraction, 500 / 1000
        // = 0.5.
        QTest::newRow("meio Kbps") << qint64(500) << "0.5" << "Kbps";
        // A fraction alone does not force a smaller unit: 1250000 is shown as 1.25 Mbps, not 1250
        // Kbps.
        QTest::newRow("1.25 Mbps") << qint64(1250000) << "1.25" << "Mbps";
        // Mbps cortaria em 1.235: desce para Kbps e mostra o valor inteiro.
        QTest::newRow("sem perder bits") << qint64(1234567) << "1234.567" << "Kbps";
    }
    void unidadeMostrada()
    {
        QFETCH(qint64, bps);
        QFETCH(QString, texto);
        QFETCH(QString, unidade);
        QVERIFY(preparar(prefsBanda(bps, 4000000000)));
        DialogoGraficosAnimacoes dlg(amb.api.get(), tema);
        Widgets w(&dlg);
        QCOMPARE(w.campos.at(0)->text(), texto);
        QCOMPARE(w.unidades.at(0)->currentText(), unidade);
        QCOMPARE(w.campos.at(1)->text(), QStringLiteral("4"));
        QCOMPARE(w.unidades.at(1)->currentText(), QStringLiteral("Gbps"));
        // Filling the fields while the dialog is built must not count as an edit. The short wait
        // gives a wrongly triggered save time to reach the server.
        QTest::qWait(50);
        QCOMPARE(amb.srv->requisicoes().size(), 0);
    }

    // O número digitado vezes a unidade, sem erro de fração binária.
    void bandaDigitada_data()
    {
        QTest::addColumn<qint64>("inicial");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<qint64>("gravado");
        QTest::newRow("1.5 Mbps") << qint64(1000000) << "1.5" << qint64(1500000);
        // The initial 500 puts the field in Kbps, so 0.001 × 1000 gives 1 bps, the smallest step
        // with three decimals.
        QTest::newRow("0.001 Kbps") << qint64(500) << "0.001" << qint64(1);
        // In doubles 1.005 × 1000 comes out just below 1005, so truncating the product would store
        // 1004. The result must be rounded.
        QTest::newRow("1.005 Kbps") << qint64(500) << "1.005" << qint64(1005);
    }
    void bandaDigitada()
    {
        QFETCH(qint64, inicial);
        QFETCH(QString, digitado);
        QFETCH(qint64, gravado);
        QVERIFY(preparar(prefsBanda(inicial, 100000000)));
        DialogoGraficosAnimacoes dlg(amb.api.get(), tema);
        dlg.show();
        Widgets w(&dlg);
        QSignalSpy previa(&dlg, &DialogoGraficosAnimacoes::previaPrefs);
        digitar(w.campos.at(0), digitado);
        QVERIFY(amb.srv->esperarRequisicoes(1));
        const QJsonObject corpo = amb.em(SALVAR).first().json();
        // The two limits are sent together even though only the lower one was edited.
        QCOMPARE(corpo.keys(), (QStringList{"banda_cheia", "limiar"}));
        QCOMPARE(corpo.value("limiar").toInteger(), gravado);
        QCOMPARE(corpo.value("banda_cheia").toInteger(), qint64(100000000));
        // The dialog's own copy, the last preview and the posted body must all agree on the same
        // number of bps.
        QCOMPARE(dlg.prefs().limiar, gravado);
        QVERIFY(!previa.isEmpty());
        QCOMPARE(previa.last().at(0).value<PrefsMapa>().limiar, gravado);
    }

    void limiarNaoMenorQueABandaRecusa_data()
    {
        QTest::addColumn<QString>("digitado");
        // The field starts at 1 Mbps, so the unit is Mbps and "100" means 100000000, exactly the
        // upper limit. Equality is refused as well as a greater value.
        QTest::newRow("igual") << "100";
        QTest::newRow("maior") << "250";
    }
    void limiarNaoMenorQueABandaRecusa()
    {
        QFETCH(QString, digitado);
        QVERIFY(preparar(prefsBanda(1000000, 100000000)));
        DialogoGraficosAnimacoes dlg(amb.api.get(), tema);
        dlg.show();
        Widgets w(&dlg);
        QSignalSpy previa(&dlg, &DialogoGraficosAnimacoes::previaPrefs);
        digitar(w.campos.at(0), digitado);
        QCOMPARE(w.erro->text(), QStringLiteral("O valor máximo precisa ser maior que o mínimo para animar."));
        QVERIFY(!w.erro->isHidden());
        // The refused number stays in the field for the user to correct, while prefs() keeps the
        // old 1000000 and neither a preview nor a request goes out.
        QCOMPARE(w.campos.at(0)->text(), digitado);
        QCOMPARE(dlg.prefs().limiar, qint64(1000000));
        QCOMPARE(previa.size(), 0);
        QTest::qWait(100);
        QCOMPARE(amb.srv->requisicoes().size(), 0);
    }

    // Trocar a unidade mantém o número: 1 Mbps vira 1 Gbps.
    void trocarUnidadeGravaAsDuas()
    {
        QVERIFY(preparar(prefsBanda(1000000, 100000000)));
        DialogoGraficosAnimacoes dlg(amb.api.get(), tema);
        Widgets w(&dlg);
        // The upper field shows 100 Mbps, so choosing Gbps, index 2, keeps the 100 and gives 100 ×
        // 10^9 = 100000000000. The lower limit goes along unchanged.
        w.unidades.at(1)->setCurrentIndex(2);
        QVERIFY(amb.srv->esperarRequisicoes(1));
        QCOMPARE(compacto(amb.em(SALVAR).first().json()), QByteArray(R"({"banda_cheia":100000000000,"limiar":1000000})"));
    }

    void cadaChaveNaHora_data()
    {
        QTest::addColumn<int>("check");
        QTest::addColumn<QByteArray>("corpo");
        // Switches are posted as "SIM" or "NAO", although the map reply carries booleans, and just
        // the key that changed is sent.
        QTest::newRow("grade") << 0 << QByteArray(R"({"grade":"NAO"})");
        QTest::newRow("animação") << 1 << QByteArray(R"({"animacao":"NAO"})");
        QTest::newRow("por dados") << 2 << QByteArray(R"({"por_dados":"SIM"})");
    }
    void cadaChaveNaHora()
    {
        QFETCH(int, check);
        QFETCH(QByteArray, corpo);
        // Animation starts on because the data-driven checkbox is disabled without it, and a click
        // on it would do nothing.
        QVERIFY(preparar({{"grade", true}, {"animacao", true}, {"por_dados", false}}));
        DialogoGraficosAnimacoes dlg(amb.api.get(), tema);
        Widgets w(&dlg);
        QSignalSpy animacao(&dlg, &DialogoGraficosAnimacoes::animacaoMudou);
        QSignalSpy porDados(&dlg, &DialogoGraficosAnimacoes::modoPorDadosMudou);
        w.checks.at(check)->click();
        // The save counts as pending straight after the click, with no delay as there is for the
        // sliders.
        QCOMPARE(dlg.gravacoesPendentes(), 1);
        QVERIFY(amb.srv->esperarRequisicoes(1));
        QCOMPARE(compacto(amb.em(SALVAR).first().json()), corpo);
        // Each of the two signals must fire for its own checkbox and stay silent for the others.
        QCOMPARE(animacao.size(), check == 1 ? 1 : 0);
        QCOMPARE(porDados.size(), check == 2 ? 1 : 0);
        QTRY_COMPARE(dlg.gravacoesPendentes(), 0);
    }

    void habilitados_data()
    {
        QTest::addColumn<bool>("animacao");
        QTest::addColumn<bool>("porDados");
        QTest::addColumn<bool>("barras");
        QTest::addColumn<bool>("checkPorDados");
        QTest::addColumn<bool>("banda");
        // With animation off, all the dependent controls are disabled even though por_dados is
        // stored as true.
        QTest::newRow("desligada") << false << true << false << false << false;
        QTest::newRow("ligada") << true << false << true << true << false;
        // The sliders and the band fields exclude each other: driving the animation by data
        // disables the sliders and enables the limits.
        QTest::newRow("por dados") << true << true << false << true << true;
    }
    void habilitados()
    {
        QFETCH(bool, animacao);
        QFETCH(bool, porDados);
        QFETCH(bool, barras);
        QFETCH(bool, checkPorDados);
        QFETCH(bool, banda);
        // Parte do estado oposto e chega ao da linha pelo clique, como o operador.
        QVERIFY(preparar({{"animacao", !animacao}, {"por_dados", porDados}}));
        DialogoGraficosAnimacoes dlg(amb.api.get(), tema);
        Widgets w(&dlg);
        // The click turns !animacao into animacao, and the states are read at once, so they must
        // follow the click and not the server's reply.
        w.checks.at(1)->click();
        QCOMPARE(w.barras.at(0)->isEnabled(), barras);
        QCOMPARE(w.barras.at(1)->isEnabled(), barras);
        QCOMPARE(w.checks.at(2)->isEnabled(), checkPorDados);
        QCOMPARE(w.campos.at(0)->isEnabled(), banda);
        QCOMPARE(w.unidades.at(1)->isEnabled(), banda);
    }

    // Teclado na intensidade e depois na velocidade, dentro de 400 ms: um pedido só.
    void barrasJuntasNumPedido()
    {
        QVERIFY(preparar({{"animacao", true}, {"intensidade", 50}, {"velocidade", 30}}));
        DialogoGraficosAnimacoes dlg(amb.api.get(), tema);
        dlg.show();
        Widgets w(&dlg);
        QSignalSpy previa(&dlg, &DialogoGraficosAnimacoes::previaPrefs);
        // One arrow key moves a slider by 5, so the intensity goes from 50 to 55 and the speed
        // from 30 to 25.
        QTest::keyClick(w.barras.at(0), Qt::Key_Right);
        QTest::keyClick(w.barras.at(1), Qt::Key_Left);
        QCOMPARE(previa.size(), 2);
        QCOMPARE(previa.last().at(0).value<PrefsMapa>().velocidade, 25);
        // The previews are immediate, but a save still waiting for its delay does not count as
        // pending until it is sent.
        QCOMPARE(dlg.gravacoesPendentes(), 0);
        QVERIFY(amb.srv->esperarRequisicoes(1));
        QCOMPARE(compacto(amb.em(SALVAR).first().json()), QByteArray(R"({"intensidade":55,"velocidade":25})"));
        // 600 ms is longer than the 400 ms window, so a second, separate save would have appeared
        // by now.
        QTest::qWait(600);
        QCOMPARE(amb.srv->requisicoes().size(), 1);
        // Só a barra que mudou vai no pedido seguinte.
        QTest::keyClick(w.barras.at(1), Qt::Key_Right);
        QVERIFY(amb.srv->esperarRequisicoes(2));
        QCOMPARE(compacto(amb.em(SALVAR).last().json()), QByteArray(R"({"velocidade":30})"));
    }

    void fecharLogoDepoisAindaGrava()
    {
        QVERIFY(preparar({{"animacao", true}, {"intensidade", 50}}));
        DialogoGraficosAnimacoes dlg(amb.api.get(), tema);
        dlg.show();
        Widgets w(&dlg);
        QTest::keyClick(w.barras.at(0), Qt::Key_Right);
        // Closing must send the delayed save at once instead of dropping it: the pending count is
        // already 1 on the next line, before the event loop runs.
        dlg.reject();
        QCOMPARE(dlg.gravacoesPendentes(), 1);
        QVERIFY(amb.srv->esperarRequisicoes(1));
        QCOMPARE(compacto(amb.em(SALVAR).first().json()), QByteArray(R"({"intensidade":55})"));
    }

    void fundoMarcadoEClicado_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<int>("marcado");
        QTest::newRow("padrão") << "" << 0;
        QTest::newRow("escuro") << "#0b1220" << 5;
        // A stored colour that is not among the choices leaves all six unchecked; -1 matches no
        // index in the loop below.
        QTest::newRow("fora da tabela") << "#123456" << -1;
    }
    void fundoMarcadoEClicado()
    {
        QFETCH(QString, guardado);
        QFETCH(int, marcado);
        QVERIFY(preparar({{"fundo", guardado}}));
        DialogoGraficosAnimacoes dlg(amb.api.get(), tema);
        Widgets w(&dlg);
        QCOMPARE(w.fundos.size(), 6);
        QCOMPARE(w.fundos.at(0)->text(), QStringLiteral("Padrão"));
        for (int i = 0; i < w.fundos.size(); ++i)
            QCOMPARE(w.fundos.at(i)->isChecked(), i == marcado);
        w.fundos.at(1)->click();
        QVERIFY(amb.srv->esperarRequisicoes(1));
        QCOMPARE(compacto(amb.em(SALVAR).first().json()), QByteArray(R"({"fundo":"#ffffff"})"));
        // Exactly one choice may be checked after the click, including when none was checked
        // before.
        for (int i = 0; i < w.fundos.size(); ++i)
            QCOMPARE(w.fundos.at(i)->isChecked(), i == 1);
    }

    // Falha ao gravar a grade: a caixa volta sem mandar outro pedido.
    void falhaVoltaAoGravado()
    {
        QVERIFY(preparar({{"grade", true}, {"animacao", true}}));
        amb.srv->roteirizar("POST", SALVAR, recusa(QStringLiteral("Sem permissão.")));
        DialogoGraficosAnimacoes dlg(amb.api.get(), tema);
        Widgets w(&dlg);
        QSignalSpy previa(&dlg, &DialogoGraficosAnimacoes::previaPrefs);
        w.checks.at(0)->click();
        // The box changes as soon as it is clicked. The next line then waits for the refusal to
        // put it back.
        QVERIFY(!w.checks.at(0)->isChecked());
        QTRY_VERIFY(w.checks.at(0)->isChecked());
        QCOMPARE(w.erro->text(), QStringLiteral("Não foi possível salvar: Sem permissão."));
        QVERIFY(!w.erro->isHidden());
        QCOMPARE(dlg.gravacoesPendentes(), 0);
        QVERIFY(dlg.prefs().grade);
        // One preview for the change and one for its undoing, so whoever listens also gets the old
        // grid back.
        QCOMPARE(previa.size(), 2);
        QVERIFY(previa.last().at(0).value<PrefsMapa>().grade);
        // Restoring the box from code must not be taken for a click. A second POST would show up
        // within this wait.
        QTest::qWait(100);
        QCOMPARE(amb.srv->requisicoes().size(), 1);
    }

    void falhaDoFundoSoVoltaOFundo()
    {
        QVERIFY(preparar({{"fundo", "#e2e8f0"}}));
        amb.srv->roteirizar("POST", SALVAR, recusa(QStringLiteral("não")));
        DialogoGraficosAnimacoes dlg(amb.api.get(), tema);
        Widgets w(&dlg);
        w.fundos.at(5)->click();
        QCOMPARE(dlg.prefs().fundo, QStringLiteral("#0b1220"));
        QTRY_COMPARE(dlg.prefs().fundo, QStringLiteral("#e2e8f0"));
        // Index 3 is #e2e8f0, the stored colour. The checked button must go back together with the
        // value in prefs().
        QVERIFY(w.fundos.at(3)->isChecked());
        QVERIFY(!w.fundos.at(5)->isChecked());
    }

    // Respostas fora de ordem, sucesso e falha misturados: o contador volta a 0.
    void pendentesZeramEmQualquerOrdem()
    {
        QVERIFY(preparar({{"grade", true}, {"animacao", true}}));
        // The delays reverse the order of the clicks: animation is answered at once, the
        // background after 200 ms and the grid, which is refused, after 400 ms.
        amb.srv->roteirizarFuncao("POST", SALVAR, [](const RequisicaoGravada& q) {
            if (q.json().contains("grade"))
                return recusa(QStringLiteral("falhou")).comAtraso(400);
            if (q.json().contains("fundo"))
                return ecoar(q).comAtraso(200);
            return ecoar(q);
        });
        DialogoGraficosAnimacoes dlg(amb.api.get(), tema);
        Widgets w(&dlg);
        QSignalSpy mudaram(&dlg, &DialogoGraficosAnimacoes::prefsMudaram);
        w.checks.at(0)->click();
        w.fundos.at(2)->click();
        w.checks.at(1)->click();
        QCOMPARE(dlg.gravacoesPendentes(), 3);
        QVERIFY(amb.srv->esperarRequisicoes(3));
        QTRY_COMPARE(dlg.gravacoesPendentes(), 0);
        // Waits past zero, so a reply counted twice would show as a value other than 0.
        QTest::qWait(100);
        QCOMPARE(dlg.gravacoesPendentes(), 0);
        QVERIFY(mudaram.size() >= 3);
    }

    // Falha que chega depois de o diálogo fechar: o mapa é recarregado do servidor.
    void falhaDepoisDeFecharRecarregaOMapa()
    {
        QVERIFY(preparar({{"grade", true}}));
        amb.srv->roteirizar("POST", SALVAR, recusa(QStringLiteral("falhou")).comAtraso(300));
        // Created on the heap so that it can be destroyed while its save is still unanswered.
        auto* dlg = new DialogoGraficosAnimacoes(amb.api.get(), tema);
        Widgets(dlg).checks.at(0)->click();
        // The request must have reached the server before the dialog is deleted, otherwise the
        // test would not cover a late failure.
        QVERIFY(amb.srv->esperarRequisicoes(1));
        delete dlg;
        // The reload happens after the dialog is gone, so the handling of the failure cannot
        // depend on the dialog being alive.
        QTRY_COMPARE(amb.em(QStringLiteral("/mapa.php")).size(), 1);
    }
};

QTEST_MAIN(TesteDialogoGraficosAnimacoes)
#include "tst_dialogograficosanimacoes.moc"
