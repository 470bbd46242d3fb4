// Transferência de um backup grande (1 GiB por padrão) contra o servidor de
// testes: a baixa direto para o disco (ClienteApi::baixarAppParaArquivo) e o
// envio (ClienteApi::enviarArquivoApp), cada uma ao lado do piso de um
// QNetworkAccessManager puro com os mesmos bytes, pela mesma rota do mesmo
// servidor. O piso da baixa é um GET cru sem limite de buffer que grava num
// QFile o que chega, quando chega (não confirma nada no disco; a baixa do
// cliente confirma, pelo QSaveFile). A baixa pura que só descarta sai como
// referência da rede sozinha.
//
// O servidor roda num processo filho (este mesmo executável com --servidor):
// a memória medida é só a do cliente. Ele lê do disco, aos pedaços, o arquivo
// que o envio manda, e é esse o corpo da baixa. Antes de cada medida o que a
// anterior deixou some e o disco é esvaziado (sync), para uma não pagar a
// escrita da outra.
//
// Pico de memória = maior RSS durante a transferência menos o RSS de antes,
// amostrado a cada 2 ms numa thread à parte, com cada transferência sozinha
// num processo novo. As vazões saem das medianas, com as medidas intercaladas.
//
//   build-bench/bench/bench_backup                 # 1 GiB, 5 repetições
//   TAVRIN_BENCH_BACKUP_MB=256 build-bench/bench/bench_backup --benchmark_repetitions=3
// Metas: pico / tamanho <= 0,02; vazão / vazão pura >= 0,8.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "apoiobench.h"
#include "nucleo/clienteapi.h"
#include "servidor/servidorteste.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

const QByteArray ASSINATURA = QByteArrayLiteral("ZRBBKP");
constexpr qint64 MIB = 1024 * 1024;
const QString ROTA_BAIXAR = QStringLiteral("/app/backup_baixar.php");
const QString ROTA_ENVIAR = QStringLiteral("/app/backup_enviar.php");

qint64 tamanhoDoBackup()
{
    const qint64 mb = qEnvironmentVariableIntValue("TAVRIN_BENCH_BACKUP_MB");
    return (mb > 0 ? mb : 1024) * MIB;
}

qint64 rssAgora()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = f.readAll().split(' ');
    return campos.size() > 1 ? campos.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Maior RSS visto enquanto vive, acima do RSS de quando nasceu.
class AmostradorDeMemoria {
public:
    AmostradorDeMemoria() : m_base(rssAgora()), m_pico(m_base)
    {
        m_thread = QThread::create([this] {
            while (!m_parar.load()) {
                const qint64 r = rssAgora();
                qint64 p = m_pico.load();
                while (r > p && !m_pico.compare_exchange_weak(p, r)) {
                }
                QThread::usleep(2000);
            }
        });
        m_thread->start();
    }
    ~AmostradorDeMemoria()
    {
        m_parar = true;
        m_thread->wait();
        delete m_thread;
    }
    qint64 acimaDaBase() const { return qMax<qint64>(0, m_pico.load() - m_base); }

private:
    qint64 m_base;
    std::atomic<qint64> m_pico;
    std::atomic<bool> m_parar{false};
    QThread* m_thread = nullptr;
};

// As transferências medidas; o nome é o do benchmark.
enum class Transferencia { Baixa, BaixaPura, BaixaDescartada, Envio, EnvioPura };
const char* const NOMES[] = {"BM_BaixarParaArquivo", "BM_BaixarQnamPuroParaArquivo",
                             "BM_BaixarQnamPuroDescartando", "BM_EnviarArquivoApp", "BM_EnviarQnamPuro"};
constexpr int N_TRANSFERENCIAS = 5;

// Onde cada transferência acontece.
struct Destinos {
    QString base;
    QString arquivoEnvio; // também o corpo da baixa
    QString baixado;
    qint64 tamanho = 0;
};

