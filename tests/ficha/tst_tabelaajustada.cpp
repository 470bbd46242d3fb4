// A tabela que ajusta as colunas ao conteúdo estimando os textos: a largura
// tem de ser a que o QTableView mediria célula por célula, e tem de
// acompanhar o que muda depois (texto, widget na célula, linha escondida,
// fonte). A repartição da largura entre as colunas. E o enchimento em bloco:
// um aviso só pelas linhas novas.
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include "ficha/enchimentoembloco.h"
#include "ficha/tabelaajustada.h"

using namespace zarn;

namespace {

// A medida do QTableView (protegida nele, pública na base).
int medida(const QAbstractItemView& v)
{
    return v.sizeHintForColumn(0);
}

// A mesma coluna numa tabela comum e na ajustada, as duas à vista.
struct Par {
    QTableWidget comum{0, 1};
    TabelaAjustada ajustada{0, 1};

    explicit Par(const QStringList& textos)
    {
        for (QTableWidget* t : {static_cast<QTableWidget*>(&comum), static_cast<QTableWidget*>(&ajustada)}) {
            t->setRowCount(int(textos.size()));
            for (int r = 0; r < textos.size(); ++r)
                t->setItem(r, 0, new QTableWidgetItem(textos.at(r)));
            t->resize(300, 200);
            t->show();
        }
    }
};

QStringList repetir(const QString& texto, int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << texto;
    return l;
}

// Textos de larguras parecidas e um só mais largo, perdido no meio.
QStringList enderecos(int n, int ondeOLargo)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << (i == ondeOLargo ? QStringLiteral("172.16.254.254/32") : QStringLiteral("10.%1.%2.0/24").arg(i / 250).arg(i % 250));
    return l;
}

}

class TesteTabelaAjustada : public QObject {
    Q_OBJECT

private slots:
    // A largura é a mesma que o QTableView acharia medindo tudo.
    void larguraIgualAMedidaDeCadaCelula_data()
    {
        QTest::addColumn<QStringList>("textos");
        QTest::newRow("vazia") << QStringList{};
        QTest::newRow("uma célula vazia") << QStringList{QString()};
        QTest::newRow("todas iguais") << repetir(QStringLiteral("1 Gbps"), 300);
        QTest::newRow("a mais larga no fim") << enderecos(400, 399);
        QTest::newRow("a mais larga no começo") << enderecos(400, 0);
        // Mais letras nem sempre é mais largo.
        QTest::newRow("estreitas com mais letras") << QStringList{"iiiiiiiiiiiiiiii", "WWWWWWWW", "llllllllllllll"};
        QTest::newRow("acentos e traço") << QStringList{"—", "estática", "gerência · núcleo", "VLAN"};
        QTest::newRow("fora do latim") << QStringList{"сеть-ядро", "網路核心交換器", "ether1"};
        QTest::newRow("emoji") << QStringList{"🔄🔄🔄", "abc"};
    }
    void larguraIgualAMedidaDeCadaCelula()
    {
        QFETCH(QStringList, textos);
        Par par(textos);
        QCOMPARE(par.ajustada.sizeHintForColumn(0), medida(par.comum));
    }

    // Como no QTableView, linha escondida não conta.
    void linhaEscondidaNaoConta()
    {
        Par par(enderecos(50, 7));
        const int comALarga = par.ajustada.sizeHintForColumn(0);
        par.comum.setRowHidden(7, true);
        par.ajustada.setRowHidden(7, true);
        QCOMPARE(par.ajustada.sizeHintForColumn(0), medida(par.comum));
        QVERIFY(par.ajustada.sizeHintForColumn(0) < comALarga);
        par.ajustada.setRowHidden(7, false);
        QCOMPARE(par.ajustada.sizeHintForColumn(0), comALarga);
    }

