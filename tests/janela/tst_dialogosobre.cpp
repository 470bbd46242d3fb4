// A caixa "Sobre": padrões, a resposta de "/sobre.php" por cima deles e a
// consulta de versão nova com o atualizador, contra o servidor de testes.
#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include "janela/dialogosobre.h"
#include "nucleo/clienteapi.h"
#include "nucleo/tema.h"
#include "servidor/servidorteste.h"

using namespace zarn;
using zarn::teste::RespostaRoteirizada;
using zarn::teste::ServidorTeste;

// Lets a scripted response be the type of a data column, for addColumn and QFETCH. The macro has
// to stay at global scope, outside the namespaces, and before the first use of the type.
Q_DECLARE_METATYPE(zarn::teste::RespostaRoteirizada)

namespace {

// O que a caixa mostra, lido pela montagem dela: formulário, depois os
// rótulos soltos na ordem do layout vertical.
struct Vista {
    // These pointers belong to the dialog; a Vista is valid just as long as the dialog it was
    // built from.
    QLabel* sistema;
    QLabel* versao;
    QPushButton* verificar;
    QLabel* desenvolvedor;
    QLabel* email;
    QLabel* empresa;
    // The status line of the version check, hidden until a check starts.
    QLabel* situacao;
    QLabel* direitos;
    QLabel* licenca;

    // Finds the widgets by position, because the dialog is not asked for them by name. Form rows 0
    // to 4 are system, version, developer, e-mail and company; items 4, 6 and 7 of the outer
    // layout are status, rights and licence. Moving, adding or removing an item in the dialog
    // means changing these indexes too.
    explicit Vista(QDialog* d)
    {
        auto* form = d->findChild<QFormLayout*>();
        auto campo = [form](int linha) { return form->itemAt(linha, QFormLayout::FieldRole); };
        sistema = qobject_cast<QLabel*>(campo(0)->widget());
        // The field of row 1 is a layout and not a widget: the version label is its item 0 and the
        // button its item 2.
        versao = qobject_cast<QLabel*>(campo(1)->layout()->itemAt(0)->widget());
        verificar = qobject_cast<QPushButton*>(campo(1)->layout()->itemAt(2)->widget());
        desenvolvedor = qobject_cast<QLabel*>(campo(2)->widget());
        email = qobject_cast<QLabel*>(campo(3)->widget());
        empresa = qobject_cast<QLabel*>(campo(4)->widget());
        QLayout* raiz = d->layout();
        situacao = qobject_cast<QLabel*>(raiz->itemAt(4)->widget());
        direitos = qobject_cast<QLabel*>(raiz->itemAt(6)->widget());
        licenca = qobject_cast<QLabel*>(raiz->itemAt(7)->widget());
    }
    // O que o usuário lê no rótulo de e-mail, depois de interpretada a marcação.
    QString emailVisivel() const
    {
        // Rendering the markup drops the link tag and decodes the entities, so "a&amp;b" in the
        // label reads as "a&b" here.
        QTextDocument doc;
        doc.setHtml(email->text());
        return doc.toPlainText();
    }
};

// Os padrões da compilação, lidos de uma caixa sem servidor.
struct Padroes {
    // The e-mail is kept as the visible address, without the link markup around it.
    QString desenvolvedor, email, empresa, direitos, licenca;
};
// Reading the defaults from a real dialog spares the tests from repeating texts set elsewhere. The
// strings are copied out before the dialog is destroyed at the end of the function, and the label
// pointers do not leave it.
Padroes padroes()
{
    DialogoSobre d(nullptr);
    Vista v(&d);
    return {v.desenvolvedor->text(), v.emailVisivel(), v.empresa->text(), v.direitos->text(), v.licenca->text()};
}

// Responde as caixas modais que o atualizador abre por cima do "Sobre".
class Respondedor : public QObject {
public:
    QStringList vistas; // objectName, ou o título quando não há nome
    // While false, the new version question is answered with "Depois", so a test has to opt in to
    // an update.
    bool aceitarVersaoNova = false;

