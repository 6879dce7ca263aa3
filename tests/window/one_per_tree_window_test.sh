#!/usr/bin/env bash
# A second start on a tree where the program already runs opens no game
# window: a small window of its own says why, on top of standard error. It
# closes, and the program ends with a non-zero status at once, on a key, a
# click or its close button, and by itself when nobody is there. The first
# program's window stays.
set -u
source "$(dirname "$0")/window_common.sh"
close_window="$2"
[ -x "$close_window" ] || { echo "no close_window helper at $close_window"; exit 1; }
start_x_server 341 390
second_log=$(mktemp)
second=""
trap 'kill "$second" 2>/dev/null; rm -f "$second_log"; cleanup' EXIT

start
first="$window"

# start_second: the second start shows its notice in a window of its own;
# sets notice.
start_second() {
  "$program" 2>"$second_log" &
  second=$!
  if ! await_window 10 "$first"; then
    kill -0 "$second" 2>/dev/null || fail "the second start ended without a window for its notice" "$x_failure"
    fail "no window showed the second start's notice" "$x_failure"
  fi
  notice="$window"
  window="$first"
  kestro_windows || fail "no list of the windows named Kestro" "$x_failure"
  local count
  count=$(grep -c . <<< "$x_out")
  [ "$count" = 2 ] || fail "$count windows named Kestro with the notice shown, not the first program's and the notice"
  [ "$WIDTH" -lt 640 ] && [ "$HEIGHT" -lt 200 ] || fail "the notice window is ${WIDTH}x$HEIGHT, not a small one"
  sleep 0.5
  screenshot_of "$notice" "$shot" || fail "no screenshot of the notice" "$x_failure"
  local lit
  lit=$(convert "$shot" -colorspace Gray -threshold 4% -format "%[fx:mean]" info: 2>/dev/null)
  awk -v lit="${lit:-0}" 'BEGIN { exit !(lit > 0.02) }' || fail "the notice window shows no text (lit share ${lit:-none})"
}

# second_ends SECONDS WHAT: the second start has ended within that time with a
# non-zero status, having said why on standard error; the first runs on.
second_ends() {
  await_end "$second" "$1" || fail "the second start did not end within $1 seconds after $2"
  second=""
  [ "$exit_status" != 0 ] || fail "the second start ended with status 0 after $2"
  grep -q "already running on the game tree" "$second_log" || fail "the second start said nothing on standard error"
  kill -0 "$game_pid" 2>/dev/null || fail "the first program ended after $2"
  echo "the notice closed on $2 and the second start ended with status $exit_status"
}

start_second
focus_window "$notice" || fail "the notice did not take the focus" "$x_failure"
sleep 0.3
xdotool key --clearmodifiers space
second_ends 3 "a key"

start_second
xdotool mousemove --window "$notice" 20 20 click 1
second_ends 3 "a click"

start_second
"$close_window" "$notice" || fail "the close request could not be sent"
second_ends 3 "its close button"

start_second
second_ends 25 "nobody's answer"

kestro_windows || fail "no list of the windows named Kestro" "$x_failure"
grep -qx "$first" <<< "$x_out" || fail "the first program's window is gone"
stop
[ "$exit_status" = 0 ] || fail "the first program ended with status $exit_status"
echo "one program per tree window test passed"
