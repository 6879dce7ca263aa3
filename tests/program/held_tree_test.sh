#!/usr/bin/env bash
# The game tree is held from the start: the program's folder, the tree's
# root and its data folder are opened once, and the modules run from the
# folder held. A player who renames root's program folder (or the whole
# tree) away while root's run plays and puts a folder of theirs, or a link
# to one, at its name never has their program run: root's own x still runs
# from where its folder went. A run by root on a tree whose data folder (or
# the link to it) is a third user's ends at once, status 1, saying whose it
# is, with nothing changed and nobody's program run. A tree of root's whose
# program folder or module is a player's does not run it as root: the line
# says why and the game goes on. Names of trees print escaped.
source "$(dirname "$0")/program_common.sh"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: only root runs on another user's tree"
  exit 77
fi

source "$(dirname "$0")/players_programs.sh"
# daemon (1), a third user.
third=1
third_name=$(getent passwd "$third" | cut -d: -f1)
holds() { grep -qF -- "$2" "$1" 2>/dev/null; }

# trigger_x DATA PID WHAT: once the start has removed the watchdog's buffer
# from the data folder DATA, lays it again (the module x is then run at a
# frame).
trigger_x() {
  await "$2" "$3: the start removes the watchdog's buffer" gone "$1/xbuff.txt"
  : > "$1/xbuff.txt"
}

# await_roots_x DATA PID WHAT: root's module x, run once more, has marked
# its run in DATA.
await_roots_x() { await "$2" "$3: root's module x runs from its held folder" roots_x_ran "$1" "$3"; }
roots_x_ran() {
  no_player_run "$2"
  [ -e "$1/x-ran" ]
}

# roots_shared_tree PARENT NAME: root's tree shared with the players' group
# (the root and data folder root:users 2775, the program folder root's
# alone); sets tree.
roots_shared_tree() {
  new_tree "$2" kestro
  mv "$tree" "$1/$2"
  tree="$1/$2"
  chown root:"$users" "$tree" "$tree/data"
  chmod 2775 "$tree" "$tree/data"
}

shared="$work/shared"
mkdir "$shared"
chown root:"$users" "$shared"
chmod 2775 "$shared"

# 1. Root's program folder renamed away during root's run, and the player's
# folder, then the player's link to one, put at its name.
roots_shared_tree "$shared" roots
start_to_frame_loop "$tree" kestro
mkdir "$work/players-bin"
players_module "$work/players-bin/x"
chown -R 65534:65534 "$work/players-bin"
"${in_group[@]}" mv "$tree/bin" "$tree/bin.away" || fail "the player could not rename root's program folder"
for put in folder link; do
  what="root's program folder swapped for the player's $put"
  if [ $put = folder ]; then
    "${in_group[@]}" mkdir "$tree/bin" && "${in_group[@]}" cp "$work/players-bin/x" "$tree/bin/x" ||
      fail "$what: the player could not put their folder there"
  else
    "${in_group[@]}" rm -r "$tree/bin" && "${in_group[@]}" ln -s "$work/players-bin" "$tree/bin" ||
      fail "$what: the player could not put their link there"
  fi
  rm -f "$tree/data/x-ran"
  "${in_group[@]}" touch "$tree/data/xbuff.txt"
  await_roots_x "$tree/data" "$pid" "$what"
  no_player_run "$what"
  echo "$what: root's own x ran from where its folder went, the player's never"
done
end_by_sigterm "root's run with its program folder swapped"

# 2. The whole tree renamed away inside the group folder during root's run,
# and the player's tree put in its place.
roots_shared_tree "$shared" whole
start_to_frame_loop "$tree" kestro
what="root's tree swapped for the player's"
"${in_group[@]}" mv "$tree" "$tree.away" || fail "$what: the player could not rename it"
"${in_group[@]}" mkdir -p "$tree/bin" "$tree/data" && players_module "$tree/bin/x" &&
  chown -R 65534:65534 "$tree" || fail "$what: no tree of the player's"
"${in_group[@]}" touch "$tree/data/xbuff.txt" "$tree.away/data/xbuff.txt"
rm -f "$tree.away/data/x-ran"
await_roots_x "$tree.away/data" "$pid" "$what"
no_player_run "$what"
echo "$what: root's own x ran in the tree it started on, the player's never"
end_by_sigterm "$what"

