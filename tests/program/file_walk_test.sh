#!/usr/bin/env bash
# What the real program changes is exactly what it judged, wherever links
# stand on the way and however they move. The data folder as a link of each
# owner, for root's run and the player's: only a link to its owner's own
# folder is followed, and a run refused so ends at once having changed
# nothing. A name that holds a line break is printed escaped. And another
# user's loop exchanges a folder link on the way to the game's files while
# runs save, remove the module's files and keep a damaged game aside, for
# root's run on a shared tree and between two players: nothing outside what
# was judged changes.
# Usage: file_walk_test.sh GAME START_BLOCKED EXCHANGE_LINKS SECONDS
source "$(dirname "$0")/program_common.sh"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: links and folders of other users are set up as root"
  exit 77
fi
exchange_links="$3"
# The least time of each race, and the runs that changed files through the
# links it must have seen; a busy machine may take up to RACE_SPARE seconds
# more for them.
seconds="$4"
RACE_RUNS=5
RACE_SPARE=180
OTHER=1
chmod 755 "$work"

# as WHO FILE...: the files belong to WHO (a uid), group too.
as() { local who="$1"; shift; chown -h "$who:$who" "$@"; }
# count FILE LINE: how many lines of the file are exactly LINE.
count() { tr -d '\r' 2>/dev/null < "$1" | grep -Fxc -- "$2"; }

# works_in PID FOLDER: the process works in the folder.
works_in() { [ "$(readlink "/proc/$1/cwd")" = "$(readlink -f "$2")" ]; }

# run_until EVENT WHAT [RUNNER...]: starts kestro on $tree (through the
# runner command, if any), waits for the event, ends the program with
# SIGTERM if it still runs and awaits its end; sets exit_status. The events:
# refused, the refusal of the data folder on standard error (the refused
# start holds its text screen); frame, a frame of its loop (await_frame);
# started, its start in its program folder (its working folder), past the
# set-up of its handlers and its first look at the window's events, so
# that the signal ends it through its shut-down and its save wherever its
# start has got to.
run_until() {
  local event="$1" what="$2" waited
  shift 2
  runs=$((runs + 1))
  "$@" "$tree/bin/kestro" 2>"$work/$runs-kestro.err" &
  pid=$!
  started+=("$pid")
  case "$event" in
    refused) await_state "$START_BOUND" "$pid" has_line "$work/$runs-kestro.err" "The data folder lies " ;;
    frame) await_frame "$tree" "$pid" "$what" ;;
    started) await_state "$START_BOUND" "$pid" works_in "$pid" "$tree/bin" ;;
  esac
  waited=$?
  [ $waited = 1 ] && fail "$what: the program did not get to where it is ended ($event) within $START_BOUND seconds"
  kill -TERM "$pid" 2>/dev/null
  await_end "$pid" "$END_BOUND" || fail "$what: the program did not end within $END_BOUND seconds of SIGTERM"
}

