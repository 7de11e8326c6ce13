#!/usr/bin/env bash
# End-to-end checks of KivMandelbrot64.scr under wine, on an Xvfb screen with
# a window manager (openbox), as a user would meet it: the picture on screen,
# the input that ends it, the snapshot files, the registry, the preview.
# Usage: saver_test.sh BUILD_ROOT   (uses BUILD_ROOT/win64, and BUILD_ROOT/linux
#        for kivrender when it is there)
set -u
build_root=$(cd "${1:?build root of the presets}" && pwd)
build="$build_root/win64"
root=$(cd "$(dirname "$0")/../.." && pwd)
saver="$build/saver/KivMandelbrot64.scr"
host="$build/tests/preview-test-host.exe"
kivrender="$build_root/linux/tools/kivrender/kivrender"
. "$root/tests/e2e/lib.sh"

if [ ! -f "$saver" ]; then
  echo "saver_test: $saver is not built"
  exit 1
fi

# A private screen with a window manager: a full-screen topmost window then
# gets the keyboard focus, and xdotool's keys reach it.
width=800
height=600
start_screen "$width" "$height"

# The prefix's user folders must be plain folders, not links into a home.
export HOME
HOME=$(mktemp -d /tmp/kiv-home.XXXXXX)
. "$root/scripts/wine-env"
work="$KIV_WINE_TMP/saver"
mkdir -p "$work"
saver_pid=""
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null
  # KIV_E2E_KEEP=folder keeps the screenshots and snapshots for a look.
  if [ -n "${KIV_E2E_KEEP:-}" ]; then
    mkdir -p "$KIV_E2E_KEEP" && cp "$work"/*.png "$work"/*.jpg "$work"/*.kiv "$KIV_E2E_KEEP"/ 2>/dev/null
  fi
  kiv_wine_cleanup
  stop_screen
  wait 2>/dev/null
  rm -rf "$HOME"
}
trap cleanup EXIT
cp "$saver" "$work/"
scr="$work/KivMandelbrot64.scr"
key='HKCU\Software\Brindlewick\Kiv Mandelbrot'

shot() { import -window root "$1" 2>/dev/null; }
colours() { convert "$1" -format %k info:; }
# Root-mean-square difference of two pictures, 0..1.
difference() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'; }
running() { kill -0 "$saver_pid" 2>/dev/null; }
# Waits up to $1 seconds for the saver to end; its exit code goes to $saver_rc.
wait_exit() {
  wait_exit_of "$saver_pid" "$1"
  saver_rc=$exit_rc
  [ "$saver_rc" = timeout ] || saver_pid=""
}
wait_window() {
  local i
  for i in $(seq 1 $(($1 * 10))); do
    xdotool search --name "Kiv Mandelbrot from Brindlewick" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
# Screenshots every 2 s until two in a row are the same: the frame is done
# and its refinement shown. Leaves the last one in $1.
wait_still() {
  local previous="$work/still-prev.png" i
  shot "$previous"
  for i in $(seq 1 $(($2 / 2))); do
    sleep 2
    shot "$1"
    [ "$(difference "$1" "$previous")" = "0" ] && return 0
    cp "$1" "$previous"
  done
  return 1
}
gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# --- /p 0: leaves at once, no window -------------------------------------
start=$SECONDS
kiv_wine "$scr" /p 0
rc=$?
check "/p 0 exits 0" [ "$rc" -eq 0 ]
check "/p 0 returns promptly ($((SECONDS - start)) s)" [ $((SECONDS - start)) -le 30 ]
check "/p 0 left no window" bash -c '! xdotool search --name "Kiv Mandelbrot from Brindlewick" >/dev/null 2>&1'

# --- first /s run: a fresh start -----------------------------------------
# A fresh start's frame is drawn in well under a second, quicker than the
# screenshots below can catch its rough stages. With the processor limit at
# its lowest the saver sleeps between its rendering steps, so the picture
# sharpens slowly enough to be seen doing so.
kiv_wine reg add "$key\\SS\\Options" /v CPU /t REG_DWORD /d 5 /f >/dev/null 2>&1
kiv_wineserver -w
xdotool mousemove 600 500
kiv_wine "$scr" /s &
saver_pid=$!
if wait_window 60; then pass "/s shows its window"; else fail "/s shows its window"; fi
# The first rough picture: the screen shows more than a few colours.
for _ in $(seq 1 300); do
  shot "$work/first.png"
  [ "$(colours "$work/first.png")" -ge 20 ] && break
  sleep 0.1
done
# The checks of this run look at one picture as it sharpens and is saved:
# 's' stops the slideshow (a steering key: the saver keeps running), so no
# colour cycling, palette change or zoom moves the picture on meanwhile.
xdotool key s

start=$SECONDS
kiv_wine "$scr" /s
rc=$?
check "a second /s exits 1" [ "$rc" -eq 1 ]
check "a second /s returns at once ($((SECONDS - start)) s)" [ $((SECONDS - start)) -le 30 ]

if wait_still "$work/done.png" 240; then pass "the frame completes"; else fail "the frame completes"; fi
n=$(colours "$work/done.png")
check "the picture has many colours ($n)" [ "${n:-0}" -ge 200 ]
# The window covers the whole screen (the palette decides how dark its
# background is, so the pixels alone cannot tell).
wid=$(xdotool search --name "Kiv Mandelbrot from Brindlewick" 2>/dev/null | head -n 1)
WIDTH=0 HEIGHT=0 X=-1 Y=-1
eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9-]+$')"
check "the saver's window covers the screen (${WIDTH}x${HEIGHT}+${X}+${Y})" \
  [ "${WIDTH}x${HEIGHT}+${X}+${Y}" = "${width}x${height}+0+0" ]
d=$(difference "$work/first.png" "$work/done.png")
check "the picture sharpened after the start (difference $d)" gt "${d:-0}" 0.001

# F12 saves KM-0001.jpg and KM-0001.kiv into the pictures folder.
xdotool key F12
jpg=""
for _ in $(seq 1 300); do
  jpg=$(ls "$WINEPREFIX"/drive_c/users/*/Pictures/"Kiv Mandelbrot"/KM-0001.jpg 2>/dev/null | head -n 1)
  [ -n "$jpg" ] && [ -s "${jpg%.jpg}.kiv" ] && break
  sleep 0.1
