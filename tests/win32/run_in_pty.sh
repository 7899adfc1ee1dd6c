#!/usr/bin/env bash
# Runs a command inside a pseudo-terminal, so that Wine gives the Windows
# program a real console, and exits with the command's status (script -e).
# script's input is a pipe held open until the command ends: at end of its
# input script would type an EOF into the terminal, which the console would
# hand to the program as a key. The cursor and erase sequences Wine's console
# draws with are taken out of the log so that it reads as plain text.
exec 3< <(exec sleep 86400)
holder=$!
command=$(printf '%q ' "$@")
script -qec "$command" /dev/null <&3 |
  sed -e 's/\x1b\[K\x1b\[[0-9]*C/ /g' -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b\][^\x07]*\x07//g' -e 's/\r$//'
status=${PIPESTATUS[0]}
kill "$holder" 2>/dev/null
exit "$status"
