# Shared by the tests that start the real program, in a window or without a
# display: a throwaway game tree, and waits on processes, each with a bound.
# Sourced, not run.

# lay_out_tree GAME TREE PROGRAM...: a game tree at TREE with the named
# programs of the build's tree GAME and its data. The program finds its tree
# from its own path, so it is copied, not linked, and the player's saved
# state is never read or written.
lay_out_tree() {
  local game="$1" tree="$2" name f
  shift 2
  mkdir -p "$tree/bin" "$tree/data" "$tree/GALLERY" "$tree/MOVIES"
  for name in "$@"; do
    cp "$game/bin/$name" "$tree/bin/$name" || return 1
  done
  for f in supports.qxt critter1.qxc starmap3.map; do
    if [ -e "$game/data/$f" ]; then cp "$game/data/$f" "$tree/data/$f" || return 1; fi
  done
}

# How long a program is given to get where a test waits for it: through its
# start to its frame loop or a report (START_BOUND), through its shut-down to
# its end (END_BOUND). Many times what a quiet machine needs: the sanitizer
# build on a machine whose every core is busy with another build takes tens
# of seconds for a start, and a bound is only reached when something is
# wrong.
START_BOUND=120
END_BOUND=60
# How long a program is watched for a step it must not take (going on past a
# screen that waits for a key): a program that takes it does so within a
# frame of its loop, and this is many such frames on a busy machine. A test
# that passes waits this long.
HOLD_BOUND=10

# await_end PID SECONDS: the process, a child of this shell, has ended within
# that time; its exit status is left in exit_status.
exit_status=""
await_end() {
  local until=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null; do
    [ $SECONDS -lt $until ] || return 1
    sleep 0.1
  done
  wait "$1" 2>/dev/null
  exit_status=$?
}

# await_state SECONDS PID CHECK...: CHECK (a command) holds within that time
# while the process, a child of this shell, runs. Status 0 once it holds, 1
# when the time ran out, 2 when the process ended first (CHECK is tried once
# more then: what it looks for may have come just before the end).
await_state() {
  local until=$((SECONDS + $1)) pid="$2"
  shift 2
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      "$@" && return 0
      return 2
    fi
    [ $SECONDS -lt $until ] || return 1
    sleep 0.1
  done
}

# has_line FILE TEXT: a line of the file (its carriage returns aside) holds
# the text.
has_line() { tr -d '\r' 2>/dev/null < "$1" | grep -Fq -- "$2"; }

# ended PID: the process is gone, only waits to be reaped (Z) or is being
# reaped (X). Its status line is read once: whoever inherited the process
# reaps it when it will, and a look for the file followed by a read of it
# takes a process reaped in between for one still running.
ended() {
  local line
  { read -r line < "/proc/$1/stat"; } 2>/dev/null || return 0
  [[ $line == *") "[ZX]" "* ]]
}
# status_of PID: the process's status line, for a failure report.
status_of() { cat "/proc/$1/stat" 2>/dev/null || echo "$1 gone"; }

# await_ended SECONDS PID...: every one of the processes (children of this
# shell or not) has ended within that time; otherwise says which have not.
# A process seen ended stays so: it is not looked at again, since once
# reaped its number may go to another.
await_ended() {
  local seconds="$1" p
  shift
  local -A seen=()
  for _ in $(seq $((seconds * 10))); do
    for p in "$@"; do
      if [ -z "${seen[$p]:-}" ] && ended "$p"; then seen[$p]=yes; fi
    done
    [ ${#seen[@]} -eq $# ] && return 0
    sleep 0.1
  done
  for p in "$@"; do
    [ -n "${seen[$p]:-}" ] || echo "still running: $(status_of "$p")"
  done
  return 1
}

# lay_probe FILE: an empty file at FILE, the owner's of its folder (as root):
# the game's clean-up of another user's file there would be refused, and
# said. Made under another name and renamed, so that the game never meets
# it before it is the owner's.
lay_probe() {
  local made
  made="$(dirname "$1")/.probe.$$"
  : > "$made"
  [ "$(id -u)" = 0 ] && chown --reference="$(dirname "$1")/." "$made"
  mv -f "$made" "$1"
}

# await_request_taken TREE PID SECONDS: the program, past its start-up, has
# run a frame of its space loop since this call. An empty request file laid
# down at ../data/COMM.BIN is read and taken away at every such frame, and
# asks for nothing. Status as await_state's.
await_request_taken() {
  lay_probe "$1/data/COMM.BIN"
  await_state "$3" "$2" test ! -e "$1/data/COMM.BIN"
}

# plant_frame_counter TREE: the tree's module x counts frames of the space
# loop for await_frames. The watchdog runs x at every frame while
# ../data/xbuff.txt is there and ../data/x.txt is not; x counts down the
# number in ../data/x-frames and, once it is out, says so in
# ../data/x-counted and takes the buffer away. Each run saves the game
# first, as any module's does.
plant_frame_counter() {
  cat > "$1/bin/x" <<'MODULE'
#!/bin/sh
n=$(cat ../data/x-frames 2>/dev/null)
if [ "${n:-0}" -gt 1 ] 2>/dev/null; then
  echo $((n - 1)) > ../data/x-frames
else
  : > ../data/x-counted
  rm -f ../data/xbuff.txt ../data/x-frames
fi
MODULE
  chmod 755 "$1/bin/x"
}

# await_frames TREE PID COUNT SECONDS: the program has run COUNT frames of
# its space loop since this call (plant_frame_counter). A buffer laid down
# before the start-up's clean-up is taken away by it, and laid down again.
# Status as await_state's.
await_frames() {
  rm -f "$1/data/x-counted"
  echo "$3" > "$1/data/x-frames"
  : > "$1/data/xbuff.txt"
  await_state "$4" "$2" frames_counted "$1"
}
# frames_counted TREE: the count is out; a buffer gone before it was is laid
# down again.
frames_counted() {
  [ -e "$1/data/x-counted" ] && return 0
  [ -e "$1/data/xbuff.txt" ] || : > "$1/data/xbuff.txt"
  return 1
}
