// As listas dos cadastros, das páginas da administração e da tela do servidor
// dizem "Carregando…" enquanto o servidor segura a primeira resposta, somem
// com ela, e dizem a falha no lugar quando a primeira resposta é um erro
// (a página de atualizações, que tem linha de falha própria, diz ali).
// Contra o servidor de demonstração, para as telas terem respostas de verdade.
#include <QLabel>
#include <QTabWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "administracao/telaadministracao.h"
#include "apoio/apoiodemo.h"
#include "cadastros/telacadastros.h"
#include "nucleo/avisodecarga.h"
#include "painel/telaservidor.h"
#include "servidor/respostaroteirizada.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

enum class Tela { Cadastros, Administracao, Servidor };

// Uma tela montada e a página dela cujos avisos se conferem.
struct TelaMontada {
    std::unique_ptr<QWidget> tela;
    QWidget* pagina = nullptr;
};

QWidget* abaDe(TelaAdministracao* tela, const QString& titulo)
{
    for (int i = 0; i < tela->abas()->count(); ++i)
        if (tela->abas()->tabText(i) == titulo)
            return tela->abas()->widget(i);
    return nullptr;
}

// Monta a tela e pede a carga dela, como a janela faz ao mostrá-la.
TelaMontada montar(ClienteApi* api, Tela qual, const QString& pagina)
{
    TelaMontada m;
    switch (qual) {
    case Tela::Cadastros: {
        auto* t = new TelaCadastros(api);
        m.tela.reset(t);
        const QHash<QString, QWidget*> paginas{{"hierarquia", t->paginaHierarquia},
                                               {"cidades", t->paginaCidades},
                                               {"redes", t->paginaRedes},
                                               {"dispositivos", t->paginaDispositivos},
                                               {"objetos", t->paginaObjetos}};
        m.pagina = paginas.value(pagina);
        t->atualizar();
        break;
    }
    case Tela::Administracao: {
        auto* t = new TelaAdministracao(api);
        m.tela.reset(t);
        m.pagina = abaDe(t, pagina);
        t->atualizar();
        break;
    }
    case Tela::Servidor: {
        auto* t = new TelaServidor(api);
        m.tela.reset(t);
        m.pagina = t;
        t->atualizar();
        break;
    }
    }
    return m;
}

QList<AvisoDeCarga*> avisosDe(QWidget* pagina)
{
    return pagina ? pagina->findChildren<AvisoDeCarga*>() : QList<AvisoDeCarga*>();
}

bool todosNa(const QList<AvisoDeCarga*>& avisos, AvisoDeCarga::Fase fase)
{
    for (const AvisoDeCarga* a : avisos)
        if (a->fase() != fase)
            return false;
    return !avisos.isEmpty();
}

}

Q_DECLARE_METATYPE(Tela)

namespace {

// As listas de cada tela; a de atualizações só em listas: a falha da
// primeira consulta dela vai para a linha de falha da página, e o aviso
// só sai de "Carregando…" (o teste da página confere).
void linhas(bool comAtualizacoes)
{
    QTest::addColumn<Tela>("tela");
    QTest::addColumn<QString>("pagina");
    QTest::addColumn<QString>("rota");
    QTest::addColumn<int>("avisos");
    QTest::newRow("hierarquia") << Tela::Cadastros << "hierarquia" << "/app/hierarquia.php" << 1;
    QTest::newRow("cidades") << Tela::Cadastros << "cidades" << "/app/cidades.php" << 1;
    QTest::newRow("redes") << Tela::Cadastros << "redes" << "/app/redes.php" << 1;
    QTest::newRow("dispositivos") << Tela::Cadastros << "dispositivos" << "/dispositivos.php" << 1;
    QTest::newRow("objetos") << Tela::Cadastros << "objetos" << "/app/objetos.php" << 1;
    QTest::newRow("usuários") << Tela::Administracao << "Usuários" << "/app/usuarios.php" << 1;
    QTest::newRow("permissões") << Tela::Administracao << "Matriz de permissões" << "/app/permissoes.php" << 1;
    QTest::newRow("backup") << Tela::Administracao << "Backup" << "/app/backup.php" << 1;
    if (comAtualizacoes)
        QTest::newRow("atualizações") << Tela::Administracao << "Atualizações" << "/app/atualizacoes.php" << 1;
    // Serviços, rede e usuários logados.
    QTest::newRow("servidor") << Tela::Servidor << QString() << "/app/servidor.php" << 3;
}

}

