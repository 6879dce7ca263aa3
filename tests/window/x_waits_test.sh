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

# The bounds hold on a machine busy with other work, where each process
# started may cost a good part of a second. A wait that is to succeed is
# given a minute, many times what it needs, and must end well within it. A
# wait that is to fail lasts its time and not less; it is long enough for a
# few tries on a busy machine, and winding the wait up afterwards may take
# some seconds more, never the half minute that a stand-in which hangs
# would hold it if nothing cut the look off.
found_within=60
fail_after=5 wind_up=10

# The stand-in: each call of a subcommand (import counts as one) takes the
# next line of its plan, the last line again once the plan is used up. It
# answers with the shell's own commands alone, so that a busy machine slows
# it as little as it slows the waits.
cat > "$fake/xdotool" <<'FAKE'
#!/usr/bin/env bash
sub=${0##*/}
[ "$sub" = import ] || { sub=$1; shift; }
echo "$sub $*" >> "$FAKE_DIR/calls"
n=0
[ -e "$FAKE_DIR/$sub.count" ] && read -r n < "$FAKE_DIR/$sub.count"
n=$((n + 1))
echo "$n" > "$FAKE_DIR/$sub.count"
mapfile -t plan < "$FAKE_DIR/$sub.plan"
step=${plan[n - 1]-${plan[-1]}}
last="${!#}"
bad_window() {
  printf 'X Error of failed request:  BadWindow (invalid Window parameter)\n'
  printf '  Major opcode of failed request:  %s\n  Resource id in failed request:  0x%x\n' "$1" "$2"
  printf '  Serial number of failed request:  33\n  Current serial number in output stream:  33\n'
} >&2
case "$step" in
  xerror) bad_window "15 (X_QueryTree)" 2100425; exit 1 ;;
  none) exit 1 ;;
  hang) exec sleep 30 ;;
  ok) exit 0 ;;
  ids\ *) printf '%s\n' ${step#ids } ;;
  # Words that are no window ids on standard output, lines parted by \n.
  says\ *) printf '%b\n' "${step#says }" ;;
  # The geometry of a window still there; one that is gone is an error.
  answer)
    mapfile -t live < "$FAKE_DIR/live"
    if [[ " ${live[*]} " == *" $last "* ]]; then
      printf 'WINDOW=%s\nX=0\nY=0\nWIDTH=640\nHEIGHT=480\nSCREEN=0\n' "$last"
    else
      bad_window "3 (X_GetWindowAttributes)" "$last"; exit 1
    fi ;;
  garbled) printf 'WINDOW=1\nWIDTH=640\nHEIGHT=480\necho surprise\n' ;;
  unreadable) echo "import-im6.q16: unable to read X window image \`0x400002': Success @ error/xwd.c/ReadXWDImage/256." >&2; exit 1 ;;
  write) printf 'picture' > "$last" ;;
  # A picture that shows the word given.
  draw\ *) printf '%s' "${step#draw }" > "$last" ;;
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
# The test's own bookkeeping starts no processes either, lest a busy
# machine stretch it past its time limit.
# plan SUBCOMMAND STEP...: the stand-in's answers to that subcommand, afresh.
plan() {
  local sub="$1"
  shift
  printf '%s\n' "$@" > "$fake/$sub.plan"
  echo 0 > "$fake/$sub.count"
}
fresh() { : > "$fake/calls"; : > "$fake/live"; window="" WIDTH="" HEIGHT=""; }
# calls SUBCOMMAND: sets made to the number of the stand-in's calls of it
# since fresh.
calls() {
  local call
  made=0
  while read -r call; do [[ $call == "$1 "* ]] && made=$((made + 1)); done < "$fake/calls"
}
# queried: sets windows to the windows whose geometry was asked for since
# fresh, in order, on one line.
queried() {
  local call
  windows=""
  while read -r call; do
    [[ $call == "getwindowgeometry --shell "* ]] && windows+="${windows:+ }${call#getwindowgeometry --shell }"
  done < "$fake/calls"
}
# timed COMMAND...: runs it in this shell, leaving its status in status and
# the milliseconds it took in took.
timed() {
  local t0
  x_clock
  t0=$x_ms
  "$@"
  status=$?
  x_clock
  took=$((x_ms - t0))
}
# lasted LEAST MOST: took was LEAST seconds at least and MOST at most.
lasted() { [ "$took" -ge $(($1 * 1000)) ] && [ "$took" -le $(($2 * 1000)) ]; }

# The window is found once the failures a busy server gives now and then
# have passed (an X error, a search that finds nothing yet, a window listed
# that is gone by its query), and so are words on standard output that are
# no window ids. Only window ids are queried, and never the window passed
# over. Table: name | search plan | windows still there | window passed over
# | the windows queried, in order | the window found.
while IFS='|' read -r name steps live other asked want; do
  fresh
  read -ra s <<< "$steps"
  plan search "${s[@]//_/ }"
  plan getwindowgeometry answer
  printf '%s\n' $live > "$fake/live"
  timed await_window "$found_within" ${other:+"$other"}
  check "$name: found" '[ "$status" = 0 ] && [ "$window" = "$want" ] && [ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ]'
  check "$name: every search made" 'calls search; [ "$made" = "${#s[@]}" ]'
  check "$name: only those windows queried" 'queried; [ "$windows" = "$asked" ]'
  check "$name: well before its time" 'lasted 0 $((found_within / 2))'
