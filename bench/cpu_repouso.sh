#!/usr/bin/env bash
# CPU do cliente parado no mapa da demonstração: sobe o servidor de
# demonstração, abre a janela (1920x1080, sob xvfb) numa rede e mede o tempo
# de CPU do processo ao longo de um minuto, depois de a tela assentar.
#   bench/cpu_repouso.sh [build-dir] [porta] [rede]
# O build precisa do tavrin-captura e do tavrin-servidor-demo (Release, com
# -DTAVRIN_TESTES=ON).
set -euo pipefail
build="${1:-build-demo}"
porta="${2:-8102}"
rede="${3:-1}"
assentar=15
janela=${TAVRIN_JANELA:-60}

"$build/tests/servidor/tavrin-servidor-demo" --porta "$porta" >/dev/null 2>&1 &
servidor=$!
cliente=""
trap 'kill "$servidor" 2>/dev/null || true; [ -n "$cliente" ] && kill "$cliente" 2>/dev/null || true' EXIT
sleep 1

xvfb-run -a -s "-screen 0 1920x1080x24" "$build/tests/tavrin-captura" --servidor "http://127.0.0.1:$porta" \
    --largura 1920 --altura 1080 --rede "$rede" --espera $(( (assentar + janela + 5) * 1000 )) \
    --saida /tmp/cpu_repouso.png >/dev/null 2>&1 &
cliente=$!

# O processo do cliente é o tavrin-captura filho do xvfb-run.
pid=""
for _ in $(seq 50); do
    pid="$(pgrep -P "$cliente" -f tavrin-captura || true)"
    [ -n "$pid" ] && break
    sleep 0.2
done
[ -n "$pid" ] || { echo "cliente não subiu" >&2; exit 1; }

tiques() { awk '{print $14 + $15}' "/proc/$1/stat"; }
sleep "$assentar"
a="$(tiques "$pid")"
sleep "$janela"
b="$(tiques "$pid")"
hz="$(getconf CLK_TCK)"
awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$janela" \
    'BEGIN { printf "CPU em repouso: %.1f%% de um núcleo (%.2f s em %d s)\n", 100 * (b - a) / hz / s, (b - a) / hz, s }'
# Fecha o cliente; o xvfb-run então derruba o próprio Xvfb.
kill "$pid" 2>/dev/null || true
wait "$cliente" 2>/dev/null || true
cliente=""
