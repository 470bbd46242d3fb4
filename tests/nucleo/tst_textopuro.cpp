/*
 * Checks that strings holding markup reach the user character by character, in tooltips and in
 * message boxes. The tooltip test passes each string through dicaLiteral and compares what
 * dicaComoAparece reads from the result with the input. The box tests read the box with
 * comoAparece. A modal question blocks its caller, so responderProxima is called first to queue
 * the answer, and it reports back through pointers to the test's locals.
 */
#include "nucleo/textopuro.h"

#include <QApplication>
#include <QPushButton>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "apoio/textovisto.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// Responde a próxima caixa com o botão dado e guarda o que ela mostrou.
void responderProxima(QMessageBox::StandardButton botao, QString* visto, QMessageBox::StandardButton* padrao)
{
    // The timer fires only when an event loop runs, here the one of the box opened afterwards. The
    // pointers are copied into the lambda, so their targets must live until the box is answered.
    QTimer::singleShot(0, [=] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* c = qobject_cast<QMessageBox*>(w); c && c->isVisible()) {
                *visto = comoAparece(c);
                *padrao = c->standardButton(c->defaultButton());
                // The click ends the box, so its text and default button are read before it.
                c->button(botao)->click();
                return;
            }
        }
        // No box is visible yet, so the search is queued again for a later turn of the loop.
        responderProxima(botao, visto, padrao);
    });
}

}

class TstTextoPuro : public QObject {
    Q_OBJECT
private slots:
    void dicaMostraOTextoComoE_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("igual");  // um texto que o Qt não toma por HTML volta igual
        QTest::newRow("texto comum") << "Cota do dia esgotada." << true;
        QTest::newRow("html do servidor") << HTML_DO_SERVIDOR << false;
        QTest::newRow("marca no meio") << "Clique para copiar <b>x</b>" << false;
        QTest::newRow("entidade escrita") << "&lt;b&gt; é como se escreve" << false;
        QTest::newRow("menor que solto") << "a < b e c > d" << false;  // o Qt acha "< b" uma marca
        QTest::newRow("menor sem marca") << "1 < 2" << true;
        // HTML would collapse the line break and the double spaces, so keeping them takes more
        // than escaping the tags.
        QTest::newRow("duas linhas") << "primeira <i>linha</i>\nsegunda  com  espaços" << false;
        QTest::newRow("vazio") << "" << true;
    }
    void dicaMostraOTextoComoE()
    {
        QFETCH(QString, texto);
        QFETCH(bool, igual);
        const QString dica = dicaLiteral(texto);
        QCOMPARE(dicaComoAparece(dica), texto);
        // The second check tells whether the string was left as it was or had to be rewritten to
        // look the same.
        QCOMPARE(dica == texto, igual);
    }

    // O texto informativo nasce com formato automático: a caixa sozinha não o muda.
    void caixaComInformativo()
    {
        QMessageBox caixa(QMessageBox::Warning, "T", HTML_DO_SERVIDOR);
        caixa.setInformativeText(QStringLiteral("versão <b>9</b>"));
        textoPuro(&caixa);
        QCOMPARE(comoAparece(&caixa), HTML_DO_SERVIDOR + QStringLiteral("\nversão <b>9</b>"));
        // A null box is accepted; the test passes by getting past this call.
        textoPuro(nullptr);
    }

    void perguntaSimOuNao_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<int>("padrao");
        QTest::addColumn<bool>("sim");
        QTest::newRow("sim") << int(QMessageBox::Yes) << int(QMessageBox::No) << true;
        QTest::newRow("não") << int(QMessageBox::No) << int(QMessageBox::No) << false;
        // With NoButton the default is left to Qt, so the check on the default button below is
        // skipped for this row.
        QTest::newRow("sim, padrão do Qt") << int(QMessageBox::Yes) << int(QMessageBox::NoButton) << true;
    }
    void perguntaSimOuNao()
    {
        QFETCH(int, resposta);
        QFETCH(int, padrao);
        QFETCH(bool, sim);
        QString visto;
        QMessageBox::StandardButton padraoVisto = QMessageBox::NoButton;
        responderProxima(QMessageBox::StandardButton(resposta), &visto, &padraoVisto);
        QCOMPARE(perguntarEmTextoPuro(nullptr, "T", HTML_DO_SERVIDOR, QMessageBox::StandardButton(padrao)), sim);
        QCOMPARE(visto, HTML_DO_SERVIDOR);
        if (padrao != QMessageBox::NoButton)
            QCOMPARE(int(padraoVisto), padrao);
    }
};

QTEST_MAIN(TstTextoPuro)
#include "tst_textopuro.moc"
