// A planta da sala: escala, vagas automáticas, arrasto, duplo clique e cores.
#include <QSignalSpy>
#include <QtTest>

#include "cadastros/plantasala.h"

using namespace zarn;

namespace {

// Unless told otherwise the item is not placed, and its x and y are then only a start: the plan
// gives it a free spot.
ItemPlanta item(int codigo, bool posicionado = false, double x = 0, double y = 0, const QString& tipo = {})
{
    ItemPlanta it;
    it.codigo = codigo;
    it.nome = QStringLiteral("disp-%1").arg(codigo);
    it.tipo = tipo;
    it.posicionado = posicionado;
    it.x = x;
    it.y = y;
    return it;
}

// Codes run from 1 to n in list order, so the expected spots can be read in the same order.
QList<ItemPlanta> soltos(int n)
{
    QList<ItemPlanta> l;
    for (int i = 1; i <= n; ++i)
        l << item(i);
    return l;
}

using Pontos = QList<QPointF>;

}

// Checks the room plan without a server: items go in through definirItens, mouse events are sent
// in widget pixels, and the results come out through itensAtuais and the two signals. Each test
// builds its own widget, so nothing is shared and there is no cleanup. The expected numbers rest
// on a plan of 900 × 520 units and boxes of 130 × 48, placed by their top left corner.
class TestePlantaSala : public QObject {
    Q_OBJECT

    // Planta de 900 × 520: escala 1, origem (0, 0); pontos de tela = da planta.
    std::unique_ptr<PlantaSala> planta(const QList<ItemPlanta>& itens, bool podeMover)
    {
        auto p = std::make_unique<PlantaSala>();
        p->resize(900, 520);
        p->definirItens(itens, podeMover);
        p->show();
        return p;
    }

private slots:
    // The smaller ratio wins and never exceeds 1, and the rest is split evenly. At 450 × 520 the
    // scale is 0.5, the plan is 260 high and (520 - 260) / 2 = 130 is left above it.
    void escalaEOrigem_data()
    {
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<double>("escala");
        QTest::addColumn<QPointF>("origem");
        QTest::newRow("metade") << QSize(450, 520) << 0.5 << QPointF(0, 130);
        QTest::newRow("maior não amplia") << QSize(1100, 720) << 1.0 << QPointF(100, 100);
        QTest::newRow("justa") << QSize(900, 520) << 1.0 << QPointF(0, 0);
    }
    void escalaEOrigem()
    {
        QFETCH(QSize, tamanho);
        QFETCH(double, escala);
        QFETCH(QPointF, origem);
        PlantaSala p;
        // Resizing stops at a widget's minimum size, so it is cleared to let the small case take
        // effect.
        p.setMinimumSize(0, 0);
        p.resize(tamanho);
        QCOMPARE(p.escala(), escala);
        QCOMPARE(p.origem(), origem);
    }

    // Free spots start at (30, 30) and advance 170 across and 100 down, five to a row. A spot that
    // would overlap a placed box is skipped: one at (40, 40) covers the first, so the next item
    // goes to (200, 30). A placed item is only pulled back inside, with x at most 900 - 130 = 770.
    void vagasAutomaticas_data()
    {
        QTest::addColumn<QList<ItemPlanta>>("itens");
        QTest::addColumn<Pontos>("esperados");
        QTest::newRow("três soltos") << soltos(3) << Pontos{{30, 30}, {200, 30}, {370, 30}};
        QTest::newRow("desvia de um posto")
            << QList<ItemPlanta>{item(9, true, 40, 40), item(1), item(2)}
            << Pontos{{40, 40}, {200, 30}, {370, 30}};
        QTest::newRow("posto fora da planta volta à borda")
            << QList<ItemPlanta>{item(1, true, 1000, -5)} << Pontos{{770, 0}};
        QTest::newRow("sexto solto desce de linha") << soltos(6)
                                                    << Pontos{{30, 30}, {200, 30}, {370, 30}, {540, 30},
                                                              {710, 30}, {30, 130}};
    }
    void vagasAutomaticas()
    {
        QFETCH(QList<ItemPlanta>, itens);
        QFETCH(Pontos, esperados);
        PlantaSala p;
        p.definirItens(itens, false);
        Pontos obtidos;
        for (const ItemPlanta& it : p.itensAtuais())
            obtidos << QPointF(it.x, it.y);
        QCOMPARE(obtidos, esperados);
    }

