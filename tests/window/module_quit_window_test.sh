#!/usr/bin/env bash
# A module that never ends does not hold the game: typed at the console, it
# sleeps for ten minutes in a child of its own. Closing the window a second
# after it started, and then SIGTERM to the game in another run, end the
# module with its child and the game long before that, and the game still
# saves its state on the way out (the module deleted the copy saved for it,
# so the file left is the shut-down's).
set -u
source "$(dirname "$0")/window_common.sh"
close_window="$2"
[ -x "$close_window" ] || { echo "no close_window helper at $close_window"; exit 1; }
cat > "$tree/bin/nap" <<'MODULE'
#!/bin/sh
rm -f ../data/Current.BIN
sleep 600 &
echo $$ $! > ../data/nap.tmp
mv ../data/nap.tmp ../data/nap.txt
wait
MODULE
chmod 755 "$tree/bin/nap"
start_x_server 291 340

# A first run leaves a game state; then the player stands at the console,
# facing its command screen.
seed_state
stand_at_console
cp "$state" "$state.seed"

# nap_then QUIT WHAT: starts the game at the console, types NAP, and once the
# module has started runs QUIT; the game must end cleanly.
nap_then() {
  cp "$state.seed" "$state"
  rm -f "$tree/data/nap.txt"
  start
  await_boot
  focus
  xdotool type --delay 120 "nap"
  sleep 0.3
  xdotool key --clearmodifiers Return
  await_state "$START_BOUND" "$game_pid" test -e "$tree/data/nap.txt" ||
    fail "the module typed at the console did not start"
  # The module has run a while.
  sleep 1
  $1
  await_exit "$END_BOUND" || fail "$2 while the module ran did not end the game within $END_BOUND seconds"
  [ "$exit_status" = 0 ] || fail "exit status $exit_status after $2 while the module ran"
  local module child left
  read -r module child < "$tree/data/nap.txt"
  left=$(await_ended "$END_BOUND" "$module" "$child") || fail "the module or its child outlived the game after $2: $left"
  local size
  size=$(stat -c %s "$state" 2>/dev/null || echo none)
  echo "after $2 while the module ran: the game ended, Current.BIN is $size bytes"
  [ "$size" = 436 ] || fail "the game state after $2 is $size bytes, not 436"
}

close_it() { "$close_window" "$window" || fail "the close request could not be sent"; }
term_it() { kill -TERM "$game_pid"; }
nap_then close_it "closing the window"
nap_then term_it "SIGTERM"
echo "module quit window test passed"
