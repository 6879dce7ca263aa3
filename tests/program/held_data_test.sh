#!/usr/bin/env bash
# Every file of the data folder comes from the data folder the start holds.
# A player who renames the data folder of root's shared tree away while
# root's run plays, and moves in a folder of theirs or a link to a third
# user's private folder, gets nothing and gives nothing: root's exit save
# goes to the folder it started with, and what was moved in stays as it
# was. Two data folders whose names differ only in case: the one the start
# holds is the only one the game reads, removes or writes. Without /proc the
# start says that it cannot learn its own path.
source "$(dirname "$0")/program_common.sh"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: only root runs on another user's tree and acts as a third user"
  exit 77
fi

chmod 755 "$work"
users=$(getent group users | cut -d: -f3)
users=${users:-100}
# A player in the group that shares root's tree; and daemon (1), a third user.
in_group=(setpriv --reuid=65534 --regid=65534 --groups="$users" --)
third=1
marks="$work/marks"
mkdir -m 1777 "$marks"

# await_frame_in DATA PID WHAT: a frame of the loop took the request file
# laid in the data folder DATA (the one the program holds).
await_frame_in() {
  lay_probe "$1/COMM.BIN"
  await_state "$START_BOUND" "$2" test ! -e "$1/COMM.BIN"
  case $? in
    1) fail "$3: no frame of the loop took the request file in $1 within $START_BOUND seconds" ;;
    2) fail "$3: the program ended before a frame of its loop" ;;
  esac
}

shared="$work/shared"
mkdir "$shared"
chown root:"$users" "$shared"
chmod 2775 "$shared"

# 1. Root's shared tree: the data folder renamed away during the run and a
# folder of the player's, or a link to a third user's private folder, put at
# its name.
private="$work/thirds-private"
mkdir -m 700 "$private"
printf 'private\n' > "$private/notes.txt"
chown -R "$third:$third" "$private"
for put in folder link; do
  what="root's data folder swapped for the player's $put"
  new_tree "roots-$put" kestro
  mv "$tree" "$shared/roots-$put"
  tree="$shared/roots-$put"
  chown root:"$users" "$tree" "$tree/data"
  chmod 2775 "$tree" "$tree/data"
  start_to_frame_loop "$tree" kestro
  "${in_group[@]}" mv "$tree/data" "$tree/data.held" || fail "$what: the player could not rename it"
  if [ $put = folder ]; then
    "${in_group[@]}" mkdir "$tree/data" || fail "$what: the player could not put their folder there"
    moved_in="$tree/data"
  else
    "${in_group[@]}" ln -s "$private" "$tree/data" || fail "$what: the player could not put their link there"
    moved_in="$private"
  fi
  before=$(fingerprint "$moved_in")
  await_frame_in "$tree/data.held" "$pid" "$what"
  end_by_sigterm "$what"
  [ -s "$tree/data.held/Current.BIN" ] || fail "$what: the exit save is not in the folder the run started with"
  after=$(fingerprint "$moved_in")
  [ "$after" = "$before" ] || fail "$what: what was moved in changed: $(diff <(echo "$before") <(echo "$after"))"
  echo "$what: the run kept to its own data folder and left what was moved in alone"
done

# 2. A player's tree with DATA, theirs, and a case twin data, a third
# user's, holding the watchdog's buffer: root's run becomes the player, and
# neither reads, removes nor writes anything in the twin (its module x
# never runs, since the buffer is not in the folder held).
new_player_tree twin
printf '#!/bin/sh\nrm -f ../DATA/xbuff.txt\nid -u > %s/x-ran\n' "$marks" > "$tree/bin/x"
chown 65534:65534 "$tree/bin/x"
chmod 755 "$tree/bin/x"
mv "$tree/data" "$tree/DATA"
mkdir "$tree/data"
: > "$tree/data/xbuff.txt"
printf 'the third user'"'"'s own\n' > "$tree/data/errors.txt"
chown -R "$third:$third" "$tree/data"
before=$(fingerprint "$tree/data")
as_player=()
start "$tree" kestro
what="a case twin of the data folder"
await_frame_in "$tree/DATA" "$pid" "$what"
await_frame_in "$tree/DATA" "$pid" "$what"
grep -qF "Kestro runs as nobody" "$work/$runs-kestro.err" || fail "$what: root's run did not become the player"
end_by_sigterm "$what"
[ -e "$marks/x-ran" ] && fail "$what: the module x ran for the twin's buffer"
[ -s "$tree/DATA/Current.BIN" ] || fail "$what: the exit save is not in the folder held"
after=$(fingerprint "$tree/data")
[ "$after" = "$before" ] || fail "$what: the twin changed: $(diff <(echo "$before") <(echo "$after"))"
echo "$what: the game kept to the folder it holds"

# 3. Without /proc the program cannot learn its own path: the start says so
# in its own words and ends with status 1, having made nothing.
if ! unshare -m sh -c 'umount -l /proc' 2>/dev/null; then
  echo "without /proc: not tried, this machine gives no mount namespace of its own"
  echo "held data test passed"
  exit 0
fi
new_tree no-proc kestro
before=$(fingerprint "$tree")
runs=$((runs + 1))
ASAN_OPTIONS=detect_leaks=0 unshare -m sh -c 'umount -l /proc && exec "$0"' "$tree/bin/kestro" \
  < /dev/null 2> "$work/$runs-kestro.err" &
pid=$!
started+=("$pid")
await_end "$pid" "$END_BOUND" || fail "without /proc: the program did not end by itself"
[ "$exit_status" = 1 ] || fail "without /proc: exit status $exit_status, not 1"
grep -qF "The program could not learn its own path from the system (is /proc mounted?)" "$work/$runs-kestro.err" ||
  fail "without /proc: the start did not say why: $(cat "$work/$runs-kestro.err")"
[ "$(fingerprint "$tree")" = "$before" ] || fail "without /proc: the tree changed"
echo "without /proc: the start said it cannot learn its own path and ended"
echo "held data test passed"
