// As telas diante de respostas estragadas: cada tela de verdade, offscreen,
// ligada por um ClienteApi de verdade ao servidor de demonstração neste mesmo
// processo. Para cada rota que uma tela lê, a resposta do demo é a semente; a
// entrada do fuzzer diz a tela e a rota na primeira linha e traz o corpo no
// resto. O servidor devolve esse corpo no lugar da resposta daquela rota (as
// outras rotas da tela recebem sempre a resposta gravada na partida, para o
// desenho não mudar com a simulação).
//
// Cada entrada: a tela recarrega e trata o corpo estragado; depois recarrega
// com a resposta boa e tem de mostrar o mesmo que mostrava com ela (textos,
// células, botões). Queda e relatório de sanitizador ficam com o libFuzzer;
// uma tela que não assenta a tempo aborta como travada.
//
// Com TAVRIN_FUZZ_SEMENTES=<pasta>, grava as sementes (uma por tela e rota)
// na pasta e sai.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMutex>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "administracao/telaadministracao.h"
#include "administracao/telavigia.h"
#include "apoio/apoiodemo.h"
#include "administracao/paginausuarios.h"
#include "cadastros/editordispositivo.h"
#include "cadastros/janelasala.h"
#include "cadastros/paginacidades.h"
#include "cadastros/paginadispositivos.h"
#include "cadastros/paginahierarquia.h"
#include "cadastros/paginaredes.h"
#include "cadastros/tabeladispositivos.h"
#include "cadastros/telacadastros.h"
#include "dialogos/dialogoaparenciaenlace.h"
#include "dialogos/dialogoenlace.h"
#include "comunicacao/dialogopareamento.h"
#include "comunicacao/paginaemail.h"
#include "comunicacao/telacomunicacao.h"
#include "ficha/fichadispositivo.h"
#include "ficha/janelaconsumo.h"
#include "janela/dialogosobre.h"
#include "mutadorjson.h"
#include "retratotela.h"
#include "nucleo/tema.h"
#include "painel/telapainel.h"
#include "painel/telaservidor.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* dados, size_t tamanho, size_t maximo);

// Os ganchos do QtCore para quem acompanha objetos (os de ferramentas de
// inspeção): avisam cada QObject criado e destruído. Daqui sai quantas
// respostas de rede o cliente ainda espera, sem mexer no ClienteApi.
extern Q_CORE_EXPORT quintptr qtHookData[];

using namespace zarn;
using namespace zarn::teste;

namespace {

// Sem requisição nova nem resposta em voo por este tempo, a tela assentou.
constexpr int CALMA_MS = 2;
// Uma tela que não assenta nisto travou.
constexpr int LIMITE_ASSENTAR_MS = 8000;
// O desenho com a resposta boa pode levar uns instantes a mais numa máquina carregada.
constexpr int LIMITE_RETRATO_MS = 3000;
// Na partida, o tempo para os pedidos em cadeia de uma tela chegarem antes da próxima.
constexpr int ESPERA_CADEIA_MS = 600;
// A primeira linha da entrada (tela e rota) não passa disto.
constexpr int MAXIMO_CABECALHO = 200;
// Os ciclos próprios da ficha ficam parados: cada recarga é da entrada.
constexpr int INTERVALO_PARADO_MS = 3600 * 1000;
// O relógio fixo da ficha: a idade mostrada não muda entre as recargas.
constexpr qint64 RELOGIO_FIXO_MS = 1766145600000; // 19/12/2026 12:00 UTC

// Os índices em qtHookData (estáveis no Qt 6).
enum Gancho { GANCHO_VERSAO_QT = 2, GANCHO_CRIADO = 3, GANCHO_REMOVIDO = 4 };
using AoObjeto = void (*)(QObject*);

// Os objetos da thread da interface criados desde a última olhada e as
// respostas de rede ainda vivas. Um objeto pode morrer em outra thread (o
// cliente HTTP muda alguns de thread): o cadeado vale para as duas.
// Nunca destruídos: objetos do Qt morrem até depois dos destrutores estáticos.
struct Acompanhados {
    QThread* threadInterface = nullptr;
    QMutex cadeado;
    QSet<QObject*> novos;
    QHash<QObject*, QNetworkReply*> respostas; // o objeto e a mesma resposta já convertida
    AoObjeto criadoAntes = nullptr;
    AoObjeto removidoAntes = nullptr;
};
Acompanhados& g_acompanhados = *new Acompanhados;

void aoCriarObjeto(QObject* o)
{
    Acompanhados& a = g_acompanhados;
    if (QThread::currentThread() == a.threadInterface) {
        QMutexLocker trava(&a.cadeado);
        a.novos.insert(o);
    }
    if (a.criadoAntes)
        a.criadoAntes(o);
}

void aoRemoverObjeto(QObject* o)
{
    Acompanhados& a = g_acompanhados;
    {
        QMutexLocker trava(&a.cadeado);
        a.novos.remove(o);
        a.respostas.remove(o);
    }
    if (a.removidoAntes)
        a.removidoAntes(o);
}

bool vigiarRespostas()
{
    Acompanhados& a = g_acompanhados;
    if (qtHookData[GANCHO_VERSAO_QT] != QT_VERSION)
        return false;
    a.threadInterface = QThread::currentThread();
    a.criadoAntes = reinterpret_cast<AoObjeto>(qtHookData[GANCHO_CRIADO]);
    a.removidoAntes = reinterpret_cast<AoObjeto>(qtHookData[GANCHO_REMOVIDO]);
    qtHookData[GANCHO_CRIADO] = reinterpret_cast<quintptr>(&aoCriarObjeto);
    qtHookData[GANCHO_REMOVIDO] = reinterpret_cast<quintptr>(&aoRemoverObjeto);
    return true;
}

// Respostas que o cliente pediu e ainda não tratou. Chamada fora de qualquer
// construtor: os objetos novos já estão inteiros.
// Os endereços das respostas que ainda não terminaram, para o relatório.
QStringList enderecosAbertos()
{
    Acompanhados& a = g_acompanhados;
    QMutexLocker trava(&a.cadeado);
    QStringList e;
    for (const QNetworkReply* r : std::as_const(a.respostas))
        if (!r->isFinished())
            e << r->url().toString();
    return e;
}

int respostasAbertas()
{
    Acompanhados& a = g_acompanhados;
    QMutexLocker trava(&a.cadeado);
    for (QObject* o : std::as_const(a.novos))
        if (auto* r = qobject_cast<QNetworkReply*>(o))
            a.respostas.insert(o, r);
    a.novos.clear();
    int abertas = 0;
    for (const QNetworkReply* r : std::as_const(a.respostas))
        abertas += r->isFinished() ? 0 : 1;
    return abertas;
}

// Uma tela sob teste: como criá-la e como fazê-la pedir tudo de novo.
struct Tela {
    Tela(const QString& n, std::function<QList<QWidget*>()> c, std::function<void(const QList<QWidget*>&)> r)
        : nome(n), criar(std::move(c)), recarregar(std::move(r))
    {
    }

