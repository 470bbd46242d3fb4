// O programa inteiro contra um servidor ruim: o tavrin de verdade, com a
// sessão lembrada, o mapa aberto, a consulta de 5 s correndo e um roteiro de
// zooms, arrastos, cliques e um dispositivo movido, com duas voltas pelas
// telas (ficha, painel, servidor, cadastros com formulário salvo,
// configurações, e-mails e WhatsApp), contra o servidor de demonstração no
// modo de falhas. Três sementes correm juntas.
//
// Passa quando o processo não cai e sai limpo dos sanitizadores; cada falha
// que o servidor fez chegou à barra de status no texto certo; o 401 no fim
// encerrou a sessão (caixa "Sessão", saída 0, sem pedir logout, token fora do
// cofre); a memória no fim não cresceu além de uma margem sobre a do primeiro
// minuto; nenhum formulário salvo sumiu sem mensagem (fechou gravado ou
// mostrou o erro na própria linha); cada salvamento que o servidor recusou
// (400, 403, 409) deixou o formulário aberto com o texto da recusa e o que a
// sonda tinha digitado; e o servidor nunca teve requisições
// demais em voo. No fim imprime as figuras: requisições por rota, falhas por
// tipo, máximo em voo e a memória minuto a minuto.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <numeric>
#include <unistd.h>

#include "apoio/cofreprivado.h"
#include "nucleo/clienteapi.h"
#include "nucleo/cofresessao.h"
#include "servidor/falhasdemo.h"
#include "servidor/servidordemo.h"

using namespace zarn;
using zarn::teste::FalhasDemo;
using zarn::teste::ServidorDemo;

namespace {

using zarn::teste::gravarCofre;
using zarn::teste::lerCofre;

constexpr quint32 SEMENTES[] = {11, 22, 33};
// O servidor só estraga depois da entrada e da primeira carga.
constexpr int FALHAS_INICIO_S = 5;
constexpr double TAXA_FALHAS = 0.35;
// Mais da metade dos salvamentos é recusada (400, 403, 409): cada formulário
// recusado tem de ficar aberto com o que foi digitado e o texto da recusa.
constexpr double TAXA_RECUSAS = 0.6;
// O 401 fecha a corrida: vem na primeira requisição depois disto.
constexpr int SESSAO_APOS_S = 140;
// A memória de referência é a do fim do primeiro minuto.
constexpr qint64 REFERENCIA_MEMORIA_MS = 60000;
constexpr double CRESCIMENTO_MAXIMO = 0.15;
constexpr int MAX_EM_VOO = 12;
// As duas voltas pelas telas: a primeira dentro do primeiro minuto (as telas
// e seus caches já existem na memória de referência), a segunda antes do 401.
constexpr qint64 VOLTA1_MS = 6000;
constexpr qint64 VOLTA2_MS = 92000;
// Sem o 401, o processo é dado como travado depois disto.
constexpr qint64 PRAZO_MS = 215000;
// O cliente desiste de uma resposta aos 20 s; com folga.
constexpr qint64 LIMITE_RESPOSTA_MS = 26000;

const QString TEXTO_SESSAO = QStringLiteral(
    "Sessão | A sessão expirou ou o acesso foi revogado. O programa vai fechar; abra de novo para entrar.");

struct Linha {
    qint64 ms = 0;
    QString tipo;
    QString texto;
};

QList<Linha> lerDiario(const QString& caminho)
{
    QList<Linha> linhas;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return linhas;
    for (const QByteArray& bruta : f.readAll().split('\n')) {
        const QStringList partes = QString::fromUtf8(bruta).split(QLatin1Char('\t'));
        if (partes.size() == 3)
            linhas.append(Linha{partes.at(0).toLongLong(), partes.at(1), partes.at(2)});
    }
    return linhas;
}

qint64 memoriaKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}



