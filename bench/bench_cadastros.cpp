// Benchmark da página de cidades: carregar uma lista de 5000 cidades (a
// primeira vez e de novo sobre a tabela cheia) e uma tecla no filtro, contra
// o piso de encher um QStandardItemModel puro com as mesmas linhas (meta:
// carga + tecla <= 3x o piso). O resumo no fim imprime as razões pelas medianas.
#include <benchmark/benchmark.h>

#include "apoiobench.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableWidget>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cadastros/paginacidades.h"
#include "cadastros/telacadastros.h"
#include "nucleo/clienteapi.h"

using namespace zarn;

namespace {

constexpr int N_CIDADES = 5000;
constexpr int COLUNAS = 6;

struct Cenario {
    ClienteApi api;
    TelaCadastros* tela = nullptr;
    PaginaCidades* pagina = nullptr;
    QJsonObject resposta;
    // As mesmas células, já em texto, para o piso.
    std::vector<QStringList> linhas;
};

Cenario* g = nullptr;

void preparar()
{
    g = new Cenario;
    static const char* const estados[][2] = {{"Paraná", "PR"}, {"Santa Catarina", "SC"}, {"São Paulo", "SP"},
                                             {"Minas Gerais", "MG"}, {"Bahia", "BA"}};
    static const char* const nomes[] = {"Curitiba", "Londrina", "Maringá", "Cascavel", "Joinville", "Blumenau",
                                        "Campinas", "Santos", "Uberlândia", "Salvador", "Feira", "Lapa"};
    QJsonArray cidades;
    for (int i = 0; i < N_CIDADES; ++i) {
        const auto& e = estados[i % 5];
        const QString nome = QStringLiteral("%1 %2").arg(QString::fromUtf8(nomes[i % 12])).arg(i);
        const QString descricao = i % 3 == 0 ? QString()
                                             : QStringLiteral("Região atendida pelo anel %1, com POP e torre de rádio "
                                                              "na saída da cidade, sentido norte.")
                                                   .arg(i % 97);
        cidades.append(QJsonObject{{"codigo", i + 1}, {"nome", nome}, {"estado", QString::fromUtf8(e[0])},
                                   {"sigla", e[1]}, {"descricao", descricao}, {"empresas", i % 7},
                                   {"redes", i % 4}, {"cadastrado", QStringLiteral("operador%1").arg(i % 9)},
                                   {"alterado", "—"}});
        const QString curta = descricao.isEmpty() ? QStringLiteral("—")
                              : descricao.size() > 60 ? descricao.left(60) + QStringLiteral("…")
                                                      : descricao;
        g->linhas.push_back({nome, QStringLiteral("%1 (%2)").arg(QString::fromUtf8(e[0]), QString::fromLatin1(e[1])),
                             curta, QString::number(i % 7), QString::number(i % 4),
                             QStringLiteral("operador%1").arg(i % 9)});
    }
    QJsonArray listaEstados;
    for (int i = 0; i < 5; ++i)
        listaEstados.append(QJsonObject{{"codigo", i + 1}, {"nome", QString::fromUtf8(estados[i][0])},
                                        {"sigla", estados[i][1]}});
    g->resposta = QJsonObject{{"ok", true}, {"cidades", cidades}, {"estados", listaEstados},
                              {"pode", QJsonObject{{"editar", true}, {"criar", true}, {"excluir", true}}}};

    // A página como o operador a vê: numa janela de 1400 x 900.
    g->tela = new TelaCadastros(&g->api);
    g->tela->definirTema(Tema::escuroPadrao());
    g->tela->resize(1400, 900);
    g->tela->show();
    g->pagina = g->tela->paginaDeCidades();
    g->pagina->setGeometry(0, 0, 1400, 900);
    g->pagina->show();
    g->pagina->preencher(g->resposta);
    QCoreApplication::processEvents();
}

// Piso: um modelo padrão, sem vista, cheio com as mesmas 5000 x 6 células.
void encherPiso()
{
    QStandardItemModel modelo(0, COLUNAS);
    modelo.setRowCount(N_CIDADES);
    for (int i = 0; i < N_CIDADES; ++i) {
        const QStringList& textos = g->linhas[static_cast<size_t>(i)];
        for (int c = 0; c < COLUNAS; ++c)
            modelo.setItem(i, c, new QStandardItem(textos.at(c)));
    }
    benchmark::DoNotOptimize(modelo.rowCount());
}

void BM_PisoModeloPadrao(benchmark::State& st)
{
    for (auto _ : st)
        encherPiso();
}

// A carga: a resposta inteira vira tabela, listas de escolha e filtro, e a vista se pinta.
void BM_CarregarCidades(benchmark::State& st)
{
    g->pagina->filtroCidades->clear();
    for (auto _ : st) {
        g->pagina->preencher(g->resposta);
        QCoreApplication::processEvents();
    }
}

// A primeira carga: a tabela vazia, toda célula nova.
void BM_PrimeiraCarga(benchmark::State& st)
{
    g->pagina->filtroCidades->clear();
    for (auto _ : st) {
        st.PauseTiming();
        g->pagina->tabelaCidades->setRowCount(0);
        QCoreApplication::processEvents();
        st.ResumeTiming();
        g->pagina->preencher(g->resposta);
        QCoreApplication::processEvents();
    }
}

// Uma tecla no filtro ("c" -> "cu"): esconde a maioria das linhas e repinta.
void BM_TeclaDoFiltro(benchmark::State& st)
{
    for (auto _ : st) {
        st.PauseTiming();
        g->pagina->filtroCidades->setText(QStringLiteral("c"));
        QCoreApplication::processEvents();
        st.ResumeTiming();
        g->pagina->filtroCidades->setText(QStringLiteral("cu"));
        QCoreApplication::processEvents();
    }
    benchmark::DoNotOptimize(g->pagina->contagemCidades->text());
}

BENCHMARK(BM_PisoModeloPadrao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CarregarCidades)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrimeiraCarga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeclaDoFiltro)->Unit(benchmark::kMillisecond);

