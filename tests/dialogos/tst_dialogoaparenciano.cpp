// Aparência de dispositivo e objeto: tamanhos pela escala, corpos gravados
// (tamanho do dispositivo em texto, do objeto em número), tamanho gravado que
// só muda quando o operador mexe na barra, prévia desfeita no cancelar e os ícones.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "dialogos/dialogoaparenciano.h"
#include "dialogos/fixturaaparencia.h"
#include "nucleo/tema.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// Objects and devices are saved through different routes, and their bodies differ in fields and in
// the type of the size.
const QString OBJETO = QStringLiteral("/objeto_salvar.php");
const QString DISPOSITIVO = QStringLiteral("/dispositivo_aparencia_salvar.php");

// A size of 0 means that none was saved, in which case the dialog falls back on the bar. With no
// colour set, the body carries "cor":"".
No dispositivo(int larg = 0, int alt = 0)
{
    No n;
    n.chave = QStringLiteral("d7");
    n.codigo = 7;
    n.nome = QStringLiteral("sw-core");
    n.tipo = QStringLiteral("SWITCH");
    n.larg = larg;
    n.alt = alt;
    n.imagem_pos = QStringLiteral("ACIMA");
    return n;
}

// An empty shape is treated as a rectangle by the dialog, so these objects save
// "forma":"RETANGULO" unless a test says otherwise.
No objeto(int larg = 0, int alt = 0, const QString& forma = QString())
{
    No n;
    n.chave = QStringLiteral("o3");
    n.codigo = 3;
    n.ehObjeto = true;
    n.nome = QStringLiteral("Rack 1");
    n.forma = forma;
    n.larg = larg;
    n.alt = alt;
    n.imagem_pos = QStringLiteral("ACIMA");
    return n;
}

// As barras se distinguem pela faixa: tamanho 0..100, imagem 20..200.
QSlider* barraPorMaximo(QDialog* d, int maximo)
{
    for (auto* b : d->findChildren<QSlider*>())
        if (b->maximum() == maximo)
            return b;
    return nullptr;
}

QSlider* barraTamanho(QDialog* d)
{
    return barraPorMaximo(d, 100);
}

QSlider* barraEscala(QDialog* d)
{
    return barraPorMaximo(d, 200);
}

// Recognised by the value behind an item rather than its label, so a reworded label does not break
// the lookup.
QComboBox* comboForma(QDialog* d)
{
    for (auto* c : d->findChildren<QComboBox*>())
        if (c->findData(QStringLiteral("RETANGULO")) >= 0)
            return c;
    return nullptr;
}

}

// Covers the dialog for both kinds of node, which share the size bar and the icons but differ in
// name, shape, automatic colour and saved body. The dialog reports changes through previa and a
// successful save through gravou; most tests listen to one or both and compare them with what
// reached the server.
class TesteDialogoAparenciaNo : public QObject {
    Q_OBJECT
    Ambiente amb;
    Tema tema = Tema::claro();

private slots:
    void init()
    {
        // No second login here: these tests use the session as preparar leaves it, and those that
        // expect no requests count from that point.
        QVERIFY(amb.preparar(mapaComCatalogos()));
    }
    void cleanup()
    {
        amb = Ambiente();
    }

