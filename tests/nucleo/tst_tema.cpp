#include "nucleo/tema.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace zarn;

namespace {

using Regras = QHash<QString, QHash<QString, QString>>;

// Lê "seletor { prop: valor; ... }" em um mapa seletor -> (prop -> valor).
Regras lerFolha(const QString& folha, QStringList* ordem = nullptr)
{
    Regras regras;
    static const QRegularExpression re(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
    auto it = re.globalMatch(folha);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString sel = m.captured(1).trimmed();
        if (ordem)
            ordem->append(sel);
        QHash<QString, QString>& props = regras[sel];
        for (const QString& decl : m.captured(2).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const int dp = decl.indexOf(QLatin1Char(':'));
            if (dp < 0)
                continue;
            props.insert(decl.left(dp).trimmed(), decl.mid(dp + 1).trimmed());
        }
    }
    return regras;
}

QString hex(const char* c)
{
    return QString::fromLatin1(c);
}

// "url(:/x.svg)" -> ":/x.svg"; vazio quando não é url().
QString caminhoDaImagem(const QString& valor)
{
    static const QRegularExpression re(QStringLiteral("^url\\((.+)\\)$"));
    const auto m = re.match(valor);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Maior diferença de luminosidade entre o fundo e um pixel do retângulo.
int contrasteMaximo(const QImage& img, const QRect& r, const QColor& fundo)
{
    int maior = 0;
    const QRect dentro = r.intersected(img.rect());
    for (int y = dentro.top(); y <= dentro.bottom(); ++y)
        for (int x = dentro.left(); x <= dentro.right(); ++x)
            maior = std::max(maior, std::abs(QColor(img.pixel(x, y)).lightness() - fundo.lightness()));
    return maior;
}

}

class TesteTema : public QObject {
    Q_OBJECT
private slots:
    void porNome_data();
    void porNome();
    void coresPorTema_data();
    void coresPorTema();
    void disponiveis();
    void folha_data();
    void folha();
    void folhaAceitaPeloQt_data();
    void folhaAceitaPeloQt();
    void setaEIndicadoresVisiveis_data();
    void setaEIndicadoresVisiveis();
};

void TesteTema::porNome_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("escuro");
    QTest::addColumn<QString>("fundo");

    QTest::newRow("claro") << "claro" << "claro" << false << "#f3f4f6";
    QTest::newRow("escuro") << "escuro" << "escuro" << true << "#0f172a";
    QTest::newRow("escuro-oled") << "escuro-oled" << "escuro-oled" << true << "#000000";
    QTest::newRow("noturno-azul") << "noturno-azul" << "noturno-azul" << true << "#0b1220";
    QTest::newRow("maiuscula") << "Escuro" << "claro" << false << "#f3f4f6";
    QTest::newRow("vazio") << "" << "claro" << false << "#f3f4f6";
    QTest::newRow("desconhecido") << "sepia" << "claro" << false << "#f3f4f6";
    QTest::newRow("com espaco") << " escuro" << "claro" << false << "#f3f4f6";
}

void TesteTema::porNome()
{
    QFETCH(QString, id);
    QFETCH(QString, nome);
    QFETCH(bool, escuro);
    QFETCH(QString, fundo);

    const Tema t = Tema::porNome(id);
    QCOMPARE(t.nome, nome);
    QCOMPARE(t.escuro, escuro);
    QCOMPARE(t.fundo.name(), fundo);
}

void TesteTema::coresPorTema_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("cartao");
    QTest::addColumn<QString>("borda");
    QTest::addColumn<QString>("destaque");
    QTest::addColumn<QString>("botao");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("erro");

    // Os temas escuros herdam do base o que não mudam (texto, erro, destaque).
    QTest::newRow("claro") << "claro" << "#ffffff" << "#e5e7eb" << "#1d4ed8" << "#e5e7eb"
                           << "#1f2937" << "#dc2626";
    QTest::newRow("escuro") << "escuro" << "#1e293b" << "#334155" << "#3b82f6" << "#334155"
                            << "#e2e8f0" << "#f87171";
    QTest::newRow("escuro-oled") << "escuro-oled" << "#0b0b0d" << "#26262b" << "#3b82f6"
                                 << "#1c1c22" << "#e2e8f0" << "#f87171";
    QTest::newRow("noturno-azul") << "noturno-azul" << "#131c31" << "#24314c" << "#60a5fa"
                                  << "#24314c" << "#e2e8f0" << "#f87171";
}

