// A página de WhatsApp e o pareamento: a linha do canal, as tabelas de canais
// e contatos (capacidades, curinga, cores), o "pode" da resposta que manda na
// página, os formulários de canal e contato (token em branco fica fora) e as
// respostas do pareamento com a imagem do QR.
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "comunicacao/apoiocomunicacao.h"
#include "comunicacao/dialogopareamento.h"
#include "comunicacao/paginawhatsapp.h"
#include "comunicacao/apoiocomunicacaoteste.h"
#include "nucleo/avisodecarga.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// Drives the WhatsApp page and its pairing dialog, then compares widget texts, colours and enabled
// states and the JSON bodies that get posted. Page cases follow one path: preparar() receives the
// profile's rights, a reply is scripted for an address, the page method runs, and the case waits
// before it reads widgets or recorded requests. A reply has to be scripted before the call that
// asks for it. Dialog cases about texts, images and layout skip the network and hand JSON straight
// to aplicarResposta(). The fixtures below are shared constants, and no state passes from one case
// to the next.
const QString WHATSAPP = QStringLiteral("/app/whatsapp.php");
// These are the rights held by the profile, while PODE_TUDO below is what the server's reply
// grants. The two are kept apart because the page obeys the profile before a reply and the reply's
// "pode" after it.
const QStringList TODAS{"whatsapp/ver", "whatsapp/editar", "whatsapp/criar", "whatsapp/excluir"};
const QJsonObject PODE_TUDO{{"criar", true}, {"editar", true}, {"excluir", true}};

// One flag fills the four capabilities and "ativo" together, so a contact is either fully enabled
// or fully off. The description carries markup on purpose, to show that cells don't interpret it.
QJsonObject contato(int codigo, const QString& numero, bool curinga, bool caps)
{
    return {{"codigo", codigo}, {"numero", numero}, {"curinga", curinga}, {"descricao", "<i>d</i>"},
            {"cap_conversar", caps}, {"cap_status", caps}, {"cap_metricas", caps}, {"cap_alertas", caps},
            {"ativo", caps}, {"personalidade", "calmo"}};
}

// The rows differ so that each shows one rule. Channel 3 has a lower-case state and an empty
// number, while channel 4 has the upper-case state and lacks number and endpoint. Contact 1 is the
// wildcard, contact 2 has everything on and contact 3 has everything off.
QJsonObject respostaPadrao()
{
    return {{"canal", QJsonObject{{"descricao", "NOC"}, {"numero", ""}, {"estado", "CONECTADO"}}},
            {"canais", QJsonArray{QJsonObject{{"codigo", 3}, {"descricao", "NOC"}, {"endpoint", "http://g"},
                                              {"numero", ""}, {"estado", "conectado"}, {"ativo", true}},
                                  QJsonObject{{"codigo", 4}, {"descricao", "Reserva"}, {"estado", "CONECTADO"}}}},
            {"contatos", QJsonArray{contato(1, "*", true, true), contato(2, "5527", true, true),
                                    contato(3, "5528", false, false)}},
            {"pode", PODE_TUDO}};
}

