#!/usr/bin/env bash
# Who a run by root becomes, as the console's modules see it. Root's run on
# the player's tree (sudo, its variables set) gives the module the player's
# user, group and groups and the player's own environment, nothing of
# root's or sudo's, nor what would change what its shell or programs do
# (IFS, LD_PRELOAD, BASH_ENV). A data folder of root's in the player's tree
# (an earlier `sudo mkdir`) does not make the tree root's; root's own tree,
# whose data folder is root's link to a folder of the player's, is the
# player's to run: root's run there ends at once, changing nothing.
source "$(dirname "$0")/program_common.sh"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: only root changes user"
  exit 77
fi

# The player's account, as the system holds it.
IFS=: read -r _ _ _ _ _ player_home player_shell < <(getent passwd 65534)

# module_says TREE: the module x marks the frame loop and writes whom it
# runs as (uid:gid:groups) and its environment beside.
module_says() {
  cat > "$1/bin/x" <<'MODULE'
#!/bin/sh
rm -f ../data/xbuff.txt
env > ../data/x-env
echo "$(id -u):$(id -g):$(id -G)" > ../data/x-id
echo $$ > ../data/x-ran
MODULE
  chmod 755 "$1/bin/x"
}

# variable NAME: the value the module saw, or "(unset)".
variable() {
  local line
  line=$(grep -a "^$1=" "$tree/data/x-env") || { echo "(unset)"; return; }
  echo "${line#*=}"
}

# 1. Root's run on the player's tree, started as sudo starts it: root in
# groups besides its own (disk, sudo), sudo's variables set.
new_saves_tree player
module_says "$tree"
chown 65534:65534 "$tree/bin/x"
as_player=(setpriv --groups=0,6,27 -- env SUDO_USER=someone SUDO_UID=1000 SUDO_GID=1000 SUDO_COMMAND=./run XAUTHORITY=/root/.Xauthority
  MAIL=/var/mail/root XDG_RUNTIME_DIR=/run/user/0 HOME=/root USER=root LOGNAME=root SHELL=/bin/bash
  PATH=/root/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=xterm-256color TZ=UTC
  IFS=/: LD_PRELOAD=/root/lib/preload.so BASH_ENV=/root/.bashrc)
run_and_quit "root's run on the player's tree"
[ "$(cat "$tree/data/x-id")" = "65534:65534:65534" ] ||
  fail "the module ran as $(cat "$tree/data/x-id"), not as the player alone (65534:65534:65534)"
for name in SUDO_USER SUDO_UID SUDO_GID SUDO_COMMAND XAUTHORITY MAIL XDG_RUNTIME_DIR IFS LD_PRELOAD BASH_ENV; do
  [ "$(variable $name)" = "(unset)" ] || fail "the module got root's $name=$(variable $name)"
done
for expected in "HOME=$player_home" USER=nobody LOGNAME=nobody "SHELL=$player_shell" PATH=/usr/local/bin:/usr/bin:/bin \
  LANG=C.UTF-8 TERM=xterm-256color TZ=UTC; do
  [ "$(variable "${expected%%=*}")" = "${expected#*=}" ] ||
    fail "the module got ${expected%%=*}=$(variable "${expected%%=*}"), not ${expected#*=}"
done
echo "a module of root's run on the player's tree runs as the player with the player's environment"

# 2. The player's tree with a data folder of root's (writable to all, as a
# player would make it to carry on): root's run runs as the player, and
# nothing it makes is root's.
new_saves_tree rootsdata
module_says "$tree"
chown 65534:65534 "$tree/bin/x"
chown root:root "$tree/data"
chmod 777 "$tree/data"
as_player=()
# The watchdog's buffer laid as the player lays it: one of root's there would
# be left by the start as another user's.
rm -f "$tree/data/x-ran"
"${player[@]}" touch "$tree/data/xbuff.txt"
start "$tree" kestro
await_frame_loop "$tree" "$pid"
end_by_sigterm "root's run on the player's tree with a data folder of root's"
grep -q "Kestro runs as nobody" "$work/$runs-kestro.err" || fail "root's run did not become the player"
[ "$(cut -d: -f1 "$tree/data/x-id")" = 65534 ] || fail "the module ran as $(cat "$tree/data/x-id")"
left=$(find "$tree" -user root ! -path "$tree/data")
[ -z "$left" ] || fail "root's files in the player's tree: $left"
echo "a data folder of root's does not make the player's tree root's"

# 3. Root's own tree whose data folder is root's link to a folder of the
# player's: the player's to run. Root's run ends by itself with status 1,
# says so, and changes nothing.
new_tree roots kestro
module_says "$tree"
mv "$tree/data" "$work/players-data"
chown -R 65534:65534 "$work/players-data"
ln -s "$work/players-data" "$tree/data"
chmod 755 "$work"
as_player=()
before=$(fingerprint "$tree"; fingerprint "$work/players-data")
start "$tree" kestro
await_end "$pid" 90 || fail "root's run on root's tree with the player's data folder did not end by itself"
[ "$exit_status" = 1 ] || fail "root's run on root's tree with the player's data folder: exit status $exit_status"
grep -qF "belongs to nobody, not to root: nobody runs the game there" "$work/$runs-kestro.err" ||
  fail "root's run on root's tree with the player's data folder did not say that the player runs it"
grep -q "Kestro runs as" "$work/$runs-kestro.err" && fail "root's run on root's tree changed user"
[ "$(fingerprint "$tree"; fingerprint "$work/players-data")" = "$before" ] ||
  fail "root's run on root's tree with the player's data folder changed a file"
echo "root's tree with a link to the player's folder is the player's to run"
echo "run as test passed"
