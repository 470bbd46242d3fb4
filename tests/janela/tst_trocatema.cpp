// A troca de tema contra o servidor de demonstração: a janela inteira (toda
// aba, toda página das Configurações e as janelas avulsas) montada num tema
// e trocada para outro não guarda cor nenhuma do primeiro, no mesmo giro do
// laço de eventos; e o tema da conta vale antes de a janela aparecer.
#include <QAbstractItemView>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "administracao/telaadministracao.h"
#include "apoio/apoiodemo.h"
#include "ficha/fichadispositivo.h"
#include "ficha/janelaconsumo.h"
#include "janela/janelaprincipal.h"
#include "nucleo/temaatual.h"

using namespace zarn;
using zarn::teste::DemoConectado;

namespace {

// Cores que o programa fixa em qualquer tema: a série de CPU, os âmbares de
// aviso, o branco sobre cor, o cinza dos itens de menu desabilitados e as dos
// enlaces (iguais nos quatro temas; a legenda do mapa e as séries do consumo
// as usam).
const QSet<QString> FIXAS = {"#1d4ed8", "#ca8a04", "#eab308", "#ffffff", "#9ca3af", "#111827", "#16a34a", "#dc2626"};
// O cinza do nó sem estado também é igual em todo tema, mas é o texto
// secundário do claro: só vale na legenda do mapa.
const QString SEM_ESTADO = QStringLiteral("#6b7280");
const QString LEGENDA_DO_MAPA = QStringLiteral("(legendaDoMapa)");
// Tempo de cada aba pedir e pintar o que mostra (o demo responde na hora).
constexpr int PAUSA_POR_ABA_MS = 60;

// As cores de um tema que as telas usam (as dos enlaces e da grade são do
// mapa, que pinta sem folha): com elas uma cor velha que por acaso é a de um
// enlace no tema novo não passa por nova.
QSet<QString> coresDoTema(const Tema& t)
{
    QSet<QString> c;
    for (const QColor& cor : {t.fundo, t.cartao, t.fundoAlternado, t.texto, t.textoSuave, t.borda, t.bordaRealce,
                              t.destaque, t.textoDestaque, t.botao, t.perigo, t.sucesso, t.erro, t.neutro,
                              t.cor(PapelCor::Aviso)})
        c.insert(cor.name().toLower());
    return c;
}

// Cada cor escrita numa folha: "#rrggbb" e "rgba(r,g,b,a)" (o texto apagado).
QStringList coresDaFolha(const QString& folha)
{
    QStringList r;
    static const QRegularExpression hex(QStringLiteral("#[0-9a-fA-F]{6}\\b"));
    static const QRegularExpression rgba(QStringLiteral("rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"));
    for (auto m = hex.globalMatch(folha); m.hasNext();)
        r << m.next().captured(0).toLower();
    for (auto m = rgba.globalMatch(folha); m.hasNext();) {
        const auto c = m.next();
        r << QColor(c.captured(1).toInt(), c.captured(2).toInt(), c.captured(3).toInt()).name();
    }
    return r;
}

QString nomeDe(const QObject* o)
{
    QStringList caminho;
    for (; o; o = o->parent())
        caminho.prepend(QStringLiteral("%1(%2)").arg(o->metaObject()->className(), o->objectName()));
    return caminho.join(QLatin1Char('/'));
}

void juntarCorDoPincel(const QVariant& v, const QString& onde, QList<QPair<QString, QString>>& achadas)
{
    if (!v.isValid())
        return;
    const QBrush b = v.value<QBrush>();
    if (b.style() != Qt::NoBrush)
        achadas.append({b.color().name().toLower(), onde});
}

// Toda cor que as telas puseram elas mesmas: folhas de estilo dos widgets, o
// texto rico dos rótulos e cores de frente e de fundo dos itens de tabela,
// lista e árvore.
QList<QPair<QString, QString>> coresPostasPelasTelas()
{
    QList<QPair<QString, QString>> achadas;
    for (QWidget* w : QApplication::allWidgets()) {
        for (const QString& c : coresDaFolha(w->styleSheet()))
            achadas.append({c, nomeDe(w)});
        // Texto rico com cor nos trechos (spans e links).
        if (auto* r = qobject_cast<QLabel*>(w); r && Qt::mightBeRichText(r->text())) {
            for (const QString& c : coresDaFolha(r->text()))
                achadas.append({c, nomeDe(w) + QStringLiteral(" (texto)")});
        }
        if (auto* t = qobject_cast<QTableWidget*>(w)) {
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    if (QTableWidgetItem* it = t->item(r, c)) {
                        const QString onde = QStringLiteral("%1 [%2,%3] \"%4\"").arg(nomeDe(t)).arg(r).arg(c).arg(it->text());
                        juntarCorDoPincel(it->data(Qt::ForegroundRole), onde, achadas);
                        juntarCorDoPincel(it->data(Qt::BackgroundRole), onde, achadas);
                    }
        } else if (auto* l = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < l->count(); ++i) {
                const QString onde = QStringLiteral("%1 [%2] \"%3\"").arg(nomeDe(l)).arg(i).arg(l->item(i)->text());
                juntarCorDoPincel(l->item(i)->data(Qt::ForegroundRole), onde, achadas);
                juntarCorDoPincel(l->item(i)->data(Qt::BackgroundRole), onde, achadas);
            }
        } else if (auto* a = qobject_cast<QTreeWidget*>(w)) {
            for (QTreeWidgetItemIterator i(a); *i; ++i)
                for (int c = 0; c < (*i)->columnCount(); ++c) {
                    const QString onde = QStringLiteral("%1 \"%2\"").arg(nomeDe(a), (*i)->text(c));
                    juntarCorDoPincel((*i)->data(c, Qt::ForegroundRole), onde, achadas);
                    juntarCorDoPincel((*i)->data(c, Qt::BackgroundRole), onde, achadas);
                }
        }
    }
    return achadas;
}