void TesteTema::coresPorTema()
{
    QFETCH(QString, id);
    QFETCH(QString, cartao);
    QFETCH(QString, borda);
    QFETCH(QString, destaque);
    QFETCH(QString, botao);
    QFETCH(QString, texto);
    QFETCH(QString, erro);

    const Tema t = Tema::porNome(id);
    QCOMPARE(t.cartao.name(), cartao);
    QCOMPARE(t.borda.name(), borda);
    QCOMPARE(t.destaque.name(), destaque);
    QCOMPARE(t.botao.name(), botao);
    QCOMPARE(t.texto.name(), texto);
    QCOMPARE(t.erro.name(), erro);
    // O fundo do mapa acompanha o fundo depois das trocas de cor.
    QCOMPARE(t.fundoMapa, t.fundo);
    QCOMPARE(t.grade.name(), hex("#94a3b8"));
    QCOMPARE(t.grade.alpha(), 46);
}

void TesteTema::disponiveis()
{
    const auto lista = Tema::disponiveis();
    QStringList ids, nomes;
    for (const auto& par : lista) {
        ids << par.first;
        nomes << par.second;
        // Todo id do menu volta a si mesmo por porNome.
        QCOMPARE(Tema::porNome(par.first).nome, par.first);
    }
    QCOMPARE(ids, QStringList({"claro", "escuro", "escuro-oled", "noturno-azul"}));
    QCOMPARE(nomes, QStringList({"Claro", "Escuro", "Escuro (OLED)", "Noturno azul"}));
}

void TesteTema::folha_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("desabilitado");
    QTest::addColumn<bool>("indicadores");

    // Os três escuros desenham o indicador próprio: o nativo some no fundo escuro.
    QTest::newRow("claro") << "claro" << "rgba(107,114,128,0.45)" << false;
    QTest::newRow("escuro") << "escuro" << "rgba(148,163,184,0.45)" << true;
    QTest::newRow("escuro-oled") << "escuro-oled" << "rgba(148,163,184,0.45)" << true;
    QTest::newRow("noturno-azul") << "noturno-azul" << "rgba(148,163,184,0.45)" << true;
}

