// As permissões por dispositivo: alvos, caixas pelo conjunto ou pelo padrão,
// o que se salva e as falhas de leitura e de gravação.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "cadastros/dialogopermissoesdispositivo.h"
#include "cadastros/fixturacadastros.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// Reading and saving share this path and differ by method, so em(ROTA) counts both: one load and
// one save make two requests.
const QString ROTA = QStringLiteral("/app/dispositivo_permissoes.php");

// Numbered actions a1 to an, each with a matching label and description, so a test can tell from
// the key which checkbox it belongs to.
QJsonArray acoes(int n)
{
    QJsonArray a;
    for (int i = 1; i <= n; ++i)
        a.append(QJsonObject{{"chave", QStringLiteral("a%1").arg(i)},
                             {"rotulo", QStringLiteral("Ação %1").arg(i)},
                             {"descricao", QStringLiteral("faz %1").arg(i)}});
    return a;
}

// The body of the load reply. The two users cover both label forms: ana has a full name, noc has
// an empty one. Unless a test says otherwise the default marks a1 and a2, which is what the boxes
// show for a target without a saved set.
QJsonObject resposta(int nAcoes, const QJsonArray& conjuntos, const QJsonArray& padrao = {"a1", "a2"})
{
    return QJsonObject{
        {"permissoes", acoes(nAcoes)},
        {"padrao", padrao},
        {"usuarios", QJsonArray{QJsonObject{{"codigo", 12}, {"usuario", "ana"}, {"nome", "Ana Souza"}},
                                QJsonObject{{"codigo", 5}, {"usuario", "noc"}, {"nome", ""}}}},
        {"conjuntos", conjuntos}};
}

}

class TesteDialogoPermissoes : public QObject {
    Q_OBJECT
    FixturaCadastros fx;
    // A QPointer turns null when the dialog is destroyed, so the delete in cleanup is harmless
    // even if the dialog is already gone.
    QPointer<DialogoPermissoesDispositivo> dlg;

    void abrir()
    {
        // The angle brackets in the device name are there for the escaping check, and 42 is the
        // code expected in the query and in the saved body.
        dlg = new DialogoPermissoesDispositivo(fx.api.get(), 42, QStringLiteral("sw <core>"), Tema::claro());
        dlg->show();
    }
    QComboBox* alvo() const { return dlg->findChild<QComboBox*>(); }
    QList<QCheckBox*> caixas() const { return dlg->findChildren<QCheckBox*>(); }
    QPushButton* salvar() const { return botaoComTexto<QPushButton>(dlg, QStringLiteral("Salvar permissões")); }
    // Labels are found by their position among the dialog's children: 0 is the introduction, 1 the
    // text about the current set, 2 the summary of saved sets, and the last one the status. Adding
    // or reordering labels in the dialog shifts these indexes.
    QLabel* status() const { return dlg->findChildren<QLabel*>().last(); }
    QList<bool> marcadas() const
    {
        // Hidden boxes are left out, so the list's size is also the number of actions on offer.
        // isHidden looks at the box's own state and doesn't depend on its window being on screen.
        QList<bool> m;
        for (QCheckBox* c : caixas())
            if (!c->isHidden())
                m << c->isChecked();
        return m;
    }
    // Meaningful once the POST has arrived; before that the last request on this route is the GET,
    // which carries no such body.
    QJsonObject ultimoCorpo() const { return fx.em(ROTA).last().json(); }

private slots:
    void init() { QVERIFY(fx.preparar()); }
    void cleanup()
    {
        // The dialog was given a raw pointer to the client, so it has to go before the fixture
        // that owns that client is replaced.
        delete dlg;
        fx = FixturaCadastros();
    }

