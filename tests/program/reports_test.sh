#!/usr/bin/env bash
# Where the real program's reports go, and how often one stops the game:
# every line of the debug log is on standard error once (those shown on the
# text screen too, which copies them there); of the saves that fail or are
# withheld, only the run's first stops the game on a screen, and such a run
# ends with status 2 however it is ended; a start that fails says that a key
# ends its screen. Run as an ordinary user (nobody, when run as root: root
# writes where a player cannot).
source "$(dirname "$0")/program_common.sh"

# A folder beside the tree for a saved game the player cannot save over.
new_player_tree reports locked
locked="$work/locked"
data="$tree/data"
log="$tree/ZEBdebug.log"

# err: standard error of the last program started.
err() { echo "$work/$runs-kestro.err"; }
# count FILE LINE: how many lines of the file are exactly LINE.
count() { tr -d '\r' 2>/dev/null < "$1" | grep -Fxc -- "$2"; }
# every_log_line_on_stderr WHAT: each line of the debug log stands on
# standard error exactly as often as in the log.
every_log_line_on_stderr() {
  local line
  [ -s "$log" ] || fail "$1: no debug log"
  while IFS= read -r line; do
    [ "$(count "$(err)" "$line")" = "$(count "$log" "$line")" ] ||
      fail "$1: '$line' is $(count "$log" "$line") times in the log, $(count "$(err)" "$line") on standard error"
  done < <(tr -d '\r' < "$log")
}
# await_log_line LINE WHAT: the line reaches the debug log while the program runs.
await_log_line() {
  await_state "$START_BOUND" "$pid" has_line "$log" "$1"
  case $? in
    1) fail "$2: '$1' did not reach the debug log within $START_BOUND seconds" ;;
    2) fail "$2: the program ended before it reported '$1'" ;;
  esac
}
# await_start_up PROGRAM: started with ../data/xbuff.txt in place, the
# program is past the start-up step that removes it; sets pid.
await_start_up() {
  rm -f "$data/x-ran" "$data/x.txt"
  : > "$data/xbuff.txt"
  start "$tree" kestro
  await_state "$START_BOUND" "$pid" test ! -e "$data/xbuff.txt"
  case $? in
    1) fail "the start-up did not remove the watchdog's buffer within $START_BOUND seconds" ;;
    2) fail "the program ended during its start" ;;
  esac
}

# 1. Reports that are only logged: a folder under the restart marker's name
# (met at start) and under COMM.BIN's (met at every frame).
mkdir "$data/restart.txt" "$data/COMM.BIN"
start_to_frame_loop "$tree" kestro
end_by_sigterm "logged reports"
for line in '..\data\restart.txt is not a regular file: treated as missing.' \
            '..\DATA\COMM.BIN is not a regular file: treated as missing.'; do
  [ "$(count "$log" "$line")" = 1 ] || fail "logged reports: '$line' is not in the log once"
  [ "$(count "$(err)" "$line")" = 1 ] || fail "logged reports: '$line' is not on standard error once"
done
every_log_line_on_stderr "logged reports"
rmdir "$data/restart.txt" "$data/COMM.BIN"
# A whole saved game, for the runs below that must not save over one.
valid="$work/valid.bin"
cp "$data/Current.BIN" "$valid"
[ "$(stat -c %s "$valid")" = 436 ] || fail "logged reports: no whole game state saved"
echo "reports only logged reach standard error once each"

# 2. A report shown on the text screen (a damaged game state at load),
# ended by a signal: on standard error once, not once more from the log.
rm -f "$log"
printf 'short' > "$data/Current.BIN"
start "$tree" kestro
damaged='..\DATA\Current.BIN is damaged (5 bytes, 436 expected) and was not used; it was kept as ..\DATA\Current.BIN.damaged.'
await_log_line "$damaged" "a shown report"
end_by_sigterm "a shown report"
[ "$(count "$(err)" "$damaged")" = 1 ] || fail "a shown report: not on standard error once"
[ "$(count "$(err)" "Press any key to continue.")" = 1 ] || fail "a shown report: its key line is not there once"
every_log_line_on_stderr "a shown report"
rm -f "$data/Current.BIN" "$data/Current.BIN.damaged"
echo "a report shown on the text screen reaches standard error once"

