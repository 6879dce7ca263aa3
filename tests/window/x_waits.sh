# Waits on the windows of a private X server, for the window tests. Sourced,
# not run.
#
# One look at the server can fail for a reason that has nothing to do with
# the program: xdotool and import end at the first error the server returns,
# and a window destroyed between its listing and its query (the last
# program's window going away, or one a starting program makes and drops) is
# such an error. So each wait looks again until its time is up, and only the
# whole wait fails. What the looks printed is kept in x_seen; a wait that
# fails also leaves it in x_failure, which the failure report shows.

x_seen=""
x_failure=""
x_out=""

# On a machine busy with other work every process started costs a good part
# of a second, and a wait that starts a few for each look has time for few
# looks: the looks run xdotool or import and little else, and the clock, the
# notes and the checks are kept by the shell itself.

# x_clock: sets x_ms to the time now, in milliseconds.
x_clock() {
  local t=${EPOCHREALTIME/./}
  x_ms=$((10#$t / 1000))
}
# x_seconds MILLISECONDS: sets x_secs to the same in seconds, as timeout
# takes them.
x_seconds() {
  if [ $(($1 % 1000)) = 0 ]; then x_secs=$(($1 / 1000))
  else printf -v x_secs '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); fi
}

# x_begin MILLISECONDS: a wait starts, to end at the latest that much later.
# Its time runs from when the files for its tries are made, which a busy
# machine can be slow to do.
x_begin() {
  x_notes=() x_counts=() x_firsts=() x_lasts=() x_tries=0
  x_seen="" x_failure="" x_out=""
  x_try_dir=$(mktemp -d)
  x_try_out="$x_try_dir/out" x_try_err="$x_try_dir/err"
  x_limit="$1"
  x_clock
  x_until=$((x_ms + $1))
}
# x_left: sets x_left_ms to what is left of the wait's time; fails once
# nothing is.
x_left() {
  x_clock
  x_left_ms=$((x_until - x_ms))
  [ "$x_left_ms" -gt 0 ]
}

# x_read FILE [INDENT]: sets x_text to what the file holds, its lines after
# the first begun with INDENT.
x_read() {
  local lines line
  mapfile -t lines < "$1"
  x_text="${lines[0]-}"
  for line in "${lines[@]:1}"; do x_text+=$'\n'"${2:-}$line"; done
}

# x_note TEXT: what one try printed. A wait of 15 seconds makes dozens of
# tries and most print the same: each text is kept once, with the tries
# that printed it.
x_note() {
  local i
  x_tries=$((x_tries + 1))
  for i in "${!x_notes[@]}"; do
    if [ "${x_notes[$i]}" = "$1" ]; then
      x_counts[i]=$((x_counts[i] + 1)) x_lasts[i]=$x_tries
      return
    fi
  done
  x_notes+=("$1") x_counts+=(1) x_firsts+=("$x_tries") x_lasts+=("$x_tries")
}

# x_end [WHAT]: the wait is over; x_seen tells its tries. Given what was
# waited for, the wait failed, and x_failure says so.
x_end() {
  local i
  rm -rf "$x_try_dir"
  x_seen=""
  for i in "${!x_notes[@]}"; do
    if [ "${x_counts[i]}" = 1 ]; then x_seen+="  try ${x_firsts[i]}: "
    else x_seen+="  tries ${x_firsts[i]} to ${x_lasts[i]} (${x_counts[i]} of them): "; fi
    x_seen+="${x_notes[i]}"$'\n'
  done
  if [ -n "${1:-}" ]; then
    x_seconds "$x_limit"
    x_failure="waited $x_secs seconds for $1, and saw:"$'\n'"$x_seen"
  fi
  return 0
}

# x_try CHECK COMMAND...: one try of COMMAND within the wait begun, cut off at the wait's end so
# that a command that hangs does not hold the wait past it. CHECK is given
# its exit status and finds its standard output and error in the files
# x_try_out and x_try_err; once CHECK accepts the try, its output is in
# x_out.
x_try() {
  local check="$1" status seen
  shift
  x_left || return 1
  x_seconds "$x_left_ms"
  timeout -k 1 "$x_secs" "$@" >"$x_try_out" 2>"$x_try_err"
  status=$?
  if "$check" "$status"; then
    x_read "$x_try_out"
    x_out="$x_text"
    x_note "$*: status $status, taken"
    return 0
  fi
  seen="$*: status $status"
  [ "$status" = 124 ] && seen+=" (cut off at the wait's end)"
  x_read "$x_try_out" "        "
  [ -s "$x_try_out" ] && seen+=$'\n'"      standard output: $x_text"
  x_read "$x_try_err" "        "
  [ -s "$x_try_err" ] && seen+=$'\n'"      standard error: $x_text"
  [ -s "$x_try_out" ] || [ -s "$x_try_err" ] || seen+=", nothing printed"
  x_note "$seen"
  return 1
}

# x_retry SECONDS WHAT CHECK COMMAND...: tries COMMAND (as x_try) until a try
# is accepted or the time is up.
x_retry() {
  local seconds="$1" what="$2"
  shift 2
  x_begin $((seconds * 1000))
  while x_left; do
    x_try "$@" && { x_end; return 0; }
    sleep 0.2
  done
  x_end "$what"
  return 1
}

# x_each_line PATTERN: the try printed a line or more, and each is PATTERN (an
# extended regular expression) whole; sets x_lines to them.
x_each_line() {
  local line
  mapfile -t x_lines < "$x_try_out"
  [ ${#x_lines[@]} -gt 0 ] || return 1
  for line in "${x_lines[@]}"; do [[ $line =~ ^($1)$ ]] || return 1; done
}

# The checks of a try, given its exit status.
x_ok() { [ "$1" = 0 ]; }
# Windows found: a window id a line, and nothing else. A notice or a blank
# line on standard output is no window, and taken for a list of them it would
# hide the windows there are or have other words queried as windows.
x_found() { [ "$1" = 0 ] && x_each_line '[0-9]+'; }
# A search that ended: windows found, or none (status 1 and not a word; a
# search cut short by an error from the server says so on standard error).
x_searched() { x_found "$1" || { [ "$1" = 1 ] && ! [ -s "$x_try_out" ] && ! [ -s "$x_try_err" ]; }; }
# A window's geometry as getwindowgeometry --shell gives it, and only that,
# since it is evaluated.
x_geometry() {
  [ "$1" = 0 ] && x_each_line '(WINDOW|X|Y|WIDTH|HEIGHT|SCREEN)=-?[0-9]+' || return 1
  local names=" ${x_lines[*]%%=*} "
  [[ $names == *" WIDTH "* && $names == *" HEIGHT "* ]]
}
# A picture written to the file x_picture.
x_pictured() { [ "$1" = 0 ] && [ -s "$x_picture" ]; }

# window_geometry WINDOW [SECONDS]: sets WINDOW, X, Y, WIDTH, HEIGHT and
# SCREEN from the window's geometry (within 10 seconds unless told).
window_geometry() {
  x_retry "${2:-10}" "the geometry of window $1" x_geometry xdotool getwindowgeometry --shell "$1" || return 1
  eval "$x_out"
}

# await_window SECONDS [OTHER_THAN]: a visible window named Kestro (other
# than the one given) has appeared within that time and answers a query of
# its geometry; sets window and, as window_geometry does, its geometry. A
# window listed that is gone before its query (one of a program that has
# just ended) does not count, and the search goes on.
await_window() {
  local other="${2:-}" ids id
  x_begin $(($1 * 1000))
  window=""
  while x_left; do
    if x_try x_found xdotool search --onlyvisible --name '^Kestro$'; then
      ids="$x_out"
      for id in $ids; do
        [ "$id" = "$other" ] && continue
        if x_try x_geometry xdotool getwindowgeometry --shell "$id"; then
          eval "$x_out"
          window="$id"
          x_end
          return 0
        fi
      done
    fi
    sleep 0.2
  done
  x_end "a visible window named Kestro${other:+ other than $other}"
  return 1
}

# kestro_windows [SECONDS]: lists the visible windows named Kestro, one a
# line, in x_out (within 10 seconds unless told).
kestro_windows() {
  x_retry "${1:-10}" "a list of the windows named Kestro" x_searched xdotool search --onlyvisible --name '^Kestro$'
}

# focus_window WINDOW [SECONDS]: the window has the keyboard focus (within 10
# seconds unless told).
focus_window() { x_retry "${2:-10}" "window $1 to take the focus" x_ok xdotool windowfocus --sync "$1"; }

# screenshot_of WINDOW FILE [SECONDS]: a picture of the window in the file
# (within 10 seconds unless told).
screenshot_of() {
  x_picture="$2"
  rm -f "$2"
  x_retry "${3:-10}" "a picture of window $1" x_pictured import -window "$1" "$2"
}

# await_picture WINDOW FILE SECONDS WHAT CHECK...: pictures of the window are
# taken into FILE until CHECK (a command that looks at FILE) accepts one,
# within that time. What a window shows comes frames after what brought it
# about, and a busy machine makes the frames slow: a picture is looked at
# again and again, not once after a pause. A picture CHECK rejects is noted
# as such.
await_picture() {
  local window="$1" file="$2" seconds="$3" what="$4"
  shift 4
  x_picture="$file"
  x_begin $((seconds * 1000))
  while x_left; do
    rm -f "$file"
    if x_try x_pictured import -window "$window" "$file"; then
      "$@" && { x_end; return 0; }
      x_note "a picture not showing $what"
    fi
    sleep 0.2
  done
  x_end "a picture of window $window showing $what"
  return 1
}
