#!/usr/bin/env bash
# Installs what is needed, builds, and starts Quillfen. Without a display it runs under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DQUILLFEN_ASSERTS=OFF
build=${QUILLFEN_BUILD_DIR:-$root/build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a "$build/quillfen" "$@"
fi
exec "$build/quillfen" "$@"