    // A modal box runs its own event loop, and a test waiting under it cannot close it. The timer
    // keeps firing inside that loop, every 20 ms, and so can answer. Create this object before the
    // action that may open a box.
    Respondedor()
    {
        connect(&m_timer, &QTimer::timeout, this, &Respondedor::olhar);
        m_timer.start(20);
    }

private:
    void olhar()
    {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A box can still be the active one on the next tick. The property marks it as handled, so
        // it enters vistas once and is not clicked twice.
        if (!caixa || caixa->property("zarn_respondida").toBool())
            return;
        caixa->setProperty("zarn_respondida", true);
        // "versaoNova" comes from an object name, while "Atualização não aplicada" is recorded by
        // title.
        vistas << (caixa->objectName().isEmpty() ? caixa->windowTitle() : caixa->objectName());
        if (caixa->objectName() == QLatin1String("versaoNova")) {
            // The button is matched by its visible text. If none matches, the code falls through
            // to reject() below, so the box closes either way.
            const QString alvo = aceitarVersaoNova ? QStringLiteral("Atualizar agora") : QStringLiteral("Depois");
            for (QAbstractButton* b : caixa->buttons()) {
                if (b->text() == alvo) {
                    b->click();
                    return;
                }
            }
        }
        // Closes any other message box, which ends its nested loop and lets the test go on.
        caixa->reject();
    }
    QTimer m_timer;
};

// Builds a "/versao.php" body: servidor is the server's version, app the published program version
// and minima the lowest one accepted. An empty argument is sent as an empty string; the key is
// still present.
QJsonObject respostaVersoes(const QString& servidor, const QString& app, const QString& minima)
{
    return {{"ok", true},
            {"servidor", QJsonObject{{"versao", servidor}}},
            {"apps", QJsonObject{{"versao", app}, {"minima", minima}}}};
}

}

// Tests that use the server follow one order: log in, script the responses, then build the dialog,
// which asks for "/sobre.php" by itself. A response scripted after the dialog is built could come
// too late for that request.
class TesteDialogoSobre : public QObject {
    Q_OBJECT
    ServidorTeste* srv = nullptr;

    void entrar(ClienteApi& api)
    {
        api.definirServidor(srv->base());
        // The spy has to exist before the login is requested, or the signal could be missed.
        QSignalSpy entrou(&api, &ClienteApi::entrou);
        api.entrar("op", "s");
        QVERIFY(entrou.wait(5000));
        QVERIFY(entrou.first().at(0).toBool());
        // Drops the login traffic, so that later counts and esperarRequisicoes see just what the
        // test itself causes.
        srv->limparRequisicoes();
    }

private slots:
    // Runs before every test and every data row, so scripted responses and request counts do not
    // carry over. The user registered here has to match the credentials used in entrar().
    void init()
    {
        srv = new ServidorTeste(this);
        QVERIFY(srv->iniciar());
        srv->definirUsuario("op", "s", QJsonObject{{"codigo", 1}});
    }
    void cleanup()
    {
        // The test object is the parent and outlives all the tests, so without this delete each
        // server would stay alive until the end of the run.
        delete srv;
        srv = nullptr;
    }

