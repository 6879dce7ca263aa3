#!/usr/bin/env bash
# Quick clicks through the real window: R starts picking a remote target and
# a right double click picks the star nearest the middle of the view. Each
# click of the double click is far shorter than a frame, and the two come
# 90 ms apart, so both fall between polls of the mouse: every press must
# still reach the game. Escape then ends the game (a pick still pending would
# only be cancelled by it), which saves the state with the target picked.
set -u
source "$(dirname "$0")/window_common.sh"
start_x_server 241 290

start
await_boot
focus
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT / 2))
frames_pass "the pointer moved"
xdotool key --clearmodifiers r
frames_pass "R typed"
xdotool click --repeat 2 --delay 90 3
frames_pass "the double click"
xdotool key --clearmodifiers Escape
if ! await_exit "$END_BOUND"; then
  echo "Escape did not end the program: a pick was still pending"
  stop
fi

[ "$(stat -c %s "$state" 2>/dev/null)" = 436 ] || fail "no whole game state after Escape"
# Byte 8: remote_pick_pending, byte 9: remote_target_kind.
pending=$(od -An -tu1 -j8 -N1 "$state" | tr -d ' ')
kind=$(od -An -tu1 -j9 -N1 "$state" | tr -d ' ')
echo "after R and a quick double click: pick pending $pending, remote target kind $kind"
[ "$pending" = 0 ] || fail "the remote pick is still pending"
[ "$kind" != 0 ] || fail "no remote target was picked"
echo "mouse window test passed"
