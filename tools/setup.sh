#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine, then configures and builds.
# Usage: tools/setup.sh BUILD_DIR [extra cmake arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
shift

# Each line says what needs it.
packages=(
  g++ cmake ninja-build pkg-config git clang-format           # the build; check-format.sh lists files with git
  clang libclang-rt-14-dev                                    # tools/fuzz.sh: libFuzzer and the sanitizers
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev               # Qt, moc and uic, Qt Help
  qt6-documentation-tools libqt6sql6-sqlite                   # qhelpgenerator; the help programs read through SQLite
  libsqlite3-dev pxlib-dev                                    # the database; the Paradox importer
  libgtest-dev                                                # the tests
  fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n # what the windows are laid out in and speak
  e2fsprogs poppler-utils cups-daemon cups-client             # tests: chattr; the receipts' PDF text; a private spooler
  dpkg-dev file lintian desktop-file-utils appstream librsvg2-bin # the package: cpack's shlibdeps, its checks, the icons
  man-db                                                      # the package's test: man --warnings on the man pages
  weston xwayland x11-utils                                   # the package's test starts a window under XWayland
  xvfb xauth                                                  # bench/bench.sh: xvfb-run (which needs xauth)
  valgrind                                                    # bench/instructions.sh: callgrind and its header
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  # Through env: sudo would drop the variable, and apt-get could stop at a prompt.
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$top" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
