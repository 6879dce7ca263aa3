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

# await_end PID SECONDS: the process, a child of this shell, has ended within
# that time; its exit status is left in exit_status.
exit_status=""
await_end() {
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && return 1
  wait "$1" 2>/dev/null
  exit_status=$?
}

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
