/*
 * Exercises the bit-rate formatter, the placeholder for empty combo boxes and the adjuster that
 * enlarges combo popups. The popup tests open a real window at a chosen screen position, then
 * compare the list's geometry with the available screen area. The adjuster works after the event
 * that triggers it, so they poll or wait before checking. To learn whether names were shortened,
 * the last test renders the list into a paint device that records text instead of pixels. Locale
 * and style sheet are application-wide state, reset after each run.
 */
#include "nucleo/ajustadordepopupdecombo.h"
#include "nucleo/auxiliares.h"
#include "nucleo/tema.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtTest>

using namespace zarn;

namespace {

// Uma janela com um combo, posta num ponto da tela; abre a lista e devolve o popup.
// O Fusion já abre a lista com todos os itens; "combobox-popup: 0" faz o Qt
// respeitar maxVisibleItems (10), e aí só o ajustador explica uma lista maior.
struct ComboAberto {
    // Held by value and parent of the combo, so destroying this struct closes the window and
    // deletes the combo with it.
    QWidget janela;
    QComboBox* combo = nullptr;

    explicit ComboAberto(const QStringList& itens)
    {
        combo = new QComboBox(&janela);
        combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        combo->addItems(itens);
        auto* lay = new QVBoxLayout(&janela);
        // Without margins the window is as tall as the combo, which lets a test place the combo on
        // the screen by the window's height alone.
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(combo);
        janela.resize(200, combo->sizeHint().height());
    }

    // Moves the window before showing it, because the popup is positioned from where the combo
    // stands. Returns null if the window or the list does not appear in time, so callers check the
    // result before using it.
    QWidget* abrir(QPoint onde)
    {
        janela.move(onde);
        janela.show();
        if (!QTest::qWaitForWindowExposed(&janela))
            return nullptr;
        combo->showPopup();
        // The view sits inside a separate top-level container; that container, not the view, is
        // what gets resized and moved.
        QWidget* popup = combo->view()->window();
        if (!QTest::qWaitFor([popup] { return popup->isVisible(); }))
            return nullptr;
        return popup;
    }

    QRect area() const { return combo->screen()->availableGeometry(); }
    // The first row stands for all of them in the tests' height estimates, which holds while the
    // items are single lines in one font.
    int alturaLinha() const { return combo->view()->sizeHintForRow(0); }
};

// Dispositivo de pintura que só anota os textos desenhados: mostra o que a lista
// escreveu de fato, já cortado com "…" quando não coube.
class GravadorDeTexto : public QPaintDevice {
    struct Motor : QPaintEngine {
        QStringList textos;
        // Claiming every feature keeps QPainter from emulating some of them with other primitives,
        // so text arrives as text items and not as paths or pixmaps.
        Motor() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // The style shortens a name before drawing it, so a cut name is recorded with its ellipsis
        // and no longer equals the original.
        void drawTextItem(const QPointF&, const QTextItem& item) override { textos << item.text(); }
        void drawPath(const QPainterPath&) override {}
        Type type() const override { return QPaintEngine::User; }
    };
    // Mutable because paintEngine() is const yet has to hand out a pointer through which the
    // painter changes the engine.
    mutable Motor motor;
    QSize tamanho;

public:
    explicit GravadorDeTexto(QSize t) : tamanho(t) {}
    ~GravadorDeTexto() override = default;
    QPaintEngine* paintEngine() const override { return &motor; }
    const QStringList& textos() const { return motor.textos; }

protected:
    // QPainter and the font code ask for these values while drawing. The scaled ratio is returned
    // as the bare fixed-point factor, which Qt divides out again to get 1.0, in agreement with the
    // plain ratio.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return tamanho.width();
        case PdmHeight: return tamanho.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

// Os textos que a lista aberta desenha no seu viewport.
QStringList textosDesenhados(QAbstractItemView* vista)
{
    // Same size as the viewport, so no visible row falls outside the device; rows scrolled out of
    // view are not painted and would be missing from the result.
    GravadorDeTexto g(vista->viewport()->size());
    vista->viewport()->render(&g, QPoint(), QRegion(), QWidget::DrawChildren);
    return g.textos();
}

QPixmap pontoColorido(const QColor& cor)
{
    QPixmap px(12, 12);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(cor);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, 10, 10));
    return px;
}

