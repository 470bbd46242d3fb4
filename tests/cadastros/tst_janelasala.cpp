// A janela da sala: leitura da sala, rodapé por direito, gravação da posição
// solta na planta e o duplo clique que pede a ficha.
#include <QLabel>
#include <QPointer>

#include "cadastros/fixturacadastros.h"
#include "cadastros/janelasala.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// Both paths must match the ones the window requests: they script the replies and later pick the
// recorded requests out by address.
const QString SALA = QStringLiteral("/app/sala.php");
const QString POSICAO = QStringLiteral("/app/sala_posicao_salvar.php");

// An undefined x or y leaves the key out of the object, while null goes in as an explicit JSON
// null. The room window treats the two differently, so the tests need a way to build both.
QJsonObject dispositivo(int codigo, const QJsonValue& x, const QJsonValue& y)
{
    QJsonObject d{{"codigo", codigo}, {"nome", QStringLiteral("d%1").arg(codigo)}, {"tipo", "SWITCH"},
                  {"tipo_rotulo", "Switch"}, {"endereco", "10.0.0.1"}};
    if (!x.isUndefined())
        d.insert(QStringLiteral("x"), x);
    if (!y.isUndefined())
        d.insert(QStringLiteral("y"), y);
    return d;
}

// The room is called "CPD" here, unlike the "Sala pedida" that abrir() passes in, so a title check
// can tell whether the reply has been applied yet.
QJsonObject respostaSala(const QJsonArray& dispositivos, bool podeMover, bool podeVer)
{
    return QJsonObject{{"sala", QJsonObject{{"nome", "CPD"}, {"empresa", "Araucária"}, {"cidade", "Curitiba"}}},
                       {"dispositivos", dispositivos},
                       {"pode_mover", podeMover},
                       {"pode_ver", podeVer}};
}

}

// Each test scripts the room reply, opens the window with abrir() and waits with a QTRY macro
// until the reply shows in the title, footer or plan. The server side is then checked through the
// requests the fixture recorded, and the user's side through signals of the window and its plan.
class TesteJanelaSala : public QObject {
    Q_OBJECT
    FixturaCadastros fx;
    // A QPointer, because the window can delete itself on close; it then turns null and the delete
    // in cleanup() does nothing.
    QPointer<JanelaSala> janela;

    JanelaSala* abrir()
    {
        // The 4 is the room code that must come back as "sala=4" in the query and as "sala":4 in
        // the saved position.
        janela = new JanelaSala(fx.api.get(), 4, QStringLiteral("Sala pedida"), Tema::claro());
        janela->show();
        return janela;
    }
    QLabel* rotulo(int i) const { return janela->findChildren<QLabel*>().value(i); }
    QLabel* rodape() const
    {
        // The footer is recognised only by its object name. If the window renames that label, this
        // returns null and the footer checks break.
        for (QLabel* l : janela->findChildren<QLabel*>())
            if (l->objectName() == QLatin1String("suave"))
                return l;
        return nullptr;
    }

private slots:
    void init() { QVERIFY(fx.preparar()); }
    void cleanup()
    {
        // The window goes before the fixture, because it was built with the raw pointer from
        // fx.api.
        delete janela;
        fx = FixturaCadastros();
    }

    void leituraDaSalaMontaTituloEPlanta()
    {
        // The three devices cover three kinds of position: both coordinates given, x null beside a
        // valid y, and both keys absent.
        fx.responder(QStringLiteral("GET"), SALA,
                     respostaSala({dispositivo(1, 100, 50), dispositivo(2, QJsonValue::Null, 80),
                                   dispositivo(3, QJsonValue::Undefined, QJsonValue::Undefined)},
                                  true, true));
        abrir();
        // Compared once, with no waiting: until the reply is handled the title shows the name
        // given by the caller. The next line waits for the server's name to replace it.
        QCOMPARE(janela->windowTitle(), QStringLiteral("Sala: Sala pedida"));
        QTRY_COMPARE(janela->windowTitle(), QStringLiteral("Sala: CPD"));
        QCOMPARE(fx.em(SALA).value(0).consulta, QStringLiteral("sala=4"));
        QCOMPARE(rotulo(0)->text(), QStringLiteral("Sala: CPD — Araucária / Curitiba"));
        const QList<ItemPlanta> itens = janela->planta()->itensAtuais();
        QCOMPARE(itens.size(), 3);
        QVERIFY(itens.at(0).posicionado);
        // x null: lugar automático; x e y ausentes: fica em (0, 0) como posto.
        QVERIFY(!itens.at(1).posicionado);
        QVERIFY(itens.at(2).posicionado);
        QCOMPARE(QPointF(itens.at(2).x, itens.at(2).y), QPointF(0, 0));
        QVERIFY(janela->planta()->podeMoverItens());
        QVERIFY(rodape()->text().startsWith(QStringLiteral("3 dispositivo(s). Arraste para reposicionar")));
    }