    void semServidorFicaNosPadroes()
    {
        DialogoSobre d(nullptr);
        Vista v(&d);
        QCOMPARE(d.windowTitle(), QStringLiteral("Sobre o Tavrin"));
        QVERIFY(d.isModal());
        QCOMPARE(d.minimumWidth(), 520);
        QCOMPARE(v.sistema->text(), QStringLiteral("Tavrin — versão 1.0.12"));
        QCOMPARE(v.versao->text(), QStringLiteral("1.0.12"));
        QVERIFY(!v.desenvolvedor->text().isEmpty());
        QVERIFY(!v.empresa->text().isEmpty());
        QVERIFY(v.emailVisivel().contains('@'));
        // The address has to appear both as the link target and as the visible text.
        QCOMPARE(v.email->text(), QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(v.emailVisivel()));
        QVERIFY(v.email->openExternalLinks());
        // Direitos e licença padrão nomeiam a empresa e os direitos, o ano.
        QVERIFY(v.direitos->text().contains(v.empresa->text()));
        // Just the first two digits of the year are required: in 2026 the text must contain "20".
        // A year in the text that differs from the current one therefore still passes within the
        // same century.
        QVERIFY(v.direitos->text().contains(QString::number(QDate::currentDate().year()).left(2)));
        QVERIFY(v.licenca->text().contains(v.empresa->text()));
        QCOMPARE(v.direitos->font().weight(), QFont::Bold);
        QCOMPARE(v.licenca->objectName(), QStringLiteral("suave"));

        QVERIFY(!v.verificar->isEnabled());
        QCOMPARE(v.verificar->toolTip(), QStringLiteral("Sem servidor nesta tela."));
        QVERIFY(v.situacao->isHidden());
        // Without a server the check returns with no visible effect: the status stays hidden and
        // the button keeps its text.
        d.verificarAtualizacoes();
        QVERIFY(v.situacao->isHidden());
        QCOMPARE(v.verificar->text(), QStringLiteral("Verificar atualizações"));
    }

    void aplicarDados_data()
    {
        // Each row feeds one "sobre" object to the dialog and lists the six texts expected
        // afterwards.
        QTest::addColumn<QJsonObject>("dados");
        QTest::addColumn<QStringList>("esperado"); // sistema, desenv., e-mail, empresa, direitos, licença; "" = padrão

        // The version received changes the system line alone; the label with this program's own
        // version stays at 1.0.12, as checked at the end of the test.
        QTest::newRow("completa")
            << QJsonObject{{"produto", "Vigia"}, {"versao", "2026.3.1"}, {"desenvolvedor", "Ana Souza"},
                           {"empresa", "Acme S.A."}, {"direitos", "© Acme"}, {"licenca", "GPL"},
                           {"email", "ana@acme.com"}}
            << QStringList{"Vigia — versão 2026.3.1", "Ana Souza", "ana@acme.com", "Acme S.A.", "© Acme", "GPL"};
        QTest::newRow("vazia") << QJsonObject{} << QStringList{"Tavrin — versão 1.0.12", "", "", "", "", ""};
        // Product and version fall back separately: the empty version becomes 1.0.12 while the
        // product received is kept.
        QTest::newRow("produto sem versão")
            << QJsonObject{{"produto", "Vigia"}, {"versao", ""}}
            << QStringList{"Vigia — versão 1.0.12", "", "", "", "", ""};
        // A empresa da resposta não entra nos textos padrão de direitos e licença.
        QTest::newRow("só a empresa")
            << QJsonObject{{"empresa", "Acme S.A."}} << QStringList{"Tavrin — versão 1.0.12", "", "", "Acme S.A.", "", ""};
        QTest::newRow("textos vazios valem padrão")
            << QJsonObject{{"desenvolvedor", ""}, {"empresa", ""}, {"email", ""}, {"direitos", ""}, {"licenca", ""}}
            << QStringList{"Tavrin — versão 1.0.12", "", "", "", "", ""};
        // Number, boolean, list, object and null are all treated as absent; none is converted, so
        // the product 7 does not become "7".
        QTest::newRow("tipos errados valem padrão")
            << QJsonObject{{"produto", 7}, {"versao", 2}, {"desenvolvedor", true}, {"email", QJsonArray{"a@b"}},
                           {"empresa", QJsonObject{}}, {"direitos", QJsonValue::Null}}
            << QStringList{"Tavrin — versão 1.0.12", "", "", "", "", ""};
        // The address goes inside link markup, so it has to be escaped there and still read back
        // exactly as it was sent.
        QTest::newRow("e-mail com & e <")
            << QJsonObject{{"email", "a&b<c>@x.com"}}
            << QStringList{"Tavrin — versão 1.0.12", "", "a&b<c>@x.com", "", "", ""};
        // Texto do servidor é texto: marcação aparece como foi escrita.
        QTest::newRow("marcação no nome")
            << QJsonObject{{"desenvolvedor", "<b>Ana</b>"}, {"direitos", "<i>x</i>"}}
            << QStringList{"Tavrin — versão 1.0.12", "<b>Ana</b>", "", "", "<i>x</i>", ""};
    }
    void aplicarDados()
    {
        QFETCH(QJsonObject, dados);
        QFETCH(QStringList, esperado);
        const Padroes p = padroes();
        // Turns the "" of a row into the default text. The system line does not pass through it,
        // as the rows write that one in full.
        auto ou = [](const QString& e, const QString& padrao) { return e.isEmpty() ? padrao : e; };

        DialogoSobre d(nullptr);
        Vista v(&d);
        d.aplicarDados(dados);
        QCOMPARE(v.sistema->text(), esperado.at(0));
        QCOMPARE(v.desenvolvedor->text(), ou(esperado.at(1), p.desenvolvedor));
        QCOMPARE(v.emailVisivel(), ou(esperado.at(2), p.email));
        QCOMPARE(v.empresa->text(), ou(esperado.at(3), p.empresa));
        QCOMPARE(v.direitos->text(), ou(esperado.at(4), p.direitos));
        QCOMPARE(v.licenca->text(), ou(esperado.at(5), p.licenca));
        // Plain text format is what makes "<b>Ana</b>" appear as written. The e-mail label is left
        // out because it needs markup for its link.
        for (QLabel* r : {v.sistema, v.desenvolvedor, v.empresa, v.direitos, v.licenca})
            QCOMPARE(r->textFormat(), Qt::PlainText);
        QCOMPARE(v.versao->text(), QStringLiteral("1.0.12"));
    }

