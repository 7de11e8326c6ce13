#!/usr/bin/env bash
# End-to-end checks of the settings dialog of KivMandelbrot64.scr under wine,
# on an Xvfb screen with openbox: it opens on "/c" with its live preview,
# keyboard input changes a setting that OK stores, and Cancel keeps what was
# applied live.
# Usage: settings_dialog_test.sh BUILD_ROOT   (uses BUILD_ROOT/win64 and, where
#        the kernel runs 32-bit programs, BUILD_ROOT/win32)
set -u
build_root=$(cd "${1:?build root of the presets}" && pwd)
saver="$build_root/win64/saver/KivMandelbrot64.scr"
launcher="$build_root/win32/launchers/saver-settings-launcher.exe"
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/e2e/lib.sh"

if [ ! -f "$saver" ]; then
  echo "settings_dialog_test: $saver is not built"
  exit 1
fi

start_screen 1024 768

export HOME
HOME=$(mktemp -d /tmp/kiv-home.XXXXXX)
. "$root/scripts/wine-env"
work="$KIV_WINE_TMP/dialog"
mkdir -p "$work"
saver_pid=""
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null
  if [ -n "${KIV_E2E_KEEP:-}" ]; then
    mkdir -p "$KIV_E2E_KEEP" && cp "$work"/*.png "$KIV_E2E_KEEP"/ 2>/dev/null
  fi
  kiv_wine_cleanup
  stop_screen
  wait 2>/dev/null
  rm -rf "$HOME"
}
trap cleanup EXIT
cp "$saver" "$work/"
scr="$work/KivMandelbrot64.scr"
options='HKCU\Software\Brindlewick\Kiv Mandelbrot\SS\Options'
title="Kiv Mandelbrot Screen Saver Settings"

dialog_window() { xdotool search --name "$title" 2>/dev/null | head -1; }
wait_dialog() {
  local i
  for i in $(seq 1 $(($1 * 10))); do
    [ -n "$(dialog_window)" ] && return 0
    sleep 0.1
  done
  return 1
}
wait_exit() {
  wait_exit_of "$saver_pid" "$1"
  saver_rc=$exit_rc
  [ "$saver_rc" = timeout ] || saver_pid=""
}
start_dialog() {
  kiv_wine "$scr" /c >>"$work/wine.log" 2>&1 &
  saver_pid=$!
  wait_dialog 90
}
# The dialog gets the keyboard.
focus_dialog() {
  xdotool mousemove 5 5
  xdotool windowactivate --sync "$(dialog_window)" 2>/dev/null
  sleep 2
}
option() {  # option NAME: the stored value as a decimal number
  local v
  v=$(reg_value "$options" "$1")
  case "$v" in
    0x*) echo $((v)) ;;
    *) echo "$v" ;;
  esac
}
# The preview's area: the dialog's client area offset by the preview control.
preview_crop() {
  local x y
  eval "$(xdotool getwindowgeometry --shell "$(dialog_window)")"
  x=$((X + 450))
  y=$((Y + 40))
  convert "$1" -crop "300x220+$x+$y" +repage "$2"
}

# 1. "/c" opens the dialog with its title; its preview shows a picture that
#    keeps changing.
start_dialog
check "/c opens a window titled \"$title\"" [ -n "$(dialog_window)" ]
sleep 6
import -window root "$work/dialog1.png"
sleep 4
import -window root "$work/dialog2.png"
preview_crop "$work/dialog1.png" "$work/preview1.png"
preview_crop "$work/dialog2.png" "$work/preview2.png"
n=$(convert "$work/preview1.png" -format %k info: 2>/dev/null)
check "the preview shows a picture ($n colours)" [ "${n:-0}" -ge 50 ]
d=$(compare -metric RMSE "$work/preview1.png" "$work/preview2.png" null: 2>&1 |
  sed -n 's/.*(\(.*\)).*/\1/p')
check "the preview changes while the dialog is open (difference $d)" \
  awk -v d="${d:-0}" 'BEGIN { exit !(d > 0.0005) }'

# The preview can be explored: a wheel notch over it zooms the picture.
eval "$(xdotool getwindowgeometry --shell "$(dialog_window)")"
xdotool mousemove $((X + 600)) $((Y + 150))
sleep 0.5
import -window root "$work/dialog3.png"
xdotool click 5
sleep 5
import -window root "$work/dialog4.png"
preview_crop "$work/dialog3.png" "$work/preview3.png"
preview_crop "$work/dialog4.png" "$work/preview4.png"
d=$(compare -metric RMSE "$work/preview3.png" "$work/preview4.png" null: 2>&1 |
  sed -n 's/.*(\(.*\)).*/\1/p')
check "a wheel notch over the preview zooms it (difference $d)" \
  awk -v d="${d:-0}" 'BEGIN { exit !(d > 0.01) }'

