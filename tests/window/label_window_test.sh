#!/usr/bin/env bash
# A star label typed through the real window: the game starts at a star that
# is also its remote target; 2 (devices), 8 (galactic cartography), 6 ("label
# star as..."), a name and Enter append one 43-byte record to the label file.
set -u
source "$(dirname "$0")/window_common.sh"
# An empty label file: a version-1 header and no records.
printf '\001\000\000\000\000\000\000\000\000\000' > "$tree/data/starmap3.map"
labels="$tree/data/starmap3.map"
start_x_server 141 190

# A first run leaves a game state with the clock of now.
seed_state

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
await_boot
focus
# Each menu key is taken before the next comes.
for k in 2 8 6; do
  xdotool key --clearmodifiers "$k"
  frames_pass "the menu key $k"
done
xdotool type --delay 120 "vega"
frames_pass "the name typed"
xdotool key --clearmodifiers Return
# A quit ends the game at the end of its frame, with any keys it has not
# taken yet left unread: the game stops some frames after the label file
# has grown (time enough for a second record, which would be a fault).
grown() { [ "$(stat -c %s "$labels")" != 10 ]; }
await_state "$START_BOUND" "$game_pid" grown || fail "the label file did not grow"
for _ in 1 2 3; do frames_pass "after the label was written"; done
stop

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
