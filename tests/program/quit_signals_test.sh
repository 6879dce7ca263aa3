#!/usr/bin/env bash
# The ways the system asks the program to leave end it as closing the
# window does, through its shut-down, which saves the game: a hang-up (the
# terminal closed) in space and while a module runs. A hang-up ignored from
# the start (nohup) stays ignored. A program started with the signal blocked
# (the mask its launcher left), or with SIGINT or SIGTERM ignored (a script's
# background job), is ended by it all the same. Standard error
# with nobody reading it does not end the program at its first report.
# Needs: $2 the start_blocked helper.
source "$(dirname "$0")/program_common.sh"
start_blocked="${2:-}"
[ -x "$start_blocked" ] || { echo "no start_blocked helper at $start_blocked"; exit 1; }

# expect_saved_exit WHAT: the program ended (within END_BOUND seconds) with
# status 0, leaving a whole game state of its shut-down.
expect_saved_exit() {
  await_end "$pid" "$END_BOUND" || fail "$1: the program did not end within $END_BOUND seconds"
  [ "$exit_status" = 0 ] || fail "$1: exit status $exit_status"
  local size
  size=$(stat -c %s "$tree/data/Current.BIN" 2>/dev/null || echo none)
  [ "$size" = 436 ] || fail "$1: the game state left is $size bytes, not 436"
  echo "$1: the program saved and ended with status 0"
}

new_tree signals kestro

# A hang-up in space.
start_to_frame_loop "$tree" kestro
kill -HUP "$pid"
expect_saved_exit "SIGHUP in space"

# A hang-up while a module runs: the module and its child are ended too.
touch "$tree/data/x-stay"
start_to_frame_loop "$tree" kestro
module_processes "$tree"
kill -HUP "$pid"
expect_saved_exit "SIGHUP while a module runs"
left=$(await_ended "$END_BOUND" "$module" "$module_child") || fail "the module outlived the game after SIGHUP: $left"
rm -f "$tree/data/x-stay"

# Started as nohup starts it: the hang-up is not for this program.
rm -f "$tree/data/x-ran" "$tree/data/x.txt"
: > "$tree/data/xbuff.txt"
(trap '' HUP; exec "$tree/bin/kestro") 2>"$work/nohup.err" &
pid=$!
started+=("$pid")
await_frame_loop "$tree" "$pid"
kill -HUP "$pid"
# Two frames of its loop after the hang-up: one taken for a quit would
# have ended the loop at the first.
for _ in 1 2; do
  await_request_taken "$tree" "$pid" "$START_BOUND" ||
    fail "SIGHUP ended a program started with hang-ups ignored, or held its loop"
done
kill -TERM "$pid"
expect_saved_exit "SIGTERM after an ignored SIGHUP"

# ended_though_started SIGNAL HOW FIELD LAUNCHER...: the launcher leaves the
# signal as HOW says (FIELD of /proc/self/status: SigBlk, SigIgn), checked
# first so that the test cannot pass on a launcher that does nothing; a
# program it starts is saved and ended by the signal all the same.
ended_though_started() {
  local signal="$1" how="$2" field="$3" number mask
  shift 3
  number=$(kill -l "$signal")
  mask=$("$@" /bin/sed -n "s/^$field:[[:space:]]*//p" /proc/self/status)
  (( (16#$mask >> (number - 1)) & 1 )) || fail "the launcher left SIG$signal not $how (mask $mask)"
  as_player=("$@")
  start_to_frame_loop "$tree" kestro
  as_player=()
  kill "-$signal" "$pid"
  expect_saved_exit "SIG$signal, started with SIG$signal $how"
}

# Started with each quit signal blocked by the launcher: the signal still
# saves and ends the game.
for signal in INT TERM HUP; do
  ended_though_started "$signal" blocked SigBlk "$start_blocked" "$signal" --
done

# Started with SIGINT or SIGTERM ignored: a shell without job control (a
# script running `kestro &`) starts its background jobs with SIGINT ignored,
# and a launcher may ignore SIGTERM. Unlike a hang-up under nohup, nothing
# asked the game to outlive them: Ctrl+C in the terminal, kill or a service
# manager's stop still save and end it.
for signal in INT TERM; do
  ended_though_started "$signal" ignored SigIgn sh -c "trap '' $signal; exec \"\$0\" \"\$@\""
done

# A report at load (a game state of the wrong size: shown, and waiting for a
# key) with standard error on a pipe whose reader has gone. The report
# reaches the debug log, a quit signal ends its wait, and the program goes on
# to its shut-down.
printf 'short' > "$tree/data/Current.BIN"
rm -f "$tree/ZEBdebug.log" "$tree/data/Current.BIN.damaged"
exec 5> >(exit 0)
reader=$!
await_ended "$END_BOUND" "$reader" >/dev/null || fail "the pipe's reader did not end"
"$tree/bin/kestro" 2>&5 &
pid=$!
started+=("$pid")
exec 5>&-
await_state "$START_BOUND" "$pid" has_line "$tree/ZEBdebug.log" "is damaged"
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  fail "the program ended at its first report with standard error on a closed pipe (status $?)"
fi
grep -q "is damaged" "$tree/ZEBdebug.log" 2>/dev/null || fail "the report at load did not reach the debug log"
kill -TERM "$pid"
expect_saved_exit "a report with standard error on a closed pipe, then SIGTERM"
[ "$(cat "$tree/data/Current.BIN.damaged" 2>/dev/null)" = short ] || fail "the damaged game state was not kept"
echo "quit signals test passed"
