// Transferência de um backup grande (1 GiB por padrão) contra o servidor de
// testes: a baixa direto para o disco (ClienteApi::baixarAppParaArquivo) e o
// envio (ClienteApi::enviarArquivoApp), cada uma ao lado do piso de um
// QNetworkAccessManager puro com os mesmos bytes (a baixa pura grava cada
// pedaço num QFile simples; o envio puro manda o QFile cru). A baixa pura que
// só descarta sai como referência.
//
// O servidor roda num processo filho (este mesmo executável com --servidor):
// o ServidorTeste guarda corpos inteiros na memória, e a memória medida é só a
// do cliente. Pico de memória = maior RSS durante a transferência menos o RSS
// de antes, amostrado a cada 2 ms numa thread à parte.
//
//   build-bench/bench/bench_backup                 # 1 GiB
//   TAVRIN_BENCH_BACKUP_MB=256 build-bench/bench/bench_backup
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

#include "nucleo/clienteapi.h"
#include "servidor/servidorteste.h"

using namespace zarn;
using namespace zarn::teste;

namespace {

const QByteArray ASSINATURA = QByteArrayLiteral("ZRBBKP");
constexpr qint64 MIB = 1024 * 1024;

qint64 tamanhoDoBackup()
{
    const qint64 mb = qEnvironmentVariableIntValue("TAVRIN_BENCH_BACKUP_MB");
    return (mb > 0 ? mb : 1024) * MIB;
}

QByteArray conteudo(qint64 tamanho)
{
    QByteArray b(tamanho, '\0');
    std::memcpy(b.data(), ASSINATURA.constData(), size_t(ASSINATURA.size()));
    for (qint64 i = ASSINATURA.size(); i < tamanho; i += 4096)
        b[i] = char(i / 4096);
    return b;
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

struct Medida {
    double segundos = 0;
    qint64 picoBytes = 0;
};

struct Ambiente {
    QProcess servidor;
    QString base;
    QTemporaryDir pasta;
    QString arquivoEnvio;
    qint64 tamanho = 0;
    Medida baixa, baixaPura, baixaDescartada, envio, envioPuro;

    bool preparar()
    {
        tamanho = tamanhoDoBackup();
        servidor.setProgram(QCoreApplication::applicationFilePath());
        servidor.setArguments({QStringLiteral("--servidor")});
        servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        servidor.start();
        if (!servidor.waitForReadyRead(120000))
            return false;
        base = QString::fromLatin1(servidor.readLine().trimmed());
        // O arquivo do envio, gravado aos pedaços: nunca inteiro na memória daqui.
        arquivoEnvio = pasta.filePath(QStringLiteral("envio.ZRB"));
        QFile f(arquivoEnvio);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QByteArray pedaco(int(MIB), 'z');
        std::memcpy(pedaco.data(), ASSINATURA.constData(), size_t(ASSINATURA.size()));
        for (qint64 n = 0; n < tamanho; n += MIB) {
            f.write(pedaco.constData(), qMin<qint64>(MIB, tamanho - n));
            pedaco[0] = 'x';
        }
        return !base.isEmpty();
    }
    ~Ambiente()
    {
        servidor.kill();
        servidor.waitForFinished(5000);
    }
};

Ambiente* g_ambiente = nullptr;

template <typename F>
Medida medir(F&& transferir)
{
    Medida m;
    AmostradorDeMemoria memoria;
    QElapsedTimer relogio;
    relogio.start();
    transferir();
    m.segundos = relogio.nsecsElapsed() / 1e9;
    m.picoBytes = memoria.acimaDaBase();
    return m;
}

void esperar(const bool& terminou)
{
    while (!terminou)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void relatar(benchmark::State& estado, const Medida& m, qint64 tamanho)
{
    estado.SetIterationTime(m.segundos);
    estado.SetBytesProcessed(tamanho);
    estado.counters["pico_MB"] = double(m.picoBytes) / MIB;
    estado.counters["pico_razao"] = double(m.picoBytes) / double(tamanho);
}

void BM_BaixarParaArquivo(benchmark::State& estado)
{
    Ambiente& a = *g_ambiente;
    ClienteApi api;
    api.definirServidor(a.base);
    const QString destino = a.pasta.filePath(QStringLiteral("baixado.ZRB"));
    for (auto _ : estado) {
        bool terminou = false;
        ClienteApi::ResultadoBaixa r = ClienteApi::ResultadoBaixa::Falhou;
        a.baixa = medir([&] {
            api.baixarAppParaArquivo(QStringLiteral("/backup_baixar.php?arquivo=b.ZRB"), destino, ASSINATURA,
                                     [&](ClienteApi::ResultadoBaixa x, qint64) { r = x; terminou = true; },
                                     QStringLiteral("baixar o backup"));
            esperar(terminou);
        });
        if (r != ClienteApi::ResultadoBaixa::Gravado || QFileInfo(destino).size() != a.tamanho)
            estado.SkipWithError("a baixa não gravou o arquivo inteiro");
        relatar(estado, a.baixa, a.tamanho);
    }
    QFile::remove(destino);
}
BENCHMARK(BM_BaixarParaArquivo)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// O piso: QNetworkAccessManager cru gravando cada pedaço num QFile simples
// (toda baixa para o disco paga a escrita), ou, sem arquivo, só descartando.
void baixarPuro(benchmark::State& estado, bool gravar, Medida& saida)
{
    Ambiente& a = *g_ambiente;
    QNetworkAccessManager rede;
    const QString destino = a.pasta.filePath(QStringLiteral("puro.ZRB"));
    for (auto _ : estado) {
        qint64 recebidos = 0;
        saida = medir([&] {
            QFile arquivo(destino);
            if (gravar)
                arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate);
            QNetworkReply* r = rede.get(QNetworkRequest(QUrl(a.base + QStringLiteral("/app/backup_baixar.php"))));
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
            r->deleteLater();
        });
        if (recebidos != a.tamanho)
            estado.SkipWithError("a baixa pura não trouxe tudo");
        relatar(estado, saida, a.tamanho);
    }
    QFile::remove(destino);
}

void BM_BaixarQnamPuroParaArquivo(benchmark::State& estado)
{
    baixarPuro(estado, true, g_ambiente->baixaPura);
}
BENCHMARK(BM_BaixarQnamPuroParaArquivo)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BaixarQnamPuroDescartando(benchmark::State& estado)
{
    baixarPuro(estado, false, g_ambiente->baixaDescartada);
}
BENCHMARK(BM_BaixarQnamPuroDescartando)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EnviarArquivoApp(benchmark::State& estado)
{
    Ambiente& a = *g_ambiente;
    ClienteApi api;
    api.definirServidor(a.base);
    for (auto _ : estado) {
        QJsonObject resposta;
        a.envio = medir([&] {
            bool terminou = false;
            api.enviarArquivoApp(QStringLiteral("/backup_enviar.php"), QStringLiteral("arquivo"), a.arquivoEnvio,
                                 [&](const QJsonObject& o) { resposta = o; terminou = true; },
                                 QStringLiteral("enviar o backup"));
            esperar(terminou);
        });
        if (resposta.value(QStringLiteral("recebidos")).toDouble() < double(a.tamanho))
            estado.SkipWithError("o envio não chegou inteiro");
        relatar(estado, a.envio, a.tamanho);
    }
}
BENCHMARK(BM_EnviarArquivoApp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EnviarQnamPuro(benchmark::State& estado)
{
    Ambiente& a = *g_ambiente;
    QNetworkAccessManager rede;
    for (auto _ : estado) {
        QByteArray corpo;
        a.envioPuro = medir([&] {
            QFile arquivo(a.arquivoEnvio);
            arquivo.open(QIODevice::ReadOnly);
            QNetworkRequest pedido(QUrl(a.base + QStringLiteral("/app/backup_enviar.php")));
            pedido.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
            QNetworkReply* r = rede.post(pedido, &arquivo);
            bool terminou = false;
            QObject::connect(r, &QNetworkReply::finished, r, [&] {
                corpo = r->readAll();
                terminou = true;
            });
            esperar(terminou);
            r->deleteLater();
        });
        if (ClienteApi::lerCorpo(corpo).value(QStringLiteral("recebidos")).toDouble() < double(a.tamanho))
            estado.SkipWithError("o envio puro não chegou inteiro");
        relatar(estado, a.envioPuro, a.tamanho);
    }
}
BENCHMARK(BM_EnviarQnamPuro)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// O processo do servidor: responde a baixa com o backup inteiro e o envio com
// quantos bytes chegaram; escreve a base na saída padrão e roda até ser morto.
int rodarServidor(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ServidorTeste srv;
    srv.definirExigeToken(false);
    if (!srv.iniciar())
        return 1;
    srv.roteirizar(QStringLiteral("GET"), QStringLiteral("/app/backup_baixar.php"),
                   RespostaRoteirizada::bruto(conteudo(tamanhoDoBackup()), 200, "application/octet-stream"));
    srv.roteirizarFuncao(QStringLiteral("POST"), QStringLiteral("/app/backup_enviar.php"), [](const RequisicaoGravada& r) {
        return RespostaRoteirizada::json({{"ok", true}, {"recebidos", double(r.corpo.size())}});
    }, false);
    // Os corpos gravados somariam gigabytes: cada requisição some logo.
    QObject::connect(&srv, &ServidorTeste::requisicaoRecebida, &srv, [&srv] { srv.limparRequisicoes(); });
    std::printf("%s\n", qPrintable(srv.base()));
    std::fflush(stdout);
    return app.exec();
}

}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--servidor") == 0)
            return rodarServidor(argc, argv);

    QCoreApplication app(argc, argv);
    Ambiente ambiente;
    if (!ambiente.preparar()) {
        std::fprintf(stderr, "servidor de testes não subiu\n");
        return 1;
    }
    g_ambiente = &ambiente;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double mb = double(ambiente.tamanho) / MIB;
    auto razaoVazao = [](const Medida& m, const Medida& piso) { return m.segundos > 0 ? piso.segundos / m.segundos : 0; };
    std::printf("\nResumo (%.0f MiB):\n", mb);
    std::printf("  baixa: pico de memória / tamanho = %.4f (meta <= 0,02); vazão / QNAM puro = %.2f (meta >= 0,8)\n",
                double(ambiente.baixa.picoBytes) / double(ambiente.tamanho), razaoVazao(ambiente.baixa, ambiente.baixaPura));
    std::printf("  envio: pico de memória / tamanho = %.4f (meta <= 0,02); vazão / QNAM puro = %.2f (meta >= 0,8)\n",
                double(ambiente.envio.picoBytes) / double(ambiente.tamanho), razaoVazao(ambiente.envio, ambiente.envioPuro));
    std::printf("  referência: baixa / QNAM puro descartando (sem disco) = %.2f\n",
                razaoVazao(ambiente.baixa, ambiente.baixaDescartada));
    std::printf("  pisos em memória / tamanho: baixa pura %.4f, descartando %.4f, envio puro %.4f\n",
                double(ambiente.baixaPura.picoBytes) / double(ambiente.tamanho),
                double(ambiente.baixaDescartada.picoBytes) / double(ambiente.tamanho),
                double(ambiente.envioPuro.picoBytes) / double(ambiente.tamanho));
    return 0;
}