    void dimensoesDaEscala_data()
    {
        // The expected widths fit a straight line over the scale: a card goes from 110 to 430, so
        // 50 gives 110 + 3.2 x 50 = 270, and the other shapes go from 24 to 600, so 50 gives 24 +
        // 5.76 x 50 = 312. Heights follow the width: 0.36 of it for a card (97.2 becomes 97), 0.64
        // for a rectangle (199.68 becomes 200), the same for circle and square.
        QTest::addColumn<QString>("forma");
        QTest::addColumn<int>("escala");
        QTest::addColumn<QSize>("tamanho");
        QTest::newRow("cartão 0") << "CARTAO" << 0 << QSize(110, 40);
        QTest::newRow("cartão 50") << "CARTAO" << 50 << QSize(270, 97);
        QTest::newRow("cartão 100") << "CARTAO" << 100 << QSize(430, 155);
        QTest::newRow("círculo 50") << "CIRCULO" << 50 << QSize(312, 312);
        QTest::newRow("quadrado 100") << "QUADRADO" << 100 << QSize(600, 600);
        // At 0.64 of 24 the height would be about 15, so the floor of 24 applies and the smallest
        // rectangle comes out square.
        QTest::newRow("retângulo 0: piso da altura") << "RETANGULO" << 0 << QSize(24, 24);
        QTest::newRow("retângulo 100") << "RETANGULO" << 100 << QSize(600, 384);
        QTest::newRow("forma vazia é retângulo") << "" << 50 << QSize(312, 200);
        // Shape names are matched by exact case; an unknown one gets the rectangle's proportions
        // instead of failing.
        QTest::newRow("caixa diferente não é círculo") << "circulo" << 50 << QSize(312, 200);
        // Scales outside 0 to 100 are brought to the nearest end before the size is worked out.
        QTest::newRow("-5 conta como 0") << "CARTAO" << -5 << QSize(110, 40);
        QTest::newRow("150 conta como 100") << "CIRCULO" << 150 << QSize(600, 600);
    }
    void dimensoesDaEscala()
    {
        QFETCH(QString, forma);
        QFETCH(int, escala);
        QFETCH(QSize, tamanho);
        QCOMPARE(DialogoAparenciaNo::dimensoesDaEscala(forma, escala), tamanho);
    }

    void posicaoInicialDaBarra_data()
    {
        QTest::addColumn<bool>("ehObjeto");
        QTest::addColumn<int>("larg");
        QTest::addColumn<QString>("forma");
        QTest::addColumn<int>("valor");
        // The 12.5 fits a width of 150 on the device's scale: (150 - 110) / 3.2. The half rounds
        // up, and it is this rounding that makes a size read back from the bar differ slightly
        // from 150.
        QTest::newRow("dispositivo sem tamanho: 12.5 vai a 13") << false << 0 << "" << 13;
        QTest::newRow("objeto sem tamanho nem forma") << true << 0 << "" << 18;
        // The inverse of the size table: (270 - 110) / 3.2 = 50.
        QTest::newRow("objeto cartão") << true << 270 << "CARTAO" << 50;
        // A width of 60 lies below the smallest card and 900 above the largest, so the bar stops
        // at its ends instead of taking a value out of range.
        QTest::newRow("dispositivo pequeno demais") << false << 60 << "" << 0;
        QTest::newRow("dispositivo grande demais") << false << 900 << "" << 100;
    }
    void posicaoInicialDaBarra()
    {
        QFETCH(bool, ehObjeto);
        QFETCH(int, larg);
        QFETCH(QString, forma);
        QFETCH(int, valor);
        // The height is 10 in each row, out of proportion on purpose: the bar's position has to
        // come from the width and the shape alone.
        DialogoAparenciaNo dlg(amb.api.get(), ehObjeto ? objeto(larg, 10, forma) : dispositivo(larg, 10), tema);
        QCOMPARE(barraTamanho(&dlg)->value(), valor);
        QStringList valores;
        for (auto* l : dlg.findChildren<QLabel*>(QStringLiteral("valorBarra")))
            valores.append(l->text());
        // Two labels share this name, one per bar. The test looks for the value among them instead
        // of relying on their order.
        QCOMPARE(valores.size(), 2);
        QVERIFY2(valores.contains(QString::number(valor)), qPrintable(valores.join(' ')));
    }

