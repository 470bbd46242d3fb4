// A barra do mapa sozinha: o seletor refeito a cada mapa mantém a escolha
// sem anunciar troca, e os botões de modo só espelham a tela.
#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "janela/barramapa.h"
#include "mapa/telamapa.h"
#include "nucleo/clienteapi.h"

using namespace zarn;

namespace {

// Each code c in redes gives one network "Rc" and one device node "dc" inside it; semRede adds a
// node with no network assigned. The node "rede:9" is added in every case, so even the empty map
// holds a network node. indexar() runs last, once the lists are complete.
Mapa mapaCom(const QList<int>& redes, bool semRede)
{
    Mapa m;
    for (int c : redes) {
        Rede r;
        r.codigo = c;
        r.nome = QStringLiteral("R%1").arg(c);
        m.redes.append(r);
        No d;
        d.chave = QStringLiteral("d%1").arg(c);
        d.rede = c;
        m.nos.append(d);
    }
    if (semRede) {
        No solto;
        solto.chave = QStringLiteral("solto");
        m.nos.append(solto);
    }
    // Um nó de rede com rede 0 não faz aparecer "Sem rede".
    No noDeRede;
    noDeRede.chave = QStringLiteral("rede:9");
    noDeRede.ehRede = true;
    m.nos.append(noDeRede);
    m.indexar();
    return m;
}

// Reads the item data in display order, so comparing the result checks the order of the entries as
// well as their presence.
QList<int> dados(QComboBox* c)
{
    QList<int> r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemData(i).toInt();
    return r;
}

QPushButton* botao(QWidget* w, const QString& texto)
{
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

}

class TesteBarraMapa : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Keeps the test away from the user's real settings and data folders; it runs before any
        // screen or client is created.
        QStandardPaths::setTestModeEnabled(true);
    }

    void refazerSeletor_data()
    {
        QTest::addColumn<int>("escolhida");
        QTest::addColumn<QList<int>>("redes");
        QTest::addColumn<bool>("semRede");
        QTest::addColumn<QList<int>>("itens");
        QTest::addColumn<int>("atual");
        // In these rows -2 is the entry for all networks, -1 the one for nodes without a network,
        // and positive values are network codes.
        QTest::newRow("rede continua") << 2 << QList<int>{1, 2} << false << QList<int>{-2, 1, 2} << 2;
        // 3 is chosen, but the new map has just network 1 and a loose node: the items become -2,
        // 1, -1 and the choice falls back to -2.
        QTest::newRow("rede sumiu volta a todas") << 3 << QList<int>{1} << true << QList<int>{-2, 1, -1} << -2;
        QTest::newRow("sem rede continua") << -1 << QList<int>{} << true << QList<int>{-2, -1} << -1;
        QTest::newRow("mapa vazio") << 1 << QList<int>{} << false << QList<int>{-2} << -2;
    }
    void refazerSeletor()
    {
        QFETCH(int, escolhida);
        QFETCH(QList<int>, redes);
        QFETCH(bool, semRede);
        QFETCH(QList<int>, itens);
        QFETCH(int, atual);
        ClienteApi api;
        TelaMapa tela;
        BarraMapa barra(&api, &tela, nullptr);
        const QHash<QString, Estado> estado;
        // The first fill offers 1, 2, 3 and -1, so findData locates the choice of each row before
        // the selector is rebuilt.
        barra.preencherRedes(mapaCom({1, 2, 3}, true), estado);
        QComboBox* c = barra.comboRedes();
        c->setCurrentIndex(c->findData(escolhida));
        // The spy starts after the initial choice, so that change is not counted.
        QSignalSpy troca(&barra, &BarraMapa::redeTrocada);
        barra.preencherRedes(mapaCom(redes, semRede), estado);
        QCOMPARE(dados(c), itens);
        QCOMPARE(c->currentData().toInt(), atual);
        // This holds even when the rebuild had to fall back to -2.
        QCOMPARE(troca.count(), 0);
        // Escolher pelo seletor é o que anuncia.
        c->setCurrentIndex(0 == c->currentIndex() ? c->count() - 1 : 0);
        // With items -2, 1, 2 and 2 current, the index goes from 2 to 0 and announces once. With
        // -2 alone the index stays 0, and nothing is announced.
        QCOMPARE(troca.count(), c->count() > 1 ? 1 : 0);
    }

    // Os botões seguem o modo que a tela anuncia sem pedir outro modo a ela.
    void botoesDeModoEspelham_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("marcado");
        QTest::newRow("dispositivo") << int(TelaMapa::InserirDispositivo) << "Dispositivo";
        QTest::newRow("ligar") << int(TelaMapa::Ligar) << "Ligar";
        QTest::newRow("excluir") << int(TelaMapa::Excluir) << "Excluir";
        QTest::newRow("religar não marca nenhum") << int(TelaMapa::Religar) << "";
        QTest::newRow("navegar") << int(TelaMapa::Navegar) << "";
    }
    void botoesDeModoEspelham()
    {
        QFETCH(int, modo);
        QFETCH(QString, marcado);
        ClienteApi api;
        TelaMapa tela;
        tela.podeEditarMapa = true;
        tela.definirVista(1);
        BarraMapa barra(&api, &tela, nullptr);
        // Puts the screen in a mode that no row uses, so a mode sent back by marcarModo would show
        // in the last comparison.
        botao(&barra, QStringLiteral("Objeto"))->setChecked(true);
        QCOMPARE(tela.modoEdicao(), TelaMapa::InserirObjeto);
        QSignalSpy pedidos(&tela, &TelaMapa::modoEdicaoMudou);
        barra.marcarModo(TelaMapa::ModoEdicao(modo));
        // An empty marcado equals no button text, so all four must be unchecked, including
        // "Objeto", which was checked above.
        for (const QString t : {"Dispositivo", "Objeto", "Ligar", "Excluir"})
            QCOMPARE(botao(&barra, t)->isChecked(), t == marcado);
        QCOMPARE(pedidos.count(), 0);
        QCOMPARE(tela.modoEdicao(), TelaMapa::InserirObjeto);
    }
};

// The moc file is included below because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TesteBarraMapa)
#include "tst_barramapa.moc"
