// A ligação entre duas redes: o que o diálogo oferece, o pedido que manda,
// a falha mostrada dentro dele e a resposta que chega depois do fim.
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "dialogos/ambiente.h"
#include "dialogos/dialogoligarredes.h"
#include "nucleo/tema.h"

// Lets the scripted reply be used as a test data column in falhaFicaNoDialogo. The macro has to
// stand at global scope, outside the namespaces, with the fully qualified name.
Q_DECLARE_METATYPE(zarn::teste::RespostaRoteirizada)

using namespace zarn;
using namespace zarn::teste;

namespace {

const QString SALVAR = QStringLiteral("/app/rede_conexao_salvar.php");

// Links between networks read their types from tipos_enlace_rede. An empty array stands for a
// catalogue that did not arrive.
QJsonObject mapaComTiposDeRede(const QJsonArray& tipos)
{
    return QJsonObject{{"ok", true}, {"mapa", QJsonObject{}}, {"catalogos", QJsonObject{{"tipos_enlace_rede", tipos}}}};
}

const QJsonArray DOIS_TIPOS{QJsonObject{{"rotulo", "Fibra entre POPs"}, {"valor", "FIBRA"}},
                            QJsonObject{{"rotulo", "Rádio"}, {"valor", "RADIO"}}};

// Sets ehRede and a key such as "rede:7". The code is what appears as origem or destino in the
// posted body.
No rede(int codigo, const QString& nome)
{
    No n;
    n.codigo = codigo;
    n.nome = nome;
    n.ehRede = true;
    n.chave = QStringLiteral("rede:%1").arg(codigo);
    return n;
}

// O rótulo de erro é o único rótulo sem nome de objeto que começa escondido.
QLabel* rotuloErro(QDialog* d)
{
    // Returns the first label left after skipping named ones, buddies of a field and the "Tipo"
    // caption. It does not look at the message, so it finds the same label when hidden, showing
    // progress or showing an error.
    for (auto* l : d->findChildren<QLabel*>())
        if (l->objectName().isEmpty() && l->buddy() == nullptr && !l->text().startsWith(QStringLiteral("Tipo")))
            return l;
    return nullptr;
}

QPushButton* ligar(QDialog* d)
{
    return botaoComTexto<QPushButton>(d, QStringLiteral("Ligar"));
}

}

// There is no init here, since each test prepares amb with the catalogue it needs. A click on
// "Ligar" posts the link. Success emits redesLigadas and finishes the dialog as accepted, while
// failure writes to the error label and leaves it open for another try. cleanup then discards the
// server with its recorded requests.
class TesteDialogoLigarRedes : public QObject {
    Q_OBJECT
    Ambiente amb;
    Tema tema = Tema::claro();

private slots:
    void cleanup()
    {
        amb = Ambiente();
    }

    void oferece_data()
    {
        QTest::addColumn<QJsonArray>("catalogo");
        QTest::addColumn<QStringList>("itens");
        QTest::addColumn<bool>("habilitado");
        QTest::newRow("catálogo em ordem") << DOIS_TIPOS << QStringList{"Fibra entre POPs", "Rádio"} << true;
        QTest::newRow("catálogo que não chegou")
            << QJsonArray() << QStringList{"(os tipos de enlace ainda não chegaram)"} << false;
    }
    void oferece()
    {
        QFETCH(QJsonArray, catalogo);
        QFETCH(QStringList, itens);
        QFETCH(bool, habilitado);
        QVERIFY(amb.preparar(mapaComTiposDeRede(catalogo)));
        // The markup in the first name shows whether the title is treated as rich text: it must
        // appear literally.
        DialogoLigarRedes d(amb.api.get(), rede(1, "Centro <b>"), rede(2, "Norte"), tema);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Ligar redes"));
        QCOMPARE(d.objectName(), QStringLiteral("ligarRedes"));
        auto* titulo = d.findChild<QLabel*>(QStringLiteral("suave"));
        QVERIFY(titulo);
        // O nome vem do servidor: texto puro, dois espaços de cada lado da seta.
        QCOMPARE(titulo->text(), QStringLiteral("Centro <b>  →  Norte"));
        QCOMPARE(titulo->textFormat(), Qt::PlainText);
        auto* combo = d.findChild<QComboBox*>();
        QStringList vistos;
        for (int i = 0; i < combo->count(); ++i)
            vistos << combo->itemText(i);
        QCOMPARE(vistos, itens);
        QCOMPARE(combo->isEnabled(), habilitado);
        QVERIFY(rotuloErro(&d)->isHidden());
        QVERIFY(ligar(&d)->isDefault());
        // The button stays enabled even without a catalogue. ligaEAceita then checks that an empty
        // type is posted.
        QVERIFY(ligar(&d)->isEnabled());
    }

