#!/usr/bin/env bash
# The program in a real SDL window under Xvfb while its data server accepts and never answers:
# a tab click is answered while the start waits, and a close of the window, SIGTERM and SIGINT
# each end the program within a second. Keeps a screenshot of the window during the wait.
#   stalled_start_x11_test.sh <veltrasco> <x11_helper> <output folder>
set -euo pipefail

fail() { echo "x11 stalled start test: $*" >&2; exit 1; }

if [ "${1:-}" != "--inside" ]; then
  [ $# -eq 3 ] || fail "usage: stalled_start_x11_test.sh <veltrasco> <x11_helper> <output folder>"
  for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (Debian packages: xvfb xauth xdotool imagemagick)"
  done
  mkdir -p "$3"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inside "$@"
fi

program=$2
helper=$3
out=$4
export SDL_VIDEODRIVER=x11
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
scratch=$(mktemp -d)
server=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

"$helper" stall-server > "$scratch/port" &
server=$!
for _ in $(seq 50); do [ -s "$scratch/port" ] && break; sleep 0.1; done
port=$(head -n 1 "$scratch/port")
[ -n "$port" ] || fail "the stalling server gave no port"

# Starts the program on its own profile against the stalling server; sets pid and window.
start_program() {
  local name=$1
  mkdir -p "$scratch/$name"
  XDG_CONFIG_HOME="$scratch/$name/config" XDG_DATA_HOME="$scratch/$name/data" \
    "$program" --backend sdl --feed "http://127.0.0.1:$port/" > "$scratch/$name.log" 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Veltrasco$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$scratch/$name.log" >&2; fail "$name: the program ended early"; }
    sleep 0.1
  done
  [ -n "$window" ] || fail "$name: no window named 'Veltrasco'"
  # Well inside the stall (the start waits 30 s for an answer).
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "$name: the program ended while the server stalled"
}

# Waits at most a second (and a little for the process to be reaped) for the program to end.
ends_within_a_second() {
  local name=$1
  for _ in $(seq 12); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then fail "$name: the program was still running a second later"; fi
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || { cat "$scratch/$name.log" >&2; fail "$name: the program ended with status $status"; }
}

page_pixels() {
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=')"
  import -window root -crop "600x200+$((X + 20))+$((Y + 40))" rgb:- 2>/dev/null | md5sum
}

# A tab click is answered while the start waits.
start_program tabs
before=$(page_pixels)
eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=')"
xdotool mousemove "$((X + 88))" "$((Y + 14))"
xdotool click 1
switched=""
for _ in $(seq 10); do
  sleep 0.1
  if [ "$(page_pixels)" != "$before" ]; then switched=yes; break; fi
done
[ -n "$switched" ] || fail "the Screening tab did not show within a second while the start waited"
sleep 0.3
import -window root "$out/x11-stalled-start.png"
[ -s "$out/x11-stalled-start.png" ] || fail "no screenshot was written"

# A close of the window ends the program at once.
"$helper" close "$window"
ends_within_a_second close

start_program sigterm
kill -TERM "$pid"
ends_within_a_second sigterm

start_program sigint
kill -INT "$pid"
ends_within_a_second sigint

echo "x11 stalled start test passed; screenshot $out/x11-stalled-start.png"
