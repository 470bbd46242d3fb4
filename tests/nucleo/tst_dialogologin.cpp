// A tela de entrada contra o servidor de testes e um cofre de senhas de
// verdade (gnome-keyring numa sessão D-Bus só dos testes).
#include <QAction>
#include <QCheckBox>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <unistd.h>

#include "apoio/cofreprivado.h"
#include "nucleo/clienteapi.h"
#include "nucleo/cofresessao.h"
#include "nucleo/dialogologin.h"
#include "apoio/apoioteste.h"
#include "servidor/servidorteste.h"

using namespace zarn;
using zarn::teste::RequisicaoGravada;
using zarn::teste::RespostaRoteirizada;
using zarn::teste::ServidorTeste;

namespace {

// As tarefas do cofre rodam uma por vez, na ordem pedida: quando uma destas
// volta, tudo o que o diálogo pediu antes ao cofre já terminou.
using zarn::teste::gravarCofre;
using zarn::teste::lerCofre;

// Doubles as the account password on the test server and as a search text for arquivoQueContem, so
// it has to stay distinctive enough not to turn up in a settings file by chance.
const QString SENHA = QStringLiteral("senha-secreta-de-ana");

// The same user object feeds both the account registered on the server and the scripted replies,
// so a test that scripts an answer still sees the same user "ana".
QJsonObject dadosAna()
{
    return QJsonObject{{"codigo", 3},
                       {"nome", "Ana"},
                       {"usuario", "ana"},
                       {"permissao", "OPERADOR"},
                       {"permissoes", QJsonObject{{"mapa", QJsonArray{"ver"}}}}};
}


// Algum arquivo de configuração contém o texto?
QString arquivoQueContem(const QString& texto)
{
    // On Linux this location follows XDG_CONFIG_HOME, which main points at a temporary directory.
    // The search therefore covers the whole isolated tree rather than one known settings file.
    const QString raiz = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // QDir::Files alone leaves out dot files, so Hidden is needed for the search to reach them
    // too.
    QDirIterator it(raiz, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A file that cannot be opened is passed over. An empty text would match the first
        // readable file, which is why callers check that the token is not empty before searching
        // for it.
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(texto.toUtf8()))
            return f.fileName();
    }
    // No match gives an empty string, so callers compare with QString() and a failed comparison
    // prints the path of the offending file.
    return {};
}

// Um diálogo com o seu cliente e atalhos para os controles.
struct Tela {
    // Declared before the dialog because the dialog receives its address. Members are destroyed in
    // reverse order, so the dialog goes first and the client outlives it.
    ClienteApi api;
    DialogoLogin d{&api};

    // Searches the dialog's whole child tree by type and object name. A missing control ends the
    // process through qFatal, so the shortcuts below can be dereferenced without a null check.
    template <typename T>
    T* filho(const char* nome)
    {
        T* w = d.findChild<T*>(QString::fromLatin1(nome));
        if (!w)
            qFatal("controle %s não encontrado", nome);
        return w;
    }
    QLineEdit* ip() { return filho<QLineEdit>("campoIp"); }
    QSpinBox* porta() { return filho<QSpinBox>("campoPorta"); }
    QLineEdit* usuario() { return filho<QLineEdit>("campoUsuario"); }
    QLineEdit* senha() { return filho<QLineEdit>("campoSenha"); }
    QCheckBox* lembrar() { return filho<QCheckBox>("caixaLembrar"); }
    QLabel* erro() { return filho<QLabel>("rotuloErro"); }
    QLabel* caps() { return filho<QLabel>("avisoCaps"); }
    QPushButton* entrar() { return filho<QPushButton>("primario"); }

    // Leaves the port alone. Callers that talk to the test server must also set the port, since
    // the server listens on its own.
    void preencher(const QString& endereco, const QString& u, const QString& s, bool lembrarMarcado)
    {
        ip()->setText(endereco);
        usuario()->setText(u);
        senha()->setText(s);
        lembrar()->setChecked(lembrarMarcado);
    }
    // Not the opposite of livres(): if some controls are enabled and others are not, both return
    // false. Tests must therefore ask for the exact state they expect.
    bool travados()
    {
        return !ip()->isEnabled() && !porta()->isEnabled() && !usuario()->isEnabled()
               && !senha()->isEnabled() && !lembrar()->isEnabled() && !entrar()->isEnabled();
    }
    bool livres()
    {
        return ip()->isEnabled() && porta()->isEnabled() && usuario()->isEnabled() && senha()->isEnabled()
               && lembrar()->isEnabled() && entrar()->isEnabled();
    }
};