// Uma volta pelas telas a partir de t: a ficha de um dispositivo (cada aba),
// o painel, o servidor, cada página de cadastro com um formulário aberto e
// salvo, e as páginas de configurações (e-mails e WhatsApp entre elas).
// Termina em t + DURACAO_VOLTA_MS.
constexpr qint64 DURACAO_VOLTA_MS = 44000;
// Sistema e IA, Backup, Atualizações, Usuários, Matriz de permissões, Vigia
// da IA, WhatsApp, E-mails e Minha senha.
constexpr int PAGINAS_CONFIGURACOES = 9;
void voltaPelasTelas(QTextStream& s, qint64 t, int dispositivo)
{
    const QList<QPair<int, QString>> passos = {
        {0, QStringLiteral("ficha %1").arg(dispositivo)},
        {1000, "ficha-aba 0"}, {2000, "ficha-aba 1"}, {3000, "ficha-aba 2"}, {4000, "ficha-aba 3"},
        {5000, "ficha-aba 4"}, {6000, "ficha-aba 5"}, {7000, "ficha-aba 6"}, {8000, "ficha-aba 7"},
        {9000, "ficha-aba 8"}, {10000, "ficha-fechar"},
        {10500, "aba Dashboard"}, {13000, "aba Servidor"},
        {15500, "aba Hierarquia"}, {16000, "botao Novo"},
        {18500, "aba Cidades"}, {19000, "linha 0"}, {19500, "botao Editar"},
        {22000, "aba Dispositivos"}, {22500, "linha 1"}, {23000, "botao Editar"},
        {25500, "aba Objetos"}, {26000, "botao Novo"},
        {28500, "aba Redes"}, {29000, "linha 0"}, {29500, "botao Editar"},
        {32000, "aba Configurações"},
    };
    for (const auto& [ms, acao] : passos)
        s << t + ms << ' ' << acao << '\n';
    // Cada página das configurações (e-mails e WhatsApp entre elas).
    for (int i = 0; i < PAGINAS_CONFIGURACOES; ++i)
        s << t + 32500 + i * 1300 << " subaba " << i << '\n';
    s << t + DURACAO_VOLTA_MS << " aba Mapa\n";
}

// O roteiro do operador: abre o mapa, dá uma volta pelas telas e, a cada um
// ou dois segundos, mexe na vista; no meio, outra volta pelas telas.
QString roteiro(quint32 semente)
{
    QRandomGenerator g(semente);
    QString r;
    QTextStream s(&r);
    s << "1000 aba-mapa\n1500 rede 1\n3000 enquadrar\n4000 clicar 0\n5000 mover 0 60 30\n";
    voltaPelasTelas(s, VOLTA1_MS, 0);
    voltaPelasTelas(s, VOLTA2_MS, 1);
    auto f = [&g] { return QString::number(0.15 + 0.7 * g.generateDouble(), 'f', 2); };
    for (qint64 t = VOLTA1_MS + DURACAO_VOLTA_MS + 1000; t < 175000; t += 1000 + g.bounded(1500)) {
        if (t >= VOLTA2_MS - 1000 && t < VOLTA2_MS + DURACAO_VOLTA_MS + 1000)
            continue;
        const int dado = int(g.bounded(100));
        s << t << ' ';
        if (dado < 25)
            s << "zoom " << (g.bounded(2) ? 1 : -1) << ' ' << f() << ' ' << f();
        else if (dado < 43)
            s << "arrastar " << f() << ' ' << f() << ' ' << f() << ' ' << f();
        else if (dado < 63)
            s << "clicar " << g.bounded(50);
        else if (dado < 78)
            s << "mover " << g.bounded(50) << ' ' << int(g.bounded(81)) - 40 << ' ' << int(g.bounded(81)) - 40;
        else if (dado < 84)
            s << "enquadrar";
        else if (dado < 95)
            s << "atualizar";
        else
            s << "rede " << 1 + g.bounded(3);
        s << '\n';
    }
    // Se o 401 não vier, fecha como o operador fecharia.
    s << "190000 fechar\n";
    return r;
}

// A operação de cada rota que o roteiro usa, para conferir a frase inteira.
QString operacaoDaRota(const QString& rota)
{
    if (rota == QLatin1String("GET /estado.php"))
        return QStringLiteral("atualizar o estado");
    if (rota == QLatin1String("GET /mapa.php"))
        return QStringLiteral("carregar o mapa");
    if (rota == QLatin1String("POST /posicao_salvar.php"))
        return QStringLiteral("mover o nó");
    return {};
}

// A frase de uma rota conhecida nunca conta para uma falha de outra rota.
bool deRotaConhecida(const QString& texto)
{
    for (const char* rota : {"GET /estado.php", "GET /mapa.php", "POST /posicao_salvar.php"})
        if (texto.startsWith(operacaoDaRota(QLatin1String(rota)) + QStringLiteral(": ")))
            return true;
    return false;
}