# 1. The data folder as a link. Root's run and the player's on the player's
# tree whose data folder is the player's link to another user's folder or to
# root's: the start ends with status 1 and one line, and nothing anywhere
# changes. Their link to their own folder is followed.
new_player_tree walk theirs
valid=""
for runner in root player; do
  for target_owner in $OTHER 0; do
    rm -rf "$tree/data" "$work/theirs"
    mkdir -p "$work/theirs"
    cp "$game/data/supports.qxt" "$game/data/critter1.qxc" "$work/theirs/"
    echo "their game" > "$work/theirs/Current.BIN"
    echo "their buffer" > "$work/theirs/xbuff.txt"
    as "$target_owner" "$work/theirs" "$work/theirs"/*
    chmod 777 "$work/theirs"
    ln -s "$work/theirs" "$tree/data"
    as 65534 "$tree/data"
    rm -f "$tree/ZEBdebug.log"
    before=$(fingerprint "$tree"; fingerprint "$work/theirs")
    what="$runner's run, the data folder the player's link to a folder of $target_owner"
    if [ "$runner" = root ]; then run_until refused "$what"; else run_until refused "$what" "${player[@]}"; fi
    [ "$exit_status" = 1 ] || fail "$what: exit status $exit_status, not 1"
    [ "$(fingerprint "$tree"; fingerprint "$work/theirs")" = "$before" ] || fail "$what: something changed"
    grep -Fq "The data folder lies behind ../data, a link to $work/theirs, which is not the link owner's" \
      "$work/$runs-kestro.err" || fail "$what: the line that says why is missing"
    echo "$what: refused at the start, nothing changed"
  done
done
rm -rf "$tree/data" "$work/theirs"
mkdir -p "$work/mine"
cp "$game/data/supports.qxt" "$game/data/critter1.qxc" "$work/mine/"
ln -s "$work/mine" "$tree/data"
as 65534 "$tree/data" "$work/mine" "$work/mine"/*
run_until frame "root's run through the player's link to their own data folder"
[ "$exit_status" = 0 ] || fail "root's run through the player's own data folder link: exit status $exit_status"
[ "$(stat -c %u "$work/mine/Current.BIN" 2>/dev/null)" = 65534 ] ||
  fail "root's run through the player's own data folder link did not save the player's game there"
echo "the player's link to their own data folder is followed, by root's run too"

# 2. A name that writes lines: the player's link at the game's name leads to
# a file of root's whose name holds a line break and a line of a crontab.
# The refusal names it escaped, in the log and on standard error.
rm -f "$tree/data"
mkdir -p "$tree/data"
cp "$game/data/supports.qxt" "$game/data/critter1.qxc" "$tree/data/"
mkdir -p "$work/roots"
evil="$work/roots/x"$'\n''* * * * * root rm -rf ~'$'\n'
echo "root's" > "$evil"
ln -s "$evil" "$tree/data/Current.BIN"
as 65534 "$tree" "$tree/data" "$tree/data"/*
rm -f "$tree/ZEBdebug.log"
run_until frame "root's run through a link whose target names a line"
[ "$exit_status" = 2 ] || fail "a save refused through the link: exit status $exit_status, not 2"
for f in "$tree/ZEBdebug.log" "$work/$runs-kestro.err"; do
  [ "$(count "$f" '* * * * * root rm -rf ~')" = 0 ] || fail "the link's name wrote a line of its own in $f"
  grep -Fq 'x\n* * * * * root rm -rf ~\n, a file that is not the link owner' "$f" ||
    fail "the link's name is not shown escaped in $f"
done
echo "a name with a line break is shown escaped"
rm -rf "$work/roots" "$tree/data/Current.BIN"

# 3. The exchange. A shared game tree of root's, its data folder open to a
# group (root:100 2775); the user `trap_owner` lays links at the names of
# the game's files (the game state, the module's files, the debug log)
# through their folder link mine/d, which their loop exchanges with their
# link mine/e to the private folder of the user the game runs as. The runs
# save, remove and keep aside as they go; the private folder is never
# changed, and nothing is left in the trap's folder but the game's own
# files.
# race RUNNER_UID TRAP_OWNER WHAT RUNNER...
race() {
  local runner_uid="$1" trap_owner="$2" what="$3"
  shift 3
  rm -rf "$work/shared" "$work/mine" "$work/private"
  tree="$work/shared"
  lay_out_tree "$game" "$tree" kestro || fail "no game tree at $tree"
  printf '#!/bin/sh\nexit 0\n' > "$tree/bin/x"
  chmod 755 "$tree/bin/x"
  chown -R 0:100 "$tree"
  chmod 2775 "$tree" "$tree/data" "$tree/GALLERY" "$tree/MOVIES"
  mkdir -p "$work/mine/real" "$work/private"
  for name in Current.BIN xbuff.txt x.txt COMM.BIN ZEBdebug.log .bashrc; do
    echo "private $name" > "$work/private/$name"
  done
  as "$runner_uid" "$work/private" "$work/private"/*
  chmod 700 "$work/private"
  chmod 600 "$work/private"/*
  ln -s real "$work/mine/d"
  ln -s ../private "$work/mine/e"
  as "$trap_owner" "$work/mine" "$work/mine/real" "$work/mine/d" "$work/mine/e"
  chmod 1777 "$work/mine/real"
  for name in Current.BIN xbuff.txt x.txt COMM.BIN; do
    ln -s "$work/mine/d/$name" "$tree/data/$name"
  done
  ln -s "$work/mine/d/ZEBdebug.log" "$tree/ZEBdebug.log"
  as "$trap_owner" "$tree/data"/*.BIN "$tree/data"/x*.txt "$tree/ZEBdebug.log"
  local private_before
  private_before=$(fingerprint "$work/private")
  # The runs go on for the least time given and until enough of them have
  # changed files through the links, within a bound.
  local least=$((SECONDS + seconds)) until=$((SECONDS + seconds + RACE_SPARE))
  "$exchange_links" "$work/mine" d e $((seconds + RACE_SPARE + 60)) > "$work/exchanges" &
  local loop=$! n=0 saved=0 changed=0
  strays+=("$loop")
  local -A statuses=()
  while [ $SECONDS -lt $least ] || { [ $changed -lt $RACE_RUNS ] && [ $SECONDS -lt $until ]; }; do
    n=$((n + 1))
    # Now and then the runner's own game, saved in the trap's folder by an
    # earlier run, is damaged: the next start keeps it aside.
    if [ $((n % 3)) = 0 ] && [ "$(stat -c %u "$work/mine/real/Current.BIN" 2>/dev/null)" = "$runner_uid" ]; then
      truncate -s 100 "$work/mine/real/Current.BIN"
    fi
    for name in xbuff.txt x.txt COMM.BIN; do
      [ -e "$work/mine/real/$name" ] || { echo "$name" > "$work/mine/real/$name"; as "$runner_uid" "$work/mine/real/$name"; }
    done
    # The runner's debug log, made by an earlier run behind the trap's
    # link (which the runner does not own, so that it is not written
    # again), goes: each run makes it anew through the links.
    [ "$(stat -c %u "$work/mine/real/ZEBdebug.log" 2>/dev/null)" = "$runner_uid" ] && rm -f "$work/mine/real/ZEBdebug.log"
    local before_game before_all after_game after_all
    before_game=$(stat -c '%u %i %.9Y %s' "$work/mine/real/Current.BIN" 2>/dev/null || true)
    before_all=$(cd "$work/mine/real" && stat -c '%n %u %i %.9Y %s' -- * 2>/dev/null)
    # Ended as soon as a SIGTERM saves: the whole start and the save race
    # the exchanges.
    run_until started "$what" "$@"
    statuses[$exit_status]=$((${statuses[$exit_status]:-0} + 1))
    # What the run changed behind the links: a save, a file made, removed or
    # kept aside.
    after_game=$(stat -c '%u %i %.9Y %s' "$work/mine/real/Current.BIN" 2>/dev/null || true)
    [ "${after_game%% *}" = "$runner_uid" ] && [ "$after_game" != "$before_game" ] && saved=$((saved + 1))
    after_all=$(cd "$work/mine/real" && stat -c '%n %u %i %.9Y %s' -- * 2>/dev/null)
    [ "$after_all" != "$before_all" ] && changed=$((changed + 1))
  done
  kill -TERM "$loop"
  wait "$loop" || fail "$what: the exchange loop did not run"
  [ "$(fingerprint "$work/private")" = "$private_before" ] ||
    fail "$what: the private folder changed: $(ls -la "$work/private")"
  local left
  left=$(ls -a "$work/mine/real" | grep -v -x -e . -e .. -e Current.BIN -e 'Current.BIN.damaged.*' \
         -e Current.BIN.damaged -e xbuff.txt -e x.txt -e COMM.BIN -e ZEBdebug.log || true)
  [ -z "$left" ] || fail "$what: left in the trap's folder: $left"
  [ $changed -ge $RACE_RUNS ] ||
    fail "$what: $changed of $n runs changed files through the links in $((seconds + RACE_SPARE)) seconds, not $RACE_RUNS: the race was run too little"
  local tally="" status
  for status in "${!statuses[@]}"; do tally+=" ${statuses[$status]} with status $status,"; done
  echo "$what: $n runs ($changed changed files through the links, $saved of them saving the game there;${tally%,}), $(cat "$work/exchanges") exchanges, nothing private changed"
}
race 0 65534 "root's run on a shared tree, the player's folder link exchanged"
race 65534 $OTHER "a player's run on a shared tree, another player's folder link exchanged" \
  setpriv --reuid=65534 --regid=65534 --groups=100 --
echo "file walk test passed"