void esperar(const bool& terminou)
{
    while (!terminou)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

bool baixarComCliente(const Destinos& d)
{
    ClienteApi api;
    api.definirServidor(d.base);
    bool terminou = false;
    ClienteApi::ResultadoBaixa r = ClienteApi::ResultadoBaixa::Falhou;
    api.baixarAppParaArquivo(QStringLiteral("/backup_baixar.php?arquivo=b.ZRB"), d.baixado, ASSINATURA,
                             [&](ClienteApi::ResultadoBaixa x, qint64) {
                                 r = x;
                                 terminou = true;
                             },
                             QStringLiteral("baixar o backup"));
    esperar(terminou);
    return r == ClienteApi::ResultadoBaixa::Gravado && QFileInfo(d.baixado).size() == d.tamanho;
}

// O piso: QNetworkAccessManager cru, sem limite de buffer, gravando num QFile
// simples cada pedaço que chega (ou, sem arquivo, só descartando).
bool baixarPuro(const Destinos& d, bool gravar)
{
    QNetworkAccessManager rede;
    QFile arquivo(d.baixado);
    if (gravar && !arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QNetworkReply* r = rede.get(QNetworkRequest(QUrl(d.base + ROTA_BAIXAR)));
    qint64 recebidos = 0;
    bool terminou = false;
    auto ler = [&] {
        const QByteArray pedaco = r->readAll();
        recebidos += pedaco.size();
        if (gravar)
            arquivo.write(pedaco);
    };
    QObject::connect(r, &QNetworkReply::readyRead, r, ler);
    QObject::connect(r, &QNetworkReply::finished, r, [&] {
        ler();
        terminou = true;
    });
    esperar(terminou);
    delete r;
    arquivo.close();
    return recebidos == d.tamanho;
}

bool enviarComCliente(const Destinos& d)
{
    ClienteApi api;
    api.definirServidor(d.base);
    QJsonObject resposta;
    bool terminou = false;
    api.enviarArquivoApp(QStringLiteral("/backup_enviar.php"), QStringLiteral("arquivo"), d.arquivoEnvio,
                         [&](const QJsonObject& o) {
                             resposta = o;
                             terminou = true;
                         },
                         QStringLiteral("enviar o backup"));
    esperar(terminou);
    return resposta.value(QStringLiteral("recebidos")).toDouble() >= double(d.tamanho);
}

// O piso do envio: o QFile cru no POST.
bool enviarPuro(const Destinos& d)
{
    QNetworkAccessManager rede;
    QFile arquivo(d.arquivoEnvio);
    if (!arquivo.open(QIODevice::ReadOnly))
        return false;
    QNetworkRequest pedido(QUrl(d.base + ROTA_ENVIAR));
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    QNetworkReply* r = rede.post(pedido, &arquivo);
    QByteArray corpo;
    bool terminou = false;
    QObject::connect(r, &QNetworkReply::finished, r, [&] {
        corpo = r->readAll();
        terminou = true;
    });
    esperar(terminou);
    delete r;
    return ClienteApi::lerCorpo(corpo).value(QStringLiteral("recebidos")).toDouble() >= double(d.tamanho);
}

bool transferir(Transferencia t, const Destinos& d)
{
    switch (t) {
    case Transferencia::Baixa: return baixarComCliente(d);
    case Transferencia::BaixaPura: return baixarPuro(d, true);
    case Transferencia::BaixaDescartada: return baixarPuro(d, false);
    case Transferencia::Envio: return enviarComCliente(d);
    case Transferencia::EnvioPura: return enviarPuro(d);
    }
    return false;
}

struct Ambiente {
    QProcess servidor;
    QTemporaryDir pasta;
    Destinos destinos;
    qint64 picos[N_TRANSFERENCIAS] = {};

    bool preparar()
    {
        destinos.tamanho = tamanhoDoBackup();
        destinos.baixado = pasta.filePath(QStringLiteral("baixado.ZRB"));
        // O arquivo do envio (e corpo da baixa), gravado aos pedaços: nunca
        // inteiro na memória daqui.
        destinos.arquivoEnvio = pasta.filePath(QStringLiteral("envio.ZRB"));
        QFile f(destinos.arquivoEnvio);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QByteArray pedaco(int(MIB), 'z');
        std::memcpy(pedaco.data(), ASSINATURA.constData(), size_t(ASSINATURA.size()));
        for (qint64 n = 0; n < destinos.tamanho; n += MIB) {
            if (f.write(pedaco.constData(), qMin<qint64>(MIB, destinos.tamanho - n)) < 0)
                return false;
            pedaco[0] = 'x';
        }
        f.close();

        servidor.setProgram(QCoreApplication::applicationFilePath());
        servidor.setArguments({QStringLiteral("--servidor"), destinos.arquivoEnvio});
        servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        servidor.start();
        if (!servidor.waitForReadyRead(120000))
            return false;
        destinos.base = QString::fromLatin1(servidor.readLine().trimmed());
        return !destinos.base.isEmpty();
    }

    // Cada medida começa igual: sem o arquivo da anterior e sem escrita
    // pendente no disco.
    void limpar()
    {
        QFile::remove(destinos.baixado);
        ::sync();
    }

    // A memória de cada transferência, sozinha num processo novo: no mesmo
    // processo, a que viesse depois herdaria a memória que a anterior já
    // tirou do sistema e pareceria de graça.
    bool medirMemoria()
    {
        for (int i = 0; i < N_TRANSFERENCIAS; ++i) {
            limpar();
            QProcess filho;
            filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            filho.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--memoria"), QString::number(i), destinos.base, destinos.arquivoEnvio,
                         destinos.baixado, QString::number(destinos.tamanho)});
            if (!filho.waitForFinished(600000) || filho.exitCode() != 0)
                return false;
            picos[i] = filho.readAllStandardOutput().trimmed().toLongLong();
        }
        return true;
    }

    ~Ambiente()
    {
        servidor.kill();
        servidor.waitForFinished(5000);
    }
};

