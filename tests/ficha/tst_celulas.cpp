#include "ficha/botaocopiar.h"
#include "ficha/textoquebrado.h"
#include "ficha/itemnumerico.h"
#include "ficha/itemtexto.h"
#include "apoio/textovisto.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace zarn;
using namespace zarn::teste;

namespace {

// Textos da primeira coluna de uma tabela, de cima para baixo.
QStringList coluna(const QTableWidget& t)
{
    QStringList r;
    for (int i = 0; i < t.rowCount(); ++i)
        r << t.item(i, 0)->text();
    return r;
}

}

class TesteCelulas : public QObject {
    Q_OBJECT
private slots:
    void numericoComparaPorValor_data()
    {
        QTest::addColumn<QString>("textoA");
        QTest::addColumn<double>("valorA");
        QTest::addColumn<QString>("textoB");
        QTest::addColumn<double>("valorB");
        QTest::addColumn<bool>("aMenor");
        QTest::addColumn<bool>("bMenor");
        QTest::newRow("9 antes de 10, ao contrário do texto") << "9 ms" << 9.0 << "10 ms" << 10.0 << true << false;
        QTest::newRow("iguais: nenhum é menor") << "5" << 5.0 << "5,0" << 5.0 << false << false;
        QTest::newRow("traço mostrado, valor manda") << "—" << -1.0 << "1 kbps" << 1000.0 << true << false;
        QTest::newRow("negativos") << "-3" << -3.0 << "-20" << -20.0 << false << true;
    }
    void numericoComparaPorValor()
    {
        QFETCH(QString, textoA);
        QFETCH(double, valorA);
        QFETCH(QString, textoB);
        QFETCH(double, valorB);
        QFETCH(bool, aMenor);
        QFETCH(bool, bMenor);
        const ItemNumerico a(textoA, valorA);
        const ItemNumerico b(textoB, valorB);
        QCOMPARE(a < b, aMenor);
        QCOMPARE(b < a, bMenor);
    }

    void numericoContraCelulaComumUsaTexto()
    {
        const ItemNumerico n(QStringLiteral("10"), 10);
        const QTableWidgetItem comum(QStringLiteral("9"));
        // "10" < "9" como texto, embora 10 > 9.
        QVERIFY(n < comum);
        QCOMPARE(n.type(), int(QTableWidgetItem::Type));
    }

    void numericoOrdenaColunaEGuardaAlinhamento()
    {
        QTableWidget t(3, 1);
        t.setItem(0, 0, new ItemNumerico(QStringLiteral("10 ms"), 10));
        t.setItem(1, 0, new ItemNumerico(QStringLiteral("9 ms"), 9));
        t.setItem(2, 0, new ItemNumerico(QStringLiteral("—"), 1e300));
        t.sortItems(0, Qt::AscendingOrder);
        QCOMPARE(coluna(t), (QStringList{"9 ms", "10 ms", "—"}));
        QTableWidgetItem* item = t.item(0, 0);
        item->setText(QStringLiteral("novo"));
        QCOMPARE(item->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(item->data(Qt::TextAlignmentRole).toInt(), 130);
    }

    void textoOrdenaSemCaixa()
    {
        QTableWidget t(3, 1);
        t.setItem(0, 0, new ItemTexto(QStringLiteral("beta")));
        t.setItem(1, 0, new ItemTexto(QStringLiteral("Alfa")));
        t.setItem(2, 0, new ItemTexto(QStringLiteral("gama")));
        t.sortItems(0, Qt::AscendingOrder);
        QCOMPARE(coluna(t), (QStringList{"Alfa", "beta", "gama"}));
        t.sortItems(0, Qt::DescendingOrder);
        QCOMPARE(coluna(t), (QStringList{"gama", "beta", "Alfa"}));
        QVERIFY(!(ItemTexto(QStringLiteral("ABC")) < ItemTexto(QStringLiteral("abc"))));
    }

    void botaoCopiarAparencia()
    {
        QWidget pai;
        QPushButton* b = criarBotaoCopiar(QStringLiteral("10.0.0.1/24"), QStringLiteral("10.0.0.1"), &pai);
        QCOMPARE(b->parent(), &pai);
        QCOMPARE(b->objectName(), QStringLiteral("botaoCopiar"));
        QVERIFY(b->isFlat());
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(b->toolTip(), QStringLiteral("Clique para copiar 10.0.0.1"));
        QCOMPARE(b->text(), QStringLiteral("10.0.0.1/24"));
        // Um valor do servidor que parece HTML aparece na dica como é.
        QPushButton* html = criarBotaoCopiar(QStringLiteral("x"), HTML_DO_SERVIDOR, &pai);
        QCOMPARE(dicaComoAparece(html->toolTip()), QStringLiteral("Clique para copiar ") + HTML_DO_SERVIDOR);
    }

    // Dois cliques seguidos: copia as duas vezes e o texto volta uma vez só no
    // fim, cerca de 900 ms depois do segundo clique.
    void botaoCopiarConfirmaEVolta()
    {
        QWidget pai;
        QPushButton* b = criarBotaoCopiar(QStringLiteral("AA:BB"), QStringLiteral("aa:bb"), &pai);
        QClipboard* area = QGuiApplication::clipboard();
        area->setText(QStringLiteral("outro"));
        b->click();
        QCOMPARE(area->text(), QStringLiteral("aa:bb"));
        QCOMPARE(b->text(), QStringLiteral("copiado!"));
        QTest::qWait(500);
        area->setText(QStringLiteral("outro"));
        b->click();
        QElapsedTimer relogio;
        relogio.start();
        QCOMPARE(area->text(), QStringLiteral("aa:bb"));
        // A volta do primeiro clique já passou e não mudou nada que importe.
        QTRY_COMPARE_WITH_TIMEOUT(b->text(), QStringLiteral("AA:BB"), 3000);
        QVERIFY(relogio.elapsed() >= 300);
        QTest::qWait(MS_CONFIRMACAO_COPIA + 100);
        QCOMPARE(b->text(), QStringLiteral("AA:BB"));
    }

    // O texto das células que quebram: em qualquer largura, nenhuma linha
    // começa com um separador e o MAC (ou a hora) fica inteiro numa linha.
    void valoresQuebramDepoisDoSeparador_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("inteiro");
        QTest::newRow("cliente") << QStringLiteral("cpe-sitio-aurora · 4C:5E:0B:C6:42:00 · 192.168.50.100")
                                 << QStringLiteral("4C:5E:0B:C6:42:00");
        QTest::newRow("taxas") << QStringLiteral("130Mbps-20MHz/2S / 117Mbps-20MHz/2S")
                               << QStringLiteral("130Mbps-20MHz/2S");
        QTest::newRow("tráfego") << QStringLiteral("1.4 Mbps / 3.3 Mbps") << QStringLiteral("1.4");
        QTest::newRow("conectado") << QStringLiteral("1d 18h · 11 km · retx 7 · RouterOS 7.14.2 · 12:30")
                                   << QStringLiteral("12:30");
    }