class TstAvisosDeCarga : public QObject {
    Q_OBJECT
    DemoConectado m_demo;

    ServidorTeste& srv() { return m_demo.demo.servidor(); }

private slots:
    void initTestCase() { QVERIFY(m_demo.iniciar()); }
    void cleanup() { srv().definirPorteiro({}); }

    void listas_data() { linhas(true); }

    void listas()
    {
        QFETCH(Tela, tela);
        QFETCH(QString, pagina);
        QFETCH(QString, rota);
        QFETCH(int, avisos);

        srv().segurar(rota);
        TelaMontada m = montar(&m_demo.api, tela, pagina);
        QVERIFY(m.pagina);
        QTRY_VERIFY(srv().seguradas(rota) >= 1);
        const QList<AvisoDeCarga*> lista = avisosDe(m.pagina);
        QCOMPARE(lista.size(), avisos);
        QVERIFY(todosNa(lista, AvisoDeCarga::Fase::Carregando));
        for (const AvisoDeCarga* a : lista)
            QCOMPARE(a->text(), QStringLiteral("Carregando…"));

        srv().soltar(rota);
        QTRY_VERIFY(todosNa(lista, AvisoDeCarga::Fase::Pronto));
    }

    void falhaNoLugar_data() { linhas(false); }
    void falhaNoLugar()
    {
        QFETCH(Tela, tela);
        QFETCH(QString, pagina);
        QFETCH(QString, rota);

        srv().definirPorteiro([rota](const RequisicaoGravada& r, RespostaRoteirizada& resposta) {
            if (r.caminho != rota)
                return false;
            resposta = RespostaRoteirizada::json({{"ok", false}, {"erro", "banco fora"}}, 500);
            return true;
        });
        TelaMontada m = montar(&m_demo.api, tela, pagina);
        QVERIFY(m.pagina);
        const QList<AvisoDeCarga*> lista = avisosDe(m.pagina);
        QTRY_VERIFY(todosNa(lista, AvisoDeCarga::Fase::Falhou));
        for (const AvisoDeCarga* a : lista) {
            QVERIFY2(a->text().startsWith(QStringLiteral("Não foi possível ")), qPrintable(a->text()));
            QVERIFY2(a->text().contains(QStringLiteral("banco fora")), qPrintable(a->text()));
        }
        // O resumo da tela do servidor não fica dizendo "carregando…".
        if (tela == Tela::Servidor) {
            auto* resumo = m.pagina->findChild<QLabel*>(QStringLiteral("resumoServidor"));
            QVERIFY(resumo);
            QVERIFY2(resumo->text().contains(QStringLiteral("banco fora")), qPrintable(resumo->text()));
        }
    }

    // Uma recarga que falha com os dados já à vista não os cobre.
    void falhaDepoisDosDadosNaoCobre()
    {
        TelaMontada m = montar(&m_demo.api, Tela::Cadastros, QStringLiteral("cidades"));
        const QList<AvisoDeCarga*> lista = avisosDe(m.pagina);
        QTRY_VERIFY(todosNa(lista, AvisoDeCarga::Fase::Pronto));
        srv().definirPorteiro([](const RequisicaoGravada& r, RespostaRoteirizada& resposta) {
            if (r.caminho != QLatin1String("/app/cidades.php"))
                return false;
            resposta = RespostaRoteirizada::json({{"ok", false}, {"erro", "banco fora"}}, 500);
            return true;
        });
        QSignalSpy falhas(&m_demo.api, &ClienteApi::falhou);
        static_cast<TelaCadastros*>(m.tela.get())->atualizarCidades();
        QTRY_VERIFY(!falhas.isEmpty());
        QTest::qWait(50);
        QVERIFY(todosNa(lista, AvisoDeCarga::Fase::Pronto));
    }
};

QTEST_MAIN(TstAvisosDeCarga)
#include "tst_avisosdecarga.moc"