// A null string means the key is not written at all, while an empty but non-null one would be
// stored. Call it before building a Tela, because the dialog's fields already reflect the settings
// once it is constructed.
void guardar(const QString& servidor, bool lembrar, const QString& usuario = {})
{
    QSettings s;
    if (!servidor.isNull())
        s.setValue("servidor", servidor);
    s.setValue(DialogoLogin::CHAVE_LEMBRAR, lembrar);
    if (!usuario.isNull())
        s.setValue(DialogoLogin::CHAVE_LEMBRAR_USUARIO, usuario);
}

// Deixa o diálogo abrir e pedir o token ao cofre, e espera o cofre responder.
void abrirEEsperarCofre(Tela& t, const QString& endereco)
{
    t.d.show();
    // Runs the event loop briefly so that the dialog places its vault request first. The read on
    // the next line then queues behind it, and its return shows that the dialog's request is done.
    QTest::qWait(20);
    lerCofre(endereco);
    // Delivers events still queued after the vault answered, so the caller sees the dialog's
    // reaction and not the state before it.
    QCoreApplication::processEvents();
}

}

// Each test gets fresh settings and a fresh server from init(), and most build their own Tela. The
// vault is shared by the whole run, so tests that depend on an entry write or delete it
// themselves.
class TesteDialogoLogin : public QObject {
    Q_OBJECT
    ServidorTeste* srv = nullptr;
    // Set once in initTestCase. Tests that need stored tokens skip themselves when it is false;
    // the others run either way.
    bool cofre = false;

    // Valid only between init() and cleanup(), while srv points to a live server.
    QString base() const { return srv->base(); }
    QString host() const { return QStringLiteral("127.0.0.1"); }

private slots:
    void initTestCase()
    {
        bool respondeu = false;
        // The probe needs both halves: a write that reports success and a read that gets an
        // answer. The value read is ignored, because respondeu is what tells an answered read from
        // one that got no reply.
        cofre = gravarCofre("sonda", "x");
        lerCofre("sonda", &respondeu);
        cofre = cofre && respondeu;
        if (!cofre)
            qWarning("sem cofre de senhas: os testes que guardam o token serão pulados");
    }

    // QtTest calls this before every test function and again for every data row, so no row
    // inherits settings, scripted replies or recorded requests from the one before.
    void init()
    {
        QSettings().clear();
        srv = new ServidorTeste(this);
        QVERIFY(srv->iniciar());
        srv->definirUsuario("ana", SENHA, dadosAna());
    }
    void cleanup()
    {
        // The server has this object as parent, but without the explicit delete every row's server
        // would stay alive until the whole run ended.
        delete srv;
        srv = nullptr;
    }