    void produtoFicaParaDepois()
    {
        // O produto guardado vale para respostas seguintes que não o trazem.
        DialogoSobre d(nullptr);
        Vista v(&d);
        d.aplicarDados({{"produto", "Vigia"}});
        d.aplicarDados({{"versao", "3.0.0"}});
        // The product comes from the first call and the version from the second. Other texts are
        // not kept this way: respostaSemObjetoVoltaAosPadroes shows a developer name going back to
        // the default.
        QCOMPARE(v.sistema->text(), QStringLiteral("Vigia — versão 3.0.0"));
    }

    void respostaDoServidor()
    {
        ClienteApi api;
        entrar(api);
        // Scripted before the dialog exists, because building the dialog is what sends the
        // request.
        srv->roteirizar("GET", "/sobre.php",
                        RespostaRoteirizada::json({{"ok", true},
                                                   {"sobre", QJsonObject{{"produto", "Vigia"},
                                                                         {"desenvolvedor", "Ana Souza"},
                                                                         {"email", "ana@acme.com"}}}}));
        const Padroes p = padroes();
        DialogoSobre d(&api);
        Vista v(&d);
        QVERIFY(v.verificar->isEnabled());
        QCOMPARE(v.verificar->toolTip(), QStringLiteral("Pergunta ao servidor se há uma versão nova deste programa."));
        // The developer's name differs from the default, so its arrival shows that the response
        // was applied. The other fields can then be compared without waiting.
        QTRY_COMPARE_WITH_TIMEOUT(v.desenvolvedor->text(), QStringLiteral("Ana Souza"), 5000);
        QCOMPARE(srv->contar("GET", "/sobre.php"), 1);
        QCOMPARE(v.sistema->text(), QStringLiteral("Vigia — versão 1.0.12"));
        QCOMPARE(v.emailVisivel(), QStringLiteral("ana@acme.com"));
        // Fields missing from the response keep their defaults.
        QCOMPARE(v.empresa->text(), p.empresa);
        QCOMPARE(v.direitos->text(), p.direitos);
    }

