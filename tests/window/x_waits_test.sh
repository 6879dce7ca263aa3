#!/usr/bin/env bash
# The window tests' waits on the X server, against stand-ins for xdotool and
# import first on PATH that play a script of answers: a wait outlasts the
# errors a busy server returns now and then and finds the window, and one
# whose window never comes fails at its time, with what was printed on the
# way. Needs no X server.
set -u
source "$(dirname "$0")/x_waits.sh"
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT

# The stand-in: each call of a subcommand (import counts as one) takes the
# next line of its plan, the last line again once the plan is used up.
cat > "$fake/xdotool" <<'FAKE'
#!/usr/bin/env bash
if [ "$(basename "$0")" = import ]; then sub=import; else sub=$1; shift; fi
echo "$sub $*" >> "$FAKE_DIR/calls"
n=$(($(cat "$FAKE_DIR/$sub.count" 2>/dev/null || echo 0) + 1))
echo "$n" > "$FAKE_DIR/$sub.count"
step=$(sed -n "${n}p" "$FAKE_DIR/$sub.plan")
[ -n "$step" ] || step=$(tail -n 1 "$FAKE_DIR/$sub.plan")
last="${!#}"
bad_window() {
  printf 'X Error of failed request:  BadWindow (invalid Window parameter)\n'
  printf '  Major opcode of failed request:  %s\n  Resource id in failed request:  0x%x\n' "$1" "$2"
  printf '  Serial number of failed request:  33\n  Current serial number in output stream:  33\n'
} >&2
case "$step" in
  xerror) bad_window "15 (X_QueryTree)" 2100425; exit 1 ;;
  none) exit 1 ;;
  hang) exec sleep 600 ;;
  ok) exit 0 ;;
  ids\ *) printf '%s\n' ${step#ids } ;;
  # The geometry of a window still there; one that is gone is an error.
  answer)
    if grep -qx "$last" "$FAKE_DIR/live"; then
      printf 'WINDOW=%s\nX=0\nY=0\nWIDTH=640\nHEIGHT=480\nSCREEN=0\n' "$last"
    else
      bad_window "3 (X_GetWindowAttributes)" "$last"; exit 1
    fi ;;
  garbled) printf 'WINDOW=1\nWIDTH=640\nHEIGHT=480\necho surprise\n' ;;
  unreadable) echo "import-im6.q16: unable to read X window image \`0x400002': Success @ error/xwd.c/ReadXWDImage/256." >&2; exit 1 ;;
  write) printf 'picture' > "$last" ;;
  *) echo "stand-in: no step $step" >&2; exit 99 ;;
esac
FAKE
chmod 755 "$fake/xdotool"
ln -s xdotool "$fake/import"
export PATH="$fake:$PATH" FAKE_DIR="$fake"

