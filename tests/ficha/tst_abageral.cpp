/*
 * Shows the general tab in several window sizes and checks the geometry that its layout produces.
 * One test compares the rectangles of the four metric cards with each other and with the section
 * title; the other paints live data under the application style sheet and compares each visible
 * label with its own minimum size. Both wait for the window to be exposed before measuring.
 */
#include "ficha/abageral.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QtTest>

#include "ficha/cartaometrica.h"

using namespace zarn;

// Os cartões de métrica não podem se sobrepor nem cobrir o título da seção
// seguinte, nem no tamanho padrão da ficha nem com a janela mais baixa.
class TesteAbaGeral : public QObject {
    Q_OBJECT
private slots:
    void cartoesNaoSeSobrepoem_data()
    {
        QTest::addColumn<QSize>("tamanho");
        QTest::newRow("padrão da ficha") << QSize(860, 520);
        QTest::newRow("janela baixa") << QSize(860, 240);
        // This row shrinks the width as well as the height, so the cards are also checked with
        // less than half of the usual 860 px.
        QTest::newRow("estreita e baixa") << QSize(420, 200);
    }

    void cartoesNaoSeSobrepoem()
    {
        QFETCH(QSize, tamanho);
        No no;
        no.nome = QStringLiteral("rt-1");
        AbaGeral aba(no, Tema::claro(), true);
        aba.resize(tamanho);
        aba.show();
        QVERIFY(QTest::qWaitForWindowExposed(&aba));

        // The content widget inside the tab may be taller than the tab itself, so a low window
        // need not squeeze the cards.
        QWidget* conteudo = aba.widget();
        QLabel* titulo = nullptr;
        for (QLabel* l : conteudo->findChildren<QLabel*>()) {
            if (l->text() == QStringLiteral("Ficha do dispositivo"))
                titulo = l;
        }
        QVERIFY(titulo);
        const QList<CartaoMetrica*> cartoes{aba.cartaoCpu, aba.cartaoMemoria, aba.cartaoArmazenamento,
                                            aba.cartaoLatencia};
        for (int i = 0; i < cartoes.size(); ++i) {
            // geometry() is relative to the parent widget, so comparing these rectangles requires
            // the cards and the title to share one parent.
            const QRect a = cartoes.at(i)->geometry();
            QVERIFY2(a.height() >= cartoes.at(i)->minimumHeight(), qPrintable(QString::number(a.height())));
            QVERIFY2(!a.intersects(titulo->geometry()), qPrintable(QString::number(i)));
            for (int j = i + 1; j < cartoes.size(); ++j)
                QVERIFY2(!a.intersects(cartoes.at(j)->geometry()), qPrintable(QStringLiteral("%1x%2").arg(i).arg(j)));
        }
    }

    // Com a folha de estilo do programa e dados pintados, pílulas e valores
    // dos cartões ganham o espaço que pedem (nada cortado).
    void rotulosPintadosNaoSaoCortados()
    {
        // Set on the application, so it reaches every widget in the process until the last line of
        // the test clears it.
        qApp->setStyleSheet(Tema::escuroPadrao().folhaDeEstilo());
        No no;
        AbaGeral aba(no, Tema::escuroPadrao(), true);
        aba.resize(860, 470);
        aba.show();
        QVERIFY(QTest::qWaitForWindowExposed(&aba));
        aba.pintar(QJsonObject{{"status", "online"}, {"latencia", 0.27}, {"cpu", 21.1}, {"memoria", 38.4},
                               {"armazenamento", 57.0}},
                   QJsonObject{}, QJsonObject{}, Tema::escuroPadrao());
        // New texts only queue layout requests. Running the event loop for 50 ms lets them be
        // handled; measuring at once could read the old sizes.
        QTest::qWait(50);
        for (QLabel* l : aba.widget()->findChildren<QLabel*>()) {
            if (!l->isVisible() || l->text().isEmpty())
                continue;
            QVERIFY2(l->height() >= l->minimumSizeHint().height(),
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(l->text()).arg(l->height()).arg(l->minimumSizeHint().height())));
            // A label with word wrap can be narrower than its text and grow in height instead, so
            // only the others have their width checked.
            if (!l->wordWrap())
                QVERIFY2(l->width() >= l->minimumSizeHint().width(),
                         qPrintable(QStringLiteral("%1: %2 < %3").arg(l->text()).arg(l->width()).arg(l->minimumSizeHint().width())));
        }
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TesteAbaGeral)
#include "tst_abageral.moc"
