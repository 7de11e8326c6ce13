#!/usr/bin/env bash
# End-to-end checks of what the savers make of hostile state: --kiv paths and
# files kivsaver cannot use, stored zooms and queue slots outside the view,
# and the settings file's mode, link and leftover temporaries (kivsaver on
# Xvfb); the .scr under wine with hostile registry values (when built).
# Usage: hostile_state_test.sh BUILD_ROOT   (uses BUILD_ROOT/linux, BUILD_ROOT/win64)
set -u
build_root=$(cd "${1:?build root of the presets}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
kivsaver="$build_root/linux/tools/kivsaver/kivsaver"
scr="$build_root/win64/saver/KivMandelbrot64.scr"
. "$root/tests/e2e/lib.sh"

work=$(mktemp -d /tmp/kiv-hostile-e2e.XXXXXX)
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_PICTURES_DIR="$work/pictures"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/kivmandelbrot"
settings="$XDG_CONFIG_HOME/kivmandelbrot/settings.ini"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${KIV_WINE_TMP:-}" ] && kiv_wine_cleanup
  stop_screen
  wait 2>/dev/null
  # KIV_E2E_KEEP=folder keeps the screenshots for a look.
  if [ -n "${KIV_E2E_KEEP:-}" ]; then mkdir -p "$KIV_E2E_KEEP" && cp "$work"/*.png "$KIV_E2E_KEEP"/; fi
  chmod -R u+rwx "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

middle_colours() { convert "$1" -gravity center -crop 50%x50%+0+0 +repage -format %k info: 2>/dev/null || echo 0; }
stop_saver() {  # SIGTERM; the saver stores its settings and ends
  kill -TERM "$pid" 2>/dev/null
  wait_exit_of "$pid" 30
  pid=""
}
value_of() { sed -n "/^\[SS\\\\$1\]/,/^\[/s/^$2=\"\{0,1\}\([^\"]*\)\"\{0,1\}$/\1/p" "$settings" | head -1; }

if [ ! -x "$kivsaver" ]; then
  skip "kivsaver" "not built (no X11 development files)"
else
  start_screen 320 240

  # --- --kiv: a file that cannot be used is named, with the reason, and the run ends with 1
  k="$work/kiv"
  mkdir -p "$k/folder.kiv" "$k/locked"
  printf '[Location]\r\nZoom=0.5\r\n' >"$k/good.kiv"
  cp "$k/good.kiv" "$k/upper.kiv"
  printf 'png' >"$k/upper.PNG"
  printf 'png' >"$k/pic.png"
  head -c 300 /dev/urandom | tr -d '[' >"$k/garbage.kiv"
  : >"$k/empty.kiv"
  { printf '[Location]\r\n'; head -c 72704 /dev/zero | tr '\0' ' '; } >"$k/big.kiv"
  { printf '\xff\xfe'; printf '[Location]\r\nZoom=0.5\r\n' | iconv -t UTF-16LE; printf 'x'; } >"$k/odd.kiv"
  mkfifo "$k/fifo.kiv"
  ln -s loop.kiv "$k/loop.kiv"
  cp "$k/good.kiv" "$k/locked/a.kiv"
  chmod 0 "$k/locked"
  deep="$k"
  while [ ${#deep} -lt 270 ]; do deep="$deep/dddddddddddddddddddddddddddddddddddddddd"; done
  mkdir -p "$deep" && cp "$k/good.kiv" "$deep/long.kiv"
  # name|argument|part of the message ("" : it runs)
  while IFS='|' read -r name argument reason; do
    [ -z "$name" ] && continue
    "$kivsaver" --window --kiv "$argument" 2>"$work/kiv.err" &
    pid=$!
    if [ -z "$reason" ]; then
      sleep 2
      if kill -0 "$pid" 2>/dev/null; then pass "--kiv $name runs"; else fail "--kiv $name runs" "$(head -1 "$work/kiv.err")"; fi
      stop_saver
      continue
    fi
    wait_exit_of "$pid" 8 || kill -KILL "$pid" 2>/dev/null
    pid=""
    check "--kiv $name exits 1 (got $exit_rc)" [ "$exit_rc" = 1 ]
    check "--kiv $name says \"$reason\" ($(head -1 "$work/kiv.err"))" grep -qF -- "$reason" "$work/kiv.err"
  done <<CASES
good file|$k/good.kiv|
upper-case .PNG beside its .kiv|$k/upper.PNG|
missing file|$k/missing.kiv|no location file
picture without its .kiv|$k/pic.png|no location file $k/pic.kiv
symlink loop|$k/loop.kiv|Too many levels of symbolic links
garbage|$k/garbage.kiv|has no [Location] section
empty file|$k/empty.kiv|is empty
71 KB file|$k/big.kiv|is too large
folder|$k/folder.kiv|is a folder
FIFO|$k/fifo.kiv|is not a regular file
/dev/zero|/dev/zero|is neither a location file
odd-length UTF-16|$k/odd.kiv|odd length
path over 260 characters|$deep/long.kiv|longer than 260 characters
CASES
  # A folder the user cannot search: root searches any, so another user runs it.
  if [ "$(id -u)" != 0 ]; then
    "$kivsaver" --window --kiv "$k/locked/a.kiv" 2>"$work/kiv.err"
    exit_rc=$?
  elif command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    chmod 755 "$work" "$k"
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/nonexistent \
      "$kivsaver" --window --kiv "$k/locked/a.kiv" 2>"$work/kiv.err" </dev/null
    exit_rc=$?
  else
    exit_rc=skip
  fi
  if [ "$exit_rc" = skip ]; then
    skip "--kiv in a folder that cannot be searched" "no other user to run it as"
  else
    check "--kiv in a folder that cannot be searched exits 1 (got $exit_rc)" [ "$exit_rc" = 1 ]
    check "--kiv in a folder that cannot be searched says why ($(head -1 "$work/kiv.err"))" \
      grep -qF "Permission denied" "$work/kiv.err"
  fi
  chmod 755 "$k/locked"

  # --- A stored Zoom outside the view counts as missing: the whole set, never one colour
  # (or the 150 or so colours of a plane far out of range)
  for zoom in inf 0 1e-300 5e-14 1e308 nan; do
    printf '[SS\\Location]\nZoom="%s"\nAValue="-0.75"\nBValue="0.1"\n' "$zoom" >"$settings"
    "$kivsaver" --root --slide-seconds 3600 2>"$work/zoom.err" &
    pid=$!
    if wait_colours "$work/zoom.png" 500 15; then ok=0; else ok=1; fi
    check "stored Zoom=$zoom draws a picture ($(colours "$work/zoom.png") colours)" [ "$ok" = 0 ]
    stop_saver
    a=$(value_of Location AValue)
    b=$(value_of Location BValue)
    check "stored Zoom=$zoom writes back numbers (AValue $a, BValue $b, Zoom $(value_of Location Zoom))" \
      sh -c '! grep -qi "nan" "$1"' - "$settings"
  done

  # --- Every stored real at -1e308 and every DWORD at 0x80000000: still a picture
  # (the names are those a run writes)
  "$kivsaver" --root 2>/dev/null &
  pid=$!
  sleep 2
  stop_saver
  sed -i -e 's/^\([A-Za-z0-9]*\)="[-+0-9.e]*"$/\1="-1e308"/' -e 's/=dword:[0-9]*$/=dword:2147483648/' "$settings"
  "$kivsaver" --root --slide-seconds 3600 2>/dev/null &
  pid=$!
  if wait_colours "$work/extreme.png" 500 10; then ok=0; else ok=1; fi
  check "reals at -1e308, DWORDs at 0x80000000: a picture ($(colours "$work/extreme.png") colours)" [ "$ok" = 0 ]
  stop_saver

  # --- Queue slots of an absurd zoom are dropped, never shown nor handed over
  {
    printf '[SS\\Location]\nUserMoved=dword:1\n'
    for n in $(seq 1 40); do
      printf '[SS\\Queue\\%d]\nA="-0.76"\nB="0.08"\nZoom="1e-300"\nFunction=dword:0\nValid=dword:1\n' "$n"
    done
  } >"$settings"
  "$kivsaver" --root --slide-seconds 1 2>"$work/queue.err" &
  pid=$!
  sleep 6
  if wait_colours "$work/queue.png" 30 8; then ok=0; else ok=1; fi
  check "slots at Zoom=1e-300: a picture after the first slide ($(colours "$work/queue.png") colours)" [ "$ok" = 0 ]
  stop_saver
  new_zoom=$(value_of Location NewZoom)
  check "slots at Zoom=1e-300 are not handed over (NewZoom '${new_zoom}')" \
    sh -c '[ -z "$1" ] || awk -v z="$1" "BEGIN { exit !(z >= 1e-13 && z <= 10) }"' - "$new_zoom"
  check "slots at Zoom=1e-300 are freed" sh -c '! grep -q "^Valid=dword:1" "$1"' - "$settings"

  # --- The settings file keeps its mode and its link; dead writers' temporaries go
  printf '[SS\\Location]\nZoom="2"\n' >"$settings"
  chmod 600 "$settings"
  sh -c 'exit 0' &
  dead=$!
  wait "$dead"
  : >"$settings.tmp-$dead-0"
  : >"$settings.tmp-$$-0"
  "$kivsaver" --root 2>/dev/null &
  pid=$!
  sleep 2
  stop_saver
  check "a 0600 settings file stays 0600 (got $(stat -c %a "$settings"))" [ "$(stat -c %a "$settings")" = 600 ]
  check "a dead writer's temporary is removed" [ ! -e "$settings.tmp-$dead-0" ]
  check "a running writer's temporary stays" [ -e "$settings.tmp-$$-0" ]
  rm -f "$settings.tmp-$$-0"
  mkdir -p "$work/dotfiles"
  rm -f "$settings"
  printf '[SS\\Location]\nZoom="2"\n' >"$work/dotfiles/kiv.ini"
  ln -s "$work/dotfiles/kiv.ini" "$settings"
  "$kivsaver" --root 2>/dev/null &
  pid=$!
  sleep 2
  stop_saver
  check "a linked settings file stays a link" [ -L "$settings" ]
  check "a linked settings file's target gets the values" grep -q '^AntialiasLevel=' "$work/dotfiles/kiv.ini"
  rm -f "$settings"

  # --- Start-up with a settings file just under 1 MiB: the time to the window
  {
    printf '[SS\\Location]\nZoom="2"\n'
    printf '[SS\\Padding]\n'
    seq 10000 77000 | sed 's/.*/P&=dword:1/'
  } >"$settings"
  touch -d '1 hour ago' "$settings"
  bytes=$(stat -c %s "$settings")
  start=$(date +%s.%N)
  "$kivsaver" --window 2>/dev/null &
  pid=$!
  for _ in $(seq 1 200); do
    xdotool search --classname kivsaver >/dev/null 2>&1 && break
    sleep 0.02
  done
  shown=$(date +%s.%N)
  stop_saver
  seconds=$(awk -v a="$start" -v b="$shown" 'BEGIN { printf "%.2f", b - a }')
  echo "NOTE: window after ${seconds} s with a settings file of $bytes bytes"
  stop_screen
