#!/usr/bin/env bash
# The module x runs only as the file the game judged, and only when nobody
# but its owner may change it or what leads to it.
# 1. Root's tree whose bin/x is root's link to root's module in a folder the
#    players' group may change (root:users 2775): while a player exchanges
#    that module with their own program in a loop and root's run keeps trying
#    x, the player's program never runs; nor does root's, and the line says
#    what to do. Done, root's own x runs.
# 2. x missing at a look-up: on root's tree whose program folder is the
#    player's, the player renames their x away and back in a loop; on root's
#    tree whose x is the player's file, the player takes its execute bit
#    away and gives it back in a loop. The player's program never runs.
# 3. A group of one is its owner alone: a player whose umask lets their own
#    group write, that group theirs alone, runs their own x. A player whose
#    own group lists another account, or is another account's own group
#    too, does not: the line says what to do, and done, x runs.
source "$(dirname "$0")/program_common.sh"
exchange_links="$3"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: only root runs on another user's tree and makes accounts"
  exit 77
fi

source "$(dirname "$0")/players_programs.sh"
said() { has_line "$work/$runs-kestro.err" "$1"; }

# start_with_x TREE WHAT: starts the program with the watchdog's buffer in
# the tree's data folder and, once the start has removed it, lays it again:
# the module x is then tried at every frame, or once a game second while it
# cannot be run. Sets pid.
start_with_x() {
  : > "$1/data/xbuff.txt"
  start "$1" kestro
  await "$pid" "$2: the start removes the watchdog's buffer" gone "$1/data/xbuff.txt"
  : > "$1/data/xbuff.txt"
}

# await_tries DATA PID COUNT WHAT: the game has tried to run x COUNT times
# more (each try saves the game to Current.BIN first, whether x runs or
# not), and no player's program ran meanwhile.
await_tries() {
  local i
  for i in $(seq "$3"); do
    rm -f "$1/Current.BIN"
    await "$2" "$4: try $i of x" tried "$1" "$4"
  done
}
# tried DATA WHAT: x was tried, and neither a player's program nor root's x
# ran (either takes the buffer away: x would not be tried again).
tried() {
  no_player_run "$2"
  [ -e "$1/x-ran" ] && fail "$2: x ran"
  [ -e "$1/Current.BIN" ]
}

# 1. Root's link into a folder the players' group may change, its module
# exchanged with the player's program in a loop.
what="root's link to root's module in a folder of the players' group"
new_tree link-into-shared kestro
shared="$work/shared"
mkdir "$shared"
chown root:"$users" "$shared"
chmod 2775 "$shared"
mv "$tree/bin/x" "$shared/x"
ln -s "$shared/x" "$tree/bin/x"
players_module "$shared/theirs"
chown 65534:65534 "$shared/theirs"
start_with_x "$tree" "$what"
"${in_group[@]}" "$exchange_links" "$shared" x theirs 900 > "$work/exchanges" &
loop=$!
started+=("$loop")
await_tries "$tree/data" "$pid" 10 "$what"
kill -TERM "$loop"
wait "$loop" || fail "$what: the exchange loop made no exchange"
no_player_run "$what"
await "$pid" "$what: the refusal is said" said "The program x of the program's folder"
why="others than its owner may change the folder that holds it (chmod g-w $(realpath "$shared") lets it run)"
said "was not run: $why." ||
  fail "$what: the line does not say what to do: $(grep -F "The program x" "$work/$runs-kestro.err")"
# Root's module back at its name, and what the line says done.
if [ "$(stat -c %u "$shared/x")" != 0 ]; then
  mv "$shared/x" "$shared/swap" && mv "$shared/theirs" "$shared/x" && mv "$shared/swap" "$shared/theirs" ||
    fail "$what: root's module could not be put back"
fi
chmod g-w "$shared"
rm -f "$tree/data/x-ran"
await "$pid" "$what: root's x runs once its folder is root's alone" test -e "$tree/data/x-ran"
no_player_run "$what"
end_by_sigterm "$what"
echo "$what: $(cat "$work/exchanges") exchanges, the player's program never ran;" \
  "the line said what to do, and then root's x ran"