// Os pares medida / piso (apoiobench.h): a carga e uma tecla no filtro, lado
// a lado com o piso, para a meta não depender da carga da máquina de um
// minuto para outro. A tecla alterna "c" e "cu" (esconde ou mostra a maioria
// das linhas); antes da primeira carga a tabela é esvaziada fora do tempo.
zarn::bench::Pares g_pares;

void cargaETecla()
{
    static int tecla = 0;
    g->pagina->preencher(g->resposta);
    QCoreApplication::processEvents();
    g->pagina->filtroCidades->setText((++tecla & 1) != 0 ? QStringLiteral("c") : QStringLiteral("cu"));
    QCoreApplication::processEvents();
}

void BM_ParRecargaETecla(benchmark::State& st)
{
    g->pagina->filtroCidades->clear();
    g_pares.medir(st, "recarga", encherPiso, cargaETecla);
    g->pagina->filtroCidades->clear();
}
BENCHMARK(BM_ParRecargaETecla)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ParPrimeiraCargaETecla(benchmark::State& st)
{
    g->pagina->filtroCidades->clear();
    g_pares.medir(st, "primeira", encherPiso, cargaETecla, [] {
        g->pagina->tabelaCidades->setRowCount(0);
        QCoreApplication::processEvents();
    });
    g->pagina->filtroCidades->clear();
}
BENCHMARK(BM_ParPrimeiraCargaETecla)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    const double piso = relator.tempo("BM_PisoModeloPadrao");
    const double carga = relator.tempo("BM_CarregarCidades");
    const double primeira = relator.tempo("BM_PrimeiraCarga");
    const double tecla = relator.tempo("BM_TeclaDoFiltro");
    if (piso > 0 && carga >= 0 && primeira >= 0 && tecla >= 0) {
        std::printf("\nRazões (medianas) contra o piso de %d linhas:\n", N_CIDADES);
        std::printf("  recarga / piso                  %.2fx\n", carga / piso);
        std::printf("  primeira carga / piso           %.2fx\n", primeira / piso);
        std::printf("  tecla / piso                    %.2fx\n", tecla / piso);
        std::printf("  separados: (recarga + tecla) / piso        %.2fx (meta <= 3x: %s)\n", (carga + tecla) / piso,
                    zarn::bench::Pares::veredito((carga + tecla) / piso, 3));
        std::printf("  separados: (primeira carga + tecla) / piso %.2fx (meta <= 3x: %s)\n", (primeira + tecla) / piso,
                    zarn::bench::Pares::veredito((primeira + tecla) / piso, 3));
    }
    // As metas pelos pares, medidos lado a lado.
    g_pares.imprimir("recarga e uma tecla / piso", "recarga", 3);
    g_pares.imprimir("primeira carga e uma tecla / piso", "primeira", 3);
    delete g->tela;
    delete g;
    benchmark::Shutdown();
    return 0;
}
