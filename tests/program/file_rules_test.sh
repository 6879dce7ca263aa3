#!/usr/bin/env bash
# The one rule for every change the real program makes to a file, met as
# players meet it. The player (the user nobody) runs the game on their tree:
# another user's files in their data folder are neither saved over nor
# removed, and the start's clean-up takes only what a killed save of the
# player's left. Root runs the game on the player's tree (sudo): it runs as
# the player, so that the player's links to root's files change nothing of
# root's and what the run makes is the player's; a damaged 0600 game it
# keeps aside is followed by a 0600 game of the player's, and the surface
# position saved with it goes aside beside it.
source "$(dirname "$0")/program_common.sh"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: files of other users are set up as root"
  exit 77
fi

# 1 is a system user's number (not the player, not root).
OTHER=1
new_player_tree rules saves roots
saves="$work/saves"
roots="$work/roots"
data="$tree/data"
log="$tree/ZEBdebug.log"
chown root:root "$roots"
chmod 755 "$roots"

# count FILE LINE: how many lines of the file are exactly LINE.
count() { tr -d '\r' 2>/dev/null < "$1" | grep -Fxc -- "$2"; }
# owned FILE OWNER WHAT: the file is there and belongs to OWNER (uid:gid).
owned() {
  [ "$(stat -c %u:%g "$1" 2>/dev/null)" = "$2" ] || fail "$3: $1 is $(stat -c %u:%g "$1" 2>/dev/null || echo gone), not $2's"
}
# as WHO FILE...: the files belong to WHO (a uid), group too.
as() { local who="$1"; shift; chown -h "$who:$who" "$@"; }

# A first run of the player's leaves a whole game state to copy.
run_and_quit "the player's first run"
valid="$work/valid.bin"
cp "$data/Current.BIN" "$valid"

# 1. The player's run. Another user's position in the player's data folder
# is neither saved over nor removed at the end; temporaries of another
# user, a second name of the player's file and names the player's save
# never makes stay; the leftovers of the player's killed saves go, in the
# data folder, beside the game state's link's file and in the gallery.
echo "their position" > "$data/Surface.BIN"
as $OTHER "$data/Surface.BIN"
rm -f "$data/Current.BIN"
cp "$valid" "$saves/game.sav"
ln -s "$saves/game.sav" "$data/Current.BIN"
echo "notes" > "$data/notes.txt"
ln "$data/notes.txt" "$data/Current.BIN.tmp.45"
stay=("$data/Current.BIN.tmp.44" "$tree/GALLERY/WIDE9997.BMP.tmp.12" "$saves/GAME.SAV.tmp.55" "$saves/Game.Sav.tmp.56")
go=("$saves/game.sav.tmp.57" "$data/current.bin.tmp.58" "$tree/GALLERY/WIDE9998.BMP.tmp.9")
for f in "${stay[@]}" "${go[@]}"; do echo "left" > "$f"; done
as 65534 "$data/Current.BIN" "$saves/game.sav" "$data/notes.txt" "${stay[@]}" "${go[@]}"
as $OTHER "$data/Current.BIN.tmp.44" "$tree/GALLERY/WIDE9997.BMP.tmp.12"
rm -f "$log"
start_to_frame_loop "$tree" kestro
end_by_sigterm "the player's run beside another user's files"
[ "$(cat "$data/Surface.BIN")" = "their position" ] || fail "another user's position was changed or removed"
owned "$data/Surface.BIN" $OTHER:$OTHER "the player's run"
[ "$(count "$log" '..\DATA\Surface.BIN belongs to another user: not removed.')" = 1 ] ||
  fail "the refused removal of another user's position is not in the log once"
for f in "${stay[@]}"; do [ "$(cat "$f" 2>/dev/null)" = left ] || fail "the clean-up took $f"; done
[ "$(cat "$data/Current.BIN.tmp.45")" = notes ] && [ "$(cat "$data/notes.txt")" = notes ] ||
  fail "the clean-up took a second name of the player's file"
for f in "${go[@]}"; do [ -e "$f" ] && fail "a leftover of the player's killed save stayed: $f"; done
[ -L "$data/Current.BIN" ] || fail "the game state's link went"
echo "another user's files stay whole; the clean-up takes only the player's leftovers"
rm -f "$data/Surface.BIN" "$data/Current.BIN.tmp.4"* "$data/notes.txt" "${stay[@]}"

