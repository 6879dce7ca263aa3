#!/usr/bin/env bash
# A file of root's in the player's data folder that the game appends to (the
# module's error file, left by an older run by root) is taken over by a copy.
# Here it is huge and sparse (32 GiB, more than the machine's memory, mostly
# holes, its last 3 MiB data) on a small drive (a tmpfs of 4 MiB) that cannot
# hold the copy: the player's run goes on, says why in one line, leaves
# root's file as it was, and saves its game at the end as usual.
source "$(dirname "$0")/program_common.sh"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: a file of root's and a drive of its own are set up as root"
  exit 77
fi

new_player_tree take_over
# The module x leaves a command it has not taken (x.txt) once it finds the
# marker make-stale; otherwise it takes its work away, as x does.
cat > "$tree/bin/x" <<'MODULE'
#!/bin/sh
if [ -e ../data/make-stale ]; then
  rm -f ../data/make-stale
  printf 'stale command' > ../data/x.txt
else
  rm -f ../data/xbuff.txt
fi
echo $$ > ../data/x-ran
MODULE
chown 65534:65534 "$tree/bin/x"
data="$tree/data"
log="$tree/ZEBdebug.log"
cp -a "$data/." "$work/data-files"
if ! mount -t tmpfs -o size=4m,mode=755,uid=65534,gid=65534 kestro-take-over "$data"; then
  echo "skipped: no tmpfs can be mounted here"
  exit 77
fi
# The program holds the data folder: it is ended before the drive goes.
end_all() {
  local p
  for p in "${started[@]}"; do kill -KILL "$p" 2>/dev/null; done
  wait 2>/dev/null
  umount "$data"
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
# A command x left and has not taken within two game seconds is stale: the
# watchdog appends it to the error file, removes it and runs x again.
: > "$data/make-stale"
: > "$data/xbuff.txt"
chown 65534:65534 "$data/make-stale" "$data/xbuff.txt"
# x has run twice once the marker is gone (its first run) and so is the
# buffer (its second, which comes only after the stale command was taken).
for _ in $(seq 600); do
  [ ! -e "$data/make-stale" ] && [ ! -e "$data/xbuff.txt" ] && [ -e "$data/x-ran" ] && break
  kill -0 "$pid" 2>/dev/null || { await_end "$pid" 5; fail "the program ended (status $exit_status) at the stale command"; }
  sleep 0.1
done
[ -e "$data/make-stale" ] && fail "the module x did not run within 60 seconds"
[ -e "$data/xbuff.txt" ] && fail "the module x was not run again after its command went stale within 60 seconds"
[ -e "$data/x.txt" ] && fail "the stale command was left in place"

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
echo "take over test passed"
