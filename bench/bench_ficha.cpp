// Benchmarks da ficha do dispositivo com listas longas: abrir a ficha com
// 2000 interfaces e 2000 rotas, e uma tecla no filtro das rotas, cada um
// medido em par com o piso: encher um QStandardItemModel puro com as mesmas
// linhas e colunas, tiradas do mesmo JSON. O resumo no fim dá as razões
// (alvo: abrir até 3x, tecla até 1x).
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BENCH=ON -DTAVRIN_TESTES=OFF
//   cmake --build build-bench --target bench_ficha && build-bench/bench/bench_ficha
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>

#include <cstdio>
#include <memory>

#include "apoiobench.h"
#include "ficha/abainterfaces.h"
#include "ficha/fichadispositivo.h"
#include "ficha/listainventario.h"
#include "ficha/pintorinventario.h"
#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"

using namespace zarn;

namespace {

constexpr int LINHAS = 2000;

// As colunas que a ficha mostra, na ordem dela; o piso põe as mesmas.
const char* const CHAVES_INTERFACES[] = {"nome", "descricao", "velocidade", "entrada", "saida"};
const char* const CHAVES_ROTAS[] = {"destino", "gateway", "interface", "distancia", "origem", "ativa"};

QJsonArray g_interfaces;
QJsonArray g_rotas;
zarn::bench::Pares g_pares;
// O cliente da janela principal já existe quando o operador abre uma ficha.
// Sem servidor: os pedidos da abertura falham na hora.
ClienteApi* g_api = nullptr;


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

// O piso: um modelo puro, cada célula com o texto cru do mesmo campo.
template <size_t N>
__attribute__((noipa)) void encherModelo(QStandardItemModel& m, const QJsonArray& linhas,
                                         const char* const (&chaves)[N])
{
    m.setRowCount(int(linhas.size()));
    m.setColumnCount(int(N));
    int r = 0;
    for (const QJsonValue& v : linhas) {
        const QJsonObject o = v.toObject();
        for (size_t c = 0; c < N; ++c)
            m.setItem(r, int(c), new QStandardItem(o.value(QLatin1String(chaves[c])).toVariant().toString()));
        ++r;
    }
}

void piso()
{
    QStandardItemModel interfaces, rotas;
    encherModelo(interfaces, g_interfaces, CHAVES_INTERFACES);
    encherModelo(rotas, g_rotas, CHAVES_ROTAS);
    benchmark::DoNotOptimize(rotas.rowCount());
}

void pisoRotas()
{
    QStandardItemModel rotas;
    encherModelo(rotas, g_rotas, CHAVES_ROTAS);
    benchmark::DoNotOptimize(rotas.rowCount());
}

// A ficha como o operador a vê: as interfaces e as rotas chegam, a janela
// aparece na aba Interfaces e ele passa para a aba Rotas. Os pintores são os
// mesmos que a ficha chama com as respostas, sobre as abas dela.
struct FichaAberta {
    std::unique_ptr<FichaDispositivo> ficha;
    ListaInventario rotas;

    void abrir()
    {
        No no;
        no.codigo = 1;
        no.nome = QStringLiteral("rt-borda");
        ficha = std::make_unique<FichaDispositivo>(g_api, no, Tema::claro());
        ficha->setAttribute(Qt::WA_DeleteOnClose, false);
        QTabWidget* abas = ficha->findChild<QTabWidget*>(QStringLiteral("abasFicha"));

        ficha->findChild<AbaInterfaces*>()->pintar(g_interfaces);
        // A lista das rotas da ficha, achada pelos widgets da página dela.
        QWidget* pagina = abas->widget(ficha->indiceDaAba(FichaDispositivo::Aba::Rotas));
        rotas.chave = QStringLiteral("rotas");
        rotas.pagina = pagina;
        rotas.tabela = pagina->findChild<QTableWidget*>();
        rotas.filtro = pagina->findChild<QLineEdit*>(QStringLiteral("filtroInventario"));
        rotas.barra = rotas.filtro->parentWidget();
        rotas.contagem = pagina->findChild<QLabel*>(QStringLiteral("contagemInventario"));
        rotas.vazio = pagina->findChild<QLabel*>(QStringLiteral("vazioInventario"));
        rotas.rodape = pagina->findChild<QLabel*>(QStringLiteral("rodapeInventario"));
        rotas.aviso = rotas.tabela->findChild<AvisoDeCarga*>();
        PintorInventario::pintarRotas(rotas, g_rotas, Tema::claro());

        ficha->mostrarAba(FichaDispositivo::Aba::Interfaces);
        ficha->show();
        QApplication::processEvents();
        ficha->mostrarAba(FichaDispositivo::Aba::Rotas);
        QApplication::processEvents();
    }
};

void abrir()
{
    FichaAberta f;
    f.abrir();
    benchmark::DoNotOptimize(f.rotas.tabela->rowCount());
    // A destruição faz parte: fechar a ficha também não pode travar.
}

void BM_AbrirFicha(benchmark::State& s)
{
    for (auto _ : s)
        abrir();
}
BENCHMARK(BM_AbrirFicha)->Unit(benchmark::kMillisecond);

void BM_PisoModelo(benchmark::State& s)
{
    for (auto _ : s)
        piso();
}
BENCHMARK(BM_PisoModelo)->Unit(benchmark::kMillisecond);

// Medidos lado a lado: a carga da máquina pesa igual nos dois.
void BM_ParAbrir(benchmark::State& s)
{
    g_pares.medir(s, "abrir", piso, abrir);
}
BENCHMARK(BM_ParAbrir)->UseManualTime()->Unit(benchmark::kMillisecond);

// Uma tecla no filtro das 2000 rotas, com a aba delas à vista: cada chamada
// digita o texto seguinte (uma letra a mais, uma a menos, o filtro limpo).
void BM_ParTecla(benchmark::State& s)
{
    FichaAberta f;
    f.abrir();
    QLineEdit* filtro = f.rotas.filtro;
    const QStringList textos{QStringLiteral("vlan1"), QStringLiteral("vlan12"), QStringLiteral("vlan1"), QString()};
    int i = 0;
    g_pares.medir(s, "tecla", pisoRotas, [&] {
        filtro->setText(textos.at(i++ % textos.size()));
        QApplication::processEvents();
    });
}
BENCHMARK(BM_ParTecla)->UseManualTime()->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gerar();
    g_api = new ClienteApi;
    zarn::bench::iniciar(argc, argv);
    zarn::bench::Relator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    std::printf("\nRazões (%d interfaces e %d rotas; medianas dos pares):\n", LINHAS, LINHAS);
    g_pares.imprimir("abrir a ficha / encher o modelo", "abrir", 3);
    g_pares.imprimir("tecla no filtro / encher o das rotas", "tecla", 1);
    if (relator.tempo("BM_AbrirFicha") > 0 && relator.tempo("BM_PisoModelo") > 0)
        std::printf("  (medidas soltas: abrir %.1f ms, piso %.1f ms)\n", relator.tempo("BM_AbrirFicha"),
                    relator.tempo("BM_PisoModelo"));
    benchmark::Shutdown();
    delete g_api;
    return 0;
}
