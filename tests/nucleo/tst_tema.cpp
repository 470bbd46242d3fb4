#include "nucleo/tema.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QMenu>
#include <QSpinBox>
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

// Luminância relativa de uma cor (a das regras de contraste da W3C).
double luminancia(const QColor& c)
{
    auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
}

double razao(const QColor& a, const QColor& b)
{
    const double la = luminancia(a), lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A maior razão de contraste entre um pixel do retângulo e o fundo dado.
double razaoMaxima(const QImage& img, const QRect& r, const QColor& fundo)
{
    double maior = 1.0;
    const QRect dentro = r.intersected(img.rect());
    for (int y = dentro.top(); y <= dentro.bottom(); ++y)
        for (int x = dentro.left(); x <= dentro.right(); ++x)
            maior = std::max(maior, razao(QColor(img.pixel(x, y)), fundo));
    return maior;
}

// Quantos pixels diferem entre duas imagens do mesmo tamanho.
int pixelsDiferentes(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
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
    void controlesVisiveis_data();
    void controlesVisiveis();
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

    // Todo tema desenha o indicador próprio: o nativo some sob a folha (no
    // claro, branco sobre branco; nos escuros, escuro sobre escuro).
    QTest::newRow("claro") << "claro" << "rgba(107,114,128,0.45)" << true;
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
    // Desenhado como o programa roda, com a folha da aplicação: a seta do combo e
    // os indicadores desmarcados se destacam do que há em volta.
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

    // Os indicadores desmarcados, em todo tema.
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

void TesteTema::controlesVisiveis_data()
{
    folhaAceitaPeloQt_data();
}

void TesteTema::controlesVisiveis()
{
    // Desenhado com a folha da aplicação, em todo tema: as setas dos campos de
    // número e de data, a do calendário igual à do combo, o indicador
    // desmarcado e o botão desabilitado diferente do habilitado.
    QFETCH(QString, id);
    const Tema t = Tema::porNome(id);
    qApp->setStyleSheet(t.folhaDeEstilo());
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    auto* numero = new QSpinBox(&w);
    numero->setRange(0, 100);
    numero->setValue(50);
    auto* data = new QDateEdit(QDate(2026, 1, 15), &w);
    auto* calendario = new QDateEdit(QDate(2026, 1, 15), &w);
    calendario->setCalendarPopup(true);
    auto* combo = new QComboBox(&w);
    combo->addItem(QStringLiteral("15/01/2026"));
    auto* caixa = new QCheckBox(QStringLiteral("Modo Detalhado"), &w);
    auto* ligado = new QPushButton(QStringLiteral("Cor no Canvas"), &w);
    auto* desligado = new QPushButton(QStringLiteral("Cor no Canvas"), &w);
    desligado->setEnabled(false);
    for (QWidget* c : std::initializer_list<QWidget*>{numero, data, calendario, combo, caixa, ligado, desligado})
        lay->addWidget(c);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (qEnvironmentVariableIsSet("TAVRIN_GRAVAR_CONTROLES"))
        w.grab().save(QStringLiteral("%1/controles-%2.png").arg(qEnvironmentVariable("TAVRIN_GRAVAR_CONTROLES"), id));

    // As setas: cada botão tem pixels que se destacam 3:1 do próprio fundo
    // (o pixel do canto do botão).
    for (QAbstractSpinBox* campo : std::initializer_list<QAbstractSpinBox*>{numero, data}) {
        const QImage img = campo->grab().toImage();
        QStyleOptionSpinBox opc;
        opc.initFrom(campo);
        opc.subControls = QStyle::SC_All;
        opc.buttonSymbols = campo->buttonSymbols();
        opc.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        for (const auto sub : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
            const QRect botao = campo->style()->subControlRect(QStyle::CC_SpinBox, &opc, sub, campo);
            QVERIFY2(botao.width() >= 12 && botao.height() >= 6, campo->metaObject()->className());
            const QColor fundo = img.pixelColor(botao.center().x(), botao.top() + 1 < botao.bottom() ? botao.top() + 1 : botao.top());
            const double r = razaoMaxima(img, botao.adjusted(2, 1, -2, -1), fundo);
            QVERIFY2(r >= 3.0, qPrintable(QStringLiteral("%1 %2: %3").arg(campo->metaObject()->className()).arg(sub).arg(r)));
        }
    }

    // A data com calendário abre por um botão como o do combo: mesma largura
    // e uma seta que se vê.
    {
        QStyleOptionComboBox opcCombo;
        opcCombo.initFrom(combo);
        const QRect setaCombo = combo->style()->subControlRect(QStyle::CC_ComboBox, &opcCombo, QStyle::SC_ComboBoxArrow, combo);
        // O campo com calendário se desenha como um combo editável.
        QStyleOptionComboBox opc;
        opc.initFrom(calendario);
        opc.editable = true;
        opc.subControls = QStyle::SC_All;
        const QRect seta = calendario->style()->subControlRect(QStyle::CC_ComboBox, &opc, QStyle::SC_ComboBoxArrow, calendario);
        QCOMPARE(seta.width(), setaCombo.width());
        const QImage img = calendario->grab().toImage();
        const QImage imgCombo = combo->grab().toImage();
        QVERIFY2(razaoMaxima(img, seta, t.cartao) >= 3.0, qPrintable(QString::number(razaoMaxima(img, seta, t.cartao))));
        // O desenho da seta é o mesmo (cortado do mesmo lugar nos dois).
        QCOMPARE(pixelsDiferentes(img.copy(seta.adjusted(0, 4, 0, -4)), imgCombo.copy(setaCombo.adjusted(0, 4, 0, -4))), 0);
    }

    // O indicador desmarcado: a borda se destaca 3:1 do fundo em volta dele.
    {
        const QImage img = caixa->grab().toImage();
        QStyleOptionButton opb;
        opb.initFrom(caixa);
        const QRect ind = caixa->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opb, caixa);
        QVERIFY(!ind.isEmpty());
        const QColor emVolta = img.pixelColor(0, 0);
        QVERIFY2(razaoMaxima(img, ind, emVolta) >= 3.0, qPrintable(QString::number(razaoMaxima(img, ind, emVolta))));
    }

    // Desabilitado muda o fundo do botão, não só o tom do texto.
    {
        const QImage a = ligado->grab().toImage();
        const QImage b = desligado->grab().toImage();
        QVERIFY(a.pixelColor(a.width() / 2, 3) != b.pixelColor(b.width() / 2, 3));
    }
    // Os menus (os de contexto do mapa): a borda desenhada se vê sobre o fundo do mapa.
    {
        QMenu menu;
        menu.addAction(QStringLiteral("Propriedades"));
        menu.addAction(QStringLiteral("Excluir"));
        menu.ensurePolished();
        menu.resize(menu.sizeHint());
        const QImage img = menu.grab().toImage();
        const QColor borda = img.pixelColor(0, img.height() / 2);
        if (t.escuro)
            QVERIFY2(razao(borda, t.fundoMapa) >= 3.0, qPrintable(QString::number(razao(borda, t.fundoMapa))));
    }
    qApp->setStyleSheet(QString());

    // E a folha diz a mesma borda.
    const Regras regras = lerFolha(t.folhaDeEstilo());
    const QString borda = regras.value(QStringLiteral("QMenu")).value(QStringLiteral("border"));
    QVERIFY2(borda.startsWith(QLatin1String("1px solid #")), qPrintable(borda));
    if (t.escuro)
        QVERIFY(razao(QColor(borda.section(QLatin1Char(' '), 2)), t.fundoMapa) >= 3.0);
}

QTEST_MAIN(TesteTema)
#include "tst_tema.moc"
