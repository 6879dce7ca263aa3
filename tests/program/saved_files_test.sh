#!/usr/bin/env bash
# The real program, run as an ordinary user runs it, saves through the
# player's link and keeps the saved file's permissions: a game state linked
# to a file kept elsewhere is still a link after the shut-down's save and
# the file it leads to holds the new state; a link that leads nowhere yet
# gets the file where it leads; a 0600 game state stays 0600. No temporary
# file is left anywhere.
source "$(dirname "$0")/program_common.sh"

# The module x that marks the frame loop leaves the game state alone here:
# the link under its name is what is tested. As root, the program runs as
# the user nobody, whose the tree is: root would write where a player cannot.
new_saves_tree saves

# expect_saved FILE MODE WHAT: FILE holds a whole game state with that mode.
expect_saved() {
  local size mode
  size=$(stat -c %s "$1" 2>/dev/null || echo none)
  mode=$(stat -c %a "$1" 2>/dev/null || echo none)
  [ "$size" = 436 ] || fail "$3: $1 is $size bytes, not 436"
  [ "$mode" = "$2" ] || fail "$3: $1 has mode $mode, not $2"
}

state="$tree/data/Current.BIN"

# A first run leaves a game state; kept elsewhere with mode 0600 and linked.
run_and_quit "the first run"
mv "$state" "$saves/game.bin"
chmod 600 "$saves/game.bin"
ln -s "$saves/game.bin" "$state"
before=$(sha256sum < "$saves/game.bin")
sleep 1  # the clock moves on, so the state saved next differs
run_and_quit "a run with a linked game state"
[ -L "$state" ] || fail "the link to the saved game became a plain file"
[ "$(readlink "$state")" = "$saves/game.bin" ] || fail "the link leads elsewhere: $(readlink "$state")"
expect_saved "$saves/game.bin" 600 "a linked game state"
[ "$(sha256sum < "$saves/game.bin")" != "$before" ] || fail "the file the link leads to still holds the old game"
echo "a linked game state stays a link, and the file it leads to holds the new game with mode 600"

# A plain 0600 game state stays 0600.
rm "$state"
cp -p "$saves/game.bin" "$state"
run_and_quit "a 0600 game state"
[ -L "$state" ] && fail "the plain game state became a link"
expect_saved "$state" 600 "a 0600 game state"
echo "a 0600 game state stays 0600"

# A link that leads nowhere yet: the game is saved where it leads.
rm "$state"
ln -s "$saves/new.bin" "$state"
run_and_quit "a link that leads nowhere yet"
[ -L "$state" ] || fail "the link that led nowhere became a plain file"
[ -f "$saves/new.bin" ] || fail "no game state where the link leads"
[ "$(stat -c %s "$saves/new.bin")" = 436 ] || fail "the game state where the link leads is not whole"
echo "a link that leads nowhere yet has the game saved where it leads"

# hold_lock FILE: a process that holds an exclusive lock on FILE, as a
# running program holds the temporary of a save it is writing.
hold_lock() {
  local ready="$work/locked${1//\//.}"
  ( exec 9<"$1" && flock -x 9 && : > "$ready" && exec sleep 60 ) &
  strays+=("$!")
  local until=$((SECONDS + START_BOUND))
  while [ $SECONDS -lt $until ]; do
    [ -e "$ready" ] && return 0
    sleep 0.1
  done
  fail "no lock was taken on $1"
}

# Temporaries left by saves that were killed before their rename, beside
# the game's files and beside the file the game state's link leads to, are
# gone after a run; those a running program holds (one of another tree
# whose link leads to the same file) stay, as does whatever is not a save's
# temporary of the game's files.
killed=("$tree/data/Current.BIN.tmp.4194399" "$tree/data/Surface.BIN.tmp.7" "$saves/new.bin.tmp.31"
        "$saves/new.bin.tmp.4194398")
held=("$tree/data/Current.BIN.tmp.12" "$saves/new.bin.tmp.13")
others=("$tree/data/notes.txt.tmp.5" "$tree/data/Current.BIN.tmp.5x" "$saves/other.bin.tmp.5")
for f in "${killed[@]}" "${held[@]}" "${others[@]}"; do echo "a save cut short" > "$f"; done
[ "$(id -u)" = 0 ] && chown 65534:65534 "${killed[@]}" "${held[@]}" "${others[@]}"
for f in "${held[@]}"; do hold_lock "$f"; done
start_to_frame_loop "$tree" kestro
end_by_sigterm "the run with leftovers"
for f in "${killed[@]}"; do [ -e "$f" ] && fail "a leftover of a killed save stayed: $f"; done
for f in "${held[@]}" "${others[@]}"; do
  [ "$(cat "$f" 2>/dev/null)" = "a save cut short" ] || fail "a file that was not a dead save's leftover went: $f"
done
[ -L "$state" ] || fail "the game state's link went with the leftovers"
expect_saved "$saves/new.bin" 644 "the game saved beside the leftovers"
echo "the leftovers of killed saves are gone, beside the link's file too; temporaries still held stay"
echo "saved files test passed"
