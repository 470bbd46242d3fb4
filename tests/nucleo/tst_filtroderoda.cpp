/*
 * Checks that the mouse wheel changes a value editor only while that editor has focus, and
 * otherwise scrolls the form around it. The filter goes in once for the whole application, before
 * the first row. Each row then builds a fresh scrolling form around one kind of editor, wheels
 * over it without focus and again with focus, and compares the editor's value with the scroll bar.
 * A last test wheels over widgets that are not value editors and expects them to react without
 * focus.
 */
#include "nucleo/filtroderoda.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDial>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include "apoio/roda.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

// Returns an editor without a parent; the layout it is added to takes ownership. Ranged editors
// and lists start in the middle, so one wheel step has room either way. Text matched by no branch,
// "slider" included, gives the slider, so a new kind needs its own branch.
QWidget* criarEditor(const QString& tipo)
{
    if (tipo == QLatin1String("spin")) {
        auto* s = new QSpinBox;
        s->setRange(0, 100);
        s->setValue(50);
        return s;
    }
    if (tipo == QLatin1String("double")) {
        auto* s = new QDoubleSpinBox;
        s->setRange(0, 100);
        s->setValue(50);
        return s;
    }
    if (tipo == QLatin1String("combo")) {
        auto* c = new QComboBox;
        c->addItems({"a", "b", "c", "d", "e"});
        c->setCurrentIndex(2);
        return c;
    }
    if (tipo == QLatin1String("combo editável")) {
        auto* c = new QComboBox;
        c->setEditable(true);
        c->addItems({"a", "b", "c", "d", "e"});
        c->setCurrentIndex(2);
        return c;
    }
    if (tipo == QLatin1String("data"))
        return new QDateEdit(QDate(2026, 6, 15));
    if (tipo == QLatin1String("hora"))
        return new QTimeEdit(QTime(12, 30));
    if (tipo == QLatin1String("data e hora"))
        return new QDateTimeEdit(QDateTime(QDate(2026, 6, 15), QTime(12, 30)));
    if (tipo == QLatin1String("dial")) {
        auto* d = new QDial;
        d->setRange(0, 100);
        d->setValue(50);
        return d;
    }
    auto* b = new QSlider(Qt::Horizontal);
    b->setRange(0, 100);
    b->setValue(50);
    return b;
}

// Um formulário que rola: o editor no alto, um conteúdo alto embaixo.
struct FormularioQueRola {
    // Held by value: destroying it deletes the scroll area and the editor through Qt parentage, so
    // the two pointers below last only as long as this struct.
    QWidget janela;
    QScrollArea* area = nullptr;
    QWidget* editor = nullptr;

    explicit FormularioQueRola(const QString& tipo)
    {
        auto* fora = new QVBoxLayout(&janela);
        area = new QScrollArea;
        area->setWidgetResizable(true);
        auto* conteudo = new QWidget;
        auto* coluna = new QVBoxLayout(conteudo);
        editor = criarEditor(tipo);
        coluna->addWidget(editor);
        auto* alto = new QWidget;
        // 2000 px inside a window 240 px high forces a vertical scroll range, even though the
        // content is resizable.
        alto->setMinimumHeight(2000);
        coluna->addWidget(alto);
        area->setWidget(conteudo);
        fora->addWidget(area);
        janela.resize(320, 240);
        janela.show();
        // Keyboard focus only takes effect in the active window, and the second half of the test
        // depends on it.
        janela.activateWindow();
    }
};

// Aceita a roda e conta: como o mapa e os gráficos, que têm a sua.
class ComRodaPropria : public QWidget {
public:
    int rodadas = 0;

protected:
    void wheelEvent(QWheelEvent* e) override
    {
        ++rodadas;
        // Accepting stops the event here, so it does not go on to the parent.
        e->accept();
    }
};

}

class TstFiltroDeRoda : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        instalarFiltroDeRoda();
        instalarFiltroDeRoda();  // a segunda não instala outro
        // Finds the filter through the children of qApp, so it must be parented to the application
        // object.
        QCOMPARE(qApp->findChildren<FiltroDeRoda*>().size(), 1);
    }

    void rodaSoMudaComFoco_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const char* t : {"spin", "double", "combo", "combo editável", "data", "hora", "data e hora", "slider", "dial"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }

    void rodaSoMudaComFoco()
    {
        QFETCH(QString, tipo);
        FormularioQueRola f(tipo);
        QVERIFY(QTest::qWaitForWindowActive(&f.janela));
        QScrollBar* barra = f.area->verticalScrollBar();
        // Without a scroll range, the check that the form rolled could not pass.
        QVERIFY(barra->maximum() > 0);
        const QString antes = valorDoEditor(f.editor);

        // Sem foco: o valor fica, o formulário rola, e a roda não deu foco.
        rodarSobre(f.editor, -1);
        QCOMPARE(valorDoEditor(f.editor), antes);
        QVERIFY(barra->value() > 0);
        QVERIFY(!f.editor->hasFocus());

        // O clique e o Tab ainda dão foco; a roda sozinha, não.
        QVERIFY((f.editor->focusPolicy() & Qt::StrongFocus) == Qt::StrongFocus);
        // WheelFocus (0xf) contains the StrongFocus bits (0xb), so the masked value is compared
        // whole; a plain non-zero test would also match StrongFocus.
        QVERIFY((f.editor->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);

        // Com foco: a roda muda o valor e o formulário não rola.
        barra->setValue(0);
        f.editor->setFocus(Qt::TabFocusReason);
        QVERIFY(f.editor->hasFocus());
        rodarSobre(f.editor, -1);
        QVERIFY2(valorDoEditor(f.editor) != antes, qPrintable(valorDoEditor(f.editor)));
        QCOMPARE(barra->value(), 0);
    }

    // O que não é editor de valor fica com a sua roda, com ou sem foco.
    void outrosFicamComASuaRoda()
    {
        QWidget janela;
        auto* coluna = new QVBoxLayout(&janela);
        auto* propria = new ComRodaPropria;
        propria->setMinimumSize(100, 100);
        coluna->addWidget(propria);
        auto* barra = new QScrollBar(Qt::Vertical);
        barra->setRange(0, 100);
        barra->setMinimumHeight(100);
        coluna->addWidget(barra);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));

        rodarSobre(propria, -1);
        QCOMPARE(propria->rodadas, 1);
        rodarSobre(barra, -1);
        // The bar starts at its minimum, 0, so only a downward step can move it.
        QVERIFY(barra->value() > 0);
    }
};

QTEST_MAIN(TstFiltroDeRoda)
#include "tst_filtroderoda.moc"