// Height the popup spends on anything but rows, such as frame and margins. Clamped at zero in case
// the viewport is momentarily the taller of the two.
int moldura(QWidget* popup, QComboBox* combo)
{
    return std::max(0, popup->height() - combo->view()->viewport()->height());
}

}

class TesteAuxiliares : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this after each test function and each data row, even a failed one, so a locale
    // or theme set by one cannot reach the next.
    void cleanup();

    void humanoBps_data();
    void humanoBps();
    void humanoBpsIgnoraLocale_data();
    void humanoBpsIgnoraLocale();

    void comboVazio();
    void comboComItensFicaIntacto();

    void ajustadorInstaladoUmaVez();
    void popupCresceAteOLimite_data();
    void popupCresceAteOLimite();
    void popupPoucosItens();
    void popupItemLongo();
    void popupAcimaCresceParaCima();
    void popupMaiorQueONecessarioFica();
    void listaMudaComPopupAberto();
    void listaComIconesMostraOsNomesInteiros_data();
    void listaComIconesMostraOsNomesInteiros();
};

void TesteAuxiliares::cleanup()
{
    QLocale::setDefault(QLocale::c());
    qApp->setStyleSheet(QString());
}

void TesteAuxiliares::humanoBps_data()
{
    QTest::addColumn<double>("bps");
    QTest::addColumn<QString>("texto");

    QTest::newRow("zero") << 0.0 << "0 bps";
    QTest::newRow("zero negativo") << -0.0 << "0 bps";
    // One decimal is kept and a trailing ".0" dropped: 0.04 becomes 0.0 and prints as "0", while
    // 0.05 below rounds up to 0.1.
    QTest::newRow("quase nada") << 0.04 << "0 bps";
    QTest::newRow("meio decimo") << 0.05 << "0.1 bps";
    QTest::newRow("999") << 999.0 << "999 bps";
    // Arredonda depois de escolher o prefixo: não sobe para k.
    QTest::newRow("999.95") << 999.95 << "1000 bps";
    QTest::newRow("1000") << 1000.0 << "1 kbps";
    QTest::newRow("1500") << 1500.0 << "1.5 kbps";
    // Metade arredonda para longe do zero (não para o par).
    QTest::newRow("1250") << 1250.0 << "1.3 kbps";
    QTest::newRow("1049") << 1049.0 << "1 kbps";
    // The prefix is chosen from the raw value here too: 999999 is below a million, so 999.999
    // rounds to 1000 and stays in kbps.
    QTest::newRow("999999") << 999999.0 << "1000 kbps";
    QTest::newRow("1234567") << 1234567.0 << "1.2 Mbps";
    // The sign is dropped, and the prefix follows the magnitude.
    QTest::newRow("negativo") << -2500000.0 << "2.5 Mbps";
    QTest::newRow("giga") << 1e9 << "1 Gbps";
    QTest::newRow("tera") << 7.25e12 << "7.3 Tbps";
    // T is the last prefix, so larger values just grow in digits.
    QTest::newRow("acima de tera") << 5e15 << "5000 Tbps";
}

void TesteAuxiliares::humanoBps()
{
    QFETCH(double, bps);
    QFETCH(QString, texto);
    QCOMPARE(zarn::humanoBps(bps), texto);
}

void TesteAuxiliares::humanoBpsIgnoraLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("alemao") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("portugues") << QLocale(QLocale::Portuguese, QLocale::Brazil);
}

void TesteAuxiliares::humanoBpsIgnoraLocale()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    // Both locales would write "1,5", so a locale-aware conversion would fail here.
    QCOMPARE(zarn::humanoBps(1500.0), QStringLiteral("1.5 kbps"));
    QCOMPARE(zarn::humanoBps(12345678901.0), QStringLiteral("12.3 Gbps"));
    // Seven digits show that neither group separators nor an exponent slip in.
    QCOMPARE(zarn::humanoBps(5e18), QStringLiteral("5000000 Tbps"));
}