struct Corrida {
    quint32 semente = 0;
    std::unique_ptr<ServidorDemo> demo;
    std::unique_ptr<FalhasDemo> falhas;
    std::unique_ptr<QTemporaryDir> casa;
    std::unique_ptr<QProcess> processo;
    QString base;
    QString diario;
    QString erroDePreparo;
    QElapsedTimer relogio;
    QList<QPair<qint64, qint64>> memoria; // (ms desde a partida, kB)
    bool terminou = false;
    bool morta = false;
    int codigo = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString tokenNoFim;
    bool semSonda = false;

    QString arquivo(const QString& nome) const { return casa->filePath(nome); }
};

}

class TesteResiliencia : public QObject {
    Q_OBJECT
    std::vector<std::unique_ptr<Corrida>> corridas;

    bool preparar(Corrida& c);
    void partir(Corrida& c);

private slots:
    void initTestCase();
    void corrida_data();
    void corrida();
};

bool TesteResiliencia::preparar(Corrida& c)
{
    c.casa = std::make_unique<QTemporaryDir>();
    if (!c.casa->isValid())
        return false;
    c.demo = std::make_unique<ServidorDemo>();
    if (!c.demo->iniciar(QHostAddress(QHostAddress::LocalHost), 0))
        return false;
    c.base = c.demo->servidor().base();

    // Entra uma vez para ter um token de verdade e o deixa no cofre, como o
    // "lembrar de mim" deixaria.
    ClienteApi api;
    api.definirServidor(c.base);
    QSignalSpy entrou(&api, &ClienteApi::entrou);
    api.entrar(QStringLiteral("demo"), QStringLiteral("demo"));
    if (!entrou.wait(10000) || !entrou.first().at(0).toBool() || api.sessao().token.isEmpty()) {
        c.erroDePreparo = QStringLiteral("não entrou no servidor de demonstração");
        return false;
    }
    if (!gravarCofre(c.base, api.sessao().token)) {
        c.erroDePreparo = QStringLiteral("o cofre não guardou o token");
        return false;
    }
    QDir().mkpath(c.arquivo(QStringLiteral("config/Velmora")));
    {
        QSettings s(c.arquivo(QStringLiteral("config/Velmora/Cliente.conf")), QSettings::IniFormat);
        s.setValue(QStringLiteral("servidor"), c.base);
        s.setValue(QStringLiteral("lembrar"), true);
        s.setValue(QStringLiteral("lembrar_usuario"), QStringLiteral("demo"));
        s.sync();
    }
    QFile r(c.arquivo(QStringLiteral("roteiro.txt")));
    if (!r.open(QIODevice::WriteOnly) || r.write(roteiro(c.semente).toUtf8()) < 0)
        return false;
    c.diario = c.arquivo(QStringLiteral("diario.txt"));
    return true;
}

void TesteResiliencia::partir(Corrida& c)
{
    FalhasDemo::Config cfg;
    cfg.taxa = TAXA_FALHAS;
    cfg.semente = c.semente;
    cfg.inicioMs = FALHAS_INICIO_S * 1000;
    cfg.taxaSessao = 1.0;
    cfg.sessaoAposMs = SESSAO_APOS_S * 1000;
    cfg.maxSessao = 1;
    cfg.taxaRecusa = TAXA_RECUSAS;
    c.falhas = std::make_unique<FalhasDemo>(c.demo->servidor(), cfg);

    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QStringLiteral("HOME"), c.casa->path());
    amb.insert(QStringLiteral("XDG_CONFIG_HOME"), c.arquivo(QStringLiteral("config")));
    amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A quarentena padrão do ASan (256 MB) encheria a memória medida de
    // blocos já soltos; com uma menor, o que cresce é do programa.
    if (amb.contains(QStringLiteral("ASAN_OPTIONS")))
        amb.insert(QStringLiteral("ASAN_OPTIONS"),
                   amb.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":quarantine_size_mb=32"));
    amb.insert(QStringLiteral("TAVRIN_SONDA_DIARIO"), c.diario);
    amb.insert(QStringLiteral("TAVRIN_SONDA_ROTEIRO"), c.arquivo(QStringLiteral("roteiro.txt")));
    c.processo = std::make_unique<QProcess>();
    c.processo->setProcessEnvironment(amb);
    c.processo->setStandardOutputFile(c.arquivo(QStringLiteral("saida.txt")));
    c.processo->setStandardErrorFile(c.arquivo(QStringLiteral("erros.txt")));
    Corrida* pc = &c;
    connect(c.processo.get(), &QProcess::finished, this, [pc](int codigo, QProcess::ExitStatus status) {
        pc->terminou = true;
        pc->codigo = codigo;
        pc->status = status;
    });
    connect(c.processo.get(), &QProcess::errorOccurred, this, [pc](QProcess::ProcessError erro) {
        if (erro == QProcess::FailedToStart) {
            pc->terminou = true;
            pc->morta = true;
        }
    });
    c.relogio.start();
    c.processo->start(QStringLiteral(TAVRIN_EXE), {});
}

