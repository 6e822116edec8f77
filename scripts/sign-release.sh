#!/usr/bin/env bash
# Writes the signed version file (quillfen.ver) of a release.
#
#   scripts/sign-release.sh SECRET_KEY VERSION URL FILE "DESCRIPTION" > quillfen.ver
#   scripts/sign-release.sh --public-key SECRET_KEY       prints the public key for the program
#
# SECRET_KEY is the release key: an Ed25519 private key in PEM form, made once with
#     (umask 077; openssl genpkey -algorithm ed25519 -out quillfen-release.pem)
# and kept offline. It never goes into the repository. The program holds the public half (the
# setting Update\PublicKey, whose built-in default is in src/update/update_settings.cpp).
#
# The signature covers the version, the download address URL and the SHA-256 of FILE, so a version
# file vouches for exactly one file at one address. See docs/releasing.md.
set -euo pipefail
command -v openssl >/dev/null || { echo "sign-release: needs openssl" >&2; exit 2; }
if [ "${1:-}" = --public-key ]; then
    openssl pkey -in "${2:?secret key file}" -pubout -outform DER | tail -c 32 | base64 -w0
    echo
    exit 0
fi
[ $# -eq 5 ] || { sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
key=$1 version=$2 url=$3 file=$4 description=$5
[ -f "$key" ] || { echo "sign-release: no key file $key" >&2; exit 2; }
[ -f "$file" ] || { echo "sign-release: no file $file" >&2; exit 2; }
[[ $version =~ ^[0-9]+(\.[0-9]+)*$ ]] || { echo "sign-release: $version is not a version (digits and dots)" >&2; exit 2; }
case $description in *$'\n'*) echo "sign-release: the description is one line" >&2; exit 2 ;; esac
sha=$(sha256sum "$file" | cut -d' ' -f1)
message=$(mktemp)
trap 'rm -f "$message"' EXIT
# The signed bytes; src/update/version_file.cpp (SignedMessage) builds the same.
printf 'quillfen-release-v1\n%s\n%s\n%s\n' "$version" "$url" "$sha" >"$message"
signature=$(openssl pkeyutl -sign -inkey "$key" -rawin -in "$message" | base64 -w0)
printf 'version=%s\ndescription=%s\nurl=%s\nsha256=%s\nsignature=%s\n' "$version" "$description" "$url" "$sha" "$signature"
