// A página da conversa com a IA desenhada de verdade num QTextBrowser: os
// turnos do operador ficam à direita, os do agente à esquerda, nas duas larguras.
#include <QJsonArray>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include "ficha/paginaconversaia.h"
#include "nucleo/tema.h"

using namespace zarn;

class TestePaginaConversaIA : public QObject {
    Q_OBJECT

    // Onde ficou, na vista, o começo e o fim de um texto da página.
    static QRect ondeFicou(QTextBrowser& vista, const QString& texto)
    {
        const QTextCursor achado = vista.document()->find(texto);
        if (achado.isNull())
            return {};
        QTextCursor inicio(vista.document());
        inicio.setPosition(achado.selectionStart());
        QTextCursor fim(vista.document());
        fim.setPosition(achado.selectionEnd());
        return vista.cursorRect(inicio) | vista.cursorRect(fim);
    }

private slots:
    void turnosDoOperadorADireita_data()
    {
        QTest::addColumn<int>("largura");
        QTest::addColumn<QString>("pedido");
        QTest::newRow("painel da ficha") << 620 << "qual o uso de CPU";
        QTest::newRow("largo") << 1100 << "qual o uso de CPU";
        QTest::newRow("pedido curto") << 620 << "oi";
    }

    void turnosDoOperadorADireita()
    {
        QFETCH(int, largura);
        QFETCH(QString, pedido);
        const QJsonArray itens{QJsonObject{{"codigo", 1},
                                           {"pedido", pedido},
                                           {"status", "RESPONDIDA"},
                                           {"resposta", "Uso de CPU em 7%."}}};
        PaginaConversaIA::Situacao situacao;
        QHash<int, bool> aguardando;
        QTextBrowser vista;
        vista.resize(largura, 400);
        vista.document()->setDefaultStyleSheet(PaginaConversaIA::folha(Tema::claro()));
        vista.setHtml(PaginaConversaIA::html(itens, situacao, aguardando));
        vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vista));

        const int w = vista.viewport()->width();
        const QRect eu = ondeFicou(vista, pedido);
        const QRect ia = ondeFicou(vista, QStringLiteral("Uso de CPU em 7%."));
        QVERIFY(eu.isValid() && ia.isValid());
        // O pedido do operador termina encostado à direita, depois do vão de
        // 20%; a resposta do agente começa na borda esquerda.
        QVERIFY2(eu.left() >= w / 5, qPrintable(QStringLiteral("pedido em x=%1 de %2").arg(eu.left()).arg(w)));
        QVERIFY2(eu.right() > w * 8 / 10, qPrintable(QStringLiteral("pedido até x=%1 de %2").arg(eu.right()).arg(w)));
        QVERIFY(ia.left() < w / 10);
    }
};

QTEST_MAIN(TestePaginaConversaIA)
#include "tst_paginaconversaia.moc"