    void ligaEAceita_data()
    {
        QTest::addColumn<QJsonArray>("catalogo");
        QTest::addColumn<int>("escolha");
        QTest::addColumn<QByteArray>("corpo");
        QTest::newRow("segundo tipo") << DOIS_TIPOS << 1 << QByteArray(R"({"destino":7,"origem":3,"tipo":"RADIO"})");
        // The placeholder is item 0 of the combo, but its text must not reach the server as a
        // type.
        QTest::newRow("sem catálogo vai tipo vazio")
            << QJsonArray() << 0 << QByteArray(R"({"destino":7,"origem":3,"tipo":""})");
    }
    void ligaEAceita()
    {
        QFETCH(QJsonArray, catalogo);
        QFETCH(int, escolha);
        QFETCH(QByteArray, corpo);
        QVERIFY(amb.preparar(mapaComTiposDeRede(catalogo)));
        amb.srv->roteirizar("POST", SALVAR, ok());
        DialogoLigarRedes d(amb.api.get(), rede(3, "Centro"), rede(7, "Norte"), tema);
        d.show();
        d.findChild<QComboBox*>()->setCurrentIndex(escolha);
        // Both spies must exist before the click, or signals emitted early would be missed.
        QSignalSpy ligadas(&d, &DialogoLigarRedes::redesLigadas);
        QSignalSpy terminou(&d, &QDialog::finished);
        ligar(&d)->click();
        // Read before the event loop runs, so the click itself must disable the button and show
        // the progress text.
        QVERIFY(!ligar(&d)->isEnabled());
        QCOMPARE(rotuloErro(&d)->text(), QStringLiteral("Ligando…"));
        QVERIFY(terminou.wait(5000));
        QCOMPARE(terminou.first().at(0).toInt(), int(QDialog::Accepted));
        QCOMPARE(ligadas.count(), 1);
        const auto pedidos = amb.em(SALVAR);
        // One click gives exactly one POST.
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(pedidos.first().metodo, QStringLiteral("POST"));
        QCOMPARE(compacto(QJsonDocument::fromJson(pedidos.first().corpo).object()), corpo);
    }

    // A falha fica dentro do diálogo, que continua aberto; a segunda
    // tentativa grava.
    void falhaFicaNoDialogo_data()
    {
        QTest::addColumn<RespostaRoteirizada>("resposta");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("recusa do servidor") << recusa("Essas redes já estão ligadas.") << "Essas redes já estão ligadas.";
        // The message inside the body of an HTTP error must reach the user, not just the status.
        QTest::newRow("HTTP 500") << RespostaRoteirizada(500, R"({"mensagem":"banco fora"})") << "banco fora";
        // The status is 200 but the body does not parse. The empty mensagem skips the exact match,
        // so any text other than the progress one will do.
        QTest::newRow("JSON quebrado") << RespostaRoteirizada(200, "{nao") << "";
    }
    void falhaFicaNoDialogo()
    {
        QFETCH(RespostaRoteirizada, resposta);
        QFETCH(QString, mensagem);
        QVERIFY(amb.preparar(mapaComTiposDeRede(DOIS_TIPOS)));
        // The queue gives the failure to the first click and ok() to the second.
        amb.srv->roteirizarFila("POST", SALVAR, {resposta, ok()});
        DialogoLigarRedes d(amb.api.get(), rede(3, "Centro"), rede(7, "Norte"), tema);
        d.show();
        QSignalSpy ligadas(&d, &DialogoLigarRedes::redesLigadas);
        ligar(&d)->click();
        // The button being enabled again is the sign that the failure has been handled. The label
        // is read only after that.
        QTRY_VERIFY_WITH_TIMEOUT(ligar(&d)->isEnabled(), 5000);
        QLabel* erro = rotuloErro(&d);
        QVERIFY(erro->isVisible());
        QVERIFY(erro->text() != QStringLiteral("Ligando…"));
        QVERIFY(!erro->text().isEmpty());
        if (!mensagem.isEmpty())
            QVERIFY2(erro->text().contains(mensagem), qPrintable(erro->text()));
        QVERIFY(d.isVisible());
        QCOMPARE(ligadas.count(), 0);

        // Created after the failed try, so the finished signal it catches can only come from the
        // second one. ligadas covers both tries and must still end at 1.
        QSignalSpy terminou(&d, &QDialog::finished);
        ligar(&d)->click();
        QVERIFY(terminou.wait(5000));
        QCOMPARE(terminou.first().at(0).toInt(), int(QDialog::Accepted));
        QCOMPARE(ligadas.count(), 1);
        QCOMPARE(amb.em(SALVAR).size(), 2);
    }