    void alvosComGrupoPrimeiroENomes()
    {
        fx.responder(QStringLiteral("GET"), ROTA, resposta(3, {}));
        abrir();
        // The list is filled when the reply arrives, hence the retry. Three entries are the group
        // plus the two users.
        QTRY_COMPARE(alvo()->count(), 3);
        QCOMPARE(fx.em(ROTA).first().consulta, QStringLiteral("dispositivo=42"));
        QCOMPARE(alvo()->itemText(0), QStringLiteral("Todos os usuários (grupo USUARIOS)"));
        // The group is held as an empty string, while users are held by their code as text.
        QCOMPARE(alvo()->itemData(0).toString(), QString());
        QCOMPARE(alvo()->itemText(1), QStringLiteral("ana — Ana Souza"));
        QCOMPARE(alvo()->itemData(1).toString(), QStringLiteral("12"));
        QCOMPARE(alvo()->itemText(2), QStringLiteral("noc"));
        // O nome vai escapado no texto rico da introdução.
        QVERIFY(dlg->findChild<QLabel*>()->text().contains(QStringLiteral("<b>sw &lt;core&gt;</b>")));
        QCOMPARE(caixas().at(1)->toolTip(), QStringLiteral("faz 2"));
    }

    void caixasPeloConjuntoOuPeloPadrao_data()
    {
        QTest::addColumn<QJsonArray>("conjuntos");
        QTest::addColumn<int>("indiceAlvo");
        QTest::addColumn<QList<bool>>("esperado");
        QTest::addColumn<bool>("semConjunto");
        // The group has a set with a3 alone and user 12 has a set that exists but is empty. User
        // 5, at index 2, has none. So index 0 shows just the third box marked, and indexes 1 and 2
        // both fall back to a1 and a2.
        const QJsonArray salvos{QJsonObject{{"usuario", QJsonValue::Null}, {"permissoes", QJsonArray{"a3"}}},
                                QJsonObject{{"usuario", 12}, {"permissoes", QJsonArray()}}};
        QTest::newRow("grupo com conjunto") << salvos << 0 << QList<bool>{false, false, true} << false;
        QTest::newRow("conjunto vazio vale o padrão") << salvos << 1 << QList<bool>{true, true, false} << true;
        QTest::newRow("sem conjunto vale o padrão") << salvos << 2 << QList<bool>{true, true, false} << true;
    }
    void caixasPeloConjuntoOuPeloPadrao()
    {
        QFETCH(QJsonArray, conjuntos);
        QFETCH(int, indiceAlvo);
        QFETCH(QList<bool>, esperado);
        QFETCH(bool, semConjunto);
        fx.responder(QStringLiteral("GET"), ROTA, resposta(3, conjuntos));
        abrir();
        QTRY_COMPARE(alvo()->count(), 3);
        alvo()->setCurrentIndex(indiceAlvo);
        QCOMPARE(marcadas(), esperado);
        const QString textoConjunto = dlg->findChildren<QLabel*>().at(1)->text();
        QCOMPARE(textoConjunto.startsWith(QStringLiteral("Sem conjunto salvo")), semConjunto);
    }