    // Four rows of five make 20 spots. With all of them taken, item 21 stays on the last one, on
    // top of item 20, and still counts as not placed.
    void vigesimoPrimeiroFicaNaUltimaVagaTentada()
    {
        PlantaSala p;
        p.definirItens(soltos(21), false);
        const ItemPlanta& ultimo = p.itensAtuais().at(20);
        QCOMPARE(QPointF(ultimo.x, ultimo.y), QPointF(710, 330));
        QVERIFY(!ultimo.posicionado);
    }

    // The box keeps the distance from the grabbed point to its corner, here 10 on each axis.
    // Releasing at (899, 300) asks for (889, 290), and x is held at 770. Two moves still give a
    // single signal, sent on release.
    void arrastoInformaPosicaoPresaNaPlanta()
    {
        auto p = planta({item(7, true, 100, 100)}, true);
        QSignalSpy movido(p.get(), &PlantaSala::noMovido);
        QTest::mousePress(p.get(), Qt::LeftButton, {}, QPoint(110, 110));
        QTest::mouseMove(p.get(), QPoint(400, 300));
        QTest::mouseMove(p.get(), QPoint(899, 300));
        QTest::mouseRelease(p.get(), Qt::LeftButton, {}, QPoint(899, 300));
        QCOMPARE(movido.size(), 1);
        QCOMPARE(movido.at(0), (QVariantList{7, 770, 290}));
        QVERIFY(p->itensAtuais().at(0).posicionado);
    }

    void posicaoQuebradaVaiTruncada()
    {
        // Escala 7/9: 401 pixels andados são 515,57 unidades; vai 515.
        auto p = std::make_unique<PlantaSala>();
        p->setMinimumSize(0, 0);
        p->resize(700, 520);
        p->definirItens({item(3, true, 0, 0)}, true);
        p->show();
        QSignalSpy movido(p.get(), &PlantaSala::noMovido);
        // At this scale the plan is about 404 pixels high and starts near y 57.8, so 58 is the
        // first whole pixel inside the box. The 242 pixels down become 311.14 units, sent as 311.
        QTest::mousePress(p.get(), Qt::LeftButton, {}, QPoint(1, 58));
        QTest::mouseMove(p.get(), QPoint(402, 300));
        QTest::mouseRelease(p.get(), Qt::LeftButton, {}, QPoint(402, 300));
        QCOMPARE(movido.size(), 1);
        QCOMPARE(movido.at(0), (QVariantList{3, 515, 311}));
    }

    // Both rows must leave the item where it was as well as send nothing, so a drag without the
    // right may not move the box even on screen.
    void semMovimentoOuSemDireitoNadaSeInforma_data()
    {
        QTest::addColumn<bool>("podeMover");
        QTest::addColumn<bool>("mover");
        QTest::newRow("clique parado") << true << false;
        QTest::newRow("arrasto sem direito") << false << true;
    }
    void semMovimentoOuSemDireitoNadaSeInforma()
    {
        QFETCH(bool, podeMover);
        QFETCH(bool, mover);
        auto p = planta({item(7, true, 100, 100)}, podeMover);
        QSignalSpy movido(p.get(), &PlantaSala::noMovido);
        QTest::mousePress(p.get(), Qt::LeftButton, {}, QPoint(110, 110));
        if (mover)
            QTest::mouseMove(p.get(), QPoint(400, 300));
        QTest::mouseRelease(p.get(), Qt::LeftButton, {}, mover ? QPoint(400, 300) : QPoint(110, 110));
        QCOMPARE(movido.size(), 0);
        QCOMPARE(QPointF(p->itensAtuais().at(0).x, p->itensAtuais().at(0).y), QPointF(100, 100));
    }