    // Um botão na célula (o de copiar) pesa pela largura dele, e a célula
    // sob ele não tem texto próprio.
    void botaoNaCelula()
    {
        Par par(repetir(QString(), 20));
        for (QTableWidget* t : {static_cast<QTableWidget*>(&par.comum), static_cast<QTableWidget*>(&par.ajustada)}) {
            t->setCellWidget(3, 0, new QPushButton(QStringLiteral("2804:14c:5b80:8000::1"), t));
            t->setCellWidget(9, 0, new QPushButton(QStringLiteral("10.0.0.1"), t));
        }
        QCOMPARE(par.ajustada.sizeHintForColumn(0), medida(par.comum));
        // O botão largo sai: vale quando ele é de fato apagado (o Qt adia).
        par.comum.removeCellWidget(3, 0);
        par.ajustada.removeCellWidget(3, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(par.ajustada.sizeHintForColumn(0), medida(par.comum));
    }

    // Com as colunas no ajuste ao conteúdo, ela acompanha as mudanças como o
    // QTableView acompanha: a largura guardada não pode ficar para trás.
    void acompanhaComoOQTableView()
    {
        Par par(enderecos(40, 40));
        QList<QTableWidget*> tabelas{&par.comum, &par.ajustada};
        for (QTableWidget* t : tabelas) {
            t->setColumnCount(2);
            t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        }
        auto conferir = [&par](const char* passo) {
            QTRY_COMPARE_WITH_TIMEOUT(par.ajustada.columnWidth(0), par.comum.columnWidth(0), 2000);
            if (QTest::currentTestFailed())
                qWarning() << "no passo" << passo;
        };
        conferir("início");
        for (QTableWidget* t : tabelas)
            t->item(5, 0)->setText(QStringLiteral("uma descrição bem mais comprida que a de antes"));
        conferir("texto mais comprido");
        for (QTableWidget* t : tabelas) {
            t->insertRow(40);
            t->setItem(40, 0, new QTableWidgetItem(QStringLiteral("outra descrição, ainda mais comprida, na linha nova")));
        }
        conferir("linha nova");
        for (QTableWidget* t : tabelas)
            t->setRowHidden(40, true);
        conferir("linha escondida");
        for (QTableWidget* t : tabelas)
            t->removeRow(40);
        conferir("linha removida");
        for (QTableWidget* t : tabelas)
            t->setCellWidget(7, 0, new QPushButton(QStringLiteral("um botão largo com um endereço bem comprido"), t));
        conferir("botão na célula");
        for (QTableWidget* t : tabelas) {
            t->setRowCount(0);
            t->setRowCount(3);
            t->setItem(1, 0, new QTableWidgetItem(QStringLiteral("curta")));
        }
        conferir("tabela refeita");
    }

    void fonteMaiorMedeDeNovo()
    {
        Par par(enderecos(30, 4));
        const int antes = par.ajustada.sizeHintForColumn(0);
        QFont f = par.ajustada.font();
        f.setPixelSize(f.pixelSize() > 0 ? f.pixelSize() * 2 : 30);
        par.comum.setFont(f);
        par.ajustada.setFont(f);
        QVERIFY(par.ajustada.sizeHintForColumn(0) > antes);
        QCOMPARE(par.ajustada.sizeHintForColumn(0), medida(par.comum));
    }

    // Escondida ela não mede; ao aparecer, as colunas ficam do tamanho do conteúdo.
    void escondidaMedeAoAparecer()
    {
        QWidget janela;
        auto* t = new TabelaAjustada(0, 1, &janela);
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        t->hide();
        janela.resize(600, 300);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        const QStringList textos = enderecos(200, 150);
        t->setRowCount(int(textos.size()));
        for (int r = 0; r < textos.size(); ++r)
            t->setItem(r, 0, new QTableWidgetItem(textos.at(r)));
        QCoreApplication::processEvents();

        QTableWidget comum(0, 1);
        comum.setRowCount(int(textos.size()));
        for (int r = 0; r < textos.size(); ++r)
            comum.setItem(r, 0, new QTableWidgetItem(textos.at(r)));
        comum.show();
        const int esperada = medida(comum);
        QVERIFY(t->columnWidth(0) < esperada);

        t->show();
        QTRY_COMPARE(t->columnWidth(0), esperada);
    }

    // Escondida ela não refaz a geometria; ao aparecer, cabeçalho, vista e
    // barras ficam como os de uma tabela comum que passou pelas mesmas mudanças.
    void escondidaRefazAGeometriaAoAparecer_data()
    {
        QTest::addColumn<int>("linhas");
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<bool>("ordenavel");
        QTest::addColumn<QHeaderView::ResizeMode>("modo");
        const auto conteudo = QHeaderView::ResizeToContents;
        QTest::newRow("cabe sem barras") << 5 << QSize(500, 300) << false << conteudo;
        QTest::newRow("barra vertical") << 300 << QSize(500, 300) << false << conteudo;
        QTest::newRow("as duas barras") << 300 << QSize(120, 200) << true << conteudo;
        QTest::newRow("vazia") << 0 << QSize(300, 200) << true << conteudo;
        QTest::newRow("colunas fixas") << 300 << QSize(200, 200) << false << QHeaderView::Interactive;
    }
    void escondidaRefazAGeometriaAoAparecer()
    {
        QFETCH(int, linhas);
        QFETCH(QSize, tamanho);
        QFETCH(bool, ordenavel);
        QFETCH(QHeaderView::ResizeMode, modo);
        QWidget janela;
        janela.resize(700, 400);
        auto* ajustada = new TabelaAjustada(0, 3, &janela);
        auto* comum = new QTableWidget(0, 3, &janela);
        QList<QTableWidget*> tabelas{ajustada, comum};
        for (QTableWidget* t : tabelas) {
            t->hide();
            t->setHorizontalHeaderLabels({QStringLiteral("Destino"), QStringLiteral("Gateway"), QStringLiteral("↓ Entrada")});
            t->horizontalHeader()->setSectionResizeMode(modo);
            t->setSortingEnabled(ordenavel);
        }
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // Tudo o que a ficha faz com uma página que ninguém olha: encher,
        // trocar o tamanho, esconder linha.
        const QStringList textos = enderecos(linhas, linhas / 2);
        for (QTableWidget* t : tabelas) {
            t->setRowCount(linhas);
            for (int r = 0; r < linhas; ++r)
                for (int c = 0; c < 3; ++c)
                    t->setItem(r, c, new QTableWidgetItem(textos.at(r)));
            if (linhas > 1)
                t->setRowHidden(1, true);
            t->setGeometry(QRect(QPoint(0, 0), tamanho));
        }
        QCoreApplication::processEvents();
        // Conferida já ao aparecer, antes de qualquer evento: é o que a
        // primeira pintura vai usar.
        for (QTableWidget* t : tabelas)
            t->show();

        QCOMPARE(ajustada->horizontalHeader()->geometry(), comum->horizontalHeader()->geometry());
        QCOMPARE(ajustada->viewport()->geometry(), comum->viewport()->geometry());
        for (auto barra : {&QAbstractScrollArea::verticalScrollBar, &QAbstractScrollArea::horizontalScrollBar}) {
            QCOMPARE((ajustada->*barra)()->isVisible(), (comum->*barra)()->isVisible());
            QCOMPARE((ajustada->*barra)()->maximum(), (comum->*barra)()->maximum());
            QCOMPARE((ajustada->*barra)()->pageStep(), (comum->*barra)()->pageStep());
        }
        for (int c = 0; c < 3; ++c)
            QCOMPARE(ajustada->columnWidth(c), comum->columnWidth(c));
        QCOMPARE(ajustada->grab().toImage(), comum->grab().toImage());
    }

    // O bloco cala o aviso de cada célula e avisa uma vez pelas linhas novas.
    // A repartição da largura: as naturais quando cabem; senão em proporção,
    // nunca abaixo da mínima e sem passar da largura; os mínimos quando nem
    // eles cabem.
    void repartirLargura_data()
    {
        QTest::addColumn<QList<int>>("naturais");
        QTest::addColumn<QList<int>>("minimas");
        QTest::addColumn<int>("disponivel");
        QTest::addColumn<QList<int>>("esperado");
        QTest::newRow("cabe") << QList<int>{100, 200} << QList<int>{50, 50} << 400 << QList<int>{100, 200};
        QTest::newRow("justo") << QList<int>{100, 200} << QList<int>{50, 50} << 300 << QList<int>{100, 200};
        QTest::newRow("proporção") << QList<int>{100, 300} << QList<int>{10, 10} << 200 << QList<int>{50, 150};
        // A de 100 cairia a 25, abaixo dos 60: fica nos 60 e as outras dividem o resto.
        QTest::newRow("presa na mínima") << QList<int>{100, 300, 400} << QList<int>{60, 10, 10} << 200
                                         << QList<int>{60, 60, 80};
        QTest::newRow("mínimos não cabem") << QList<int>{100, 300} << QList<int>{120, 200} << 250
                                           << QList<int>{100, 200};
        QTest::newRow("coluna escondida") << QList<int>{0, 300, 300} << QList<int>{0, 10, 10} << 300
                                          << QList<int>{0, 150, 150};
        QTest::newRow("sem largura") << QList<int>{100, 100} << QList<int>{20, 30} << 0 << QList<int>{20, 30};
    }

    void repartirLargura()
    {
        QFETCH(QList<int>, naturais);
        QFETCH(QList<int>, minimas);
        QFETCH(int, disponivel);
        QFETCH(QList<int>, esperado);
        const QList<int> larguras = TabelaAjustada::repartir(naturais, minimas, disponivel);
        QCOMPARE(larguras, esperado);
    }

    void enchimentoAvisaUmaVezPeloBloco_data()
    {
        QTest::addColumn<int>("existentes");
        QTest::addColumn<int>("total");
        QTest::newRow("tabela vazia") << 0 << 50;
        QTest::newRow("linhas no fim") << 10 << 30;
        QTest::newRow("nenhuma linha nova") << 10 << 10;
    }
    void enchimentoAvisaUmaVezPeloBloco()
    {
        QFETCH(int, existentes);
        QFETCH(int, total);
        QTableWidget t(existentes, 3);
        t.setRowCount(total);
        QSignalSpy avisos(t.model(), &QAbstractItemModel::dataChanged);
        {
            const EnchimentoEmBloco bloco(&t, existentes);
            for (int r = existentes; r < total; ++r)
                for (int c = 0; c < 3; ++c)
                    t.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1,%2").arg(r).arg(c)));
            QCOMPARE(avisos.count(), 0);
        }
        if (existentes == total) {
            QCOMPARE(avisos.count(), 0);
            return;
        }
        QCOMPARE(avisos.count(), 1);
        const auto de = avisos.at(0).at(0).value<QModelIndex>();
        const auto ate = avisos.at(0).at(1).value<QModelIndex>();
        QCOMPARE(de, t.model()->index(existentes, 0));
        QCOMPARE(ate, t.model()->index(total - 1, 2));
        QCOMPARE(t.item(total - 1, 2)->text(), QStringLiteral("%1,2").arg(total - 1));
        // Fora do bloco, cada troca avisa de novo.
        t.item(total - 1, 0)->setText(QStringLiteral("x"));
        QCOMPARE(avisos.count(), 2);
    }
};

QTEST_MAIN(TesteTabelaAjustada)
#include "tst_tabelaajustada.moc"