fi

# --- The .scr under wine: hostile registry values and the exit hand-over
if [ ! -f "$scr" ]; then
  skip "the .scr under wine" "not built (build the win64 preset)"
else
  start_screen 640 480
  . "$root/scripts/wine-env"
  trap cleanup EXIT
  kiv_wine wineboot -i >/dev/null 2>&1
  kiv_wineserver -w
  cp "$scr" "$work/saver.scr"
  key='HKCU\Software\Brindlewick\Kiv Mandelbrot'
  reg_set() { kiv_wine reg add "$key\\$1" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1; }
  # run_scr NAME: /s for a while, the colours on screen, then Escape.
  run_scr() {
    xdotool mousemove 600 400
    kiv_wineserver -w
    kiv_wine "$work/saver.scr" /s &
    pid=$!
    for _ in $(seq 1 600); do
      xdotool search --name "Kiv Mandelbrot from Brindlewick" >/dev/null 2>&1 && break
      sleep 0.1
    done
    # The middle of the screen (a frame's title bar alone has hundreds); a
    # shaded plane without the set (a turn far out of range) has about 100.
    ok=1
    for _ in $(seq 1 40); do
      shot "$work/$1.png"
      [ "$(middle_colours "$work/$1.png")" -ge 500 ] && { ok=0; break; }
      sleep 0.5
    done
    check "$1: a picture on the .scr's screen ($(middle_colours "$work/$1.png") colours in the middle)" [ "$ok" = 0 ]
    xdotool key Escape
    wait_exit_of "$pid" 60 || kill "$pid" 2>/dev/null
    pid=""
    kiv_wineserver -w
  }

  # A first run writes every value; then every real is -1e308 and every DWORD 0x80000000.
  reg_set 'SS\Options' CPU REG_DWORD 97
  run_scr "first run"
  kiv_wine reg export "$key" "$work/all.reg" /y >/dev/null 2>&1
  iconv -f UTF-16 -t UTF-8 "$work/all.reg" 2>/dev/null | tr -d '\r' |
    sed -e 's/^\("[^"]*"\)="[-+0-9.e]*"$/\1="-1e308"/' -e 's/^\("[^"]*"\)=dword:[0-9a-f]*$/\1=dword:80000000/' \
    >"$work/hostile.reg"
  kiv_wine reg import "$work/hostile.reg" >/dev/null 2>&1
  check "the registry holds the hostile values (Rotate $(reg_value "$key\\SS\\Location" Rotate))" \
    [ "$(reg_value "$key\\SS\\Location" Rotate)" = -1e308 ]
  run_scr "reals at -1e308, DWORDs at 0x80000000"

  # A stored Zoom of infinity: the whole set, and numbers written back.
  kiv_wine reg delete "$key" /f >/dev/null 2>&1
  reg_set 'SS\Options' CPU REG_DWORD 97
  reg_set 'SS\Location' Zoom REG_SZ inf
  reg_set 'SS\Location' AValue REG_SZ -0.75
  reg_set 'SS\Location' BValue REG_SZ 0.1
  run_scr "stored Zoom=inf"
  a=$(reg_value "$key\\SS\\Location" AValue)
  b=$(reg_value "$key\\SS\\Location" BValue)
  check "stored Zoom=inf writes back numbers (AValue $a, BValue $b)" \
    sh -c 'case "$1$2" in *nan*|*inf*|"") exit 1;; esac' - "$a" "$b"

  # Queue slots at Zoom=1e308: never handed over, and the next run draws.
  {
    printf 'REGEDIT4\n'
    for n in $(seq 1 40); do
      printf '\n[HKEY_CURRENT_USER\\Software\\Brindlewick\\Kiv Mandelbrot\\SS\\Queue\\%d]\n' "$n"
      printf '"A"="-0.76"\n"B"="0.08"\n"Zoom"="1e308"\n"Function"=dword:00000000\n"Valid"=dword:00000001\n'
    done
  } >"$work/slots.reg"
  kiv_wine reg import "$work/slots.reg" >/dev/null 2>&1
  check "the registry holds the slots (Queue\\40 Zoom $(reg_value "$key\\SS\\Queue\\40" Zoom))" \
    [ "$(reg_value "$key\\SS\\Queue\\40" Zoom)" = 1e308 ]
  reg_set 'SS\Location' UserMoved REG_DWORD 0
  run_scr "slots at Zoom=1e308"
  new_zoom=$(reg_value "$key\\SS\\Location" NewZoom 2>/dev/null)
  check "slots at Zoom=1e308 are not handed over (NewZoom '$new_zoom')" \
    sh -c '[ -z "$1" ] || awk -v z="$1" "BEGIN { exit !(z >= 1e-13 && z <= 10) }"' - "$new_zoom"
  run_scr "the run after slots at Zoom=1e308"
  stop_screen
fi

summary
