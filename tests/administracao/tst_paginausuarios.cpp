// A página "Usuários" e o formulário do usuário: lista e botões pela resposta,
// desativar com confirmação, editar pelo servidor, as regras do acesso à IA,
// o corpo gravado e quem pode revelar a senha da nimbra de outra pessoa.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "administracao/formulariousuario.h"
#include "administracao/paginausuarios.h"
#include "apoio/apoioteste.h"
#include "cadastros/formulariogenerico.h"
#include "dialogos/ambiente.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

const QString USUARIOS = QStringLiteral("/app/usuarios.php");
const QString SALVAR = QStringLiteral("/app/usuario_salvar.php");
const QString EXCLUIR = QStringLiteral("/app/usuario_excluir.php");

QJsonObject usuario(int codigo, const char* nome, bool ativo, bool eu = false)
{
    return {{"codigo", codigo}, {"nome", nome}, {"usuario", QString(nome).toLower()}, {"permissao", "OPERADOR"},
            {"telefone", "55"}, {"acesso_ia_rotulo", "Conta padrão"}, {"ativo", ativo}, {"eu", eu}};
}

QJsonArray acessos()
{
    return {QJsonObject{{"rotulo", "Conta padrão do sistema"}, {"valor", "CONTA_SISTEMA"}},
            QJsonObject{{"rotulo", "Conta própria"}, {"valor", "CONTA_PROPRIA"}},
            QJsonObject{{"rotulo", "Sem acesso"}, {"valor", "SEM_ACESSO"}}};
}

QJsonObject listaPadrao(const QJsonObject& pode = {{"criar", true}, {"editar", true}, {"excluir", true}})
{
    QJsonObject r{{"usuarios", QJsonArray{usuario(1, "Ana", true, true), usuario(7, "Bia", true),
                                          usuario(9, "Caio", false)}},
                  {"perfis", QJsonArray{"ADMINISTRADOR", "OPERADOR", "VISITANTE", "SOMENTE_LEITURA"}},
                  {"acessos_ia", acessos()},
                  {"perfis_sem_ia", QJsonArray{"VISITANTE", "SOMENTE_LEITURA"}}};
    if (!pode.isEmpty())
        r.insert("pode", pode);
    return r;
}

template <typename W>
W* editor(FormularioGenerico* f, const char* chave)
{
    return qobject_cast<W*>(f->editorDe(QLatin1String(chave)));
}

bool visivel(FormularioGenerico* f, const char* chave)
{
    QWidget* w = f->editorDe(QLatin1String(chave));
    return w && w->isVisibleTo(f);
}

void escolher(FormularioGenerico* f, const char* chave, const QString& valor)
{
    auto* combo = editor<QComboBox>(f, chave);
    QVERIFY(combo);
    const int i = combo->findData(valor);
    QVERIFY2(i >= 0, qPrintable(valor));
    combo->setCurrentIndex(i);
}

// O formulário modal aberto agora (o primeiro visível), ou nulo.
FormularioGenerico* formularioAberto()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<FormularioGenerico*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// Opera o formulário modal que estiver aberto: um passo por tique, cada um
// repetido até devolver verdadeiro (o laço modal segue rodando entre eles).
class Roteiro : public QObject {
public:
    using Passo = std::function<bool(FormularioGenerico*)>;
    explicit Roteiro(QList<Passo> passos) : m_passos(std::move(passos))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            FormularioGenerico* f = formularioAberto();
            if (f && !m_passos.isEmpty() && m_passos.first()(f))
                m_passos.removeFirst();
        });
        m_timer.start();
    }
    bool terminou() const { return m_passos.isEmpty(); }

private:
    QList<Passo> m_passos;
    QTimer m_timer;
};

}

class TestePaginaUsuarios : public QObject {
    Q_OBJECT
    ServidorTeste srv;
    std::unique_ptr<ClienteApi> api;
    std::unique_ptr<PaginaUsuarios> pagina;
    QStringList avisos;

    QTableWidget* tabela() { return pagina->findChild<QTableWidget*>("tabelaUsuarios"); }
    QPushButton* botao(const QString& texto) { return botaoComTexto<QPushButton>(pagina.get(), texto); }

