# A private X server for a window test. Sourced, not run. Defines xvfb (the
# server's process) and sets DISPLAY.

xvfb=""
# start_x_server FIRST LAST: a private X server on the first free display
# number in the range (each test takes its own range). The server says its
# number through a pipe once it takes connections. A server that finds the
# number taken meanwhile (by the same test of another build, started at the
# same moment) ends without a word, and the next number is tried: a test
# never drives the windows of another.
start_x_server() {
  local n said ready
  ready=$(mktemp -u)
  for n in $(seq "$1" "$2"); do
    { [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; } && continue
    mkfifo "$ready" || break
    Xvfb ":$n" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
    xvfb=$!
    said=""
    read -r -t 30 said < "$ready"
    rm -f "$ready"
    if [ "$said" = "$n" ]; then
      export DISPLAY=":$n"
      return 0
    fi
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    xvfb=""
  done
  echo "no free X display"
  exit 1
}
