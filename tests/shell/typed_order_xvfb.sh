#!/usr/bin/env bash
# A buyer on the demo data, from outside the program: logs on, opens
# "Digitar pedido" from the menu with the keyboard, picks the first store,
# types two items by code and closes the order with F12. The closed order
# in the database must hold the values the batch pricing gives.
#   typed_order_xvfb.sh BIN_DIR        (runs itself under xvfb-run)
set -euo pipefail
bin="$(cd "$1" && pwd)"
if [ -z "${VESK_XVFB_INNER:-}" ]; then
  command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "xvfb-run/xdotool missing"; exit 77; }
  export VESK_XVFB_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$bin"
fi

# The program draws on the virtual server, whatever the tests around use.
unset QT_QPA_PLATFORM
work="$(mktemp -d)"
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
cp "$bin/vesk" "$bin/vesk.conf" "$work/"
"$bin/vesk-batch" demo-data "$work/VeskData.db" --profile small --seed 1 >/dev/null
cd "$work"

source "$(dirname "${BASH_SOURCE[0]}")/../xvfb_windows.sh"
keys() { xdotool key --delay 80 "$@"; sleep 0.3; }
typed() { xdotool type --delay 60 "$1"; sleep 0.2; }

./vesk RUN >vesk.out 2>&1 &
pid=$!

logon="$(window_matching 'Validação de Acesso')"
xdotool windowfocus --sync "$logon"
typed COMPRAS; keys Return
typed COMPRAS1; keys Return

main="$(window_matching 'Vesk Web')"
xdotool windowfocus --sync "$main"
sleep 1
# Alt reaches the menu bar: "Compras", then "Digitar pedido" (the entry
# "Meus Pré-Pedidos" between them is not for this user).
keys alt Down Down Return

lov="$(window_matching 'Selecione uma loja')"
xdotool windowfocus --sync "$lov"
keys Return   # the first store: DROGARIA DROGAMAIS ME (10056)

screen="$(window_matching 'frmCadPedido')"
xdotool windowfocus --sync "$screen"
sleep 1
# The item tab: Insert, code, Enter, quantity, Enter; twice.
keys F3
keys Insert; typed 100045; keys Return; typed 200; keys Return
keys Insert; typed 100435; keys Return; typed 150; keys Return
keys F12
# Notices of the close are read and dismissed, as a person does.
for _ in $(seq 1 20); do
  if ! xdotool search --onlyvisible --name 'frmCadPedido' >/dev/null 2>&1; then break; fi
  keys Return
  sleep 0.5
done
sleep 1
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""

order="$(sqlite3 VeskData.db "SELECT PED_PEDPAL FROM TPD_PEDIDO WHERE PED_CLI_IDENTI = 8 ORDER BY PED_PEDPAL DESC LIMIT 1")"
status="$(sqlite3 VeskData.db "SELECT PED_STATUS FROM TPD_PEDIDO WHERE PED_PEDPAL = '$order'")"
items="$(sqlite3 -separator : VeskData.db "SELECT ITP_PRO_CODEXT, CAST(ITP_QTDPED AS INTEGER), printf('%.4f', ITP_VLRLIQ) FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = '$order' ORDER BY ITP_PRO_CODEXT")"
echo "pedido $order, situação $status"
echo "$items"
[ "$status" = "2" ] || { echo "o pedido não foi fechado"; cat vesk.out; exit 1; }
[ "$(echo "$items" | cut -d: -f1,2 | tr '\n' ' ')" = "100045:200 100435:150 " ] || { echo "itens errados"; exit 1; }

expected="$("$bin/vesk-batch" price VeskData.db --store 10056 100045:200 100435:150 | python3 -c '
import json, sys
for i in sorted(json.load(sys.stdin)["itens"], key=lambda i: i["ITP_PRO_CODEXT"]):
    print("%s:%d:%.4f" % (i["ITP_PRO_CODEXT"], i["ITP_QTDPED"], i["ITP_VLRLIQ"]))')"
if [ "$items" != "$expected" ]; then
  echo "valores diferentes do cálculo do vesk-batch:"; echo "$expected"; exit 1
fi
echo "ok"