    // barra: -1 não mexe; forma: -1 não troca; cor: índice do botão clicado ou -1.
    void corpoGravado_data()
    {
        // One row per way of reaching a size: moved bar, kept size, missing size, changed shape.
        // The bodies are compared byte by byte, so "97" and 97 are different results.
        QTest::addColumn<bool>("ehObjeto");
        QTest::addColumn<int>("larg");
        QTest::addColumn<int>("alt");
        QTest::addColumn<int>("barra");
        QTest::addColumn<int>("forma");
        QTest::addColumn<int>("cor");
        QTest::addColumn<QByteArray>("corpo");
        // A device uses the card's scale, so 50 gives 270 x 97, sent as text.
        QTest::newRow("dispositivo com a barra: tamanho em texto")
            << false << 0 << 0 << 50 << -1 << -1
            << QByteArray(R"({"alt":"97","codigo":7,"cor":"","imagem":"","imagem_escala":100,"imagem_pos":"ACIMA",)"
                          R"("larg":"270","so_imagem":"0"})");
        // The same position on an object without a shape gives the rectangle's 312 x 200, sent as
        // numbers. Having no colour of its own, it takes the first of the palette.
        QTest::newRow("objeto com a barra: tamanho em número")
            << true << 0 << 0 << 50 << -1 << -1
            << QByteArray(R"({"alt":200,"codigo":3,"cor":"#1d4ed8","exibir_nome":true,"forma":"RETANGULO",)"
                          R"("imagem":"","imagem_escala":100,"imagem_pos":"ACIMA","larg":312,"nome":"Rack 1",)"
                          R"("so_imagem":"0"})");
        // The saved width puts the bar at 12.5, shown as 13, and 13 would give 152 x 55. Saving a
        // colour change must not let that rounding alter a size nobody touched. Button 2 is the
        // green because a device has "Auto" at 0.
        QTest::newRow("dispositivo só a cor: 150x54 fica 150x54")
            << false << 150 << 54 << -1 << -1 << 2
            << QByteArray(R"({"alt":"54","codigo":7,"cor":"#16a34a","imagem":"","imagem_escala":100,)"
                          R"("imagem_pos":"ACIMA","larg":"150","so_imagem":"0"})");
        // 90 is not the height the scale would give for 150. It survives because the saved pair is
        // kept as it is, not recalculated from the width.
        QTest::newRow("dispositivo só a cor: altura própria fica")
            << false << 150 << 90 << -1 << -1 << 3
            << QByteArray(R"({"alt":"90","codigo":7,"cor":"#dc2626","imagem":"","imagem_escala":100,)"
                          R"("imagem_pos":"ACIMA","larg":"150","so_imagem":"0"})");
        // Sem tamanho gravado não há o que manter: vai o da barra (13 → 152x55).
        QTest::newRow("dispositivo sem tamanho próprio ganha o da barra")
            << false << 0 << 0 << -1 << -1 << 0
            << QByteArray(R"({"alt":"55","codigo":7,"cor":"","imagem":"","imagem_escala":100,"imagem_pos":"ACIMA",)"
                          R"("larg":"152","so_imagem":"0"})");
        // Half a size does not count: with height 0 the saved 150 is dropped as well and both
        // values come from the bar.
        QTest::newRow("dispositivo com altura 0 ganha o da barra")
            << false << 150 << 0 << -1 << -1 << 0
            << QByteArray(R"({"alt":"55","codigo":7,"cor":"","imagem":"","imagem_escala":100,"imagem_pos":"ACIMA",)"
                          R"("larg":"152","so_imagem":"0"})");
        // Position 18 gives 24 + 5.76 x 18 = 127.68, so 128 wide, and 0.64 of 128 gives 82. No
        // preview is needed for the size to be filled in on saving.
        QTest::newRow("objeto em larg 0 salvo sem mexer: 18 → 128x82 em número")
            << true << 0 << 0 << -1 << -1 << -1
            << QByteArray(R"({"alt":82,"codigo":3,"cor":"#1d4ed8","exibir_nome":true,"forma":"RETANGULO",)"
                          R"("imagem":"","imagem_escala":100,"imagem_pos":"ACIMA","larg":128,"nome":"Rack 1",)"
                          R"("so_imagem":"0"})");
        // An object has no "Auto" button, so the green is at index 1 here and not at 2 as in the
        // device rows. The 200 x 50 is kept.
        QTest::newRow("objeto só a cor: 200x50 fica")
            << true << 200 << 50 << -1 << -1 << 1
            << QByteArray(R"({"alt":50,"codigo":3,"cor":"#16a34a","exibir_nome":true,"forma":"RETANGULO",)"
                          R"("imagem":"","imagem_escala":100,"imagem_pos":"ACIMA","larg":200,"nome":"Rack 1",)"
                          R"("so_imagem":"0"})");
        // Changing the shape gives up the saved 130 x 80. The bar stays at 18, and on a circle
        // that makes both sides 128.
        QTest::newRow("objeto trocou a forma: tamanho da forma nova")
            << true << 130 << 80 << -1 << 2 << -1
            << QByteArray(R"({"alt":128,"codigo":3,"cor":"#1d4ed8","exibir_nome":true,"forma":"CIRCULO",)"
                          R"("imagem":"","imagem_escala":100,"imagem_pos":"ACIMA","larg":128,"nome":"Rack 1",)"
                          R"("so_imagem":"0"})");
    }
    void corpoGravado()
    {
        QFETCH(bool, ehObjeto);
        QFETCH(int, larg);
        QFETCH(int, alt);
        QFETCH(int, barra);
        QFETCH(int, forma);
        QFETCH(int, cor);
        QFETCH(QByteArray, corpo);
        const QString rota = ehObjeto ? OBJETO : DISPOSITIVO;
        amb.srv->roteirizar("POST", rota, ok());
        DialogoAparenciaNo dlg(amb.api.get(), ehObjeto ? objeto(larg, alt) : dispositivo(larg, alt), tema);
        // The spies are created before the changes, so the previews these cause are recorded.
        QSignalSpy previa(&dlg, &DialogoAparenciaNo::previa);
        QSignalSpy gravou(&dlg, &DialogoAparenciaNo::gravou);
        if (barra >= 0)
            barraTamanho(&dlg)->setValue(barra);
        if (forma >= 0)
            comboForma(&dlg)->setCurrentIndex(forma);
        // The colour buttons come first among the dialog's push buttons, so the index counts from
        // the start of the palette row. Adding a button ahead of them would shift the rows'
        // numbers.
        if (cor >= 0)
            dlg.findChildren<QPushButton*>().at(cor)->click();
        const QJsonObject esperado = QJsonDocument::fromJson(corpo).object();
        // A prévia mostra o mesmo tamanho que vai ser gravado.
        if (!previa.isEmpty()) {
            // Going through QVariant reads the size both as text, for a device, and as a number,
            // for an object.
            const No ultima = previa.last().first().value<No>();
            QCOMPARE(ultima.larg, esperado.value("larg").toVariant().toInt());
            QCOMPARE(ultima.alt, esperado.value("alt").toVariant().toInt());
        }
        botaoComTexto<QPushButton>(&dlg, "Salvar")->click();
        QTRY_COMPARE(gravou.size(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // A single click must send a single request.
        QCOMPARE(amb.em(rota).size(), 1);
        QCOMPARE(compacto(amb.em(rota).first().json()), corpo);
    }

    void nomeDoObjeto()
    {
        amb.srv->roteirizar("POST", OBJETO, ok());
        DialogoAparenciaNo dlg(amb.api.get(), objeto(), tema);
        QSignalSpy previa(&dlg, &DialogoAparenciaNo::previa);
        QSignalSpy gravou(&dlg, &DialogoAparenciaNo::gravou);
        auto* nome = dlg.findChild<QLineEdit*>();
        auto* salvar = botaoComTexto<QPushButton>(&dlg, "Salvar");

        // Blanks alone count as an empty name; the check runs on the trimmed text.
        nome->setText(QStringLiteral("   "));
        salvar->click();
        QCOMPARE(rotuloErro(&dlg)->text(), QStringLiteral("Informe o nome do objeto."));
        QVERIFY(!rotuloErro(&dlg)->isHidden());
        QVERIFY(rotuloErro(&dlg)->styleSheet().contains(tema.erro.name()));
        QVERIFY(salvar->isEnabled());
        // Lets the event loop run for a moment, so that a request sent by mistake would reach the
        // server before the count is checked.
        QTest::qWait(50);
        QCOMPARE(amb.srv->requisicoes().size(), 0);

        nome->setText(QStringLiteral("  Poste 12 "));
        // The preview follows the field as typed, blanks included; trimming happens just for the
        // body that is saved.
        QCOMPARE(previa.last().first().value<No>().nome, QStringLiteral("  Poste 12 "));
        salvar->click();
        // The old error disappears as soon as the new attempt starts, without waiting for the
        // answer.
        QVERIFY(rotuloErro(&dlg)->isHidden());
        QTRY_COMPARE(gravou.size(), 1);
        QCOMPARE(amb.em(OBJETO).first().json().value("nome").toString(), QStringLiteral("Poste 12"));
    }

    void falhaEDepoisSucesso()
    {
        // Refusal first, success second: the same open dialog must recover and save.
        amb.srv->roteirizarFila("POST", DISPOSITIVO, {recusa("Sem permissão neste dispositivo."), ok()});
        DialogoAparenciaNo dlg(amb.api.get(), dispositivo(), tema);
        QSignalSpy gravou(&dlg, &DialogoAparenciaNo::gravou);
        auto* salvar = botaoComTexto<QPushButton>(&dlg, "Salvar");
        salvar->click();
        // Locked right after the click, before the answer, so the save cannot be sent twice.
        QVERIFY(!salvar->isEnabled());
        QTRY_COMPARE(rotuloErro(&dlg)->text(), QStringLiteral("Sem permissão neste dispositivo."));
        QVERIFY(!rotuloErro(&dlg)->isHidden());
        QVERIFY(salvar->isEnabled());
        QCOMPARE(gravou.size(), 0);
        // 0 is the value a dialog starts with, which shows that the refusal did not accept it.
        QCOMPARE(dlg.result(), 0);

        salvar->click();
        QTRY_COMPARE(gravou.size(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void cancelarDesfazAPrevia()
    {
        // The original's values are far from the defaults, so a cancel that merely reset the
        // fields would not pass the final comparison.
        No original = objeto(200, 50, QStringLiteral("QUADRADO"));
        original.cor = QColor(QStringLiteral("#123456"));
        original.imagem = QStringLiteral("rack.svg");
        original.so_imagem = true;
        DialogoAparenciaNo dlg(amb.api.get(), original, tema);
        QSignalSpy previa(&dlg, &DialogoAparenciaNo::previa);
        QCOMPARE(previa.size(), 0); // montar não emite

        dlg.findChild<QLineEdit*>()->setText(QStringLiteral("Outro"));
        barraTamanho(&dlg)->setValue(80);
        botaoPor<QPushButton>(&dlg, "cor", "#dc2626")->click();
        botaoPor<QToolButton>(&dlg, "img", "torre.svg")->click();
        barraEscala(&dlg)->setValue(150);
        botaoComTexto<QCheckBox>(&dlg, " Exibir nome no mapa")->setChecked(false);
        // A minimum and not an exact number: there are six changes, and what counts is that none
        // of them goes without a preview.
        QVERIFY(previa.size() >= 6);
        const No mudado = previa.last().first().value<No>();
        QCOMPARE(mudado.nome, QStringLiteral("Outro"));
        // On a square, 80 gives 24 + 5.76 x 80 = 484.8, rounded to 485. Moving the bar replaces
        // the saved 200 x 50.
        QCOMPARE(mudado.larg, 485);
        QCOMPARE(mudado.cor, QColor(QStringLiteral("#dc2626")));
        QCOMPARE(mudado.imagem, QStringLiteral("torre.svg"));
        QCOMPARE(mudado.imagem_escala, 150);
        QVERIFY(!mudado.exibir_nome);

        const int antes = previa.size();
        dlg.reject();
        // Cancelling sends exactly one more preview, carrying the whole original node, so whoever
        // draws the map needs no undo of its own.
        QCOMPARE(previa.size(), antes + 1);
        QVERIFY(mesmoNo(previa.last().first().value<No>(), original));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(amb.srv->requisicoes().size(), 0);
    }

    void corForaDaPaletaFica()
    {
        amb.srv->roteirizar("POST", OBJETO, ok());
        No n = objeto(130, 80, QStringLiteral("RETANGULO"));
        n.cor = QColor(QStringLiteral("#ABCDEF"));
        DialogoAparenciaNo dlg(amb.api.get(), n, tema);
        // No button is marked for a colour outside the palette, unlike in the link dialog, which
        // adds one. The colour must still survive in the node and in the saved body.
        QCOMPARE(marcados<QPushButton>(&dlg, "cor"), QStringList());
        QCOMPARE(dlg.comoFicaria().cor, QColor(QStringLiteral("#abcdef")));
        QSignalSpy gravou(&dlg, &DialogoAparenciaNo::gravou);
        botaoComTexto<QPushButton>(&dlg, "Salvar")->click();
        QTRY_COMPARE(gravou.size(), 1);
        QCOMPARE(amb.em(OBJETO).first().json().value("cor").toString(), QStringLiteral("#abcdef"));
    }

    void corAutomaticaDoDispositivo()
    {
        No n = dispositivo();
        n.cor = QColor(QStringLiteral("#16a34a"));
        DialogoAparenciaNo dlg(amb.api.get(), n, tema);
        // Just the green is marked; clicking "Auto" has to move the mark, not add a second one.
        QCOMPARE(marcados<QPushButton>(&dlg, "cor"), QStringList{"#16a34a"});
        auto* autoBotao = botaoComTexto<QPushButton>(&dlg, "Auto");
        QVERIFY(autoBotao);
        QCOMPARE(autoBotao->toolTip(), QStringLiteral("Cor automática pelo status"));
        autoBotao->click();
        QCOMPARE(marcados<QPushButton>(&dlg, "cor"), QStringList{""});
        // Automatic is represented by an invalid QColor, so that the status can decide the colour.
        QVERIFY(!dlg.comoFicaria().cor.isValid());
        // Objeto não tem "Auto": sem cor própria, fica a primeira da paleta.
        DialogoAparenciaNo dlgObjeto(amb.api.get(), objeto(), tema);
        QVERIFY(!botaoComTexto<QPushButton>(&dlgObjeto, "Auto"));
        QCOMPARE(marcados<QPushButton>(&dlgObjeto, "cor"), QStringList{"#1d4ed8"});
    }

    void nenhumaImagemDesligaSoImagem()
    {
        amb.srv->roteirizar("POST", DISPOSITIVO, ok());
        // Starts with an image and the "image only" option on, the one combination in which
        // removing the image has something to switch off.
        No n = dispositivo();
        n.imagem = QStringLiteral("switch.svg");
        n.so_imagem = true;
        DialogoAparenciaNo dlg(amb.api.get(), n, tema);
        auto* so = botaoComTexto<QCheckBox>(&dlg, " Mostrar apenas a imagem");
        QVERIFY(so->isChecked());
        QVERIFY(so->isEnabled());
        QCOMPARE(so->text(), QStringLiteral(" Mostrar apenas a imagem"));
        QCOMPARE(marcados<QToolButton>(&dlg, "img"), QStringList{"switch.svg"});

        // Without an image, "image only" would leave nothing to draw, so the box is cleared,
        // disabled and given a text that says what to do.
        botaoComTexto<QToolButton>(&dlg, "Nenhuma")->click();
        QVERIFY(!so->isChecked());
        QVERIFY(!so->isEnabled());
        QCOMPARE(so->text(), QStringLiteral(" Mostrar apenas a imagem (escolha um ícone acima)"));
        // "Nenhuma" carries an empty property, so the expected list has one empty string, which is
        // not the same as an empty list.
        QCOMPARE(marcados<QToolButton>(&dlg, "img"), QStringList{""});
        QSignalSpy gravou(&dlg, &DialogoAparenciaNo::gravou);
        botaoComTexto<QPushButton>(&dlg, "Salvar")->click();
        QTRY_COMPARE(gravou.size(), 1);
        const QJsonObject corpo = amb.em(DISPOSITIVO).first().json();
        // The option goes as the text "0". Had it been sent as a number or a boolean, toString()
        // would return an empty string and fail here.
        QCOMPARE(corpo.value("so_imagem").toString(), QStringLiteral("0"));
        QCOMPARE(corpo.value("imagem").toString(), QString());
    }

    void legendaDosIcones_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("legenda");
        // The full label ends in "principal", which would need a fourth line; it is dropped and
        // the ellipsis goes on the last word kept.
        QTest::newRow("três linhas e reticências") << "roteador.svg" << "Roteador de\nborda do\ncliente…";
        QTest::newRow("duas palavras numa linha") << "telefone-ip.svg" << "Telefone IP";
        // Breaks happen between words, and a label that fits in two lines gets no ellipsis.
        QTest::newRow("quebra sem cortar") << "conversor-midia.svg" << "Conversor de\nmídia";
    }
    void legendaDosIcones()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, legenda);
        DialogoAparenciaNo dlg(amb.api.get(), dispositivo(), tema);
        auto* b = botaoPor<QToolButton>(&dlg, "img", arquivo);
        QVERIFY(b);
        QCOMPARE(b->text(), legenda);
    }

    // Os 35 ícones aparecem, cada um desenhado de verdade a 40 x 40.
    void seletorDeIcones_data()
    {
        temasClaroEEscuro();
    }
    void seletorDeIcones()
    {
        QFETCH(QString, tema);
        const Tema t = Tema::porNome(tema);
        // Created before the dialog so that its sizes are computed under the application's sheet,
        // and removed only after the dialog is gone.
        FolhaDaAplicacao folha(t);
        No n = objeto(130, 80, QStringLiteral("RETANGULO"));
        n.imagem = QStringLiteral("roteador.svg");
        DialogoAparenciaNo dlg(amb.api.get(), n, t);
        dlg.resize(560, 620);
        dlg.show();
        // Sizes are final only after the window has been laid out and exposed, and the checks
        // below depend on them.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        capturar(&dlg, QStringLiteral("no-aparencia-") + tema);

        // Filtered by property because Qt creates tool buttons of its own, such as the scroll
        // arrows of a tab bar.
        QList<QToolButton*> icones;
        for (QToolButton* b : dlg.findChildren<QToolButton*>())
            if (b->property("img").isValid())
                icones.append(b);
        QCOMPARE(icones.size(), 36); // "Nenhuma" e os 35
        // Legendas de três linhas cabem inteiras: o botão tem ao menos a altura que
        // o estilo pede para ícone e texto; todos com a mesma, 84 de largura.
        const int altura = icones.first()->height();
        QVERIFY(altura >= 84);
        int tresLinhas = 0;
        for (QToolButton* b : icones) {
            QCOMPARE(b->size(), QSize(84, altura));
            QVERIFY2(b->height() >= b->sizeHint().height(), qPrintable(b->text()));
            // Two line breaks make three lines, the longest caption allowed.
            if (b->text().count(QLatin1Char('\n')) == 2)
                ++tresLinhas;
            // "Nenhuma" has no icon file, so the drawing checks do not apply to it.
            if (b->property("img").toString().isEmpty())
                continue;
            QCOMPARE(b->iconSize(), QSize(40, 40));
            const QImage img = b->icon().pixmap(QSize(40, 40)).toImage();
            // An SVG that failed to load would leave a transparent or null image and count 0.
            // Asking for more than 100 of the 1600 pixels in a 40 x 40 image also rejects a mere
            // trace.
            QVERIFY2(opacos(img, img.rect()) > 100, qPrintable(b->property("img").toString()));
        }
        // Makes sure the height check above really met a three-line caption; without one it would
        // prove nothing about long labels.
        QVERIFY(tresLinhas > 0);
        auto* abas = dlg.findChild<QTabWidget*>();
        // The icons are on the second tab; the short wait lets it be laid out and painted before
        // the capture.
        abas->setCurrentIndex(1);
        QTest::qWait(20);
        capturar(&dlg, QStringLiteral("no-imagens-") + tema);
        // A grade inteira, sem a rolagem, para ver os 35 de uma vez.
        capturar(icones.first()->parentWidget(), QStringLiteral("no-icones-") + tema);
        dlg.reject();
    }
};

// Supplies the QApplication needed by the widgets. The .moc include that follows brings in the
// meta-object code of the class defined above.
QTEST_MAIN(TesteDialogoAparenciaNo)
#include "tst_dialogoaparenciano.moc"
