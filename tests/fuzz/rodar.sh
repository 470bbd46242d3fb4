#!/usr/bin/env bash
# Compila o alvo de fuzzing dos leitores com clang e o roda por tempo limitado,
# sobre uma cópia do corpus (o repositório não é escrito).
# Uso: tests/fuzz/rodar.sh [pasta de build]   (padrão: build-fuzz na raiz)
# Sai com erro em qualquer queda, relatório de sanitizer ou travamento.
set -euo pipefail

raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-build-fuzz}
case "$build" in
    /*) ;;
    *) build="$raiz/$build" ;;
esac

cmake -S "$raiz" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTAVRIN_FUZZ=ON -DTAVRIN_TESTES=OFF -DTAVRIN_BENCH=OFF >/dev/null

if ! cmake --build "$build" --target help | grep -q '^fuzz_leitores:'; then
    echo "rodar.sh: o alvo fuzz_leitores não existe; falta add_subdirectory(tests/fuzz) no CMakeLists.txt da raiz" >&2
    exit 2
fi
cmake --build "$build" --target fuzz_leitores

trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT
mkdir -p "$trabalho/corpus" "$trabalho/achados"
cp -R "$raiz/tests/fuzz/corpus/." "$trabalho/corpus/"

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$raiz/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# O timeout externo pega um travamento que escape do -timeout do libFuzzer.
status=0
timeout --kill-after=30 300 "$build/tests/fuzz/fuzz_leitores" \
    -max_total_time=60 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -dict="$raiz/tests/fuzz/leitores.dict" \
    -artifact_prefix="$trabalho/achados/" \
    "$trabalho/corpus" || status=$?

if [ "$status" -ne 0 ]; then
    echo "rodar.sh: fuzz_leitores falhou (código $status)" >&2
    for f in "$trabalho/achados"/*; do
        [ -e "$f" ] || continue
        echo "--- $(basename "$f"):" >&2
        head -c 512 "$f" | od -c | head -20 >&2
    done
    exit 1
fi
echo "rodar.sh: fuzz_leitores sem falhas"