# 2. The focus starts in "Time Between Images": 24 seconds and Enter (OK)
#    store 16000 ms of showing time and 8000 ms of final time.
focus_dialog
xdotool key End BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 100 24
xdotool key Return
wait_exit 60
check "OK ends the configuration run with 0 (got $saver_rc)" [ "$saver_rc" = 0 ]
check "24 seconds store SlideTime 16000 (got $(option SlideTime))" [ "$(option SlideTime)" = 16000 ]
check "24 seconds store SlideTimeF 8000 (got $(option SlideTimeF))" [ "$(option SlideTimeF)" = 8000 ]

# 3. Cancel keeps a change the dialog applied at once: "Let Finish" (the
#    control after the first box) is switched off with the space bar.
before=$(option LetFinish)
start_dialog
focus_dialog
xdotool key Tab
sleep 0.5
xdotool key space
sleep 1
xdotool key Escape
wait_exit 60
check "Escape ends the configuration run with 0 (got $saver_rc)" [ "$saver_rc" = 0 ]
after=$(option LetFinish)
check "Cancel keeps the live change of Let Finish ($before -> $after)" [ "$before$after" = 10 ]

# 3b. A position typed beyond a slider's end is taken at the end, so what OK
#    stores is a value the next load accepts: 150 in Variance, Hues and
#    Cycling Rate store Random 500, ColorPowAll 8 and RotateSpeed 10 (their
#    usable ranges end at 500, 100 and 10), and a second OK keeps them.
#    Stored unclamped they were 2236.07, 64 and 100, and the load took the
#    first and the last as missing.
colours='HKCU\Software\Brindlewick\Kiv Mandelbrot\SS\Color'
type_into() {  # type_into X Y TEXT: the edit box at the dialog's client (X, Y)
  eval "$(xdotool getwindowgeometry --shell "$(dialog_window)")"
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
  sleep 0.3
  xdotool key End BackSpace BackSpace BackSpace BackSpace
  xdotool type --delay 100 "$3"
  sleep 0.5
}
stored_colours() {
  echo "$(reg_value "$colours" Random) $(reg_value "$colours" ColorPowAll) $(reg_value "$colours" RotateSpeed)"
}
in_range() {  # in_range "RANDOM POW SPEED": each at its slider's end, not beyond
  awk -v v="$1" 'BEGIN { split(v, a, " "); n = split("500 8 10", end, " ");
    for (i = 1; i <= n; i++) if (!(a[i] + 0 > end[i] * 0.9999 && a[i] + 0 <= end[i])) exit 1 }'
}
start_dialog
focus_dialog
type_into 385 273 150
type_into 385 311 150
type_into 385 337 150
xdotool key Return
wait_exit 60
check "OK after typing 150 ends the run with 0 (got $saver_rc)" [ "$saver_rc" = 0 ]
kiv_wineserver -w
typed=$(stored_colours)
check "150 typed stores each slider's end (Random ColorPowAll RotateSpeed: $typed)" in_range "$typed"
start_dialog
focus_dialog
xdotool key Return
wait_exit 60
kiv_wineserver -w
again=$(stored_colours)
check "the next load keeps them ($again)" in_range "$again"

# 4. After a run of the saver the dialog's preview still frames the stored
#    view as an embedded view does: a picture of many colours within 20 s.
#    Framed 8 times too deep it showed a nearly flat picture (about 50
#    colours, where a picture of the set has thousands).
kiv_wine "$scr" /s >>"$work/wine.log" 2>&1 &
saver_pid=$!
sleep 10
xdotool key Escape
wait_exit 60
check "/s ends on Escape with 0 (got $saver_rc)" [ "$saver_rc" = 0 ]
start_dialog
n=0
for i in $(seq 1 10); do
  sleep 2
  import -window root "$work/after_saver.png"
  preview_crop "$work/after_saver.png" "$work/after_saver_preview.png"
  n=$(convert "$work/after_saver_preview.png" -format %k info: 2>/dev/null)
  [ "${n:-0}" -ge 500 ] && break
done
check "after /s the preview shows a picture within 20 s ($n colours)" [ "${n:-0}" -ge 500 ]
focus_dialog
xdotool key Escape
wait_exit 60

# 5. The 32-bit settings launcher beside the real saver opens this dialog.
if [ ! -f "$launcher" ]; then
  skip "the settings launcher opens the dialog" "the win32 build is missing"
elif ! kiv_can_run_32bit; then
  skip "the settings launcher opens the dialog" "$KIV_NO32_REASON"
else
  cp "$launcher" "$work/"
  (cd "$work" && kiv_wine32 ./saver-settings-launcher.exe)
  if wait_dialog 90; then
    pass "the settings launcher opens the dialog"
    focus_dialog
    xdotool key Escape
  else
    fail "the settings launcher opens the dialog" "no window within 90 s"
  fi
fi
summary