void TesteResiliencia::initTestCase()
{
    // O cofre privado toma o nome no barramento um instante depois de subir;
    // pedir antes faria o D-Bus subir outro cofre, trancado.
    // Sem ele depois da espera, segue: a sonda do cofre logo abaixo decide.
    if (QDBusConnectionInterface* barramento = QDBusConnection::sessionBus().interface()) {
        const bool registrado = QTest::qWaitFor(
            [barramento] { return barramento->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value(); },
            5000);
        if (!registrado)
            qInfo("o cofre ainda não está no barramento");
    }
    bool respondeu = false;
    const bool cofre = gravarCofre(QStringLiteral("sonda-resiliencia"), QStringLiteral("x"));
    lerCofre(QStringLiteral("sonda-resiliencia"), &respondeu);
    CofreSessao::apagar(QStringLiteral("sonda-resiliencia"));
    if (!cofre || !respondeu)
        QSKIP("sem cofre de senhas: a sessão lembrada não tem onde ficar");

    for (quint32 s : SEMENTES) {
        auto c = std::make_unique<Corrida>();
        c->semente = s;
        QVERIFY2(preparar(*c), qPrintable(QStringLiteral("semente %1: %2").arg(s).arg(c->erroDePreparo)));
        corridas.push_back(std::move(c));
    }
    for (auto& c : corridas)
        partir(*c);

    // Amostra a memória a cada segundo até todas acabarem (ou o prazo).
    auto todasAcabaram = [this] {
        for (auto& c : corridas)
            if (!c->terminou)
                return false;
        return true;
    };
    while (!todasAcabaram()) {
        QTest::qWait(1000);
        for (auto& c : corridas) {
            if (c->terminou)
                continue;
            const qint64 kb = memoriaKb(c->processo->processId());
            if (kb > 0)
                c->memoria.append({c->relogio.elapsed(), kb});
            // Sem diário depois de 20 s: o tavrin foi compilado sem a sonda.
            if (c->relogio.elapsed() > 20000 && !QFile::exists(c->diario)) {
                c->semSonda = true;
                c->morta = true;
                c->processo->kill();
            } else if (c->relogio.elapsed() > PRAZO_MS) {
                c->morta = true;
                c->processo->kill();
            }
        }
    }
    // O que sobrou no cofre sai (o cofre é o mesmo dos outros testes).
    for (auto& c : corridas) {
        c->tokenNoFim = lerCofre(c->base);
        CofreSessao::apagar(c->base);
    }
    lerCofre(QStringLiteral("sonda-resiliencia")); // as tarefas rodam em ordem: esta espera as de cima
    for (auto& c : corridas)
        if (c->semSonda)
            QSKIP("o tavrin foi compilado sem a sonda (TAVRIN_SONDA=OFF)");
}

void TesteResiliencia::corrida_data()
{
    QTest::addColumn<int>("indice");
    for (int i = 0; i < int(std::size(SEMENTES)); ++i)
        QTest::newRow(qPrintable(QStringLiteral("semente %1").arg(SEMENTES[i]))) << i;
}

