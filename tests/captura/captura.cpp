// Ferramenta de conferência visual: entra no servidor indicado, abre a janela
// principal (ou só o diálogo de entrada), espera e grava a janela num PNG.
//   tavrin-captura --servidor http://127.0.0.1:8090 --usuario demo --senha demo
//       --tema escuro --aba Mapa --rede 1 --espera 4000 --saida /tmp/janela.png
// Com --consumo N grava a janela de consumo do enlace N; com --agente N, o
// painel do agente de IA do dispositivo N (e --pedido manda um pedido antes);
// com --sala N, a janela da planta da sala N.
// Com --tema-local e --tema-conta a captura refaz a entrada do programa: o
// diálogo e a janela começam no tema local, o servidor guarda o da conta e a
// janela aparece só depois de ler esse (como no programa).
// Com --abrir, depois da espera abre algo por cima e grava só isso:
//   redes         a lista do seletor de redes (grava a tela toda: a lista é outra janela)
//   aparencia-no  o diálogo de aparência do primeiro dispositivo, na aba "Imagens"
//   sobre         a caixa "Sobre"
// Com --formulario TEXTO, depois da espera clica o botão com esse texto (na
// aba de --aba) e grava o formulário que ele abre; com --salvar, clica
// "Salvar" nele antes de gravar (para ver a validação de um formulário vazio).
#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QJsonObject>
#include <QEventLoop>
#include <QScreen>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "cadastros/janelasala.h"
#include "dialogos/dialogoaparenciano.h"
#include "ficha/janelaconsumo.h"
#include "ficha/painelagenteia.h"
#include "administracao/telaadministracao.h"
#include "comunicacao/dialogopareamento.h"
#include "comunicacao/paginaemail.h"
#include "janela/dialogosobre.h"
#include "janela/janelaprincipal.h"
#include "nucleo/clienteapi.h"
#include "nucleo/dialogologin.h"
#include "nucleo/filtroderoda.h"
#include "nucleo/temaatual.h"