void TesteAuxiliares::comboVazio()
{
    comboVazioExplica(nullptr, QStringLiteral("nada")); // não pode quebrar

    QComboBox combo;
    comboVazioExplica(&combo, QStringLiteral("Nenhuma rede cadastrada"));
    QCOMPARE(combo.count(), 1);
    QVERIFY(!combo.isEnabled());
    QCOMPARE(combo.itemText(0), QStringLiteral("Nenhuma rede cadastrada"));
    const QVariant dado = combo.itemData(0);
    // An item without data would also give an empty toString(), so the type is checked as well:
    // the placeholder must carry a real, empty string.
    QCOMPARE(dado.typeId(), QMetaType::QString);
    QVERIFY(dado.toString().isEmpty());

    // Chamar de novo não empilha outro item.
    comboVazioExplica(&combo, QStringLiteral("outra"));
    // Only the count is checked; which of the two texts remains is left open.
    QCOMPARE(combo.count(), 1);
}

void TesteAuxiliares::comboComItensFicaIntacto()
{
    QComboBox habilitado;
    habilitado.addItem(QStringLiteral("a"), 7);
    comboVazioExplica(&habilitado, QStringLiteral("vazio"));
    QCOMPARE(habilitado.count(), 1);
    QVERIFY(habilitado.isEnabled());
    QCOMPARE(habilitado.itemData(0).toInt(), 7);

    // Nunca reabilita quem já estava desabilitado.
    QComboBox desabilitado;
    desabilitado.addItem(QStringLiteral("a"));
    desabilitado.setEnabled(false);
    comboVazioExplica(&desabilitado, QStringLiteral("vazio"));
    QVERIFY(!desabilitado.isEnabled());
}

void TesteAuxiliares::ajustadorInstaladoUmaVez()
{
    // Já instalado como rotina de início da aplicação, sem ninguém pedir.
    QVERIFY(qApp->property("zarn_ajuste_popup_combo").toBool());
    // Repeated calls have to be harmless. The property is read before them, since afterwards it
    // could no longer prove that the start-up routine had run.
    instalarAjusteDePopupDeCombo();
    instalarAjusteDePopupDeCombo();
    (void)Tema::claro().folhaDeEstilo();
    QCOMPARE(qApp->findChildren<AjustadorDePopupDeCombo*>(Qt::FindDirectChildrenOnly).size(), 1);
}

void TesteAuxiliares::popupCresceAteOLimite_data()
{
    QTest::addColumn<bool>("comFolha");
    QTest::newRow("sem folha") << false;
    QTest::newRow("com folha do tema") << true;
}

void TesteAuxiliares::popupCresceAteOLimite()
{
    QFETCH(bool, comFolha);
    if (comFolha)
        qApp->setStyleSheet(Tema::escuroPadrao().folhaDeEstilo());

    QStringList itens;
    for (int i = 0; i < 100; ++i)
        itens << QStringLiteral("item %1").arg(i);
    ComboAberto c(itens);
    const QRect area = c.area();
    // Near the top left corner there is room for the list to grow downwards.
    QWidget* popup = c.abrir(area.topLeft() + QPoint(10, 10));
    QVERIFY(popup);

    // The cap is 62% of the available height, cut to whole pixels: 1040 gives 644.8, hence 644.
    // The tests that expect the cap repeat this expression and must change along with it.
    const int limite = int(0.62 * area.height());
    // A precondition on the test data: on a very tall screen 100 rows might fit under the cap, and
    // the comparison below would then fail for the wrong reason.
    QVERIFY2(100 * c.alturaLinha() > limite, "o teste precisa de mais itens que o limite");
    QTRY_COMPARE(popup->height(), limite);
    QVERIFY(area.contains(popup->geometry()));
}

