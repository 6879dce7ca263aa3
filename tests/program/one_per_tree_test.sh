#!/usr/bin/env bash
# One program at a time on a game tree. A second start while a program runs
# on the tree (the same program or another of the five), in space or while
# it runs a module, says so on standard error, ends by itself with a
# non-zero status and leaves every file of the tree byte for byte. A program
# on another tree runs beside it. Once the first is gone, SIGKILL included
# and a module of its still running, the next start runs. What counts is
# the data folder every save goes to: a tree whose data folder is a link to
# the running one's, and a program copied into a folder of its own (as
# ~/bin) whose ..\DATA leads there, are refused too, and so is a start on a
# tree whose root the player may not list.
source "$(dirname "$0")/program_common.sh"

new_tree one kestro kestro-oo
shown_root=$(realpath "$tree")

# refused WHAT FROM SHOWN WATCHED...: with a program running, a start of
# kestro and one of kestro-oo (those in FROM/bin) each end by themselves
# through their start (within START_BOUND seconds), say that another
# program runs on the game tree SHOWN, and change nothing in the WATCHED
# folders.
refused() {
  local first="$pid" what="$1" from="$2" shown="$3" program before after
  shift 3
  before=$(watched "$@")
  for program in kestro kestro-oo; do
    [ -x "$from/bin/$program" ] || continue
    start "$from" "$program"
    await_end "$pid" "$START_BOUND" || fail "$program started $what did not end by itself"
    [ "$exit_status" != 0 ] || fail "$program started $what ended with status 0"
    grep -qF "already running on the game tree $shown." "$work/$runs-$program.err" ||
      fail "$program started $what did not say why it ended, naming $shown"
    after=$(watched "$@")
    [ "$after" = "$before" ] || fail "$program started $what changed a file: $(diff <(echo "$before") <(echo "$after"))"
    echo "$program started $what ended with status $exit_status and left every file as it was"
  done
  kill -0 "$first" 2>/dev/null || fail "the first program ended when another was started $what"
  pid="$first"
}

# watched FOLDER...: the fingerprints of the folders.
watched() {
  local folder
  for folder in "$@"; do
    echo "== $folder"
    fingerprint "$folder"
  done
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
refused "beside a program in space" "$tree" "$shown_root" "$tree"
clear_start_files

# Another tree runs beside it.
new_tree two kestro
start_to_frame_loop "$tree" kestro
end_by_sigterm "the program on the other tree"
echo "a program on another tree ran beside it"
tree="$work/one"

# Killed with SIGKILL: nothing is left that keeps the next start out.
kill -KILL "${started[0]}"
await_end "${started[0]}" "$END_BOUND" || fail "SIGKILL did not end the program"
start_to_frame_loop "$tree" kestro
echo "a start after SIGKILL runs"

# A program running a module.
kill -TERM "$pid"
await_end "$pid" "$END_BOUND" || fail "SIGTERM did not end the program"
touch "$tree/data/x-stay"
start_to_frame_loop "$tree" kestro
module_processes "$tree"
rm -f "$tree/data/x-stay"
plant_start_files
refused "beside a program running a module" "$tree" "$shown_root" "$tree"
clear_start_files

# The program is gone, its module stays: the next start runs.
kill -KILL "$pid"
await_end "$pid" "$END_BOUND" || fail "SIGKILL did not end the program"
ended "$module" && fail "the module did not outlive the program"
start_to_frame_loop "$tree" kestro
ended "$module" && fail "the module ended before the next start had run"
kill -TERM "$pid"
await_end "$pid" "$END_BOUND" || fail "SIGTERM did not end the program"
[ "$exit_status" = 0 ] || fail "the start beside a lingering module ended with status $exit_status"
echo "a start beside the module of a killed program runs"

# Another tree whose data folder is a link to this one's, and a program
# copied into a folder of its own whose Data is such a link: a start there
# is a start on this tree's data folder, and the other way round.
one="$tree"
shown_data=$(realpath "$one/data")
new_tree linked kestro
linked="$tree"
rm -r "$linked/data"
ln -s "$one/data" "$linked/data"
home="$work/home"
mkdir -p "$home/bin"
cp "$game/bin/kestro" "$home/bin/kestro"
ln -s "$one/data" "$home/Data"
tree="$one"
start_to_frame_loop "$one" kestro
plant_start_files
refused "on a tree whose data folder is a link to the running one's" "$linked" \
  "$(realpath "$linked"): its data folder $shown_data is in use" "$one" "$linked" "$home"
refused "from a folder of its own whose Data is a link to the running one's data folder" "$home" \
  "$(realpath "$home"): its data folder $shown_data is in use" "$one" "$linked" "$home"
clear_start_files
end_by_sigterm "the program beside the linked starts"
start_to_frame_loop "$linked" kestro
plant_start_files
refused "on the tree whose data folder a running program reaches through a link" "$one" "$shown_root" \
  "$one" "$linked" "$home"
clear_start_files
end_by_sigterm "the program on the linked tree"
echo "programs whose data folder is one folder run one at a time"

# A root the player may not list: mode 0711 under another owner. Needs root
# to hand the root to one user and run the program as another.
if [ "$(id -u)" = 0 ]; then
  new_tree closed kestro kestro-oo
  chmod 755 "$work"
  chown -R 65534:65534 "$tree"
  chown 0:0 "$tree"
  chmod 711 "$tree"
  as_player=("${player[@]}")
  start_to_frame_loop "$tree" kestro
  plant_start_files
  refused "on a tree whose root the player cannot list" "$tree" "$(realpath "$tree")" "$tree"
  clear_start_files
  end_by_sigterm "the program on a root the player cannot list"
  as_player=()
  # Its save reached the data folder too.
  [ "$(stat -c %s "$tree/data/Current.BIN" 2>/dev/null)" = 436 ] ||
    fail "the program on a root the player cannot list left no whole game state"
  echo "a root the player cannot list has one program at a time, and its game saved"
else
  echo "not run as root: the root the player cannot list is not tried"
fi
echo "one program per tree test passed"