using namespace zarn;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Como o programa: a roda não muda valor de editor sem foco.
    instalarFiltroDeRoda();
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("CapturaTavrin"));
    QCommandLineParser p;
    p.addOptions({{"servidor", "endereço", "url", "http://127.0.0.1:8090"},
                  {"usuario", "usuário", "u", "demo"},
                  {"senha", "senha", "s", "demo"},
                  {"tema", "tema", "t", "claro"},
                  {"tema-local", "tema guardado neste computador", "id", ""},
                  {"tema-conta", "tema gravado na conta antes de abrir a janela", "id", ""},
                  {"aba", "aba a mostrar", "aba", "Mapa"},
                  {"rede", "código da rede no seletor", "r", ""},
                  {"espera", "ms antes da captura", "ms", "4000"},
                  {"login", "captura só o diálogo de entrada"},
                  {"consumo", "código do enlace cuja janela de consumo é gravada", "n", ""},
                  {"agente", "código do dispositivo cujo painel de IA é gravado", "n", ""},
                  {"sala", "código da sala cuja janela da planta é gravada", "n", ""},
                  {"pedido", "pedido enviado ao agente antes da captura", "texto", ""},
                  {"largura", "largura", "w", "1280"},
                  {"altura", "altura", "h", "800"},
                  {"subaba", "página da aba Configurações (início do título)", "titulo", ""},
                  {"saida", "arquivo PNG", "png", "/tmp/tavrin.png"},
                  {"abrir", "redes, aparencia-no ou sobre, aberto depois da espera", "o", ""},
                  {"ficha", "abre a ficha deste dispositivo e grava ela", "codigo", ""},
                  {"aba-ficha", "título da aba da ficha a mostrar", "aba", "Geral"},
                  {"tamanho-ficha", "tamanho da ficha, LxA (padrão: o dela)", "LxA", ""},
                  {"email-aberto", "com --subaba E-mails, abre o primeiro e-mail recebido"},
                  {"pareamento", "grava o diálogo de pareamento do canal de WhatsApp N", "n", ""},
                  {"formulario", "texto do botão que abre o formulário a gravar", "texto", ""},
                  {"salvar", "clica \"Salvar\" no formulário antes de gravar"}});
    p.process(app);
    const bool comoNaEntrada = p.isSet("tema-local") || p.isSet("tema-conta");
    const QString temaLocal = p.isSet("tema-local") ? p.value("tema-local") : p.value("tema");
    QSettings().setValue(QStringLiteral("tema"), temaLocal);
    // Como o programa: o tema guardado vale antes do diálogo de entrada.
    TemaAtual::aplicar(Tema::porNome(temaLocal));

    if (p.isSet("login")) {
        QSettings().setValue(QStringLiteral("servidor"), p.value("servidor"));
        ClienteApi api;
        DialogoLogin login(&api);
        login.show();
        QEventLoop laco;
        QTimer::singleShot(p.value("espera").toInt(), &laco, &QEventLoop::quit);
        laco.exec();
        return login.grab().save(p.value("saida")) ? 0 : 1;
    }

    ClienteApi api;
    api.definirServidor(p.value("servidor"));
    bool ok = false;
    QEventLoop entrada;
    QObject::connect(&api, &ClienteApi::entrou, &entrada, [&](bool certo, const QString& erro) {
        ok = certo;
        if (!certo)
            std::fprintf(stderr, "falhou: %s\n", qPrintable(erro));
        entrada.quit();
    });
    api.entrar(p.value("usuario"), p.value("senha"));
    entrada.exec();
    if (!ok)
        return 1;
    if (p.isSet("tema-conta")) {
        QEventLoop gravou;
        api.enviarApp(QStringLiteral("/tema.php"), QJsonObject{{QStringLiteral("tema"), p.value("tema-conta")}},
                      [&](const QJsonObject&) { gravou.quit(); }, QStringLiteral("gravar o tema da conta"), &api,
                      [&](const QString& erro) {
                          std::fprintf(stderr, "tema da conta: %s\n", qPrintable(erro));
                          gravou.quit();
                      });
        gravou.exec();
    }

    // Caixas modais (aviso de atualização e outras) fecham sozinhas: a captura
    // é da janela, e um laço modal aberto seguraria a espera para sempre.
    QTimer fechaCaixas;
    QObject::connect(&fechaCaixas, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* caixa = qobject_cast<QMessageBox*>(w); caixa && caixa->isVisible())
                caixa->done(QMessageBox::Ok);
        }
    });
    fechaCaixas.start(200);

    JanelaPrincipal janela(&api);
    janela.resize(p.value("largura").toInt(), p.value("altura").toInt());
    if (comoNaEntrada)
        janela.mostrarComTemaDaConta(3000);
    else
        janela.show();
    for (int i = 0; i < janela.abas()->count(); ++i) {
        if (janela.abas()->tabText(i) == p.value("aba"))
            janela.abas()->setCurrentIndex(i);
    }
    // O tema da conta, lido do servidor ao abrir, vale sobre o guardado aqui:
    // o pedido vai para a conta depois dessa leitura.
    if (p.isSet("tema") && !comoNaEntrada) {
        QTimer::singleShot(1200, &janela, [&] { janela.aplicarTemaPorNome(p.value("tema"), true); });
    }
    if (p.isSet("rede")) {
        QTimer::singleShot(1500, &janela, [&] {
            const int i = janela.comboRedes() ? janela.comboRedes()->findData(p.value("rede").toInt()) : -1;
            if (i >= 0)
                janela.comboRedes()->setCurrentIndex(i);
        });
    }
    // Abertos depois do mapa e do tema da conta.
    QWidget* alvo = &janela;
    std::unique_ptr<PainelAgenteIA> agente;
    if (p.isSet("consumo")) {
        QTimer::singleShot(1800, &janela, [&] {
            const int codigo = p.value("consumo").toInt();
            for (const Enlace& e : janela.ultimoMapa().enlaces) {
                if (e.codigo == codigo)
                    janela.abrirConsumo(e);
            }
            if (JanelaConsumo* c = janela.consumos().value(codigo))
                alvo = c;
        });
    }
    if (p.isSet("agente")) {
        QTimer::singleShot(1800, &janela, [&] {
            const int codigo = p.value("agente").toInt();
            QString nome;
            for (const No& n : janela.ultimoMapa().nos) {
                if (!n.ehObjeto && n.codigo == codigo)
                    nome = n.nome;
            }
            agente = std::make_unique<PainelAgenteIA>(&api, codigo, nome, janela.tema());
            agente->resize(620, 640);
            agente->show();
            alvo = agente.get();
            if (p.isSet("pedido"))
                QTimer::singleShot(800, agente.get(), [&] { agente->perguntar(p.value("pedido")); });
        });
    }
    QPointer<JanelaSala> sala;
    if (p.isSet("sala")) {
        QTimer::singleShot(1800, &janela, [&] {
            sala = new JanelaSala(&api, p.value("sala").toInt(), QString(), janela.tema(), &janela);
            sala->show();
            alvo = sala;
        });
    }
    // A janela monta as abas depois da primeira resposta: a página vem depois.
    if (p.isSet("subaba")) {
        QTimer::singleShot(1600, &janela, [&] {
            if (janela.telaAdministracao())
                janela.telaAdministracao()->irParaSubAba(p.value("subaba"));
        });
    }
    if (p.isSet("email-aberto")) {
        QTimer::singleShot(2600, &janela, [&] {
            if (auto* pagina = janela.findChild<PaginaEmail*>(); pagina && pagina->tabelaEntrada->rowCount() > 0) {
                pagina->tabelaEntrada->setCurrentCell(0, 0);
                pagina->abrirEmail();
            }
        });
    }
    QPointer<DialogoPareamento> pareamento;
    if (p.isSet("pareamento")) {
        QTimer::singleShot(1800, &janela, [&] {
            pareamento = new DialogoPareamento(&api, p.value("pareamento").toInt(), &janela);
            pareamento->setStyleSheet(janela.styleSheet());
            pareamento->show();
            pareamento->consultar();
            alvo = pareamento;
        });
    }
    if (p.isSet("ficha")) {
        // A ficha abre depois do mapa (o nó vem dele) e do tema da conta.
        QTimer::singleShot(1600, &janela, [&] {
            janela.abrirFicha(p.value("ficha").toInt(), QString());
            if (FichaDispositivo* f = janela.fichas().value(p.value("ficha").toInt())) {
                auto* abas = f->findChild<QTabWidget*>(QStringLiteral("abasFicha"));
                for (int i = 0; abas && i < abas->count(); ++i) {
                    if (abas->tabText(i) == p.value("aba-ficha"))
                        abas->setCurrentIndex(i);
                }
                if (p.isSet("tamanho-ficha")) {
                    const QStringList t = p.value("tamanho-ficha").split(QLatin1Char('x'));
                    if (t.size() == 2)
                        f->resize(t.at(0).toInt(), t.at(1).toInt());
                }
                alvo = f;
            }
        });
    }
    QEventLoop laco;
    QTimer::singleShot(p.value("espera").toInt(), &laco, &QEventLoop::quit);
    laco.exec();

    auto esperar = [](int ms) {
        QEventLoop l;
        QTimer::singleShot(ms, &l, &QEventLoop::quit);
        l.exec();
    };
    const QString abrir = p.value("abrir");
    if (abrir == QLatin1String("redes") && janela.comboRedes()) {
        janela.comboRedes()->showPopup();
        esperar(800);
        return QGuiApplication::primaryScreen()->grabWindow(0).save(p.value("saida")) ? 0 : 1;
    }
    if (abrir == QLatin1String("aparencia-no")) {
        const auto& nos = janela.ultimoMapa().nos;
        const auto it = std::find_if(nos.cbegin(), nos.cend(), [](const No& n) { return !n.ehObjeto && !n.ehRede; });
        if (it == nos.cend())
            return 1;
        DialogoAparenciaNo dialogo(&api, *it, janela.tema(), &janela);
        dialogo.show();
        if (auto* abas = dialogo.findChild<QTabWidget*>()) {
            for (int i = 0; i < abas->count(); ++i)
                if (abas->tabText(i) == QLatin1String("Imagens"))
                    abas->setCurrentIndex(i);
        }
        esperar(800);
        return dialogo.grab().save(p.value("saida")) ? 0 : 1;
    }
    if (abrir == QLatin1String("sobre")) {
        DialogoSobre dialogo(&api, &janela);
        dialogo.show();
        esperar(1500);
        return dialogo.grab().save(p.value("saida")) ? 0 : 1;
    }
    if (p.isSet("formulario")) {
        QPushButton* botao = nullptr;
        for (QPushButton* b : janela.abas()->currentWidget()->findChildren<QPushButton*>()) {
            if (b->text() == p.value("formulario"))
                botao = b;
        }
        if (!botao) {
            std::fprintf(stderr, "sem o botão \"%s\" na aba\n", qPrintable(p.value("formulario")));
            return 1;
        }
        // O formulário é modal (a gravação roda dentro do laço dele) e pode
        // abrir só depois de uma resposta do servidor: procura até ele aparecer.
        bool gravou = false;
        bool terminou = false;
        QTimer procura;
        procura.setInterval(300);
        QObject::connect(&procura, &QTimer::timeout, &janela, [&] {
            auto* formulario = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!formulario || !formulario->isVisible())
                return;
            procura.stop();
            esperar(500);
            if (p.isSet("salvar")) {
                for (QPushButton* b : formulario->findChildren<QPushButton*>()) {
                    if (b->text() == QLatin1String("Salvar"))
                        b->click();
                }
            }
            esperar(800);
            gravou = formulario->grab().save(p.value("saida"));
            terminou = true;
            formulario->reject();
        });
        procura.start();
        botao->click();
        for (int i = 0; i < 100 && !terminou; ++i)
            esperar(100);
        return gravou ? 0 : 1;
    }
    return alvo->grab().save(p.value("saida")) ? 0 : 1;
}
