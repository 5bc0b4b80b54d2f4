#!/usr/bin/env bash
# Runs the control gallery in a real SDL window under Xvfb, clicks its check box and types into its
# edit with xdotool, checks what the gallery reports, and keeps a screenshot.
#   gallery_x11_test.sh <veltrasco-gallery> <output folder>
set -euo pipefail

fail() { echo "x11 gallery test: $*" >&2; exit 1; }

if [ "${1:-}" != "--inside" ]; then
  [ $# -eq 2 ] || fail "usage: gallery_x11_test.sh <veltrasco-gallery> <output folder>"
  gallery=$1
  out=$2
  [ -x "$gallery" ] || fail "no gallery program at $gallery"
  for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (Debian packages: xvfb xauth xdotool)"
  done
  command -v xwd >/dev/null 2>&1 || command -v import >/dev/null 2>&1 ||
    fail "neither xwd (x11-apps) nor import (imagemagick) is there for the screenshot"
  mkdir -p "$out"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inside "$gallery" "$out"
fi

gallery=$2
out=$3
log="$out/gallery.log"
: > "$log"
export SDL_VIDEODRIVER=x11
# Under the sanitizers, leak checking is off here: the desktop libraries SDL loads (D-Bus) leak at
# exit, without symbols to suppress them by. Every other sanitizer error still ends the gallery with
# a failing status; window_test checks the layer for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

"$gallery" --backend sdl > "$log" 2>&1 &
pid=$!
cleanup() { kill "$pid" 2>/dev/null || true; }
trap cleanup EXIT

# Waits until the log has a line matching the pattern (at most the given number of tenths of a second).
wait_for() {
  local pattern=$1 tenths=$2
  for _ in $(seq "$tenths"); do
    if grep -q -- "$pattern" "$log"; then return 0; fi
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; fail "the gallery ended early"; }
    sleep 0.1
  done
  cat "$log" >&2
  fail "no line matching '$pattern'"
}

wait_for '^gallery ready$' 200
layout() { awk -v n="$1" '$1 == "layout" && $2 == n { print $3, $4 }' "$log"; }
read -r cx cy <<< "$(layout checkbox)"
read -r ex ey <<< "$(layout edit)"
[ -n "${cx:-}" ] && [ -n "${ex:-}" ] || fail "the gallery printed no layout"

window=$(xdotool search --sync --onlyvisible --name '^Control gallery$' | head -n 1)
[ -n "$window" ] || fail "no window named 'Control gallery' (is SDL really on X11?)"

# A plain click after moving onto the control: a click sent to a window arrives at 0,0.
# What the screen shows around the check box (its glyph stands left of the point the gallery names).
box_pixels() {
  command -v import >/dev/null 2>&1 || return 0
  local wx wy
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=')"
  wx=$X; wy=$Y
  import -window root -crop "60x24+$((wx + cx - 40))+$((wy + cy - 12))" rgb:- 2>/dev/null | md5sum
}

xdotool mousemove --window "$window" "$cx" "$cy"
xdotool click 1
wait_for '^check box: checked$' 100
sleep 0.3
checked_pixels=$(box_pixels)

xdotool mousemove --window "$window" "$ex" "$ey"
xdotool click 1
xdotool key End
xdotool type --delay 50 'xyz'
wait_for '^edit: Veltrascoxyz$' 100

xdotool mousemove --window "$window" "$cx" "$cy"
xdotool click 1
wait_for '^check box: unchecked$' 100
# The last frame of a change reaches the screen once the program waits again.
sleep 0.3
[ "$(box_pixels)" != "$checked_pixels" ] || [ -z "$checked_pixels" ] ||
  fail "the screen still shows the check box checked"

shot="$out/x11-gallery.png"
if command -v import >/dev/null 2>&1; then
  import -window root "$shot"
else
  xwd -root -silent -out "$out/x11-gallery.xwd"
  shot="$out/x11-gallery.xwd"
fi
[ -s "$shot" ] || fail "no screenshot was written"

xdotool key Escape
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q '^cancel$' "$log" || fail "Escape did not close the gallery"
kill -0 "$pid" 2>/dev/null && fail "the gallery did not end after Escape"
trap - EXIT
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$log" >&2; fail "the gallery ended with status $status"; }
echo "x11 gallery test passed; screenshot $shot"
