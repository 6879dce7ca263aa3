# Shared by ./run and ./test: installs what a fresh Debian machine lacks and
# builds the project. Sourced, not run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

kestro_packages=(g++ cmake ninja-build pkg-config libsdl2-dev libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
                 xvfb xdotool x11-utils imagemagick)

kestro_setup() {
  local missing=()
  for p in "${kestro_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

# kestro_configure DIR [cmake options...]
kestro_configure() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja "$@" >/dev/null
}

# kestro_build DIR [cmake options...]: everything, the tests and benchmarks too.
kestro_build() {
  kestro_configure "$@"
  cmake --build "$ROOT/$1" -j "$(nproc)"
}
