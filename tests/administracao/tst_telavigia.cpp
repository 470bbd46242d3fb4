// A página "Vigia da IA": a linha de resumo pelas configurações do vigia,
// as seções por perfil, a decisão de uma proposta, a falha que mantém o
// último desenho, e as políticas (seção trocada inteira, diálogo que espera
// o servidor para fechar, corpo com os tipos certos).
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "administracao/dialogopolitica.h"
#include "administracao/telavigia.h"
#include "apoio/apoioteste.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// Drives the watcher page against a scripted local server and judges it by the label texts it
// draws and the requests the server records. A test builds a Cena, which logs a client in and
// scripts the GET answers, and then a TelaVigia on that client, whose first load starts by itself.
// Most tests wait for the notice or the empty policy line before they act, so a late first answer
// can't overwrite what they check. Modal dialogs block the test body, so whatever answers them has
// to be armed before the call that opens them.
const QString ROTA = QStringLiteral("/app/vigia.php");

// Collects label texts in layout order, which is why the summary line can be read as item 0. It
// walks the layout and not the page's children, so a block already taken out of the layout but not
// yet deleted is not counted.
QStringList textos(TelaVigia& t)
{
    QStringList r;
    for (int i = 0; i < t.conteudo()->count(); ++i) {
        if (QWidget* w = t.conteudo()->itemAt(i)->widget()) {
            // findChildren looks only at descendants, so a block that is itself a label has to be
            // added separately.
            if (auto* l = qobject_cast<QLabel*>(w))
                r << l->text();
            for (QLabel* l : w->findChildren<QLabel*>())
                r << l->text();
        }
    }
    return r;
}

// Builds the answer of the main route. It has no "abertos" key, so the page draws its no-anomaly
// line unless a test inserts a list, and code 7 is the one the approval test expects back.
QJsonObject resposta(const QJsonObject& config)
{
    return {{"ok", true},
            {"configuracoes", config},
            {"propostas", QJsonArray{QJsonObject{{"codigo", 7}, {"nome_dispositivo", "SW"}, {"atual", "60"},
                                                 {"proposto", "30"}, {"justificativa", "<b>picos</b>"}}}},
            {"diario", QJsonArray{QJsonObject{{"nome_dispositivo", "Cam"}, {"acao", "Reiniciar"},
                                              {"resultado", "OK"}, {"condicao", "sem ping"}, {"detalhe", ""}}}}};
}


// The tests pick entries by position. Action 0 takes no parameter and action 1 does; condition 0
// has a full range with default 90, while condition 1 has no unit, range or default.
const QJsonObject CATALOGOS{
    {"dispositivos", QJsonArray{QJsonObject{{"codigo", 12}, {"nome", "Cam"}}}},
    {"condicoes", QJsonArray{QJsonObject{{"chave", "cpu"}, {"rotulo", "CPU"}, {"unidade", "%"}, {"min", 50},
                                         {"max", 100}, {"padrao", 90}},
                             QJsonObject{{"chave", "sem"}, {"rotulo", "Sem ping"}}}},
    {"acoes", QJsonArray{QJsonObject{{"chave", "poe"}, {"rotulo", "PoE"}},
                         QJsonObject{{"chave", "ping"}, {"rotulo", "Ping"}, {"parametro", true}}}}};

// Same shape as the server's answer, so it serves both as a scripted response and as a direct
// argument to pintarPoliticas.
QJsonObject politicas(const QJsonArray& lista)
{
    return {{"ok", true}, {"politicas", lista}, {"catalogos", CATALOGOS}};
}

// Roda acao no próximo DialogoPolitica modal.
void quandoDialogoAbrir(std::function<void(DialogoPolitica*)> acao)
{
    // Polls with a timer because the call that opens the dialog doesn't return until it closes;
    // the timer still fires inside the dialog's own event loop. Arm it before opening.
    auto* t = new QTimer(qApp);
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, t, [t, acao] {
        auto* d = qobject_cast<DialogoPolitica*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // Stopped before acao runs: acao may spin the event loop itself, and a timer still ticking
        // would find the same dialog and run acao a second time.
        t->stop();
        t->deleteLater();
        // The dialog is normally gone long before the five seconds are up, and the guarded pointer
        // turns null then instead of dangling.
        QPointer<DialogoPolitica> vivo(d);
        // Closes a dialog that acao left open, so a failing test ends with a failed check and not
        // stuck in the modal loop.
        QTimer::singleShot(5000, qApp, [vivo] {
            if (vivo)
                vivo->reject();
        });
        acao(d);
    });
    t->start();
}

