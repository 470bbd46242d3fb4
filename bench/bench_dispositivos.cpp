// Benchmark da página de dispositivos: uma rodada do estado ao vivo sobre um
// inventário de 5000 ativos (só a coluna "Status" muda) contra o piso de
// encher um QStandardItemModel puro com as mesmas linhas. O resumo no fim
// imprime as razões pelas medianas; a meta é ≤ 0,5×.
#include <benchmark/benchmark.h>

#include "apoiobench.h"

#include <QApplication>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cadastros/tabeladispositivos.h"

using namespace zarn;

namespace {

constexpr int N_DISPOSITIVOS = 5000;

struct Cenario {
    QList<DispositivoCadastro> lista;
    // Duas rodadas do estado: a segunda troca a situação de todo mundo.
    QHash<QString, Estado> rodadaA;
    QHash<QString, Estado> rodadaB;
    // Rodada típica: 5% dos ativos mudaram desde a anterior.
    QHash<QString, Estado> rodadaTipica;
    TabelaDispositivos* tabela = nullptr;
};

Cenario* g = nullptr;

void preparar()
{
    g = new Cenario;
    static const char* const status[] = {"online", "offline", "sem_dado", ""};
    for (int i = 1; i <= N_DISPOSITIVOS; ++i) {
        DispositivoCadastro d;
        d.codigo = i;
        d.nome = QStringLiteral("ativo-%1").arg(i);
        d.tipo = QStringLiteral("SWITCH");
        d.tipo_rotulo = QStringLiteral("Switch");
        d.endereco = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
        d.rede = {i % 40 + 1, QStringLiteral("Rede %1").arg(i % 40 + 1)};
        d.sala = {i % 90 + 1, QStringLiteral("Sala %1").arg(i % 90 + 1)};
        d.monitorado = i % 7 != 0;
        d.coleta.metodo = i % 3 == 0 ? QStringLiteral("ROUTEROS") : QStringLiteral("AUTO");
        d.coleta.snmp_versao = QStringLiteral("2c");
        d.estado.status = QString::fromLatin1(status[i % 4]);
        g->lista.append(d);
        Estado a, b, t;
        a.status = QString::fromLatin1(status[i % 4]);
        b.status = QString::fromLatin1(status[(i + 1) % 4]);
        t.status = i % 20 == 0 ? b.status : a.status;
        g->rodadaA.insert(QString::number(i), a);
        g->rodadaB.insert(QString::number(i), b);
        g->rodadaTipica.insert(QString::number(i), t);
    }
    g->tabela = new TabelaDispositivos;
    g->tabela->definirTema(Tema::escuroPadrao());
    g->tabela->resize(1400, 900);
    g->tabela->show();
    g->tabela->preencher(g->lista);
    QCoreApplication::processEvents();
}

QStringList textosDaLinha(const DispositivoCadastro& d)
{
    return {d.nome,
            d.tipo_rotulo,
            d.endereco,
            d.rede.nome,
            d.sala.nome,
            d.monitorado ? QStringLiteral("Sim") : QStringLiteral("Não"),
            d.coleta.acesso_ssh ? QStringLiteral("Sim") : QStringLiteral("Não"),
            d.estado.status,
            TabelaDispositivos::textoColeta(d.coleta),
            TabelaDispositivos::textoCredenciais(d.credenciais)};
}

// Piso: um modelo padrão, sem vista, cheio com as mesmas 5000 × 10 células.
void BM_PisoModeloPadrao(benchmark::State& st)
{
    for (auto _ : st) {
        QStandardItemModel modelo(0, TabelaDispositivos::NUM_COLUNAS);
        modelo.setRowCount(N_DISPOSITIVOS);
        for (int i = 0; i < g->lista.size(); ++i) {
            const QStringList textos = textosDaLinha(g->lista.at(i));
            for (int c = 0; c < textos.size(); ++c)
                modelo.setItem(i, c, new QStandardItem(textos.at(c)));
        }
        benchmark::DoNotOptimize(modelo.rowCount());
    }
}

// Pior caso: a situação de todos os 5000 muda, e a vista está na tela.
void BM_EstadoTodosMudam(benchmark::State& st)
{
    bool a = false;
    for (auto _ : st) {
        g->tabela->aplicarEstado(a ? g->rodadaA : g->rodadaB);
        a = !a;
        QCoreApplication::processEvents();
    }
}

// Caso típico: a cada rodada 5% dos ativos trocam de situação.
void BM_EstadoTipico(benchmark::State& st)
{
    bool a = false;
    for (auto _ : st) {
        g->tabela->aplicarEstado(a ? g->rodadaA : g->rodadaTipica);
        a = !a;
        QCoreApplication::processEvents();
    }
}

// Referência: refazer a tabela inteira, o que a rodada do estado evita.
void BM_RefazerTabela(benchmark::State& st)
{
    for (auto _ : st) {
        g->tabela->preencher(g->lista);
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_PisoModeloPadrao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstadoTodosMudam)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstadoTipico)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefazerTabela)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zarn::bench::iniciar(argc, argv);
    preparar();
    zarn::bench::Relator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    auto razao = [&relator](const char* a, const char* b, const char* meta) {
        const double ta = relator.tempo(a), tb = relator.tempo(b);
        if (ta < 0 || tb <= 0)
            return;
        std::printf("%-42s %.3fx %s\n", (std::string(a) + " / " + b).c_str(), ta / tb, meta);
    };
    std::printf("\nRazões (medianas):\n");
    razao("BM_EstadoTodosMudam", "BM_PisoModeloPadrao", "(meta <= 0.5x)");
    razao("BM_EstadoTipico", "BM_PisoModeloPadrao", "(meta <= 0.5x)");
    razao("BM_RefazerTabela", "BM_PisoModeloPadrao", "(referência: o que a rodada evita)");
    delete g->tabela;
    delete g;
    benchmark::Shutdown();
    return 0;
}
