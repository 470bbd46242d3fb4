#!/usr/bin/env bash
# Instala o que falta, compila com AddressSanitizer/UBSan e roda todos os testes.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
cd "$raiz"

bash scripts/dependencias.sh base testes

build="${TAVRIN_BUILD_TESTES:-build-testes}"
nucleos="$(nproc)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZAR=ON -DTAVRIN_TESTES=ON -DTAVRIN_SONDA=ON -DTAVRIN_BENCH=ON
cmake --build "$build" -j"$nucleos"

# O cofre de senhas dos testes: uma sessão D-Bus própria com um gnome-keyring
# destravado, para o QtKeychain falar com um cofre de verdade. Os chaveiros
# ficam num diretório temporário: o cofre de quem roda não é tocado.
chaveiros="$(mktemp -d)"
trap 'rm -rf "$chaveiros"' EXIT
TAVRIN_CHAVEIROS="$chaveiros" TAVRIN_BUILD="$build" TAVRIN_NUCLEOS="$nucleos" \
dbus-run-session -- bash -c '
    set -euo pipefail
    cofre="$(printf "tavrin-testes\n" | XDG_DATA_HOME="$TAVRIN_CHAVEIROS" gnome-keyring-daemon --unlock --components=secrets)"
    eval "$cofre"
    export GNOME_KEYRING_CONTROL
    # O cofre só toma o nome no barramento um instante depois; um teste que
    # chegasse antes faria o D-Bus subir outro cofre, trancado.
    for _ in $(seq 50); do
        dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q "boolean true" && break
        sleep 0.1
    done
    # Os testes que precisam do cofre usam este em vez de abrir o seu.
    export TAVRIN_COFRE_PRIVADO=1
    ctest --test-dir "$TAVRIN_BUILD" -j"$TAVRIN_NUCLEOS" --output-on-failure --timeout 600
'

if [ -x tests/fuzz/rodar.sh ]; then
    bash tests/fuzz/rodar.sh build-fuzz
fi
