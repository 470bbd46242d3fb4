// Aparência da rede: barra de tamanho, corpo gravado, tamanho gravado que só
// muda pela barra, glifos com a miniatura e a prévia desfeita no cancelar.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "dialogos/dialogoaparenciarede.h"
#include "dialogos/fixturaaparencia.h"
#include "nucleo/tema.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// Used both to script the server's reply and to pick out the recorded request, so the two cannot
// drift apart.
const QString SALVAR = QStringLiteral("/app/rede_aparencia_salvar.php");

// Builds the saved node a dialog opens on. Code 4 and the name Matriz are fixed because every
// expected body in corpoGravado_data repeats them.
No rede(int larg = 160, int alt = 100, const QString& glifo = QStringLiteral("GLOBO"))
{
    No n;
    n.chave = QStringLiteral("rede:4");
    n.codigo = 4;
    n.ehRede = true;
    n.nome = QStringLiteral("Matriz");
    n.larg = larg;
    n.alt = alt;
    n.glifo = glifo;
    return n;
}

// Counts pixels whose three channels are all above 200, so near-white edge pixels count too. The
// blue fill (59, 130, 246) does not, as its red and green are too low.
int brancos(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 200 && c.green() > 200 && c.blue() > 200 ? 1 : 0;
        }
    return n;
}

}

// Each test opens the dialog on a node, works its widgets against a scripted server and checks the
// preview signal, the posted body or the thumbnail. The expected sizes share one scale: width =
// 120 + 3.2 × bar and height = 0.625 × width, both rounded, so bar 50 gives 280x175. The slider
// and the name field are looked up by type alone, which returns the first match, so a second one
// in the dialog could change what a test touches.
class TesteDialogoAparenciaRede : public QObject {
    Q_OBJECT
    Ambiente amb;
    Tema tema = Tema::claro();

private slots:
    void init()
    {
        // Qt Test runs this before each test function and each data row, so scripted replies and
        // recorded requests do not carry over.
        QVERIFY(amb.preparar(mapaComCatalogos()));
    }
    void cleanup()
    {
        // The dialogs are locals of the test functions, so they are already destroyed when the API
        // object they were given is replaced here.
        amb = Ambiente();
    }

