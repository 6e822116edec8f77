#!/usr/bin/env bash
# Installs what building, running and testing Quillfen needs on Debian 12 (run as root).
set -euo pipefail
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    libsqlcipher-dev libsodium-dev libgtest-dev libgmock-dev libbenchmark-dev
    qt6-documentation-tools desktop-file-utils appstream shared-mime-info dpkg-dev
    qt6-translations-l10n
    fonts-dejavu-core xvfb xauth
    poppler-utils unzip
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