    void caixaDeCimaGanhaNaSobreposicao()
    {
        auto p = planta({item(1, true, 100, 100), item(2, true, 150, 110)}, true);
        QSignalSpy movido(p.get(), &PlantaSala::noMovido);
        QSignalSpy aberto(p.get(), &PlantaSala::noAberto);
        // This point lies in both boxes. The later item in the list is the upper one, so it takes
        // the press.
        QTest::mousePress(p.get(), Qt::LeftButton, {}, QPoint(160, 120));
        QTest::mouseMove(p.get(), QPoint(170, 120));
        QTest::mouseRelease(p.get(), Qt::LeftButton, {}, QPoint(170, 120));
        QCOMPARE(movido.value(0).value(0).toInt(), 2);
        // After the drag of 10 pixels item 2 starts at (160, 110), and this point is again inside
        // both boxes, so opening follows the same order as dragging.
        QTest::mouseDClick(p.get(), Qt::LeftButton, {}, QPoint(175, 125));
        QCOMPARE(aberto.size(), 1);
        QCOMPARE(aberto.at(0), (QVariantList{2, QStringLiteral("disp-2")}));
    }

    void duploCliqueForaDasCaixasNaoAbre()
    {
        // Opening does not depend on the right to move, which is off here.
        auto p = planta({item(1, true, 100, 100)}, false);
        QSignalSpy aberto(p.get(), &PlantaSala::noAberto);
        QTest::mouseDClick(p.get(), Qt::LeftButton, {}, QPoint(600, 400));
        QCOMPARE(aberto.size(), 0);
        // 100 + 130 and 100 + 48: the far edges belong to the box.
        QTest::mouseDClick(p.get(), Qt::LeftButton, {}, QPoint(230, 148)); // canto, ainda dentro
        QCOMPARE(aberto.size(), 1);
    }

    // The limit includes the ellipsis: 16 leaves 15 characters of the text plus the sign. A text
    // of exactly 16 is left whole.
    void abreviar_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("29 caracteres") << QStringLiteral("switch-de-acesso-do-bloco-sul")
                                       << QStringLiteral("switch-de-acess…");
        QTest::newRow("exatos 16") << QStringLiteral("0123456789abcdef") << QStringLiteral("0123456789abcdef");
    }
    void abreviar()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(PlantaSala::abreviar(texto, 16), esperado);
    }

    // The type must match in upper case; anything else gets the neutral #475569, the same colour
    // as a type that is not in the table.
    void corDoTipo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("cor");
        QTest::newRow("servidor") << "SERVIDOR_LINUX" << "#16a34a";
        QTest::newRow("roteador") << "ROTEADOR_MIKROTIK" << "#2563eb";
        QTest::newRow("ponto de acesso") << "ACCESS_POINT" << "#7c3aed";
        QTest::newRow("cliente sem fio") << "CLIENTE_WIRELESS" << "#ea580c";
        QTest::newRow("switch") << "SWITCH" << "#0891b2";
        QTest::newRow("firewall") << "FIREWALL" << "#dc2626";
        QTest::newRow("minúsculas não valem") << "switch" << "#475569";
        QTest::newRow("fora da tabela") << "CAMERA" << "#475569";
    }
    void corDoTipo()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, cor);
        QCOMPARE(PlantaSala::corDoTipo(tipo).name(), cor);
    }

    void pinturaDesenhaCaixasComACorDoTipo()
    {
        Tema tema = Tema::claro();
        auto p = planta({item(1, true, 100, 100, QStringLiteral("SWITCH"))}, false);
        p->definirTema(tema);
        const QImage imagem = p->grab().toImage();
        // Four pixels in from the left edge and halfway down the box, where the type's colour must
        // show. The second point is far from the box and must have the theme's background.
        QCOMPARE(imagem.pixelColor(104, 124).name(), QStringLiteral("#0891b2"));
        QCOMPARE(imagem.pixelColor(600, 400).name(), tema.fundo.name());
    }
};

QTEST_MAIN(TestePlantaSala)
#include "tst_plantasala.moc"