// Counts labels whose whole text equals this one; a label that merely contains it doesn't count.
int quantos(TelaVigia& t, const QString& texto)
{
    return int(textos(t).count(texto));
}

// Servidor de testes com o vigia e as políticas roteirizados e um cliente
// já dentro com o perfil dado.
struct Cena {
    ServidorTeste srv;
    // Declared after srv, so it is destroyed first, while the server still exists. Tests likewise
    // create the page after the Cena, so the page goes before its client.
    std::unique_ptr<ClienteApi> api;

    // Call it before building the page: the page asks for its data on its own, so the answers must
    // already be scripted. False means that the server didn't start or the login failed.
    bool iniciar(const QString& perfil = QStringLiteral("ADMINISTRADOR"), const QJsonObject& config = {})
    {
        if (!srv.iniciar())
            return false;
        api = entrarComPerfil(srv, perfil, {"dispositivos/ver"});
        srv.roteirizar("GET", ROTA, RespostaRoteirizada::json(resposta(config)));
        srv.roteirizar("GET", "/app/politicas_ia.php", RespostaRoteirizada::json(politicas({})));
        return api != nullptr;
    }
    // Último pedido gravado com esse método e caminho.
    RequisicaoGravada ultimo(const QString& metodo, const QString& caminho) const
    {
        // Each match overwrites the previous one, so the newest wins; with no match a
        // default-constructed request comes back.
        RequisicaoGravada pedido;
        for (const RequisicaoGravada& r : srv.requisicoes()) {
            if (r.metodo == metodo && r.caminho == caminho)
                pedido = r;
        }
        return pedido;
    }
};

}