failures=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1 ($2)"; failures=$((failures + 1)); fi
}
# plan SUBCOMMAND STEP...: the stand-in's answers to that subcommand, afresh.
plan() {
  local sub="$1"
  shift
  printf '%s\n' "$@" > "$fake/$sub.plan"
  rm -f "$fake/$sub.count"
}
calls() { cat "$fake/calls" 2>/dev/null | grep -c "^$1 "; }
fresh() { rm -f "$fake/calls" "$fake"/*.count "$fake"/*.plan; : > "$fake/live"; }
# timed COMMAND...: runs it in this shell, leaving its status in status and
# the seconds it took (to a tenth) in took.
timed() {
  local t0
  t0=$(x_now_ms)
  "$@"
  status=$?
  took=$((($(x_now_ms) - t0) / 100))
}
tenths() { awk -v t="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(t >= lo * 10 && t <= hi * 10) }'; }

# The window is found once the failures a busy server gives now and then
# have passed: an X error, a search that finds nothing yet, a window listed
# that is gone by its query. Table: name | search plan | windows still there
# | the window found.
while IFS='|' read -r name steps live want; do
  fresh
  read -ra s <<< "$steps"
  plan search "${s[@]//_/ }"
  plan getwindowgeometry answer
  printf '%s\n' $live > "$fake/live"
  timed await_window 20
  check "$name: found" '[ "$status" = 0 ] && [ "$window" = "$want" ] && [ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ]'
  check "$name: every search made" '[ "$(calls search)" = "${#s[@]}" ]'
  check "$name: well before its time" 'tenths "$took" 0 15'
done <<'TABLE'
X errors before the window|xerror xerror none xerror ids_4194306|4194306|4194306
a window gone before its query|ids_111 ids_111_222|222|222
the last program's window gone, then the new one|xerror ids_300 ids_301|301|301
TABLE

# Another window than the one given.
fresh
plan search "ids 100" "ids 100 200"
plan getwindowgeometry answer
printf '100\n200\n' > "$fake/live"
await_window 5 100
check "a window other than the first program's" '[ "$window" = 200 ]'

# Never found: the wait fails at its time, not before, and tells what each
# try printed. Table: name | search plan | a line its report must have.
while IFS='|' read -r name steps seen; do
  fresh
  read -ra s <<< "$steps"
  plan search "${s[@]//_/ }"
  plan getwindowgeometry answer
  : > "$fake/live"
  timed await_window 2
  report="$x_failure"
  check "$name: fails" '[ "$status" = 1 ] && [ -z "$window" ]'
  check "$name: after its time" 'tenths "$took" 2 5'
  check "$name: says what it looked for" 'grep -qx "waited 2 seconds for a visible window named Kestro, and saw:" <<< "$report"'
  check "$name: shows what was printed" 'grep -qF "$seen" <<< "$report"'
  echo "$report" | sed 's/^/  | /'
done <<'TABLE'
an error and then nothing|xerror none|xdotool search --onlyvisible --name ^Kestro$: status 1, nothing printed
an error every time|xerror|BadWindow (invalid Window parameter)
a window gone each time|ids_7 ids_8|X_GetWindowAttributes
a search that hangs|hang|cut off at the wait's end
TABLE
# The first program's window alone never counts.
fresh
plan search "ids 100"
plan getwindowgeometry answer
echo 100 > "$fake/live"
timed await_window 2 100
check "only the first program's window: fails" '[ "$status" = 1 ] && [ -z "$window" ]'

# The other waits. Table: name | subcommand | plan | wait | status wanted |
# a line of its report when it fails.
while IFS='|' read -r name sub steps wait want seen; do
  fresh
  read -ra s <<< "$steps"
  plan "$sub" "${s[@]//_/ }"
  echo 42 > "$fake/live"
  rm -f "$fake/shot"
  timed eval "$wait"
  check "$name" '[ "$status" = "$want" ]'
  if [ "$want" = 0 ]; then
    check "$name: after every try" '[ "$(calls "$sub")" = "${#s[@]}" ]'
  else
    check "$name: after its time" 'tenths "$took" 1 4'
    check "$name: shows what was printed" 'grep -qF "$seen" <<< "$x_failure"'
  fi
done <<'TABLE'
focus after X errors|windowfocus|xerror xerror ok|focus_window 42 5|0|
focus never taken|windowfocus|xerror|focus_window 42 1|1|X_QueryTree
geometry after an X error|getwindowgeometry|xerror answer|window_geometry 42 5 && [ "$WIDTH" = 640 ]|0|
geometry never given|getwindowgeometry|xerror|window_geometry 42 1|1|BadWindow
geometry garbled, never evaluated|getwindowgeometry|garbled|window_geometry 42 1|1|echo surprise
screenshot after failures|import|unreadable xerror write|screenshot_of 42 "$fake/shot" 5 && [ -s "$fake/shot" ]|0|
screenshot never taken|import|unreadable|screenshot_of 42 "$fake/shot" 1|1|unable to read X window image
the window list after an X error|search|xerror ids_5_6|kestro_windows 5 && [ "$x_out" = $'5\n6' ]|0|
no window listed after an X error|search|xerror none|kestro_windows 5 && [ -z "$x_out" ]|0|
the window list never made|search|xerror|kestro_windows 1|1|BadWindow
TABLE

[ "$failures" = 0 ] || { echo "$failures checks failed"; exit 1; }
echo "X waits test passed"