    QString nome;
    std::function<QList<QWidget*>()> criar; // as raízes do que ela mostra
    std::function<void(const QList<QWidget*>&)> recarregar;
    // As rotas que se estragam; vazia, todas as que a tela lê. Uma tela que
    // chega a uma leitura por uma ação (abrir o detalhe, o formulário) estraga
    // só o que a ação lê: o resto já é da tela de onde a ação parte.
    QStringList alvos;
    // O que o operador faz no primeiro diálogo modal que a recarga abre
    // (um formulário com exec()), antes de ele ser retratado e fechado.
    std::function<void(QWidget*)> noModal;

    QList<QWidget*> raizes;
    QList<QWidget*> aVista; // as raízes que a tela põe à vista (as outras vivem escondidas)
    QStringList rotas; // "GET /app/x.php", na ordem em que foram pedidas
    QString retrato;   // o desenho com as respostas boas
};

// Avisa cada janela modal que aparece (um formulário ou caixa aberto com
// exec()): o exec() prende o laço de eventos até alguém fechá-la.
class VigiaModais : public QObject {
public:
    explicit VigiaModais(std::function<void(QWidget*)> aoAbrir) : m_aoAbrir(std::move(aoAbrir)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && w->isModal())
                m_aoAbrir(w);
        }
        return false;
    }

private:
    std::function<void(QWidget*)> m_aoAbrir;
};

// Clica cada botão habilitado com o texto dado, como o operador faria.
void clicar(QWidget* raiz, const QString& texto)
{
    for (QAbstractButton* b : raiz->findChildren<QAbstractButton*>())
        if (b->text() == texto && b->isEnabled() && b->isVisibleTo(raiz))
            b->click();
}

// Como nasce uma tela que só pede o cliente e o tema: criada, no tema claro, à vista.
template <typename Criar>
std::function<QList<QWidget*>()> comTemaClaro(Criar criar, const std::function<QWidget*(QWidget*)>& mostrar)
{
    return [=] {
        auto* t = criar();
        t->definirTema(Tema::claro());
        return QList<QWidget*>{mostrar(t)};
    };
}

class Bancada {
public:
    bool iniciar();
    void gravarSementes(const QString& pasta) const;
    void rodar(const QByteArray& entrada);
    // A primeira linha (tela e rota) de cada semente; o mutador a mantém.
    QList<QByteArray> cabecalhos() const;

private:
    QByteArray primeiraBoa(const QString& rota) const;
    Tela* acharTela(const QByteArray& cabecalho, QString& rota);
    void alterar(const RequisicaoGravada& req, RespostaRoteirizada& r);
    bool assentar(int limiteMs);
    void limparJanelasAvulsas();
    static void mostrar(Tela& t, bool aVista);
    bool prepararTela(Tela& t);
    bool lerMapa();
    // Recarrega a tela do zero: os modais que ela abrir são desta recarga.
    void recarregar(Tela& t);
    // O retrato das raízes e dos modais que a última recarga abriu.
    QString retratoDe(const Tela& t) const;
    void aoAbrirModal(QWidget* w);
    void tratarModal(QWidget* w);
    // O primeiro canal ainda sem sessão, na resposta boa do WhatsApp.
    int canalSemSessao() const;
    // Uma tela que só lê ao nascer: cada recarga a fecha e abre de novo.
    void reaberta(const QString& nome, const std::function<QWidget*(QWidget*)>& mostrar,
                  const std::function<QWidget*(QWidget*)>& abrir);
    void acrescentarTelasDeAcao(ClienteApi* api, const std::function<QWidget*(QWidget*)>& mostrar);

