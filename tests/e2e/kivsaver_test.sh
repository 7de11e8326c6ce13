#!/usr/bin/env bash
# End-to-end checks of kivsaver, natively on Xvfb screens: drawing on the root
# window and into a window someone else made (as XScreenSaver runs its hacks),
# the explorer window's keys, wheel and snapshots, the full-screen saver's
# mouse rule, and drawing without the MIT-SHM extension.
# Usage: kivsaver_test.sh BUILD_ROOT   (uses BUILD_ROOT/linux)
set -u
build_root=$(cd "${1:?build root of the presets}" && pwd)
build="$build_root/linux"
root=$(cd "$(dirname "$0")/../.." && pwd)
kivsaver="$build/tools/kivsaver/kivsaver"
kivrender="$build/tools/kivrender/kivrender"
test_window="$build/tests/x-test-window"
. "$root/tests/e2e/lib.sh"

if [ ! -x "$kivsaver" ]; then
  # Built only where the X11 development files are (scripts/bootstrap installs them).
  skip "kivsaver" "not built (no X11 development files)"
  summary
  exit $?
fi

work=$(mktemp -d /tmp/kivsaver-e2e.XXXXXX)
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_PICTURES_DIR="$work/pictures"
mkdir -p "$HOME"
settings="$XDG_CONFIG_HOME/kivmandelbrot/settings.ini"
pid=""
helper_pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$helper_pid" ] && kill "$helper_pid" 2>/dev/null
  stop_screen
  wait 2>/dev/null
  # KIV_E2E_KEEP=folder keeps the screenshots and snapshots for a look.
  if [ -n "${KIV_E2E_KEEP:-}" ]; then
    mkdir -p "$KIV_E2E_KEEP" && cp "$work"/*.png "$XDG_PICTURES_DIR"/*/* "$KIV_E2E_KEEP"/ 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

running() { kill -0 "$pid" 2>/dev/null; }
# Colours in a corner crop (WxH+X+Y) of a picture.
crop_colours() { convert "$1" -crop "$2" +repage -format %k info: 2>/dev/null || echo 0; }
stop() {  # stop NAME: SIGTERM, expecting exit 0
  kill -TERM "$pid" 2>/dev/null
  if wait_exit_of "$pid" 30; then pid=""; fi
  check "$1 ends with 0 on SIGTERM (got $exit_rc)" [ "$exit_rc" = 0 ]
  pid=""
}
stored_zoom() { sed -n 's/^Zoom="\([^"]*\)"$/\1/p' "$settings" | head -1; }

start_screen 640 480

# --- --root: draws over the whole screen, SIGTERM ends it and saves ---------
"$kivsaver" --root --slide-seconds 30 2>"$work/root.err" &
pid=$!
if wait_colours "$work/root.png" 50 60; then pass "--root draws a picture"; else fail "--root draws a picture"; fi
# Every quarter of the screen shows the picture, not a black or uniform area.
for q in 320x240+0+0 320x240+320+0 320x240+0+240 320x240+320+240; do
  check "--root covers the screen ($q has $(crop_colours "$work/root.png" "$q") colours)" \
    [ "$(crop_colours "$work/root.png" "$q")" -ge 10 ]
done
xdotool key x
xdotool mousemove 10 10 mousemove 300 300
sleep 1
check "--root does not end on input" running
stop "--root"
check "--root stores its settings ($settings)" grep -q '^Zoom' "$settings"

# --- SIGTERM under load: gone within a second, settings stored ---------------
# XScreenSaver ends a hack with SIGTERM and expects it gone, also on a busy
# machine and while frames render. KIV_SIGTERM_TRIES sets the number of tries.
yes >/dev/null &
busy1=$!
yes >/dev/null &
busy2=$!
worst=0
for try in $(seq 1 "${KIV_SIGTERM_TRIES:-3}"); do
  rm -f "$settings"
  "$kivsaver" --root --slide-seconds 30 2>"$work/load.err" &
  pid=$!
  sleep 3
  t0=$(date +%s%N)
  kill -TERM "$pid" 2>/dev/null
  wait_exit_of "$pid" 30
  ms=$((($(date +%s%N) - t0) / 1000000))
  [ "$ms" -gt "$worst" ] && worst=$ms
  echo "SIGTERM under load, try $try: ended with $exit_rc after $ms ms"
  check "--root under load ends with 0 on SIGTERM, try $try (got $exit_rc)" [ "$exit_rc" = 0 ]
  check "--root under load stores its settings, try $try" grep -q '^Zoom' "$settings"
  pid=""
