// Benchmarks da ficha do dispositivo com listas longas: abrir a ficha com
// 2000 interfaces e 2000 rotas, e uma tecla no filtro das rotas, cada um
// medido em par com o piso: encher um QStandardItemModel puro com as mesmas
// linhas e colunas. O resumo no fim dá as razões (alvo: até 3x).
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BENCH=ON -DTAVRIN_TESTES=OFF
//   cmake --build build-bench --target bench_ficha && build-bench/bench/bench_ficha
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ficha/abainterfaces.h"
#include "ficha/fichadispositivo.h"
#include "ficha/listainventario.h"
#include "ficha/pintorinventario.h"
#include "nucleo/clienteapi.h"

using namespace zarn;

namespace {

constexpr int LINHAS = 2000;
constexpr int COLUNAS_INTERFACES = 5;
constexpr int COLUNAS_ROTAS = 6;

QJsonArray g_interfaces;
QJsonArray g_rotas;
std::map<std::string, std::vector<double>> g_razoes;

void gerar()
{
    static const char* const categorias[] = {"ETHERNET", "VLAN", "PPPOE", "VPN", "WIRELESS", "VIRTUAL"};
    for (int i = 0; i < LINHAS; ++i) {
        g_interfaces.append(QJsonObject{
            {"nome", QStringLiteral("if%1").arg(i)},
            {"descricao", i % 3 ? QStringLiteral("cliente %1").arg(i) : QString()},
            {"categoria", QLatin1String(categorias[i % 6])},
            {"velocidade", 1e9},
            {"entrada", double(i * 1000)},
            {"saida", i % 4 ? QJsonValue(double(i * 300)) : QJsonValue()},
        });
        g_rotas.append(QJsonObject{
            {"destino", QStringLiteral("10.%1.%2.0/24").arg(i / 256).arg(i % 256)},
            {"gateway", QStringLiteral("192.168.0.%1").arg(1 + i % 250)},
            {"interface", QStringLiteral("vlan%1").arg(100 + i % 40)},
            {"distancia", i % 7},
            {"origem", i % 2 ? "bgp" : "estática"},
            {"ativa", i % 9 != 0},
        });
    }
}

// O piso: um modelo puro com as mesmas linhas, texto já pronto.
__attribute__((noipa)) void encherModelo(QStandardItemModel& m, const QJsonArray& linhas, int colunas)
{
    m.setRowCount(int(linhas.size()));
    m.setColumnCount(colunas);
    int r = 0;
    for (const QJsonValue& v : linhas) {
        const QJsonObject o = v.toObject();
        int c = 0;
        for (auto it = o.begin(); it != o.end() && c < colunas; ++it, ++c)
            m.setItem(r, c, new QStandardItem(it.value().toVariant().toString()));
        ++r;
    }
}

double pisoUmaVez()
{
    const auto t0 = std::chrono::steady_clock::now();
    QStandardItemModel interfaces, rotas;
    encherModelo(interfaces, g_interfaces, COLUNAS_INTERFACES);
    encherModelo(rotas, g_rotas, COLUNAS_ROTAS);
    benchmark::DoNotOptimize(rotas.rowCount());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double pisoRotasUmaVez()
{
    const auto t0 = std::chrono::steady_clock::now();
    QStandardItemModel rotas;
    encherModelo(rotas, g_rotas, COLUNAS_ROTAS);
    benchmark::DoNotOptimize(rotas.rowCount());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A ficha aberta, com as duas listas pintadas e a janela mostrada e posta em
// ordem (o cálculo das larguras das colunas entra na conta).
struct FichaAberta {
    ClienteApi api; // sem servidor: os pedidos da abertura falham na hora
    std::unique_ptr<FichaDispositivo> ficha;
    AbaInterfaces* interfaces = nullptr;
    ListaInventario rotas;

    void abrir()
    {
        No no;
        no.codigo = 1;
        no.nome = QStringLiteral("rt-borda");
        ficha = std::make_unique<FichaDispositivo>(&api, no, Tema::claro());
        ficha->setAttribute(Qt::WA_DeleteOnClose, false);
        interfaces = new AbaInterfaces(ficha.get());
        rotas.pagina = new QWidget(ficha.get());
        ListaInventario::montar(rotas, ficha.get(), QStringLiteral("rotas"),
                                {"Destino", "Gateway", "Interface", "Distância", "Origem", "Estado"}, QString());
        interfaces->pintar(g_interfaces);
        PintorInventario::pintarRotas(rotas, g_rotas, Tema::claro());
        ficha->show();
        interfaces->show();
        rotas.pagina->show();
        QApplication::processEvents();
    }
};

double abrirUmaVez()
{
    const auto t0 = std::chrono::steady_clock::now();
    {
        FichaAberta f;
        f.abrir();
        benchmark::DoNotOptimize(f.rotas.tabela->rowCount());
        // A destruição faz parte: fechar a ficha também não pode travar.
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_AbrirFicha(benchmark::State& s)
{
    for (auto _ : s)
        abrirUmaVez();
}
BENCHMARK(BM_AbrirFicha)->Unit(benchmark::kMillisecond);

void BM_PisoModelo(benchmark::State& s)
{
    for (auto _ : s)
        pisoUmaVez();
}
BENCHMARK(BM_PisoModelo)->Unit(benchmark::kMillisecond);

// Medidos lado a lado: a carga da máquina pesa igual nos dois.
void BM_ParAbrir(benchmark::State& s)
{
    for (auto _ : s) {
        pisoUmaVez();
        const double piso = pisoUmaVez();
        abrirUmaVez();
        const double medida = abrirUmaVez();
        g_razoes["abrir / piso"].push_back(medida / piso);
        s.SetIterationTime(medida);
    }
}
BENCHMARK(BM_ParAbrir)->UseManualTime()->Unit(benchmark::kMillisecond);

// Uma tecla no filtro das 2000 rotas, com a tabela à vista.
void BM_ParTecla(benchmark::State& s)
{
    FichaAberta f;
    f.abrir();
    QLineEdit* filtro = f.rotas.filtro;
    const QStringList textos{QStringLiteral("vlan1"), QStringLiteral("vlan12"), QStringLiteral("vlan1"),
                             QString()};
    int i = 0;
    for (auto _ : s) {
        const double piso = pisoRotasUmaVez();
        const auto t0 = std::chrono::steady_clock::now();
        filtro->setText(textos.at(i++ % textos.size()));
        QApplication::processEvents();
        const double medida = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        g_razoes["tecla / piso das rotas"].push_back(medida / piso);
        s.SetIterationTime(medida);
    }
}
BENCHMARK(BM_ParTecla)->UseManualTime()->Unit(benchmark::kMillisecond);

void razao(const char* texto, const char* nome, double alvo)
{
    const auto it = g_razoes.find(nome);
    if (it == g_razoes.end() || it->second.empty())
        return;
    std::vector<double> r = it->second;
    std::nth_element(r.begin(), r.begin() + r.size() / 2, r.end());
    const double m = r[r.size() / 2];
    std::printf("  %-40s %7.2fx  (alvo <= %.0fx: %s; mediana de %zu pares)\n", texto, m, alvo,
                m <= alvo ? "ok" : "ACIMA", r.size());
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gerar();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nRazões (2000 interfaces e 2000 rotas; medianas dos pares):\n");
    razao("abrir a ficha / encher o modelo", "abrir / piso", 3);
    razao("tecla no filtro / encher o modelo", "tecla / piso das rotas", 3);
    benchmark::Shutdown();
    return 0;
}
