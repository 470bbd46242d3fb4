#include <QRandomGenerator>
#include <QtTest>

#include "mapa/regiaosuja.h"

using namespace zarn;

Q_DECLARE_METATYPE(CaixasSujas)

class TstRegiaoSuja : public QObject {
    Q_OBJECT
private slots:
    void regiaoComoASoma_data();
    void regiaoComoASoma();
    void juntaSoAsQueQuaseSeCobrem_data();
    void juntaSoAsQueQuaseSeCobrem();
};

namespace {

QRegion soma(const CaixasSujas& caixas)
{
    QRegion r;
    for (const QRect& q : caixas)
        r += q;
    return r;
}

// As faixas da região seguem as regras do QRegion: sem sobreposição, as de
// uma fileira com a mesma altura e em ordem, sem duas encostadas de lado.
bool emFaixas(const QRegion& r)
{
    const QRect* anterior = nullptr;
    for (const QRect& q : r) {
        if (anterior) {
            if (q.top() == anterior->top()) {
                if (q.height() != anterior->height() || q.left() <= anterior->right() + 1)
                    return false;
            } else if (q.top() <= anterior->bottom()) {
                return false;
            }
        }
        anterior = &q;
    }
    return true;
}

}

void TstRegiaoSuja::regiaoComoASoma_data()
{
    QTest::addColumn<CaixasSujas>("caixas");
    QTest::newRow("nenhuma") << CaixasSujas();
    QTest::newRow("uma") << CaixasSujas{QRect(10, 20, 30, 40)};
    QTest::newRow("vazias no meio") << CaixasSujas{QRect(10, 20, 0, 40), QRect(5, 5, 10, 10), QRect()};
    QTest::newRow("encostadas de lado") << CaixasSujas{QRect(0, 0, 10, 10), QRect(10, 0, 10, 10)};
    QTest::newRow("encostadas em cima") << CaixasSujas{QRect(0, 0, 10, 10), QRect(0, 10, 10, 10)};
    QTest::newRow("uma dentro da outra") << CaixasSujas{QRect(0, 0, 50, 50), QRect(10, 10, 5, 5)};
    QTest::newRow("cruz") << CaixasSujas{QRect(20, 0, 10, 50), QRect(0, 20, 50, 10)};
    QTest::newRow("escada") << CaixasSujas{QRect(0, 0, 30, 30), QRect(12, 12, 30, 30), QRect(24, 24, 30, 30)};
    QTest::newRow("separadas com vão") << CaixasSujas{QRect(0, 0, 10, 10), QRect(0, 30, 10, 10),
                                                      QRect(40, 5, 10, 30)};
    // Caixas como as de um quadro: cabeças e rastros espalhados, muitos se tocando.
    for (int semente : {1, 2, 3, 4}) {
        QRandomGenerator g(static_cast<quint32>(semente));
        CaixasSujas caixas;
        for (int i = 0; i < 40; ++i)
            caixas.append(QRect(g.bounded(400), g.bounded(300), 1 + g.bounded(80), 1 + g.bounded(60)));
        QTest::newRow(qPrintable(QStringLiteral("sorteadas %1").arg(semente))) << caixas;
    }
}

// A região montada de uma vez cobre os mesmos pixels da soma caixa a caixa,
// em faixas válidas e com tão poucas quanto as do Qt.
void TstRegiaoSuja::regiaoComoASoma()
{
    QFETCH(CaixasSujas, caixas);
    const QRegion esperada = soma(caixas);
    const QRegion r = regiaosuja::regiao(caixas);
    QVERIFY((r ^ esperada).isEmpty());
    QVERIFY(emFaixas(r));
    QCOMPARE(r.rectCount(), esperada.rectCount());
}

void TstRegiaoSuja::juntaSoAsQueQuaseSeCobrem_data()
{
    QTest::addColumn<CaixasSujas>("caixas");
    QTest::addColumn<int>("sobram");
    // A caixa de antes e a de agora de uma cabeça que andou 3 pixels.
    QTest::newRow("cabeça que andou") << CaixasSujas{QRect(100, 100, 44, 44), QRect(103, 102, 44, 44)} << 1;
    QTest::newRow("pedaços encostados") << CaixasSujas{QRect(0, 0, 20, 20), QRect(20, 0, 20, 20)} << 1;
    // Dois pedaços na diagonal: a caixa das duas teria metade vazia.
    QTest::newRow("diagonal") << CaixasSujas{QRect(0, 0, 20, 20), QRect(19, 19, 20, 20)} << 2;
    QTest::newRow("longe") << CaixasSujas{QRect(0, 0, 20, 20), QRect(200, 0, 20, 20)} << 2;
    QTest::newRow("vazia some") << CaixasSujas{QRect(0, 0, 20, 20), QRect(5, 5, 0, 0)} << 1;
    // Juntar as duas primeiras aproxima a terceira.
    QTest::newRow("em cadeia") << CaixasSujas{QRect(0, 0, 40, 20), QRect(0, 20, 40, 20), QRect(0, 40, 40, 20)}
                               << 1;
}

// O que sobra cobre tudo o que as caixas cobriam, e só junta o que vale.
void TstRegiaoSuja::juntaSoAsQueQuaseSeCobrem()
{
    QFETCH(CaixasSujas, caixas);
    QFETCH(int, sobram);
    const QRegion antes = soma(caixas);
    CaixasSujas juntas = caixas;
    regiaosuja::juntarVizinhas(juntas);
    QCOMPARE(int(juntas.size()), sobram);
    QVERIFY((antes - soma(juntas)).isEmpty());
}

QTEST_MAIN(TstRegiaoSuja)
#include "tst_regiaosuja.moc"
