#!/usr/bin/env bash
# The real program, run as an ordinary user runs it, saves through the
# player's link and keeps the saved file's permissions: a game state linked
# to a file kept elsewhere is still a link after the shut-down's save and
# the file it leads to holds the new state; a link that leads nowhere yet
# gets the file where it leads; a 0600 game state stays 0600. No temporary
# file is left anywhere.
source "$(dirname "$0")/program_common.sh"

# The module x that marks the frame loop leaves the game state alone here:
# the link under its name is what is tested. The saves are kept in a folder
# of their own.
new_player_tree saves kept
saves="$work/kept"

# run_and_quit WHAT: the program comes up to its frame loop as the player
# and a SIGTERM ends it through its save.
run_and_quit() {
  start_to_frame_loop "$tree" kestro
  kill -TERM "$pid"
  await_end "$pid" 10 || fail "$1: the program did not end within 10 seconds of SIGTERM"
  [ "$exit_status" = 0 ] || fail "$1: exit status $exit_status"
  local left
  left=$(ls -a "$tree/data" "$saves" | grep '\.tmp' || true)
  [ -z "$left" ] || fail "$1: temporaries left behind: $left"
}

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
echo "saved files test passed"