    DemoConectado m_demo;
    std::vector<Tela> m_telas;
    Tela* m_atual = nullptr;
    bool m_gravando = false;
    QString m_rotaAlvo;
    QByteArray m_corpoAlvo;
    // A resposta do demo a cada pedido ("GET /app/x.php?consulta"), de todas as telas.
    QHash<QString, QByteArray> m_boas;
    int m_pedidos = 0;
    No m_dispositivo;
    Mapa m_mapa;
    Enlace m_enlace; // um enlace monitorado, para a janela de consumo
    Sala m_sala;     // uma sala com dispositivos
    // Os retratos dos modais abertos (e fechados) na recarga em curso.
    QStringList m_modais;
    int m_emModal = 0;
};

bool Bancada::iniciar()
{
    if (!m_demo.iniciar())
        return false;
    ServidorTeste& srv = m_demo.demo.servidor();
    QObject::connect(&srv, &ServidorTeste::requisicaoRecebida, [this] { ++m_pedidos; });
    srv.definirAlterador([this](const RequisicaoGravada& req, RespostaRoteirizada& r) { alterar(req, r); });
    if (!lerMapa())
        return false;
    qApp->installEventFilter(new VigiaModais([this](QWidget* w) { aoAbrirModal(w); }));

    ClienteApi* api = &m_demo.api;
    auto mostrar = [](QWidget* w) {
        w->resize(1280, 800);
        w->show();
        return w;
    };
    // As telas que nascem só com o cliente e o tema e recarregam por um método.
    auto simples = [&](const QString& nome, auto criar, auto recarga) {
        using T = std::remove_pointer_t<decltype(criar())>;
        m_telas.emplace_back(
            nome, comTemaClaro(criar, mostrar),
            [recarga](const QList<QWidget*>& r) { (static_cast<T*>(r.first())->*recarga)(); });
    };
    simples(QStringLiteral("servidor"), [api] { return new TelaServidor(api); }, &TelaServidor::atualizar);
    simples(QStringLiteral("painel"), [api] { return new TelaPainel(api); }, &TelaPainel::recarregar);
    simples(QStringLiteral("cadastros"), [api] { return new TelaCadastros(api); }, &TelaCadastros::atualizar);
    m_telas.emplace_back(QStringLiteral("administracao"),
                           [=] {
                               auto* t = new TelaAdministracao(api);
                               t->acrescentarPaginaMinhaSenha();
                               t->definirTema(Tema::claro());
                               return QList<QWidget*>{mostrar(t)};
                           },
                           [](const QList<QWidget*>& r) { static_cast<TelaAdministracao*>(r.first())->atualizar(); });
    m_telas.emplace_back(QStringLiteral("vigia"),
                           [=] { return QList<QWidget*>{mostrar(new TelaVigia(api, Tema::claro()))}; },
                           [](const QList<QWidget*>& r) {
                               auto* t = static_cast<TelaVigia*>(r.first());
                               t->atualizar();
                               t->carregarPoliticas();
                           });
    m_telas.emplace_back(QStringLiteral("comunicacao"),
                           [=] {
                               auto* t = new TelaComunicacao(api);
                               t->definirTema(Tema::claro());
                               return QList<QWidget*>{t, mostrar(t->paginaEmail()), mostrar(t->paginaWhatsapp())};
                           },
                           [](const QList<QWidget*>& r) { static_cast<TelaComunicacao*>(r.first())->atualizar(); });
    const No no = m_dispositivo;
    m_telas.emplace_back(QStringLiteral("ficha"),
                           [=] {
                               auto* f = new FichaDispositivo(api, no, Tema::claro());
                               f->setAttribute(Qt::WA_DeleteOnClose, false);
                               f->definirRelogio([] { return RELOGIO_FIXO_MS; });
                               f->definirIntervalos(INTERVALO_PARADO_MS, INTERVALO_PARADO_MS, INTERVALO_PARADO_MS);
                               return QList<QWidget*>{mostrar(f)};
                           },
                           [](const QList<QWidget*>& r) {
                               // "Atualizar" e cada aba: cada uma pede o que mostra ao entrar.
                               auto* f = static_cast<FichaDispositivo*>(r.first());
                               auto* abas = f->findChild<QTabWidget*>(QStringLiteral("abasFicha"));
                               clicar(f, QStringLiteral("Atualizar"));
                               for (int i = 1; abas && i <= abas->count(); ++i)
                                   abas->setCurrentIndex(i % abas->count());
                           });
    acrescentarTelasDeAcao(api, mostrar);

    for (Tela& t : m_telas)
        if (!prepararTela(t))
            return false;
    return true;
}

