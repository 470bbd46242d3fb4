// A espera do cofre na saída do programa: o pedido feito logo antes do fim
// (o token esquecido na sessão expirada) recebe resposta antes de o
// processo acabar, mesmo depois de o laço principal ter terminado.
#include <QCoreApplication>
#include <QtTest>

#include "apoio/cofreprivado.h"
#include "nucleo/cofresessao.h"

using namespace zarn;
using zarn::teste::gravarCofre;
using zarn::teste::lerCofre;

namespace {

const QString ENDERECO = QStringLiteral("http://cofre-saida.teste:8090");

// Lê como o programa espera na saída: só com a espera do cofre.
QString lerComEspera(bool* respondeu)
{
    QString token;
    *respondeu = false;
    CofreSessao::ler(ENDERECO, nullptr, [&](bool ok, const QString& t) {
        *respondeu = ok;
        token = t;
    });
    CofreSessao::esperarPendentes(20000);
    return token;
}

}

class TesteCofreSessao : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        bool respondeu = false;
        const bool gravou = gravarCofre(ENDERECO, QStringLiteral("x"));
        lerCofre(ENDERECO, &respondeu);
        if (!gravou || !respondeu)
            QSKIP("sem cofre de senhas");
    }

    void semPedidosNaoEspera()
    {
        QCOMPARE(CofreSessao::pendentes(), 0);
        QElapsedTimer relogio;
        relogio.start();
        QVERIFY(CofreSessao::esperarPendentes(20000));
        QVERIFY(relogio.elapsed() < 1000);
    }

    // Os pedidos seguem a ordem: gravado e logo apagado, a entrada some, e
    // os retornos de todos já rodaram quando a espera volta.
    void esperaTodosOsPedidos()
    {
        int retornos = 0;
        CofreSessao::gravar(ENDERECO, QStringLiteral("token-1"), nullptr, [&](bool) { ++retornos; });
        CofreSessao::apagar(ENDERECO, nullptr, [&](bool) { ++retornos; });
        QCOMPARE(CofreSessao::pendentes(), 2);
        QVERIFY(CofreSessao::esperarPendentes(20000));
        QCOMPARE(CofreSessao::pendentes(), 0);
        QCOMPARE(retornos, 2);
        QCOMPARE(lerCofre(ENDERECO), QString());
    }

    // Como no programa: o token é apagado e o laço principal acaba em seguida.
    void esperaDepoisDoFimDoLaco()
    {
        QVERIFY(gravarCofre(ENDERECO, QStringLiteral("token-2")));
        bool apagou = false;
        QTimer::singleShot(0, QCoreApplication::instance(), [&apagou] {
            CofreSessao::apagar(ENDERECO, nullptr, [&apagou](bool ok) { apagou = ok; });
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();
        QVERIFY(CofreSessao::esperarPendentes(20000));
        QVERIFY(apagou);
        bool respondeu = false;
        QCOMPARE(lerComEspera(&respondeu), QString());
        QVERIFY(respondeu);
    }

    void cleanupTestCase()
    {
        CofreSessao::apagar(ENDERECO);
        CofreSessao::esperarPendentes(20000);
    }
};

int main(int argc, char** argv)
{
    zarn::teste::reabrirComCofrePrivado(argv);
    QCoreApplication app(argc, argv);
    TesteCofreSessao t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_cofresessao.moc"