done
kill "$busy1" "$busy2" 2>/dev/null
wait "$busy1" "$busy2" 2>/dev/null
check "--root under load ends within a second of SIGTERM (worst $worst ms)" [ "$worst" -le 1000 ]

# --- a start-up that fails after the window opened ends in order -------------
"$kivsaver" --root --kiv "$work/missing.kiv" 2>"$work/missing.err" &
pid=$!
wait_exit_of "$pid" 30
check "--kiv with a missing file ends with 1, not a crash (got $exit_rc)" [ "$exit_rc" = 1 ]
pid=""

# --- --window-id: fills a window it did not make and follows its size -------
if [ -x "$test_window" ]; then
  "$test_window" 320 240 >"$work/window-id" &
  helper_pid=$!
  wait_for_file "$work/window-id" 20
  wid=$(head -1 "$work/window-id")
  XSCREENSAVER_WINDOW=0x1 "$kivsaver" --window-id "$wid" 2>"$work/window-id.err" &
  pid=$!
  if wait_colours "$work/wid.png" 50 60 "$wid"; then
    pass "--window-id draws into the given window (not XSCREENSAVER_WINDOW)"
  else
    fail "--window-id draws into the given window (not XSCREENSAVER_WINDOW)"
  fi
  xdotool windowsize "$wid" 560 400
  ok=1
  for _ in $(seq 1 60); do
    shot "$work/wid-big.png" "$wid"
    [ "$(identify -format %wx%h "$work/wid-big.png" 2>/dev/null)" = 560x400 ] &&
      [ "$(crop_colours "$work/wid-big.png" 120x80+440+320)" -ge 10 ] && { ok=0; break; }
    sleep 0.5
  done
  check "--window-id follows the window to 560x400 and fills it" [ "$ok" = 0 ]
  stop "--window-id"
  kill "$helper_pid" 2>/dev/null
  helper_pid=""
else
  skip "--window-id" "the test window helper is not built"
fi

# --- --window: the explorer's keys, wheel and snapshot -----------------------
zoom_before=$(stored_zoom)
# Started from a picture with its location file beside it, as a drop would
# start it: kivrender's whole set, framed for a screen of this size.
kiv_start=""
if [ -x "$kivrender" ] && "$kivrender" --size 640x480 --threads 1 --quiet --out "$work/start.png" >/dev/null 2>&1; then
  kiv_start="$work/start.png"
