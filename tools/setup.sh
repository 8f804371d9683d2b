#!/usr/bin/env bash
# Sets up Vesk on a Debian 12 machine, as root (or with sudo available).
#   tools/setup.sh run    install, build, create the demo database when missing, start the program
#   tools/setup.sh test   install, build, run every test through CTest
#   tools/setup.sh build  install and build only
#   tools/setup.sh fuzz [S]  libFuzzer runs of S seconds per fuzz target (clang)
#   tools/setup.sh package  install, build, and make the Debian package build/vesk_<version>_amd64.deb
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VESK_BUILD_DIR:-$here/build}"

# ccache keys paths relative to the repository, so a fresh clone (CI's) or a
# second work tree reuses what another checkout compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql postgresql libpq-dev libgl-dev
  libcurl4-openssl-dev libssl-dev libzip-dev libxlsxwriter-dev zlib1g-dev libxxhash-dev
  libgtest-dev googletest
  python3 python3-pyftpdlib sqlite3 libsqlite3-dev xvfb xauth xdotool fonts-dejavu-core xdg-utils
  clang libclang-rt-14-dev
  poppler-utils
  dpkg-dev file desktop-file-utils
  qt6-translations-l10n
)

install_packages() {
  local missing=()
  for p in "${packages[@]}" "$@"; do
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
    # The support user's password of this installation, when one is given
    # (read from standard input, never put on a command line).
    if [ -n "${VESK_SUPPORT_PASSWORD:-}" ]; then
      printf '%s\n' "$VESK_SUPPORT_PASSWORD" | "$build/bin/vesk-batch" set-support-password "$db"
    fi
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

# The whole test suite also runs under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build of its own (ccache keyed relative
# to the repository keeps it cheap on CI's fresh clone). The fuzz targets
# run there with their short fixed budget. The layout library is loaded,
# called and unloaded by the program many times in one process: its host
# tests run with leak checking on; the rest without (Qt keeps caches to
# the end of the process).
# The sanitizers watch the program's own code: the second run of the engine
# suites on the throw-away server and the package test (a release build's
# matter) stay in the ordinary pass.
sanitized_suite() {
  local asan="${VESK_ASAN_BUILD_DIR:-$here/build-asan}"
  local flags="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  cmake --build "$asan" -j "$(nproc)"
  (cd "$asan" && QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 \
    ctest --output-on-failure --timeout 900 -R '^(HostTest|LibraryExports)\.')
  (cd "$asan" && QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 \
    ctest --output-on-failure -j "$(nproc)" --timeout 900 -E '^(HostTest|LibraryExports)\.|^pg\.|^InstalledPackage')
  # The server suites: on the server some writes go through its client
  # library directly.
  (cd "$asan" && QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 \
    ctest --output-on-failure -j "$(nproc)" --timeout 900 -R '^pg\.')
}

# Longer fuzzing by hand, with libFuzzer (clang), e.g. ten minutes a target:
#   tools/setup.sh fuzz 600
fuzz_by_hand() {
  local seconds="${1:-300}"
  local fuzz="${VESK_FUZZ_BUILD_DIR:-$here/build-fuzz}"
  CC=clang CXX=clang++ cmake -S "$here" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize=vptr -fsanitize=fuzzer-no-link" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  cmake --build "$fuzz" -j "$(nproc)" --target fuzz_order_file fuzz_mask_formatter fuzz_ini_file
  local pair t corpus
  for pair in order_file:order_file mask_formatter:mask ini_file:ini; do
    t="${pair%%:*}"
    corpus="$here/tests/fuzz/corpus/${pair#*:}"
    mkdir -p "$fuzz/found-$t"
    (cd "$fuzz" && QT_QPA_PLATFORM=offscreen ./bin/fuzz_$t -max_total_time="$seconds" "$fuzz/found-$t" "$corpus")
  done
}

run_tests() {
  local started=$SECONDS
  cd "$build"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 600
  sanitized_suite
  echo "Testes concluídos em $(( (SECONDS - started) / 60 )) min."
}

# The Debian package, checked by lintian: errors fail the command.
build_package() {
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
  cmake --build "$build" -j "$(nproc)"
  (cd "$build" && cpack -G DEB >/dev/null)
  local version deb
  version="$(sed -n 's/^project(Vesk VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
  deb="$build/vesk_${version}_$(dpkg --print-architecture).deb"
  [ -f "$deb" ] || { echo "pacote não encontrado: $deb" >&2; exit 1; }
  lintian --fail-on error "$deb"
  echo "Pacote: $deb"
}

case "${1:-}" in
  run)   install_packages; build_all; demo_database; run_program ;;
  test)  install_packages; build_all; run_tests ;;
  build) install_packages; build_all ;;
  fuzz)  install_packages; fuzz_by_hand "${2:-300}" ;;
  package) install_packages lintian; build_package ;;
  *) echo "uso: $0 run|test|build|fuzz [segundos]|package" >&2; exit 2 ;;
esac
