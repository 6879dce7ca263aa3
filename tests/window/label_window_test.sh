#!/usr/bin/env bash
# A star label typed through the real window: the game starts at a star that
# is also its remote target; 2 (devices), 8 (galactic cartography), 6 ("label
# star as..."), a name and Enter append one 43-byte record to the label file.
set -u
game="$1"
[ -x "$game/bin/kestro" ] || { echo "no program at $game/bin/kestro"; exit 1; }
# A throwaway copy of the game tree (the program finds its tree from its own
# path), with an empty label file: a version-1 header and no records.
tree=$(mktemp -d)
mkdir -p "$tree/bin" "$tree/data" "$tree/GALLERY" "$tree/MOVIES"
cp "$game/bin/kestro" "$tree/bin/kestro"
for f in supports.qxt critter1.qxc; do
  [ -e "$game/data/$f" ] && cp "$game/data/$f" "$tree/data/$f"
done
printf '\001\000\000\000\000\000\000\000\000\000' > "$tree/data/starmap3.map"
program="$tree/bin/kestro"
state="$tree/data/Current.BIN"
labels="$tree/data/starmap3.map"

display=""
for n in $(seq 141 190); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
log=$(mktemp)
cleanup() { kill "$game_pid" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -f "$log"; rm -rf "$tree"; }
game_pid=""
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# wait_for_end WHAT: the program ends within 5 seconds.
wait_for_end() {
  for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$game_pid" 2>/dev/null; then
    echo "FAIL: $1 did not end the program"; cat "$log"; exit 1
  fi
  wait "$game_pid"
  game_pid=""
}
start() {
  SDL_AUDIODRIVER=dummy "$program" 2>"$log" &
  game_pid=$!
  window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Kestro$' 2>/dev/null | head -n 1)
  if [ -z "$window" ]; then
    echo "FAIL: the window did not appear"; cat "$log"; exit 1
  fi
}

# A first run leaves a game state with the clock of now.
start
sleep 1
kill -TERM "$game_pid"
wait_for_end SIGTERM
[ "$(stat -c %s "$state" 2>/dev/null)" = 436 ] || { echo "FAIL: no game state to seed"; exit 1; }

# The ship at a star that is also the remote target (a star, kind 1), its
# lattice cell known on both sides.
python3 - "$state" <<'EOF'
import struct, sys
path = sys.argv[1]
b = bytearray(open(path, 'rb').read())
x, y, z = 2500000.0, -700000.0, 1300000.0
b[9] = 1                                        # remote_target_kind
struct.pack_into('<3d', b, 95, x, y, z)         # remote_target
struct.pack_into('<3d', b, 119, x, y, z)        # nearstar
struct.pack_into('<6i', b, 411, 25, -7, 13, 25, -7, 13)  # remote and nearstar cells
open(path, 'wb').write(b)
EOF

start
# The boot countdown runs for about three seconds.
sleep 5
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.3
for k in 2 8 6; do
  xdotool key --clearmodifiers "$k"
  sleep 0.3
done
xdotool type --delay 120 "vega"
sleep 0.3
xdotool key --clearmodifiers Return
sleep 1
kill -TERM "$game_pid"
wait_for_end SIGTERM

size=$(stat -c %s "$labels")
if [ "$size" != 53 ]; then
  echo "FAIL: the label file is $size bytes, not 10 + 43"; cat "$log"; exit 1
fi
record=$(od -An -tx1 -j10 -N25 "$labels" | tr -d ' \n')
expected="c8feffffff$(printf 'VEGA                ' | od -An -tx1 | tr -d ' \n')"
if [ "$record" != "$expected" ]; then
  echo "FAIL: the record starts $record, not $expected"; exit 1
fi
echo "label window test passed"
