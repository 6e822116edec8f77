#!/usr/bin/env bash
# Checks a Quillfen .deb without installing it: unpacks it with dpkg -x into a scratch folder and checks
# that every file is where the .desktop file, the icon theme, the MIME database, AppStream, man and the
# programs themselves look for it. Needs no root.
#
#   scripts/package-test.sh [DEB]     (default: the newest build-package/quillfen_*.deb)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deb=${1:-$(ls -t "$root"/build-package/quillfen_*.deb 2>/dev/null | head -1)}
[ -f "$deb" ] || { echo "package-test: no .deb (run scripts/package.sh first)" >&2; exit 2; }
for tool in dpkg-deb desktop-file-validate appstreamcli update-mime-database; do
    command -v "$tool" >/dev/null || { echo "package-test: needs $tool (scripts/install-deps.sh installs it)" >&2; exit 2; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
r=$scratch/root
failures=0
# The width and height a PNG file states in its header, as "W H".
png_size() { od -An -tu1 -j16 -N8 "$1" 2>/dev/null | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
check() { # description, test...
    local what=$1
    shift
    if "$@"; then echo "ok    $what"; else echo "FAIL  $what"; failures=$((failures + 1)); fi
}
app=org.quillfen.Quillfen
desktop=$r/usr/share/applications/$app.desktop

check "program in /usr/bin" test -x "$r/usr/bin/quillfen"
check "quillfen-cli in /usr/bin" test -x "$r/usr/bin/quillfen-cli"
check "help window in /usr/libexec/quillfen" test -x "$r/usr/libexec/quillfen/quillfen-help"
check "manual (qch) in /usr/share/quillfen/help" test -s "$r/usr/share/quillfen/help/quillfen.qch"
check "help collection (qhc) in /usr/share/quillfen/help" test -s "$r/usr/share/quillfen/help/quillfen.qhc"
check "desktop file" test -f "$desktop"
check "desktop file passes desktop-file-validate" desktop-file-validate "$desktop"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
check "Exec=$exec_name is a program in /usr/bin" test -x "$r/usr/bin/$exec_name"
icon=$(sed -n 's/^Icon=//p' "$desktop")
check "Icon=$icon has a scalable icon" test -f "$r/usr/share/icons/hicolor/scalable/apps/$icon.svg"
for size in 16 24 32 48 64 128 256; do
    png=$r/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
    check "Icon=$icon has a ${size}x${size} PNG of that size" test "$(png_size "$png")" = "$size $size"
done
metainfo=$r/usr/share/metainfo/$app.metainfo.xml
check "AppStream metainfo" test -f "$metainfo"
check "metainfo passes appstreamcli validate" appstreamcli validate --no-net --pedantic "$metainfo"
check "metainfo launches the desktop file" grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo"
check "MIME package" test -f "$r/usr/share/mime/packages/$app.xml"
# Build a MIME database from the package's definitions and the system's, and ask it for our file types.
mkdir -p "$scratch/mime/packages"
cp /usr/share/mime/packages/*.xml "$scratch/mime/packages/" 2>/dev/null || true
cp "$r/usr/share/mime/packages/$app.xml" "$scratch/mime/packages/"
update-mime-database "$scratch/mime" >/dev/null 2>&1
for pair in "qfdb:application/x-quillfen-budget" "ofx:application/x-ofx" "qfx:application/vnd.intu.qfx"; do
    ext=${pair%%:*}
    type=${pair#*:}
    check "*.$ext is $type in the MIME database" grep -q "^$type:\*\.$ext$" "$scratch/mime/globs"
    check "the desktop file opens $type" grep -q "^MimeType=.*$type;" "$desktop"
done
check "man page quillfen(1)" test -s "$r/usr/share/man/man1/quillfen.1.gz"
check "man page quillfen-cli(1)" test -s "$r/usr/share/man/man1/quillfen-cli.1.gz"
version=$(dpkg-deb -f "$deb" Version)
check "quillfen-cli --version prints the package version $version" \
    bash -c "'$r/usr/bin/quillfen-cli' --version | grep -qx 'quillfen-cli $version'"
check "quillfen --version prints the package version $version" \
    bash -c "'$r/usr/bin/quillfen' --version | grep -qx 'quillfen $version'"
# The help window finds the installed manual from its own place (it stays open until killed).
help_home=$scratch/home
mkdir -p "$help_home"
check "the installed help window finds the manual" bash -c "HOME='$help_home' XDG_CACHE_HOME='$help_home/.cache' \
    QT_QPA_PLATFORM=offscreen timeout 5 '$r/usr/libexec/quillfen/quillfen-help' /import.html 2>&1 | \
    { ! grep -q 'not found'; } && test -s '$help_home/.cache/Quillfen/help/quillfen.qhc'"
check "package depends on the Qt SQLite driver (help search)" bash -c "dpkg-deb -f '$deb' Depends | grep -q libqt6sql6-sqlite"

if ((failures)); then
    echo "package-test: $failures check(s) failed" >&2
    exit 1
fi
echo "package-test: all checks passed for $(basename "$deb")"