Ambiente* g_ambiente = nullptr;

// O processo de uma medida de memória: uma transferência e o pico na saída.
int rodarMedidaDeMemoria(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int qual = a.value(2).toInt();
    const Destinos d{a.value(3), a.value(4), a.value(5), a.value(6).toLongLong()};
    qint64 pico = 0;
    {
        AmostradorDeMemoria memoria;
        if (!transferir(Transferencia(qual), d))
            return 1;
        pico = memoria.acimaDaBase();
    }
    std::printf("%lld\n", static_cast<long long>(pico));
    return 0;
}

void medir(benchmark::State& estado, Transferencia t)
{
    Ambiente& a = *g_ambiente;
    for (auto _ : estado) {
        a.limpar();
        QElapsedTimer relogio;
        relogio.start();
        if (!transferir(t, a.destinos)) {
            estado.SkipWithError("a transferência não levou todos os bytes");
            return;
        }
        estado.SetIterationTime(relogio.nsecsElapsed() / 1e9);
        estado.SetBytesProcessed(a.destinos.tamanho);
    }
}

void BM_BaixarParaArquivo(benchmark::State& e) { medir(e, Transferencia::Baixa); }
void BM_BaixarQnamPuroParaArquivo(benchmark::State& e) { medir(e, Transferencia::BaixaPura); }
void BM_BaixarQnamPuroDescartando(benchmark::State& e) { medir(e, Transferencia::BaixaDescartada); }
void BM_EnviarArquivoApp(benchmark::State& e) { medir(e, Transferencia::Envio); }
void BM_EnviarQnamPuro(benchmark::State& e) { medir(e, Transferencia::EnvioPura); }
BENCHMARK(BM_BaixarParaArquivo)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaixarQnamPuroParaArquivo)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaixarQnamPuroDescartando)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnviarArquivoApp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnviarQnamPuro)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// O processo do servidor: responde a baixa com o arquivo dado, lido do disco
// aos pedaços, e o envio com quantos bytes chegaram; escreve a base na saída
// padrão e roda até ser morto.
int rodarServidor(int argc, char** argv, const QString& arquivo)
{
    QCoreApplication app(argc, argv);
    ServidorTeste srv;
    srv.definirExigeToken(false);
    if (!srv.iniciar())
        return 1;
    srv.roteirizarArquivo(QStringLiteral("GET"), ROTA_BAIXAR, arquivo);
    srv.roteirizarFuncao(QStringLiteral("POST"), ROTA_ENVIAR, [](const RequisicaoGravada& r) {
        return RespostaRoteirizada::json({{"ok", true}, {"recebidos", double(r.corpo.size())}});
    }, false);
    // Os corpos gravados somariam gigabytes: cada requisição some logo.
    QObject::connect(&srv, &ServidorTeste::requisicaoRecebida, &srv, [&srv] { srv.limparRequisicoes(); });
    std::printf("%s\n", qPrintable(srv.base()));
    std::fflush(stdout);
    return app.exec();
}