    void respostaSemObjetoVoltaAosPadroes_data()
    {
        // The bodies are raw text so that "sobre" can be absent or of the wrong type while the
        // response itself still says ok.
        QTest::addColumn<QByteArray>("corpo");
        QTest::newRow("sem sobre") << QByteArray(R"({"ok":true})");
        QTest::newRow("sobre texto") << QByteArray(R"({"ok":true,"sobre":"Acme"})");
        QTest::newRow("sobre lista") << QByteArray(R"({"ok":true,"sobre":[{"desenvolvedor":"X"}]})");
    }
    void respostaSemObjetoVoltaAosPadroes()
    {
        QFETCH(QByteArray, corpo);
        ClienteApi api;
        entrar(api);
        // The 100 ms delay leaves time to write the mark below before the response arrives.
        srv->roteirizar("GET", "/sobre.php", RespostaRoteirizada::bruto(corpo).comAtraso(100));
        const Padroes p = padroes();
        DialogoSobre d(&api);
        Vista v(&d);
        // Marca antes de a resposta chegar: ela aplica o objeto vazio por cima.
        d.aplicarDados({{"desenvolvedor", "marca"}});
        // Without the mark the label would already show the default and this wait would end at
        // once, proving nothing. Leaving "marca" shows that the response was applied.
        QTRY_COMPARE_WITH_TIMEOUT(v.desenvolvedor->text(), p.desenvolvedor, 5000);
        QCOMPARE(v.sistema->text(), QStringLiteral("Tavrin — versão 1.0.12"));
    }

    void falhaDoSobreFicaNosPadroes_data()
    {
        // The rows cover an HTTP error, a 200 response that says ok false, and a connection closed
        // without a response.
        QTest::addColumn<RespostaRoteirizada>("resposta");
        QTest::newRow("500") << RespostaRoteirizada::json({{"ok", false}, {"erro", "quebrou"}}, 500);
        QTest::newRow("ok falso") << RespostaRoteirizada::json({{"ok", false}, {"erro", "sem dados"}});
        QTest::newRow("conexão fechada") << RespostaRoteirizada::fechar();
    }
    void falhaDoSobreFicaNosPadroes()
    {
        QFETCH(RespostaRoteirizada, resposta);
        ClienteApi api;
        entrar(api);
        srv->roteirizar("GET", "/sobre.php", resposta);
        const Padroes p = padroes();
        // The spy comes before the dialog, whose construction sends the request that will fail.
        QSignalSpy falhou(&api, &ClienteApi::falhou);
        DialogoSobre d(&api);
        Vista v(&d);
        // A falha vai para a janela principal pelo sinal; a caixa não a mostra.
        QVERIFY(falhou.wait(5000));
        QCOMPARE(v.desenvolvedor->text(), p.desenvolvedor);
        QCOMPARE(v.empresa->text(), p.empresa);
        QCOMPARE(v.sistema->text(), QStringLiteral("Tavrin — versão 1.0.12"));
        QVERIFY(v.situacao->isHidden());
        // A failure of "/sobre.php" does not block the version check.
        QVERIFY(v.verificar->isEnabled());
    }

    void fechadaAntesDaResposta()
    {
        ClienteApi api;
        entrar(api);
        // Both responses are held for 150 ms so that they are still pending when the dialog is
        // deleted.
        srv->roteirizar("GET", "/sobre.php",
                        RespostaRoteirizada::json({{"ok", true}, {"sobre", QJsonObject{{"produto", "X"}}}})
                            .comAtraso(150));
        srv->roteirizar("GET", "/versao.php", RespostaRoteirizada::json(respostaVersoes("", "9.9.9", "")).comAtraso(150));
        auto* d = new DialogoSobre(&api);
        // click() works on a dialog that was never shown, so the test needs no window.
        Vista(d).verificar->click();
        // Waits until the server has both requests, the dialog's own and that of the click.
        // Deleting earlier could leave nothing in flight to test.
        QVERIFY(srv->esperarRequisicoes(2));
        delete d;
        // As respostas chegam sem caixa; nada pode tocar nela (o ASan pega).
        Respondedor r;
        // 400 ms outlasts the 150 ms delays. Version 9.9.9 would bring up the question if the
        // callback still ran, so an empty list shows that it did not.
        QTest::qWait(400);
        QVERIFY(r.vistas.isEmpty());
    }