# 3. A player's tree whose data folder is a third user's folder, or that
# user's link to their own folder, moved in: root's run ends at once with
# status 1, naming whose it is, with nothing changed and nobody's program run.
for data in folder link; do
  what="a third user's $data as the data folder of the player's tree"
  new_player_tree "third-$data"
  players_module "$tree/bin/x"
  chown 65534:65534 "$tree/bin/x"
  rm -rf "$tree/data"
  mkdir "$work/thirds-$data"
  printf 'the third user'"'"'s own\n' > "$work/thirds-$data/notes.txt"
  : > "$work/thirds-$data/xbuff.txt"
  chown -R "$third:$third" "$work/thirds-$data"
  if [ $data = folder ]; then
    mv "$work/thirds-$data" "$tree/data"
    watched_folder="$tree/data"
  else
    ln -s "$work/thirds-$data" "$tree/data"
    chown -h "$third:$third" "$tree/data"
    watched_folder="$work/thirds-$data"
  fi
  before=$(fingerprint "$tree"; fingerprint "$watched_folder")
  as_player=()
  start "$tree" kestro
  await_end "$pid" 90 || fail "$what: the program did not end by itself within 90 seconds"
  [ "$exit_status" = 1 ] || fail "$what: exit status $exit_status, not 1"
  grep -qF "belongs to $third_name, not to the tree's owner nobody" "$work/$runs-kestro.err" ||
    fail "$what: the start did not say whose the data folder is"
  after=$(fingerprint "$tree"; fingerprint "$watched_folder")
  [ "$after" = "$before" ] || fail "$what: a file changed: $(diff <(echo "$before") <(echo "$after"))"
  no_player_run "$what"
  echo "$what: root's run ended with status 1, said whose it is and changed nothing"
done

# 4. A tree of root's with a player's data folder: the player runs it.
new_tree roots-players-data kestro
players_module "$tree/bin/x"
chown -R 65534:65534 "$tree/data"
before=$(fingerprint "$tree")
start "$tree" kestro
await_end "$pid" 90 || fail "root's tree with the player's data folder: the program did not end by itself"
[ "$exit_status" = 1 ] || fail "root's tree with the player's data folder: exit status $exit_status, not 1"
grep -qF "belongs to nobody, not to root: nobody runs the game there" "$work/$runs-kestro.err" ||
  fail "root's tree with the player's data folder: the start did not say that the player runs it"
[ "$(fingerprint "$tree")" = "$before" ] || fail "root's tree with the player's data folder: a file changed"
no_player_run "root's tree with the player's data folder"
echo "root's tree with the player's data folder: the run ended, saying that the player runs it"

# 5. A tree of root's whose program folder, or whose module x, is a
# player's: root's run does not run it, says why, and goes on.
for owned in folder program; do
  what="root's tree with the player's $owned"
  new_tree "players-$owned" kestro
  players_module "$tree/bin/x"
  if [ $owned = folder ]; then
    chown 65534:65534 "$tree/bin"
    said="the program's folder belongs to nobody, not to root"
  else
    chown 65534:65534 "$tree/bin/x"
    said="it belongs to nobody, not to root"
  fi
  : > "$tree/data/xbuff.txt"
  start "$tree" kestro
  trigger_x "$tree/data" "$pid" "$what"
  await "$pid" "$what: the refusal is said" holds "$work/$runs-kestro.err" "The program x of the program's folder"
  grep -F "The program x of the program's folder" "$work/$runs-kestro.err" | grep -qF "was not run: $said." ||
    fail "$what: the line does not say why: $(grep -F "The program x" "$work/$runs-kestro.err")"
  grep -qF "was not run: $said." "$tree/ZEBdebug.log" || fail "$what: the debug log does not say why"
  no_player_run "$what"
  end_by_sigterm "$what"
  echo "$what: the player's x was not run as root, the line said why and the game went on"
done

# 6. A tree whose name holds a line break prints it escaped, in the line of
# whom root's run becomes and in the notice of a second start.
new_player_tree $'line\nbreak'
shown=$(realpath "$tree")
shown=${shown//$'\n'/\\n}
as_player=()
start_to_frame_loop "$tree" kestro
first="$pid"
grep -qF "Kestro runs as nobody, the owner of the game tree $shown." "$work/$runs-kestro.err" ||
  fail "whom the run becomes: the tree's name is not printed escaped: $(cat "$work/$runs-kestro.err")"
grep -q '^break' "$work/$runs-kestro.err" && fail "a line of the tree's name stands on its own"
start "$tree" kestro
await_end "$pid" 90 || fail "the second start on the tree did not end by itself"
grep -qF "already running on the game tree $shown." "$work/$runs-kestro.err" ||
  fail "the notice of another program does not print the tree's name escaped: $(cat "$work/$runs-kestro.err")"
grep -q '^break' "$work/$runs-kestro.err" && fail "a line of the tree's name stands on its own in the notice"
pid="$first"
end_by_sigterm "the tree with a line break in its name"
echo "the tree's name prints escaped"
echo "held tree test passed"