# 2b. A damaged game behind the player's link is kept beside the file the
# link leads to, and that name, the system's, is printed escaped: a folder
# named with a backslash and an n prints apart from one named with a line
# break, and neither breaks the report's line.
for folder in 'back\nslash' $'line\nbreak'; do
  case "$folder" in
    back*) shown='back\\nslash' ;;
    *) shown='line\nbreak' ;;
  esac
  mkdir "$work/$folder"
  printf 'short' > "$work/$folder/game.bin"
  ln -s "$work/$folder/game.bin" "$data/Current.BIN"
  if [ "$(id -u)" = 0 ]; then chown -h 65534:65534 "$work/$folder" "$work/$folder/game.bin" "$data/Current.BIN"; fi
  rm -f "$log"
  start "$tree" kestro
  kept="..\DATA\Current.BIN is damaged (5 bytes, 436 expected) and was not used; it was kept as $(readlink -f "$work")/$shown/game.bin.damaged."
  await_log_line "$kept" "a damaged game through a link into $shown"
  end_by_sigterm "a damaged game through a link into $shown"
  [ "$(count "$(err)" "$kept")" = 1 ] || fail "a damaged game through a link into $shown: not on standard error once"
  [ "$(cat "$work/$folder/game.bin.damaged")" = short ] || fail "the damaged game in $shown was not kept aside"
  rm -rf "$data/Current.BIN" "$work/$folder"
done
echo "a kept name of the system's is printed escaped, a backslash apart from a line break"

# 3. A run that cannot save: its game state withheld (a saved game it
# cannot read, kept for the player) or its save failing (the file, through
# a link, in a folder the player cannot write). A module run saves first,
# which shows the run's one screen and waits; the signal ends the wait,
# the save at the end is only logged, and the run ends with status 2.
failed='The game state could not be saved to ..\DATA\Current.BIN (Permission denied); the file there is as it was.'
withheld="..\\DATA\\Current.BIN could not be used and is kept as it is; this run's game is not saved."
# set_up_unsaved KIND: a saved game the run cannot save over; sets said and
# kept (the file that must stay as it was).
set_up_unsaved() {
  rm -f "$data/Current.BIN" "$locked/game.bin"
  chmod 755 "$locked"
  cp "$valid" "$locked/game.bin"
  chown --reference="$locked" "$locked/game.bin"
  if [ "$1" = withheld ]; then
    cp -p "$locked/game.bin" "$data/Current.BIN"
    chmod 000 "$data/Current.BIN"
    kept="$data/Current.BIN" said="$withheld"
  else
    ln -s "$locked/game.bin" "$data/Current.BIN"
    chmod 555 "$locked"
    kept="$locked/game.bin" said="$failed"
  fi
  rm -f "$log"
}
# expect_unsaved_end WHAT SAVES: status 2, the report SAVES times in the log
# and on standard error, one screen, and the saved game as it was.
expect_unsaved_end() {
  await_end "$pid" "$END_BOUND" || fail "$1: the program did not end within $END_BOUND seconds"
  [ "$exit_status" = 2 ] || fail "$1: exit status $exit_status, not 2"
  [ "$(count "$log" "$said")" = "$2" ] || fail "$1: the report is $(count "$log" "$said") times in the log, not $2"
  [ "$(count "$(err)" "$said")" = "$2" ] || fail "$1: the report is not $2 times on standard error"
  [ "$(count "$(err)" "Press any key to continue.")" = 1 ] || fail "$1: not one screen"
  every_log_line_on_stderr "$1"
  chmod 644 "$kept"
  cmp -s "$kept" "$valid" || fail "$1: the saved game changed"
  echo "$1: one screen, every report logged, status 2"
}

