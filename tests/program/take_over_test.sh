#!/usr/bin/env bash
# A file of root's in the player's data folder that the game appends to (the
# module's error file, left by an older run by root) is taken over by a copy.
# First it is huge and sparse (32 GiB, more than the machine's memory, mostly
# holes, its last 3 MiB data) on a small drive (a tmpfs of 4 MiB) that cannot
# hold the copy: the player's run goes on, says why in one line, leaves
# root's file as it was, and saves its game at the end as usual. Then it is
# large (48 MiB of lines) and root's program keeps appending to it while
# the player's run takes it over: no line is lost.
source "$(dirname "$0")/program_common.sh"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: a file of root's and a drive of its own are set up as root"
  exit 77
fi

# plant_stale_module TREE: the module x of the tree leaves a command it has
# not taken (x.txt) once it finds the marker make-stale; otherwise it takes
# its work away, as x does.
plant_stale_module() {
  cat > "$1/bin/x" <<'MODULE'
#!/bin/sh
if [ -e ../data/make-stale ]; then
  rm -f ../data/make-stale
  printf 'stale command' > ../data/x.txt
else
  rm -f ../data/xbuff.txt
fi
echo $$ > ../data/x-ran
MODULE
  chown 65534:65534 "$1/bin/x"
}

# make_command_stale DATA: x leaves a command, which it has not taken within
# two game seconds: the watchdog appends it to the error file, removes it
# and runs x again. Returns once x has run twice: the marker is gone (its
# first run) and so is the buffer (its second, which comes only after the
# stale command was taken).
stale_command_taken() { [ ! -e "$1/make-stale" ] && [ ! -e "$1/xbuff.txt" ] && [ -e "$1/x-ran" ]; }
make_command_stale() {
  local data="$1"
  : > "$data/make-stale"
  : > "$data/xbuff.txt"
  chown 65534:65534 "$data/make-stale" "$data/xbuff.txt"
  await_state "$START_BOUND" "$pid" stale_command_taken "$data"
  [ $? = 2 ] && { await_end "$pid" 5; fail "the program ended (status $exit_status) at the stale command"; }
  [ -e "$data/make-stale" ] && fail "the module x did not run within $START_BOUND seconds"
  [ -e "$data/xbuff.txt" ] &&
    fail "the module x was not run again after its command went stale within $START_BOUND seconds"
  [ -e "$data/x.txt" ] && fail "the stale command was left in place"
  return 0
}

new_player_tree take_over
plant_stale_module "$tree"
data="$tree/data"
log="$tree/ZEBdebug.log"
cp -a "$data/." "$work/data-files"
if ! mount -t tmpfs -o size=4m,mode=755,uid=65534,gid=65534 kestro-take-over "$data"; then
  echo "skipped: no tmpfs can be mounted here"
  exit 77
fi
# The program holds the data folder: it is ended before the drive goes.
small_drive="$data"
end_all() {
  local p
  for p in "${started[@]}"; do kill -KILL "$p" 2>/dev/null; done
  wait 2>/dev/null
  ! mountpoint -q "$small_drive" || umount "$small_drive"
  cleanup
}
trap end_all EXIT
cp -a "$work/data-files/." "$data/"
chown -R 65534:65534 "$data"

errors="$data/errors.txt"
truncate -s 32G "$errors"
head -c $((3 << 20)) /dev/urandom | dd of="$errors" bs=1M seek=$(((32 << 10) - 3)) conv=notrunc status=none
chown 0:0 "$errors"
chmod 644 "$errors"
# What shows a change: another file, another size or allocation, a write
# (its time), another owner; and the data itself.
facts() { stat -c '%i %s %b %Y %u:%g %a' "$errors"; tail -c $((3 << 20)) "$errors" | sha256sum; }
before=$(facts)
# The report that says why, as the other refusals are told.
why='..\data\errors.txt could not be written (No space left on device): the file there is as it was.'

start_to_frame_loop "$tree" kestro
make_command_stale "$data"

# The run goes on: the save at its end is made.
rm -f "$data/Current.BIN"
end_by_sigterm "the run after a take-over that could not be copied"
[ "$(stat -c '%s %u' "$data/Current.BIN" 2>/dev/null)" = "436 65534" ] ||
  fail "no whole game state of the player's was saved at the end: $(ls -l "$data")"