// Qt Test runs each private slot as a test, and a slot named with the suffix _data supplies the
// rows for the one without it. The class has no fields, so tests share nothing through it.
class TstTelaVigia : public QObject {
    Q_OBJECT
private slots:
    void resumo_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("linha");
        // An empty configuration object means the watcher isn't available, which is a different
        // message from being switched off.
        QTest::newRow("sem vigia") << QJsonObject{}
                                   << "O vigia ainda não está disponível neste servidor (falta a atualização do banco).";
        // Being off wins over the permission to act: pode_agir is true here and still isn't
        // mentioned.
        QTest::newRow("desligado") << QJsonObject{{"ativo", false}, {"pode_agir", true}}
                                   << "O vigia está DESLIGADO nas Configurações.";
        // Only a JSON true switches it on; the number 1 isn't converted and reads as off.
        QTest::newRow("ativo como número") << QJsonObject{{"ativo", 1}} << "O vigia está DESLIGADO nas Configurações.";
        const QString inicio = "O vigia analisa o parque a cada %1 minutos e a IA escreve o diagnóstico dos problemas. ";
        // Permission to restart counts for nothing without pode_agir. The interval is missing too,
        // so the sentence says 5.
        QTest::newRow("só observa") << QJsonObject{{"ativo", true}, {"pode_reiniciar", true}}
                                    << inicio.arg(5) + "A IA está em modo SÓ OBSERVAÇÃO (não executa nada).";
        QTest::newRow("age e reinicia")
            << QJsonObject{{"ativo", true}, {"intervalo_min", 10}, {"pode_agir", true}, {"pode_reiniciar", true}}
            << inicio.arg(10) + "A IA pode agir pelas políticas, inclusive reiniciar equipamentos.";
        QTest::newRow("age sem reiniciar") << QJsonObject{{"ativo", true}, {"pode_agir", true}}
                                           << inicio.arg(5) + "A IA pode agir pelas políticas (sem reiniciar).";
        // Intervalo que não é inteiro positivo: o padrão de 5 minutos.
        const QString observa = "A IA está em modo SÓ OBSERVAÇÃO (não executa nada).";
        QTest::newRow("intervalo fracionário") << QJsonObject{{"ativo", true}, {"intervalo_min", 7.5}}
                                               << inicio.arg(5) + observa;
        QTest::newRow("intervalo zero") << QJsonObject{{"ativo", true}, {"intervalo_min", 0}} << inicio.arg(5) + observa;
        QTest::newRow("intervalo negativo") << QJsonObject{{"ativo", true}, {"intervalo_min", -3}}
                                            << inicio.arg(5) + observa;
        QTest::newRow("intervalo em texto") << QJsonObject{{"ativo", true}, {"intervalo_min", "10"}}
                                            << inicio.arg(5) + observa;
        // 1e12 is a whole number but far beyond a 32-bit int (about 2.1e9), so it gets the default
        // of 5 too.
        QTest::newRow("intervalo enorme") << QJsonObject{{"ativo", true}, {"intervalo_min", 1e12}}
                                          << inicio.arg(5) + observa;
        // What counts is the value and not how it is written: 7.0 has no fractional part and is
        // accepted as 7.
        QTest::newRow("intervalo 7.0") << QJsonObject{{"ativo", true}, {"intervalo_min", 7.0}} << inicio.arg(7) + observa;
    }
    void resumo()
    {
        QFETCH(QJsonObject, config);
        QFETCH(QString, linha);
        Cena c;
        QVERIFY(c.iniciar(QStringLiteral("ADMINISTRADOR"), config));
        TelaVigia t(c.api.get(), Tema::claro());
        QTRY_COMPARE(t.rotuloAviso()->text(), QStringLiteral("Painel atualizado."));
        const QStringList ts = textos(t);
        // value(0) yields an empty string when nothing was drawn, so the comparison fails cleanly
        // instead of reading past the list.
        QCOMPARE(ts.value(0), linha);
        // contains compares whole strings, so this looks for the heading with nothing after its
        // final space.
        QVERIFY(!ts.contains(QStringLiteral("Resumo do dia ")));
        QVERIFY(ts.contains(QStringLiteral("Nenhuma anomalia em aberto — o parque está quieto.")));
        QVERIFY(ts.contains(QStringLiteral("sem ping")));
        // Texto do servidor não vira marcação.
        QVERIFY(ts.contains(QStringLiteral("<b>picos</b>")));
    }

    // Propostas e políticas só para o perfil de administrador, escrito como o servidor o manda.
    void secoesPorPerfil_data()
    {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<bool>("administra");
        QTest::newRow("administrador") << "ADMINISTRADOR" << true;
        // The comparison is case-sensitive: the same word in lower case gets neither section.
        QTest::newRow("em minúsculas não é o perfil") << "administrador" << false;
        QTest::newRow("operador") << "OPERADOR" << false;
    }
    void secoesPorPerfil()
    {
        QFETCH(QString, perfil);
        QFETCH(bool, administra);
        Cena c;
        QVERIFY(c.iniciar(perfil));
        TelaVigia t(c.api.get(), Tema::claro());
        QTRY_COMPARE(t.rotuloAviso()->text(), QStringLiteral("Painel atualizado."));
        if (administra) {
            QTRY_COMPARE(c.srv.contar("GET", "/app/politicas_ia.php"), 1);
        } else {
            // An absent request can't be waited for, so a fixed pause gives a stray one time to
            // arrive before the count is checked for zero.
            QTest::qWait(100);
            QCOMPARE(c.srv.contar("GET", "/app/politicas_ia.php"), 0);
        }
        QCOMPARE(textos(t).contains(QStringLiteral("Propostas da IA (ajustes do monitoramento)")), administra);
        QCOMPARE(quantos(t, "Políticas — o que a IA pode fazer sozinha"), administra ? 1 : 0);
    }

    void aprovarMandaDecisaoERecarrega()
    {
        Cena c;
        QVERIFY(c.iniciar());
        c.srv.roteirizar("POST", "/app/vigia_proposta.php", RespostaRoteirizada::json({{"ok", true}}));
        TelaVigia t(c.api.get(), Tema::claro());
        QTRY_COMPARE(t.rotuloAviso()->text(), QStringLiteral("Painel atualizado."));
        QPushButton* aprovar = nullptr;
        for (QPushButton* b : t.findChildren<QPushButton*>()) {
            if (b->text() == "Aprovar")
                aprovar = b;
        }
        QVERIFY(aprovar);
        aprovar->click();
        // The first GET is the page's initial load; the second can only follow the decision, which
        // proves the reload.
        QTRY_COMPARE(c.srv.contar("GET", ROTA), 2);
        QCOMPARE(c.ultimo("POST", "/app/vigia_proposta.php").json(), QJsonObject({{"codigo", 7}, {"decisao", "aprovar"}}));
    }

    void falhaMantemODesenho()
    {
        Cena c;
        QVERIFY(c.iniciar());
        TelaVigia t(c.api.get(), Tema::claro());
        // Waiting for the policy line, and not just the notice, lets both sections settle.
        // Otherwise the item count saved next could change for reasons unrelated to the failure.
        QTRY_COMPARE(quantos(t, "Nenhuma política ainda — a IA está só observando."), 1);
        const int itens = t.conteudo()->count();
        // Scripts a new answer for a route that Cena already scripted; the next request gets the
        // 500, and its "mensagem" must become the notice.
        c.srv.roteirizar("GET", ROTA, RespostaRoteirizada::json({{"ok", false}, {"mensagem", "banco fora"}}, 500));
        t.atualizar();
        QTRY_COMPARE(t.rotuloAviso()->text(), QStringLiteral("banco fora"));
        QCOMPARE(t.conteudo()->count(), itens);
    }

    void politicasTrocamSoASecao()
    {
        Cena c;
        QVERIFY(c.iniciar());
        TelaVigia t(c.api.get(), Tema::claro());
        QTRY_COMPARE(quantos(t, "Nenhuma política ainda — a IA está só observando."), 1);
        // The loading line must be replaced by the result, not left above it.
        QCOMPARE(quantos(t, "Carregando as políticas…"), 0);
        c.srv.roteirizar("GET", "/app/politicas_ia.php",
                         RespostaRoteirizada::json(politicas({QJsonObject{{"codigo", 3}, {"nome_dispositivo", "Cam"},
                                                                          {"condicao_rotulo", "CPU"}, {"limiar", 80},
                                                                          {"unidade", "%"}, {"acao_rotulo", "PoE"}}})));
        // Two loads in a row put two answers on their way; each must replace the section, or the
        // card and the heading would show up twice.
        t.carregarPoliticas();
        t.carregarPoliticas();
        QTRY_COMPARE(quantos(t, "Cam — se CPU (80 %) → PoE"), 1);
        // The first answer is enough to satisfy the wait above. This pause lets the second arrive,
        // so the repeated count would catch a duplicate.
        QTest::qWait(200);
        QCOMPARE(quantos(t, "Cam — se CPU (80 %) → PoE"), 1);
        QCOMPARE(quantos(t, "Políticas — o que a IA pode fazer sozinha"), 1);
        // The scripted policy carries no "ativo", and its card shows it as off.
        QCOMPARE(quantos(t, "Desligada"), 1);
        QVERIFY(textos(t).contains(QStringLiteral("Diagnósticos em aberto")));
    }

    // Só objetos viram cartão (um número no lugar de uma política não é uma
    // política em branco com "Editar"), e uma lista enorme mostra no máximo
    // 200 cartões e a conta do resto, em vez de travar a tela montando todos.
    void cartoesSoDeObjetosEAteOMaximo_data()
    {
        QTest::addColumn<bool>("politica"); // a seção das políticas, ou a dos diagnósticos
        QTest::addColumn<QJsonArray>("lista");
        QTest::addColumn<int>("cartoes");
        QTest::addColumn<QString>("linhaFinal");
        const QJsonObject pol{{"codigo", 3}, {"nome_dispositivo", "Cam"}, {"condicao_rotulo", "CPU"},
                              {"limiar", 80}, {"unidade", "%"}, {"acao_rotulo", "PoE"}};
        const QJsonObject diag{{"nome_dispositivo", "SW"}, {"diagnostico", "picos"}, {"aberto_em", "ontem"}};
        auto repetida = [](const QJsonObject& o, int n) {
            QJsonArray a;
            for (int i = 0; i < n; ++i)
                a.append(o);
            return a;
        };
        // Four of the five elements are a number, a text, a null and an array; only pol is an
        // object, hence 1 card. An empty last line means that no closing line is checked.
        QTest::newRow("políticas: lixo no meio") << true << QJsonArray{7, "x", QJsonValue(), QJsonArray{1}, pol} << 1
                                                << QString();
        // A list with nothing usable must read exactly like an empty one.
        QTest::newRow("políticas: só lixo") << true << QJsonArray{7, 8} << 0
                                           << QStringLiteral("Nenhuma política ainda — a IA está só observando.");
        // 250 policies minus the 200 cards shown leaves the 50 in the closing line; the
        // diagnostics row below gives 230 - 200 = 30.
        QTest::newRow("políticas: além do máximo") << true << repetida(pol, 250) << 200
                                                  << QStringLiteral("… e mais 50 que não cabem nesta lista.");
        QTest::newRow("diagnósticos: lixo no meio") << false << QJsonArray{true, diag, "y"} << 1 << QString();
        QTest::newRow("diagnósticos: além do máximo") << false << repetida(diag, 230) << 200
                                                     << QStringLiteral("… e mais 30 que não cabem nesta lista.");
    }

    void cartoesSoDeObjetosEAteOMaximo()
    {
        QFETCH(bool, politica);
        QFETCH(QJsonArray, lista);
        QFETCH(int, cartoes);
        QFETCH(QString, linhaFinal);
        Cena c;
        QVERIFY(c.iniciar());
        TelaVigia t(c.api.get(), Tema::claro());
        // Lets the initial answers land first: the test then paints directly, and a late answer
        // would draw over it.
        QTRY_COMPARE(quantos(t, "Nenhuma política ainda — a IA está só observando."), 1);
        if (politica) {
            t.pintarPoliticas(politicas(lista));
        } else {
            QJsonObject r = resposta({});
            r.insert("abertos", lista);
            t.pintarVigia(r);
        }
        // Flushes pending deleteLater calls, so widgets discarded by the repaint are gone before
        // the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int n = 0;
        // Counts cards by a fragment of their text: " — se " for policies, a leading "Desde " for
        // diagnostics. The section heading and the empty line also have a dash, but not followed
        // by "se", so they don't match.
        for (const QString& texto : textos(t))
            n += politica ? texto.contains(QStringLiteral(" — se ")) : texto.startsWith(QStringLiteral("Desde "));
        QCOMPARE(n, cartoes);
        if (!linhaFinal.isEmpty())
            QCOMPARE(quantos(t, linhaFinal), 1);
    }

    // Um bloco tirado do painel some na hora: até ser apagado ele ficaria
    // à mostra na última posição, por cima do que entrou no lugar.
    void blocosTiradosSomemNaHora()
    {
        Cena c;
        QVERIFY(c.iniciar());
        TelaVigia t(c.api.get(), Tema::claro());
        t.resize(900, 700);
        // isVisible is true only for widgets on a window that is actually shown, so without this
        // each count would be zero and the test would prove nothing.
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        QTRY_COMPARE(quantos(t, "Nenhuma política ainda — a IA está só observando."), 1);
        // Unlike textos, this searches the page's children and not the layout, so it also finds
        // blocks already removed from the layout and awaiting deletion.
        auto visiveis = [&t](const QString& texto) {
            int n = 0;
            for (QLabel* l : t.findChildren<QLabel*>())
                n += l->isVisible() && l->text() == texto;
            return n;
        };
        // No event loop runs between painting and counting, so deferred deletion can't help: the
        // old block has to be hidden by the repaint itself.
        t.pintarVigia(resposta({}));
        QCOMPARE(visiveis(QStringLiteral("Nenhuma política ainda — a IA está só observando.")), 0);
        t.pintarPoliticas(politicas({}));
        QCOMPARE(visiveis(QStringLiteral("Carregando as políticas…")), 0);
    }

    void dialogoEsperaOServidorEGuardaODigitado()
    {
        Cena c;
        QVERIFY(c.iniciar());
        c.srv.roteirizar("POST", "/app/politicas_ia.php",
                         RespostaRoteirizada::json({{"ok", false}, {"mensagem", "limiar fora"}}, 400));
        TelaVigia t(c.api.get(), Tema::claro());
        QTRY_COMPARE(t.rotuloAviso()->text(), QStringLiteral("Painel atualizado."));
        QString erro;
        QString alvo;
        // Starts at the value that fails, so the test can't pass if the dialog never opens and the
        // lambda never runs.
        bool alvoVisivel = true;
        quandoDialogoAbrir([&](DialogoPolitica* d) {
            // Read before the action changes: action 0 takes no parameter, so its field must start
            // hidden.
            alvoVisivel = !d->campoParametro->isHidden();
            d->escolhaAcao->setCurrentIndex(1);
            // The spaces at both ends are deliberate: the request must carry the trimmed text
            // while the field keeps what was typed.
            d->campoParametro->setText("  8.8.8.8 ");
            d->botoes->button(QDialogButtonBox::Save)->click();
            (void)QTest::qWaitFor([&] { return d->rotuloErro->isVisibleTo(d); }, 5000);
            erro = d->rotuloErro->text();
            alvo = d->campoParametro->text();
            // A refused save leaves the dialog open, so it is closed by hand once the error and
            // the field have been read.
            d->reject();
        });
        // Returns only when the dialog closes, so the captured variables are already filled in
        // below. The empty object means a new policy.
        t.abrirDialogoPolitica({}, CATALOGOS);
        QVERIFY(!alvoVisivel);
        QCOMPARE(erro, QStringLiteral("limiar fora"));
        QCOMPARE(alvo, QStringLiteral("  8.8.8.8 "));
        const QJsonObject corpo = c.ultimo("POST", "/app/politicas_ia.php").json();
        // The first device entry is sent as an empty text, neither null nor a missing key.
        QCOMPARE(corpo.value("dispositivo"), QJsonValue(QString()));
        QCOMPARE(corpo.value("condicao").toString(), QStringLiteral("cpu"));
        // Nobody touched the limit, so it is the "padrao" of the first condition, 90.
        QCOMPARE(corpo.value("limiar").toInt(), 90);
        QCOMPARE(corpo.value("parametro").toString(), QStringLiteral("8.8.8.8"));
        // Comparing QJsonValue checks the type too: the number 1 is required, and true would fail.
        QCOMPARE(corpo.value("ativo"), QJsonValue(1));
        // A new policy has no code to send, and "excluir" belongs only to the deletion request.
        QVERIFY(!corpo.contains("codigo"));
        QVERIFY(!corpo.contains("excluir"));
        QCOMPARE(t.rotuloAviso()->text(), QStringLiteral("limiar fora"));
    }

    void editarMostraOGuardado()
    {
        ClienteApi api;
        const QJsonObject politica{{"codigo", 4}, {"dispositivo", QJsonValue()}, {"condicao", "cpu"},
                                   {"limiar", 80}, {"acao", "poe"}};
        // Built without being opened, so its fields and corpo() can be checked directly, with no
        // event loop or server.
        DialogoPolitica d(politica, CATALOGOS, Tema::claro());
        QCOMPARE(d.windowTitle(), QStringLiteral("Editar política"));
        QCOMPARE(d.escolhaDispositivo->currentIndex(), 0);
        // The stored limit wins over the default of 90 when the dialog opens.
        QCOMPARE(d.campoLimiar->value(), 80);
        // The policy has no "ativo", and the dialog then starts with the box ticked.
        QVERIFY(d.caixaAtiva->isChecked());
        d.escolhaAcao->setCurrentIndex(1);
        // Changing the action refills the limit with the condition's default, so the stored 80
        // gives way to 90.
        QCOMPARE(d.campoLimiar->value(), 90);
        QCOMPARE(d.corpo().value("codigo").toInt(), 4);
        d.escolhaCondicao->setCurrentIndex(1);
        // This condition has no "min" or "max", so both ends of the range become 0, and the
        // missing unit leaves a gap in the text.
        QCOMPARE(d.campoLimiar->maximum(), 0);
        QCOMPARE(d.rotuloUnidade->text(), QStringLiteral("em , de 0 a 0"));
    }

    // A política editada guarda o código ao salvar. Sem um código inteiro
    // positivo não há como dizer qual gravar: o diálogo não salva, em vez de
    // mandar um corpo sem "codigo", que o servidor grava como política nova.
    void editarGuardaOCodigo_data()
    {
        // The column holds a QJsonValue so that the rows can differ in type as well as in value: 4
        // and "4" must end differently.
        QTest::addColumn<QJsonValue>("codigo");
        QTest::addColumn<bool>("salva");
        QTest::newRow("código 4") << QJsonValue(4) << true;
        // Undefined stands for a missing key: the test skips the insertion for this row.
        QTest::newRow("sem código") << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("código zero") << QJsonValue(0) << false;
        QTest::newRow("código em texto") << QJsonValue(QStringLiteral("4")) << false;
        QTest::newRow("código fracionário") << QJsonValue(4.5) << false;
    }
    void editarGuardaOCodigo()
    {
        QFETCH(QJsonValue, codigo);
        QFETCH(bool, salva);
        Cena c;
        QVERIFY(c.iniciar());
        c.srv.roteirizar("POST", "/app/politicas_ia.php", RespostaRoteirizada::json({{"ok", true}}));
        TelaVigia t(c.api.get(), Tema::claro());
        QTRY_COMPARE(t.rotuloAviso()->text(), QStringLiteral("Painel atualizado."));
        QJsonObject politica{{"dispositivo", 12}, {"condicao", "cpu"}, {"limiar", 80}, {"acao", "poe"}};
        if (!codigo.isUndefined())
            politica.insert("codigo", codigo);
        // Starts as the opposite of what is expected, so the comparison fails if the dialog never
        // appears.
        bool salvarHabilitado = !salva;
        QString erro;
        quandoDialogoAbrir([&](DialogoPolitica* d) {
            QPushButton* botao = d->botoes->button(QDialogButtonBox::Save);
            salvarHabilitado = botao->isEnabled();
            erro = d->rotuloErro->isVisibleTo(d) ? d->rotuloErro->text() : QString();
            // Clicked in both cases: click() does nothing on a disabled button, so no request may
            // leave when the code is invalid.
            botao->click();
            // With a valid code the accepted save closes the dialog by itself. Otherwise it stays
            // open and must be rejected here, after a pause in which a wrong request would show
            // up.
            if (!salva) {
                QTest::qWait(100);
                d->reject();
            }
        });
        t.abrirDialogoPolitica(politica, CATALOGOS);
        QCOMPARE(salvarHabilitado, salva);
        if (salva) {
            QTRY_COMPARE(c.srv.contar("POST", "/app/politicas_ia.php"), 1);
            const QJsonObject corpo = c.ultimo("POST", "/app/politicas_ia.php").json();
            QCOMPARE(corpo.value("codigo"), QJsonValue(4));
            // The device arrives as the number 12 and goes back as the text "12".
            QCOMPARE(corpo.value("dispositivo"), QJsonValue(QStringLiteral("12")));
            QVERIFY(erro.isEmpty());
        } else {
            QTest::qWait(100);
            QCOMPARE(c.srv.contar("POST", "/app/politicas_ia.php"), 0);
            QCOMPARE(erro, QStringLiteral("Esta política veio do servidor sem código: não dá para saber qual "
                                          "gravar. Atualize o painel e tente de novo."));
        }
    }

    void excluirPoliticaSoComSim()
    {
        Cena c;
        QVERIFY(c.iniciar());
        c.srv.roteirizar("POST", "/app/politicas_ia.php", RespostaRoteirizada::json({{"ok", true}}));
        TelaVigia t(c.api.get(), Tema::claro());
        QTRY_COMPARE(t.rotuloAviso()->text(), QStringLiteral("Painel atualizado."));
        {
            // The inner block ends this responder before the next is created; with both alive, the
            // "No" one could answer the second question.
            RespondedorDeCaixas nao(QStringLiteral("No"));
            t.excluirPolitica(3, "CPU");
            // Can be checked at once because excluirPolitica returns only after the box has been
            // answered.
            QCOMPARE(nao.textos, QStringList{"Excluir a política \"CPU\"?"});
        }
        QTest::qWait(100);
        QCOMPARE(c.srv.contar("POST", "/app/politicas_ia.php"), 0);
        RespondedorDeCaixas sim(QStringLiteral("Yes"));
        t.excluirPolitica(3, "CPU");
        QTRY_COMPARE(c.srv.contar("POST", "/app/politicas_ia.php"), 1);
        // Deletion sends the code and the number 1, nothing else; the comparison covers the whole
        // object, so an extra key would fail.
        QCOMPARE(c.ultimo("POST", "/app/politicas_ia.php").json(), QJsonObject({{"codigo", 3}, {"excluir", 1}}));
    }

    // O nome da política vem do servidor: a pergunta o mostra como é.
    void excluirPoliticaComNomeQueSoPareceHtml()
    {
        Cena c;
        QVERIFY(c.iniciar());
        TelaVigia t(c.api.get(), Tema::claro());
        RespondedorDeCaixas nao(QStringLiteral("No"));
        t.excluirPolitica(3, HTML_DO_SERVIDOR);
        // Checks vistos, the text as it appears on screen, and not the raw string given to the
        // box, which would be the same even if the markup were interpreted.
        QCOMPARE(nao.vistos, QStringList{QStringLiteral("Excluir a política \"%1\"?").arg(HTML_DO_SERVIDOR)});
        QCOMPARE(nao.titulos, QStringList{"Excluir política"});
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TstTelaVigia)
#include "tst_telavigia.moc"
