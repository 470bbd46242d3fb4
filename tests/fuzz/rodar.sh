#!/usr/bin/env bash
# Compila os alvos de fuzzing com clang e roda cada um por tempo limitado,
# sobre uma cópia do corpus (o repositório não é escrito):
#   fuzz_leitores — os leitores de resposta, sobre tests/fuzz/corpus;
#   fuzz_telas    — as telas de verdade diante de respostas estragadas, sobre
#                   as respostas do servidor de demonstração (gravadas na hora
#                   pelo próprio alvo, uma por tela e rota).
# Uso: tests/fuzz/rodar.sh [pasta de build] [segundos por alvo]
#      (padrão: build-fuzz na raiz, 60 s)
# Sai com erro em qualquer queda, relatório de sanitizer ou travamento.
set -euo pipefail

raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-build-fuzz}
segundos=${2:-60}
case "$build" in
    /*) ;;
    *) build="$raiz/$build" ;;
esac

cmake -S "$raiz" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTAVRIN_FUZZ=ON -DTAVRIN_TESTES=OFF -DTAVRIN_BENCH=OFF >/dev/null

# A lista inteira antes do grep: com pipefail, o grep -q que para no primeiro
# achado quebra o cano do cmake e o alvo pareceria não existir.
alvos=$(cmake --build "$build" --target help)
for alvo in fuzz_leitores fuzz_telas; do
    if ! grep -q "^$alvo:" <<<"$alvos"; then
        echo "rodar.sh: o alvo $alvo não existe; falta add_subdirectory(tests/fuzz) no CMakeLists.txt da raiz" >&2
        exit 2
    fi
done
cmake --build "$build" --target fuzz_leitores fuzz_telas

trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$raiz/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

# Roda um alvo sobre o corpus dado; os demais argumentos vão ao libFuzzer.
rodar() {
    local alvo=$1 corpus=$2
    shift 2
    local achados="$trabalho/achados-$alvo"
    mkdir -p "$achados"
    # O timeout externo pega um travamento que escape do -timeout do libFuzzer.
    local status=0
    timeout --kill-after=30 $((segundos + 240)) "$build/tests/fuzz/$alvo" \
        -max_total_time="$segundos" -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$achados/" "$@" "$corpus" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "rodar.sh: $alvo falhou (código $status)" >&2
        for f in "$achados"/*; do
            [ -e "$f" ] || continue
            echo "--- $(basename "$f"):" >&2
            head -c 512 "$f" | od -c | head -20 >&2
        done
        exit 1
    fi
    echo "rodar.sh: $alvo sem falhas"
}

mkdir -p "$trabalho/corpus-leitores"
cp -R "$raiz/tests/fuzz/corpus/." "$trabalho/corpus-leitores/"
rodar fuzz_leitores "$trabalho/corpus-leitores" -timeout=10 -dict="$raiz/tests/fuzz/leitores.dict"

# As sementes das telas são as respostas do demo de agora: uma rota nova já
# entra sem ninguém gravar arquivo.
TAVRIN_FUZZ_SEMENTES="$trabalho/corpus-telas" "$build/tests/fuzz/fuzz_telas"
# Uma tela leva até 8 s para assentar; 30 s por entrada só estoura num travamento.
rodar fuzz_telas "$trabalho/corpus-telas" -timeout=30 -max_len=1048576
