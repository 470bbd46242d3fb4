#!/usr/bin/env bash
# Instala o que falta numa máquina Debian 12 (como root). Recebe a lista de
# conjuntos: "base" (compilar e rodar), "testes" (testes, fuzzing, benchmarks).
set -euo pipefail

base=(cmake ninja-build g++ pkg-config libgl-dev
      qt6-base-dev qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev
      qt6-translations-l10n qtkeychain-qt6-dev fonts-dejavu-core fonts-noto-color-emoji)
testes=(xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools
        clang-14 libclang-rt-14-dev libbenchmark-dev)

pedidos=()
for conjunto in "$@"; do
    case "$conjunto" in
        base) pedidos+=("${base[@]}") ;;
        testes) pedidos+=("${testes[@]}") ;;
        *) echo "conjunto desconhecido: $conjunto" >&2; exit 2 ;;
    esac
done

faltam=()
for p in "${pedidos[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        faltam+=("$p")
    fi
done

if [ ${#faltam[@]} -gt 0 ]; then
    echo "instalando: ${faltam[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${faltam[@]}"
fi