    void verificar_data()
    {
        // situacao is the status line after the check, sistema the system line, and pergunta tells
        // whether the "versaoNova" box has to appear. The running program is 1.0.12 in all rows.
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("sistema");
        QTest::addColumn<bool>("pergunta");

        const QString recente = QStringLiteral("Você já tem a versão mais recente deste programa (1.0.12).");
        const QString sistema = QStringLiteral("Vigia — versão 2.5.0");
        // 13 is greater than 12 in the last part, so the version is offered.
        QTest::newRow("1.0.13 é nova")
            << respostaVersoes("2.5.0", "1.0.13", "") << "Versão nova disponível: 1.0.13." << sistema << true;
        QTest::newRow("1.0.12 é a mesma") << respostaVersoes("2.5.0", "1.0.12", "") << recente << sistema << false;
        // Parts compare as numbers, so the leading zero makes no difference.
        QTest::newRow("01.0.12 é a mesma") << respostaVersoes("2.5.0", "01.0.12", "") << recente << sistema << false;
        // As text "9" would come after "12"; as numbers 9 is less than 12, so nothing is offered.
        QTest::newRow("1.0.9 é mais velha") << respostaVersoes("2.5.0", "1.0.9", "") << recente << sistema << false;
        // Part by part 2026 would beat 1, but a version in date form ranks below one in the 1.0.12
        // form, so it is not offered.
        QTest::newRow("data é mais velha que três partes")
            << respostaVersoes("2.5.0", "2026.1.15", "") << recente << sistema << false;
        // The minimum 1.0.20 is above 1.0.12 and is enough to offer the update, even though
        // "novinha" cannot be compared. The status line shows the published text as received.
        QTest::newRow("mínima acima, publicada inválida")
            << respostaVersoes("2.5.0", "novinha", "1.0.20") << "Versão nova disponível: novinha." << sistema
            << true;
        // Same rule with no published version: the minimum decides, and the message has nothing
        // between the colon and the full stop.
        QTest::newRow("mínima acima, publicada vazia")
            << respostaVersoes("2.5.0", "", "1.0.20") << "Versão nova disponível: ." << sistema << true;
        // 1.0.1 alone would not be offered to 1.0.12; the minimum 1.0.13 is what triggers the
        // question.
        QTest::newRow("mínima acima, publicada mais velha")
            << respostaVersoes("2.5.0", "1.0.1", "1.0.13") << "Versão nova disponível: 1.0.1." << sistema << true;
        // The minimum has to be above the running version; at exactly 1.0.12 it asks for nothing.
        QTest::newRow("mínima igual não obriga")
            << respostaVersoes("2.5.0", "", "1.0.12") << recente << sistema << false;
        // Versão do servidor inválida: a linha do sistema fica como estava.
        QTest::newRow("servidor inválido")
            << respostaVersoes("v2", "1.0.12", "") << recente << "Vigia — versão 1.0.12" << false;
        // The date form is accepted for the server's version and shown in the system line.
        QTest::newRow("servidor em data")
            << respostaVersoes("2026.1.15", "1.0.12", "") << recente << "Vigia — versão 2026.1.15" << false;
        // With neither "apps" nor "servidor", the check ends as up to date and the system line
        // does not change.
        QTest::newRow("sem apps") << QJsonObject{{"ok", true}} << recente << "Vigia — versão 1.0.12" << false;
    }
    void verificar()
    {
        QFETCH(QJsonObject, resposta);
        QFETCH(QString, situacao);
        QFETCH(QString, sistema);
        QFETCH(bool, pergunta);

        ClienteApi api;
        entrar(api);
        srv->roteirizar("GET", "/sobre.php",
                        RespostaRoteirizada::json({{"ok", true}, {"sobre", QJsonObject{{"produto", "Vigia"}}}}));
        // The delay keeps the check pending long enough to look at the button and the status line
        // in the meantime.
        srv->roteirizar("GET", "/versao.php", RespostaRoteirizada::json(resposta).comAtraso(100));
        DialogoSobre d(&api);
        Vista v(&d);
        // Waits for the product name first. Otherwise "/sobre.php" could arrive during the check
        // and change the system line that is compared later.
        QTRY_COMPARE_WITH_TIMEOUT(v.sistema->text(), QStringLiteral("Vigia — versão 1.0.12"), 5000);

        // Has to be running before the click, because the question is modal. It answers "Depois",
        // so no row goes on to an update.
        Respondedor r;
        v.verificar->click();
        QVERIFY(!v.verificar->isEnabled());
        QCOMPARE(v.verificar->text(), QStringLiteral("Verificando…"));
        QCOMPARE(v.situacao->text(), QStringLiteral("Consultando o servidor…"));
        QVERIFY(!v.situacao->isHidden());
        // Um segundo clique com a consulta pendente não faz nada.
        v.verificar->click();

        // The button being enabled again is the sign that the check has ended, including the
        // answer to the question.
        QTRY_VERIFY_WITH_TIMEOUT(v.verificar->isEnabled(), 5000);
        QCOMPARE(v.verificar->text(), QStringLiteral("Verificar atualizações"));
        QCOMPARE(v.situacao->text(), situacao);
        QVERIFY(!v.situacao->isHidden());
        QCOMPARE(v.sistema->text(), sistema);
        QCOMPARE(r.vistas, pergunta ? QStringList{"versaoNova"} : QStringList{});
        // The second click fell on a disabled button, so the server saw a single request.
        QCOMPARE(srv->contar("GET", "/versao.php"), 1);

        // De novo: a consulta se repete.
        v.verificar->click();
        // The click disables the button at once, so this wait does not pass on the state left by
        // the first check.
        QTRY_VERIFY_WITH_TIMEOUT(v.verificar->isEnabled(), 5000);
        QCOMPARE(srv->contar("GET", "/versao.php"), 2);
        QCOMPARE(v.situacao->text(), situacao);
    }