    // The rows fix these rules: a missing port becomes 8090, a scheme other than https becomes
    // http, and the path is dropped. IPv6 brackets are removed from the host and put back when the
    // address is assembled.
    void enderecos_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esquema");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("porta");
        QTest::addColumn<QString>("montado");
        QTest::newRow("vazio") << "" << "http" << "" << 8090 << "http://:8090";
        QTest::newRow("brancos") << "  \t " << "http" << "" << 8090 << "http://:8090";
        QTest::newRow("ip nu") << "192.168.0.10" << "http" << "192.168.0.10" << 8090 << "http://192.168.0.10:8090";
        QTest::newRow("ip e porta com brancos") << "  10.0.0.5:8443 " << "http" << "10.0.0.5" << 8443
                                                << "http://10.0.0.5:8443";
        QTest::newRow("https com caminho") << "https://10.0.0.5:8443/painel" << "https" << "10.0.0.5" << 8443
                                           << "https://10.0.0.5:8443";
        QTest::newRow("esquema em maiúsculas") << "HTTPS://servidor.local" << "https" << "servidor.local" << 8090
                                               << "https://servidor.local:8090";
        QTest::newRow("outro esquema vira http") << "ftp://10.0.0.1:21" << "http" << "10.0.0.1" << 21
                                                 << "http://10.0.0.1:21";
        QTest::newRow("ipv6 com esquema") << "https://[fe80::1]:9443" << "https" << "fe80::1" << 9443
                                          << "https://[fe80::1]:9443";
        QTest::newRow("ipv6 entre colchetes") << "[::1]:8090" << "http" << "::1" << 8090 << "http://[::1]:8090";
        // Without brackets the last group must not be taken for a port: "fe80::1" stays whole as
        // the host and gets port 8090, instead of splitting into "fe80:" and 1.
        QTest::newRow("ipv6 nu") << "fe80::1" << "http" << "fe80::1" << 8090 << "http://[fe80::1]:8090";
    }
    void enderecos()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esquema);
        QFETCH(QString, host);
        QFETCH(int, porta);
        QFETCH(QString, montado);
        const DialogoLogin::PartesEndereco p = DialogoLogin::separarEndereco(texto);
        QCOMPARE(p.esquema, esquema);
        QCOMPARE(p.host, host);
        QCOMPARE(p.porta, porta);
        // Checks the way back from the same parts, so splitting and assembling cannot drift apart.
        QCOMPARE(DialogoLogin::montarEndereco(p), montado);
    }

    // Rows that expect the port to be kept start from 9000 rather than 8090. With 8090 a kept port
    // and a reset to the default would look the same.
    void desmontarCampoIp_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<int>("portaAntes");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("porta");
        QTest::addColumn<QString>("endereco");
        QTest::newRow("ip e porta") << "10.0.0.5:8443" << 8090 << "10.0.0.5" << 8443 << "http://10.0.0.5:8443";
        QTest::newRow("ip nu mantém a porta") << "10.0.0.5" << 9000 << "10.0.0.5" << 9000 << "http://10.0.0.5:9000";
        QTest::newRow("url colada") << "https://10.0.0.5:8443/painel" << 8090 << "10.0.0.5" << 8443
                                    << "https://10.0.0.5:8443";
        QTest::newRow("https sem porta mantém a porta") << "https://10.0.0.5" << 9000 << "10.0.0.5" << 9000
                                                        << "https://10.0.0.5:9000";
        QTest::newRow("ipv6 com porta") << "[fe80::1]:9443" << 8090 << "fe80::1" << 9443 << "http://[fe80::1]:9443";
    }
    void desmontarCampoIp()
    {
        QFETCH(QString, digitado);
        QFETCH(int, portaAntes);
        QFETCH(QString, ip);
        QFETCH(int, porta);
        QFETCH(QString, endereco);
        Tela t;
        t.porta()->setValue(portaAntes);
        t.ip()->setText(digitado);
        // Enter is what makes the dialog split the typed text. Afterwards the host and port sit in
        // their own fields, and the scheme shows up only in enderecoEscolhido().
        QTest::keyClick(t.ip(), Qt::Key_Return);
        QCOMPARE(t.ip()->text(), ip);
        QCOMPARE(t.porta()->value(), porta);
        QCOMPARE(t.d.enderecoEscolhido(), endereco);

        // Um host nu depois disso fica como está e mantém o esquema.
        const QString esquema = endereco.section(QLatin1Char(':'), 0, 0);
        t.ip()->setText("outro.local");
        QTest::keyClick(t.ip(), Qt::Key_Return);
        QCOMPARE(t.d.enderecoEscolhido(), QStringLiteral("%1://outro.local:%2").arg(esquema).arg(porta));
    }

    // Focus is expected on the first thing still missing: the address when nothing is stored, the
    // user when only the server is known, and the password when both are filled in.
    void abertura_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<bool>("lembrar");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("porta");
        QTest::addColumn<QString>("usuarioMostrado");
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("foco");
        QTest::newRow("nada guardado") << QString() << false << QString() << "" << 8090 << "" << "http://:8090"
                                       << "campoIp";
        QTest::newRow("ipv6 https") << "https://[fe80::1]:9443" << false << QString() << "fe80::1" << 9443 << ""
                                    << "https://[fe80::1]:9443" << "campoUsuario";
        QTest::newRow("lembrado") << "http://10.0.0.5:8090" << true << "ana" << "10.0.0.5" << 8090 << "ana"
                                  << "http://10.0.0.5:8090" << "campoSenha";
        // A stored user name is not shown while the remember setting is off, so the focus goes to
        // the user field even though the name is there.
        QTest::newRow("usuário sem lembrar") << "http://10.0.0.5:8090" << false << "ana" << "10.0.0.5" << 8090
                                             << "" << "http://10.0.0.5:8090" << "campoUsuario";
    }
    void abertura()
    {
        QFETCH(QString, servidor);
        QFETCH(bool, lembrar);
        QFETCH(QString, usuario);
        QFETCH(QString, ip);
        QFETCH(int, porta);
        QFETCH(QString, usuarioMostrado);
        QFETCH(QString, endereco);
        QFETCH(QString, foco);
        // Must come before the Tela. The dialog is not shown in this test, so fields, address and
        // focus all have to be ready from construction.
        guardar(servidor, lembrar, usuario);
        Tela t;
        QCOMPARE(t.ip()->text(), ip);
        QCOMPARE(t.porta()->value(), porta);
        QCOMPARE(t.usuario()->text(), usuarioMostrado);
        QCOMPARE(t.lembrar()->isChecked(), lembrar);
        QCOMPARE(t.d.enderecoEscolhido(), endereco);
        QVERIFY(t.d.focusWidget());
        QCOMPARE(t.d.focusWidget()->objectName(), foco);
        // isHidden() is used because the dialog was never shown: isVisible() would be false for
        // every child and would prove nothing.
        QVERIFY(t.erro()->isHidden());
    }

    void olhoDaSenha()
    {
        Tela t;
        auto* olho = t.senha()->findChild<QAction*>("mostrarSenha");
        QVERIFY(olho);
        QCOMPARE(t.senha()->echoMode(), QLineEdit::Password);
        QCOMPARE(olho->toolTip(), QStringLiteral("Mostrar a senha"));
        // Triggered twice to prove that it toggles back. The tooltip names what the next click
        // will do, so it changes along with the echo mode.
        olho->trigger();
        QCOMPARE(t.senha()->echoMode(), QLineEdit::Normal);
        QCOMPARE(olho->toolTip(), QStringLiteral("Ocultar a senha"));
        olho->trigger();
        QCOMPARE(t.senha()->echoMode(), QLineEdit::Password);
        QCOMPARE(olho->toolTip(), QStringLiteral("Mostrar a senha"));
    }

    void entrarGuarda_data()
    {
        QTest::addColumn<bool>("lembrar");
        QTest::newRow("lembrar marcado") << true;
        QTest::newRow("lembrar desmarcado") << false;
    }
    void entrarGuarda()
    {
        QFETCH(bool, lembrar);
        if (!cofre)
            QSKIP("sem cofre de senhas nesta sessão");
        // Restos de outra entrada: outro servidor com token e usuário lembrados.
        const QString antigo = QStringLiteral("http://127.0.0.1:%1").arg(zarn::teste::portaFechada());
        // Remembering is off at this point, so opening the dialog does not try to resume a session
        // and the first request the server records is the login itself.
        guardar(antigo, false, "velho");
        QVERIFY(gravarCofre(antigo, "TOKEN-VELHO"));
        // A stale token under the current address as well: with the box ticked it must be replaced
        // by the new one, and with the box cleared it must be gone.
        QVERIFY(gravarCofre(base(), "TOKEN-VELHO-2"));

        Tela t;
        t.d.show();
        // The blanks around the name are deliberate. The request and the stored user are both
        // expected to hold "ana" without them.
        t.preencher(host(), "  ana ", SENHA, lembrar);
        t.porta()->setValue(srv->porta());
        QTest::mouseClick(t.entrar(), Qt::LeftButton);
        QTRY_COMPARE(t.d.result(), int(QDialog::Accepted));
        QVERIFY(!t.d.isVisible());

        const auto q = srv->requisicoes().first();
        QCOMPARE(q.caminho, QStringLiteral("/autenticacao.php"));
        QCOMPARE(q.json().value("usuario").toString(), QStringLiteral("ana"));
        QCOMPARE(q.json().value("senha").toString(), SENHA);

        const QString token = t.api.sessao().token;
        // Guards the file search further down, since an empty token would be found in any file.
        QVERIFY(!token.isEmpty());
        QSettings s;
        QCOMPARE(s.value("servidor").toString(), base());
        QCOMPARE(s.value(DialogoLogin::CHAVE_LEMBRAR).toBool(), lembrar);
        // With the box cleared the key itself must disappear, which also proves that the earlier
        // "velho" was removed and not just left unused.
        QCOMPARE(s.contains(DialogoLogin::CHAVE_LEMBRAR_USUARIO), lembrar);
        if (lembrar)
            QCOMPARE(s.value(DialogoLogin::CHAVE_LEMBRAR_USUARIO).toString(), QStringLiteral("ana"));
        QVERIFY(!s.contains(DialogoLogin::CHAVE_LEMBRAR_TOKEN));

        // O token só no cofre, sob o endereço em que foi obtido; o do
        // servidor anterior saiu.
        QCOMPARE(lerCofre(base()), lembrar ? token : QString());
        QCOMPARE(lerCofre(antigo), QString());
        // Pushes pending settings to disk first, because arquivoQueContem reads the files and
        // would miss values still held in memory.
        s.sync();
        QCOMPARE(arquivoQueContem(token), QString());
        QCOMPARE(arquivoQueContem(SENHA), QString());
    }

    // Aceitação: a sessão lembrada é retomada sozinha ao abrir.
    void retomadaAutomatica()
    {
        if (!cofre)
            QSKIP("sem cofre de senhas nesta sessão");
        guardar(base(), true, "ana");
        QVERIFY(gravarCofre(base(), "T"));
        bool travadosNoPedido = false;
        QString rotuloNoPedido;
        Tela t;
        // The reply is scripted before show(), because opening the dialog is what triggers the
        // request. The lambda captures t and the two locals by reference, and they stay alive
        // while the event loop runs below.
        srv->roteirizarFuncao("GET", "/sessao.php", [&](const RequisicaoGravada&) {
            // O servidor roda no mesmo laço: é o estado do diálogo com o pedido no ar.
            travadosNoPedido = t.travados();
            // An empty string stands for a hidden label, so the check below fails if the text was
            // set but not displayed.
            rotuloNoPedido = t.erro()->isVisible() ? t.erro()->text() : QString();
            return RespostaRoteirizada::json({{"ok", true}, {"usuario", dadosAna()}});
        });
        t.d.show();
        QTRY_COMPARE(t.d.result(), int(QDialog::Accepted));
        QVERIFY(!t.d.isVisible());

        // Exactly one request means the session was resumed without a login through
        // /autenticacao.php.
        QCOMPARE(srv->requisicoes().size(), 1);
        const auto q = srv->requisicoes().first();
        QCOMPARE(q.metodo, QStringLiteral("GET"));
        QCOMPARE(q.caminho, QStringLiteral("/sessao.php"));
        QCOMPARE(q.cabecalho("authorization"), QByteArray("Bearer T"));
        QVERIFY(!q.temCabecalho("content-type"));
        QVERIFY(travadosNoPedido);
        QCOMPARE(rotuloNoPedido, QStringLiteral("Entrando como ana…"));
        // The reply carries no token, so the session must have kept the one read from the vault.
        QCOMPARE(t.api.sessao().token, QStringLiteral("T"));
        QCOMPARE(t.api.sessao().usuario, QStringLiteral("ana"));
        QCOMPARE(t.api.servidor(), base());
    }

    // Only the 401 row expects the token to be forgotten. Other failures say nothing certain about
    // the session, so the token stays for a later attempt.
    void retomadaFalha_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("tokenFica");
        QTest::newRow("401 esquece o token")
            << 401 << QByteArray(R"({"ok":false})") << "A sessão guardada expirou ou foi encerrada. Entre com a senha."
            << false;
        QTest::newRow("503 mantém o token") << 503 << QByteArray() << "O servidor respondeu HTTP 503 ao retomar a sessão."
                                            << true;
        // The server's own message is not shown here: the expected text is the fixed sentence with
        // the status, even though the body brings a "mensagem".
        QTest::newRow("200 sem ok mantém o token")
            << 200 << QByteArray(R"({"ok":false,"mensagem":"<b>x</b>"})")
            << "O servidor respondeu HTTP 200 ao retomar a sessão." << true;
    }
    void retomadaFalha()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, mensagem);
        QFETCH(bool, tokenFica);
        if (!cofre)
            QSKIP("sem cofre de senhas nesta sessão");
        guardar(base(), true, "ana");
        QVERIFY(gravarCofre(base(), "T"));
        srv->roteirizar("GET", "/sessao.php", RespostaRoteirizada::bruto(corpo, status));
        Tela t;
        t.d.show();
        // Waits for the request before looking at the controls. They may still be free before it
        // goes out, so livres() alone could pass too early.
        QVERIFY(srv->esperarRequisicoes(1));
        QTRY_VERIFY(t.livres());
        QCOMPARE(t.erro()->text(), mensagem);
        QVERIFY(t.erro()->isVisible());
        QCOMPARE(t.erro()->styleSheet(), QStringLiteral("color:#dc2626;font-weight:600;"));
        QCOMPARE(t.d.focusWidget(), static_cast<QWidget*>(t.senha()));
        QVERIFY(t.d.isVisible());
        // Rejected is also the initial result of a dialog, so this shows that it was not accepted;
        // the visibility check above shows that it was not closed.
        QCOMPARE(t.d.result(), int(QDialog::Rejected));
        QCOMPARE(lerCofre(base()), tokenFica ? QStringLiteral("T") : QString());
    }

    // Each row breaks one condition for resuming and keeps the others in place, so a failing row
    // points to the condition that was ignored.
    void semRetomada_data()
    {
        QTest::addColumn<bool>("comServidor");
        QTest::addColumn<bool>("lembrar");
        QTest::addColumn<bool>("comToken");
        QTest::addColumn<QString>("ipEditado");
        QTest::newRow("caixa desmarcada") << true << false << true << QString();
        QTest::newRow("sem token") << true << true << false << QString();
        // The token does exist in the vault, but no stored server leads to it.
        QTest::newRow("sem servidor guardado") << false << true << true << QString();
        // O token é de um servidor; o campo já mostra outro quando o cofre responde.
        QTest::newRow("endereço mudou antes do cofre responder") << true << true << true << "127.0.0.2";
    }
    void semRetomada()
    {
        QFETCH(bool, comServidor);
        QFETCH(bool, lembrar);
        QFETCH(bool, comToken);
        QFETCH(QString, ipEditado);
        if (!cofre)
            QSKIP("sem cofre de senhas nesta sessão");
        guardar(comServidor ? base() : QString(), lembrar, "ana");
        // The delete in the other branch is needed because the vault is not emptied between rows:
        // a token from an earlier test could still sit under the same address.
        if (comToken)
            QVERIFY(gravarCofre(base(), "T"));
        else
            CofreSessao::apagar(base());
        Tela t;
        if (!ipEditado.isEmpty())
            t.ip()->setText(ipEditado);
        abrirEEsperarCofre(t, base());
        QVERIFY(t.livres());
        QVERIFY(t.erro()->isHidden());
        // Zero requests means something only after the wait above, when the vault has already
        // answered and the dialog has had its chance to react.
        QCOMPARE(srv->contar("GET", "/sessao.php"), 0);
        QVERIFY(t.d.isVisible());
    }

    // A resposta é gravada para o endereço a que o pedido foi, mesmo que os
    // campos mudem no meio do caminho; e os campos do endereço ficam travados.
    void enderecoDoPedidoPendente()
    {
        if (!cofre)
            QSKIP("sem cofre de senhas nesta sessão");
        Tela t;
        t.d.show();
        bool enderecoTravado = false;
        bool entrarTravado = false;
        QString textoEntrar;
        srv->roteirizarFuncao(
            "POST", "/autenticacao.php",
            [&](const RequisicaoGravada&) {
                enderecoTravado = !t.ip()->isEnabled() && !t.porta()->isEnabled();
                entrarTravado = !t.entrar()->isEnabled();
                textoEntrar = t.entrar()->text();
                // Um segundo Enter não manda nada.
                QTest::keyClick(t.senha(), Qt::Key_Return);
                // Setting values from code works on disabled controls too, so the test can move
                // the address during the request although a user could not type there.
                t.ip()->setText("10.9.9.9");
                t.porta()->setValue(1234);
                return RespostaRoteirizada::json({{"ok", true}, {"token", "TOKEN-A"}, {"usuario", dadosAna()}});
            },
            false);
        t.preencher(host(), "ana", SENHA, true);
        t.porta()->setValue(srv->porta());
        QTest::keyClick(t.senha(), Qt::Key_Return);
        QTRY_COMPARE(t.d.result(), int(QDialog::Accepted));
        QVERIFY(enderecoTravado);
        QVERIFY(entrarTravado);
        QCOMPARE(textoEntrar, QStringLiteral("Entrando…"));
        // Confirms that the Enter pressed inside the handler did not start a second login.
        QCOMPARE(srv->contar("POST", "/autenticacao.php"), 1);
        QCOMPARE(QSettings().value("servidor").toString(), base());
        QCOMPARE(lerCofre(base()), QStringLiteral("TOKEN-A"));
        // This is the address the fields showed when the reply arrived. A token stored here would
        // mean the dialog read the fields again instead of keeping the address it had sent to.
        QCOMPARE(lerCofre("http://10.9.9.9:1234"), QString());
    }

    // The ip column holds markers, not real addresses: blanks are typed as they are, "servidor"
    // means the running server and "fechado" a closed port. Status 0 means that no reply is
    // scripted.
    void falhasDaEntrada_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("senhaLimpa");
        QTest::addColumn<QString>("foco");
        const QString srvIp = QStringLiteral("servidor");
        QTest::newRow("sem endereço") << "  " << "ana" << SENHA << 0 << QByteArray() << "Informe o IP do servidor."
                                      << false << "campoIp";
        // An empty focus column turns the focus check off for this row.
        QTest::newRow("sem usuário") << srvIp << "   " << SENHA << 0 << QByteArray() << "Informe usuário e senha."
                                     << false << "";
        QTest::newRow("sem senha") << srvIp << "ana" << "" << 0 << QByteArray() << "Informe usuário e senha." << false
                                   << "";
        QTest::newRow("senha errada") << srvIp << "ana" << "errada" << 0 << QByteArray()
                                      << "Usuário ou senha inválidos." << true << "campoSenha";
        // The text must reach the label unchanged, tags and entity included. Together with the
        // PlainText check below, this means the markup is displayed as characters and not
        // interpreted.
        QTest::newRow("mensagem com marcação")
            << srvIp << "ana" << SENHA << 403 << QByteArray(R"({"ok":false,"mensagem":"<b>Bloqueado</b> &amp; <i>x</i>"})")
            << "<b>Bloqueado</b> &amp; <i>x</i>" << true << "campoSenha";
        QTest::newRow("429 sem mensagem") << srvIp << "ana" << SENHA << 429 << QByteArray()
                                          << "Muitas tentativas desta origem. Aguarde e tente de novo." << true
                                          << "campoSenha";
        // Only the beginning of the message is fixed. %1 receives the closed port at run time, and
        // what follows the parenthesis is left out of the comparison.
        QTest::newRow("servidor fora do ar") << "fechado" << "ana" << SENHA << 0 << QByteArray()
                                             << "Não foi possível falar com http://127.0.0.1:%1 (" << true
                                             << "campoSenha";
    }
    void falhasDaEntrada()
    {
        QFETCH(QString, ip);
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, mensagem);
        QFETCH(bool, senhaLimpa);
        QFETCH(QString, foco);
        if (status != 0)
            srv->roteirizar("POST", "/autenticacao.php", RespostaRoteirizada::bruto(corpo, status));
        Tela t;
        t.d.show();
        quint16 porta = srv->porta();
        if (ip == QLatin1String("fechado")) {
            porta = zarn::teste::portaFechada();
            mensagem = mensagem.arg(porta);
        }
        t.preencher(ip == QLatin1String("  ") ? ip : host(), usuario, senha, false);
        t.porta()->setValue(porta);
        QTest::mouseClick(t.entrar(), Qt::LeftButton);
        // The error comes first because the button is enabled both before the click and after the
        // failure. Waiting on the button alone could pass before anything had happened.
        QTRY_VERIFY(t.erro()->isVisible());
        QTRY_VERIFY(t.entrar()->isEnabled());
        QVERIFY2(t.erro()->text().startsWith(mensagem), qPrintable(t.erro()->text()));
        QCOMPARE(t.erro()->textFormat(), Qt::PlainText);
        // In the "sem senha" row the field was empty from the start, so it has to be accepted as
        // empty even though the dialog is not expected to clear it.
        QCOMPARE(t.senha()->text().isEmpty(), senhaLimpa || senha.isEmpty());
        QCOMPARE(t.entrar()->text(), QStringLiteral("Entrar"));
        QVERIFY(t.ip()->isEnabled() && t.porta()->isEnabled());
        if (!foco.isEmpty())
            QCOMPARE(t.d.focusWidget()->objectName(), foco);
        QVERIFY(t.d.isVisible());
        // A failed login must leave no server behind, otherwise the next opening would start from
        // an address that never worked.
        QVERIFY(!QSettings().contains("servidor"));
    }

    // The rule is that Caps Lock is on when the letter's case disagrees with Shift: "a" with Shift
    // or "A" without it. Text that is not a single letter tells nothing, so the notice keeps its
    // earlier state.
    void capsLock_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("antes");
        QTest::addColumn<bool>("depois");
        QTest::newRow("a com shift") << "a" << true << false << true;
        QTest::newRow("a sem shift") << "a" << false << true << false;
        QTest::newRow("A sem shift") << "A" << false << false << true;
        QTest::newRow("A com shift") << "A" << true << true << false;
        QTest::newRow("dígito não muda ligado") << "1" << false << true << true;
        QTest::newRow("dígito não muda desligado") << "1" << true << false << false;
        QTest::newRow("pontuação não muda") << "!" << true << true << true;
        QTest::newRow("é com shift") << "é" << true << false << true;
        QTest::newRow("É sem shift") << "É" << false << false << true;
        QTest::newRow("É com shift") << "É" << true << true << false;
        // This is a letter, but it has no upper or lower case to compare with Shift, so the notice
        // is hidden instead of left as it was.
        QTest::newRow("letra sem caixa esconde") << "中" << false << true << false;
        QTest::newRow("dois caracteres não muda") << "ab" << false << true << true;
        QTest::newRow("sem texto não muda") << "" << true << true << true;
    }
    void capsLock()
    {
        QFETCH(QString, texto);
        QFETCH(bool, shift);
        QFETCH(bool, antes);
        QFETCH(bool, depois);
        Tela t;
        t.caps()->setVisible(antes);
        // Key_A is sent for every non-empty text, so the outcome has to depend on the text and the
        // modifier, not on the key code. The empty text goes with Key_Shift, a key that types
        // nothing.
        QKeyEvent e(QEvent::KeyPress, texto.isEmpty() ? Qt::Key_Shift : Qt::Key_A,
                    shift ? Qt::ShiftModifier : Qt::NoModifier, texto);
        // sendEvent delivers at once and passes through event filters, so the result can be
        // checked on the next line. It does not take ownership, so the event can live on the
        // stack.
        QCoreApplication::sendEvent(t.senha(), &e);
        QCOMPARE(!t.caps()->isHidden(), depois);
        // O filtro não consome a tecla: o campo recebe o texto.
        QCOMPARE(t.senha()->text(), texto);
    }

    void capsLockSomeAoSairDoCampo()
    {
        Tela t;
        t.caps()->show();
        // The dialog is not shown, so there is no real focus to lose and the event is built by
        // hand.
        QFocusEvent saida(QEvent::FocusOut);
        QCoreApplication::sendEvent(t.senha(), &saida);
        QVERIFY(t.caps()->isHidden());
    }

    // Sem cofre (sem barramento D-Bus): o processo filho entra, lembra
    // servidor e usuário, não grava o token em lugar nenhum e não retoma.
    void semCofre()
    {
        QProcess filho;
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        // main looks for this variable and runs TesteSemCofre in the child instead of this class,
        // which also keeps the child from starting another one.
        amb.insert("TAVRIN_TESTE_SEM_COFRE", "1");
        // The address points to a socket that does not exist, so the child cannot connect to the
        // parent's session bus.
        amb.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nao/existe/barramento-tavrin");
        filho.setProcessEnvironment(amb);
        // Joins both output channels, so that the messages below show everything the child printed
        // if it fails.
        filho.setProcessChannelMode(QProcess::MergedChannels);
        filho.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(filho.waitForStarted());
        // Allows four minutes in place of the default thirty seconds, because the child runs a
        // whole test program.
        QVERIFY(filho.waitForFinished(240000));
        const QByteArray saida = filho.readAll();
        QVERIFY2(filho.exitStatus() == QProcess::NormalExit && filho.exitCode() == 0, saida.constData());
        // Skipped tests still leave exit code 0, so the summary is checked as well. The leading
        // space matters: without it "10 failed, 0 skipped" would also match.
        QVERIFY2(saida.contains(" 0 failed, 0 skipped"), saida.constData());
    }
};

