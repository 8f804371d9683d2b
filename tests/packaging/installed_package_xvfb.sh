#!/usr/bin/env bash
# The Debian package as a pharmacy's IT installs it: built once, unpacked
# into a throw-away root, and its programs run from there with HOME in a
# temporary folder. The installed vesk-batch makes its databases, prices an
# order in the person's data folder, and the installed program starts, as
# the menu entry starts it, to the first-start dialog and then to the logon
# window. Nothing is written next to the installed program.
#   installed_package_xvfb.sh BUILD_DIR     (runs itself under xvfb-run)
set -euo pipefail
build="$(cd "$1" && pwd)"
if [ -z "${VESK_XVFB_INNER:-}" ]; then
  for tool in cpack dpkg-deb dpkg-shlibdeps file xvfb-run xdotool sqlite3; do
    command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
  done
  export VESK_XVFB_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build"
fi

unset QT_QPA_PLATFORM VESK_HOME XDG_DATA_HOME LD_LIBRARY_PATH
work="$(mktemp -d)"
pid=""
cleanup() { if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FALHOU: $*" >&2; exit 1; }

# 1. The package, built from this build folder into a folder of its own.
(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$work"/out/vesk_*_*.deb)"
root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/vesk usr/bin/vesk-batch usr/lib/vesk/libleiautex.so etc/vesk/vesk.conf \
         usr/share/applications/vesk.desktop usr/share/icons/hicolor/scalable/apps/vesk.svg \
         usr/share/man/man1/vesk.1.gz usr/share/man/man1/vesk-batch.1.gz usr/share/doc/vesk/copyright; do
  [ -f "$root/$f" ] || fail "falta no pacote: /$f"
done
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "dependências não calculadas: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb --info "$deb" conffiles | grep -qx '/etc/vesk/vesk.conf' || fail "vesk.conf não é arquivo de configuração"
grep -qx 'Exec=vesk' "$root/usr/share/applications/vesk.desktop" || fail "entrada de menu"
grep -qx 'Categories=Office;' "$root/usr/share/applications/vesk.desktop" || fail "categoria do menu"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/vesk.desktop" || fail "entrada de menu inválida"
fi
# Found from the program's own folder, not through a search path.
if readelf -d "$root/usr/bin/vesk" | grep -Eq 'RPATH|RUNPATH'; then fail "RPATH no programa"; fi

# What the tests write must land under HOME only.
touch "$work/marker"
sleep 1
export HOME="$work/home"
mkdir -p "$HOME"
data="$HOME/.local/share/Vesk"
bin="$root/usr/bin"

# 2. vesk-batch: an explicit path, then the data folder found as the
# program finds it, which it names.
"$bin/vesk-batch" --help | grep -q 'create-db' || fail "vesk-batch --help"
"$bin/vesk-batch" create-db "$work/vazia.db" || fail "create-db"
[ -f "$work/vazia.db" ] || fail "create-db não criou o banco"
"$bin/vesk-batch" demo-data --profile small --seed 1 >"$work/demo.out" 2>"$work/demo.err" || { cat "$work/demo.err"; fail "demo-data"; }
grep -q "pasta de dados: $data (pasta pessoal de dados)" "$work/demo.err" || { cat "$work/demo.err"; fail "demo-data não disse a pasta"; }
[ -f "$data/VeskData.db" ] || fail "demo-data não criou $data/VeskData.db"
store="$(sqlite3 "$data/VeskData.db" "SELECT CLI_CODEXT FROM TPD_CLIENT WHERE CLI_IDENTI > 0 ORDER BY CLI_IDENTI LIMIT 1")"
product="$(sqlite3 "$data/VeskData.db" "SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_SITREG <> 'D' ORDER BY PRO_IDENTI LIMIT 1")"
"$bin/vesk-batch" price --store "$store" "$product:2" >"$work/price.json" 2>"$work/price.err" \
  || { cat "$work/price.err"; fail "price"; }
grep -q "\"$product\"" "$work/price.json" || fail "price não mostrou o produto $product"
grep -q "pasta de dados: $data" "$work/price.err" || fail "price não disse a pasta"

source "$(dirname "${BASH_SOURCE[0]}")/../xvfb_windows.sh"

# 3. A person without a database: the first-start dialog; leaving it ends
# the program normally and makes no database.
HOME="$work/nova" "$bin/vesk" >"$work/vesk-nova.out" 2>&1 &
pid=$!
first="$(window 'Primeira inicialização')"
xdotool windowfocus --sync "$first"
xdotool key Escape
ended || fail "o programa não terminou"
[ "$rc" = 0 ] || fail "sair da primeira inicialização terminou com $rc"
[ ! -e "$work/nova/.local/share/Vesk/VeskData.db" ] || fail "banco criado sem escolha"

# 4. The installed program, started as a desktop's menu starts it (the
# entry's command, found on the search path, from the person's home
# folder), reaches the logon window over the data folder's database.
command_line="$(sed -n 's/^Exec=//p' "$root/usr/share/applications/vesk.desktop")"
(cd "$HOME" && PATH="$bin:$PATH" exec $command_line) >"$work/vesk.out" 2>&1 &
pid=$!
logon="$(window 'Validação de Acesso')" || { cat "$work/vesk.out"; fail "sem janela de logon"; }
xdotool windowfocus --sync "$logon"
xdotool key Escape
ended || fail "o programa não terminou"
[ "$rc" = 0 ] || fail "logon cancelado terminou com $rc"

# 5. Nothing beside the installed program: the root is as unpacked.
changed="$(find "$root" -newer "$work/marker" | head -5)"
[ -z "$changed" ] || fail "gravado junto ao programa instalado: $changed"
echo "pacote $(basename "$deb"): instalado em raiz temporária, vesk-batch e vesk usaram $data"