    void posicaoInicialDaBarra_data()
    {
        QTest::addColumn<int>("larg");
        QTest::addColumn<int>("valor");
        // (160 − 120) / 3.2 = 12.5, which rounds up to 13.
        QTest::newRow("160, o padrão do desenho") << 160 << 13;
        // A width of 0 counts as no saved size and takes the default's position; plain clamping
        // would give 0 instead.
        QTest::newRow("sem tamanho") << 0 << 13;
        QTest::newRow("440") << 440 << 100;
        // (600 − 120) / 3.2 = 150, clamped to 100; the next row works out to −6.25 and is clamped
        // to 0.
        QTest::newRow("600 fica em 100") << 600 << 100;
        QTest::newRow("100 fica em 0") << 100 << 0;
    }
    void posicaoInicialDaBarra()
    {
        QFETCH(int, larg);
        QFETCH(int, valor);
        // A height of 1 is far off the 0.625 ratio, so the expected position can only come from
        // the width.
        DialogoAparenciaRede dlg(amb.api.get(), rede(larg, 1), tema);
        QCOMPARE(dlg.findChild<QSlider*>()->value(), valor);
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("valorBarra"))->text(), QString::number(valor));
    }

    // barra -1: não mexe; cor e glifo: valor do botão clicado, vazio não clica.
    void corpoGravado_data()
    {
        QTest::addColumn<int>("larg");
        QTest::addColumn<int>("alt");
        QTest::addColumn<QString>("glifoInicial");
        QTest::addColumn<int>("barra");
        QTest::addColumn<QString>("cor");
        QTest::addColumn<QString>("glifo");
        QTest::addColumn<QByteArray>("corpo");
        // The body is compared as text, so the keys stand in the alphabetical order in which
        // QJsonObject keeps them.
        QTest::newRow("barra em 50: altura segue a largura")
            << 160 << 100 << "GLOBO" << 50 << "" << ""
            << QByteArray(R"({"alt":175,"codigo":4,"cor":"","glifo":"GLOBO","larg":280,"nome":"Matriz"})");
        QTest::newRow("barra em 0") << 160 << 100 << "GLOBO" << 0 << "" << ""
                                    << QByteArray(R"({"alt":75,"codigo":4,"cor":"","glifo":"GLOBO","larg":120,)"
                                                  R"("nome":"Matriz"})");
        QTest::newRow("só a cor: 160x100 fica 160x100")
            << 160 << 100 << "GLOBO" << -1 << "#7c3aed" << ""
            << QByteArray("{\"alt\":100,\"codigo\":4,\"cor\":\"#7c3aed\",\"glifo\":\"GLOBO\",\"larg\":160,"
                          "\"nome\":\"Matriz\"}");
        // Deriving the size from the bar would turn 300x90 into 299x187. With the bar untouched,
        // the saved pair must go out as it was.
        QTest::newRow("só o glifo: tamanho fora da proporção fica")
            << 300 << 90 << "GLOBO" << -1 << "" << "ANEL"
            << QByteArray(R"({"alt":90,"codigo":4,"cor":"","glifo":"ANEL","larg":300,"nome":"Matriz"})");
        // Sem tamanho gravado não há o que manter: vai o da barra.
        QTest::newRow("sem tamanho: 13 → 162x101")
            << 0 << 0 << "GLOBO" << -1 << "#7c3aed" << ""
            << QByteArray("{\"alt\":101,\"codigo\":4,\"cor\":\"#7c3aed\",\"glifo\":\"GLOBO\",\"larg\":162,"
                          "\"nome\":\"Matriz\"}");
        // One missing side is enough to discard the saved size: (300 − 120) / 3.2 = 56.25 gives
        // 56, then 120 + 179.2 = 299.2 gives 299, and 299 × 0.625 = 186.875 gives 187.
        QTest::newRow("altura 0: a barra pela largura (56 → 299x187)")
            << 300 << 0 << "GLOBO" << -1 << "" << "ANEL"
            << QByteArray(R"({"alt":187,"codigo":4,"cor":"","glifo":"ANEL","larg":299,"nome":"Matriz"})");
        QTest::newRow("sem glifo vai HUB")
            << 160 << 100 << "" << -1 << "" << ""
            << QByteArray(R"({"alt":100,"codigo":4,"cor":"","glifo":"HUB","larg":160,"nome":"Matriz"})");
    }
    // Applies only the changes its row asks for, then requires the last preview and the posted
    // body to agree, so what the user saw is what gets saved.
    void corpoGravado()
    {
        QFETCH(int, larg);
        QFETCH(int, alt);
        QFETCH(QString, glifoInicial);
        QFETCH(int, barra);
        QFETCH(QString, cor);
        QFETCH(QString, glifo);
        QFETCH(QByteArray, corpo);
        amb.srv->roteirizar("POST", SALVAR, ok());
        DialogoAparenciaRede dlg(amb.api.get(), rede(larg, alt, glifoInicial), tema);
        // Attached after construction, so only previews caused by the steps below are recorded.
        QSignalSpy previa(&dlg, &DialogoAparenciaRede::previa);
        QSignalSpy gravou(&dlg, &DialogoAparenciaRede::gravou);
        if (barra >= 0)
            dlg.findChild<QSlider*>()->setValue(barra);
        if (!cor.isEmpty())
            botaoPor<QPushButton>(&dlg, "cor", cor)->click();
        if (!glifo.isEmpty()) {
            botaoPor<QToolButton>(&dlg, "glifo", glifo)->click();
            // The list must hold the clicked glyph alone, so the mark on the initial one has to
            // go.
            QCOMPARE(marcados<QToolButton>(&dlg, "glifo"), QStringList{glifo});
        }
        const QJsonObject esperado = QJsonDocument::fromJson(corpo).object();
        // A row that touches no control may have no preview to check. The colour is not compared
        // here, only in the posted body.
        if (!previa.isEmpty()) {
            const No ultima = previa.last().first().value<No>();
            QCOMPARE(ultima.larg, esperado.value("larg").toInt());
            QCOMPARE(ultima.alt, esperado.value("alt").toInt());
            QCOMPARE(ultima.glifo, esperado.value("glifo").toString());
        }
        botaoComTexto<QPushButton>(&dlg, "Salvar")->click();
        // Read straight after the click, before QTRY_COMPARE processes events and lets the reply
        // be handled.
        QCOMPARE(rotuloErro(&dlg)->text(), QStringLiteral("Salvando…"));
        QTRY_COMPARE(gravou.size(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(compacto(amb.em(SALVAR).first().json()), corpo);
    }

    // Covers both kinds of refusal in one dialog: the local one sends nothing, and the server's
    // one leaves the dialog open to retry.
    void nomeEmBrancoEDepoisFalha()
    {
        amb.srv->roteirizar("POST", SALVAR, recusa("Rede duplicada."));
        DialogoAparenciaRede dlg(amb.api.get(), rede(), tema);
        auto* salvar = botaoComTexto<QPushButton>(&dlg, "Salvar");
        auto* erro = rotuloErro(&dlg);
        dlg.findChild<QLineEdit*>()->setText(QStringLiteral("  "));
        salvar->click();
        QCOMPARE(erro->text(), QStringLiteral("Informe o nome da rede."));
        QVERIFY(!erro->isHidden());
        QVERIFY(erro->styleSheet().contains(tema.erro.name()));
        QVERIFY(salvar->isEnabled()); // a recusa local não desabilita
        // Gives a request sent by mistake time to reach the server before the count is taken.
        QTest::qWait(50);
        QCOMPARE(amb.srv->requisicoes().size(), 0);

        dlg.findChild<QLineEdit*>()->setText(QStringLiteral(" Filial "));
        salvar->click();
        QCOMPARE(erro->text(), QStringLiteral("Salvando…"));
        // The error colour of the earlier refusal must be cleared, or the progress text would look
        // like a failure.
        QCOMPARE(erro->styleSheet(), QString());
        QVERIFY(!salvar->isEnabled());
        QTRY_COMPARE(erro->text(), QStringLiteral("Rede duplicada."));
        QVERIFY(erro->styleSheet().contains(tema.erro.name()));
        QVERIFY(salvar->isEnabled());
        QCOMPARE(amb.em(SALVAR).first().json().value("nome").toString(), QStringLiteral("Filial"));
        // 0 is the value QDialog starts with and also equals Rejected, so this shows only that the
        // dialog was not accepted.
        QCOMPARE(dlg.result(), 0);
    }

    void cancelarDesfazAPrevia()
    {
        No original = rede(200, 90, QStringLiteral("WIFI"));
        original.cor = QColor(QStringLiteral("#0891b2"));
        DialogoAparenciaRede dlg(amb.api.get(), original, tema);
        QSignalSpy previa(&dlg, &DialogoAparenciaRede::previa);
        QCOMPARE(marcados<QPushButton>(&dlg, "cor"), QStringList{"#0891b2"});
        QCOMPARE(marcados<QToolButton>(&dlg, "glifo"), QStringList{"WIFI"});
        dlg.findChild<QLineEdit*>()->setText(QStringLiteral("Outra"));
        dlg.findChild<QSlider*>()->setValue(90);
        botaoComTexto<QPushButton>(&dlg, "Auto")->click();
        botaoPor<QToolButton>(&dlg, "glifo", "MALHA")->click();
        // One preview for each of the four edits above: name, bar, colour and glyph.
        QCOMPARE(previa.size(), 4);
        const No mudado = previa.last().first().value<No>();
        QCOMPARE(mudado.nome, QStringLiteral("Outra"));
        // 120 + 3.2 × 90 = 408, and 408 × 0.625 = 255.
        QCOMPARE(mudado.larg, 408);
        QCOMPARE(mudado.alt, 255);
        // The automatic colour is represented by an invalid QColor, which the body carries as an
        // empty string.
        QVERIFY(!mudado.cor.isValid());
        QCOMPARE(mudado.glifo, QStringLiteral("MALHA"));

        dlg.reject();
        QCOMPARE(previa.size(), 5);
        // Cancelling emits one more preview with the untouched node, so a listener that drew the
        // edits gets back the original, including its 200x90 size.
        QVERIFY(mesmoNo(previa.last().first().value<No>(), original));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void miniatura()
    {
        const QImage nenhum = DialogoAparenciaRede::miniatura(QStringLiteral("NENHUM")).toImage();
        const QImage globo = DialogoAparenciaRede::miniatura(QStringLiteral("GLOBO")).toImage();
        QCOMPARE(nenhum.size(), QSize(64, 40));
        // Hexágono de ponta nos lados: os cantos ficam transparentes.
        QCOMPARE(opacos(nenhum, QRect(0, 0, 6, 6)), 0);
        QCOMPARE(opacos(nenhum, QRect(58, 34, 6, 6)), 0);
        QCOMPARE(nenhum.pixelColor(32, 20), QColor(59, 130, 246));
        // Near the top edge of the middle column, so the fill has to reach the flat side of the
        // hexagon.
        QCOMPARE(nenhum.pixelColor(32, 4), QColor(59, 130, 246));
        QCOMPARE(brancos(nenhum), 0); // sem glifo
        QVERIFY(brancos(globo) > 20);
        QVERIFY(DialogoAparenciaRede::miniatura(QStringLiteral("ANEL")).toImage()
                != DialogoAparenciaRede::miniatura(QStringLiteral("MALHA")).toImage());
    }

    // Without catalogues the dialog must still open, explain the gap and produce a node that can
    // be saved.
    void semGlifosDoServidor()
    {
        // A separate environment, because the one from init already holds the catalogues. Declared
        // before the dialog, it is destroyed after it.
        Ambiente vazio;
        QVERIFY(vazio.preparar());
        DialogoAparenciaRede dlg(vazio.api.get(), rede(160, 100, QString()), tema);
        QCOMPARE(marcados<QToolButton>(&dlg, "glifo"), QStringList());
        QVERIFY(botaoComTexto<QPushButton>(&dlg, "Auto"));
        QCOMPARE(dlg.findChildren<QPushButton*>().size(), 3); // Auto, Cancelar, Salvar
        bool explica = false;
        for (auto* l : dlg.findChildren<QLabel*>())
            explica = explica || l->text() == QStringLiteral("(as imagens de fundo ainda não chegaram do servidor)");
        QVERIFY(explica);
        // The fallback applies even though no glyph button is marked.
        QCOMPARE(dlg.comoFicaria().glifo, QStringLiteral("HUB"));
    }

    void captura_data()
    {
        temasClaroEEscuro();
    }
    void captura()
    {
        // This local name hides the member tema, so the dialog below must be given t.
        QFETCH(QString, tema);
        const Tema t = Tema::porNome(tema);
        FolhaDaAplicacao folha(t);
        No n = rede(160, 100, QStringLiteral("SWITCH"));
        n.cor = QColor(QStringLiteral("#16a34a"));
        DialogoAparenciaRede dlg(amb.api.get(), n, t);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QImage img = capturar(&dlg, QStringLiteral("rede-") + tema);
        QVERIFY(img.width() >= 460);
        // Cada botão de glifo mostra a miniatura inteira.
        for (QToolButton* b : dlg.findChildren<QToolButton*>()) {
            QCOMPARE(b->iconSize(), QSize(64, 40));
            QVERIFY(b->width() >= 64);
        }
        dlg.reject();
    }
};

QTEST_MAIN(TesteDialogoAparenciaRede)
#include "tst_dialogoaparenciarede.moc"
