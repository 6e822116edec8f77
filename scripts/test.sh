#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The suite runs with Q_ASSERT and assert() in force, in a build folder of its own so that the
# program's build (scripts/run.sh) and the tests' never rebuild each other.
build=${QUILLFEN_BUILD_DIR:-$root/build-tests}
QUILLFEN_BUILD_DIR=$build "$root/scripts/build.sh" -DQUILLFEN_ASSERTS=ON
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j "$(nproc)"