    void desistirNaoPede_data()
    {
        QTest::addColumn<bool>("peloEsc");
        QTest::newRow("Cancelar") << false;
        QTest::newRow("Esc") << true;
    }
    void desistirNaoPede()
    {
        QFETCH(bool, peloEsc);
        QVERIFY(amb.preparar(mapaComTiposDeRede(DOIS_TIPOS)));
        DialogoLigarRedes d(amb.api.get(), rede(3, "Centro"), rede(7, "Norte"), tema);
        d.show();
        QSignalSpy terminou(&d, &QDialog::finished);
        if (peloEsc)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            botaoComTexto<QPushButton>(&d, QStringLiteral("Cancelar"))->click();
        // Both ways out finish the dialog at once, so the signal is checked without waiting.
        QCOMPARE(terminou.count(), 1);
        QCOMPARE(terminou.first().at(0).toInt(), int(QDialog::Rejected));
        QTest::qWait(50);
        QVERIFY(amb.em(SALVAR).isEmpty());
    }

    // A resposta que chega depois do Esc, ou depois que o diálogo foi
    // destruído, não avisa nem aceita nada.
    void respostaDepoisDoFim_data()
    {
        QTest::addColumn<bool>("destruir");
        QTest::newRow("Esc durante o pedido") << false;
        QTest::newRow("diálogo destruído") << true;
    }
    void respostaDepoisDoFim()
    {
        QFETCH(bool, destruir);
        QVERIFY(amb.preparar(mapaComTiposDeRede(DOIS_TIPOS)));
        // The 200 ms delay leaves time to close or destroy the dialog before the reply arrives.
        amb.srv->roteirizar("POST", SALVAR, ok().comAtraso(200));
        // The dialog has no parent, so the test must delete it. The QPointer becomes null once it
        // is destroyed.
        QPointer<DialogoLigarRedes> d = new DialogoLigarRedes(amb.api.get(), rede(3, "Centro"), rede(7, "Norte"), tema);
        d->show();
        QSignalSpy ligadas(d.data(), &DialogoLigarRedes::redesLigadas);
        QSignalSpy terminou(d.data(), &QDialog::finished);
        ligar(d)->click();
        // Waits until the server has recorded the request, so that the end of the dialog falls
        // between the request and its reply.
        QTRY_COMPARE(amb.em(SALVAR).size(), 1);
        if (destruir)
            delete d;
        else
            QTest::keyClick(d, Qt::Key_Escape);
        // Tempo de sobra para a resposta atrasada chegar e ser tratada.
        QTest::qWait(1000);
        // The spy outlives the dialog and keeps its count, so it can still be read after the
        // delete.
        QCOMPARE(ligadas.count(), 0);
        if (!destruir) {
            // A single finished signal, with Rejected, shows that the late success did not close
            // the dialog a second time as accepted.
            QCOMPARE(terminou.count(), 1);
            QCOMPARE(terminou.first().at(0).toInt(), int(QDialog::Rejected));
            delete d;
        }
    }
};

QTEST_MAIN(TesteDialogoLigarRedes)
#include "tst_dialogoligarredes.moc"