bool Bancada::lerMapa()
{
    bool chegou = false;
    auto ligacao = QObject::connect(&m_demo.api, &ClienteApi::mapaRecebido, [&](const Mapa& mapa) {
        chegou = true;
        m_mapa = mapa;
        for (const No& no : mapa.nos)
            if (!no.ehObjeto && m_dispositivo.codigo <= 0)
                m_dispositivo = no;
        for (const Enlace& e : mapa.enlaces)
            if (e.monitorar && m_enlace.codigo <= 0)
                m_enlace = e;
        for (const Sala& s : mapa.salas)
            if (s.dispositivos > 0 && m_sala.codigo <= 0)
                m_sala = s;
    });
    m_demo.api.buscarMapa();
    (void)QTest::qWaitFor([&] { return chegou; }, 10000);
    QObject::disconnect(ligacao);
    if (m_dispositivo.codigo <= 0 || m_enlace.codigo <= 0 || m_sala.codigo <= 0) {
        std::fprintf(stderr, "fuzz_telas: o mapa do demo não tem dispositivo, enlace monitorado ou sala\n");
        return false;
    }
    return true;
}

void Bancada::acrescentarTelasDeAcao(ClienteApi* api, const std::function<QWidget*(QWidget*)>& mostrar)
{
    // O detalhe do e-mail: a lista chega e o operador dá duplo clique no primeiro.
    Tela email(
        QStringLiteral("email"), comTemaClaro([api] { return new PaginaEmail(api); }, mostrar),
        [this](const QList<QWidget*>& r) {
            auto* p = static_cast<PaginaEmail*>(r.first());
            p->carregarEmails();
            assentar(LIMITE_ASSENTAR_MS);
            if (p->tabelaEntrada->rowCount() == 0)
                return;
            p->tabelaEntrada->setCurrentCell(0, 0);
            emit p->tabelaEntrada->cellDoubleClicked(0, 0);
        });
    email.alvos = QStringList{QStringLiteral("GET /app/email.php")};
    m_telas.push_back(std::move(email));

    // O pareamento de um canal sem sessão: consulta ao abrir e a cada "Atualizar".
    Tela pareamento(
        QStringLiteral("pareamento"),
        [=] {
            auto* d = new DialogoPareamento(api, canalSemSessao());
            return QList<QWidget*>{mostrar(d)};
        },
        [](const QList<QWidget*>& r) { static_cast<DialogoPareamento*>(r.first())->consultar(); });
    m_telas.push_back(std::move(pareamento));

    // A janela de consumo de um enlace: abre pedindo 8 h, e "Atualizar" pede de novo.
    const Enlace enlace = m_enlace;
    Tela consumo(
        QStringLiteral("consumo"),
        [=] {
            auto* j = new JanelaConsumo(api, enlace, QStringLiteral("Enlace"), Tema::claro());
            j->setAttribute(Qt::WA_DeleteOnClose, false);
            return QList<QWidget*>{mostrar(j)};
        },
        [](const QList<QWidget*>& r) { clicar(r.first(), QStringLiteral("Atualizar")); });
    m_telas.push_back(std::move(consumo));

    // A sala lê uma vez, ao nascer: o operador a fecha e abre de novo.
    const Sala sala = m_sala;
    reaberta(QStringLiteral("sala"), mostrar, [=](QWidget* moldura) -> QWidget* {
        return new JanelaSala(api, sala.codigo, sala.nome, Tema::claro(), moldura);
    });

    // O formulário de um dispositivo aberto pelos cadastros: ele lê o cadastro,
    // as listas, e o administrador pede cada credencial guardada ("Mostrar").
    const int dispositivo = m_dispositivo.codigo;
    Tela formulario(
        QStringLiteral("formulario"), comTemaClaro([api] { return new TelaCadastros(api); }, mostrar),
        [dispositivo](const QList<QWidget*>& r) {
            static_cast<TelaCadastros*>(r.first())->editorDispositivo()->editarDispositivoPorCodigo(dispositivo);
        });
    formulario.alvos = QStringList{QStringLiteral("GET /app/dispositivo_cadastro.php"),
                                   QStringLiteral("GET /app/credencial_ver.php")};
    formulario.alvos << QStringLiteral("GET /app/dispositivo_permissoes.php");
    // Cada "Mostrar" de credencial guardada, um por vez: cada um espera a
    // resposta antes do próximo.
    auto mostrarCredenciais = [this](QWidget* w) {
        const QList<QAbstractButton*> botoes = w->findChildren<QAbstractButton*>();
        for (QAbstractButton* b : botoes) {
            if (b->text() == QStringLiteral("Mostrar") && b->isEnabled()) {
                b->click();
                assentar(LIMITE_ASSENTAR_MS);
            }
        }
    };
    formulario.noModal = [mostrarCredenciais](QWidget* w) {
        mostrarCredenciais(w);
        // E o link "Permissões do dispositivo", que abre o diálogo dele.
        if (auto* link = w->findChild<QLabel*>(QStringLiteral("linkDoFormulario")))
            emit link->linkActivated(QStringLiteral("#"));
    };
    m_telas.push_back(std::move(formulario));

    // As edições dos cadastros que leem o registro antes do formulário: a rede,
    // a cidade e o item da hierarquia; e as exclusões que leem o que se perde
    // antes de perguntar (a pergunta é recusada: nada se apaga).
    Tela edicoes(
        QStringLiteral("edicoes"), comTemaClaro([api] { return new TelaCadastros(api); }, mostrar),
        [this](const QList<QWidget*>& r) {
            auto* t = static_cast<TelaCadastros*>(r.first());
            t->atualizar();
            assentar(LIMITE_ASSENTAR_MS);
            auto escolher = [](QTableWidget* tabela) {
                if (tabela->rowCount() == 0)
                    return false;
                tabela->setCurrentCell(0, 0);
                return true;
            };
            auto depois = [this](auto acao) {
                acao();
                assentar(LIMITE_ASSENTAR_MS);
            };
            if (escolher(t->paginaDeRedes()->tabelaRedes)) {
                depois([t] { t->paginaDeRedes()->editarRede(); });
                depois([t] { t->paginaDeRedes()->excluirRede(); });
            }
            if (escolher(t->paginaDeCidades()->tabelaCidades))
                depois([t] { t->paginaDeCidades()->editarCidade(); });
            QTreeWidget* arvore = t->paginaDeHierarquia()->arvore;
            if (arvore->topLevelItemCount() > 0) {
                arvore->setCurrentItem(arvore->topLevelItem(0));
                arvore->topLevelItem(0)->setSelected(true);
                depois([t] { t->paginaDeHierarquia()->editarNivel(); });
            }
            if (escolher(t->paginaDeDispositivos()->tabelaDispositivos))
                depois([t] { t->paginaDeDispositivos()->excluirDispositivo(); });
        });
    edicoes.alvos = QStringList{QStringLiteral("GET /app/rede.php"), QStringLiteral("GET /app/hierarquia_item.php"),
                                QStringLiteral("GET /app/dispositivo_perda.php")};
    m_telas.push_back(std::move(edicoes));

    // O usuário lido antes do formulário de edição.
    Tela usuario(
        QStringLiteral("usuario"),
        [=] {
            auto* p = new PaginaUsuarios(api);
            return QList<QWidget*>{mostrar(p)};
        },
        [this](const QList<QWidget*>& r) {
            auto* p = static_cast<PaginaUsuarios*>(r.first());
            p->carregarUsuarios();
            assentar(LIMITE_ASSENTAR_MS);
            auto* tabela = p->findChild<QTableWidget*>();
            if (!tabela || tabela->rowCount() == 0)
                return;
            tabela->setCurrentCell(0, 0);
            p->editarUsuario();
        });
    usuario.alvos = QStringList{QStringLiteral("GET /app/usuario.php"), QStringLiteral("GET /app/credencial_ver.php")};
    usuario.noModal = mostrarCredenciais;
    m_telas.push_back(std::move(usuario));

    // A aparência de um enlace monitorado, aberta do mapa: lê as interfaces
    // da ponta ao abrir; o operador a fecha e abre de novo.
    const Mapa mapa = m_mapa;
    reaberta(QStringLiteral("aparencia"), mostrar, [=](QWidget* moldura) -> QWidget* {
        return new DialogoAparenciaEnlace(api, mapa, enlace, Tema::claro(), moldura);
    });

    // O enlace novo entre as pontas de um enlace do mapa: lê as interfaces da origem.
    No origem, destino;
    for (const No& no : m_mapa.nos) {
        if (no.chave == enlace.origem)
            origem = no;
        if (no.chave == enlace.destino)
            destino = no;
    }
    reaberta(QStringLiteral("enlace"), mostrar, [=](QWidget* moldura) -> QWidget* {
        return new DialogoEnlace(api, mapa, origem, destino, Tema::claro(), moldura);
    });

    // "Sobre": lê a versão e o sistema do servidor ao abrir.
    reaberta(QStringLiteral("sobre"), mostrar, [=](QWidget* moldura) -> QWidget* { return new DialogoSobre(api, moldura); });
}