done
if [ -n "$jpg" ] && [ -s "${jpg%.jpg}.kiv" ]; then
  pass "F12 writes KM-0001.jpg and KM-0001.kiv"
  # The message is drawn by the colourings after the save.
  sleep 0.5
  shot "$work/text.png"
  size=$(identify -format %wx%h "$jpg" 2>/dev/null)
  check "the snapshot decodes at the screen's size ($size)" [ "$size" = "${width}x${height}" ]
  cp "$jpg" "$work/snapshot.jpg"
  cp "${jpg%.jpg}.kiv" "$work/snapshot.kiv"
  check "the snapshot's folder is the pictures folder" bash -c "case '$jpg' in */Pictures/*) true;; *) false;; esac"
else
  fail "F12 writes KM-0001.jpg and KM-0001.kiv"
fi
check "F12 does not end the saver" running
# The "Saved image to ..." message shows in the bottom-right corner, then
# fades away (about five seconds).
sleep 9
shot "$work/faded.png"
corner="$((width * 6 / 10))x$((height / 8))+$((width * 4 / 10))+$((height * 7 / 8))"
top="${width}x$((height / 2))+0+0"
convert "$work/text.png" -crop "$corner" +repage "$work/text-corner.png"
convert "$work/faded.png" -crop "$corner" +repage "$work/faded-corner.png"
convert "$work/text.png" -crop "$top" +repage "$work/text-top.png"
convert "$work/faded.png" -crop "$top" +repage "$work/faded-top.png"
d=$(difference "$work/text-corner.png" "$work/faded-corner.png")
check "the saved-image message shows, then fades (corner difference $d)" gt "${d:-0}" 0.01
d=$(difference "$work/text-top.png" "$work/faded-top.png")
check "the message leaves the rest of the picture alone (difference $d)" gt 0.002 "${d:-1}"