    void carregar(const QJsonObject& resposta)
    {
        srv.roteirizar("GET", USUARIOS, ok(resposta));
        const int antes = srv.contar("GET", USUARIOS);
        pagina->carregarUsuarios();
        QTRY_COMPARE(srv.contar("GET", USUARIOS), antes + 1);
        QTRY_COMPARE(tabela()->rowCount(), int(resposta.value("usuarios").toArray().size()));
    }

    void entrarComo(const QString& perfil)
    {
        pagina.reset();
        api = entrarComPerfil(srv, perfil, {"usuarios/ver"});
        QVERIFY(api);
        pagina = std::make_unique<PaginaUsuarios>(api.get());
        connect(pagina.get(), &PaginaAdministracao::aviso, this, [this](const QString& t) { avisos << t; });
        srv.limparRequisicoes();
    }

    FormularioGenerico* novoFormulario(const QJsonObject& u, int codigo, FormularioUsuario& fu)
    {
        fu.definirOpcoes(pagina->opcoesPerfil(), pagina->opcoesAcessoIa(), pagina->perfisSemIa());
        auto* f = new FormularioGenerico("t", fu.campos(codigo, u), Tema::claro(), pagina.get());
        fu.aplicarAcessoIa(f);
        connect(f, &FormularioGenerico::campoMudou, f, [&fu, f](const QString&) { fu.aplicarAcessoIa(f); });
        return f;
    }

private slots:
    void initTestCase() { QVERIFY(srv.iniciar()); }
    void init()
    {
        avisos.clear();
        srv.limparRoteiro();
        entrarComo("ADMINISTRADOR");
    }
    void cleanup() { pagina.reset(); }

    void linhasMostramAResposta()
    {
        carregar(listaPadrao());
        QCOMPARE(tabela()->item(0, 0)->text(), QStringLiteral("Ana  (você)"));
        QCOMPARE(tabela()->item(1, 0)->data(PaginaUsuarios::PAPEL_CODIGO).toInt(), 7);
        QCOMPARE(tabela()->item(1, 5)->text(), QStringLiteral("Sim"));
        QCOMPARE(tabela()->item(2, 5)->text(), QStringLiteral("Não"));
        QCOMPARE(tabela()->item(2, 5)->foreground().color(), pagina->tema().neutro);
        QCOMPARE(pagina->opcoesAcessoIa().size(), 3);
        QCOMPARE(pagina->perfisSemIa(), QStringList({"VISITANTE", "SOMENTE_LEITURA"}));
    }

    void semPodeNadaSeLiga()
    {
        carregar(listaPadrao({}));
        QVERIFY(!botao("Novo usuário…")->isEnabled());
        QVERIFY(!botao("Editar…")->isEnabled());
        tabela()->setCurrentCell(1, 0);
        QVERIFY(!botao("Desativar")->isEnabled());
        QCOMPARE(botao("Desativar")->toolTip(), QStringLiteral("Seu perfil não pode desativar contas."));
    }

    void desativarPelaLinha_data()
    {
        QTest::addColumn<int>("linha");
        QTest::addColumn<bool>("ligado");
        QTest::addColumn<QString>("dica");
        QTest::newRow("sem linha") << -1 << false << "Escolha um usuário na lista.";
        QTest::newRow("propria conta") << 0 << false << "A própria conta não se desativa por aqui.";
        QTest::newRow("ja desativada") << 2 << false << "Esta conta já está desativada.";
        QTest::newRow("outra ativa") << 1 << true << "A conta não é apagada: ela deixa de poder entrar.";
    }
    void desativarPelaLinha()
    {
        QFETCH(int, linha);
        QFETCH(bool, ligado);
        QFETCH(QString, dica);
        carregar(listaPadrao());
        if (linha >= 0)
            tabela()->setCurrentCell(linha, 0);
        QCOMPARE(botao("Desativar")->isEnabled(), ligado);
        QCOMPARE(botao("Desativar")->toolTip(), dica);
    }