void TesteResiliencia::corrida()
{
    QFETCH(int, indice);
    QVERIFY(indice < int(corridas.size()));
    Corrida& c = *corridas.at(indice);
    const FalhasDemo& f = *c.falhas;
    const QList<Linha> diario = lerDiario(c.diario);
    QFile arquivoErros(c.arquivo(QStringLiteral("erros.txt")));
    QVERIFY(arquivoErros.open(QIODevice::ReadOnly));
    const QString erros = QString::fromUtf8(arquivoErros.readAll());
    // A casa fica para quem for ver o que deu errado; só some quando tudo passa.
    c.casa->setAutoRemove(false);
    {
        QFile figuras(c.arquivo(QStringLiteral("figuras.json")));
        if (figuras.open(QIODevice::WriteOnly))
            figuras.write(QJsonDocument(f.figuras()).toJson());
        QFile memoria(c.arquivo(QStringLiteral("memoria.txt")));
        if (memoria.open(QIODevice::WriteOnly))
            for (const auto& [ms, kb] : std::as_const(c.memoria))
                memoria.write(QByteArray::number(ms) + ' ' + QByteArray::number(kb) + '\n');
    }
    qInfo().noquote() << "diário, figuras e memória em" << c.casa->path();

    // --- figuras
    QStringList falhouTextos, statusTextos;
    bool caixaSessao = false;
    for (const Linha& l : diario) {
        if (l.tipo == QLatin1String("falhou"))
            falhouTextos << l.texto;
        else if (l.tipo == QLatin1String("status"))
            statusTextos << l.texto;
        else if (l.tipo == QLatin1String("caixa") && l.texto == TEXTO_SESSAO)
            caixaSessao = true;
    }
    qint64 msSessao = -1;
    for (const auto& r : f.registro())
        if (r.tipo == FalhasDemo::SessaoExpirada)
            msSessao = r.ms;
    // Memória: média de dez amostras no fim do primeiro minuto contra a das
    // dez últimas antes do 401 (depois dele o processo desmonta); a média
    // tira o vaivém do alocador.
    qint64 pico = 0;
    QList<qint64> primeiroMinuto, ultimas;
    for (const auto& [ms, kb] : std::as_const(c.memoria)) {
        pico = qMax(pico, kb);
        if (ms > REFERENCIA_MEMORIA_MS - 10000 && ms <= REFERENCIA_MEMORIA_MS)
            primeiroMinuto << kb;
        if (ms > REFERENCIA_MEMORIA_MS && (msSessao < 0 || ms < msSessao - 1000))
            ultimas << kb;
    }
    ultimas = ultimas.mid(qMax<qsizetype>(0, ultimas.size() - 10));
    auto media = [](const QList<qint64>& v) {
        return v.isEmpty() ? qint64(-1) : std::accumulate(v.begin(), v.end(), qint64(0)) / v.size();
    };
    const qint64 referencia = media(primeiroMinuto);
    const qint64 fim = media(ultimas);
    QStringList porTipo;
    for (int t = 0; t < FalhasDemo::QUANTIDADE_TIPOS; ++t)
        if (f.falhas(FalhasDemo::Tipo(t)) > 0)
            porTipo << QStringLiteral("%1=%2").arg(FalhasDemo::nome(FalhasDemo::Tipo(t))).arg(f.falhas(FalhasDemo::Tipo(t)));
    const double crescimento = referencia > 0 ? double(fim - referencia) / double(referencia) : 0;
    qInfo().noquote() << QStringLiteral(
                             "semente %1: %2 requisições, %3 em voo no máximo; falhas: %4; %5 falhas relatadas, "
                             "%6 textos na barra; memória: %7 MB no 1º minuto, %8 MB no fim, pico %9 MB, "
                             "crescimento %10%")
                             .arg(c.semente)
                             .arg(f.requisicoes())
                             .arg(c.demo->servidor().maxEmVoo())
                             .arg(porTipo.join(QStringLiteral(", ")))
                             .arg(falhouTextos.size())
                             .arg(statusTextos.size())
                             .arg(referencia / 1024.0, 0, 'f', 1)
                             .arg(fim / 1024.0, 0, 'f', 1)
                             .arg(pico / 1024.0, 0, 'f', 1)
                             .arg(crescimento * 100, 0, 'f', 1);

    qInfo().noquote() << "semente" << c.semente << "—" << f.figurasEmTexto();
    {
        QStringList mem;
        for (const auto& [ms, kb] : std::as_const(c.memoria))
            if (mem.size() < int(ms / 60000))
                mem << QStringLiteral("%1 min %2 MB").arg(mem.size() + 1).arg(kb / 1024.0, 0, 'f', 1);
        qInfo().noquote() << "semente" << c.semente << "memória por minuto:" << mem.join(QStringLiteral(", "));
    }

    // --- os formulários: cada um que a sonda salvou fechou (gravou) ou
    // mostrou um erro na própria linha de erro; nenhum sumiu calado
    int formularios = 0, salvos = 0, comErro = 0, acoesSemAlvo = 0;
    QStringList perdidos;
    // Cada erro que um formulário aberto mostrou, com o que a sonda digitou
    // antes de salvar e o que o campo guardava ao lado do erro.
    struct ErroDeFormulario {
        qint64 ms = 0;
        QString titulo, texto, digitado, guardado;
    };
    QList<ErroDeFormulario> errosDeFormulario;
    {
        bool aberto = false, salvou = false, erro = false;
        QString titulo, digitado;
        for (const Linha& l : diario) {
            if (l.tipo == QLatin1String("formulario")) {
                ++formularios;
                aberto = true, salvou = false, erro = false;
                titulo = l.texto.left(80);
                digitado.clear();
            } else if (l.tipo == QLatin1String("formulario-digitou") && aberto) {
                digitado = l.texto;
            } else if (l.tipo == QLatin1String("formulario-guardou") && aberto && !errosDeFormulario.isEmpty()) {
                errosDeFormulario.last().guardado = l.texto;
            } else if (l.tipo == QLatin1String("formulario-erro") && aberto) {
                errosDeFormulario.append(ErroDeFormulario{l.ms, titulo, l.texto, digitado, QString()});
                erro = true;
                ++comErro;
            } else if (l.tipo == QLatin1String("formulario-fechou") && aberto) {
                aberto = false;
                salvos += salvou && !erro;
            } else if (l.tipo == QLatin1String("resposta") && aberto) {
                if (l.texto == QLatin1String("Cancelar")) {
                    aberto = false;
                    // Depois do 401 o programa fecha; o que ficou aberto não conta.
                    if (salvou && !erro && (msSessao < 0 || l.ms < msSessao))
                        perdidos << QStringLiteral("%1 ms %2").arg(l.ms).arg(titulo);
                } else {
                    salvou = true;
                }
            } else if (l.tipo == QLatin1String("acao") && l.texto.endsWith(QLatin1Char(')'))) {
                ++acoesSemAlvo;
            }
        }
    }
    qInfo().noquote() << QStringLiteral("semente %1: %2 formulários, %3 gravados, %4 erros na linha do "
                                        "formulário; %5 ações sem alvo")
                             .arg(c.semente).arg(formularios).arg(salvos).arg(comErro).arg(acoesSemAlvo);

    // --- o processo não caiu e saiu limpo
    QVERIFY2(!erros.contains(QLatin1String("ERROR: AddressSanitizer")), qPrintable(erros.left(4000)));
    QVERIFY2(!erros.contains(QLatin1String("ERROR: LeakSanitizer")), qPrintable(erros.left(4000)));
    QVERIFY2(!erros.contains(QLatin1String("runtime error")), qPrintable(erros.left(4000)));
    QVERIFY2(!c.morta, "o tavrin não partiu ou não terminou no prazo");
    QCOMPARE(c.status, QProcess::NormalExit);
    QCOMPARE(c.codigo, 0);

    // --- o roteiro rodou de verdade: o mapa aberto, a consulta, um dispositivo movido
    QVERIFY(c.demo->servidor().contar("GET", "/estado.php") >= 20);
    QVERIFY2(c.demo->servidor().contar("POST", "/posicao_salvar.php") >= 1, "nenhum dispositivo foi movido");
    int acoes = 0;
    for (const Linha& l : diario)
        if (l.tipo == QLatin1String("acao") && !l.texto.contains(QLatin1String("(sem mapa)")))
            ++acoes;
    QVERIFY2(acoes >= 50, qPrintable(QStringLiteral("só %1 ações no mapa").arg(acoes)));

    // --- as telas novas foram visitadas: a ficha abriu, os formulários também
    QVERIFY2(perdidos.isEmpty(),
             qPrintable(QStringLiteral("formulário salvo que sumiu sem mensagem: ") + perdidos.join(QStringLiteral("; "))));

    // --- cada salvamento de formulário recusado: o formulário ficou aberto
    // (a sonda só anota o erro de um formulário à vista), mostra o texto da
    // recusa e guarda o que foi digitado
    {
        QList<bool> usados(errosDeFormulario.size(), false);
        QStringList semTexto;
        int recusadas = 0;
        for (const FalhasDemo::Registro& r : f.registro()) {
            // O mover do mapa não tem formulário; depois do 401 o programa fecha.
            if (!FalhasDemo::ehRecusa(r.tipo) || r.rota == QLatin1String("POST /posicao_salvar.php")
                || (msSessao >= 0 && r.ms > msSessao - 2000))
                continue;
            ++recusadas;
            const QString texto = FalhasDemo::textoDaRecusa(r.tipo);
            bool achou = false;
            for (int i = 0; i < errosDeFormulario.size() && !achou; ++i) {
                const ErroDeFormulario& e = errosDeFormulario.at(i);
                if (usados.at(i) || e.texto != texto)
                    continue;
                usados[i] = achou = true;
                QVERIFY2(e.guardado == e.digitado,
                         qPrintable(QStringLiteral("%1 ms %2: digitado \"%3\", depois da recusa \"%4\"")
                                        .arg(e.ms).arg(e.titulo, e.digitado, e.guardado)));
            }
            if (!achou)
                semTexto << QStringLiteral("%1 ms %2 %3").arg(r.ms).arg(r.rota, FalhasDemo::nome(r.tipo));
        }
        QStringList vistos;
        for (const ErroDeFormulario& e : std::as_const(errosDeFormulario))
            vistos << e.texto;
        QVERIFY2(semTexto.isEmpty(), qPrintable(QStringLiteral("recusa sem o texto num formulário aberto: %1\nerros "
                                                              "vistos nos formulários: %2")
                                                     .arg(semTexto.join(QStringLiteral("; ")),
                                                          vistos.join(QStringLiteral(" || ")))));
        QVERIFY2(recusadas >= 1, "nenhum salvamento de formulário foi recusado");
        qInfo().noquote() << QStringLiteral("semente %1: %2 salvamentos de formulário recusados, todos abertos com o "
                                            "texto e o que foi digitado")
                                 .arg(c.semente).arg(recusadas);
    }
    // Um mapa que chegou estragado fica vazio até a próxima carga: aí a
    // ficha não tem de onde abrir, e a sonda diz isso.
    int fichas = 0, semMapa = 0;
    for (const Linha& l : diario)
        if (l.tipo == QLatin1String("acao") && l.texto.startsWith(QLatin1String("ficha ")))
            ++(l.texto.endsWith(QLatin1String("(sem dispositivos)")) ? semMapa : fichas);
    QVERIFY2(fichas + semMapa >= 1, "a ficha não foi tentada");
    if (fichas == 0)
        qInfo("nenhuma ficha abriu: o mapa estava vazio nas duas voltas");
    QVERIFY2(formularios >= 1, "nenhum formulário abriu");
    // Cada página das configurações esteve na frente ("subaba <i> <título>").
    QSet<QString> paginas;
    for (const Linha& l : diario)
        if (l.tipo == QLatin1String("acao") && l.texto.startsWith(QLatin1String("subaba "))
            && !l.texto.endsWith(QLatin1Char(')')))
            paginas.insert(l.texto.section(QLatin1Char(' '), 2));
    QVERIFY2(paginas.size() == PAGINAS_CONFIGURACOES,
             qPrintable(QStringLiteral("páginas vistas: ") + QStringList(paginas.begin(), paginas.end()).join(QStringLiteral(", "))));

    // --- o 401 encerrou a sessão: caixa, saída 0, sem logout, token fora do cofre
    QCOMPARE(f.falhas(FalhasDemo::SessaoExpirada), 1);
    QVERIFY2(caixaSessao, "a caixa \"Sessão\" não apareceu");
    QCOMPARE(c.demo->servidor().contar("*", "/app/logout.php"), 0);
    QCOMPARE(c.tokenNoFim, QString());

    // --- cada falha do servidor chegou ao cliente no texto certo
    const QString semConexaoInicio = QStringLiteral("Não foi possível falar com %1 (").arg(c.base);
    const QString semConexaoFim = QStringLiteral("). Verifique o endereço, a porta 8090 e a rede.");
    auto ehSemConexao = [&](const QString& t) { return t.startsWith(semConexaoInicio) && t.endsWith(semConexaoFim); };
    QList<bool> usado(falhouTextos.size(), false);
    auto consumir = [&](const std::function<bool(const QString&)>& casa) {
        for (int i = 0; i < falhouTextos.size(); ++i)
            if (!usado.at(i) && casa(falhouTextos.at(i))) {
                usado[i] = true;
                return true;
            }
        return false;
    };
    QStringList faltando;
    // O corte chega como conexão caída ou como corpo sem "ok", ou nem chega:
    // o cliente HTTP repete sozinho o pedido cuja conexão caiu no meio da
    // resposta, e a repetição pode dar certo. Fica por último, os repetidos
    // depois de todos.
    auto rodada = [](const FalhasDemo::Registro& r) {
        return r.tipo != FalhasDemo::Corte ? 0 : r.repetida ? 2 : 1;
    };
    for (int vez = 0; vez < 3; ++vez) {
        for (const FalhasDemo::Registro& r : f.registro()) {
            if (rodada(r) != vez)
                continue;
            const qint64 margem = r.tipo == FalhasDemo::Atraso ? LIMITE_RESPOSTA_MS : 2000;
            if (msSessao >= 0 && r.ms > msSessao - margem)
                continue; // o programa fechou antes de esta resposta vencer
            const QString op = operacaoDaRota(r.rota);
            auto comMensagem = [&op](const QString& msg) {
                return [op, msg](const QString& t) {
                    return op.isEmpty() ? t.endsWith(QStringLiteral(": ") + msg) && !deRotaConhecida(t)
                                        : t == op + QStringLiteral(": ") + msg;
                };
            };
            bool achou = true;
            switch (r.tipo) {
            case FalhasDemo::Atraso:
                achou = consumir(ehSemConexao);
                break;
            case FalhasDemo::Erro500Mensagem:
                achou = consumir(comMensagem(FalhasDemo::MENSAGEM_500));
                break;
            case FalhasDemo::Erro500Erros:
                achou = consumir(comMensagem(FalhasDemo::ERROS_500.join(QLatin1Char(' '))));
                break;
            case FalhasDemo::Erro500Vazio:
                achou = consumir(comMensagem(QStringLiteral("HTTP 500")));
                break;
            case FalhasDemo::JsonQuebrado:
            case FalhasDemo::JsonTruncado:
            case FalhasDemo::OkTexto:
                achou = consumir(comMensagem(QStringLiteral("resposta sem ok")));
                break;
            case FalhasDemo::Corte:
                achou = consumir(ehSemConexao) || consumir(comMensagem(QStringLiteral("resposta sem ok")))
                        || r.repetida;
                break;
            case FalhasDemo::Recusa400Mensagem:
            case FalhasDemo::Recusa400Erros:
            case FalhasDemo::Recusa403:
            case FalhasDemo::Recusa409:
                achou = consumir(comMensagem(FalhasDemo::textoDaRecusa(r.tipo)));
                break;
            default:
                break; // tipos trocados e respostas enormes valem como respostas; a sessão já foi vista
            }
            if (!achou)
                faltando << QStringLiteral("%1 ms %2 %3").arg(r.ms).arg(r.rota, FalhasDemo::nome(r.tipo));
        }
    }
    QVERIFY2(faltando.isEmpty(),
             qPrintable(QStringLiteral("falhas sem o texto esperado: %1\nrelatadas: %2")
                            .arg(faltando.join(QStringLiteral("; ")), falhouTextos.join(QStringLiteral(" || ")))));
    for (int i = 0; i < falhouTextos.size(); ++i)
        if (!usado.at(i))
            qInfo().noquote() << "falha relatada sem falha do servidor correspondente:" << falhouTextos.at(i);

    // --- e toda falha relatada apareceu na barra de status
    for (const QString& t : std::as_const(falhouTextos))
        QVERIFY2(statusTextos.contains(t), qPrintable(QStringLiteral("não chegou à barra: ") + t));

    // --- sem requisições acumuladas e sem memória crescendo a cada consulta
    QVERIFY2(c.demo->servidor().maxEmVoo() <= MAX_EM_VOO,
             qPrintable(QStringLiteral("%1 requisições em voo").arg(c.demo->servidor().maxEmVoo())));
    QVERIFY2(referencia > 0 && fim > 0, "sem amostras de memória");
    QVERIFY2(crescimento <= CRESCIMENTO_MAXIMO,
             qPrintable(QStringLiteral("a memória cresceu %1% depois do primeiro minuto").arg(crescimento * 100, 0, 'f', 1)));
    c.casa->setAutoRemove(true);
}

int main(int argc, char** argv)
{
    zarn::teste::reabrirComCofrePrivado(argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Cliente"));
    TesteResiliencia t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_resiliencia.moc"