    void falhaNaVerificacao_data()
    {
        // Each response has to end the check with a message in the status line, whatever the kind
        // of failure.
        QTest::addColumn<RespostaRoteirizada>("resposta");
        QTest::newRow("ok falso") << RespostaRoteirizada::json({{"ok", false}});
        QTest::newRow("404") << RespostaRoteirizada::bruto("", 404);
        QTest::newRow("500") << RespostaRoteirizada::json({{"ok", false}, {"erro", "quebrou"}}, 500);
        QTest::newRow("conexão fechada") << RespostaRoteirizada::fechar();
    }
    void falhaNaVerificacao()
    {
        QFETCH(RespostaRoteirizada, resposta);
        ClienteApi api;
        entrar(api);
        srv->roteirizar("GET", "/versao.php", resposta);
        // A mensagem que o cliente da API dá para esta falha.
        QString esperada;
        // Causes the same failure directly on the client first and keeps its message. The test can
        // then require the dialog to show that very text without fixing its wording here.
        api.buscarVersoes([](const QJsonObject&) {}, nullptr, [&](const QString& m) { esperada = m; });
        QTRY_VERIFY_WITH_TIMEOUT(!esperada.isEmpty(), 5000);

        DialogoSobre d(&api);
        Vista v(&d);
        Respondedor r;
        v.verificar->click();
        QTRY_VERIFY_WITH_TIMEOUT(v.verificar->isEnabled(), 5000);
        // The client's message is shown unchanged, with no prefix.
        QCOMPARE(v.situacao->text(), esperada);
        QCOMPARE(v.verificar->text(), QStringLiteral("Verificar atualizações"));
        QCOMPARE(v.sistema->text(), QStringLiteral("Tavrin — versão 1.0.12"));
        // A failed check is told in the dialog itself, without opening a message box.
        QVERIFY(r.vistas.isEmpty());
    }

    void atualizacaoQueFalhaDizOMotivo()
    {
        // Aceita a versão nova, mas não há pacote para esta plataforma: nada é
        // trocado, o atualizador avisa e a caixa junta o motivo à linha.
        ClienteApi api;
        entrar(api);
        srv->roteirizar("GET", "/versao.php", RespostaRoteirizada::json(respostaVersoes("", "1.0.13", "")));
        DialogoSobre d(&api);
        Vista v(&d);
        Respondedor r;
        r.aceitarVersaoNova = true;
        v.verificar->click();
        // Waits for both conditions: the button is free again and the two boxes, the question and
        // the failure notice, have been answered.
        QTRY_VERIFY_WITH_TIMEOUT(v.verificar->isEnabled() && r.vistas.size() >= 2, 5000);
        QCOMPARE(r.vistas, (QStringList{"versaoNova", "Atualização não aplicada"}));
        // The trailing space is part of the prefix, as the reason is appended after it. The size
        // check below then proves that a reason follows, without fixing its text.
        const QString prefixo = QStringLiteral("Versão nova disponível: 1.0.13. ");
        QVERIFY2(v.situacao->text().startsWith(prefixo), qPrintable(v.situacao->text()));
        QVERIFY(v.situacao->text().size() > prefixo.size());
    }

