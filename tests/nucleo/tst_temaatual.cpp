// O tema em vigor: uma troca refaz folhas, textos ricos, cópias e itens com
// papel de cor no mesmo giro, e deixa em paz o que outro código trocou depois.
#include "nucleo/temaatual.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

using namespace zarn;

// The theme under test is reached through static calls, so it outlives a test function and every
// widget a test creates. The slots therefore rely on init for a known start, and each links its
// widgets first, switches the theme with aplicar, then reads the widgets back.
class TesteTemaAtual : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and before each data row, so a case starts from
    // the light theme whatever the one before it left applied.
    void init() { TemaAtual::aplicar(Tema::claro()); }

    void aplicarAvisaEPoeAFolha()
    {
        // The spy is attached after init has applied the light theme and before the switch, so the
        // single count belongs to noturnoAzul alone.
        QSignalSpy trocou(TemaAtual::instancia(), &TemaAtual::trocou);
        TemaAtual::aplicar(Tema::noturnoAzul());
        QCOMPARE(trocou.count(), 1);
        QCOMPARE(TemaAtual::tema().nome, QStringLiteral("noturno-azul"));
        QCOMPARE(qApp->styleSheet(), Tema::noturnoAzul().folhaDeEstilo());
    }

    // Cada forma de ligar um widget ao tema, trocada do claro para o escuro.
    void trocaRefazOQueSeLigou_data()
    {
        QTest::addColumn<QString>("forma");
        QTest::newRow("folha") << "folha";
        QTest::newRow("texto rico") << "texto";
        QTest::newRow("item de tabela") << "tabela";
        QTest::newRow("item de lista") << "lista";
        QTest::newRow("item de árvore") << "arvore";
        QTest::newRow("cópia do tema") << "copia";
    }
    void trocaRefazOQueSeLigou()
    {
        QFETCH(QString, forma);
        const Tema claro = Tema::claro();
        const Tema escuro = Tema::escuroPadrao();
        QWidget tela;
        auto* rotulo = new QLabel(&tela);
        auto* tabela = new QTableWidget(1, 1, &tela);
        auto* lista = new QListWidget(&tela);
        auto* arvore = new QTreeWidget(&tela);
        Tema copia = claro;
        // Holds a reader, not a colour: each call looks at the widget again, so the same lambda
        // serves before and after the switch.
        std::function<QColor()> cor;
        if (forma == QLatin1String("folha")) {
            TemaAtual::estilizar(rotulo, claro, TemaAtual::corDoTexto(PapelCor::TextoSuave));
            QCOMPARE(rotulo->styleSheet(), QStringLiteral("color: #6b7280;"));
            // "color: " takes 7 characters, so mid(7, 7) cuts out exactly "#6b7280".
            cor = [&] { return QColor(rotulo->styleSheet().mid(7, 7)); };
        } else if (forma == QLatin1String("texto")) {
            // The text is built with what corNoTexto gives for the role, and escrever puts in the
            // colour of the theme it receives; the label ends up with plain hex.
            TemaAtual::escrever(rotulo, QStringLiteral("<span style=\"color:%1\">x</span>").arg(TemaAtual::corNoTexto(PapelCor::TextoSuave)), claro);
            QCOMPARE(rotulo->text(), QStringLiteral("<span style=\"color:#6b7280\">x</span>"));
            // The markup up to and including "color:" is 19 characters long, and the colour that
            // follows takes 7.
            cor = [&] { return QColor(rotulo->text().mid(19, 7)); };
        } else if (forma == QLatin1String("tabela")) {
            auto* it = new QTableWidgetItem(QStringLiteral("x"));
            // The role is given while the item is still outside the table; setItem then hands it
            // over, and the switch has to reach it there.
            TemaAtual::colorir(it, PapelCor::TextoSuave, claro);
            tabela->setItem(0, 0, it);
            cor = [&] { return tabela->item(0, 0)->foreground().color(); };
        } else if (forma == QLatin1String("lista")) {
            auto* it = new QListWidgetItem(QStringLiteral("x"), lista);
            TemaAtual::colorir(it, PapelCor::TextoSuave, claro);
            cor = [&] { return lista->item(0)->foreground().color(); };
        } else if (forma == QLatin1String("arvore")) {
            auto* pai = new QTreeWidgetItem(arvore, {QStringLiteral("pai")});
            // The coloured item is a child of another item, so the switch must go below the top
            // level of the tree to refresh it.
            auto* filho = new QTreeWidgetItem(pai, {QStringLiteral("filho")});
            TemaAtual::colorir(filho, 0, PapelCor::TextoSuave, claro);
            cor = [filho] { return filho->foreground(0).color(); };
        } else {
            // The address of this local copy is handed over and the switch writes into it, so
            // copia must still exist when aplicar runs.
            TemaAtual::acompanhar(&tela, &copia);
            cor = [&] { return copia.textoSuave; };
        }
        // Compared on both sides of the switch: the first check shows that linking applied the
        // light colour, the second that aplicar alone replaced it.
        QCOMPARE(cor(), claro.textoSuave);
        TemaAtual::aplicar(escuro);
        QCOMPARE(cor(), escuro.textoSuave);
    }

    // O que outro código pôs depois (uma folha, um texto) não volta com a troca.
    void trocaNaoDesfazOQueOutroPos()
    {
        QLabel rotulo;
        TemaAtual::estilizar(&rotulo, Tema::claro(), TemaAtual::corDoTexto(PapelCor::Erro, true));
        QCOMPARE(rotulo.styleSheet(), QStringLiteral("font-weight: 600; color: #dc2626;"));
        // The sheet now differs from the one estilizar wrote, which is the case where a switch
        // must leave it alone. The text is overwritten in the same way below.
        rotulo.setStyleSheet(QStringLiteral("color: #123456;"));
        TemaAtual::escrever(&rotulo, QStringLiteral("<b style=\"color:%1\">a</b>").arg(TemaAtual::corNoTexto(PapelCor::Erro)),
                            Tema::claro());
        rotulo.setText(QStringLiteral("outro"));
        TemaAtual::aplicar(Tema::escuroPadrao());
        QCOMPARE(rotulo.styleSheet(), QStringLiteral("color: #123456;"));
        QCOMPARE(rotulo.text(), QStringLiteral("outro"));

        // Uma regra vazia solta o widget e limpa a folha.
        TemaAtual::estilizar(&rotulo, Tema::escuroPadrao(), TemaAtual::corDoTexto(PapelCor::Erro));
        TemaAtual::estilizar(&rotulo, Tema::escuroPadrao(), {});
        QVERIFY(rotulo.styleSheet().isEmpty());
        // One more switch tells a dropped rule from a merely blanked sheet: a rule still linked
        // would write a colour back here.
        TemaAtual::aplicar(Tema::claro());
        QVERIFY(rotulo.styleSheet().isEmpty());
    }

    // Itens sem papel guardam a cor fixa que receberam; widgets mortos saem do registro.
    void semPapelEMortos()
    {
        QTableWidget tabela(1, 2);
        auto* fixo = new QTableWidgetItem(QStringLiteral("f"));
        // Set directly and not through colorir, so the item carries no role.
        fixo->setForeground(QColor("#ca8a04"));
        tabela.setItem(0, 0, fixo);
        auto* aviso = new QTableWidgetItem(QStringLiteral("a"));
        TemaAtual::colorir(aviso, PapelCor::Aviso, Tema::claro());
        tabela.setItem(0, 1, aviso);
        {
            // The label is linked for both sheet and text and dies at the end of this block, so
            // the switch below runs after it is gone.
            auto rotulo = std::make_unique<QLabel>();
            TemaAtual::estilizar(rotulo.get(), TemaAtual::corDoTexto(PapelCor::Texto));
            TemaAtual::escrever(rotulo.get(), TemaAtual::corNoTexto(PapelCor::Texto), Tema::claro());
        }
        TemaAtual::aplicar(Tema::escuroOled());
        QCOMPARE(tabela.item(0, 0)->foreground().color(), QColor("#ca8a04"));
        // This item did change, which shows that the switch reached the table and that its
        // neighbour kept its colour for want of a role.
        QCOMPARE(tabela.item(0, 1)->foreground().color(), QColor("#eab308"));
    }
};

QTEST_MAIN(TesteTemaAtual)
#include "tst_temaatual.moc"