[ "$(facts)" = "$before" ] || fail "root's errors.txt was changed: $before became $(facts)"
left=$(ls -a "$data" | grep '\.tmp' || true)
[ -z "$left" ] || fail "temporaries left behind: $left"
count=$(tr -d '\r' < "$log" | grep -Fxc -- "$why" || true)
[ "$count" = 1 ] || fail "'$why' is in the debug log $count times, not once"
tr -d '\r' < "$work/$runs-kestro.err" | grep -Fxq -- "$why" || fail "'$why' is not on standard error"
! grep -Fq 'errors.txt could not be opened' "$log" || fail "a second line follows the one that says why: $(cat "$log")"
echo "a take-over that cannot be copied leaves root's file, says why once, and the run saves"
umount "$small_drive" || fail "the small drive could not be unmounted"

new_player_tree take_over_appended
plant_stale_module "$tree"
data="$tree/data"
log="$tree/ZEBdebug.log"
errors="$data/errors.txt"
# Root's lines 1 to 6000000 (some 48 MiB): the copy takes a while, and
# whatever root's program appends meanwhile comes after them.
first=6000000
seq 1 $first > "$errors"
chown 0:0 "$errors"
chmod 644 "$errors"
stale='Invalid X command: stale command'

# append_as_root FROM: root's program appends the numbers after FROM, a
# line and a write each, opening the file anew each time as a shell's
# ">>" does, until the player's copy has a name: it gets one only once its
# first round is copied, and the take-over looks at the original only
# after that. A line is known to have gone in before that look when, after
# it was written, no copy has a name yet and the file is still root's (it
# cannot have been named and renamed over in between). Writes the last
# number so known and the last one written to ../appended: at most one
# line, the last, falls in the moment between the take-over's last look and
# its rename, which no look can catch.
append_as_root() {
  local n=$1 known=$1 copies until=$((SECONDS + START_BOUND))
  shopt -s nullglob
  while [ $SECONDS -lt $until ] && [ -O "$errors" ]; do
    copies=("$data"/errors.txt.tmp.*)
    [ ${#copies[@]} = 0 ] || break
    n=$((n + 1))
    echo $n >> "$errors"
    copies=("$data"/errors.txt.tmp.*)
    [ ${#copies[@]} = 0 ] && [ -O "$errors" ] && known=$n
  done
  echo "$known $n" > "$tree/appended.tmp"
  mv "$tree/appended.tmp" "$tree/appended"
}

start_to_frame_loop "$tree" kestro
append_as_root $first &
appender=$!
started+=("$appender")
make_command_stale "$data"
await_end "$appender" "$START_BOUND" || fail "root's appending did not stop within $START_BOUND seconds"
read -r known written < "$tree/appended"
[ "$known" -gt $first ] || fail "root's program appended no line before the take-over copied (it wrote up to $written)"
end_by_sigterm "the run that took over a file root's program was appending to"

[ "$(stat -c '%u %a' "$errors")" = "65534 644" ] ||
  fail "errors.txt is not the player's with the mode it had (0644): $(stat -c '%u %a' "$errors")"
count=$(grep -Fxc -- "$stale" "$errors" || true)
[ "$count" = 1 ] || fail "the player's line '$stale' is in errors.txt $count times, not once"
# Every number once, in the order written; the last one written may be
# missing only where it was not known to have gone in before the last look.
lines="$work/lines"
grep -Fxv -- "$stale" "$errors" > "$lines" || true
if ! cmp -s "$lines" <(seq 1 "$written") &&
   ! { [ "$written" != "$known" ] && cmp -s "$lines" <(seq 1 "$known"); }; then
  missing=$(comm -23 <(seq 1 "$written" | sort) <(sort -u "$lines") | wc -l)
  fail "lines of root's were lost or doubled: 1 to $written written, $(wc -l < "$lines") there, $missing missing"
fi
left=$(ls -a "$data" | grep '\.tmp' || true)
[ -z "$left" ] || fail "temporaries left behind: $left"
! grep -Fqs 'errors.txt could not be' "$log" || fail "the take-over was refused: $(grep -F errors.txt "$log")"
echo "a take-over while root's program appends keeps every line it appended ($((written - first)))"
echo "take over test passed"