    void rodapePorDireito_data()
    {
        QTest::addColumn<bool>("podeMover");
        QTest::addColumn<bool>("podeVer");
        QTest::addColumn<QString>("texto");
        QTest::newRow("só vê") << false << true
                               << "3 dispositivo(s). Seu perfil não move a planta; duplo clique abre a ficha.";
        // The right to move is granted here on purpose: lacking "pode_ver" decides the footer even
        // when "pode_mover" is true.
        QTest::newRow("não vê") << true << false << "Seu perfil não vê os dispositivos desta sala.";
    }
    void rodapePorDireito()
    {
        QFETCH(bool, podeMover);
        QFETCH(bool, podeVer);
        QFETCH(QString, texto);
        fx.responder(QStringLiteral("GET"), SALA,
                     respostaSala({dispositivo(1, 1, 1), dispositivo(2, 200, 1), dispositivo(3, 400, 1)},
                                  podeMover, podeVer));
        abrir();
        QTRY_COMPARE(rodape()->text(), texto);
        // A planta mostra o que veio, mesmo sem "pode_ver".
        QCOMPARE(janela->planta()->itensAtuais().size(), 3);
    }

    // Uma lista de milhares não trava a janela montando milhares de caixas, e
    // o que não é objeto não vira caixa sem nome.
    void plantaSoComObjetosEAteOMaximo()
    {
        // A number, a string and an array come ahead of the real devices. The first box must still
        // have code 1, and the footer counts 10000, not 10003.
        QJsonArray lista{42, QStringLiteral("x"), QJsonArray{}};
        const int total = 10000;
        for (int i = 1; i <= total; ++i)
            lista.append(dispositivo(i, QJsonValue::Null, QJsonValue::Null));
        fx.responder(QStringLiteral("GET"), SALA, respostaSala(lista, true, true));
        abrir();
        // The plan is checked only once after this wait, so the items must already be in place
        // when the footer gets its text.
        QTRY_VERIFY(!rodape()->text().isEmpty());
        const QList<ItemPlanta> itens = janela->planta()->itensAtuais();
        QCOMPARE(itens.size(), JanelaSala::MAX_ITENS_PLANTA);
        QCOMPARE(itens.first().codigo, 1);
        // The text carries the limit as a literal: 10000 devices less the 200 shown leaves 9800.
        // Changing MAX_ITENS_PLANTA means changing these numbers too.
        QCOMPARE(rodape()->text(),
                 QStringLiteral("10000 dispositivo(s). Arraste para reposicionar (a posição é salva ao soltar) — "
                                "esta posição é da PLANTA, não do mapa. Duplo clique abre a ficha. A planta mostra "
                                "os primeiros 200; os outros 9800 não cabem nela."));
    }

    void salaAusenteDeixaONomeVazio()
    {
        // With no "sala" object the reply still replaces the title, so "Sala pedida" must not
        // survive.
        fx.responder(QStringLiteral("GET"), SALA, QJsonObject{{"dispositivos", QJsonArray()}});
        abrir();
        QTRY_COMPARE(janela->windowTitle(), QStringLiteral("Sala: "));
    }

    void soltarGravaPosicaoEmInteirosEAvisa()
    {
        fx.responder(QStringLiteral("GET"), SALA, respostaSala({dispositivo(7, 0, 0)}, true, true));
        fx.responder(QStringLiteral("POST"), POSICAO, {});
        abrir();
        QTRY_COMPARE(janela->planta()->itensAtuais().size(), 1);
        QSignalSpy aviso(janela.data(), &JanelaSala::aviso);
        // The signal is emitted directly in place of a real drag, so this covers what the window
        // does with a drop, not how the plan detects one.
        emit janela->planta()->noMovido(7, 512, 40);
        QTRY_COMPARE(aviso.size(), 1);
        QCOMPARE(aviso.at(0).at(0).toString(), QStringLiteral("Posição salva na planta da sala."));
        QCOMPARE(fx.em(POSICAO).value(0).corpo, compactoJson({{"codigo", 7}, {"sala", 4}, {"x", 512}, {"y", 40}}));
    }

    void duploCliquePedeAFichaMesmoSemMover()
    {
        fx.responder(QStringLiteral("GET"), SALA, respostaSala({dispositivo(7, 0, 0)}, false, true));
        abrir();
        QTRY_COMPARE(janela->planta()->itensAtuais().size(), 1);
        QSignalSpy aberto(janela.data(), &JanelaSala::dispositivoAberto);
        PlantaSala* p = janela->planta();
        // The click has to land inside the box of item 0, so its centre is asked from the plan
        // instead of being worked out from x and y.
        QTest::mouseDClick(p, Qt::LeftButton, {}, p->caixaNaTela(0).center().toPoint());
        QCOMPARE(aberto.size(), 1);
        QCOMPARE(aberto.at(0), (QVariantList{7, QStringLiteral("d7")}));
    }

    void fecharAntesDaRespostaPerdeARespostaEmSilencio()
    {
        RespostaRoteirizada lenta = RespostaRoteirizada::json(respostaSala({dispositivo(1, 0, 0)}, true, true));
        // The 300 ms delay makes the close happen before the reply. The later 500 ms wait outlasts
        // it, so the reply comes due with the window already gone, and the single request shows
        // nothing was asked again.
        lenta.atrasoMs = 300;
        fx.srv->roteirizar(QStringLiteral("GET"), SALA, lenta);
        abrir();
        janela->close(); // apaga-se ao fechar
        QTRY_VERIFY(janela.isNull());
        QTest::qWait(500);
        QCOMPARE(fx.em(SALA).size(), 1);
    }
};

QTEST_MAIN(TesteJanelaSala)
#include "tst_janelasala.moc"
