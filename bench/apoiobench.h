#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Apoio comum dos benchmarks das telas: as medianas por nome para o resumo
// das razões e a inicialização com cinco repetições quando ninguém pediu outra.
namespace zarn::bench {

class Relator : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medianas;
    // Com uma repetição só não há mediana: fica o tempo da única medida.
    std::map<std::string, double> unicas;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medianas[r.run_name.function_name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                unicas[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
    }
    // A mediana, senão a única medida; negativo quando o benchmark não rodou.
    double tempo(const std::string& nome) const
    {
        const auto m = medianas.find(nome);
        if (m != medianas.end())
            return m->second;
        const auto u = unicas.find(nome);
        return u != unicas.end() ? u->second : -1;
    }
};

// Medida e piso em pares, um logo depois do outro: a carga da máquina muda de
// um segundo para outro e pesa igual nos dois lados do par. Cada lado roda
// duas vezes e só a segunda conta: vem depois de uma do mesmo tipo, com o
// cache como nas medidas separadas. A razão de cada par vai para a lista do
// nome; o resumo usa a mediana delas. Use com ->UseManualTime().
class Pares {
public:
    template<typename Piso, typename Medido>
    void medir(benchmark::State& st, const std::string& nome, const Piso& piso, const Medido& medido)
    {
        medir(st, nome, piso, medido, [] {});
    }
    // 'preparo' roda antes de cada vez do lado medido, fora do tempo (a tabela
    // esvaziada antes de uma primeira carga, por exemplo).
    template<typename Piso, typename Medido, typename Preparo>
    void medir(benchmark::State& st, const std::string& nome, const Piso& piso, const Medido& medido,
               const Preparo& preparo)
    {
        using Relogio = std::chrono::steady_clock;
        std::vector<double>& razoes = m_razoes[nome];
        std::vector<double>& tempos = m_tempos[nome];
        auto segunda = [](const auto& f, const auto& antes) {
            antes();
            f();
            antes();
            const auto a = Relogio::now();
            f();
            benchmark::ClobberMemory();
            return std::chrono::duration<double>(Relogio::now() - a).count();
        };
        for (auto _ : st) {
            const double tPiso = segunda(piso, [] {});
            const double tMedido = segunda(medido, preparo);
            st.SetIterationTime(tPiso + tMedido);
            razoes.push_back(tMedido / tPiso);
            tempos.push_back(tMedido * 1000);
        }
    }

    // A linha do resumo com a mediana das razões de 'nome', a meta e a
    // mediana do tempo medido; nada quando o par não rodou (filtrado). Com
    // 'alvoMs' (positivo), a meta em milissegundos também é conferida.
    void imprimir(const char* texto, const std::string& nome, double alvo, double alvoMs = -1) const
    {
        const auto it = m_razoes.find(nome);
        if (it == m_razoes.end() || it->second.empty())
            return;
        const double m = mediana(it->second);
        const double ms = mediana(m_tempos.at(nome));
        std::printf("  %-44s %7.3fx  (alvo <= %gx: %s; mediana de %zu pares)  %8.2f ms", texto, m, alvo,
                    veredito(m, alvo), it->second.size(), ms);
        if (alvoMs > 0)
            std::printf("  (alvo <= %g ms: %s)", alvoMs, veredito(ms, alvoMs));
        std::printf("\n");
    }
    // Só a meta em milissegundos (a razão sai como referência).
    void imprimirMs(const char* texto, const std::string& nome, double alvoMs) const
    {
        const auto it = m_razoes.find(nome);
        if (it == m_razoes.end() || it->second.empty())
            return;
        const double ms = mediana(m_tempos.at(nome));
        std::printf("  %-44s %7.3fx  (mediana de %zu pares)  %8.2f ms  (alvo <= %g ms: %s)\n", texto,
                    mediana(it->second), it->second.size(), ms, alvoMs, veredito(ms, alvoMs));
    }

    static const char* veredito(double valor, double alvo) { return valor <= alvo ? "ok" : "ACIMA"; }

private:
    static double mediana(std::vector<double> r)
    {
        std::nth_element(r.begin(), r.begin() + r.size() / 2, r.end());
        return r[r.size() / 2];
    }
    std::map<std::string, std::vector<double>> m_razoes;
    std::map<std::string, std::vector<double>> m_tempos;
};

// 'intercalar': as repetições de cada medida se alternam com as das outras
// e só os agregados são impressos (a carga da máquina se espalha por todas).
inline void iniciar(int argc, char** argv, bool intercalar = false)
{
    static std::string repeticoes = "--benchmark_repetitions=5";
    static std::string intercaladas = "--benchmark_enable_random_interleaving=true";
    static std::string soAgregados = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args(argv, argv + argc);
    bool temRepeticoes = false;
    for (int i = 1; i < argc; ++i)
        temRepeticoes = temRepeticoes || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!temRepeticoes) {
        args.push_back(repeticoes.data());
        if (intercalar) {
            args.push_back(intercaladas.data());
            args.push_back(soAgregados.data());
        }
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
}

} // namespace zarn::bench
