#!/usr/bin/env bash
# The longest the explorer's window goes without serving its events while the
# wheel zooms a deep view: kivsaver --window --deep opens a sample view (by
# default the period-127 minibrot at 1e-100, limit 100000) on an Xvfb screen,
# waits for the picture, turns the wheel STEPS times and reports, from
# KIVSAVER_DEBUG's lines, every wait of 50 ms or more and the longest.
# Usage: explorer_stall.sh BUILD_ROOT [VIEW.kiv]   (uses BUILD_ROOT/linux)
#   STEPS (6), BUTTON (4 in, 5 out), GAP (1.5 s between steps), SETTLE (20 s)
set -u
build_root=$(cd "${1:?build root of the presets}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
view=${2:-$root/docs/views/deep-i-minibrot127-1e100.kiv}
kivsaver="$build_root/linux/tools/kivsaver/kivsaver"
. "$root/tests/e2e/lib.sh"
[ -x "$kivsaver" ] || { echo "kivsaver not built" >&2; exit 2; }

work=$(mktemp -d /tmp/kiv-explorer-stall.XXXXXX)
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_PICTURES_DIR="$work/pictures"
mkdir -p "$HOME"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  stop_screen
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_screen 640 480
KIVSAVER_DEBUG=1 "$kivsaver" --window --deep --slide-seconds 3600 --kiv "$view" 2>"$work/err" &
pid=$!
win=""
for _ in $(seq 1 100); do
  win=$(xdotool search --name "^Kiv Mandelbrot$" 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || { echo "no window" >&2; exit 1; }
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
xdotool key --window "$win" s
sleep "${SETTLE:-20}"
before=$(grep -c "events waited" "$work/err")
for _ in $(seq 1 "${STEPS:-6}"); do
  xdotool mousemove --window "$win" 256 192 click "${BUTTON:-4}"
  sleep "${GAP:-1.5}"
done
sleep 3
kill -TERM "$pid"
wait "$pid"
pid=""
echo "waits of 50 ms or more before the wheel: $before"
echo "during the wheel steps:"
grep "events waited" "$work/err" | tail -n +$((before + 1))
grep "longest time between looks" "$work/err"
