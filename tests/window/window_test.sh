#!/usr/bin/env bash
# The real program in a real X server: its window appears with a 4:3 picture,
# stars show in the view once the start-up hold is over, Escape ends it
# cleanly within a few seconds.
set -u
game="$1"
[ -x "$game/bin/kestro" ] || { echo "no program at $game/bin/kestro"; exit 1; }

# The program runs in a throwaway copy of the game tree: it finds its tree
# from its own path, so it is copied, not linked, and the player's saved
# state is never read or written.
tree=$(mktemp -d)
mkdir -p "$tree/bin" "$tree/data" "$tree/GALLERY" "$tree/MOVIES"
cp "$game/bin/kestro" "$tree/bin/kestro"
for f in supports.qxt critter1.qxc starmap3.map; do
  [ -e "$game/data/$f" ] && cp "$game/data/$f" "$tree/data/$f"
done
program="$tree/bin/kestro"
state="$tree/data/Current.BIN"

source "$(dirname "$0")/../support/program_run.sh"
plant_frame_counter "$tree"
source "$(dirname "$0")/x_server.sh"
source "$(dirname "$0")/x_waits.sh"
log=$(mktemp)
shot=$(mktemp --suffix=.png)
cleanup() { kill "$game_pid" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -f "$log" "$shot"; rm -rf "$tree"; }
game_pid=""
trap cleanup EXIT
start_x_server 91 140

# x_fail WHAT: a wait on the X server failed; what it saw and what the
# program said are shown.
x_fail() { echo "FAIL: $1"; echo "$x_failure"; cat "$log"; exit 1; }

# expect_clean_exit WHAT: the program ends (within END_BOUND seconds) with
# status 0.
expect_clean_exit() {
  if ! await_end "$game_pid" "$END_BOUND"; then
    echo "FAIL: $1 did not end the program within $END_BOUND seconds"; cat "$log"; exit 1
  fi
  game_pid=""
  if [ "$exit_status" -ne 0 ]; then
    echo "FAIL: exit status $exit_status after $1"; cat "$log"; exit 1
  fi
}
# await_shown WHAT CHECK...: the window shows WHAT (await_picture into shot).
await_shown() {
  local what="$1"
  shift
  await_picture "$window" "$shot" "$START_BOUND" "$what" "$@" || x_fail "the window did not show $what"
}
# frames_pass WHAT: two frames of the space loop have run since this call,
# so a key typed before it has been taken (at the end of a frame).
frames_pass() {
  local i
  for i in 1 2; do
    await_request_taken "$tree" "$game_pid" "$START_BOUND" ||
      x_fail "$1: the loop ran no frame within $START_BOUND seconds, or the program ended"
  done
}
SDL_AUDIODRIVER=dummy "$program" 2>"$log" &
game_pid=$!

await_window "$START_BOUND" || x_fail "the window did not appear"
frames_pass "the first start"

window_geometry "$window" || x_fail "no geometry of the window"
echo "window $window: ${WIDTH}x${HEIGHT}"
if [ $((WIDTH * 3)) -ne $((HEIGHT * 4)) ]; then
  echo "FAIL: the window is not 4:3"; exit 1
fi