# The input rule: the first moves are only counted; the anchor then lands on
# one of two points a step apart diagonally, and the test points lie 10 and
# 11 pixels from both.
for i in $(seq 1 7); do
  xdotool mousemove 600 500; sleep 0.25
  xdotool mousemove 601 501; sleep 0.25
done
check "small moves keep the saver running" running
xdotool mousemove 600 510
sleep 2
check "a move of 10 pixels keeps the saver running" running
xdotool mousemove 600 511
if wait_exit 60; then pass "a move of 11 pixels ends the saver"; else fail "a move of 11 pixels ends the saver"; fi
check "the saver exits 0 after the move (got $saver_rc)" [ "$saver_rc" = 0 ]
kiv_wineserver -w
after_exit=$(reg_value "$key\\SS\\Location" Zoom)
check "the registry holds SS\\Location after exit (Zoom $after_exit)" [ -n "$after_exit" ]

# kivrender draws the same view from the location file.
if [ -x "$kivrender" ] && [ -s "$work/snapshot.kiv" ]; then
  "$kivrender" --kiv "$work/snapshot.kiv" --size "${width}x${height}" --out "$work/again.png" >/dev/null 2>&1
  rc=$?
  check "kivrender reads the snapshot's location file" [ "$rc" -eq 0 ]
  # The same view, compared by its edges: the location file does not carry
  # every colouring setting (the background shade), so colours may differ.
  for f in snapshot.jpg again.png; do
    convert "$work/$f" -colorspace Gray -blur 0x1 -edge 1 -threshold 8% "$work/edges-$f.png"
  done
  c=$(compare -metric NCC "$work/edges-snapshot.jpg.png" "$work/edges-again.png.png" null: 2>&1)
  check "kivrender draws the same view (edge correlation $c)" gt "${c:-0}" 0.4
fi

# --- second /s run: starts from the stored view --------------------------
kiv_wine reg add "$key\\SS\\Options" /v CPU /t REG_DWORD /d 97 /f >/dev/null 2>&1
zoom=0.05
kiv_wine reg add "$key\\SS\\Location" /v Zoom /t REG_SZ /d "$zoom" /f >/dev/null 2>&1
kiv_wine reg add "$key\\SS\\Location" /v AValue /t REG_SZ /d -0.7755 /f >/dev/null 2>&1
kiv_wine reg add "$key\\SS\\Location" /v BValue /t REG_SZ /d 0.0809 /f >/dev/null 2>&1
# As after a run in which the user moved the view: the stored view, not the
# location the queue handed over, is where the next run starts.
kiv_wine reg add "$key\\SS\\Location" /v UserMoved /t REG_DWORD /d 1 /f >/dev/null 2>&1
kiv_wineserver -w
xdotool mousemove 400 300
kiv_wine "$scr" /s &
saver_pid=$!
wait_window 60 || true
sleep 1
xdotool key s  # the stored view stays on screen
if wait_still "$work/stored.png" 240; then pass "the stored view completes"; else fail "the stored view completes"; fi
d=$(difference "$work/done.png" "$work/stored.png")
check "the second run shows the stored view, not a fresh start (difference $d)" gt "${d:-0}" 0.05
xdotool key shift
sleep 2
check "Shift alone does not end the saver" running
xdotool key Escape
if wait_exit 60; then pass "Escape ends the saver"; else fail "Escape ends the saver"; fi
check "the saver exits 0 after Escape (got $saver_rc)" [ "$saver_rc" = 0 ]
kiv_wineserver -w
stored=$(reg_value "$key\\SS\\Location" Zoom)
check "the stored view is kept (Zoom $stored)" awk -v z="$stored" -v w="$zoom" 'BEGIN { exit !(z + 0 == w + 0 && z != "") }'

