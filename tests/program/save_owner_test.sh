#!/usr/bin/env bash
# A run by root on a player's tree (sudo) runs as the player: it saves over
# the player's game and leaves it the player's. The user nobody's 0600 game state, directly and
# through a link, is still nobody's and 0600 after root's run, holds root's
# save, and nobody's next run loads it (not treated as missing: the game
# goes on) and saves it in turn. A game state root's run made anew becomes
# nobody's at their next save.
source "$(dirname "$0")/program_common.sh"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: only root saves over another user's file"
  exit 77
fi

new_saves_tree owner
state="$tree/data/Current.BIN"
# The last byte of the record is an option a new game starts without: set,
# it marks the player's own game.
MARK_AT=435

# run_as WHO WHAT: run_and_quit as root or as the player, with a log of
# that run's own.
run_as() {
  if [ "$1" = player ]; then as_player=("${player[@]}"); else as_player=(); fi
  rm -f "$tree/ZEBdebug.log"
  run_and_quit "$2"
}

# expect_players FILE MODE WHAT: FILE is a whole game state of the
# player's own game, theirs, with that mode.
expect_players() {
  local owner size mark
  owner=$(stat -c '%u:%g %a' "$1")
  size=$(stat -c %s "$1")
  mark=$(od -An -tu1 -j $MARK_AT -N1 "$1" | tr -d ' ')
  [ "$owner" = "65534:65534 $2" ] || fail "$3: $1 is $owner, not the player's 65534:65534 $2"
  [ "$size" = 436 ] || fail "$3: $1 is $size bytes, not 436"
  [ "$mark" = 1 ] || fail "$3: $1 holds a new game, not the player's"
}

# mark FILE: the game state is the player's own game from now on.
mark() { printf '\001' | dd of="$1" bs=1 seek=$MARK_AT conv=notrunc status=none; }

# loaded_and_saved WHAT BEFORE: the player's run reported nothing of the
# game state (it was not treated as missing) and saved over the file that
# held BEFORE.
loaded_and_saved() {
  if grep -a "Current.BIN" "$tree/ZEBdebug.log" 2>/dev/null; then
    fail "$1 reported the game state"
  fi
  [ "$(sha256sum < "$file")" != "$2" ] || fail "$1 did not save"
}

run_as player "the player's first run"
mark "$state"
chmod 600 "$state"
for how in directly "through a link"; do
  if [ "$how" != directly ]; then
    mv "$state" "$saves/game.bin"
    ln -s "$saves/game.bin" "$state"
    chown -h 65534:65534 "$state"
  fi
  file=$(readlink -f "$state")
  before=$(sha256sum < "$file")
  sleep 1  # the clock moves on, so that each save differs
  run_as root "root's run on the player's tree, $how"
  expect_players "$file" 600 "after root's run, $how"
  by_root=$(sha256sum < "$file")
  [ "$by_root" != "$before" ] || fail "root's run, $how, did not save"
  sleep 1
  run_as player "the player's run after root's, $how"
  loaded_and_saved "the player's run after root's, $how" "$by_root"
  expect_players "$file" 600 "after the player's run, $how"
  [ "$how" = directly ] || [ -L "$state" ] || fail "the link became a plain file"
  echo "root's save $how left the player's game theirs; their next run loaded it and saved"
done

# A game state that root's run makes anew (the player had none) is the
# player's from the start: root's run runs as the tree's owner. The
# player's next run loads it and saves over it.
rm -f "$state"
run_as root "root's run on a tree without a saved game"
file="$state"
[ "$(stat -c %u:%g "$state")" = 65534:65534 ] ||
  fail "root's run made the game state as $(stat -c %u:%g "$state"), not as the player"
mark "$state"
by_root=$(sha256sum < "$state")
sleep 1
run_as player "the player's run after root's made the game state"
loaded_and_saved "the player's run after root's made the game state" "$by_root"
expect_players "$state" 644 "after the player's run over root's new game state"
echo "a game state root's run made is the player's"
echo "save owner test passed"