    void salvarMandaOAlvoEmTextoEAsMarcadas_data()
    {
        QTest::addColumn<int>("indiceAlvo");
        QTest::addColumn<QJsonValue>("usuario");
        QTest::addColumn<bool>("desmarcarTudo");
        QTest::addColumn<QJsonArray>("permissoes");
        // No sets are saved in this test, so the boxes start at the default and a1, a2 are sent if
        // left alone. The user code goes out as the text "12", although the server listed it as a
        // number.
        QTest::newRow("grupo") << 0 << QJsonValue(QString()) << false << QJsonArray{"a1", "a2"};
        QTest::newRow("usuário 12") << 1 << QJsonValue(QStringLiteral("12")) << false << QJsonArray{"a1", "a2"};
        QTest::newRow("nada marcado") << 2 << QJsonValue(QStringLiteral("5")) << true << QJsonArray();
    }
    void salvarMandaOAlvoEmTextoEAsMarcadas()
    {
        QFETCH(int, indiceAlvo);
        QFETCH(QJsonValue, usuario);
        QFETCH(bool, desmarcarTudo);
        QFETCH(QJsonArray, permissoes);
        fx.responder(QStringLiteral("GET"), ROTA, resposta(3, {}));
        fx.responder(QStringLiteral("POST"), ROTA, {{"conjuntos", QJsonArray()}});
        abrir();
        QTRY_VERIFY(salvar()->isEnabled());
        alvo()->setCurrentIndex(indiceAlvo);
        if (desmarcarTudo)
            for (QCheckBox* c : caixas())
                c->setChecked(false);
        salvar()->click();
        // The click returns before the event loop can deliver the reply, so the intermediate
        // status and the disabled button can be checked here without waiting.
        QCOMPARE(status()->text(), QStringLiteral("Salvando…"));
        QVERIFY(!salvar()->isEnabled());
        QTRY_COMPARE(status()->text(), QStringLiteral("Salvo."));
        QCOMPARE(fx.em(ROTA).last().metodo, QStringLiteral("POST"));
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments. Comparing the whole object also catches extra keys.
        QCOMPARE(ultimoCorpo(), (QJsonObject{{"dispositivo", 42}, {"usuario", usuario}, {"permissoes", permissoes}}));
        QVERIFY(salvar()->isEnabled());
    }

    // O que o conjunto salvo tem sem caixa na tela fica enquanto alguma caixa
    // fica marcada; com tudo desmarcado vai o conjunto vazio, e o alvo volta
    // ao padrão do perfil, como o diálogo diz.
    void acoesAlemDaSextaSomemDaTelaMasFicamNoConjunto_data()
    {
        // The saved set is a1, a8 and legado. The screen has six boxes, so a8 has none, and legado
        // is not among the offered actions. Marking a1 and a2 sends a1, a2, a8, legado; swapping
        // a1 for a3 sends a3, a8, legado. a7 has no box either but was not saved, so it must not
        // appear.
        QTest::addColumn<QList<bool>>("marcar");
        QTest::addColumn<QJsonArray>("permissoes");
        QTest::newRow("mais uma marcada") << QList<bool>{true, true, false, false, false, false}
                                          << QJsonArray{"a1", "a2", "a8", "legado"};
        QTest::newRow("a salva desmarcada, outra marcada") << QList<bool>{false, false, true, false, false, false}
                                                           << QJsonArray{"a3", "a8", "legado"};
        QTest::newRow("nada marcado") << QList<bool>{false, false, false, false, false, false} << QJsonArray();
    }
    void acoesAlemDaSextaSomemDaTelaMasFicamNoConjunto()
    {
        QFETCH(QList<bool>, marcar);
        QFETCH(QJsonArray, permissoes);
        const QJsonArray salvos{QJsonObject{{"usuario", QJsonValue::Null},
                                            {"permissoes", QJsonArray{"a1", "a8", "legado"}}}};
        fx.responder(QStringLiteral("GET"), ROTA, resposta(8, salvos));
        fx.responder(QStringLiteral("POST"), ROTA, {{"conjuntos", salvos}});
        abrir();
        QTRY_VERIFY(salvar()->isEnabled());
        QCOMPARE(marcadas().size(), 6);
        // Every box is set explicitly, so the marks loaded from the saved set don't influence the
        // result.
        for (int i = 0; i < marcar.size(); ++i)
            caixas().at(i)->setChecked(marcar.at(i));
        salvar()->click();
        // Waits for the GET plus the POST; reading the body earlier could pick up the GET.
        QTRY_COMPARE(fx.em(ROTA).size(), 2);
        QCOMPARE(ultimoCorpo().value("permissoes").toArray(), permissoes);
    }