// Roda no processo filho, sem barramento D-Bus.
class TesteSemCofre : public QObject {
    Q_OBJECT
private slots:
    void entraSemGuardarOToken()
    {
        ServidorTeste srv;
        QVERIFY(srv.iniciar());
        srv.definirUsuario("ana", SENHA, dadosAna());
        // Starts as true so that the check below proves lerCofre really reported no answer, and
        // not that the flag was left untouched.
        bool respondeu = true;
        lerCofre(srv.base(), &respondeu);
        QVERIFY(!respondeu);

        // Kept outside the block because the first dialog and its client are destroyed at the
        // closing brace, while the token is still needed for the file search.
        QString token;
        {
            Tela t;
            t.d.show();
            t.preencher(QStringLiteral("127.0.0.1"), "ana", SENHA, true);
            t.porta()->setValue(srv.porta());
            QTest::mouseClick(t.entrar(), Qt::LeftButton);
            QTRY_COMPARE(t.d.result(), int(QDialog::Accepted));
            token = t.api.sessao().token;
            QVERIFY(!token.isEmpty());
            lerCofre(srv.base()); // espera a gravação (que falha) terminar
        }
        QSettings s;
        QCOMPARE(s.value("servidor").toString(), srv.base());
        QCOMPARE(s.value(DialogoLogin::CHAVE_LEMBRAR).toBool(), true);
        QCOMPARE(s.value(DialogoLogin::CHAVE_LEMBRAR_USUARIO).toString(), QStringLiteral("ana"));
        s.sync();
        // With no vault to use, the token must not fall back to a settings file either.
        QCOMPARE(arquivoQueContem(token), QString());
        QCOMPARE(arquivoQueContem(SENHA), QString());

        // Na próxima abertura não há o que retomar: a senha é pedida.
        Tela t;
        // The name comes from what the first dialog stored, which shows that server and user are
        // remembered even without a vault.
        QCOMPARE(t.usuario()->text(), QStringLiteral("ana"));
        abrirEEsperarCofre(t, srv.base());
        QVERIFY(t.livres());
        QVERIFY(t.erro()->isHidden());
        QCOMPARE(srv.contar("GET", "/sessao.php"), 0);
        // Address and user are already filled in, so only the password is missing and it takes the
        // focus.
        QCOMPARE(t.d.focusWidget(), static_cast<QWidget*>(t.senha()));
    }
};

int main(int argc, char** argv)
{
    zarn::teste::reabrirComCofrePrivado(argv);
    // Configurações isoladas num diretório temporário.
    QTemporaryDir config;
    // Has to be set before the first use of settings or standard paths, so that QSettings and
    // arquivoQueContem both work in this directory. The child process runs through here too and
    // gets a directory of its own.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    // QSettings without arguments finds its file through these two names, so they must be set
    // before any test runs.
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Cliente"));
    // One executable serves both runs: the parent takes the full suite and the child started by
    // semCofre() takes this branch. The exit code returned here is what the parent checks.
    if (qEnvironmentVariableIsSet("TAVRIN_TESTE_SEM_COFRE")) {
        TesteSemCofre t;
        return QTest::qExec(&t, argc, argv);
    }
    TesteDialogoLogin t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dialogologin.moc"