void TesteTema::folha()
{
    QFETCH(QString, id);
    QFETCH(QString, desabilitado);
    QFETCH(bool, indicadores);

    const Tema t = Tema::porNome(id);
    const QString folha = t.folhaDeEstilo();

    // Toda cor é "#" + seis hexadecimais minúsculos; "#" colado a letra é nome de objeto.
    static const QRegularExpression cor(QStringLiteral("(?<![A-Za-z])#(\\w*)"));
    static const QRegularExpression seis(QStringLiteral("^[0-9a-f]{6}$"));
    int cores = 0;
    for (auto it = cor.globalMatch(folha); it.hasNext();) {
        const QString v = it.next().captured(1);
        QVERIFY2(seis.match(v).hasMatch(), qPrintable(QStringLiteral("cor inválida #") + v));
        ++cores;
    }
    QVERIFY(cores > 20);
    // O único rgba é o do texto desabilitado.
    static const QRegularExpression rgba(QStringLiteral("rgba?\\([^)]*\\)"));
    for (auto it = rgba.globalMatch(folha); it.hasNext();)
        QCOMPARE(it.next().captured(0), desabilitado);

    QStringList ordem;
    const Regras r = lerFolha(folha, &ordem);
    QVERIFY(!ordem.isEmpty());

    if (indicadores) {
        QVERIFY(folha.startsWith(QLatin1String("QCheckBox::indicator, QRadioButton::indicator")));
        const auto& ind = r.value(QStringLiteral("QCheckBox::indicator, QRadioButton::indicator"));
        QCOMPARE(ind.value("border"), "1px solid " + t.textoSuave.name());
        QCOMPARE(ind.value("background"), t.cartao.name());
        QCOMPARE(r.value("QCheckBox::indicator:checked, QRadioButton::indicator:checked")
                     .value("background"),
                 t.destaque.name());
        QCOMPARE(r.value("QRadioButton::indicator").value("border-radius"), hex("7px"));
        // A marca do marcado é imagem embutida que existe de verdade.
        for (const char* sel : {"QCheckBox::indicator:checked", "QRadioButton::indicator:checked"}) {
            const QString arquivo = caminhoDaImagem(r.value(QString::fromLatin1(sel)).value("image"));
            QVERIFY2(QFile::exists(arquivo), sel);
        }
    } else {
        QVERIFY(folha.startsWith(QLatin1String("QPushButton#perigo")));
        QVERIFY(!folha.contains(QLatin1String("::indicator")));
    }

    // O bloco principal começa em QWidget, depois do bloco de perigo.
    const int iWidget = ordem.indexOf(QStringLiteral("QWidget"));
    QVERIFY(iWidget > ordem.indexOf(QStringLiteral("QPushButton#perigo:disabled")));
    QCOMPARE(ordem.indexOf(QStringLiteral("QPushButton#perigo:disabled")),
             ordem.indexOf(QStringLiteral("QPushButton#perigo")) + 2);
    // Regras mais específicas vêm depois da genérica de QPushButton.
    QVERIFY(ordem.indexOf(QStringLiteral("QPushButton#primario"))
            > ordem.indexOf(QStringLiteral("QPushButton")));

    QCOMPARE(r.value("QWidget").value("background"), t.fundo.name());
    QCOMPARE(r.value("QWidget").value("color"), t.texto.name());

    const auto& perigo = r.value("QPushButton#perigo");
    QCOMPARE(perigo.value("background"), t.perigo.name());
    QCOMPARE(perigo.value("color"), hex("#ffffff"));
    QCOMPARE(perigo.value("font-weight"), hex("600"));
    QCOMPARE(r.value("QPushButton#perigo:checked").value("border"), "2px solid " + t.texto.name());
    QCOMPARE(r.value("QPushButton#perigo:disabled").value("color"), desabilitado);
    QCOMPARE(r.value("QPushButton#perigo:disabled").value("background"), t.botao.name());

    bool achouDesab = false;
    for (auto it = r.cbegin(); it != r.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("QLabel:disabled"))) {
            QVERIFY(it.key().contains(QLatin1String("QTextEdit:disabled")));
            QCOMPARE(it.value().value("color"), desabilitado);
            achouDesab = true;
        }
    }
    QVERIFY(achouDesab);
    QCOMPARE(r.value("QMenu::item:disabled").value("color"), hex("#9ca3af"));

    const auto& cartao = r.value("QFrame#cartao");
    QCOMPARE(cartao.value("background"), t.cartao.name());
    QCOMPARE(cartao.value("border"), "1px solid " + t.borda.name());
    QCOMPARE(cartao.value("border-radius"), hex("10px"));
    QCOMPARE(r.value("QLabel#titulo").value("font-size"), hex("16pt"));
    QCOMPARE(r.value("QLabel#suave").value("color"), t.textoSuave.name());

    // A seta do combo é imagem embutida, na cor do texto do tema.
    const QString seta = caminhoDaImagem(r.value("QComboBox::down-arrow").value("image"));
    QFile arquivoSeta(seta);
    QVERIFY2(arquivoSeta.open(QIODevice::ReadOnly), qPrintable(seta));
    QVERIFY(arquivoSeta.readAll().contains("stroke=\"" + t.texto.name().toLatin1() + "\""));

    const auto& primario = r.value("QPushButton#primario");
    QCOMPARE(primario.value("background"), t.destaque.name());
    QCOMPARE(primario.value("color"), t.textoDestaque.name());
    QCOMPARE(r.value("QPushButton:hover").value("border-color"), t.bordaRealce.name());

    const auto& lista = r.value("QComboBox QAbstractItemView");
    QCOMPARE(lista.value("selection-background-color"), t.destaque.name());
    QCOMPARE(lista.value("outline"), hex("none"));
    QCOMPARE(r.value("QHeaderView::section").value("background"), t.fundoAlternado.name());
    QCOMPARE(r.value("QTableWidget, QTreeWidget, QTableView, QTreeView")
                 .value("alternate-background-color"),
             t.fundoAlternado.name());
    QCOMPARE(r.value("QToolBar").value("border-bottom"), "1px solid " + t.borda.name());
    QCOMPARE(ordem.last(), QStringLiteral("QToolBar"));
}