    // All six checkboxes exist whatever the reply says; those without an action are hidden rather
    // than removed, which is why indexes 4 and 5 can still be read.
    void quatroAcoesEscondemAsDuasUltimasCaixas()
    {
        fx.responder(QStringLiteral("GET"), ROTA, resposta(4, {}));
        abrir();
        QTRY_COMPARE(alvo()->count(), 3);
        QCOMPARE(marcadas().size(), 4);
        QVERIFY(caixas().at(4)->isHidden() && caixas().at(5)->isHidden());
    }

    void resumoNomeiaConjuntos()
    {
        // Three ways of naming the owner of a set: null is the group, 12 is found in the user list
        // and shown by login, and 99 is not in that list, so its code is shown.
        fx.responder(QStringLiteral("GET"), ROTA,
                     resposta(3, {QJsonObject{{"usuario", QJsonValue::Null}, {"permissoes", QJsonArray{"a1"}}},
                                  QJsonObject{{"usuario", 12}, {"permissoes", QJsonArray{"a1"}}},
                                  QJsonObject{{"usuario", 99}, {"permissoes", QJsonArray{"a1"}}}}));
        abrir();
        QTRY_COMPARE(alvo()->count(), 3);
        QCOMPARE(dlg->findChildren<QLabel*>().at(2)->text(),
                 QStringLiteral("Conjuntos já salvos: grupo USUARIOS, ana, usuário 99."));
    }

    void leituraQueFalhaNaoDeixaSalvar()
    {
        fx.responder(QStringLiteral("GET"), ROTA, {{"mensagem", "sem acesso"}}, 500);
        abrir();
        QTRY_VERIFY(status()->text().contains(QStringLiteral("sem acesso")));
        QVERIFY(!salvar()->isEnabled());
        // click does nothing on a disabled button. The short wait gives any unwanted request time
        // to reach the server before the count.
        salvar()->click();
        QTest::qWait(100);
        QCOMPARE(fx.em(ROTA).size(), 1); // só a leitura
    }

    void gravacaoRecusadaMostraErroEMantemMarcas()
    {
        fx.responder(QStringLiteral("GET"), ROTA, resposta(3, {}));
        fx.responder(QStringLiteral("POST"), ROTA, {{"mensagem", "Permissão desconhecida"}}, 400);
        abrir();
        QTRY_VERIFY(salvar()->isEnabled());
        caixas().at(2)->setChecked(true);
        salvar()->click();
        QTRY_VERIFY(status()->text().contains(QStringLiteral("Permissão desconhecida")));
        QVERIFY(salvar()->isEnabled());
        // The default marks two boxes and the test adds the third. Reloading the default after the
        // refusal would give true, true, false, and the operator's change would be lost.
        QCOMPARE(marcadas(), (QList<bool>{true, true, true}));
    }

    void trocarDeAlvoDepoisDeSalvarLimpaOStatus()
    {
        fx.responder(QStringLiteral("GET"), ROTA, resposta(3, {}));
        // The load brought no sets and this reply brings the group's, so the summary has to change
        // after saving.
        fx.responder(QStringLiteral("POST"), ROTA,
                     {{"conjuntos", QJsonArray{QJsonObject{{"usuario", QJsonValue::Null},
                                                           {"permissoes", QJsonArray{"a1", "a2"}}}}}});
        abrir();
        QTRY_VERIFY(salvar()->isEnabled());
        salvar()->click();
        QTRY_COMPARE(status()->text(), QStringLiteral("Salvo."));
        QCOMPARE(dlg->findChildren<QLabel*>().at(2)->text(), QStringLiteral("Conjuntos já salvos: grupo USUARIOS."));
        alvo()->setCurrentIndex(1);
        // Checked without retry: the old "Salvo." must vanish as part of the target change, or it
        // would seem to refer to the new target.
        QCOMPARE(status()->text(), QString());
    }
};

QTEST_MAIN(TesteDialogoPermissoes)
#include "tst_dialogopermissoesdispositivo.moc"
