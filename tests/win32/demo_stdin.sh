#!/usr/bin/env bash
# tamro-demo.exe with its standard input a file, a Unix pipe (under Wine a
# pipe that PeekNamedPipe cannot look into), /dev/null or closed: prints the
# same bytes as the POSIX build, ends at end of input, and leaves what
# follows the line's Enter for the next reader.
# Usage: demo_stdin.sh EMULATOR... DEMO.exe
set -u
demo=("$@")
failed=0
expect() {  # expect NAME EXPECTED ACTUAL-FILE
  if [ "$(od -An -c "$3")" != "$(printf '%s' "$2" | od -An -c)" ]; then
    echo "FAILED: $1"
    echo "  expected: $(printf '%s' "$2" | od -An -c)"
    echo "  got:      $(od -An -c "$3")"
    failed=1
  else
    echo "ok: $1"
  fi
}
out=$(mktemp)
keys=$(mktemp)
trap 'rm -f "$out" "$keys"' EXIT
acb=$'tamro.ReadLine>ab\bcb\b\nResult=acb\n'
empty=$'tamro.ReadLine>\nResult=\n'

printf 'ab\x1b[Dc\r' >"$keys"
timeout 30 "${demo[@]}" <"$keys" >"$out"
expect "keys from a file" "$acb" "$out"
printf 'ab\x1b[Dc\r' | timeout 30 "${demo[@]}" >"$out"
expect "keys from a pipe" "$acb" "$out"
{ printf 'ab\x1b'; sleep 0.3; printf '[Dc\r'; } | timeout 30 "${demo[@]}" >"$out"
expect "a pause after ESC in a pipe" $'tamro.ReadLine>ab[Dc\nResult=ab[Dc\n' "$out"
{ printf 'ab'; sleep 0.3; } | timeout 30 "${demo[@]}" >"$out"
expect "a pipe that ends without Enter" $'tamro.ReadLine>ab\nResult=ab\n' "$out"
# The demo reads no further than the line's Enter: the rest is cat's.
printf 'abc\rrest' >"$keys"
{ timeout 30 "${demo[@]}"; cat; } <"$keys" >"$out"
expect "the rest of a file stays" $'tamro.ReadLine>abc\nResult=abc\nrest' "$out"
printf 'abc\rrest' | { timeout 30 "${demo[@]}"; cat; } >"$out"
expect "the rest of a pipe stays" $'tamro.ReadLine>abc\nResult=abc\nrest' "$out"
timeout 30 "${demo[@]}" </dev/null >"$out"
expect "/dev/null" "$empty" "$out"
timeout 30 "${demo[@]}" <&- >"$out"
expect "closed standard input" "$empty" "$out"
exit "$failed"