    void linkDoEmailNaCorDoTema_data()
    {
        QTest::addColumn<QString>("tema");
        // One row for each theme offered, so a new theme is covered without touching this test.
        for (const auto& par : Tema::disponiveis())
            QTest::newRow(qPrintable(par.first)) << par.first;
    }
    void linkDoEmailNaCorDoTema()
    {
        // Como a janela principal aplica um tema: paleta alinhada e folha da aplicação.
        // O sublinhado do link sai na cor exata: ela tem de ser o destaque do tema,
        // legível no fundo dele, e não o azul escuro padrão.
        QFETCH(QString, tema);
        const Tema t = Tema::porNome(tema);
        // The palette belongs to the whole application; it is kept here to be put back after the
        // measurement.
        const QPalette antes = QGuiApplication::palette();
        alinharAparenciaDoSistema(t);
        qApp->setStyleSheet(t.folhaDeEstilo());
        int naCor = 0;
        {
            // The inner block destroys the dialog before the style sheet and the palette are put
            // back.
            DialogoSobre d(nullptr);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // Grabs just the e-mail label, so the accent colour used elsewhere in the dialog does
            // not enter the count.
            const QImage img = Vista(&d).email->grab().toImage();
            // Counts pixels that match the accent exactly. The smoothed edges of the letters are
            // blended with the background and mostly do not match; the underline is a solid line
            // and does.
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (QColor(img.pixel(x, y)).rgb() == t.destaque.rgb())
                        ++naCor;
        }
        // The appearance is put back before the count is checked, because a failing QVERIFY2
        // returns at once and would leave the theme on for the tests that follow.
        qApp->setStyleSheet(QString());
        QGuiApplication::setPalette(antes);
        // Asks for more than 20 pixels, so that a few chance matches are not enough; the count is
        // printed on failure.
        QVERIFY2(naCor > 20, qPrintable(QString::number(naCor)));
    }

    void capturaEmDoisTemas_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::newRow("claro") << "claro";
        QTest::newRow("escuro") << "escuro";
    }
    void capturaEmDoisTemas()
    {
        // Com TAVRIN_CAPTURAS=<pasta> a imagem fica gravada para ser olhada.
        QFETCH(QString, tema);
        const Tema t = Tema::porNome(tema);
        qApp->setStyleSheet(t.folhaDeEstilo());
        DialogoSobre d(nullptr);
        // An address with markup characters makes the captured image show the escaping as well.
        d.aplicarDados({{"email", "a&b<c>@x.com"}});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QImage imagem = d.grab().toImage();
        // Put back before the checks on the image, which return from the test if they fail.
        qApp->setStyleSheet(QString());
        QVERIFY(!imagem.isNull());
        // 520 is the minimum width of the dialog; on a scaled display the image has more pixels
        // than that, hence the comparison with >=.
        QVERIFY(imagem.width() >= 520);
        // When the variable is unset or empty nothing is written and the test ends here. Otherwise
        // the row "claro" gives "sobre-claro.png" in that folder, and a failed save fails the
        // test.
        const QString pasta = qEnvironmentVariable("TAVRIN_CAPTURAS");
        if (!pasta.isEmpty())
            QVERIFY(imagem.save(QDir(pasta).filePath(QStringLiteral("sobre-%1.png").arg(tema))));
    }
};


// The generated main creates a QApplication, which the dialogs, the style sheet and the search for
// the active modal box depend on.
QTEST_MAIN(TesteDialogoSobre)
#include "tst_dialogosobre.moc"
