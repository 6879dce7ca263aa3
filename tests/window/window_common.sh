# Shared by the window tests: a throwaway copy of the game tree, a private X
# server, and the program started and stopped in it. Sourced, not run.
# Needs: $1 the game tree; defines tree, program, state, log, shot, window,
# WIDTH, HEIGHT.

game="$1"
[ -x "$game/bin/kestro" ] || { echo "no program at $game/bin/kestro"; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../support/program_run.sh"
tree=$(mktemp -d)
lay_out_tree "$game" "$tree" kestro || { echo "no game tree at $tree"; exit 1; }
program="$tree/bin/kestro"
state="$tree/data/Current.BIN"
plant_frame_counter "$tree"

source "$(dirname "${BASH_SOURCE[0]}")/x_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/x_waits.sh"
log=$(mktemp)
shot=$(mktemp --suffix=.png)
game_pid=""
cleanup() {
  kill "$game_pid" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null
  rm -f "$log" "$shot"; rm -rf "$tree"
}
trap cleanup EXIT

# fail WHAT [SEEN]: ends the test, with what a failed wait on the X server
# saw (x_failure) and what the program said.
fail() {
  echo "FAIL: $1"
  [ -n "${2:-}" ] && echo "$2"
  cat "$log"
  [ -e "$tree/ZEBdebug.log" ] && cat "$tree/ZEBdebug.log"
  exit 1
}
# start: the program comes up in its window.
start() {
  SDL_AUDIODRIVER=dummy "$program" 2>"$log" &
  game_pid=$!
  await_window "$START_BOUND" || fail "the window did not appear" "$x_failure"
}
# await_boot: the onboard boot countdown (55 frames from the first) is over:
# the console and the menus take what is typed.
await_boot() {
  await_frames "$tree" "$game_pid" 60 "$START_BOUND" ||
    fail "the program did not run 60 frames of its loop within $START_BOUND seconds, or ended"
}
# frames_pass WHAT: two frames of the space loop have run since this call,
# so a key typed before it has been taken (at the end of a frame).
frames_pass() {
  local i
  for i in 1 2; do
    await_request_taken "$tree" "$game_pid" "$START_BOUND" ||
      fail "$1: the loop ran no frame within $START_BOUND seconds, or the program ended"
  done
}
# await_exit SECONDS: succeeds once the program has ended within that time,
# leaving its exit status in exit_status.
await_exit() {
  await_end "$game_pid" "$1" || return 1
  game_pid=""
}
# stop: a signal ends the program through its shut-down (within END_BOUND
# seconds).
stop() {
  kill -TERM "$game_pid"
  await_exit "$END_BOUND" || fail "SIGTERM did not end the program"
}
# seed_state: a first run leaves a game state with the clock of now.
seed_state() {
  start
  frames_pass "the first run"
  stop
  [ "$(stat -c %s "$state" 2>/dev/null)" = 436 ] || fail "no game state to seed"
}
# stand_at_console: the saved observer stands at the console, facing its
# command screen (observer x, y, z, pitch, yaw as 32-bit floats from byte 39
# of the state).
stand_at_console() {
  python3 - "$state" <<'PY'
import struct, sys
path = sys.argv[1]
b = bytearray(open(path, 'rb').read())
struct.pack_into('<5f', b, 39, 2900.0, 0.0, -1935.0, 0.0, -90.0)
open(path, 'wb').write(b)
PY
}
focus() {
  focus_window "$window" || fail "the window did not take the focus" "$x_failure"
  sleep 0.3
}
screenshot() { screenshot_of "$window" "$shot" || fail "no screenshot of the window" "$x_failure"; }
# lit_share X Y W H: the share of non-black pixels in a part of the last
# screenshot, given in game pixels.
lit_share() {
  local x=$((WIDTH * $1 / 320)) y=$((HEIGHT * $2 / 200)) w=$((WIDTH * $3 / 320)) h=$((HEIGHT * $4 / 200))
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -colorspace Gray -threshold 4% \
    -format "%[fx:mean]" info: 2>/dev/null
}