# went_on: the program is past its screen: the module it saved for has run,
# or a frame of its loop has taken the request file.
went_on() { [ -e "$data/x-ran" ] || [ ! -e "$data/COMM.BIN" ]; }
# expect_held WHAT: the program shows its screen and waits on it: for
# HOLD_BOUND seconds it neither ends, nor runs the module, nor runs a frame
# of its loop (an empty request file laid down stays).
expect_held() {
  await_state "$START_BOUND" "$pid" has_line "$(err)" "Press any key to continue."
  case $? in
    1) fail "$1: no screen said within $START_BOUND seconds that a key ends it" ;;
    2) fail "$1: the program ended without showing its screen" ;;
  esac
  lay_probe "$data/COMM.BIN"
  await_state "$HOLD_BOUND" "$pid" went_on
  case $? in
    0) fail "$1: the program did not wait on its screen: the module ran, or a frame took the request file" ;;
    2) fail "$1: the program ended instead of waiting on its screen" ;;
  esac
}

for kind in withheld failed; do
  set_up_unsaved "$kind"
  await_start_up
  # The module run's save: shown, and waiting for a key nobody presses.
  : > "$data/xbuff.txt"
  await_log_line "$said" "$kind, a module run"
  expect_held "$kind, a module run"
  kill -TERM "$pid"
  expect_unsaved_end "$kind save, a module run and SIGTERM" 2
  rm -f "$data/COMM.BIN"
done

# Ended by the other signals with only the save at the end.
for signal in INT HUP; do
  for kind in withheld failed; do
    set_up_unsaved "$kind"
    await_start_up
    await_frame "$tree" "$pid" "$kind save, SIG$signal"
    kill -"$signal" "$pid"
    expect_unsaved_end "$kind save, SIG$signal" 1
  done
done
rm -f "$data/Current.BIN"
chmod 755 "$locked"

# 4. A start that fails holds its text screen, and says that a key ends it.
mv "$data/supports.qxt" "$work/supports.qxt"
start "$tree" kestro
await_state "$START_BOUND" "$pid" has_line "$(err)" "Press any key to exit."
case $? in
  1) fail "a failed start: it did not say within $START_BOUND seconds that a key ends its screen" ;;
  2) fail "a failed start: the program ended without holding its screen" ;;
esac
said=$(tr -d '\r' < "$(err)" | grep -Fx -A1 "Load error.")
[ "$said" = $'Load error.\nPress any key to exit.' ] || fail "a failed start: said '$said'"
kill -0 "$pid" 2>/dev/null || fail "a failed start: the screen was not held"
kill -TERM "$pid"
await_end "$pid" "$END_BOUND" || fail "a failed start: SIGTERM did not end the held screen"
[ "$exit_status" = 1 ] || fail "a failed start: exit status $exit_status, not 1"
mv "$work/supports.qxt" "$data/supports.qxt"
echo "a failed start says that a key ends its screen, and ends with status 1"

# 5. Started with standard input, output and error closed (2>&-), the
# program gives the three numbers /dev/null before it opens anything: a
# file it opens later (the data folder's lock, the debug log, a save's
# temporary) would otherwise take number 2, and every report would be
# written into it.
rm -f "$data/x-ran" "$data/x.txt" "$log"
: > "$data/xbuff.txt"
"${as_player[@]}" "$tree/bin/kestro" 0<&- 1>&- 2>&- &
pid=$!
started+=("$pid")
await_frame_loop "$tree" "$pid"
for fd in 0 1 2; do
  [ "$(readlink "/proc/$pid/fd/$fd")" = /dev/null ] ||
    fail "started with descriptor $fd closed, the program has it on $(readlink "/proc/$pid/fd/$fd")"
done
end_by_sigterm "a run started with its standard descriptors closed"
echo "a program started with its standard descriptors closed has them on /dev/null"
echo "reports test passed"