# The screen is held for about three seconds after start, and the space
# palette then fades in: then the sky shows its stars. Stars count as
# non-black pixels in the view inside the HUD's bands (columns 10..309, rows
# 10..181 of 320 x 200).
# lit_share X Y W H: the share of non-black pixels in a part of the picture
# given in game pixels.
lit_share() {
  local x=$((WIDTH * $1 / 320)) y=$((HEIGHT * $2 / 200)) w=$((WIDTH * $3 / 320)) h=$((HEIGHT * $4 / 200))
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -colorspace Gray -threshold 4% \
    -format "%[fx:mean]" info: 2>/dev/null
}
stars_shown() {
  lit=$(convert "$shot" -crop "$((WIDTH * 290 / 320))x$((HEIGHT * 160 / 200))+$((WIDTH * 15 / 320))+$((HEIGHT * 15 / 200))" \
          +repage -colorspace Gray -threshold 4% -format "%[fx:mean*w*h]" info: 2>/dev/null)
  lit=${lit%.*}
  [ -n "$lit" ] && [ "$lit" -ge 10 ]
}
lit=""
await_picture "$window" "$shot" "$START_BOUND" "stars in the view" stars_shown
shown=$?
echo "lit pixels in the view: ${lit:-none}"
[ $shown = 0 ] || x_fail "no stars in the view"
# The HUD frames the picture from the first frame: the top band's rows 7..9
# and the left band's columns 7..9 (rows 20..170) are lit across it.
top=$(lit_share 0 7 320 3)
left=$(lit_share 7 20 3 150)
echo "HUD band lit shares: top ${top:-none}, left ${left:-none}"
if [ -z "$top" ] || [ -z "$left" ] || ! awk -v a="$top" -v b="$left" 'BEGIN { exit !(a > 0.98 && b > 0.98) }'; then
  echo "FAIL: the HUD's bands do not frame the picture"; exit 1
fi

focus_window "$window" || x_fail "the window did not take the focus"
sleep 0.3
# q opens the remote-target panel at the lower left; its body (colour 112
# from x 11, rows 95..134) unrolls well past x 30.
before=$(lit_share 12 96 18 38)
echo "panel body lit share before q: ${before:-none}"
if [ -z "$before" ] || ! awk -v b="$before" 'BEGIN { exit !(b < 0.5) }'; then
  echo "FAIL: the panel's place is lit before q"; exit 1
fi
# panel_lit MORE LESS: the panel's place is lit over MORE and under LESS.
panel_lit() {
  after=$(lit_share 12 96 18 38)
  [ -n "$after" ] && awk -v a="$after" -v m="$1" -v l="$2" 'BEGIN { exit !(a > m && a < l) }'
}
xdotool key --clearmodifiers q
after=""
await_picture "$window" "$shot" "$START_BOUND" "the remote-target panel" panel_lit 0.95 2
shown=$?
echo "panel body lit share after q: ${after:-none}"
[ $shown = 0 ] || x_fail "q did not open the remote-target panel"
# The first Escape only closes the panel; once it has rolled up, the next
# one ends the program.
xdotool key --clearmodifiers Escape
await_shown "the panel rolled up" panel_lit -1 "$(awk -v b="$before" 'BEGIN { print b + 0.1 }')"
frames_pass "the panel rolled up"
xdotool key --clearmodifiers Escape
expect_clean_exit Escape
# Shut-down saved the game state whole.
size=$(stat -c %s "$state" 2>/dev/null || echo none)
if [ "$size" != 436 ]; then
  echo "FAIL: the game state after Escape is $size bytes, not 436"; cat "$log"; exit 1
fi
# A second start comes up from that file; a signal ends it through its
# shut-down as well.
SDL_AUDIODRIVER=dummy "$program" 2>"$log" &
game_pid=$!
await_window "$START_BOUND" || x_fail "the window did not appear for the second start"
frames_pass "the second start"
kill -TERM "$game_pid"
expect_clean_exit SIGTERM
size=$(stat -c %s "$state" 2>/dev/null || echo none)
if [ "$size" != 436 ]; then
  echo "FAIL: the game state after the second start is $size bytes, not 436"; cat "$log"; exit 1
fi
if grep -qi "damaged\|replaced" "$tree/ZEBdebug.log" 2>/dev/null; then
  echo "FAIL: the second start found its own file bad"; cat "$tree/ZEBdebug.log"; exit 1
fi

