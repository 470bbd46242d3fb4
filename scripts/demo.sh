#!/usr/bin/env bash
# Instala o que falta, compila o programa (release) e o servidor de
# demonstração, sobe o servidor em 127.0.0.1:8090 e abre o cliente nele.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
cd "$raiz"

bash scripts/dependencias.sh base

build="${TAVRIN_BUILD_DEMO:-build-demo}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_TESTES=ON -DTAVRIN_SANITIZAR=OFF
cmake --build "$build" -j"$(nproc)" --target tavrin tavrin-servidor-demo

"$build/tests/servidor/tavrin-servidor-demo" --porta 8090 &
servidor=$!
trap 'kill "$servidor" 2>/dev/null || true' EXIT

# Na primeira vez, o diálogo de entrada já vem apontando para o servidor local.
conf="${XDG_CONFIG_HOME:-$HOME/.config}/Velmora/Cliente.conf"
if ! grep -qs '^servidor=' "$conf"; then
    mkdir -p "$(dirname "$conf")"
    grep -qs '^\[General\]' "$conf" || printf '[General]\n' >> "$conf"
    sed -i 's|^\[General\]$|[General]\nservidor=http://127.0.0.1:8090|' "$conf"
fi

echo "Entre com o usuário \"demo\" e a senha \"demo\"."
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Sem tela: abrindo num Xvfb (instale xvfb para isso)."
    xvfb-run -a "$build/src/tavrin" "$@"
else
    "$build/src/tavrin" "$@"
fi