    void valoresQuebramDepoisDoSeparador()
    {
        QFETCH(QString, texto);
        QFETCH(QString, inteiro);
        const QString colado = colarValores(texto);
        QString visivel = colado;
        visivel.remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' '));
        QCOMPARE(visivel, texto);
        const QFont fonte;
        const int maiorPalavra = larguraDaMaiorPalavra(colado, fonte);
        for (int largura = maiorPalavra; largura <= larguraNumaLinha(texto, fonte) + 10; largura += 7) {
            QStringList linhas = quebrarEmLinhas(colado, fonte, largura).split(QLatin1Char('\n'));
            bool achou = false;
            for (QString& l : linhas) {
                l.remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' '));
                QVERIFY2(!l.startsWith(QLatin1Char('/')) && !l.startsWith(QChar(0x00B7)), qPrintable(l));
                QVERIFY2(larguraNumaLinha(l, fonte) <= largura, qPrintable(l));
                achou = achou || l.contains(inteiro);
            }
            QVERIFY2(achou, qPrintable(linhas.join(QLatin1Char('|'))));
        }
    }

    // O botão de copiar numa coluna estreita: o texto quebra, o botão fica
    // mais alto e, na largura mínima, nada do texto passa da área dele.
    void botaoCopiarQuebraNaColunaEstreita()
    {
        QWidget pai;
        auto* b = qobject_cast<BotaoCopiar*>(
            criarBotaoCopiar(QStringLiteral("cpe-escola-rural · 4C:5E:0B:61:FB:04 · 192.168.50.104"),
                             QStringLiteral("4C:5E:0B:61:FB:04"), &pai));
        QVERIFY(b);
        const int umaLinha = b->sizeHint().height();
        QCOMPARE(b->heightForWidth(b->sizeHint().width()), umaLinha);
        const int minima = b->larguraMinimaDoTexto();
        QVERIFY(minima < b->sizeHint().width() / 2);
        b->resize(minima, b->heightForWidth(minima));
        QVERIFY(b->height() >= 3 * b->fontMetrics().height());
        const QRect area = b->retanguloDoTexto(b->rect());
        const QRect precisa =
            b->fontMetrics().boundingRect(QRect(0, 0, area.width(), 0), Qt::TextWordWrap, colarValores(b->text()));
        QVERIFY(precisa.width() <= area.width());
        QVERIFY(precisa.height() <= area.height());
    }

    void botaoCopiarSomeSemEfeitoPendente()
    {
        auto* pai = new QWidget;
        QPushButton* b = criarBotaoCopiar(QStringLiteral("x"), QStringLiteral("x"), pai);
        b->click();
        delete pai; // a volta agendada morre com o botão
        QTest::qWait(MS_CONFIRMACAO_COPIA + 100);
    }
};

QTEST_MAIN(TesteCelulas)
#include "tst_celulas.moc"
