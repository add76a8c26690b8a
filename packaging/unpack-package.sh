#!/usr/bin/env bash
# Builds the Debian package from a build folder and unpacks it into a scratch
# root beside it, for the tests that look at what a clinic would install.
# Usage: packaging/unpack-package.sh BUILD_DIR
# Leaves BUILD_DIR/package/harunire.deb and BUILD_DIR/package/root.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
out=$build/package
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out/cpack" >"$out/cpack.log")
debs=("$out"/cpack/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "expected one package, found: ${debs[*]}" >&2; exit 1; }
mv "${debs[0]}" "$out/harunire.deb"
rm -rf "$out/cpack"
dpkg -x "$out/harunire.deb" "$out/root"