// Passa por todas as abas e por todas as páginas de todo QTabWidget da janela,
// dando tempo a cada uma de pedir e pintar o que mostra.
void visitarTudo(JanelaPrincipal& j)
{
    for (int i = 0; i < j.abas()->count(); ++i) {
        j.abas()->setCurrentIndex(i);
        QTest::qWait(PAUSA_POR_ABA_MS);
        for (QTabWidget* sub : j.abas()->widget(i)->findChildren<QTabWidget*>()) {
            for (int k = 0; k < sub->count(); ++k) {
                sub->setCurrentIndex(k);
                QTest::qWait(PAUSA_POR_ABA_MS);
            }
        }
    }
}

}

class TesteTrocaTema : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoConectado> demo;

    void temaNaConta(const QString& nome)
    {
        QVERIFY(demo->post(QStringLiteral("/tema.php"), QJsonObject{{"tema", nome}}));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName("Velmora");
        QCoreApplication::setApplicationName("Cliente");
        QSettings().clear();
        demo = std::make_unique<DemoConectado>();
        demo->demo.definirAvisoAtualizacao(false);
        QVERIFY(demo->iniciar());
    }
    void cleanupTestCase() { demo.reset(); }

    void trocaAlcancaTudo_data()
    {
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("para");
        for (const auto& a : Tema::disponiveis())
            for (const auto& b : Tema::disponiveis())
                if (a.first != b.first)
                    QTest::newRow(qPrintable(a.first + QStringLiteral(" > ") + b.first)) << a.first << b.first;
    }
    void trocaAlcancaTudo()
    {
        QFETCH(QString, de);
        QFETCH(QString, para);
        temaNaConta(de);
        QSettings().setValue(QStringLiteral("tema"), de);

        JanelaPrincipal j(&demo->api);
        j.resize(1280, 800);
        j.show();
        QTRY_COMPARE_WITH_TIMEOUT(j.abas()->count() > 3, true, 8000);
        visitarTudo(j);

        // As janelas avulsas: a ficha (com o painel do agente), um consumo e uma sala.
        QTRY_VERIFY_WITH_TIMEOUT(!j.ultimoMapa().nos.isEmpty(), 8000);
        for (const No& n : j.ultimoMapa().nos) {
            if (!n.ehObjeto && !n.ehRede) {
                j.abrirFicha(n.codigo, n.nome);
                break;
            }
        }
        QVERIFY(!j.fichas().isEmpty());
        for (FichaDispositivo* f : j.fichas()) {
            for (QTabWidget* abas : f->findChildren<QTabWidget*>())
                for (int k = 0; k < abas->count(); ++k) {
                    abas->setCurrentIndex(k);
                    QTest::qWait(PAUSA_POR_ABA_MS);
                }
        }
        // O consumo aberto da própria ficha (a janela principal não o conhece).
        for (FichaDispositivo* f : j.fichas()) {
            auto* consumo = f->findChild<QTableWidget*>(QStringLiteral("tabelaConsumo"));
            for (int r = 0; consumo && r < consumo->rowCount(); ++r) {
                const QTableWidgetItem* interface = consumo->item(r, 2);
                if (interface && !interface->text().trimmed().isEmpty()) {
                    emit consumo->cellDoubleClicked(r, 0);
                    break;
                }
            }
        }
        QVERIFY(!j.fichas().begin().value()->findChildren<JanelaConsumo*>().isEmpty());
        if (!j.ultimoMapa().enlaces.isEmpty())
            j.abrirConsumo(j.ultimoMapa().enlaces.first());
        j.abrirPlantaSala(1, QStringLiteral("Sala"));
        QTest::qWait(1500);

        // O que a issue viu sem trocar: linhas de alerta, cartões do vigia e dicas do backup.
        auto* alertas = j.findChild<QListWidget*>();
        QVERIFY(alertas && alertas->count() > 0);
        QVERIFY(!j.findChildren<QFrame*>(QStringLiteral("cartaoVigia")).isEmpty());
        QVERIFY(j.findChild<QLabel*>(QStringLiteral("rotuloSemBackups")) || j.findChild<QTableWidget*>(QStringLiteral("tabelaBackups")));

        const Tema velho = Tema::porNome(de);
        const Tema novo = Tema::porNome(para);
        const QSet<QString> soDoVelho = coresDoTema(velho) - coresDoTema(novo) - FIXAS;

        // Antes da troca as telas usam o tema velho (a conferência enxerga as
        // cores); as que não são de tema nenhum (as do cadastro, as paletas)
        // seguem valendo depois.
        int doVelhoAntes = 0;
        QSet<QString> semTema;
        for (const auto& [cor, onde] : coresPostasPelasTelas()) {
            doVelhoAntes += soDoVelho.contains(cor);
            if (!coresDoTema(velho).contains(cor))
                semTema.insert(cor);
        }
        QVERIFY(doVelhoAntes > 0);
        const QSet<QString> aceitas = coresDoTema(novo) + FIXAS + semTema;

        j.aplicarTemaPorNome(para, false);
        // Sem voltar ao laço de eventos: a troca chega a tudo no mesmo giro.
        QStringList restos;
        for (const auto& [cor, onde] : coresPostasPelasTelas()) {
            if (cor == SEM_ESTADO && onde.contains(LEGENDA_DO_MAPA))
                continue;
            if (soDoVelho.contains(cor) || !aceitas.contains(cor))
                restos << QStringLiteral("%1 em %2").arg(cor, onde);
        }
        restos.removeDuplicates();
        if (!restos.isEmpty())
            qWarning().noquote() << restos.join(QLatin1Char('\n'));
        QVERIFY2(restos.isEmpty(), qPrintable(QStringLiteral("%1 cores do tema %2 ficaram").arg(restos.size()).arg(de)));
        QCOMPARE(TemaAtual::tema().nome, para);
        j.close();
    }

    // Tema local e da conta diferentes: a janela só aparece já no da conta.
    void temaDaContaAntesDeAparecer_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("conta");
        QTest::newRow("claro local, escuro na conta") << "claro" << "escuro";
        QTest::newRow("escuro local, claro na conta") << "escuro" << "claro";
    }
    void temaDaContaAntesDeAparecer()
    {
        QFETCH(QString, local);
        QFETCH(QString, conta);
        temaNaConta(conta);
        QSettings().setValue(QStringLiteral("tema"), local);
        JanelaPrincipal j(&demo->api);
        QCOMPARE(j.tema().nome, local);
        j.mostrarComTemaDaConta(5000);
        QVERIFY(!j.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(j.isVisible(), 6000);
        QCOMPARE(j.tema().nome, conta);
        QCOMPARE(TemaAtual::tema().nome, conta);
        QCOMPARE(QSettings().value(QStringLiteral("tema")).toString(), conta);
    }
};

QTEST_MAIN(TesteTrocaTema)
#include "tst_trocatema.moc"