double razaoDoPico(qint64 pico, qint64 tamanho)
{
    return double(pico) / double(tamanho);
}

}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--servidor") == 0 && i + 1 < argc)
            return rodarServidor(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
        if (qstrcmp(argv[i], "--memoria") == 0)
            return rodarMedidaDeMemoria(argc, argv);
    }

    QCoreApplication app(argc, argv);
    Ambiente ambiente;
    if (!ambiente.preparar()) {
        std::fprintf(stderr, "servidor de testes não subiu\n");
        return 1;
    }
    if (!ambiente.medirMemoria()) {
        std::fprintf(stderr, "uma medida de memória falhou\n");
        return 1;
    }
    g_ambiente = &ambiente;

    // Repetições intercaladas: o ruído da máquina cai igual sobre cada par.
    zarn::bench::iniciar(argc, argv, true);
    zarn::bench::Relator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    benchmark::Shutdown();

    auto mediana = [&relator](Transferencia t) { return relator.tempo(NOMES[int(t)]); };
    // Vazão / vazão do piso = tempo do piso / tempo medido.
    auto razao = [&](Transferencia medida, Transferencia piso) {
        const double t = mediana(medida), p = mediana(piso);
        return t > 0 && p > 0 ? p / t : 0.0;
    };
    auto pico = [&](Transferencia t) { return razaoDoPico(ambiente.picos[int(t)], ambiente.destinos.tamanho); };
    using T = Transferencia;
    std::printf("\nResumo (%.0f MiB; vazões pelas medianas; memória de cada uma sozinha num processo novo):\n",
                double(ambiente.destinos.tamanho) / MIB);
    // As mesmas palavras de veredito dos outros benchmarks.
    auto linha = [&](const char* nome, Transferencia medida, Transferencia piso) {
        const double m = pico(medida);
        const double v = razao(medida, piso);
        std::printf("  %s: pico de memória / tamanho = %.4f (meta <= 0,02: %s); vazão / QNAM puro = %.2f (meta >= 0,8: "
                    "%s)\n",
                    nome, m, zarn::bench::Pares::veredito(m, 0.02), v, v >= 0.8 ? "ok" : "ABAIXO");
    };
    linha("baixa", T::Baixa, T::BaixaPura);
    linha("envio", T::Envio, T::EnvioPura);
    std::printf("  referência: baixa / QNAM puro descartando (sem disco) = %.2f\n",
                razao(T::Baixa, T::BaixaDescartada));
    std::printf("  pisos em memória / tamanho: baixa pura %.4f, descartando %.4f, envio puro %.4f\n",
                pico(T::BaixaPura), pico(T::BaixaDescartada), pico(T::EnvioPura));
    return 0;
}
