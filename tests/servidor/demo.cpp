// tavrin-servidor-demo: serve respostas de exemplo para rodar o cliente sem servidor real.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "servidor/falhasdemo.h"
#include "servidor/servidordemo.h"

// Runs a demonstration server as a console program, taking its address, port, login and advertised
// version from the command line. Options are checked first, then handed to a ServidorDemo, then
// the optional failure rules are attached to its server, and listening starts last, so the setup
// is complete before a client can connect. Bad option values end with code 2, a failure to listen
// ends with code 1, and otherwise the event loop decides the exit code.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrin-servidor-demo"));

    QCommandLineParser opcoes;
    opcoes.setApplicationDescription(QStringLiteral("Servidor de demonstração do Tavrin."));
    opcoes.addHelpOption();
    const QCommandLineOption porta(QStringLiteral("porta"), QStringLiteral("Porta (padrão 8090)."),
                                   QStringLiteral("N"), QStringLiteral("8090"));
    const QCommandLineOption endereco(QStringLiteral("endereco"),
                                      QStringLiteral("Endereço de escuta (padrão 127.0.0.1)."),
                                      QStringLiteral("IP"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption usuario(QStringLiteral("usuario"), QStringLiteral("Login de demonstração."),
                                     QStringLiteral("NOME"), QStringLiteral("demo"));
    const QCommandLineOption senha(QStringLiteral("senha"), QStringLiteral("Senha de demonstração."),
                                   QStringLiteral("SENHA"), QStringLiteral("demo"));
    const QCommandLineOption versaoApp(
        QStringLiteral("versao-app"),
        QStringLiteral("Versão do programa anunciada em /versao.php (padrão %1: a do cliente, sem atualização).")
            .arg(QString::fromLatin1(zarn::teste::ServidorDemo::VERSAO_APP_PADRAO)),
        QStringLiteral("X"), QString::fromLatin1(zarn::teste::ServidorDemo::VERSAO_APP_PADRAO));
    const QCommandLineOption pacote(QStringLiteral("pacote"),
                                    QStringLiteral("Arquivo servido como download da versão anunciada, para "
                                                   "esta plataforma (padrão: nenhum)."),
                                    QStringLiteral("CAMINHO"));
    const QCommandLineOption semAviso(QStringLiteral("sem-aviso-atualizacao"),
                                      QStringLiteral("Não anuncia atualização do servidor ao administrador."));
    opcoes.addOptions({porta, endereco, usuario, senha, versaoApp, pacote, semAviso});
    zarn::teste::FalhasDemo::acrescentarOpcoes(opcoes);
    // Ends the process by itself on --help or on an unknown option, so the code below runs with
    // recognised option names.
    opcoes.process(app);

    QTextStream erro(stderr);
    bool portaOk = false;
    // toUInt alone would let 70000 through, and the later cast to quint16 would turn it into 4464,
    // hence the upper limit. Zero is refused too, because the address printed at the end uses this
    // number.
    const uint numero = opcoes.value(porta).toUInt(&portaOk);
    if (!portaOk || numero == 0 || numero > 65535) {
        erro << "Porta inválida: " << opcoes.value(porta) << Qt::endl;
        return 2;
    }
    // QHostAddress parses literal addresses and does no name lookup, so "localhost" gives a null
    // address and is refused here.
    const QHostAddress ip(opcoes.value(endereco));
    if (ip.isNull()) {
        erro << "Endereço inválido: " << opcoes.value(endereco) << Qt::endl;
        return 2;
    }

    zarn::teste::ServidorDemo demo;
    demo.definirLogin(opcoes.value(usuario), opcoes.value(senha));
    if (opcoes.value(versaoApp).trimmed().isEmpty()) {
        erro << "Versão vazia em --versao-app." << Qt::endl;
        return 2;
    }
    demo.definirVersaoApp(opcoes.value(versaoApp));
    demo.definirAvisoAtualizacao(!opcoes.isSet(semAviso));
    if (opcoes.isSet(pacote)) {
        QString motivo;
        if (!demo.definirPacote(opcoes.value(pacote), &motivo)) {
            erro << "Não foi possível ler o pacote " << opcoes.value(pacote) << ": " << motivo << Qt::endl;
            return 2;
        }
    }
    QString motivoFalhas;
    // Failure is told by motivoFalhas and not by the result, so the message is checked first; a
    // false result with an empty message just means there is nothing to print at exit. Declared
    // after demo, falhas is destroyed before the server it was given.
    const auto falhas = zarn::teste::FalhasDemo::daLinhaDeComando(opcoes, demo.servidor(), motivoFalhas);
    if (!motivoFalhas.isEmpty()) {
        erro << motivoFalhas << Qt::endl;
        return 2;
    }
    if (falhas)
        falhas->imprimirAoSair();
    // The cast loses nothing, since numero was limited to 1 through 65535 above.
    if (!demo.iniciar(ip, quint16(numero))) {
        erro << "Não foi possível escutar em " << ip.toString() << ':' << numero << Qt::endl;
        return 1;
    }
    // A senha padrão só serve na máquina local; fora dela, avisa.
    if (!ip.isLoopback() && !opcoes.isSet(senha))
        erro << "Aviso: escutando fora da máquina local com a senha padrão; use --senha." << Qt::endl;

    // Goes to stdout while the errors go to stderr. A password given with --senha is replaced by a
    // fixed text; the default one is shown.
    QTextStream(stdout) << "Servidor de demonstração em http://" << opcoes.value(endereco) << ':'
                        << numero << " (login: " << opcoes.value(usuario) << " / "
                        << (opcoes.isSet(senha) ? QStringLiteral("<a senha dada>") : opcoes.value(senha))
                        << ")" << Qt::endl;
    if (opcoes.isSet(pacote))
        QTextStream(stdout) << "Versão anunciada " << opcoes.value(versaoApp) << ", pacote para "
                            << zarn::teste::ServidorDemo::plataformaLocal() << " em http://"
                            << opcoes.value(endereco) << ':' << numero
                            << zarn::teste::ServidorDemo::CAMINHO_PACOTE << Qt::endl;
    return app.exec();
}
