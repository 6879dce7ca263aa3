# Shared by the tests of root's runs on trees where a player's program
# stands: the players' group, a player's program that marks when it runs,
# and waits bounded as every wait of these tests is. Sourced after
# program_common.sh, as root.

chmod 755 "$work"
# The players' group, as a shared machine has it.
users=$(getent group users | cut -d: -f3)
users=${users:-100}
# A player in that group.
in_group=(setpriv --reuid=65534 --regid=65534 --groups="$users" --)
# Where a player's program marks that it ran, whoever runs it.
marks="$work/marks"
mkdir -m 1777 "$marks"

# players_module FILE: a module of a player's: it marks that it ran, and as
# whom, and takes the watchdog's buffer away.
players_module() {
  printf '#!/bin/sh\nrm -f ../data/xbuff.txt\nid -u >> %s/player-ran\n' "$marks" > "$1"
  chmod 755 "$1"
}

# no_player_run WHAT: no player's program ran.
no_player_run() {
  [ -e "$marks/player-ran" ] && fail "$1: the player's program ran as user $(head -n 1 "$marks/player-ran")"
  return 0
}

# await PID WHAT CHECK...: the check holds within START_BOUND seconds while
# the program runs.
await() {
  local pid="$1" what="$2" waited
  shift 2
  await_state "$START_BOUND" "$pid" "$@"
  waited=$?
  [ $waited = 2 ] && fail "$what: the program ended first"
  [ $waited = 1 ] && fail "$what: not within $START_BOUND seconds: $*"
  return 0
}
gone() { [ ! -e "$1" ]; }
