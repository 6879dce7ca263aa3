#!/usr/bin/env bash
# The console, the help overlay and a picture through the real window. A game
# state puts the player at the console's command screen; a module placed in
# the game's bin is typed by name: its output lands in the viewer's file.
# F1 shows the help overlay's bands. Away from the console, "b" leaves a
# 65078-byte picture that the image tools read as 320 x 200 with a palette.
set -u
source "$(dirname "$0")/window_common.sh"
# The module: lower case on disk, typed in capitals by the console.
printf '#!/bin/sh\necho "GREETINGS FROM THE PROBE MODULE"\n' > "$tree/bin/probe"
chmod 755 "$tree/bin/probe"
start_x_server 191 240

# A first run leaves a game state; the player stands where a new game puts him.
seed_state
cp "$state" "$state.away"
# At the console, facing its command screen.
stand_at_console

start
await_boot
focus
xdotool type --delay 120 "probe"
sleep 0.3
xdotool key --clearmodifiers Return
# The game marks the file "(UNKNOWN MODULE)" before the module runs and the
# module's output then replaces it: the file is read until it holds the
# greeting, not until it holds anything.
greeted() { [ "$(cat "$tree/data/GOESfile.TXT" 2>/dev/null)" = "GREETINGS FROM THE PROBE MODULE" ]; }
await_state "$START_BOUND" "$game_pid" greeted
output=$(cat "$tree/data/GOESfile.TXT" 2>/dev/null)
echo "GOESfile.TXT: ${output:-nothing}"
[ "$output" = "GREETINGS FROM THE PROBE MODULE" ] || fail "the module typed at the console did not fill the output file"
kill -0 "$game_pid" 2>/dev/null || fail "the program ended after the module ran"

# F1 (handed on by the console): the overlay's heading band (rows 35..43) and
# list area (rows 45..167) are lit across, the black panel above the band
# (rows 10..30) hides the view.
help_shown() {
  band=$(lit_share 12 36 296 7)
  list=$(lit_share 12 50 296 110)
  above=$(lit_share 12 10 296 20)
  [ -n "$band" ] && [ -n "$list" ] && [ -n "$above" ] &&
    awk -v a="$band" -v b="$list" -v c="$above" 'BEGIN { exit !(a > 0.9 && b > 0.9 && c < 0.02) }'
}
xdotool key --clearmodifiers F1
await_picture "$window" "$shot" "$START_BOUND" "the help overlay" help_shown
shown=$?
echo "help overlay lit shares: band ${band:-none}, list ${list:-none}, above ${above:-none}"
[ $shown = 0 ] || fail "F1 did not show the help overlay" "$x_failure"
stop

# Away from the console, "b" leaves the next gallery picture.
cp "$state.away" "$state"
start
await_boot
focus
xdotool key --clearmodifiers b
pictured() {
  picture=$(ls "$tree/GALLERY" 2>/dev/null | head -n 1)
  [ -n "$picture" ] && [ "$(stat -c %s "$tree/GALLERY/$picture")" = 65078 ]
}
picture=""
await_state "$START_BOUND" "$game_pid" pictured
stop
[ -n "$picture" ] || fail "b left no picture"
size=$(stat -c %s "$tree/GALLERY/$picture")
kind=$(identify -format "%w %h %[bit-depth] %r" "$tree/GALLERY/$picture" 2>/dev/null)
echo "picture $picture: $size bytes, $kind"
[ "$size" = 65078 ] || fail "the picture is $size bytes, not 65078"
case "$kind" in
  "320 200 8 PseudoClass"*) ;;
  *) fail "the image tools do not read a 320 x 200 picture with a palette" ;;
esac
echo "console window test passed"
