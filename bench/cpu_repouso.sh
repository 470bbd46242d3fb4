#!/usr/bin/env bash
# CPU do cliente parado no mapa da demonstração, contra o piso do Qt: sobe o
# servidor de demonstração e um Xvfb próprios (1920x1080) e, em cada par, mede
# o tempo de CPU de um widget do Qt puro que repinta 10x10 pixels a cada 16 ms
# e o do cliente aberto numa rede, cada um por um minuto depois de assentar.
# Imprime as duas figuras, a razão e a área que o cliente repintou por segundo
# (com os retângulos por quadro, quando a captura os conta).
#   bench/cpu_repouso.sh [build-dir] [porta] [rede] [display]
# TAVRIN_JANELA=segundos muda o minuto; TAVRIN_PARES=n mede n pares
# intercalados (e dá a mediana das razões); TAVRIN_PURO=caminho usa outro
# widget puro (para medir um build antigo, que não o tem).
# O build precisa do tavrin-captura e do tavrin-servidor-demo (Release, com
# -DTAVRIN_TESTES=ON) e do tavrin-widget-puro (-DTAVRIN_BENCH=ON).
set -euo pipefail
build="${1:-build-demo}"
porta="${2:-8102}"
rede="${3:-1}"
display="${4:-$porta}"
assentar=15
assentarPuro=5
janela=${TAVRIN_JANELA:-60}
pares=${TAVRIN_PARES:-1}
puro="${TAVRIN_PURO:-$build/bench/tavrin-widget-puro}"
area="$(mktemp /tmp/cpu_repouso_area.XXXXXX)"

for exe in "$build/tests/servidor/tavrin-servidor-demo" "$build/tests/tavrin-captura" "$puro"; do
    [ -x "$exe" ] || { echo "falta $exe" >&2; exit 1; }
done

servidor=""
xvfb=""
medido=""
encerrar() {
    [ -n "$medido" ] && kill "$medido" 2>/dev/null || true
    [ -n "$servidor" ] && kill "$servidor" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -f "$area"
}
trap encerrar EXIT

"$build/tests/servidor/tavrin-servidor-demo" --porta "$porta" >/dev/null 2>&1 &
servidor=$!
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do
    [ -S "/tmp/.X11-unix/X$display" ] && break
    sleep 0.2
done
[ -S "/tmp/.X11-unix/X$display" ] || { echo "o Xvfb :$display não subiu" >&2; exit 1; }
export DISPLAY=":$display"
sleep 1

tiques() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz="$(getconf CLK_TCK)"
porcento() { awk -v a="$1" -v b="$2" -v hz="$hz" -v s="$janela" 'BEGIN { printf "%.2f", 100 * (b - a) / hz / s }'; }

# Mede o processo $medido por $janela segundos depois de $1 segundos; deixa em
# cpu e cpuX a CPU dele e a do Xvfb (% de um núcleo).
medir() {
    sleep "$1"
    kill -0 "$medido" 2>/dev/null || { echo "o processo medido caiu" >&2; exit 1; }
    local a ax b bx
    a="$(tiques "$medido")"; ax="$(tiques "$xvfb")"
    [ -s "$area" ] && read -r areaA quadrosA retA < "$area"
    sleep "$janela"
    b="$(tiques "$medido")"; bx="$(tiques "$xvfb")"
    [ -s "$area" ] && read -r areaB quadrosB retB < "$area"
    cpu="$(porcento "$a" "$b")"
    cpuX="$(porcento "$ax" "$bx")"
    kill "$medido" 2>/dev/null || true
    wait "$medido" 2>/dev/null || true
    medido=""
}

razoes=()
for par in $(seq "$pares"); do
    : > "$area"
    areaA=0; quadrosA=0; retA=0; areaB=0; quadrosB=0; retB=0
    "$puro" --lado 10 --largura 1920 --altura 1080 >/dev/null 2>&1 &
    medido=$!
    medir "$assentarPuro"
    cpuPuro="$cpu"; xPuro="$cpuX"

    TAVRIN_AREA_PINTADA="$area" "$build/tests/tavrin-captura" --servidor "http://127.0.0.1:$porta" \
        --largura 1920 --altura 1080 --rede "$rede" --espera $(( (assentar + janela + 5) * 1000 )) \
        --saida /tmp/cpu_repouso.png >/dev/null 2>&1 &
    medido=$!
    medir "$assentar"
    razao="$(awk -v c="$cpu" -v p="$cpuPuro" 'BEGIN { printf "%.2f", (p > 0 ? c / p : 0) }')"
    razoes+=("$razao")
    awk -v par="$par" -v c="$cpu" -v p="$cpuPuro" -v r="$razao" -v xc="$cpuX" -v xp="$xPuro" \
        -v px="$((areaB - areaA))" -v q="$((quadrosB - quadrosA))" -v rt="$((${retB:-0} - ${retA:-0}))" -v s="$janela" -v carga="$(cut -d' ' -f1-3 /proc/loadavg)" \
        'BEGIN { printf "par %d: cliente %.2f%% de um núcleo, widget puro 10x10 %.2f%%, razão %s (Xvfb %.2f%% / %.2f%%); cliente repintou %.0f pixels/s em %.1f quadros/s (%.1f retângulos por quadro); carga %s\n", par, c, p, r, xc, xp, px / s, q / s, (q > 0 ? rt / q : 0), carga }'
done

if [ "$pares" -gt 1 ]; then
    printf '%s\n' "${razoes[@]}" | sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "mediana das razões: %.2f\n", m }'
fi