void Bancada::reaberta(const QString& nome, const std::function<QWidget*(QWidget*)>& mostrar,
                       const std::function<QWidget*(QWidget*)>& abrir)
{
    // A raiz é uma moldura; a janela é filha dela (e janela própria), fechada
    // e aberta de novo a cada recarga.
    auto reabrir = [abrir](QWidget* moldura) {
        for (QWidget* w : moldura->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete w;
        QWidget* janela = abrir(moldura);
        janela->setAttribute(Qt::WA_DeleteOnClose, false);
        janela->show();
    };
    m_telas.emplace_back(
        nome,
        [=] {
            QWidget* moldura = mostrar(new QWidget);
            reabrir(moldura);
            return QList<QWidget*>{moldura};
        },
        [=](const QList<QWidget*>& r) { reabrir(r.first()); });
}

int Bancada::canalSemSessao() const
{
    const QJsonObject r = QJsonDocument::fromJson(primeiraBoa(QStringLiteral("GET /app/whatsapp.php"))).object();
    for (const QJsonValue& c : r.value(QStringLiteral("canais")).toArray())
        if (c.toObject().value(QStringLiteral("estado")).toString() != QLatin1String("CONECTADO"))
            return c.toObject().value(QStringLiteral("codigo")).toInt();
    return 1;
}

void Bancada::recarregar(Tela& t)
{
    m_modais.clear();
    t.recarregar(t.raizes);
}

QString Bancada::retratoDe(const Tela& t) const
{
    QString r = retrato(t.raizes);
    for (const QString& m : m_modais)
        r += QLatin1Char('\n') + m;
    return r;
}

void Bancada::aoAbrirModal(QWidget* w)
{
    // Cada janela uma vez; tratada já fora do show(), dentro do exec() dela.
    if (w->property("fuzzAcompanhado").toBool())
        return;
    w->setProperty("fuzzAcompanhado", true);
    QTimer::singleShot(0, w, [this, w] { tratarModal(w); });
}

void Bancada::tratarModal(QWidget* w)
{
    QPointer<QWidget> vivo(w);
    const bool primeiro = m_emModal == 0 && m_modais.isEmpty();
    ++m_emModal;
    // O que o modal lê ao abrir, depois o que o operador faz nele.
    assentar(LIMITE_ASSENTAR_MS);
    if (vivo && primeiro && m_atual && m_atual->noModal) {
        m_atual->noModal(w);
        assentar(LIMITE_ASSENTAR_MS);
    }
    --m_emModal;
    if (!vivo)
        return;
    m_modais << QStringLiteral("[modal %1 %2]\n").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle())
                    + retrato({w});
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else
        w->close();
}