void TesteAuxiliares::popupPoucosItens()
{
    ComboAberto c({QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três")});
    const QRect area = c.area();
    QWidget* popup = c.abrir(area.topLeft() + QPoint(10, 10));
    QVERIFY(popup);
    // A fixed wait, because the checks below could already hold before the deferred adjustment has
    // run.
    QTest::qWait(50);
    QVERIFY(popup->height() >= 3 * c.alturaLinha() + moldura(popup, c.combo));
    // Com poucos itens não vai ao limite da tela.
    QVERIFY(popup->height() < int(0.62 * area.height()));
}

void TesteAuxiliares::popupItemLongo()
{
    // 25 characters repeated 40 times make 1000, meant to be wider than the screen; the check on
    // the column hint below confirms it.
    const QString longo = QString(QStringLiteral("interface muito comprida ")).repeated(40);
    ComboAberto c({QStringLiteral("curto"), longo});
    const QRect area = c.area();
    // Starting from the middle of the screen, a list as wide as the screen only fits if it is also
    // moved to the left.
    QWidget* popup = c.abrir(area.topLeft() + QPoint(area.width() / 2, 10));
    QVERIFY(popup);
    QVERIFY(c.combo->view()->sizeHintForColumn(0) > area.width());
    // Do tamanho da tela, e trazido para dentro dela.
    QTRY_COMPARE(popup->width(), area.width());
    QVERIFY(area.contains(popup->geometry()));
}

void TesteAuxiliares::popupAcimaCresceParaCima()
{
    QStringList itens;
    for (int i = 0; i < 100; ++i)
        itens << QStringLiteral("item %1").arg(i);
    ComboAberto c(itens);
    const QRect area = c.area();
    const int h = c.janela.height();
    // Only 5 pixels or so remain under the combo, which pushes the style to open the list above
    // it.
    QWidget* popup = c.abrir(QPoint(area.left() + 10, area.bottom() - h - 5));
    QVERIFY(popup);
    const int topoCombo = c.combo->mapToGlobal(QPoint(0, 0)).y();
    // Taken before waiting for the growth, as the anchor for the last check. The two pixels of
    // slack below allow for a frame that slightly overlaps the combo.
    const int baseInicial = popup->geometry().bottom();
    if (baseInicial > topoCombo + 2)
        QSKIP("o estilo abriu a lista sobre o combo, não acima");

    QTRY_COMPARE(popup->height(), int(0.62 * area.height()));
    // The bottom edge must stay put, so all the added height goes upwards and the list does not
    // cover the combo.
    QCOMPARE(popup->geometry().bottom(), baseInicial);
}

void TesteAuxiliares::popupMaiorQueONecessarioFica()
{
    ComboAberto c({QStringLiteral("um"), QStringLiteral("dois")});
    const QRect area = c.area();
    QWidget* popup = c.abrir(area.topLeft() + QPoint(10, 10));
    QVERIFY(popup);
    // Lets the adjustments from opening finish first, so that the enlarged geometry set next is
    // touched only by the one the item change causes.
    QTest::qWait(50);
    const QRect grande(popup->x(), popup->y(), popup->width() + 150, popup->height() + 150);
    popup->setGeometry(grande);
    // Uma mudança na lista dispara o ajuste, que só cresce: nada encolhe.
    c.combo->setItemText(0, QStringLiteral("um!"));
    // Nothing is expected to change, so there is no condition to poll for; the wait just gives an
    // unwanted shrink time to show.
    QTest::qWait(50);
    QCOMPARE(popup->geometry(), grande);
}

void TesteAuxiliares::listaMudaComPopupAberto()
{
    ComboAberto c({QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três")});
    const QRect area = c.area();
    QWidget* popup = c.abrir(area.topLeft() + QPoint(10, 10));
    QVERIFY(popup);
    QTest::qWait(50);
    const int antes = popup->height();

    // Uma rajada de inserções deixa um só ajuste pendente.
    for (int i = 0; i < 200; ++i) {
        // No events are processed inside this loop, so the adjustment asked for by the first
        // insertion is still pending when the flag is read, and the other 199 arrive before it can
        // run.
        c.combo->addItem(QStringLiteral("novo %1").arg(i));
        if (i == 0)
            QVERIFY(popup->property("zarn_ajuste_popup_pendente").toBool());
    }
    QTRY_COMPARE(popup->height(), int(0.62 * area.height()));
    QVERIFY(popup->height() > antes);
    // The flag must clear after the adjustment, or later changes would find one still marked as
    // pending.
    QVERIFY(!popup->property("zarn_ajuste_popup_pendente").toBool());

    // Outro modelo no mesmo combo também passa a ser ouvido.
    c.combo->hidePopup();
    // Lives on the stack and is destroyed before the combo, which was declared earlier; this is
    // why the last line of the test gives the combo another model.
    QStandardItemModel modelo;
    modelo.appendRow(new QStandardItem(QStringLiteral("a")));
    c.combo->setModel(&modelo);
    c.combo->showPopup();
    QTRY_VERIFY(popup->isVisible());
    // Rows are added only once the popup is known to listen to this model; otherwise the growth
    // checked below might come from opening the list and not from the insertions.
    QTRY_COMPARE(popup->property("zarn_popup_modelo_ouvido").value<QObject*>(),
                 static_cast<QObject*>(&modelo));
    const int comUm = popup->height();
    for (int i = 0; i < 100; ++i)
        modelo.appendRow(new QStandardItem(QStringLiteral("b%1").arg(i)));
    QTRY_VERIFY(popup->height() > comUm);
    c.combo->hidePopup();
    // The replacement belongs to the combo and is deleted with it, so the combo no longer refers
    // to the local model when that goes away.
    c.combo->setModel(new QStandardItemModel(c.combo));
}

void TesteAuxiliares::listaComIconesMostraOsNomesInteiros_data()
{
    QTest::addColumn<QString>("tema");
    QTest::addColumn<bool>("ajustaAoConteudo");
    // Two rows per theme, so a newly added theme is covered without touching this test.
    for (const auto& par : Tema::disponiveis()) {
        QTest::addRow("%s, do tamanho do conteúdo", qPrintable(par.first)) << par.first << true;
        QTest::addRow("%s, estreito", qPrintable(par.first)) << par.first << false;
    }
}

void TesteAuxiliares::listaComIconesMostraOsNomesInteiros()
{
    // Como o seletor de redes: itens com ícone, folha do tema na aplicação. Nenhum
    // nome sai cortado com "…", nem quando o combo já se ajusta ao conteúdo.
    QFETCH(QString, tema);
    QFETCH(bool, ajustaAoConteudo);
    // Set before the combo exists, so its size hints are computed with the theme's fonts and
    // paddings from the start.
    qApp->setStyleSheet(Tema::porNome(tema).folhaDeEstilo());
    const QStringList nomes = {QStringLiteral("Todas as redes"), QStringLiteral("Centro (12)"),
                               QStringLiteral("Campus Ponta Grossa (3)"), QStringLiteral("Datacenter Central (40)"),
                               QStringLiteral("Sem rede")};
    QWidget janela;
    auto* combo = new QComboBox(&janela);
    for (int i = 0; i < nomes.size(); ++i)
        combo->addItem(QIcon(pontoColorido(i % 2 ? Qt::green : Qt::red)), nomes.at(i), i);
    // The two ways a list can end up too narrow: a combo sized to its contents, whose popup may
    // still need more room, and one fixed at 90 pixels, where the popup has to outgrow the combo.
    if (ajustaAoConteudo)
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    else
        combo->setFixedWidth(90);
    auto* lay = new QVBoxLayout(&janela);
    lay->addWidget(combo);
    const QRect area = combo->screen()->availableGeometry();
    janela.move(area.topLeft() + QPoint(10, 10));
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    combo->showPopup();
    QAbstractItemView* vista = combo->view();
    QTRY_VERIFY(vista->window()->isVisible());
    QTest::qWait(60); // os ajustes adiados

    const QStringList textos = textosDesenhados(vista);
    // The match is on the whole string, so a shortened name fails, and so does a row left out of
    // view. The message lists what was really drawn.
    for (const QString& nome : nomes)
        QVERIFY2(textos.contains(nome), qPrintable(textos.join(QStringLiteral(" | "))));
    combo->hidePopup();
}

QTEST_MAIN(TesteAuxiliares)
#include "tst_auxiliares.moc"