# 2. Root's run on the player's tree, where the player's links xbuff.txt,
# Surface.BIN and Current.BIN lead to three files of root's outside the
# tree, unreadable to others (0600) or readable (0644): nothing of root's
# is read, removed, kept aside or written, the links stay, the save is withheld
# (status 2) and a line says why. A debug log of root's an older run left
# in the tree is the player's once this run has written it; nothing in the
# tree is root's after the run.
# The module x the watchdog runs while the buffer is there leaves it be:
# the player's link under its name is what is tested.
printf '#!/bin/sh\nexit 0\n' > "$tree/bin/x"
for mode in 600 644; do
  rm -f "$roots"/* "$data/Current.BIN" "$data/Surface.BIN" "$data/xbuff.txt"
  cp "$valid" "$roots/current"
  echo "root's buffer" > "$roots/buffer"
  echo "root's position" > "$roots/surface"
  chown root:root "$roots"/*
  chmod "$mode" "$roots"/*
  ln -s "$roots/current" "$data/Current.BIN"
  ln -s "$roots/surface" "$data/Surface.BIN"
  ln -s "$roots/buffer" "$data/xbuff.txt"
  as 65534 "$data/Current.BIN" "$data/Surface.BIN" "$data/xbuff.txt"
  before=$(cd "$roots" && sha256sum current buffer surface)
  echo "an older run's log" > "$log"
  as 0 "$log"
  as_player=()
  start "$tree" kestro
  # The start refuses to remove the buffer through the player's link; the
  # frame loop follows.
  await_state "$START_BOUND" "$pid" has_line "$log" 'xbuff.txt is a link to' ||
    fail "root's run, mode $mode: the start did not refuse the buffer's link, or the program ended"
  await_frame "$tree" "$pid" "root's run, mode $mode"
  kill -TERM "$pid"
  await_end "$pid" "$END_BOUND" || fail "root's run, mode $mode: the program did not end within $END_BOUND seconds of SIGTERM"
  [ "$exit_status" = 2 ] || fail "root's run, mode $mode: exit status $exit_status, not 2"
  [ "$(cd "$roots" && sha256sum current buffer surface)" = "$before" ] || fail "root's run, mode $mode: root's files changed"
  [ "$(ls "$roots" | wc -l)" = 3 ] || fail "root's run, mode $mode: names were added beside root's files: $(ls "$roots")"
  for f in current buffer surface; do
    [ "$(stat -c '%u %a' "$roots/$f")" = "0 $mode" ] || fail "root's run, mode $mode: $f is $(stat -c '%u %a' "$roots/$f")"
  done
  for link in Current.BIN:current Surface.BIN:surface xbuff.txt:buffer; do
    [ "$(readlink "$data/${link%%:*}")" = "$roots/${link##*:}" ] ||
      fail "root's run, mode $mode: the link ${link%%:*} was changed"
  done
  [ "$(count "$log" "..\\data\\xbuff.txt is a link to $roots/buffer, a file that is not the link owner's: the link is left as it is, not removed.")" = 1 ] ||
    fail "root's run, mode $mode: the refused removal through the link is not said"
  # Readable or not, root's game behind the player's link is not read: it is
  # kept as it is, and this run's game is not saved over it.
  said="..\\DATA\\Current.BIN is a link to $roots/current, a file that is not the link owner's: the link is left as it is, treated as missing."
  [ "$(count "$log" "$said")" = 1 ] || fail "root's run, mode $mode: the refused read is not said: $said"
  said="..\\DATA\\Current.BIN could not be used and is kept as it is; this run's game is not saved."
  [ "$(count "$log" "$said")" -ge 1 ] || fail "root's run, mode $mode: the withheld save is not said: $said"
  owned "$log" 65534:65534 "root's run, mode $mode"
  left=$(find "$tree" -user root)
  [ -z "$left" ] || fail "root's run, mode $mode: root's files in the player's tree: $left"
  grep -q "Kestro runs as nobody" "$work/$runs-kestro.err" || fail "root's run, mode $mode: it did not say whom it runs as"
  echo "root's run, mode $mode: nothing of root's changed through the player's links; its log is the player's"
done
rm -f "$data/Current.BIN" "$data/Surface.BIN" "$data/xbuff.txt"

# 3. Root's run on the player's tree with a damaged 0600 game state: it is
# kept aside, the surface position saved with it goes aside beside it (the
# log says where), and the game saved in its place is the player's, 0600.
printf 'a damaged game' > "$data/Current.BIN"
position=$(printf '%-45s' 'a position')
printf '%s' "$position" > "$data/Surface.BIN"
as 65534 "$data/Current.BIN" "$data/Surface.BIN"
chmod 600 "$data/Current.BIN"
rm -f "$log" "$data/Current.BIN.damaged"* "$data/Surface.BIN.damaged"*
as_player=()
start "$tree" kestro
await_state "$START_BOUND" "$pid" has_line "$log" 'is damaged' ||
  fail "root's run over a damaged game: the damage was not reported, or the program ended"
# The shown report waits for a key; the signal ends the wait and the run.
end_by_sigterm "root's run over a damaged game"
[ "$(cat "$data/Current.BIN.damaged")" = "a damaged game" ] || fail "the damaged game was not kept aside"
[ "$(stat -c '%u:%g %a %s' "$data/Current.BIN")" = "65534:65534 600 436" ] ||
  fail "the game saved in place of the damaged one is $(stat -c '%u:%g %a %s' "$data/Current.BIN")"
[ "$(cat "$data/Surface.BIN.damaged" 2>/dev/null)" = "$position" ] ||
  fail "the position saved with the damaged game was not kept aside beside it"
owned "$data/Surface.BIN.damaged" 65534:65534 "root's run over a damaged game"
[ -e "$data/Surface.BIN" ] && fail "the position kept aside is still under its name"
[ "$(count "$log" '..\DATA\Surface.BIN was saved with the damaged game and was kept beside it as ..\DATA\Surface.BIN.damaged.')" = 1 ] ||
  fail "the log does not say once where the position went"
echo "a damaged 0600 game kept aside by root's run is followed by the player's 0600 game; its position is kept beside it"
echo "file rules test passed"
