#pragma once
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

// Apoio comum dos benchmarks das telas: as medianas por nome para o resumo
// das razões e a inicialização com cinco repetições quando ninguém pediu outra.
namespace zarn::bench {

class Relator : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medianas;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medianas[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
    }
};

inline void iniciar(int argc, char** argv)
{
    static std::string repeticoes = "--benchmark_repetitions=5";
    std::vector<char*> args(argv, argv + argc);
    bool temRepeticoes = false;
    for (int i = 1; i < argc; ++i)
        temRepeticoes = temRepeticoes || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!temRepeticoes)
        args.push_back(repeticoes.data());
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
}

} // namespace zarn::bench
