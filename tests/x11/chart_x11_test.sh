#!/usr/bin/env bash
# The Stocks page's chart in a real SDL window under Xvfb, driven with xdotool: the read-out
# follows the pointer, the wheel zooms, a drag pans. Keeps a screenshot.
#   chart_x11_test.sh <views_panels_chart_probe> <output folder>
set -euo pipefail

fail() { echo "x11 chart test: $*" >&2; exit 1; }

if [ "${1:-}" != "--inside" ]; then
  [ $# -eq 2 ] || fail "usage: chart_x11_test.sh <views_panels_chart_probe> <output folder>"
  probe=$1
  out=$2
  [ -x "$probe" ] || fail "no probe program at $probe"
  for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (Debian packages: xvfb xauth xdotool)"
  done
  mkdir -p "$out"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inside "$probe" "$out"
fi

probe=$2
out=$3
log="$out/chart.log"
: > "$log"
export SDL_VIDEODRIVER=x11
# As for the gallery: the desktop libraries SDL loads leak at exit; other sanitizer errors still fail.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

"$probe" --backend sdl > "$log" 2>&1 &
pid=$!
cleanup() { kill "$pid" 2>/dev/null || true; }
trap cleanup EXIT

# The number of lines of the log matching a pattern.
count() { grep -c -- "$1" "$log" || true; }
# Waits until more than `after` lines match the pattern (at most the given tenths of a second).
wait_for() {
  local pattern=$1 after=$2 tenths=$3
  for _ in $(seq "$tenths"); do
    if [ "$(count "$pattern")" -gt "$after" ]; then return 0; fi
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; fail "the probe ended early"; }
    sleep 0.1
  done
  cat "$log" >&2
  fail "no new line matching '$pattern'"
}
last() { grep -- "$1" "$log" | tail -n 1; }

wait_for '^probe ready$' 0 200
read -r _ px py pw ph <<< "$(last '^plot ')"
[ -n "${ph:-}" ] || fail "the probe printed no plot"
window=$(xdotool search --sync --onlyvisible --name '^Veltrasco$' | head -n 1)
[ -n "$window" ] || fail "no window named 'Veltrasco'"
read -r _ first0 count0 <<< "$(last '^view ')"
y=$((py + ph / 2))

# The read-out follows the pointer: two points, two bars.
xdotool mousemove --window "$window" $((px + pw / 4)) "$y"
wait_for '^crosshair [0-9]' 0 100
read -r _ bar1 <<< "$(last '^crosshair ')"
n=$(count '^crosshair ')
xdotool mousemove --window "$window" $((px + pw * 3 / 4)) "$y"
wait_for '^crosshair [0-9]' "$n" 100
read -r _ bar2 <<< "$(last '^crosshair ')"
[ "$bar2" -gt "$bar1" ] || fail "the crosshair did not follow the pointer to the right ($bar1, then $bar2)"

# The wheel away from the user zooms in: fewer bars.
n=$(count '^view ')
xdotool click 4
wait_for '^view ' "$n" 100
read -r _ first1 count1 <<< "$(last '^view ')"
[ "$count1" -lt "$count0" ] || fail "the wheel did not zoom in ($count0, then $count1 bars)"

# A drag to the right brings older bars in.
n=$(count '^view ')
xdotool mousemove --window "$window" $((px + pw / 4)) "$y"
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --window "$window" $((px + pw / 4 + step * 25)) "$y"
  sleep 0.05
done
xdotool mouseup 1
wait_for '^view ' "$n" 100
read -r _ first2 count2 <<< "$(last '^view ')"
[ "$first2" -lt "$first1" ] || fail "the drag did not pan to older bars ($first1, then $first2)"
[ "$count2" -eq "$count1" ] || fail "the drag changed the zoom ($count1, then $count2 bars)"
sleep 0.3

shot="$out/x11-chart.png"
if command -v import >/dev/null 2>&1; then
  import -window root "$shot"
else
  xwd -root -silent -out "$out/x11-chart.xwd"
  shot="$out/x11-chart.xwd"
fi
[ -s "$shot" ] || fail "no screenshot was written"
echo "x11 chart test passed; screenshot $shot"
