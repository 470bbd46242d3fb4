#include <QApplication>
#include <QIcon>
#include <QMenuBar>
#include <QSettings>
#include <QTranslator>
#include <cstdio>
#include <cstring>
#include <memory>

#include "janela/atualizadorapp.h"
#include "janela/janelaprincipal.h"
#include "nucleo/clienteapi.h"
#include "nucleo/cofresessao.h"
#include "nucleo/dialogologin.h"
#include "nucleo/filtroderoda.h"
#include "nucleo/temaatual.h"
#include "nucleo/versaoprograma.h"
#ifdef TAVRIN_SONDA
#include "sonda/sonda.h"
#endif

namespace {
// O cofre costuma responder em milissegundos; isto só segura um cofre travado.
constexpr int ESPERA_COFRE_AO_SAIR_MS = 5000;
// A janela espera no máximo isto pelo tema da conta antes de aparecer.
constexpr int ESPERA_TEMA_DA_CONTA_MS = 3000;
}

int main(int argc, char** argv)
{
    // "--versao" responde antes de existir qualquer objeto da aplicação:
    // funciona sem tela alguma.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--versao") == 0) {
            std::fputs(zarn::VERSAO_PROGRAMA, stdout);
            std::fputc('\n', stdout);
            return 0;
        }
    }

    int codigo = 0;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Cliente"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavrin"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(zarn::VERSAO_PROGRAMA));
    // Antes de qualquer tela: a roda não muda valor de editor sem foco.
    zarn::instalarFiltroDeRoda();

    // O ícone da janela, nos tamanhos embutidos; o sistema escolhe o que usar.
    QIcon icone;
    for (const int lado : {16, 24, 32, 48, 64, 128, 256})
        icone.addFile(QStringLiteral(":/icones/icone-%1.png").arg(lado), QSize(lado, lado));
    QApplication::setWindowIcon(icone);

    auto* tradutor = new QTranslator(&app);
    bool traduzido = tradutor->load(QStringLiteral("qtbase_pt_BR"), QStringLiteral(":/i18n"));
    if (traduzido)
        traduzido = QCoreApplication::installTranslator(tradutor);
    else
        delete tradutor;
    if (!traduzido)
        std::fputs("aviso: a tradução do Qt (qtbase_pt_BR) não está embutida; menus e botões do sistema "
                   "vão aparecer em inglês.\n",
                   stderr);

    QMenuBar barraDeMenus(nullptr);
    zarn::ClienteApi api;
#ifdef TAVRIN_SONDA
    zarn::Sonda::instalarSePedida(&api);
#endif
    // O diálogo de entrada já aparece no tema guardado neste computador; sem
    // nenhum guardado, no padrão das telas (o escuro).
    const QString temaGuardado = QSettings().value(QStringLiteral("tema")).toString();
    zarn::TemaAtual::aplicar(temaGuardado.isEmpty() ? zarn::Tema::escuroPadrao() : zarn::Tema::porNome(temaGuardado));
    zarn::DialogoLogin login(&api);
    if (login.exec() == QDialog::Accepted) {
        auto atualizador = std::make_unique<zarn::AtualizadorApp>(&api);
        if (!atualizador->conferirAoEntrar(nullptr)) {
            auto janela = std::make_unique<zarn::JanelaPrincipal>(&api);
            janela->mostrarComTemaDaConta(ESPERA_TEMA_DA_CONTA_MS);
            codigo = app.exec();
        }
    }
    // O token esquecido no fim (sessão expirada, "Sair") sai do cofre antes do processo.
    zarn::CofreSessao::esperarPendentes(ESPERA_COFRE_AO_SAIR_MS);
    return codigo;
}