// Returns bare base64 without the "data:image/png;base64," prefix; callers add it when they want a
// data URI, and one pairing row leaves it out deliberately.
QString pngBase64(int largura, int altura)
{
    QImage img(largura, altura, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so without the fill the encoded picture would vary
    // between runs.
    img.fill(Qt::black);
    QByteArray bytes;
    // The buffer writes into bytes without owning it, so bytes has to be declared first and
    // outlive buf.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Um xadrez de pixels: cada pixel um módulo, mais módulos que o quadro tem.
QString xadrezBase64(int lado)
{
    // Neighbouring pixels always differ, so no run of one colour is longer than 1 px. With lado =
    // 400 that gives 400 modules per side, too many for even one pixel each inside the dialog's
    // frame.
    QImage img(lado, lado, QImage::Format_RGB32);
    for (int y = 0; y < lado; ++y)
        for (int x = 0; x < lado; ++x)
            img.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

}

// Slots ending in _data() fill the table for the slot of the same name, which Qt Test then runs
// once per row; QFETCH names must match the addColumn() names exactly.
class TstPaginaWhatsapp : public QObject {
    Q_OBJECT

    bool carregar(AmbienteComunicacao& a, const QJsonObject& resposta)
    {
        // The reply is scripted before whatsapp() is called, and the recorded requests are cleared
        // just before the load, so the GET awaited below can't be one left from earlier steps.
        a.srv->roteirizar("GET", WHATSAPP, okJson(resposta));
        PaginaWhatsapp* p = a.tela->whatsapp();
        a.srv->limparRequisicoes();
        p->carregarWhatsapp();
        // A recorded GET only proves that the request arrived. The second wait lasts until nothing
        // is in flight, and the last one gives the event loop another pass for queued work.
        // Callers still use QTRY checks for the widgets.
        return a.esperar("GET", WHATSAPP) && QTest::qWaitFor([&] { return a.srv->emVoo() == 0; }, 5000)
            && QTest::qWaitFor([] { QCoreApplication::processEvents(); return true; }, 50);
    }

private slots:
    void tabelasDaResposta()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        // The theme is fixed before loading because the colour checks below compare against this
        // same light theme.
        a.tela->definirTema(Tema::claro());
        PaginaWhatsapp* p = a.tela->whatsapp();
        QVERIFY(carregar(a, respostaPadrao()));
        QTRY_COMPARE(p->tabelaContatos->rowCount(), 3);
        const Tema claro = Tema::claro();
        // The two spaces after "número" are expected: the number is empty in the fixture and this
        // label inserts it as is, whereas the table cell for an empty number shows a dash.
        QCOMPARE(p->rotuloCanal->text(), QStringLiteral("Canal: NOC · número  · sessão CONECTADO"));
        QCOMPARE(p->tabelaCanais->item(0, 2)->text(), QStringLiteral("—"));
        // State matching is case-sensitive: "conectado" in row 0 gets the neutral colour and
        // "CONECTADO" in row 1 gets the success colour.
        QCOMPARE(p->tabelaCanais->item(0, 3)->foreground().color(), claro.neutro);
        QCOMPARE(p->tabelaCanais->item(1, 3)->foreground().color(), claro.sucesso);
        QCOMPARE(p->tabelaCanais->item(0, 4)->text(), QStringLiteral("sim"));
        // The channel code travels in the first column's item under PAPEL_CODIGO; the delete case
        // relies on that.
        QCOMPARE(p->tabelaCanais->item(1, 0)->data(PAPEL_CODIGO).toInt(), 4);
        QCOMPARE(p->tabelaContatos->item(0, 0)->text(), QStringLiteral("*  (curinga)"));
        // The wildcard contact is sent with all four capabilities on, yet Alertas is left out of
        // its text. Contact 2 has the same flags without the wildcard and does list it.
        QCOMPARE(p->tabelaContatos->item(0, 2)->text(), QStringLiteral("Conversar, Status, Métricas"));
        QCOMPARE(p->tabelaContatos->item(1, 2)->text(), QStringLiteral("Conversar, Status, Métricas, Alertas"));
        QCOMPARE(p->tabelaContatos->item(2, 2)->text(), QStringLiteral("—"));
        QCOMPARE(p->tabelaContatos->item(2, 3)->text(), QStringLiteral("Não"));
        QCOMPARE(p->tabelaContatos->item(1, 3)->foreground().color(), claro.sucesso);
        // Texto do servidor fica como texto: a célula guarda a marcação crua.
        QCOMPARE(p->tabelaContatos->item(0, 1)->text(), QStringLiteral("<i>d</i>"));
        QCOMPARE(p->rotuloCanal->textFormat(), Qt::PlainText);
    }

    // As duas tabelas dizem "Carregando…" enquanto o servidor segura a
    // resposta, os dados depois; um pedido que falha troca a espera pela falha.
    void tabelasEsperamComCarregando()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        a.srv->roteirizar("GET", WHATSAPP, okJson(respostaPadrao()));
        // Holding the reply keeps the page in its waiting state for as long as the checks need,
        // with no dependence on timing.
        a.srv->segurar(WHATSAPP);
        PaginaWhatsapp* p = a.tela->whatsapp();
        p->carregarWhatsapp();
        // One held request means that the server has received the GET, so the notices are examined
        // while the answer is surely pending.
        QTRY_COMPARE(a.srv->seguradas(WHATSAPP), 1);
        for (QTableWidget* t : {p->tabelaCanais, p->tabelaContatos}) {
            auto* aviso = t->viewport()->findChild<AvisoDeCarga*>();
            // isHidden() is used instead of isVisible() because a child can be not hidden and
            // still not visible while its parent window isn't shown.
            QVERIFY(aviso && !aviso->isHidden());
            QCOMPARE(aviso->text(), QStringLiteral("Carregando…"));
        }
        a.srv->soltar(WHATSAPP);
        QTRY_COMPARE(p->tabelaContatos->rowCount(), 3);
        for (QTableWidget* t : {p->tabelaCanais, p->tabelaContatos})
            QVERIFY(t->viewport()->findChild<AvisoDeCarga*>()->isHidden());
    }

    void tabelasQueFalhamDizemAFalha()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        a.srv->roteirizar("GET", WHATSAPP,
                          RespostaRoteirizada::json(QJsonObject{{"ok", false}, {"erro", "gateway fora"}}, 500));
        PaginaWhatsapp* p = a.tela->whatsapp();
        p->show();
        p->carregarWhatsapp();
        for (QTableWidget* t : {p->tabelaCanais, p->tabelaContatos}) {
            auto* aviso = t->viewport()->findChild<AvisoDeCarga*>();
            // The failure arrives asynchronously, so the phase is awaited first; only then is the
            // text compared, since before that it may still be the waiting one.
            QTRY_COMPARE(aviso->fase(), AvisoDeCarga::Fase::Falhou);
            QVERIFY(aviso->text().contains(QStringLiteral("gateway fora")));
        }
    }

    void linhaDoCanal_data()
    {
        QTest::addColumn<QJsonValue>("canal");
        QTest::newRow("nulo") << QJsonValue();
        QTest::newRow("vazio") << QJsonValue(QJsonObject{});
        // Undefined serves as a marker here: the test body skips the insert for it, so the key is
        // absent from the reply. A null value, by contrast, is sent as an explicit null. Both must
        // read as not configured.
        QTest::newRow("ausente") << QJsonValue(QJsonValue::Undefined);
    }
    void linhaDoCanal()
    {
        QFETCH(QJsonValue, canal);
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        QJsonObject r{{"pode", PODE_TUDO}};
        if (!canal.isUndefined())
            r.insert("canal", canal);
        QVERIFY(carregar(a, r));
        QTRY_COMPARE(a.tela->whatsapp()->rotuloCanal->text(), QStringLiteral("Canal do WhatsApp: não configurado."));
    }

    void semPodeNadaPodeAteOProximoAtualizar()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        PaginaWhatsapp* p = a.tela->whatsapp();
        // Before any reply the profile's rights decide, so the channel section starts out shown.
        // This makes the later hiding attributable to the reply without "pode".
        QVERIFY(!p->secaoCanais->isHidden());
        QJsonObject r = respostaPadrao();
        r.remove("pode");
        QVERIFY(carregar(a, r));
        QTRY_VERIFY(p->secaoCanais->isHidden());
        QVERIFY(p->rotuloCanal->isHidden());
        QVERIFY(!p->botaoNovoContato->isEnabled());
        QVERIFY(!p->botaoExcluirContato->isEnabled());
        // Sem direito, o duplo clique não abre nada nem avisa.
        QSignalSpy aviso(a.tela.get(), &TelaComunicacao::aviso);
        p->tabelaContatos->setCurrentCell(0, 0);
        emit p->tabelaContatos->cellDoubleClicked(0, 0);
        QCOMPARE(aviso.count(), 0);
        // The checks after atualizar() run without returning to the event loop, and this reply is
        // scripted not to come. The restored section and button therefore come from the refresh
        // itself and not from a new "pode".
        a.srv->roteirizar("GET", WHATSAPP, RespostaRoteirizada::nunca());
        a.tela->atualizar();
        QVERIFY(!p->secaoCanais->isHidden());
        QVERIFY(p->botaoNovoContato->isEnabled());
    }

    void perfilSemEditarNaoVeCanais()
    {
        AmbienteComunicacao a;
        // Creating and editing are separate rights: with "criar" alone the new-contact button
        // works, while channels, the channel line and deletion stay out of reach.
        QVERIFY(a.preparar({"whatsapp/ver", "whatsapp/criar"}));
        PaginaWhatsapp* p = a.tela->whatsapp();
        QVERIFY(p->secaoCanais->isHidden());
        QVERIFY(p->rotuloCanal->isHidden());
        QVERIFY(p->botaoNovoContato->isEnabled());
        QVERIFY(!p->botaoExcluirContato->isEnabled());
        QSignalSpy aviso(a.tela.get(), &TelaComunicacao::aviso);
        // Calling the slot directly goes past the buttons, showing that the method checks the
        // right itself and answers with a notice.
        p->editarContato();
        QCOMPARE(aviso.first().at(0).toString(), QStringLiteral("Seu perfil só pode ver os contatos do WhatsApp."));
    }

    void canalNovoEEditadoSemTokenEmBranco()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        PaginaWhatsapp* p = a.tela->whatsapp();
        QVERIFY(carregar(a, respostaPadrao()));
        QTRY_COMPARE(p->tabelaCanais->rowCount(), 2);
        a.srv->roteirizar("POST", "/app/whatsapp_canal_salvar.php", okJson({}));
        QString endpoint;
        QString placeholder;
        // The handler is armed before novoCanal() because the form is filled and saved during that
        // call. Editor values are copied into outer variables there, as the form is only at hand
        // inside the handler.
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            endpoint = qobject_cast<QLineEdit*>(f->editorDe("endpoint"))->text();
            placeholder = qobject_cast<QLineEdit*>(f->editorDe("token"))->placeholderText();
            digitar(f, "descricao", "Novo");
            botaoSalvar(f)->click();
        });
        p->novoCanal();
        QCOMPARE(endpoint, QStringLiteral("http://127.0.0.1:3000"));
        QCOMPARE(placeholder, QStringLiteral("só se o gateway exigir"));
        QJsonObject corpo = a.ultima("/app/whatsapp_canal_salvar.php").json();
        // A missing "codigo" is what tells a new channel from an edited one; the edit below must
        // send 3. The untouched token is omitted rather than sent as an empty string.
        QVERIFY(!corpo.contains("codigo"));
        QVERIFY(!corpo.contains("token"));
        QCOMPARE(corpo.value("ativo").toBool(), true);

        p->tabelaCanais->setCurrentCell(0, 0);
        QString numero;
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            numero = qobject_cast<QLineEdit*>(f->editorDe("numero_proprio"))->text();
            digitar(f, "numero_proprio", "5527");
            botaoSalvar(f)->click();
        });
        // Clearing the recorded requests keeps the creation's body from standing in for the edit's
        // when ultima() is read.
        a.srv->limparRequisicoes();
        p->editarCanal();
        // The form starts from the empty value in the reply, not from the dash the table shows, so
        // saving can't turn the dash into a number.
        QCOMPARE(numero, QString());
        corpo = a.ultima("/app/whatsapp_canal_salvar.php").json();
        QCOMPARE(corpo.value("codigo").toInt(), 3);
        QCOMPARE(corpo.value("numero_proprio").toString(), QStringLiteral("5527"));
        QVERIFY(!corpo.contains("token"));
    }

    void excluirCanalConfereOCodigoDaLinha()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        PaginaWhatsapp* p = a.tela->whatsapp();
        QVERIFY(carregar(a, respostaPadrao()));
        QTRY_COMPARE(p->tabelaCanais->rowCount(), 2);
        p->tabelaCanais->setCurrentCell(1, 0);
        // Code 99 makes the row disagree with the loaded channel 4, as if the table had shifted
        // under the selection. Deletion must stop with a notice; with 4 put back, the same call
        // goes through and posts exactly that code.
        p->tabelaCanais->item(1, 0)->setData(PAPEL_CODIGO, 99);
        QSignalSpy aviso(a.tela.get(), &TelaComunicacao::aviso);
        RespondedorDeCaixas sim(QStringLiteral("Yes"));
        p->excluirCanal();
        QCOMPARE(aviso.first().at(0).toString(), QStringLiteral("A lista mudou de lugar. Recarregue antes de excluir."));
        p->tabelaCanais->item(1, 0)->setData(PAPEL_CODIGO, 4);
        a.srv->roteirizar("POST", "/app/whatsapp_canal_excluir.php", okJson({}));
        p->excluirCanal();
        QVERIFY(a.esperar("POST", "/app/whatsapp_canal_excluir.php"));
        QCOMPARE(a.ultima("/app/whatsapp_canal_excluir.php").json(), QJsonObject({{"codigo", 4}}));
        // value(0) yields an empty string when no box was recorded, so the check fails instead of
        // reading out of bounds.
        QVERIFY(sim.textos.value(0).startsWith(QStringLiteral("Excluir o canal “Reserva”?")));
    }

    void contatoNovoEEditado()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        PaginaWhatsapp* p = a.tela->whatsapp();
        QVERIFY(carregar(a, respostaPadrao()));
        QTRY_COMPARE(p->tabelaContatos->rowCount(), 3);
        a.srv->roteirizar("POST", "/app/whatsapp_contato_salvar.php", okJson({}));
        quandoFormularioAbrir([&](FormularioGenerico* f) {
            digitar(f, "numero", "5511");
            botaoSalvar(f)->click();
        });
        p->novoContato();
        QJsonObject corpo = a.ultima("/app/whatsapp_contato_salvar.php").json();
        QVERIFY(!corpo.contains("codigo"));
        // These are the defaults of a blank form: only the number was typed, and Alertas stays off
        // unless chosen.
        QCOMPARE(corpo.value("cap_conversar").toBool(), true);
        QCOMPARE(corpo.value("cap_alertas").toBool(), false);
        QCOMPARE(corpo.value("ativo").toBool(), true);

        p->tabelaContatos->setCurrentCell(1, 0);
        // Saving without touching a field shows that the form was filled from contact 2:
        // cap_alertas comes back true, where a blank form would have sent false.
        quandoFormularioAbrir([&](FormularioGenerico* f) { botaoSalvar(f)->click(); });
        p->editarContato();
        corpo = a.ultima("/app/whatsapp_contato_salvar.php").json();
        QCOMPARE(corpo.value("codigo").toInt(), 2);
        QCOMPARE(corpo.value("personalidade").toString(), QStringLiteral("calmo"));
        QCOMPARE(corpo.value("cap_alertas").toBool(), true);
    }

    // The rows pin the precedence of the reply's fields: an error beats a QR, and so does a
    // connected session. Only when neither is present does the QR count, and without one the text
    // asks for a refresh. A null channel drops the heading line, while a missing one keeps it with
    // empty names.
    void pareamento_data()
    {
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("imagem");
        const QString cab = QStringLiteral("Canal: NOC — http://g\n");
        const QJsonObject canal{{"descricao", "NOC"}, {"endpoint", "http://g"}};
        const QString instrucoes = QStringLiteral("No celular: WhatsApp → Aparelhos conectados → Conectar um aparelho, "
                                                  "e leia o código. Depois clique em Atualizar.");
        const QString qr = "data:image/png;base64," + pngBase64(20, 10);
        QTest::newRow("canal nulo") << QJsonObject{{"canal", QJsonValue()}, {"erro", "sem canal"}} << "sem canal"
                                    << false;
        QTest::newRow("canal ausente") << QJsonObject{{"conectado", true}} << "Canal:  — \nConectado." << false;
        QTest::newRow("erro vence") << QJsonObject{{"canal", canal}, {"erro", "gateway caiu"}, {"qr", qr}}
                                    << cab + "gateway caiu" << false;
        QTest::newRow("conectado") << QJsonObject{{"canal", canal}, {"conectado", true}, {"numero", "5527"}, {"qr", qr}}
                                   << cab + "Conectado como 5527." << false;
        QTest::newRow("sem qr") << QJsonObject{{"canal", canal}}
                                << cab + "Gateway não conectado e sem QR disponível no momento. Clique em Atualizar."
                                << false;
        QTest::newRow("qr") << QJsonObject{{"canal", canal}, {"qr", qr}} << cab + instrucoes << true;
        // Plain base64 with no comma must decode too, so the data URI prefix is optional.
        QTest::newRow("qr sem vírgula") << QJsonObject{{"canal", canal}, {"qr", pngBase64(5, 5)}} << cab + instrucoes
                                        << true;
        // Milhares de módulos de 1 px: o quadro não passa de LADO_QR (antes a
        // imagem ia do tamanho dela, e pintar módulo a módulo travava).
        QTest::newRow("qr com módulos demais") << QJsonObject{{"canal", canal}, {"qr", xadrezBase64(400)}}
                                               << cab + instrucoes << true;
        // Undecodable data keeps the instructions and adds a line about the image, and the picture
        // stays empty.
        QTest::newRow("qr estragado") << QJsonObject{{"canal", canal}, {"qr", "data:,não é imagem"}}
                                      << cab + instrucoes + "\n\n(não foi possível desenhar a imagem do QR)" << false;
    }
    void pareamento()
    {
        QFETCH(QJsonObject, resposta);
        QFETCH(QString, texto);
        QFETCH(bool, imagem);
        // This client never gets a server address; the reply is applied directly, so only the
        // interpretation of the JSON is under test.
        ClienteApi api;
        DialogoPareamento d(&api, 3);
        // Uma imagem anterior sempre some com a resposta nova.
        d.rotuloImagem->setPixmap(QPixmap(10, 10));
        d.aplicarResposta(resposta);
        QCOMPARE(d.rotuloEstado->text(), texto);
        QCOMPARE(!d.rotuloImagem->pixmap().isNull(), imagem);
        if (imagem) {
            // Escala inteira por módulo, margem clara incluída, até 300 px.
            const int lado = qMax(d.rotuloImagem->pixmap().width(), d.rotuloImagem->pixmap().height());
            QVERIFY(lado <= DialogoPareamento::LADO_QR);
            // The lower bound stops a tiny picture from passing. Whole-pixel modules seldom fill
            // the frame exactly, hence the slack of 20 px beyond the two margins.
            QVERIFY(lado > DialogoPareamento::LADO_QR - 2 * DialogoPareamento::MARGEM_CLARA - 20);
        }
    }

    // O código chega com módulos de m px (a grade deslocada de o px da borda):
    // sai sobre branco, com a margem clara, cada módulo com um número inteiro
    // de pixels e os mesmos módulos escuros.
    void qrComModulosInteirosEMargemClara_data()
    {
        QTest::addColumn<int>("modulo");
        QTest::addColumn<int>("modulos");
        QTest::addColumn<int>("desvio");
        // Columns are pixels per module, modules per side and offset. The 7 px row gives a picture
        // of 3 + 29 * 7 + 2 = 208 px per side, with the grid starting at pixel 3.
        QTest::newRow("1 px, pequeno: aumenta") << 1 << 25 << 0;
        QTest::newRow("7 px, fora de esquadro") << 7 << 29 << 3;
        QTest::newRow("12 px, maior que o quadro: diminui") << 12 << 33 << 0;
        QTest::newRow("3 px, 21 módulos") << 3 << 21 << 1;
    }
    void qrComModulosInteirosEMargemClara()
    {
        QFETCH(int, modulo);
        QFETCH(int, modulos);
        QFETCH(int, desvio);
        // A fixed seed, 729 for 7 px and 29 modules, repeats the same grid on each run, so a
        // failure can be reproduced.
        QRandomGenerator sorteio(quint32(modulo * 100 + modulos));
        QList<QList<bool>> grade(modulos, QList<bool>(modulos));
        QImage img(desvio + modulos * modulo + 2, desvio + modulos * modulo + 2, QImage::Format_RGB32);
        img.fill(Qt::white);
        for (int l = 0; l < modulos; ++l)
            for (int c = 0; c < modulos; ++c) {
                // Row 0 is dark across all columns and column 0 down all rows, so the dark area
                // spans the whole grid. Without that, a light edge could be cropped away and the
                // expected output size would no longer follow from modulos.
                grade[l][c] = l == 0 || c == 0 || sorteio.bounded(2) == 1; // borda escura, como os localizadores
                // Paints one module as a solid square. With 7 px modules and offset 3, column 2
                // covers x from 3 + 14 = 17 to 23.
                if (grade[l][c])
                    for (int y = 0; y < modulo; ++y)
                        for (int x = 0; x < modulo; ++x)
                            img.setPixel(desvio + c * modulo + x, desvio + l * modulo + y, qRgb(0, 0, 0));
            }
        QCOMPARE(DialogoPareamento::pixelsPorModulo(img), modulo);

        const QImage saida = DialogoPareamento::imagemParaLeitura(img);
        const int margem = DialogoPareamento::MARGEM_CLARA;
        // Integer division gives the largest whole number of pixels per module that fits between
        // the margins. The remainder is dropped, so the result may be smaller than LADO_QR but
        // never has modules of uneven width.
        const int porModulo = (DialogoPareamento::LADO_QR - 2 * margem) / modulos;
        QCOMPARE(saida.width(), modulos * porModulo + 2 * margem);
        QVERIFY(saida.width() <= DialogoPareamento::LADO_QR);
        for (int y = 0; y < saida.height(); ++y)
            for (int x = 0; x < saida.width(); ++x)
                if (x < margem || y < margem || x >= saida.width() - margem || y >= saida.height() - margem)
                    QCOMPARE(saida.pixel(x, y), qRgb(255, 255, 255));
        // Measuring the output with the same function shows that the scaling left a regular grid,
        // which blurred or uneven edges would spoil.
        QCOMPARE(DialogoPareamento::pixelsPorModulo(saida), porModulo);
        // Samples the middle pixel of each module, away from its edges, and compares dark or light
        // with the grid that was drawn. This catches shifted, mirrored or lost modules that the
        // size checks would miss.
        for (int l = 0; l < modulos; ++l)
            for (int c = 0; c < modulos; ++c)
                QCOMPARE(qGray(saida.pixel(margem + c * porModulo + porModulo / 2, margem + l * porModulo + porModulo / 2))
                             < 128,
                         grade[l][c]);
    }

    // Quando a imagem chega o diálogo cresce: os botões não cruzam a imagem
    // nem o texto, mesmo aberto pequeno e com o texto longo das instruções.
    void botoesNaoCruzamAImagem_data()
    {
        QTest::addColumn<QSize>("inicial");
        // A default QSize is invalid, so the resize below is skipped and the dialog keeps its own
        // opening size.
        QTest::newRow("tamanho de abertura") << QSize();
        QTest::newRow("apertado") << QSize(420, 360);
        QTest::newRow("largo e baixo") << QSize(900, 380);
    }
    void botoesNaoCruzamAImagem()
    {
        QFETCH(QSize, inicial);
        ClienteApi api;
        DialogoPareamento d(&api, 3);
        d.show();
        if (inicial.isValid())
            d.resize(inicial);
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QJsonObject canal{{"descricao", "NOC"}, {"endpoint", "http://g"}};
        d.aplicarResposta({{"canal", canal}, {"qr", "data:image/png;base64," + pngBase64(33, 33)}});
        // The layout reacts to the new picture through the event loop, so geometry is read only
        // once the label is tall enough for it.
        QTRY_VERIFY(d.rotuloImagem->height() >= d.rotuloImagem->pixmap().height());
        QCoreApplication::processEvents();
        const QSize px = d.rotuloImagem->pixmap().size();
        // Label, text and buttons may have different parents, so their rectangles are mapped to
        // dialog coordinates before being compared.
        const QRect rotulo(d.rotuloImagem->mapTo(&d, QPoint(0, 0)), d.rotuloImagem->size());
        // Rebuilds where the picture sits by centring it in the label, which may be larger than
        // the picture.
        const QRect imagem(rotulo.center() - QPoint(px.width() / 2, px.height() / 2), px);
        QVERIFY(rotulo.contains(imagem));
        const QRect estado(d.rotuloEstado->mapTo(&d, QPoint(0, 0)), d.rotuloEstado->size());
        QVERIFY(!estado.intersects(imagem));
        // heightForWidth() is the height the wrapped text needs at the current width; a shorter
        // label would cut off the instructions.
        QVERIFY(estado.height() >= d.rotuloEstado->heightForWidth(estado.width()));
        const auto botoes = d.findChildren<QPushButton*>();
        QCOMPARE(botoes.size(), 2);
        for (QPushButton* b : botoes) {
            const QRect g(b->mapTo(&d, QPoint(0, 0)), b->size());
            // Buttons must clear the whole label, not just the picture, and also lie fully inside
            // the dialog, so none is pushed out of view in the small sizes.
            QVERIFY2(!g.intersects(rotulo), qPrintable(b->text()));
            QVERIFY(d.rect().contains(g));
        }
    }

    void pareamentoQueFalhaDizAFalha()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        a.srv->roteirizar("GET", "/app/whatsapp_pareamento.php",
                          RespostaRoteirizada::json(QJsonObject{{"ok", false}, {"erro", "gateway fora"}}, 500));
        DialogoPareamento d(a.api.get(), 3);
        // The waiting text is there from construction, before consultar() sends anything, so the
        // dialog never opens blank.
        QCOMPARE(d.rotuloEstado->text(), QStringLiteral("Consultando o gateway…"));
        d.consultar();
        QTRY_VERIFY(d.rotuloEstado->text().contains(QStringLiteral("gateway fora")));
    }

    void pareamentoSemCanalEscolhidoPedeZero()
    {
        AmbienteComunicacao a;
        QVERIFY(a.preparar(TODAS));
        a.srv->roteirizar("GET", "/app/whatsapp_pareamento.php", okJson({{"canal", QJsonValue()}}));
        // parearWhatsapp() opens a modal dialog and doesn't return until it closes, so the timer
        // that accepts it is set beforehand and fires inside the dialog's own event loop.
        QTimer::singleShot(300, qApp, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->accept();
        });
        a.tela->whatsapp()->parearWhatsapp();
        QVERIFY(a.esperar("GET", "/app/whatsapp_pareamento.php"));
        // No list was loaded and no row chosen, so the request still carries the parameter, with 0
        // as its value, instead of leaving it out.
        QCOMPARE(a.ultima("/app/whatsapp_pareamento.php").consulta, QStringLiteral("codigo=0"));
    }
};

QTEST_MAIN(TstPaginaWhatsapp)
#include "tst_paginawhatsapp.moc"