# --- third /s run: the steering keys keep it, other characters end it ----
xdotool mousemove 400 300
kiv_wine "$scr" /s &
saver_pid=$!
wait_window 60 || true
sleep 3
xdotool key t
sleep 3
check "'t' (a new texture) keeps the saver running" running
xdotool key x
if wait_exit 60; then pass "an unlisted character ('x') ends the saver"; else fail "an unlisted character ('x') ends the saver"; fi
check "the saver exits 0 after 'x' (got $saver_rc)" [ "$saver_rc" = 0 ]

# --- fourth /s run: 'n', 's' twice, and the slideshow moves on -----------
# A short showing time; the debug output (OutputDebugString reaches stderr
# with +debugstr) says "Did N of M frames" after each animated zoom, and the
# location queue says when it searches.
kiv_wine reg add "$key\\SS\\Options" /v SlideTime /t REG_DWORD /d 8000 /f >/dev/null 2>&1
kiv_wineserver -w
xdotool mousemove 400 300
WINEDEBUG=+debugstr kiv_wine "$scr" /s 2>"$work/debug.txt" &
saver_pid=$!
wait_window 60 || true
sleep 1
xdotool key s  # stopped: the picture settles
wait_still "$work/before-n.png" 240 || true
xdotool key n
sleep 4
shot "$work/after-n.png"
d=$(difference "$work/before-n.png" "$work/after-n.png")
check "'n' gives the picture a new palette (difference $d)" gt "${d:-0}" 0.02
check "'n' keeps the saver running" running
# '+' plays an animated zoom into a new target; the line says how many of its
# frames were drawn. Only a zoom that hardly animates fails: speed is the
# benchmark's business.
xdotool key plus
did=""
for _ in $(seq 1 240); do
  did=$(grep -a -o 'Did [0-9]* of 160 frames' "$work/debug.txt" 2>/dev/null | head -n 1)
  [ -n "$did" ] && break
  running || break
  sleep 0.5
done
frames=$(echo "$did" | awk '{ print $2 }')
echo "'+' zoom: ${did:-no \"Did\" line}"
check "'+' plays an animated zoom of at least 40 of 160 frames (${did:-no \"Did\" line})" \
  [ "${frames:-0}" -ge 40 ]
check "'+' keeps the saver running" running
zooms=$(grep -a -c 'Did [0-9]* of [0-9]* frames' "$work/debug.txt" 2>/dev/null)
xdotool key s  # and the slideshow runs again
sleep 2
shot "$work/slide-first.png"
did=""
for _ in $(seq 1 300); do
  # A zoom of the slideshow's own, after the one '+' played.
  [ "$(grep -a -c 'Did [0-9]* of [0-9]* frames' "$work/debug.txt" 2>/dev/null)" -gt "${zooms:-0}" ] &&
    did=$(grep -a -o 'Did [0-9]* of [0-9]* frames' "$work/debug.txt" 2>/dev/null | tail -n 1)
  [ -n "$did" ] && break
  running || break
  sleep 1
done
check "after 's' twice the slideshow zooms in animated steps (${did:-no \"Did\" line})" [ -n "$did" ]
sleep 3
shot "$work/slide-later.png"
d=$(difference "$work/slide-first.png" "$work/slide-later.png")
check "the slideshow changes the picture on screen (difference $d)" gt "${d:-0}" 0.02
check "the location queue searches in the background" grep -a -q 'Searching for Random func' "$work/debug.txt"
xdotool key Escape
if wait_exit 60; then pass "Escape ends the slideshow"; else fail "Escape ends the slideshow"; fi
kiv_wineserver -w