fi
# KIVSAVER_DEBUG: the debug lines, among them the zoom's frame count.
KIVSAVER_DEBUG=1 "$kivsaver" --window --slide-seconds 3600 ${kiv_start:+--kiv "$kiv_start"} 2>"$work/window.err" &
pid=$!
win=""
for _ in $(seq 1 100); do
  win=$(xdotool search --name "^Kiv Mandelbrot$" 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.2
done
check "--window opens its window" [ -n "$win" ]
if [ -n "$win" ]; then
  # _NET_WM_PID and WM_CLIENT_MACHINE: window managers and xdotool find the
  # process behind the window.
  check "--window: xdotool search --pid finds its window" \
    bash -c 'xdotool search --pid "$1" 2>/dev/null | grep -qx "$2"' _ "$pid" "$win"
  check "--window: WM_CLIENT_MACHINE names this machine" \
    bash -c 'xprop -id "$1" WM_CLIENT_MACHINE | grep -qF "\"$(hostname)\""' _ "$win"
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  # The slideshow stops at once, before a finished first frame could take it
  # on to a zoom step: the started view settles.
  xdotool key --window "$win" s
  wait_colours "$work/win.png" 50 60 "$win" || true
  if wait_still "$work/still.png" 90 "$win"; then pass "--window completes its picture"; else fail "--window completes its picture"; fi
  # The help: 'h' lays the overlay over the finished picture, the next key
  # ('x', which does nothing else in the explorer) takes it away again.
  xdotool key --window "$win" h
  sleep 1
  shot "$work/help.png" "$win"
  d=$(difference "$work/still.png" "$work/help.png")
  check "'h' shows the help over the picture (difference $d)" gt "${d:-0}" 0.02
  xdotool key --window "$win" x
  sleep 1
  shot "$work/help-gone.png" "$win"
  d=$(difference "$work/still.png" "$work/help-gone.png")
  check "the next key hides the help (difference $d)" gt 0.002 "${d:-1}"
  check "the key that hid the help did nothing else" running
  xdotool key --window "$win" F12
  wait_for_file "$work/pictures/Kiv Mandelbrot/KM-0001.kiv" 20
  shot "$work/text.png" "$win"
  check "F12 writes KM-0001.png" [ -s "$work/pictures/Kiv Mandelbrot/KM-0001.png" ]
  check "F12 writes KM-0001.kiv" [ -s "$work/pictures/Kiv Mandelbrot/KM-0001.kiv" ]
  # "Saved image to ..." shows in the bottom-right corner (FreeType), then
  # fades; the rest of the picture stays as it was.
  wait_still "$work/faded.png" 30 "$win" || true
  geometry=$(identify -format "%w %h" "$work/faded.png")
  w=${geometry% *}
  h=${geometry#* }
  corner="$((w / 2))x$((h / 10))+$((w / 2))+$((h * 88 / 100))"
  top="${w}x$((h / 2))+0+0"
  for f in text faded; do
    convert "$work/$f.png" -crop "$corner" +repage "$work/$f-corner.png"
    convert "$work/$f.png" -crop "$top" +repage "$work/$f-top.png"
  done
  d=$(difference "$work/text-corner.png" "$work/faded-corner.png")
  check "the saved-image message shows, then fades (corner difference $d)" gt "${d:-0}" 0.01
  d=$(difference "$work/text-top.png" "$work/faded-top.png")
  check "the message leaves the rest of the picture alone (difference $d)" gt 0.002 "${d:-1}"
  # The settled picture no longer changes; 'n' starts a fade to a new
  # palette, which moves one step with each colouring of the picture.
  xdotool key --window "$win" n
  sleep 3
  shot "$work/palette.png" "$win"
  d=$(difference "$work/faded.png" "$work/palette.png")
  check "key 'n' changes the picture (difference $d)" gt "${d:-0}" 0.0005
  wait_still "$work/still2.png" 60 "$win" || true
  xdotool key --window "$win" P
  wait_for_file "$work/pictures/Kiv Mandelbrot/KM-0002.kiv" 20
  check "P writes the next pair without overwriting (KM-0002)" [ -s "$work/pictures/Kiv Mandelbrot/KM-0002.png" ]
  wait_still "$work/still3.png" 30 "$win" || true
  xdotool mousemove --window "$win" 300 250 click 4
  sleep 3
  shot "$work/wheel.png" "$win"
  d=$(difference "$work/still3.png" "$work/wheel.png")
  check "a wheel notch changes the picture (difference $d)" gt "${d:-0}" 0.01
  # The view the snapshots record: zoomed in by the notch (six notches
  # halve; a location file keeps the magnification, 1 / Zoom).
  xdotool key --window "$win" P
  wait_for_file "$work/pictures/Kiv Mandelbrot/KM-0003.kiv" 20
  before=$(kiv_value "$work/pictures/Kiv Mandelbrot/KM-0002.kiv" Zoom)
  after=$(kiv_value "$work/pictures/Kiv Mandelbrot/KM-0003.kiv" Zoom)
  check "a wheel notch zooms in ($before -> $after)" \
    awk -v a="$before" -v b="$after" 'BEGIN { exit !(a != "" && b != "" && b > a * 1.05 && b < a * 1.25) }'
  # '+' plays an animated zoom into a new target; the line says how many of
  # its frames were drawn. Only a zoom that hardly animates fails: speed is
  # the benchmark's business.
  did_before=$(grep -c 'Did [0-9]* of 160 frames' "$work/window.err")
  xdotool key --window "$win" plus
  did=""
  for _ in $(seq 1 120); do
    [ "$(grep -c 'Did [0-9]* of 160 frames' "$work/window.err")" -gt "$did_before" ] &&
      did=$(grep -o 'Did [0-9]* of 160 frames' "$work/window.err" | tail -n 1) && break
    sleep 0.5
  done
  frames=$(echo "$did" | awk '{ print $2 }')
  echo "'+' zoom: ${did:-no \"Did\" line}"
  check "'+' plays an animated zoom of at least 40 of 160 frames (${did:-no \"Did\" line})" \
    [ "${frames:-0}" -ge 40 ]
  # F11: full screen through the window manager (EWMH).
  xdotool key --window "$win" F11
  ok=1
  for _ in $(seq 1 40); do
    [ "$(xdotool getwindowgeometry "$win" 2>/dev/null | sed -n 's/.*Geometry: //p')" = 640x480 ] && { ok=0; break; }
    sleep 0.25
  done
  check "F11 makes the window full screen" [ "$ok" = 0 ]
  if [ "$ok" = 0 ]; then
    for _ in $(seq 1 60); do
      shot "$work/f11.png" "$win"
      [ "$(crop_colours "$work/f11.png" 100x80+540+400)" -ge 10 ] && break
      sleep 0.5
    done
    check "the full-screen window shows the picture to its corner ($(crop_colours "$work/f11.png" 100x80+540+400) colours)" \
      [ "$(crop_colours "$work/f11.png" 100x80+540+400)" -ge 10 ]
  fi
  stop "--window"
  check "--window stores the view it ended with (Zoom $zoom_before -> $(stored_zoom))" \
    awk -v a="$zoom_before" -v b="$(stored_zoom)" 'BEGIN { exit !(a != "" && b != "" && a + 0 != b + 0) }'
  # kivrender draws the snapshot's view from its location file.
  png="$work/pictures/Kiv Mandelbrot/KM-0001.png"
  if [ -x "$kivrender" ] && [ -s "$png" ]; then
    size=$(identify -format %wx%h "$png")
    "$kivrender" --kiv "${png%.png}.kiv" --size "$size" --out "$work/again.png" >/dev/null 2>&1
    check "kivrender reads the snapshot's location file" [ -s "$work/again.png" ]
    # The snapshot was taken with a settled palette, so its location file
    # holds everything the picture was drawn with: the same renderer and
    # colourizer draw the same pixels.
    d=$(difference "$png" "$work/again.png")
    check "kivrender draws the snapshot's picture again (difference $d)" gt 0.01 "${d:-1}"
  fi
fi

# --- --fullscreen: the mouse rule and the keys ------------------------------
xdotool mousemove 300 200
"$kivsaver" --fullscreen 2>"$work/full.err" &
pid=$!
wait_colours "$work/full.png" 50 60 || true
# The first five moves are only counted; the sixth sets the anchor.
for x in 301 302 303 304 305 300; do
  xdotool mousemove "$x" 200
  sleep 0.2
done
xdotool mousemove 310 200
sleep 2
check "--fullscreen: a 10-pixel move keeps it running" running
xdotool key shift
sleep 1
check "--fullscreen: Shift does not end it" running
xdotool mousemove 311 200
if wait_exit_of "$pid" 30; then pid=""; fi
check "--fullscreen: an 11-pixel move ends it with 0 (got $exit_rc)" [ "$exit_rc" = 0 ]
"$kivsaver" --fullscreen 2>"$work/full2.err" &
pid=$!
wait_colours "$work/full2.png" 50 60 || true
xdotool key t
sleep 2
check "--fullscreen: 't' (a new texture) keeps it running" running
xdotool key x
if wait_exit_of "$pid" 30; then pid=""; fi
check "--fullscreen: 'x' ends it with 0 (got $exit_rc)" [ "$exit_rc" = 0 ]
stop_screen

# --- without MIT-SHM: the plain XPutImage path -------------------------------
KIV_XVFB_ARGS="-extension MIT-SHM" start_screen 480 360
if xdpyinfo 2>/dev/null | grep -q MIT-SHM; then
  skip "without MIT-SHM" "this Xvfb keeps MIT-SHM"
else
  "$kivsaver" --root 2>"$work/noshm.err" &
  pid=$!
  if wait_colours "$work/noshm.png" 50 60; then pass "--root draws without MIT-SHM"; else fail "--root draws without MIT-SHM"; fi
  stop "--root without MIT-SHM"
fi

summary
