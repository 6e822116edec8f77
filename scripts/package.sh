#!/usr/bin/env bash
# Builds the Debian package of Quillfen with CPack.
#
#   scripts/package.sh [OUTDIR]      the .deb lands in OUTDIR (default: the package build folder)
#
# Builds in build-package/ (or $QUILLFEN_PACKAGE_BUILD_DIR), for the prefix /usr, without the tests.
# Check the result with scripts/package-test.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# cpack finds the libraries the package depends on with dpkg-shlibdeps.
command -v dpkg-shlibdeps >/dev/null || { echo "package: needs dpkg-shlibdeps (apt-get install dpkg-dev)" >&2; exit 2; }
build=${QUILLFEN_PACKAGE_BUILD_DIR:-$root/build-package}
out=${1:-$build}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DQUILLFEN_BUILD_TESTS=OFF -DQUILLFEN_ASSERTS=OFF ${QUILLFEN_CMAKE_ARGS:-}
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls "$out"/quillfen_*.deb
