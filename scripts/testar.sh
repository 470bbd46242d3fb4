#!/usr/bin/env bash
# Instala o que falta, compila com AddressSanitizer/UBSan e roda todos os testes.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
cd "$raiz"

bash scripts/dependencias.sh base testes

build="${TAVRIN_BUILD_TESTES:-build-testes}"
nucleos="$(nproc)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZAR=ON -DTAVRIN_TESTES=ON
cmake --build "$build" -j"$nucleos"

# O cofre de senhas dos testes: uma sessão D-Bus própria com o gnome-keyring
# destravado, para o QtKeychain falar com um cofre de verdade.
dbus-run-session -- bash -c '
    set -euo pipefail
    eval "$(printf "tavrin-testes\n" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
    export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
    ctest --test-dir "'"$build"'" -j"'"$nucleos"'" --output-on-failure --timeout 600
'

if [ -x tests/fuzz/rodar.sh ]; then
    bash tests/fuzz/rodar.sh build-fuzz
fi
