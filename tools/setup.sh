#!/usr/bin/env bash
# Sets up Vesk on a Debian 12 machine, as root (or with sudo available).
#   tools/setup.sh run    install, build, create the demo database when missing, start the program
#   tools/setup.sh test   install, build, run every test through CTest
#   tools/setup.sh build  install and build only
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VESK_BUILD_DIR:-$here/build}"

# ccache keys paths relative to the repository, so a fresh clone (CI's) or a
# second work tree reuses what another checkout compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  libcurl4-openssl-dev libzip-dev libxlsxwriter-dev zlib1g-dev
  libgtest-dev googletest
  python3 python3-pyftpdlib sqlite3 xvfb xauth fonts-dejavu-core xdg-utils
  poppler-utils
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Instalando: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_all() {
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)"
}

demo_database() {
  local db="$build/bin/VeskData.db"
  if [ ! -f "$db" ]; then
    "$build/bin/vesk-batch" demo-data "$db" --profile small --seed 1
    echo "Base de demonstração criada: $db"
  fi
}

run_program() {
  cd "$build/bin"
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Sem tela gráfica (DISPLAY): o programa roda num servidor X virtual."
    exec xvfb-run -a ./vesk RUN
  fi
  exec ./vesk RUN
}

# The layout library is loaded, called and unloaded by the program many
# times in one process: its host tests also run under AddressSanitizer,
# leak checking on, in a build of their own.
asan_library_check() {
  local asan="${VESK_ASAN_BUILD_DIR:-$here/build-asan}"
  cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fsanitize=address -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address >/dev/null
  cmake --build "$asan" -j "$(nproc)" --target leiautex leiautex_host_tests
  (cd "$asan" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 \
    ctest --output-on-failure --timeout 600 -R '^(HostTest|LibraryExports)\.')
}

run_tests() {
  asan_library_check
  cd "$build"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 600
}

case "${1:-}" in
  run)   install_packages; build_all; demo_database; run_program ;;
  test)  install_packages; build_all; run_tests ;;
  build) install_packages; build_all ;;
  *) echo "uso: $0 run|test|build" >&2; exit 2 ;;
esac