void TesteTema::folhaAceitaPeloQt_data()
{
    QTest::addColumn<QString>("id");
    for (const auto& par : Tema::disponiveis())
        QTest::newRow(qPrintable(par.first)) << par.first;
}

void TesteTema::folhaAceitaPeloQt()
{
    QFETCH(QString, id);
    // Erro de sintaxe na folha só aparece como aviso do Qt ao polir um widget.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    qApp->setStyleSheet(Tema::porNome(id).folhaDeEstilo());
    QWidget w;
    auto* b = new QPushButton(QStringLiteral("x"), &w);
    b->setObjectName(QStringLiteral("perigo"));
    new QCheckBox(QStringLiteral("y"), &w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.ensurePolished();
    b->ensurePolished();
    qApp->setStyleSheet(QString());
}

void TesteTema::setaEIndicadoresVisiveis_data()
{
    folhaAceitaPeloQt_data();
}

void TesteTema::setaEIndicadoresVisiveis()
{
    // Desenhado como o programa roda, com a folha da aplicação: a seta do combo e,
    // nos temas escuros, os indicadores desmarcados se destacam do que há em volta.
    QFETCH(QString, id);
    const Tema t = Tema::porNome(id);
    qApp->setStyleSheet(t.folhaDeEstilo());
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    auto* combo = new QComboBox(&w);
    combo->addItem(QStringLiteral("Todas as redes"));
    auto* caixa = new QCheckBox(QStringLiteral("caixa"), &w);
    auto* radio = new QRadioButton(QStringLiteral("rádio"), &w);
    radio->setAutoExclusive(false);
    lay->addWidget(combo);
    lay->addWidget(caixa);
    lay->addWidget(radio);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage imgCombo = combo->grab().toImage();
    const QImage imgCaixa = caixa->grab().toImage();
    const QImage imgRadio = radio->grab().toImage();
    qApp->setStyleSheet(QString());

    // A seta fica na área da direita; o texto do item, longe dela, não conta.
    QStyleOptionComboBox opc;
    opc.initFrom(combo);
    const QRect areaSeta = combo->style()->subControlRect(QStyle::CC_ComboBox, &opc, QStyle::SC_ComboBoxArrow, combo);
    QVERIFY(!areaSeta.isEmpty());
    QVERIFY2(contrasteMaximo(imgCombo, areaSeta, t.cartao) >= 80,
             qPrintable(QString::number(contrasteMaximo(imgCombo, areaSeta, t.cartao))));

    // No claro fica o indicador nativo, escuro sobre claro; os escuros têm o próprio.
    if (!t.escuro)
        return;
    QStyleOptionButton opb;
    opb.initFrom(caixa);
    const QRect indCaixa = caixa->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opb, caixa);
    QVERIFY2(contrasteMaximo(imgCaixa, indCaixa, t.fundo) >= 80,
             qPrintable(QString::number(contrasteMaximo(imgCaixa, indCaixa, t.fundo))));
    opb.initFrom(radio);
    const QRect indRadio = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opb, radio);
    QVERIFY2(contrasteMaximo(imgRadio, indRadio, t.fundo) >= 80,
             qPrintable(QString::number(contrasteMaximo(imgRadio, indRadio, t.fundo))));
}

QTEST_MAIN(TesteTema)
#include "tst_tema.moc"