# A third start from a state whose active menu is the flight control drive
# (bytes 25-26, little-endian) with every menu shown (byte 23): the onboard
# display glows in the middle of the view. The headless capture of the same
# view (display_capture test) lights about 1800 of the 192x90 pixels there
# and the starfield alone about 12; 600 of them, scaled to the window, is
# the threshold.
printf '\001' | dd of="$state" bs=1 seek=23 conv=notrunc status=none
printf '\001\000' | dd of="$state" bs=1 seek=25 conv=notrunc status=none
SDL_AUDIODRIVER=dummy "$program" 2>"$log" &
game_pid=$!
await_window "$START_BOUND" || x_fail "the window did not appear for the third start"
window_geometry "$window" || x_fail "no geometry of the window with the display"
needed=$((600 * WIDTH * HEIGHT / 64000))
display_shown() {
  middle=$(convert "$shot" -crop "$((WIDTH * 192 / 320))x$((HEIGHT * 90 / 200))+$((WIDTH * 64 / 320))+$((HEIGHT * 60 / 200))" \
             +repage -colorspace Gray -threshold 4% -format "%[fx:mean*w*h]" info: 2>/dev/null)
  middle=${middle%.*}
  [ -n "$middle" ] && [ "$middle" -ge "$needed" ]
}
middle=""
await_picture "$window" "$shot" "$START_BOUND" "the onboard display" display_shown
shown=$?
echo "lit pixels in the middle of the view with the flight control page: ${middle:-none} (needed $needed)"
[ $shown = 0 ] || x_fail "the onboard display does not show in the middle of the view"
kill -TERM "$game_pid"
expect_clean_exit "SIGTERM with the display shown"
# A planted game: a game state (written by the game's own writer) whose
# local target is a planet with a surface, and a surface position file beside
# it. The program resumes on that surface: the pod is already parked, the
# view below the horizon shows the ground, and Escape on foot saves the
# position (45 bytes) and ends the program, keeping the file.
plant="${2:-}"
if [ -n "$plant" ]; then
  rm -f "$state" "$tree/data/Surface.BIN"
  if ! "$plant" "$tree"; then
    echo "FAIL: the game could not be planted"; exit 1
  fi
  SDL_AUDIODRIVER=dummy "$program" 2>"$log" &
  game_pid=$!
  await_window "$START_BOUND" || x_fail "the window did not appear for the surface visit"
  window_geometry "$window" || x_fail "no geometry of the surface view's window"
  # The space palette fades out and the surface fades in, about two seconds
  # on a quiet machine. The lower half of the view shows the ground: many
  # colours.
  # Sky above the horizon and ground below it are two separate groups of
  # colours: a patch of sky high on the left (clear of the pod's locator line
  # in the middle) against a patch of ground low on the left (clear of the
  # pod and of the HUD bar). Dark ground may show the sky's few greys here and
  # there, but each patch's commonest colour is rare in the other, and most of
  # the ground is in colours the sky does not have.
  patch_colours() { convert "$shot" -crop "$1" +repage -format %c histogram:info:- 2>/dev/null |
                      sed -n 's/^ *\([0-9]*\):.*\(#[0-9A-Fa-f]\{6\}\).*/\1 \2/p' | sort -rn; }
  # share A B: per cent of patch A's pixels whose colour is one of those of patch B.
  share() { awk 'NR == FNR { seen[$2] = 1; next } { all += $1; if ($2 in seen) both += $1 }
                 END { print (all ? int(100 * both / all) : 100) }' <(echo "$2") <(echo "$1"); }
  surface_shown() {
    colours=$(convert "$shot" -crop "${WIDTH}x$((HEIGHT / 2))+0+$((HEIGHT / 2))" +repage -format "%k" info: 2>/dev/null)
    [ -n "$colours" ] && [ "$colours" -ge 8 ] || return 1
    sky_patch=$(patch_colours "$((WIDTH * 40 / 100))x$((HEIGHT * 42 / 100))+$((WIDTH * 5 / 100))+$((HEIGHT * 8 / 100))")
    ground_patch=$(patch_colours "$((WIDTH * 35 / 100))x$((HEIGHT * 11 / 100))+$((WIDTH * 5 / 100))+$((HEIGHT * 82 / 100))")
    sky_top=$(echo "$sky_patch" | head -n 1)
    ground_top=$(echo "$ground_patch" | head -n 1)
    ground_in_sky=$(share "$ground_patch" "$sky_patch")
    sky_top_in_ground=$(share "$ground_patch" "$sky_top")
    ground_top_in_sky=$(share "$sky_patch" "$ground_top")
    [ -n "$sky_patch" ] && [ -n "$ground_patch" ] && [ "$ground_in_sky" -lt 25 ] &&
      [ "$sky_top_in_ground" -lt 10 ] && [ "$ground_top_in_sky" -lt 10 ]
  }
  colours="" ground_in_sky="" sky_top_in_ground="" ground_top_in_sky=""
  await_picture "$window" "$shot" "$START_BOUND" "ground below sky" surface_shown
  shown=$?
  echo "distinct colours in the lower half of the surface view: ${colours:-none}"
  echo "ground pixels in sky colours: ${ground_in_sky:-none}%; the sky's commonest colour in the ground:" \
       "${sky_top_in_ground:-none}%, the ground's in the sky: ${ground_top_in_sky:-none}%"
  if [ $shown != 0 ]; then
    if ! kill -0 "$game_pid" 2>/dev/null; then
      echo "FAIL: the program ended on its own on the surface"; cat "$log"; exit 1
    fi
    if [ -z "$colours" ] || [ "$colours" -lt 8 ]; then x_fail "no ground in the lower half of the surface view"; fi
    x_fail "sky and ground do not show as two groups of colours"
  fi
  focus_window "$window" || x_fail "the window did not take the focus"
  sleep 0.3
  # Pictures on the surface: '/' shoots a wide panorama and stitches it into
  # one 916 x 200 picture, Delete saves a plain 320 x 200 one; the three
  # parts are gone afterwards and the picture already in the gallery stays
  # as it was.
  printf 'a picture of the player' > "$tree/GALLERY/00000000.BMP"
  # bmp_field FILE OFFSET: the little-endian 16-bit field at OFFSET.
  bmp_field() { od -An -tu2 -j"$2" -N2 "$1" | tr -d ' '; }
  # gallery_holds KIND: the gallery holds a new picture of that kind (wide,
  # plain) and no panorama's parts; sets wide and plain.
  gallery_holds() {
    local f
    wide=""; plain=""
    for f in "$tree"/GALLERY/*.BMP; do
      [ "$(basename "$f")" = 00000000.BMP ] && continue
      case "$(bmp_field "$f" 18)x$(bmp_field "$f" 22)x$(od -An -tu1 -j28 -N1 "$f" | tr -d ' ')" in
        916x200x8) [ "$(stat -c %s "$f")" = 184278 ] && wide="$f" ;;
        320x200x8) plain="$f" ;;
      esac
    done
    [ -n "${!1}" ] && ! ls "$tree"/GALLERY/WIDE* >/dev/null 2>&1
  }
  # Delete comes once the panorama is in the gallery.
  xdotool key --clearmodifiers slash
  await_state "$START_BOUND" "$game_pid" gallery_holds wide
  xdotool key --clearmodifiers Delete
  await_state "$START_BOUND" "$game_pid" gallery_holds plain
  echo "gallery after '/' and Delete: $(ls "$tree/GALLERY" | tr '\n' ' ')"
  if [ -z "$wide" ]; then
    echo "FAIL: '/' did not leave a 916 x 200 8-bit picture in the gallery"; cat "$log"; exit 1
  fi
  if [ -z "$plain" ]; then
    echo "FAIL: Delete did not leave a 320 x 200 picture in the gallery"; cat "$log"; exit 1
  fi
  if ls "$tree"/GALLERY/WIDE* >/dev/null 2>&1; then
    echo "FAIL: the panorama's parts were left in the gallery"; exit 1
  fi
  if [ "$(cat "$tree/GALLERY/00000000.BMP")" != 'a picture of the player' ]; then
    echo "FAIL: a picture already in the gallery was replaced"; exit 1
  fi
  xdotool key --clearmodifiers Escape
  expect_clean_exit "Escape on the surface"
  size=$(stat -c %s "$tree/data/Surface.BIN" 2>/dev/null || echo none)
  echo "Surface.BIN after Escape: $size bytes"
  if [ "$size" != 45 ]; then
    echo "FAIL: Escape on foot did not leave a 45-byte surface position file"; cat "$log"; exit 1
  fi
fi
echo "window test passed"
