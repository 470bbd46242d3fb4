#!/usr/bin/env bash
# Corrida longa (fora da CI): o tavrin com a sonda contra o servidor de
# demonstração no modo de falhas, passando em volta pelo mapa, pela ficha de
# um dispositivo, pelo painel, pelo servidor, pelos cadastros (com um
# formulário aberto e salvo) e pelas páginas de configurações, e-mails e
# WhatsApp. Imprime a memória do tavrin a cada minuto e, no fim, as figuras
# do servidor (requisições por rota, falhas por tipo, máximo em voo).
#
# Uso: tests/resiliencia/soak.sh [minutos (30)] [pasta do build (build-testes)]
# Variáveis: TAVRIN_SOAK_PORTA (8110), TAVRIN_SOAK_TAXA (0.2), TAVRIN_SOAK_SEMENTE (7),
# TAVRIN_SOAK_PREFIXO (vazio; comando posto antes do tavrin, ex.: "heaptrack -o /tmp/h"):
# com ele a memória impressa é a do processo do tavrin, não a do prefixo.
# O build precisa da sonda (-DTAVRIN_SONDA=ON) e do servidor de demonstração.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
minutos="${1:-30}"
build="${2:-$raiz/build-testes}"
porta="${TAVRIN_SOAK_PORTA:-8110}"
taxa="${TAVRIN_SOAK_TAXA:-0.2}"
semente="${TAVRIN_SOAK_SEMENTE:-7}"
tavrin="$build/src/tavrin"
demo="$build/tests/servidor/tavrin-servidor-demo"
[ -x "$tavrin" ] && [ -x "$demo" ] || { echo "faltam $tavrin ou $demo" >&2; exit 2; }

casa="$(mktemp -d)"
servidor=""
cliente=""
encerrar() {
    [ -n "$cliente" ] && kill "$cliente" 2>/dev/null || true
    [ -n "$servidor" ] && kill "$servidor" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap encerrar EXIT

"$demo" --porta "$porta" --falhas "$taxa" --falhas-recusas "$taxa" --semente "$semente" --falhas-inicio 10 --falhas-401 0 \
    > "$casa/servidor.txt" 2>&1 &
servidor=$!
for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$porta/_figuras" && break
    sleep 0.2
done

mkdir -p "$casa/config/Velmora"
printf '[General]\nservidor=http://127.0.0.1:%s\nlembrar=false\n' "$porta" > "$casa/config/Velmora/Cliente.conf"

# Uma volta de 60 s pelas telas, repetida até o fim; o mapa mexe no meio.
volta() {
    local t=$1
    cat <<ROTEIRO
$((t + 0)) aba Mapa
$((t + 1000)) rede 1
$((t + 2000)) enquadrar
$((t + 3000)) ficha $((t / 60000))
$((t + 4000)) ficha-aba 0
$((t + 5000)) ficha-aba 1
$((t + 6000)) ficha-aba 2
$((t + 7000)) ficha-aba 3
$((t + 8000)) ficha-aba 4
$((t + 9000)) ficha-aba 5
$((t + 10000)) ficha-aba 6
$((t + 11000)) ficha-aba 7
$((t + 12000)) ficha-aba 8
$((t + 13000)) ficha-fechar
$((t + 14000)) aba Dashboard
$((t + 17000)) aba Servidor
$((t + 20000)) aba Hierarquia
$((t + 21000)) botao Novo
$((t + 24000)) aba Cidades
$((t + 25000)) linha 0
$((t + 26000)) botao Editar
$((t + 29000)) aba Dispositivos
$((t + 30000)) linha 1
$((t + 31000)) botao Editar
$((t + 34000)) aba Objetos
$((t + 35000)) botao Novo
$((t + 38000)) aba Redes
$((t + 39000)) linha 0
$((t + 40000)) botao Editar
$((t + 43000)) aba Configurações
$((t + 44000)) subaba 0
$((t + 46000)) subaba 1
$((t + 48000)) subaba 2
$((t + 50000)) subaba 3
$((t + 52000)) subaba 4
$((t + 54000)) subaba 5
$((t + 56000)) subaba 6
$((t + 58000)) subaba 7
$((t + 59000)) subaba 8
ROTEIRO
}
{
    for ((m = 0; m < minutos; m++)); do volta $((m * 60000)); done
    echo "$((minutos * 60000 + 2000)) fechar"
} > "$casa/roteiro.txt"

amb=(HOME="$casa" XDG_CONFIG_HOME="$casa/config" QT_QPA_PLATFORM=offscreen
     TAVRIN_SONDA_DIARIO="$casa/diario.txt" TAVRIN_SONDA_ROTEIRO="$casa/roteiro.txt"
     TAVRIN_SONDA_ENTRAR="demo:demo"
     ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}:quarantine_size_mb=32")
read -r -a prefixo <<< "${TAVRIN_SOAK_PREFIXO:-}"
env "${amb[@]}" "${prefixo[@]}" "$tavrin" > "$casa/saida.txt" 2> "$casa/erros.txt" &
cliente=$!

# O processo do tavrin: o próprio cliente ou, com prefixo, um descendente dele.
processoTavrin() {
    local fila=("$cliente") p
    while [ ${#fila[@]} -gt 0 ]; do
        p=${fila[0]}; fila=("${fila[@]:1}")
        [ "$(readlink "/proc/$p/exe" 2>/dev/null)" = "$(readlink -f "$tavrin")" ] && { echo "$p"; return; }
        fila+=($(cat /proc/"$p"/task/*/children 2>/dev/null))
    done
    echo "$cliente"
}

figura() { curl -s "http://127.0.0.1:$porta/_figuras" | python3 -c "import json,sys; f=json.load(sys.stdin); print(f['requisicoes'], f['falhas_total'], f['em_voo_max'])" 2>/dev/null || echo "? ? ?"; }
rss() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$(processoTavrin)/status" 2>/dev/null || echo "?"; }

echo "casa: $casa"
printf 'minuto\tmemória (MB)\trequisições\tfalhas\tmáx. em voo\n'
for ((m = 1; m <= minutos; m++)); do
    sleep 60
    kill -0 "$cliente" 2>/dev/null || { echo "o tavrin saiu antes do fim (minuto $m)"; break; }
    read -r req fal voo <<< "$(figura)"
    printf '%d\t%s\t%s\t%s\t%s\n' "$m" "$(rss)" "$req" "$fal" "$voo"
done
for _ in $(seq 60); do kill -0 "$cliente" 2>/dev/null || break; sleep 1; done
if kill -0 "$cliente" 2>/dev/null; then echo "o tavrin não fechou: encerrando"; kill "$cliente"; fi
codigo=0; wait "$cliente" || codigo=$?
cliente=""
echo "saída do tavrin: $codigo"
grep -E "ERROR: (Address|Leak)Sanitizer|runtime error" "$casa/erros.txt" | head -5 || true

kill -INT "$servidor" 2>/dev/null || true
wait "$servidor" 2>/dev/null || true
servidor=""
cat "$casa/servidor.txt"
echo "diário: $(cut -f2 "$casa/diario.txt" | sort | uniq -c | tr '\n' ' ')"
echo "ações sem alvo: $(grep -c $'\tacao\t.*(' "$casa/diario.txt" || true)"
