#!/usr/bin/env bash
# Signing with a vendor's code-signing certificate, as the Windows build does when one is given:
# the program signs; the setup made with a certificate is signed, and so are the program and the
# uninstaller it installs (checked under Wine); a wrong password stops with a sentence and leaves
# the program as it was.
# Usage: signed_setup.sh APP.exe ICON.ico INSTALLER.nsi SIGN.sh
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/wine.sh"
app=$1 icon=$2 nsi=$3 sign=$4
use_private_wine windows-signed-setup 330 || fail "no X server could be started"

# A throwaway certificate for code signing, with a password.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tmp/key.pem" -out "$tmp/cert.pem" -days 2 \
    -subj "/CN=Mirelund Audio test signer" -addext "extendedKeyUsage=codeSigning" 2> /dev/null
openssl pkcs12 -export -inkey "$tmp/key.pem" -in "$tmp/cert.pem" -out "$tmp/cert.p12" -passout pass:not-on-any-command-line
signed() { osslsigncode verify -CAfile "$tmp/cert.pem" -in "$1" 2>&1 | grep -q '^Signature verification: ok'; }

cp "$app" "$tmp/program.exe"
signed "$tmp/program.exe" && fail "the unsigned program counts as signed"
code=0
MIRELUND_SIGNING_PASSWORD=wrong "$sign" "$tmp/cert.p12" "$tmp/program.exe" > /dev/null 2> "$tmp/said" || code=$?
(( code != 0 )) || fail "signing with a wrong password succeeded"
grep -q "^Could not sign .*program.exe with .*cert.p12" "$tmp/said" || fail "a wrong password said: $(head -n 1 "$tmp/said")"
cmp -s "$app" "$tmp/program.exe" || fail "a failed signing changed the program"
export MIRELUND_SIGNING_PASSWORD=not-on-any-command-line
"$sign" "$tmp/cert.p12" "$tmp/program.exe"
signed "$tmp/program.exe" || fail "the signed program does not verify"
echo "the program signs, and a wrong password changes nothing"

makensis -V2 -NOCD -DVERSION=1.0.0 "-DAPP=$tmp/program.exe" "-DICON=$icon" "-DOUT=$tmp/setup.exe" \
    -DPUBLISHER_ADDRESS=https://mirelund.audio "-DSIGN=\"$sign\" \"$tmp/cert.p12\"" "$nsi" > "$tmp/makensis.log" 2>&1 ||
    fail "the signed setup was not made: $(tail -n 3 "$tmp/makensis.log")"
signed "$tmp/setup.exe" || fail "the setup does not verify"
timeout 120 $wine "$tmp/setup.exe" /S > /dev/null 2>&1 || fail "the signed setup failed"
installed="$WINEPREFIX/drive_c/Program Files/Mirelund Audio"
signed "$installed/Mirelund Audio.exe" || fail "the installed program does not verify"
signed "$installed/Uninstall.exe" || fail "the installed uninstaller does not verify"
echo "PASS: the setup, the program it installs and its uninstaller verify"
