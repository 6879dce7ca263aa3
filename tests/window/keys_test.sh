#!/usr/bin/env bash
# The window's key translation under a real X server: a scripted burst of
# keys is typed while the program is busy, so that each burst reaches it as
# one batch of events, and the DOS bytes it receives are compared with the
# codes each key stands for.
set -u
program="$1"
[ -x "$program" ] || { echo "no program at $program"; exit 1; }

source "$(dirname "$0")/x_server.sh"
source "$(dirname "$0")/x_waits.sh"
out=$(mktemp)
echo_pid=""
cleanup() { [ -n "$echo_pid" ] && kill "$echo_pid" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -f "$out"; }
trap cleanup EXIT
start_x_server 141 190

SDL_AUDIODRIVER=dummy "$program" >"$out" 2>/dev/null &
echo_pid=$!
await_window 120 || { echo "FAIL: the window did not appear"; echo "$x_failure"; exit 1; }
focus_window "$window" || { echo "FAIL: the window did not take the focus"; echo "$x_failure"; exit 1; }
sleep 0.5

# Each line of keys is typed in one go, well within the program's busy
# spell; the pause between lines lets it take the batch.
xdotool key --delay 20 a b shift+a ctrl+KP_Add ctrl+KP_Subtract ctrl+KP_Multiply
sleep 0.6
xdotool key --delay 20 Up F1 Delete Return BackSpace c ctrl+a alt+x shift+z
sleep 0.6
xdotool key Escape
until=$((SECONDS + 60))
while kill -0 "$echo_pid" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 0.1; done
if kill -0 "$echo_pid" 2>/dev/null; then echo "FAIL: Escape did not end the key echo"; cat "$out"; exit 1; fi
echo_pid=""

# a b A, Ctrl with keypad + - * (0 and the scan code, no stray character),
# Up, F1, Delete, Enter, Backspace, c, Ctrl+A, Alt+X (0 and X's scan code,
# no letter), Z, Esc.
expected="ready 97 98 65 0 144 0 142 0 150 0 72 0 59 0 83 13 8 99 1 0 45 90 27"
got=$(tr '\n' ' ' <"$out" | sed 's/ $//')
echo "bytes: $got"
if [ "$got" != "$expected" ]; then
  echo "FAIL: expected $expected"; exit 1
fi
echo "key test passed"
