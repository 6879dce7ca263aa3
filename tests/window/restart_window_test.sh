#!/usr/bin/env bash
# A fixed program whose setting the player switches away quits by itself,
# leaves the restart marker, and names on standard error the program that
# matches the new setting: in kestro-nf (new temperature model, flying
# lander), the onboard display's options page (menu 5, then 6) and its fourth
# item (9) switch to the original lander, which is kestro-no's.
set -u
source "$(dirname "$0")/window_common.sh"
cp "$game/bin/kestro-nf" "$tree/bin/kestro-nf" || fail "no kestro-nf in the build"
program="$tree/bin/kestro-nf"
start_x_server 391 440

start
await_boot
focus
# Each key is taken before the next comes; the last ends the program.
for key in 5 6; do
  xdotool key --clearmodifiers "$key"
  frames_pass "the key $key"
done
xdotool key --clearmodifiers 9
await_exit "$END_BOUND" || fail "kestro-nf did not quit after its lander was switched away"
[ "$exit_status" = 0 ] || fail "exit status $exit_status"
[ "$(cat "$tree/data/restart.txt" 2>/dev/null)" = Y ] || fail "no restart marker"
said=$(grep -F "The setting now asks for" "$log")
echo "standard error: $said"
[ "$said" = "The setting now asks for kestro-no: start $tree/bin/kestro-no." ] ||
  fail "the line naming the program to start is not there as it should be"
echo "restart window test passed"