    void desativarPerguntaAntes_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<int>("enviados");
        QTest::newRow("sim") << "&Yes" << 1;
        QTest::newRow("nao") << "&No" << 0;
    }
    void desativarPerguntaAntes()
    {
        QFETCH(QString, resposta);
        QFETCH(int, enviados);
        carregar(listaPadrao());
        srv.roteirizar("POST", EXCLUIR, ok());
        tabela()->setCurrentCell(1, 0);
        RespondedorDeCaixas caixas(resposta.remove('&'));
        botao("Desativar")->click();
        QCOMPARE(caixas.textos.value(0),
                 QStringLiteral("Desativar o usuário “Bia”?\n\nA conta não é apagada: ela deixa de poder entrar."));
        if (!enviados) {
            QTest::qWait(50);
            QCOMPARE(srv.contar("POST", EXCLUIR), 0);
            return;
        }
        QTRY_COMPARE(srv.contar("POST", EXCLUIR), 1);
        const auto pedidos = srv.requisicoes();
        const auto it = std::find_if(pedidos.cbegin(), pedidos.cend(),
                                     [](const RequisicaoGravada& r) { return r.caminho == EXCLUIR; });
        QCOMPARE(compacto(it->json()), compacto({{"codigo", 7}}));
        QTRY_COMPARE(avisos, QStringList{"Usuário desativado."});
        QTRY_COMPARE(srv.contar("GET", USUARIOS), 2);
    }

    void desativacaoRecusadaNaoRecarrega()
    {
        carregar(listaPadrao());
        srv.roteirizar("POST", EXCLUIR, RespostaRoteirizada::json({{"mensagem", "não pode"}}, 403));
        tabela()->setCurrentCell(1, 0);
        RespondedorDeCaixas caixas("Yes");
        botao("Desativar")->click();
        QTRY_COMPARE(srv.contar("POST", EXCLUIR), 1);
        QTest::qWait(100);
        QCOMPARE(srv.contar("GET", USUARIOS), 1);
        QVERIFY(avisos.isEmpty());
    }

    void editarSemLinhaSoAvisa()
    {
        carregar(QJsonObject{{"usuarios", QJsonArray()}, {"pode", QJsonObject{{"editar", true}}}});
        botao("Editar…")->click();
        QCOMPARE(avisos, QStringList{"Escolha um usuário na lista."});
        QCOMPARE(srv.contar("GET", "/app/usuario.php"), 0);
    }

    // Direito de excluir sem o de editar: o botão fica desligado, mas o duplo
    // clique ainda abre o formulário (o servidor decide ao gravar).
    void duploCliqueAbreOFormularioMesmoSemEditar()
    {
        carregar(listaPadrao({{"excluir", true}}));
        QVERIFY(!botao("Editar…")->isEnabled());
        srv.roteirizar("GET", "/app/usuario.php", ok({{"usuario", QJsonObject{{"nome", "Bia"}, {"ativo", true}}}}));
        QString titulo;
        Roteiro roteiro({[&](FormularioGenerico* f) {
            titulo = f->windowTitle();
            f->reject();
            return true;
        }});
        tabela()->setCurrentCell(1, 0);
        emit tabela()->cellDoubleClicked(1, 0);
        QTRY_COMPARE(titulo, QStringLiteral("Editar usuário"));
        const auto pedido = srv.requisicoes().last();
        QCOMPARE(pedido.caminho, QStringLiteral("/app/usuario.php"));
        QCOMPARE(pedido.consulta, QStringLiteral("codigo=7"));
    }

    void semAcessosIaOitoCampos()
    {
        QJsonObject r = listaPadrao();
        r.remove("acessos_ia");
        carregar(r);
        FormularioUsuario fu(api.get(), Tema::claro(), pagina.get());
        fu.definirOpcoes(pagina->opcoesPerfil(), pagina->opcoesAcessoIa(), pagina->perfisSemIa());
        const QList<CampoForm> campos = fu.campos(0, {});
        QStringList chaves;
        for (const CampoForm& c : campos)
            chaves << c.chave;
        QCOMPARE(chaves, QStringList({"nome", "usuario", "senha", "email", "telefone", "permissao", "personalidade",
                                      "ativo"}));
        const QJsonObject corpo = fu.corpo({{"permissao", "VISITANTE"}, {"nome", "x"}}, 0);
        QVERIFY(!corpo.contains("acesso_ia"));
        QVERIFY(!corpo.contains("codigo"));
    }

    void perfilSemIaEscondeTudoEMandaSemAcesso()
    {
        carregar(listaPadrao());
        FormularioUsuario fu(api.get(), Tema::claro(), pagina.get());
        QScopedPointer<FormularioGenerico> f(novoFormulario({}, 0, fu));
        // Novo: VISITANTE (sem IA) e CONTA_SISTEMA.
        QCOMPARE(editor<QComboBox>(f.data(), "permissao")->currentData().toString(), QStringLiteral("VISITANTE"));
        QVERIFY(!visivel(f.data(), "acesso_ia"));
        QCOMPARE(f->editorDe("permissao")->toolTip(), FormularioUsuario::SEM_IA_DICA);
        escolher(f.data(), "permissao", "OPERADOR");
        QVERIFY(visivel(f.data(), "acesso_ia"));
        QVERIFY(f->editorDe("permissao")->toolTip().isEmpty());
        QVERIFY(!visivel(f.data(), "nimbra_usuario"));
        escolher(f.data(), "acesso_ia", "CONTA_PROPRIA");
        QVERIFY(visivel(f.data(), "nimbra_usuario"));
        QVERIFY(visivel(f.data(), "nimbra_senha"));
        QVERIFY(visivel(f.data(), "nimbra_modelo"));
        editor<QLineEdit>(f.data(), "nimbra_usuario")->setText("conta@nimbra");
        escolher(f.data(), "permissao", "SOMENTE_LEITURA");
        QVERIFY(!visivel(f.data(), "nimbra_usuario"));
        const QJsonObject corpo = fu.corpo(f->valores(), 0);
        QCOMPARE(corpo.value("acesso_ia").toString(), QStringLiteral("SEM_ACESSO"));
        for (const char* k : {"nimbra_usuario", "nimbra_senha", "nimbra_modelo"})
            QVERIFY2(!corpo.contains(QLatin1String(k)), k);
    }

    void contaDoSistemaDeixaAContaPropriaDeFora()
    {
        carregar(listaPadrao());
        FormularioUsuario fu(api.get(), Tema::claro(), pagina.get());
        QScopedPointer<FormularioGenerico> f(novoFormulario({}, 0, fu));
        escolher(f.data(), "permissao", "OPERADOR");
        escolher(f.data(), "acesso_ia", "CONTA_PROPRIA");
        editor<QLineEdit>(f.data(), "nimbra_usuario")->setText("conta@nimbra");
        editor<QLineEdit>(f.data(), "nimbra_senha")->setText("  k ");
        QJsonObject corpo = fu.corpo(f->valores(), 0);
        QCOMPARE(corpo.value("nimbra_usuario").toString(), QStringLiteral("conta@nimbra"));
        QCOMPARE(corpo.value("nimbra_senha").toString(), QStringLiteral("  k "));
        escolher(f.data(), "acesso_ia", "CONTA_SISTEMA");
        corpo = fu.corpo(f->valores(), 0);
        QCOMPARE(corpo.value("acesso_ia").toString(), QStringLiteral("CONTA_SISTEMA"));
        QVERIFY(!corpo.contains("nimbra_usuario"));
        QVERIFY(!corpo.contains("nimbra_senha"));
    }

    void edicaoModeloForaDaListaVemPrimeiro()
    {
        carregar(listaPadrao());
        FormularioUsuario fu(api.get(), Tema::claro(), pagina.get());
        const QJsonObject u{{"nome", "Bia"}, {"permissao", "OPERADOR"}, {"acesso_ia", "CONTA_PROPRIA"},
                            {"nimbra_modelo", "antigo"}, {"nimbra_modelos", QJsonArray{"m1", "m2"}},
                            {"nimbra_senha_configurada", false}, {"ativo", true}};
        QScopedPointer<FormularioGenerico> f(novoFormulario(u, 7, fu));
        auto* modelo = editor<QComboBox>(f.data(), "nimbra_modelo");
        QCOMPARE(modelo->itemData(0).toString(), QStringLiteral("antigo"));
        QCOMPARE(modelo->currentData().toString(), QStringLiteral("antigo"));
        QCOMPARE(modelo->count(), 3);
        QCOMPARE(editor<QLineEdit>(f.data(), "nimbra_senha")->placeholderText(), QStringLiteral("não configurada"));
        QVERIFY(!botaoComTexto<QPushButton>(f.data(), "Mostrar"));
        QVERIFY(visivel(f.data(), "nimbra_modelo"));
        // Senha em branco na edição fica fora; com espaços, vai como digitada.
        QJsonObject corpo = fu.corpo(f->valores(), 7);
        QCOMPARE(corpo.value("codigo"), QJsonValue(7));
        QVERIFY(!corpo.contains("senha"));
        editor<QLineEdit>(f.data(), "senha")->setText(" nova senha ");
        corpo = fu.corpo(f->valores(), 7);
        QCOMPARE(corpo.value("senha").toString(), QStringLiteral(" nova senha "));
    }

    // Revelar a senha da nimbra de outra pessoa é só do administrador.
    void mostrarSoParaAdministrador_data()
    {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<bool>("temBotao");
        QTest::newRow("administrador") << "ADMINISTRADOR" << true;
        QTest::newRow("operador") << "OPERADOR" << false;
    }
    void mostrarSoParaAdministrador()
    {
        QFETCH(QString, perfil);
        QFETCH(bool, temBotao);
        entrarComo(perfil);
        carregar(listaPadrao());
        srv.roteirizar("GET", "/app/usuario.php",
                       ok({{"usuario", QJsonObject{{"nome", "Bia"}, {"permissao", "OPERADOR"},
                                                   {"acesso_ia", "CONTA_PROPRIA"}, {"nimbra_senha_configurada", true}}}}));
        bool viu = false;
        bool botaoVisto = false;
        Roteiro roteiro({[&](FormularioGenerico* f) {
            botaoVisto = botaoComTexto<QPushButton>(f, "Mostrar") != nullptr;
            viu = true;
            f->reject();
            return true;
        }});
        tabela()->setCurrentCell(1, 0);
        botao("Editar…")->click();
        QTRY_VERIFY(viu);
        QCOMPARE(botaoVisto, temBotao);
    }

    void gravarFechaAvisaERecarrega()
    {
        carregar(listaPadrao());
        srv.roteirizar("POST", SALVAR, ok());
        Roteiro roteiro({[&](FormularioGenerico* f) {
            editor<QLineEdit>(f, "nome")->setText("  Nova Pessoa ");
            editor<QLineEdit>(f, "usuario")->setText("nova");
            editor<QLineEdit>(f, "senha")->setText("12345678");
            botaoComTexto<QPushButton>(f, "Salvar")->click();
            return true;
        }});
        botao("Novo usuário…")->click(); // volta quando o formulário fecha
        QVERIFY(roteiro.terminou());
        QTRY_COMPARE(avisos, QStringList{"Usuário gravado."});
        QTRY_COMPARE(srv.contar("GET", USUARIOS), 2);
        const auto pedidos = srv.requisicoes();
        const auto it = std::find_if(pedidos.cbegin(), pedidos.cend(),
                                     [](const RequisicaoGravada& r) { return r.caminho == SALVAR; });
        const QJsonObject corpo = it->json();
        QCOMPARE(corpo.value("nome").toString(), QStringLiteral("Nova Pessoa"));
        QCOMPARE(corpo.value("permissao").toString(), QStringLiteral("VISITANTE"));
        QCOMPARE(corpo.value("acesso_ia").toString(), QStringLiteral("SEM_ACESSO"));
        QCOMPARE(corpo.value("ativo"), QJsonValue(true));
        QVERIFY(!corpo.contains("codigo"));
    }

    void gravacaoRecusadaFicaNoFormulario()
    {
        carregar(listaPadrao());
        srv.roteirizar("POST", SALVAR, RespostaRoteirizada::json({{"mensagem", "login repetido"}}, 409));
        QString erroVisto;
        Roteiro roteiro({[&](FormularioGenerico* f) {
                             editor<QLineEdit>(f, "nome")->setText("X");
                             editor<QLineEdit>(f, "usuario")->setText("x");
                             botaoComTexto<QPushButton>(f, "Salvar")->click();
                             return true;
                         },
                         [&](FormularioGenerico* f) {
                             for (QLabel* l : f->findChildren<QLabel*>())
                                 if (l->text() == QLatin1String("login repetido") && l->isVisible())
                                     erroVisto = l->text();
                             return !erroVisto.isEmpty();
                         },
                         [&](FormularioGenerico* f) {
                             // Segue aberto, com o "Salvar" de volta.
                             QPushButton* salvar = botaoComTexto<QPushButton>(f, "Salvar");
                             if (!salvar || !salvar->isEnabled())
                                 return false;
                             f->reject();
                             return true;
                         }});
        botao("Novo usuário…")->click();
        QVERIFY(roteiro.terminou());
        QCOMPARE(erroVisto, QStringLiteral("login repetido"));
        QVERIFY(avisos.isEmpty());
        QCOMPARE(srv.contar("GET", USUARIOS), 1);
    }
};

QTEST_MAIN(TestePaginaUsuarios)
#include "tst_paginausuarios.moc"
