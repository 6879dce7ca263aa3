#!/usr/bin/env bash
# One program at a time on a game tree. A second start while a program runs
# on the tree (the same program or another of the five), in space or while
# it runs a module, says so on standard error, ends by itself with a
# non-zero status and leaves every file of the tree byte for byte. A program
# on another tree runs beside it. Once the first is gone, SIGKILL included
# and a module of its still running, the next start runs.
source "$(dirname "$0")/program_common.sh"

new_tree one kestro kestro-oo
shown_root=$(realpath "$tree")

# refused WHAT: with a program running on the tree, a start of kestro and
# one of kestro-oo each end by themselves within 10 seconds, say why, and
# change nothing in the tree.
refused() {
  local first="$pid" program before after
  before=$(fingerprint "$tree")
  for program in kestro kestro-oo; do
    start "$tree" "$program"
    await_end "$pid" 10 || fail "$program started $1 did not end by itself"
    [ "$exit_status" != 0 ] || fail "$program started $1 ended with status 0"
    grep -q "already running on the game tree $shown_root\." "$work/$runs-$program.err" ||
      fail "$program started $1 did not say why it ended"
    after=$(fingerprint "$tree")
    [ "$after" = "$before" ] || fail "$program started $1 changed the tree: $(diff <(echo "$before") <(echo "$after"))"
    echo "$program started $1 ended with status $exit_status and left the tree as it was"
  done
  kill -0 "$first" 2>/dev/null || fail "the first program ended when another was started $1"
  pid="$first"
}

# The files a start changes first: the watchdog's command file and the
# restart marker (removed), the debug log (emptied by the first report),
# and a game state of the wrong size (reported and put aside).
plant_start_files() {
  printf 'watch' > "$tree/data/x.txt"
  printf 'Y' > "$tree/data/restart.txt"
  printf 'a report of the first program\r\n' > "$tree/ZEBdebug.log"
  printf 'short' > "$tree/data/Current.BIN"
}
# ...taken away again before a start that is to run.
clear_start_files() { rm -f "$tree/data/x.txt" "$tree/data/restart.txt" "$tree/data/Current.BIN"; }

# A program in space.
start_to_frame_loop "$tree" kestro
plant_start_files
refused "beside a program in space"
clear_start_files

# Another tree runs beside it.
new_tree two kestro
start_to_frame_loop "$tree" kestro
kill -TERM "$pid"
await_end "$pid" 10 || fail "the program on the other tree did not end on SIGTERM"
[ "$exit_status" = 0 ] || fail "the program on the other tree ended with status $exit_status"
echo "a program on another tree ran beside it"
tree="$work/one"

# Killed with SIGKILL: nothing is left that keeps the next start out.
kill -KILL "${started[0]}"
await_end "${started[0]}" 5 || fail "SIGKILL did not end the program"
start_to_frame_loop "$tree" kestro
echo "a start after SIGKILL runs"

# A program running a module.
kill -TERM "$pid"
await_end "$pid" 10 || fail "SIGTERM did not end the program"
touch "$tree/data/x-stay"
start_to_frame_loop "$tree" kestro
module_processes "$tree"
rm -f "$tree/data/x-stay"
plant_start_files
refused "beside a program running a module"
clear_start_files

# The program is gone, its module stays: the next start runs.
kill -KILL "$pid"
await_end "$pid" 5 || fail "SIGKILL did not end the program"
ended "$module" && fail "the module did not outlive the program"
start_to_frame_loop "$tree" kestro
ended "$module" && fail "the module ended before the next start had run"
kill -TERM "$pid"
await_end "$pid" 10 || fail "SIGTERM did not end the program"
[ "$exit_status" = 0 ] || fail "the start beside a lingering module ended with status $exit_status"
echo "a start beside the module of a killed program runs"
echo "one program per tree test passed"