bool Bancada::prepararTela(Tela& t)
{
    // Primeira carga: grava a resposta boa de cada rota lida.
    m_atual = &t;
    m_gravando = true;
    t.raizes = t.criar();
    for (QWidget* w : std::as_const(t.raizes))
        if (w->isVisible())
            t.aVista << w;
    const bool assentou = assentar(LIMITE_ASSENTAR_MS);
    recarregar(t);
    const bool assentou2 = assentar(LIMITE_ASSENTAR_MS);
    // Os pedidos em cadeia (uma resposta que pede outra) ainda são desta tela.
    QTest::qWait(ESPERA_CADEIA_MS);
    assentar(LIMITE_ASSENTAR_MS);
    m_gravando = false;
    if (!assentou || !assentou2 || t.rotas.isEmpty()) {
        std::fprintf(stderr, "fuzz_telas: a tela %s não carregou\n", qPrintable(t.nome));
        return false;
    }
    for (const QString& alvo : std::as_const(t.alvos)) {
        if (!t.rotas.contains(alvo)) {
            std::fprintf(stderr, "fuzz_telas: a tela %s não chegou a %s\n", qPrintable(t.nome), qPrintable(alvo));
            return false;
        }
    }
    // Daqui em diante, só respostas gravadas: o desenho é o delas.
    recarregar(t);
    assentar(LIMITE_ASSENTAR_MS);
    t.retrato = retratoDe(t);
    // Escondida, como uma aba de trás: não consulta enquanto outra tela é fuzzada.
    mostrar(t, false);
    std::fprintf(stderr, "fuzz_telas: %s lê %s\n", qPrintable(t.nome),
                 qPrintable(t.rotas.join(QStringLiteral(", "))));
    if (qEnvironmentVariableIsSet("TAVRIN_FUZZ_RETRATOS"))
        std::fprintf(stderr, "fuzz_telas: retrato de %s:\n%s\n", qPrintable(t.nome), qPrintable(t.retrato));
    return true;
}

void Bancada::alterar(const RequisicaoGravada& req, RespostaRoteirizada& r)
{
    if (!m_atual || req.metodo != QLatin1String("GET"))
        return;
    const QString rota = req.metodo + QLatin1Char(' ') + req.caminho;
    const QString pedido = rota + QLatin1Char('?') + req.consulta;
    if (m_gravando) {
        if (r.status == 200 && r.modo == RespostaRoteirizada::Responder && !ClienteApi::lerCorpo(r.corpo).isEmpty()) {
            if (!m_boas.contains(pedido))
                m_boas.insert(pedido, r.corpo);
            if (!m_atual->rotas.contains(rota) && (m_atual->alvos.isEmpty() || m_atual->alvos.contains(rota)))
                m_atual->rotas << rota;
        }
        return;
    }
    if (rota == m_rotaAlvo)
        r = RespostaRoteirizada::bruto(m_corpoAlvo, 200);
    else if (m_boas.contains(pedido))
        r = RespostaRoteirizada::bruto(m_boas.value(pedido), 200);
}

bool Bancada::assentar(int limiteMs)
{
    ServidorTeste& srv = m_demo.demo.servidor();
    QElapsedTimer total, calmo;
    total.start();
    calmo.start();
    int vistos = -1;
    while (total.elapsed() < limiteMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Dentro do exec() de um modal, quem apaga o adiado é o laço dele: apagar
        // daqui levaria uma resposta cujo tratamento ainda está na pilha.
        if (m_emModal == 0)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (m_pedidos != vistos || srv.emVoo() > 0 || respostasAbertas() > 0) {
            vistos = m_pedidos;
            calmo.restart();
        } else if (calmo.elapsed() >= CALMA_MS) {
            srv.limparRequisicoes();
            return true;
        }
        QThread::usleep(200);
    }
    return false;
}

