#!/usr/bin/env bash
# The real program's exit status after its logon, driven from outside under
# a virtual X server: a logon stopped by a database error ends with 1 once
# the error box is closed (the statement goes to the log, not the box); a
# person who cancels the logon ends it with 0.
#   logon_outcome_xvfb.sh BIN_DIR        (runs itself under xvfb-run)
set -euo pipefail
bin="$(cd "$1" && pwd)"
if [ -z "${VESK_XVFB_INNER:-}" ]; then
  command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v sqlite3 >/dev/null \
    || { echo "xvfb-run/xdotool/sqlite3 missing"; exit 77; }
  export VESK_XVFB_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$bin"
fi

unset QT_QPA_PLATFORM
work="$(mktemp -d)"
pid=""
cleanup() { if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"; }
trap cleanup EXIT
cp "$bin/vesk" "$bin/vesk.conf" "$work/"
"$bin/vesk-batch" demo-data "$work/VeskData.db" --profile small --seed 1 >/dev/null
cd "$work"

source "$(dirname "${BASH_SOURCE[0]}")/../xvfb_windows.sh"

# 1. The users table cannot be read: the logon stops on an error.
sqlite3 VeskData.db "ALTER TABLE TPD_USUARI RENAME TO TPD_USUARI_ANTIGA"
./vesk RUN >vesk.out 2>&1 &
pid=$!
box="$(window 'Erro')"
xdotool windowfocus --sync "$box"
xdotool key Return
ended
if [ "$rc" != 1 ]; then echo "logon com erro terminou com $rc, esperado 1"; exit 1; fi
if ! grep -qa "FROM TPD_USUARI" LOG/*.TXT; then echo "o comando não foi para o log"; exit 1; fi

# 2. The table is back and the person cancels the logon.
sqlite3 VeskData.db "ALTER TABLE TPD_USUARI_ANTIGA RENAME TO TPD_USUARI"
./vesk RUN >vesk.out 2>&1 &
pid=$!
logon="$(window 'Validação de Acesso')"
xdotool windowfocus --sync "$logon"
xdotool key Escape
ended
if [ "$rc" != 0 ]; then echo "logon cancelado terminou com $rc, esperado 0"; exit 1; fi
echo "logon com erro: 1; logon cancelado: 0"
