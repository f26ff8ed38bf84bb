#!/usr/bin/env bash
# Signs a Windows program in place with Authenticode: sign.sh CERTIFICATE.p12 FILE.
# The certificate's password comes from MIRELUND_SIGNING_PASSWORD (never on a command line, where
# other users could read it); a timestamp server, if wanted, from MIRELUND_SIGNING_TIMESTAMP_URL.
set -euo pipefail
certificate=$1 file=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s' "${MIRELUND_SIGNING_PASSWORD:-}" > "$work/password"
timestamp=()
[[ -n ${MIRELUND_SIGNING_TIMESTAMP_URL:-} ]] && timestamp=(-ts "$MIRELUND_SIGNING_TIMESTAMP_URL")
if ! osslsigncode sign -pkcs12 "$certificate" -readpass "$work/password" -h sha256 \
    -n "Mirelund Audio" "${timestamp[@]}" -in "$file" -out "$work/signed" > "$work/log" 2>&1; then
    echo "Could not sign $file with $certificate:" >&2
    cat "$work/log" >&2
    exit 1
fi
# Replaced as a whole, so a failed signing never leaves half a program.
cat "$work/signed" > "$file"