void Bancada::mostrar(Tela& t, bool aVista)
{
    for (QWidget* w : std::as_const(t.aVista))
        w->setVisible(aVista);
}

void Bancada::limparJanelasAvulsas()
{
    // Caixas e diálogos que uma resposta abriu não se acumulam entre entradas.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        bool nosso = false;
        for (const Tela& t : m_telas)
            nosso = nosso || t.raizes.contains(w);
        if (!nosso && w->isVisible())
            w->close();
    }
}

Tela* Bancada::acharTela(const QByteArray& cabecalho, QString& rota)
{
    const QString c = QString::fromUtf8(cabecalho);
    const QString nome = c.section(QLatin1Char(' '), 0, 0);
    rota = c.section(QLatin1Char(' '), 1);
    for (Tela& t : m_telas)
        if (t.nome == nome && t.rotas.contains(rota))
            return &t;
    // Cabeçalho estragado: uma tela e rota tiradas dele, sempre as mesmas.
    int total = 0;
    for (const Tela& t : m_telas)
        total += int(t.rotas.size());
    int i = int(qHash(cabecalho) % uint(total));
    for (Tela& t : m_telas) {
        if (i < t.rotas.size()) {
            rota = t.rotas.at(i);
            return &t;
        }
        i -= int(t.rotas.size());
    }
    return &m_telas.front();
}

void Bancada::rodar(const QByteArray& entrada)
{
    const qsizetype fim = entrada.indexOf('\n');
    const QByteArray cabecalho = fim >= 0 && fim <= MAXIMO_CABECALHO ? entrada.left(fim) : QByteArray();
    QString rota;
    Tela* t = acharTela(cabecalho, rota);
    if (t != m_atual) {
        if (m_atual)
            mostrar(*m_atual, false);
        m_atual = t;
        mostrar(*t, true);
        assentar(LIMITE_ASSENTAR_MS);
    }

    // A resposta estragada.
    m_rotaAlvo = rota;
    m_corpoAlvo = fim >= 0 ? entrada.mid(fim + 1) : entrada;
    recarregar(*t);
    const int antes = m_pedidos;
    QElapsedTimer estragada;
    estragada.start();
    const bool assentou = assentar(LIMITE_ASSENTAR_MS);
    if (qEnvironmentVariableIsSet("TAVRIN_FUZZ_DIZER"))
        std::fprintf(stderr, "fuzz_telas: %s com %s estragada: %lld ms\n", qPrintable(t->nome), qPrintable(rota),
                     estragada.elapsed());
    if (!assentou) {
        QStringList ultimos;
        const QList<RequisicaoGravada> reqs = m_demo.demo.servidor().requisicoes();
        for (qsizetype i = qMax<qsizetype>(0, reqs.size() - 5); i < reqs.size(); ++i)
            ultimos << reqs.at(i).metodo + QLatin1Char(' ') + reqs.at(i).caminho;
        QStringList janelas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                janelas << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->windowTitle();
        std::fprintf(stderr,
                     "fuzz_telas: %s não assentou depois de %s estragada: %d pedidos, %d respostas abertas, "
                     "%d em voo no servidor; últimos: %s; abertas: %s; janelas: %s\n",
                     qPrintable(t->nome), qPrintable(rota), m_pedidos - antes, respostasAbertas(),
                     m_demo.demo.servidor().emVoo(), qPrintable(ultimos.join(QStringLiteral(", "))),
                     qPrintable(enderecosAbertos().join(QStringLiteral(", "))), qPrintable(janelas.join(QStringLiteral(", "))));
        std::abort();
    }
    // Para conferir à mão o que uma resposta estragada mostra.
    if (qEnvironmentVariableIsSet("TAVRIN_FUZZ_RETRATOS"))
        std::fprintf(stderr, "fuzz_telas: %s com %s estragada mostra:\n%s\n", qPrintable(t->nome), qPrintable(rota),
                     qPrintable(retratoDe(*t)));
    limparJanelasAvulsas();

    // A resposta boa em seguida mostra o mesmo que antes.
    m_rotaAlvo.clear();
    QElapsedTimer relogio;
    relogio.start();
    QString obtido;
    do {
        recarregar(*t);
        // Travar com a resposta boa é travamento, não desenho errado: o que
        // a estragada deixou montado (um rótulo enorme) pesa no leiaute.
        if (!assentar(LIMITE_ASSENTAR_MS)) {
            std::fprintf(stderr, "fuzz_telas: %s não assentou com a resposta boa depois de %s estragada\n",
                         qPrintable(t->nome), qPrintable(rota));
            std::abort();
        }
        obtido = retratoDe(*t);
    } while (obtido != t->retrato && relogio.elapsed() < LIMITE_RETRATO_MS);
    limparJanelasAvulsas();
    if (obtido == t->retrato)
        return;

    // Uma tela nova com as mesmas respostas boas decide: o que depende do
    // relógio de parede muda sozinho, e aí a referência é que envelheceu.
    const QList<QWidget*> antigas = t->raizes;
    mostrar(*t, false);
    t->raizes = t->criar();
    assentar(LIMITE_ASSENTAR_MS);
    recarregar(*t);
    assentar(LIMITE_ASSENTAR_MS);
    const QString nova = retratoDe(*t);
    // Uma raiz pode ser filha de outra (as páginas da comunicação): cada uma
    // só é apagada se ainda vive.
    QList<QPointer<QWidget>> novas(t->raizes.begin(), t->raizes.end());
    for (const QPointer<QWidget>& w : novas)
        delete w.data();
    t->raizes = antigas;
    mostrar(*t, true);
    if (nova == obtido) {
        if (qEnvironmentVariableIsSet("TAVRIN_FUZZ_DIZER"))
            std::fprintf(stderr, "fuzz_telas: referência de %s renovada:\n%s\n", qPrintable(t->nome),
                         qPrintable(diferenca(t->retrato, nova)));
        t->retrato = nova;
        return;
    }
    std::fprintf(stderr, "fuzz_telas: %s mostra outra coisa com a resposta boa depois de %s estragada:\n%s\n",
                 qPrintable(t->nome), qPrintable(rota), qPrintable(diferenca(nova, obtido)));
    std::abort();
}

