# Shared by the tests of the real program without a display (SDL's dummy
# video driver): game trees in a throwaway folder, the program started in
# them and awaited with a bound on every wait, and whatever is still running
# ended at exit. Sourced, not run. Needs: $1 the build's game tree.
set -u
game="$1"
[ -x "$game/bin/kestro" ] || { echo "no program at $game/bin/kestro"; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../support/program_run.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
# Every program started here, and the processes of modules as they are seen.
started=()
strays=()
cleanup() {
  local p
  for p in "${started[@]}" "${strays[@]}"; do kill -KILL "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  local f
  echo "FAIL: $1"
  for f in "$work"/*.err "$work"/*/ZEBdebug.log; do
    [ -s "$f" ] && { echo "--- $f"; tail -n 20 "$f"; }
  done
  exit 1
}

# new_tree NAME PROGRAM...: a game tree in the work folder with the named
# programs and the module x (see start_to_frame_loop); sets tree.
new_tree() {
  tree="$work/$1"
  shift
  lay_out_tree "$game" "$tree" "$@" || fail "no game tree at $tree"
  cat > "$tree/bin/x" <<'MODULE'
#!/bin/sh
# The watchdog runs x at a frame while ../data/xbuff.txt is there and
# ../data/x.txt is not: taking the buffer away, it runs once. It takes away
# the game state saved for it too, so that the one found later is the
# shut-down's, and says that it ran; with ../data/x-stay there it stays,
# with a child, until it is ended (ten minutes, far past any bound of a
# wait for the game's end).
rm -f ../data/xbuff.txt ../data/Current.BIN
if [ -e ../data/x-stay ]; then
  sleep 600 &
  echo $$ $! > ../data/x-ran.tmp
else
  echo $$ > ../data/x-ran.tmp
fi
mv ../data/x-ran.tmp ../data/x-ran
wait
MODULE
  chmod 755 "$tree/bin/x"
}

# The command that starts a program as the user nobody, a player.
player=(setpriv --reuid=65534 --regid=65534 --clear-groups --)

# new_player_tree NAME FOLDER...: a game tree with kestro as new_tree lays
# it, whose module x only marks that it ran and leaves the game state
# alone, and the named folders in the work folder (set as $folders). As
# root, the tree and the folders go to the user nobody and the program runs
# as that user: root would write where a player cannot.
new_player_tree() {
  new_tree "$1" kestro
  shift
  cat > "$tree/bin/x" <<'MODULE'
#!/bin/sh
rm -f ../data/xbuff.txt
echo $$ > ../data/x-ran
MODULE
  folders=()
  local name
  for name in "$@"; do
    mkdir -p "$work/$name"
    folders+=("$work/$name")
  done
  if [ "$(id -u)" = 0 ]; then
    chmod 755 "$work"
    chown -R 65534:65534 "$tree" "${folders[@]}"
    as_player=("${player[@]}")
  fi
}

# start TREE PROGRAM: starts the program with its standard error in a file
# of the work folder, through the command in as_player if one is set (a
# test that runs the program as another user); sets pid.
runs=0
as_player=()
start() {
  runs=$((runs + 1))
  "${as_player[@]}" "$1/bin/$2" 2>"$work/$runs-$2.err" &
  pid=$!
  started+=("$pid")
}

# await_frame_loop TREE PID: the program, started with ../data/xbuff.txt in
# place, has reached its frame loop. Its start-up removes the buffer; laid
# down again once, it makes the watchdog run the module x at a frame.
await_frame_loop() {
  local waited
  await_state "$START_BOUND" "$2" test ! -e "$1/data/xbuff.txt"
  waited=$?
  [ $waited = 2 ] && fail "the program ended during its start"
  [ $waited = 1 ] && fail "the start-up did not remove the watchdog's buffer within $START_BOUND seconds"
  : > "$1/data/xbuff.txt"
  await_state "$START_BOUND" "$2" test -e "$1/data/x-ran"
  waited=$?
  [ $waited = 2 ] && fail "the program ended before its frame loop"
  [ $waited = 1 ] && fail "the watchdog did not run the module x within $START_BOUND seconds"
  return 0
}

# await_frame TREE PID WHAT: the program, past its start-up, has run a frame
# of its loop since this call (await_request_taken): unlike the module x,
# whose run saves the game first, the request file changes nothing else.
await_frame() {
  await_request_taken "$1" "$2" "$START_BOUND"
  case $? in
    1) fail "$3: no frame of the loop took the request file within $START_BOUND seconds" ;;
    2) fail "$3: the program ended before a frame of its loop" ;;
  esac
}

# start_to_frame_loop TREE PROGRAM: starts the program and waits until it
# runs its frame loop; sets pid.
start_to_frame_loop() {
  rm -f "$1/data/x-ran" "$1/data/x.txt"
  : > "$1/data/xbuff.txt"
  start "$1" "$2"
  await_frame_loop "$1" "$pid"
}

# module_processes TREE: the module x, staying (x-stay), and its child; sets
# module and module_child.
module_processes() {
  module="" module_child=""
  local until=$((SECONDS + START_BOUND))
  while [ $SECONDS -lt $until ]; do
    { read -r module module_child < "$1/data/x-ran"; } 2>/dev/null
    [ -n "$module_child" ] && break
    sleep 0.1
  done
  [ -n "$module_child" ] || fail "the module x did not note its child"
  strays+=("$module" "$module_child")
}

# fingerprint TREE: every entry of the tree with its type, mode, size and
# link target, and every file's digest.
fingerprint() {
  (cd "$1" && find . -printf '%y %m %s %p %l\n' | LC_ALL=C sort &&
     find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}

# new_saves_tree NAME: a player's tree (new_player_tree) and a folder of
# saves beside it (saves).
new_saves_tree() {
  new_player_tree "$1" kept
  saves="$work/kept"
}

# end_by_sigterm WHAT: a SIGTERM ends the running program through its save
# (within END_BOUND seconds), with status 0.
end_by_sigterm() {
  kill -TERM "$pid"
  await_end "$pid" "$END_BOUND" || fail "$1: the program did not end within $END_BOUND seconds of SIGTERM"
  [ "$exit_status" = 0 ] || fail "$1: exit status $exit_status"
}

# run_and_quit WHAT: the program comes up to its frame loop (through the
# command in as_player, if set) and a SIGTERM ends it through its save, with
# status 0 and no temporary left in the tree's data folder or the saves.
run_and_quit() {
  start_to_frame_loop "$tree" kestro
  end_by_sigterm "$1"
  local left
  left=$(ls -a "$tree/data" "$saves" | grep '\.tmp' || true)
  [ -z "$left" ] || fail "$1: temporaries left behind: $left"
}
