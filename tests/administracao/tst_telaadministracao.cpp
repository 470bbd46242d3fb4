// A moldura da administração: que abas cada perfil ganha, o que atualizar()
// pede ao servidor, a navegação entre abas e a folha de estilo do tema.
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

#include "administracao/telaadministracao.h"
#include "apoio/apoioteste.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

const QStringList TODAS{"configuracoes/ver", "configuracoes/editar", "usuarios/ver", "dispositivos/ver"};

QStringList titulos(const TelaAdministracao& t)
{
    QStringList r;
    for (int i = 0; i < t.abas()->count(); ++i)
        r << t.abas()->tabText(i);
    return r;
}

}

class TesteTelaAdministracao : public QObject {
    Q_OBJECT
    ServidorTeste srv;

private slots:
    void initTestCase() { QVERIFY(srv.iniciar()); }
    void init() { srv.limparRequisicoes(); }

    void abasPorPermissao_data()
    {
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<QStringList>("esperadas");
        QTest::newRow("tudo") << TODAS
                              << QStringList{"Sistema e IA", "Backup", "Atualizações", "Usuários",
                                             "Matriz de permissões", "Vigia da IA", "WhatsApp", "Minha senha"};
        QTest::newRow("editar sem ver") << QStringList{"configuracoes/editar"}
                                        << QStringList{"WhatsApp", "Minha senha"};
        QTest::newRow("so ver configuracoes") << QStringList{"configuracoes/ver"}
                                              << QStringList{"Sistema e IA", "WhatsApp", "Minha senha"};
        QTest::newRow("nada") << QStringList{} << QStringList{"WhatsApp", "Minha senha"};
    }
    void abasPorPermissao()
    {
        QFETCH(QStringList, permissoes);
        QFETCH(QStringList, esperadas);
        auto api = entrarComPerfil(srv, "OPERADOR", permissoes);
        QVERIFY(api);
        TelaAdministracao tela(api.get());
        QWidget externa;
        tela.acrescentarPagina(&externa, "WhatsApp");
        tela.acrescentarPagina(nullptr, "E-mails");
        tela.acrescentarPaginaMinhaSenha();
        tela.acrescentarPaginaMinhaSenha();
        QCOMPARE(titulos(tela), esperadas);
        tela.abas()->removeTab(tela.abas()->indexOf(&externa));
        externa.setParent(nullptr);
    }

    void atualizarPedePeloQueFoiMontado_data()
    {
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<QStringList>("pedidas");
        QTest::addColumn<QStringList>("nunca");
        const QStringList config{"/app/configuracoes.php", "/app/backup.php", "/app/atualizacoes.php"};
        QTest::newRow("tudo") << TODAS
                              << QStringList{"/app/usuarios.php", "/app/permissoes.php", "/app/configuracoes.php",
                                             "/app/backup.php", "/app/atualizacoes.php", "/app/minha_conta_ia.php"}
                              << QStringList{};
        QTest::newRow("editar sem ver") << QStringList{"configuracoes/editar", "usuarios/ver"}
                                        << QStringList{"/app/usuarios.php", "/app/minha_conta_ia.php"} << config;
        QTest::newRow("ver sem editar") << QStringList{"configuracoes/ver"}
                                        << QStringList{"/app/configuracoes.php", "/app/minha_conta_ia.php"}
                                        << QStringList{"/app/backup.php", "/app/atualizacoes.php", "/app/usuarios.php"};
    }
    void atualizarPedePeloQueFoiMontado()
    {
        QFETCH(QStringList, permissoes);
        QFETCH(QStringList, pedidas);
        QFETCH(QStringList, nunca);
        auto api = entrarComPerfil(srv, "OPERADOR", permissoes);
        QVERIFY(api);
        TelaAdministracao tela(api.get());
        srv.limparRequisicoes();
        tela.atualizar();
        for (const QString& p : pedidas)
            QTRY_COMPARE(srv.contar("GET", p), 1);
        QTest::qWait(50);
        for (const QString& p : nunca)
            QCOMPARE(srv.contar("GET", p), 0);
    }

    void irParaSubAba_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<int>("esperada");
        QTest::newRow("prefixo") << "Sistema" << 0;
        QTest::newRow("caixa errada") << "sistema" << 2;
        QTest::newRow("vazio vai para a primeira") << "" << 0;
        QTest::newRow("matriz") << "Matriz" << 4;
        QTest::newRow("nenhuma") << "Xyz" << 2;
    }
    void irParaSubAba()
    {
        QFETCH(QString, titulo);
        QFETCH(int, esperada);
        auto api = entrarComPerfil(srv, "ADMINISTRADOR", TODAS);
        QVERIFY(api);
        TelaAdministracao tela(api.get());
        tela.abas()->setCurrentIndex(2);
        tela.irParaSubAba(titulo);
        QCOMPARE(tela.abas()->currentIndex(), esperada);
    }

    void mostrarMinhaSenhaSoDepoisDeAcrescentada()
    {
        auto api = entrarComPerfil(srv, "ADMINISTRADOR", TODAS);
        QVERIFY(api);
        TelaAdministracao tela(api.get());
        tela.abas()->setCurrentIndex(1);
        tela.mostrarMinhaSenha();
        QCOMPARE(tela.abas()->currentIndex(), 1);
        tela.acrescentarPaginaMinhaSenha();
        tela.mostrarMinhaSenha();
        QCOMPARE(tela.abas()->tabText(tela.abas()->currentIndex()), QStringLiteral("Minha senha"));
    }

    void folhaDoTema_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::addColumn<QString>("vermelho");
        QTest::newRow("claro") << "claro" << "#b91c1c";
        QTest::newRow("escuro") << "escuro" << "#ef4444";
        QTest::newRow("noturno") << "noturno-azul" << "#ef4444";
    }
    void folhaDoTema()
    {
        QFETCH(QString, tema);
        QFETCH(QString, vermelho);
        auto api = entrarComPerfil(srv, "ADMINISTRADOR", TODAS);
        QVERIFY(api);
        TelaAdministracao tela(api.get());
        const Tema t = Tema::porNome(tema);
        tela.definirTema(t);
        const QString folha = tela.styleSheet();
        const QColor s = t.textoSuave;
        QVERIFY(folha.contains(QStringLiteral("QPushButton:disabled { color: rgba(%1,%2,%3,0.45); }")
                                   .arg(s.red()).arg(s.green()).arg(s.blue())));
        QVERIFY(folha.contains(QStringLiteral("QPushButton#perigo { background: %1;").arg(vermelho)));
        QVERIFY(folha.contains(QStringLiteral("QWidget { background: %1; color: %2; }")
                                   .arg(t.fundo.name(), t.texto.name())));
        QCOMPARE(tela.tema().nome, t.nome);
    }
};

QTEST_MAIN(TesteTelaAdministracao)
#include "tst_telaadministracao.moc"