void Bancada::gravarSementes(const QString& pasta) const
{
    QDir().mkpath(pasta);
    for (const Tela& t : m_telas) {
        for (const QString& rota : t.rotas) {
            QString nome = t.nome + QLatin1Char('_') + rota.section(QLatin1Char(' '), 1);
            nome.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
            QFile f(QDir(pasta).filePath(nome + QStringLiteral(".semente")));
            if (f.open(QIODevice::WriteOnly))
                f.write((t.nome + QLatin1Char(' ') + rota).toUtf8() + '\n' + primeiraBoa(rota));
        }
    }
}

QByteArray Bancada::primeiraBoa(const QString& rota) const
{
    for (auto it = m_boas.constBegin(); it != m_boas.constEnd(); ++it)
        if (it.key().section(QLatin1Char('?'), 0, 0) == rota)
            return it.value();
    return {};
}

QList<QByteArray> Bancada::cabecalhos() const
{
    QList<QByteArray> c;
    for (const Tela& t : m_telas)
        for (const QString& rota : t.rotas)
            c << (t.nome + QLatin1Char(' ') + rota).toUtf8();
    return c;
}

Bancada* g_bancada = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Os avisos do Qt sobre cada resposta estragada só enchem a saída.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    // Nunca destruídos: o libFuzzer sai com exit(), e desmontar o Qt por
    // destrutores estáticos derruba o processo na saída.
    new QApplication(*argc, *argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("FuzzTelas"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (!vigiarRespostas()) {
        std::fprintf(stderr, "fuzz_telas: os ganchos do QtCore não são os deste Qt\n");
        std::exit(2);
    }
    auto& bancada = *new Bancada;
    if (!bancada.iniciar()) {
        std::fprintf(stderr, "fuzz_telas: o demo ou uma tela não subiu\n");
        std::exit(2);
    }
    g_bancada = &bancada;
    const QByteArray sementes = qgetenv("TAVRIN_FUZZ_SEMENTES");
    if (!sementes.isEmpty()) {
        bancada.gravarSementes(QString::fromLocal8Bit(sementes));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    g_bancada->rodar(QByteArray(reinterpret_cast<const char*>(dados), qsizetype(tamanho)));
    return 0;
}

// Muta só o corpo, mantendo a tela e a rota da primeira linha: na maior parte
// das vezes com o mutador ciente de JSON, às vezes (ou quando o corpo já não é
// JSON) com a mutação de bytes do libFuzzer.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* dados, size_t tamanho, size_t maximo, unsigned int semente)
{
    const QByteArray entrada(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    qsizetype fim = entrada.indexOf('\n');
    QByteArray cabecalho;
    if (fim >= 0 && fim <= MAXIMO_CABECALHO) {
        cabecalho = entrada.left(fim);
    } else {
        const QList<QByteArray> todos = g_bancada->cabecalhos();
        cabecalho = todos.at(int(semente % uint(todos.size())));
        fim = -1;
    }
    const QByteArray corpo = entrada.mid(fim + 1);
    const qsizetype espaco = qsizetype(maximo) - cabecalho.size() - 1;
    if (espaco <= 0)
        return tamanho;

    MutadorJson mutador(semente);
    QByteArray novo;
    constexpr unsigned VEZES_DE_BYTES = 4; // uma em quatro é mutação de bytes
    if (semente % VEZES_DE_BYTES != 0)
        novo = mutador.mutar(corpo, espaco);
    if (novo.isEmpty()) {
        QByteArray area = corpo.left(espaco);
        const qsizetype usado = area.size();
        area.resize(espaco);
        const size_t n = LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(area.data()), size_t(usado), size_t(espaco));
        novo = area.left(qsizetype(n));
    }
    const QByteArray saida = cabecalho + '\n' + novo;
    std::memcpy(dados, saida.constData(), size_t(saida.size()));
    return size_t(saida.size());
}