done <<'TABLE'
X errors before the window|xerror xerror none xerror ids_4194306|4194306||4194306|4194306
a window gone before its query|ids_111 ids_111_222|222||111 111 222|222
the last program's window gone, then the new one|xerror ids_300 ids_301|301||300 301|301
a window other than the first program's|ids_100 ids_100_200|100 200|100|200|200
a notice on standard output before the window|says_Defaulting_to_search_window_name,_class,_and_classname ids_300|300||300|300
TABLE

# Never found: the wait fails at its time, not before, and tells what each
# try printed. Table: name | search plan | windows still there | window
# passed over | a line its report must have.
while IFS='|' read -r name steps live other seen; do
  fresh
  read -ra s <<< "$steps"
  plan search "${s[@]//_/ }"
  plan getwindowgeometry answer
  printf '%s\n' $live > "$fake/live"
  timed await_window "$fail_after" ${other:+"$other"}
  report="$x_failure" first="${x_failure%%$'\n'*}"
  looked="a visible window named Kestro"
  [ -n "$other" ] && looked+=" other than $other"
  check "$name: fails" '[ "$status" = 1 ] && [ -z "$window" ]'
  check "$name: after its time" 'lasted "$fail_after" $((fail_after + wind_up))'
  check "$name: says what it looked for" '[ "$first" = "waited $fail_after seconds for $looked, and saw:" ]'
  check "$name: shows what was printed" '[[ $report == *"$seen"* ]]'
  while IFS= read -r line; do echo "  | $line"; done <<< "$report"
done <<'TABLE'
nothing and then errors|none xerror|||xdotool search --onlyvisible --name ^Kestro$: status 1, nothing printed
an error every time|xerror|||BadWindow (invalid Window parameter)
a window gone each time|ids_7 ids_8|||X_GetWindowAttributes
a search that hangs|hang|||cut off at the wait's end
only the first program's window|ids_100|100|100|xdotool search --onlyvisible --name ^Kestro$: status 0, taken
only a notice on standard output|says_Defaulting_to_search_window_name,_class,_and_classname|||standard output: Defaulting to search window name, class, and classname
TABLE

# shows WORD: the stand-in's last picture shows the word.
shows() { [ "$(< "$fake/shot")" = "$1" ]; }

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
    check "$name: after every try" 'calls "$sub"; [ "$made" = "${#s[@]}" ]'
  else
    check "$name: after its time" 'lasted "$fail_after" $((fail_after + wind_up))'
    check "$name: shows what was printed" '[[ $x_failure == *"$seen"* ]]'
  fi
done <<'TABLE'
focus after X errors|windowfocus|xerror xerror ok|focus_window 42 $found_within|0|
focus never taken|windowfocus|xerror|focus_window 42 $fail_after|1|X_QueryTree
geometry after an X error|getwindowgeometry|xerror answer|window_geometry 42 $found_within && [ "$WIDTH" = 640 ]|0|
geometry never given|getwindowgeometry|xerror|window_geometry 42 $fail_after|1|BadWindow
geometry garbled, never evaluated|getwindowgeometry|garbled|window_geometry 42 $fail_after|1|echo surprise
screenshot after failures|import|unreadable xerror write|screenshot_of 42 "$fake/shot" $found_within && [ -s "$fake/shot" ]|0|
screenshot never taken|import|unreadable|screenshot_of 42 "$fake/shot" $fail_after|1|unable to read X window image
the window list after an X error|search|xerror ids_5_6|kestro_windows $found_within && [ "$x_out" = $'5\n6' ]|0|
no window listed after an X error|search|xerror none|kestro_windows $found_within && [ -z "$x_out" ]|0|
the window list after a notice on standard output|search|says_Defaulting_to_search_window_name,_class,_and_classname ids_5_6|kestro_windows $found_within && [ "$x_out" = $'5\n6' ]|0|
the window list after a blank line|search|says_ ids_5_6|kestro_windows $found_within && [ "$x_out" = $'5\n6' ]|0|
the window list after ids with a notice among them|search|says_5\nDefaulting_to_search_window_name,_class,_and_classname\n6 ids_5_6|kestro_windows $found_within && [ "$x_out" = $'5\n6' ]|0|
the window list never made|search|xerror|kestro_windows $fail_after|1|BadWindow
a picture showing it after failures and pictures that do not|import|unreadable draw_dark xerror draw_dim draw_ready|await_picture 42 "$fake/shot" $found_within "the word ready" shows ready && shows ready|0|
a picture never showing it|import|draw_dark|await_picture 42 "$fake/shot" $fail_after "the word ready" shows ready|1|a picture not showing the word ready
no picture taken, none accepted|import|unreadable|await_picture 42 "$fake/shot" $fail_after "the word ready" true|1|unable to read X window image
TABLE

[ "$failures" = 0 ] || { echo "$failures checks failed"; exit 1; }
echo "X waits test passed"