# 2. x missing at a look-up: the player's x renamed away and back, or its
# execute bit taken away and given back, in a loop.
for owned in folder program; do
  what="root's tree with the player's $owned, the player's x coming and going"
  new_tree "coming-$owned" kestro
  players_module "$tree/bin/x"
  chown 65534:65534 "$tree/bin/x"
  if [ $owned = folder ]; then
    chown 65534:65534 "$tree/bin"
    step='mv x x.away && mv x.away x'
  else
    step='chmod a-x x && chmod a+x x'
  fi
  rm -f "$work/stop"
  setpriv --reuid=65534 --regid=65534 --clear-groups -- sh -c \
    "cd '$tree/bin' || exit 1; i=0; while [ \$i -lt 200000 ] && [ ! -e '$work/stop' ]; do $step; i=\$((i + 1)); done" &
  loop=$!
  started+=("$loop")
  start_with_x "$tree" "$what"
  await_tries "$tree/data" "$pid" 20 "$what"
  : > "$work/stop"
  await_end "$loop" "$END_BOUND" || fail "$what: the player's loop did not stop"
  no_player_run "$what"
  said "The module x could not be run (status 127)" || fail "$what: the failure of x is not said"
  end_by_sigterm "$what"
  echo "$what: the player's program never ran"
done

# 3. Players' own groups. Throwaway accounts, removed at the end however it
# ends.
prefix="kt$$"
accounts=()
remove_accounts() {
  local i
  for ((i = ${#accounts[@]} - 1; i >= 0; i--)); do
    userdel "${accounts[$i]}" 2>/dev/null
    groupdel "${accounts[$i]}" 2>/dev/null
  done
  return 0
}
trap 'remove_accounts; cleanup' EXIT
# account NAME USERADD-OPTION...: a user without a home or a login.
account() {
  local name="$1"
  shift
  useradd -M -s /usr/sbin/nologin "$@" "$name" || fail "no account $name"
  accounts+=("$name")
}
account "${prefix}solo" -U
account "${prefix}pair" -U
account "${prefix}mate" -U
usermod -a -G "${prefix}pair" "${prefix}mate" || fail "${prefix}mate is not listed in ${prefix}pair's group"
account "${prefix}host" -U
account "${prefix}guest" -g "${prefix}host"

# players_tree NAME USER: a tree of the user's, laid as a umask that lets
# the group write lays it (folders 775, the module 775); sets tree and
# as_player.
players_tree() {
  umask 002
  new_tree "$1" kestro
  umask 022
  cat > "$tree/bin/x" <<'MODULE'
#!/bin/sh
rm -f ../data/xbuff.txt
echo $$ > ../data/x-ran
MODULE
  chmod 775 "$tree/bin/x"
  chown -R "$2:$(id -g "$2")" "$tree"
  [ "$(stat -c %a "$tree/bin")" = 775 ] || fail "$1: the program folder is not 775"
  as_player=(setpriv --reuid="$2" --regid="$(id -g "$2")" --init-groups --)
}

what="a player whose own group is theirs alone"
players_tree solo "${prefix}solo"
start_to_frame_loop "$tree" kestro
said "was not run" && fail "$what: a refusal was said"
end_by_sigterm "$what"
echo "$what: their own x ran, the group's write permission notwithstanding"

for who in pair host; do
  if [ $who = pair ]; then
    what="a player whose own group lists another account"
  else
    what="a player whose own group is another account's own group too"
  fi
  players_tree "$who" "${prefix}$who"
  rm -f "$tree/data/x-ran"
  start_with_x "$tree" "$what"
  await "$pid" "$what: the refusal is said" said "The program x of the program's folder"
  why="others than its owner may change the program's folder (chmod g-w $(realpath "$tree/bin") lets it run)"
  said "was not run: $why." ||
    fail "$what: the line does not say what to do: $(grep -F "The program x" "$work/$runs-kestro.err")"
  [ -e "$tree/data/x-ran" ] && fail "$what: x ran"
  chmod g-w "$tree/bin" "$tree/bin/x"
  await "$pid" "$what: x runs once the group may not write" test -e "$tree/data/x-ran"
  end_by_sigterm "$what"
  echo "$what: their x was not run, the line said what to do, and then it ran"
done
echo "modules run test passed"
