#!/usr/bin/env bash
# End-to-end check of kivsaver --deep on an Xvfb screen: the explorer starts
# at 1e-13 beside the seahorse valley's minibrot, '+' zooms past double's
# depth, the snapshot's location file holds the centre's digits and a zoom
# below 1e-13, and kivrender draws the same picture from it.
# Usage: kivsaver_deep_test.sh BUILD_ROOT   (uses BUILD_ROOT/linux)
set -u
build_root=$(cd "${1:?build root of the presets}" && pwd)
build="$build_root/linux"
root=$(cd "$(dirname "$0")/../.." && pwd)
kivsaver="$build/tools/kivsaver/kivsaver"
kivrender="$build/tools/kivrender/kivrender"
. "$root/tests/e2e/lib.sh"

if [ ! -x "$kivsaver" ] || [ ! -x "$kivrender" ]; then
  skip "kivsaver --deep" "kivsaver or kivrender not built"
  summary
  exit $?
fi

work=$(mktemp -d /tmp/kivsaver-deep-e2e.XXXXXX)
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_PICTURES_DIR="$work/pictures"
mkdir -p "$HOME"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  stop_screen
  wait 2>/dev/null
  if [ -n "${KIV_E2E_KEEP:-}" ]; then
    mkdir -p "$KIV_E2E_KEEP" && cp "$work"/*.png "$work"/*.kiv "$work"/*.err "$XDG_PICTURES_DIR"/*/* "$KIV_E2E_KEEP"/ 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The start: the sample deep view as kivrender frames it for this screen,
# without its deep lines, so the explorer starts at the clamped 1e-13.
"$kivrender" --kiv "$root/docs/views/deep-seahorse-minibrot-3e14.kiv" --size 640x480 --quiet \
  --out "$work/framed.png" >/dev/null 2>&1
iconv -f UTF-16 -t UTF-8 "$work/framed.kiv" | grep -v '^Centre' >"$work/start.kiv"
sed -i "s/^Zoom=.*/Zoom=10000000000000\r/" "$work/start.kiv"
check "the start is an ordinary view at 1e-13" \
  awk -v z="$(sed -n 's/^Zoom=\(.*\)\r$/\1/p' "$work/start.kiv")" 'BEGIN { exit !(z > 0.99e13 && z < 1.01e13) }'

start_screen 640 480
# open_window [ARGS...]: kivsaver --window --deep; sets pid and win.
open_window() {
  "$kivsaver" --window --deep --slide-seconds 3600 "$@" 2>>"$work/window.err" &
  pid=$!
  win=""
  for _ in $(seq 1 100); do
    win=$(xdotool search --name "^Kiv Mandelbrot$" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.2
  done
  [ -n "$win" ] || return 1
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key --window "$win" s
}
close_window() {
  kill -TERM "$pid" 2>/dev/null
  if wait_exit_of "$pid" 30; then :; fi
  check "$1 ends with 0 on SIGTERM (got $exit_rc)" [ "$exit_rc" = 0 ]
  pid=""
}
snapshots="$work/pictures/Kiv Mandelbrot"

if open_window --kiv "$work/start.kiv"; then
  pass "--window --deep opens its window"
  wait_still "$work/start.png" 90 "$win" || true
  # Two steps of '+', a quarter of the span each: 6e-15, past double's depth.
  xdotool key --window "$win" plus
  sleep 1
  xdotool key --window "$win" plus
  if wait_still "$work/deep.png" 120 "$win"; then pass "the deep picture completes"; else fail "the deep picture completes"; fi
  d=$(difference "$work/start.png" "$work/deep.png")
  check "'+' zooms in past 1e-13 (difference $d)" gt "${d:-0}" 0.02
  check "the deep picture is a picture ($(colours "$work/deep.png") colours)" [ "$(colours "$work/deep.png")" -ge 50 ]
  xdotool key --window "$win" P
  wait_for_file "$snapshots/KM-0001.kiv" 30
  kiv="$snapshots/KM-0001.kiv"
  re=$(kiv_value "$kiv" CentreRe)
  im=$(kiv_value "$kiv" CentreIm)
  zoom=$(kiv_value "$kiv" Zoom)
  echo "snapshot: CentreRe=$re CentreIm=$im Zoom=$zoom"
  check "the snapshot files the centre's digits (CentreRe, CentreIm)" \
    [ "${#re}" -gt 30 ] && [ "${#im}" -gt 30 ]
  check "the snapshot files a zoom below 1e-13 (magnification $zoom)" \
    awk -v z="$zoom" 'BEGIN { exit !(z > 1.5e14) }'
  close_window "--window --deep"
  zoom=$(sed -n 's/^Zoom="\([^"]*\)"$/\1/p' "$XDG_CONFIG_HOME/kivmandelbrot/settings.ini" | head -1)
  check "the stored view is the ordinary one (Zoom $zoom)" \
    awk -v z="$zoom" 'BEGIN { exit !(z >= 1e-13 && z <= 1.01e-13) }'
else
  fail "--window --deep opens its window"
fi

# kivrender draws the snapshot's deep view (settling its limit, as it does
# for any file), and the explorer draws that file's picture again.
png="$snapshots/KM-0001.png"
if [ -s "$png" ]; then
  size=$(identify -format %wx%h "$png")
  "$kivrender" --kiv "$snapshots/KM-0001.kiv" --size "$size" --quiet --out "$work/again.png" >/dev/null 2>&1
  check "kivrender draws the snapshot's deep view" [ "$(colours "$work/again.png")" -ge 50 ]
  if open_window --kiv "$work/again.png"; then
    wait_still "$work/reopened.png" 120 "$win" || true
    xdotool key --window "$win" P
    wait_for_file "$snapshots/KM-0002.kiv" 30
    d=$(difference "$work/again.png" "$snapshots/KM-0002.png")
    check "the explorer draws kivrender's deep picture again (difference $d)" gt 0.01 "${d:-1}"
    check "its snapshot keeps the deep centre" \
      [ "$(kiv_value "$snapshots/KM-0002.kiv" CentreRe)" = "$(kiv_value "$work/again.kiv" CentreRe)" ]
    close_window "the reopened --window --deep"
  fi
fi
summary