# --- /p HWND: drawn inside a host's preview window -----------------------
if [ -f "$host" ]; then
  preview="$work/preview"
  mkdir -p "$preview"
  # The preview starts from the stored view (not the location the last run
  # handed over), and its host stops the slideshow there, so the wheel's
  # factor shows in the stored zoom.
  kiv_wine reg add "$key\\SS\\Location" /v Zoom /t REG_SZ /d "$zoom" /f >/dev/null 2>&1
  kiv_wine reg add "$key\\SS\\Location" /v UserMoved /t REG_DWORD /d 1 /f >/dev/null 2>&1
  kiv_wineserver -w
  kiv_wine "$host" "$(kiv_wine winepath -w "$scr" 2>/dev/null | tr -d '\r')" \
    "$(kiv_wine winepath -w "$preview" 2>/dev/null | tr -d '\r')" &
  host_pid=$!
  if wait_for_file "$preview/ready.txt" 60; then
    read -r px py pw ph cw ch < <(tr -d '\r' < "$preview/ready.txt")
    check "the host's preview area is 320x240" [ "${pw}x${ph}" = "320x240" ]
    check "the saver's window fills the preview area (${cw}x${ch})" \
      test "${cw:-0}" -ge "$pw" -a "${ch:-0}" -ge "$ph"
    sleep 6
    shot "$work/preview-screen.png"
    convert "$work/preview-screen.png" -crop "${pw}x${ph}+${px}+${py}" +repage "$work/preview.png"
    n=$(colours "$work/preview.png")
    magenta=$(convert "$work/preview.png" -fill black +opaque magenta -fill white -opaque magenta \
      -colorspace Gray -format "%[fx:mean]" info:)
    visible=1
    if [ "${n:-0}" -le 1 ] && [ "$magenta" = 1 ]; then
      # Wine 8 gives a child window whose parent belongs to another process
      # no X drawable (its device context draws into drawable 0), so nothing
      # it paints reaches the screen; on Windows the picture shows.
      visible=0
      skip "the preview's picture" "wine shows no drawing of a child window of another process"
    else
      check "the preview is a picture ($n colours)" [ "${n:-0}" -ge 20 ]
      check "the preview fills the host's window (uncovered share $magenta)" gt 0.02 "${magenta:-1}"
    fi
    # One wheel notch forward over the preview zooms in by 2^(1/6) about the
    # pointer: the picture changes, and the view the preview stores at exit
    # (it starts from the stored Zoom 0.05) shows the factor.
    touch "$preview/wheel.txt"
    if wait_for_file "$preview/wheeled.txt" 30; then
      sleep 4
      shot "$work/preview-screen-wheel.png"
      convert "$work/preview-screen-wheel.png" -crop "${pw}x${ph}+${px}+${py}" +repage \
        "$work/preview-wheel.png"
      if [ "$visible" = 1 ]; then
        d=$(difference "$work/preview.png" "$work/preview-wheel.png")
        check "a wheel notch changes the preview (difference $d)" gt "${d:-0}" 0.01
      else
        skip "a wheel notch changes the preview's picture" "wine shows no drawing of the preview"
      fi
    else
      fail "the host turns the wheel over the preview"
    fi
    touch "$preview/capture.txt"
    if wait_for_file "$preview/result.txt" 90; then
      result=$(tr -d '\r\n' < "$preview/result.txt")
      check "the preview saver exits 0 when its host closes (got $result)" [ "$result" = 0 ]
      kiv_wineserver -w
      wheel_zoom=$(reg_value "$key\\SS\\Location" Zoom)
      check "the wheel notch zoomed the preview in by 2^(1/6) (Zoom $wheel_zoom, was $zoom)" \
        awk -v z="$wheel_zoom" -v w="$zoom" 'BEGIN { r = z / w; exit !(z != "" && r > 0.89089 && r < 0.89091) }'
    else
      fail "the preview host reports the saver's exit"
    fi
  else
    fail "the preview host starts"
  fi
  wait "$host_pid" 2>/dev/null
else
  fail "the preview test host is built"
fi

summary
