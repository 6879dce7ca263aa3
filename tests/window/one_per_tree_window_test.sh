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

# The notice closes by itself this long after it shows.
NOTICE_SECONDS=15

# start_second: the second start shows its notice in a window of its own;
# sets notice, and notice_seen to when it was found.
start_second() {
  "$program" 2>"$second_log" &
  second=$!
  if ! await_window "$START_BOUND" "$first"; then
    kill -0 "$second" 2>/dev/null || fail "the second start ended without a window for its notice" "$x_failure"
    fail "no window showed the second start's notice" "$x_failure"
  fi
  notice="$window" notice_seen=$SECONDS
  window="$first"
  kestro_windows || fail "no list of the windows named Kestro" "$x_failure"
  local count
  count=$(grep -c . <<< "$x_out")
  [ "$count" = 2 ] || fail "$count windows named Kestro with the notice shown, not the first program's and the notice"
  [ "$WIDTH" -lt 640 ] && [ "$HEIGHT" -lt 200 ] || fail "the notice window is ${WIDTH}x$HEIGHT, not a small one"
}
# notice_shows_text: the notice window shows its text.
notice_shows_text() {
  lit=""
  await_picture "$notice" "$shot" "$START_BOUND" "the notice's text" notice_lit ||
    fail "the notice window shows no text (lit share ${lit:-none})" "$x_failure"
}
# notice_lit: the notice's picture is lit in part, by its text.
notice_lit() {
  lit=$(convert "$shot" -colorspace Gray -threshold 4% -format "%[fx:mean]" info: 2>/dev/null)
  awk -v lit="${lit:-0}" 'BEGIN { exit !(lit > 0.02) }'
}

# second_ends WHEN WHAT: the second start has ended with a non-zero status,
# having said why on standard error; the first runs on. WHEN is at_once,
# well before the notice would have closed by itself (five seconds short of
# its time from when it was found, since it showed a little earlier), or
# by_itself (within END_BOUND seconds after its time).
second_ends() {
  local bound=$((notice_seen + NOTICE_SECONDS + END_BOUND - SECONDS))
  [ "$1" = at_once ] && bound=$((notice_seen + NOTICE_SECONDS - 5 - SECONDS))
  [ "$bound" -gt 0 ] && await_end "$second" "$bound" ||
    fail "the second start did not end $1 after $2 ($((SECONDS - notice_seen)) seconds since its notice was found)"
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
second_ends at_once "a key"

start_second
xdotool mousemove --window "$notice" 20 20 click 1
second_ends at_once "a click"

start_second
"$close_window" "$notice" || fail "the close request could not be sent"
second_ends at_once "its close button"

start_second
notice_shows_text
second_ends by_itself "nobody's answer"

kestro_windows || fail "no list of the windows named Kestro" "$x_failure"
grep -qx "$first" <<< "$x_out" || fail "the first program's window is gone"
stop
[ "$exit_status" = 0 ] || fail "the first program ended with status $exit_status"
echo "one program per tree window test passed"
