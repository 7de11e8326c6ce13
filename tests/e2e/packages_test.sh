#!/usr/bin/env bash
# End-to-end checks of the two packages scripts/package makes: the .deb
# (its files, its dependencies, lintian, the programs and manual pages as
# installed), and the .msi under wine (silent install, where the files, the
# shortcut and the uninstall entry land, the installed saver runs, and a
# silent uninstall removes them and keeps the user's settings and pictures).
# Usage: packages_test.sh BUILD_ROOT   (the presets' build folder: scripts/package
# builds there and puts the packages in BUILD_ROOT/packages)
set -u
build_root=$(cd "${1:?build root of the presets}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/e2e/lib.sh"
packages="$build_root/packages"
version=$(sed -n 's/^project(KivMandelbrot VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
work=$(mktemp -d /tmp/kiv-packages.XXXXXX)
saver_pid=""
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null
  if declare -F kiv_wine_cleanup >/dev/null; then kiv_wine_cleanup; fi
  stop_screen
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# holds FILE PATTERN...: every pattern occurs in the file.
holds() {
  local file=$1 p
  shift
  for p in "$@"; do grep -q -- "$p" "$file" || return 1; done
}

# --- the Debian package ---------------------------------------------------
"$root/scripts/package" deb >"$work/deb.log" 2>&1
rc=$?
check "scripts/package deb exits 0 (got $rc)" [ "$rc" -eq 0 ]
[ "$rc" -eq 0 ] || cat "$work/deb.log"
deb="$packages/kivmandelbrot_${version}_$(dpkg --print-architecture).deb"
check "the .deb is named after the version ($(basename "$deb"))" [ -s "$deb" ]
dpkg-deb --contents "$deb" 2>/dev/null | awk '{ print $6 }' >"$work/contents.txt"
for f in usr/bin/kivsaver usr/bin/kivrender usr/libexec/xscreensaver/kivmandelbrot \
         usr/share/xscreensaver/config/kivmandelbrot.xml usr/share/applications/kivsaver.desktop \
         usr/share/man/man6/kivsaver.6.gz usr/share/man/man1/kivrender.1.gz \
         usr/share/doc/kivmandelbrot/copyright usr/share/doc/kivmandelbrot/changelog.gz; do
  check ".deb holds $f" grep -qx "./$f" "$work/contents.txt"
done
check ".deb's version is $version" [ "$(dpkg-deb --field "$deb" Version 2>/dev/null)" = "$version" ]
depends=$(dpkg-deb --field "$deb" Depends 2>/dev/null)
# Found by dpkg-shlibdeps from the programs' libraries, not written by hand.
for lib in libc6 libx11-6 libxrandr2 libdeflate0 libjpeg62-turbo; do
  check ".deb depends on $lib" grep -q "\\b$lib\\b" <<<"$depends"
done
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1
  rc=$?
  check "lintian reports no errors" [ "$rc" -eq 0 ]
  sed 's/^/  lintian: /' "$work/lintian.txt"
else
  skip "lintian" "lintian is not installed (scripts/bootstrap installs it)"
fi
mkdir -p "$work/root"
dpkg -x "$deb" "$work/root"
for p in usr/bin/kivsaver:kivsaver usr/bin/kivrender:kivrender \
         usr/libexec/xscreensaver/kivmandelbrot:kivsaver; do
  out=$(env -u DISPLAY "$work/root/${p%%:*}" --version 2>&1)
  check "installed ${p%%:*} --version prints '${p#*:} $version' (got '$out')" \
    [ "$out" = "${p#*:} $version" ]
done
for page in man6/kivsaver.6.gz:KIVSAVER man1/kivrender.1.gz:KIVRENDER; do
  file="$work/root/usr/share/man/${page%%:*}"
  MANWIDTH=80 MANPAGER=cat man --warnings -l "$file" >"$work/page.txt" 2>"$work/page.err"
  rc=$?
  check "man -l renders ${page%%:*}" [ "$rc" -eq 0 ]
  check "${page%%:*} has its title and --version" holds "$work/page.txt" "^${page#*:}(" "--version"
  check "${page%%:*} renders without warnings" [ ! -s "$work/page.err" ]
  [ -s "$work/page.err" ] && cat "$work/page.err"
done

# --- the Windows Installer package under wine ------------------------------
"$root/scripts/package" msi >"$work/msi.log" 2>&1
rc=$?
check "scripts/package msi exits 0 (got $rc)" [ "$rc" -eq 0 ]
[ "$rc" -eq 0 ] || cat "$work/msi.log"
msi="$packages/KivMandelbrot-${version}-x64.msi"
check "the .msi is named after the version ($(basename "$msi"))" [ -s "$msi" ]
if [ ! -s "$msi" ]; then
  summary
  exit
fi

start_screen 800 600
# The prefix's user folders must be plain folders, not links into a home.
export HOME="$work/home"
mkdir -p "$HOME"
. "$root/scripts/wine-env"
c="$WINEPREFIX/drive_c"
if [ ! -f "$c/windows/system32/msiexec.exe" ]; then
  skip "the .msi under wine" "this wine has no msiexec"
  summary
  exit
fi
key='HKCU\Software\Brindlewick\Kiv Mandelbrot'
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The user's own settings and pictures, from before the install.
kiv_wine reg add "$key\\SS\\Options" /v CPU /t REG_DWORD /d 5 /f >/dev/null 2>&1
pictures="$c/users/$(id -un)/Pictures/Kiv Mandelbrot"
mkdir -p "$pictures"
echo picture >"$pictures/KM-0001.jpg"
kiv_wineserver -w
msi_path=$(kiv_wine winepath -w "$msi" 2>/dev/null | tr -d '\r')

kiv_wine msiexec /i "$msi_path" /qn
rc=$?
kiv_wineserver -w
check "msiexec /i /qn exits 0 (got $rc)" [ "$rc" -eq 0 ]
installed="$c/Program Files/Kiv Mandelbrot"
check "the saver is in the 64-bit system folder" [ -s "$c/windows/system32/KivMandelbrot64.scr" ]
for f in kivrender.exe README.md LICENSE.txt saver-settings-launcher.exe \
         saver-picker-launcher.exe KivMandelbrot64.scr; do
  check "Program Files\\Kiv Mandelbrot\\$f" [ -s "$installed/$f" ]
done
# Wine puts a per-machine package's menu entries in the user's Start menu;
# Windows puts them in the one for all users. Either counts.
find "$c" -name 'Kiv Mandelbrot Settings.lnk' >"$work/links.txt" 2>/dev/null
link=$(head -n 1 "$work/links.txt")
check "the Start-menu shortcut exists" [ -n "$link" ]
if [ -n "$link" ]; then
  tr -d '\0' <"$link" >"$work/link.txt"
  check "the shortcut starts the saver with /c" holds "$work/link.txt" 'KivMandelbrot64.scr' '/c'
fi
kiv_wine reg query "$uninstall" /s 2>/dev/null | tr -d '\r' >"$work/uninstall.txt"
entry=$(awk '/^HKEY/ { k = $0 } /DisplayName +REG_SZ +Kiv Mandelbrot$/ { print k }' \
  "$work/uninstall.txt" | head -n 1)
check "Apps & Features has the entry" [ -n "$entry" ]
if [ -n "$entry" ]; then
  shown=$(reg_value "$entry" DisplayVersion)
  check "the entry shows version $version (got '$shown')" [ "$shown" = "$version" ]
fi
out=$(kiv_wine "C:\\Program Files\\Kiv Mandelbrot\\kivrender.exe" --version 2>&1 | tr -d '\r')
check "installed kivrender.exe --version prints 'kivrender $version' (got '$out')" \
  [ "$out" = "kivrender $version" ]

# The installed saver runs full screen and draws, and a mouse move ends it.
xdotool mousemove 400 300
kiv_wine 'C:\windows\system32\KivMandelbrot64.scr' /s &
saver_pid=$!
shown=no
for _ in $(seq 1 600); do
  if xdotool search --name "Kiv Mandelbrot from Brindlewick" >/dev/null 2>&1; then
    shown=yes
    break
  fi
  sleep 0.1
done
check "the installed saver's /s shows its window" [ "$shown" = yes ]
n=0
for _ in $(seq 1 100); do
  import -window root "$work/saver.png" 2>/dev/null
  n=$(convert "$work/saver.png" -format %k info: 2>/dev/null || echo 0)
  [ "$n" -ge 20 ] && break
  sleep 0.2
done
check "the installed saver draws a picture ($n colours)" [ "$n" -ge 20 ]
# The saver's input rule counts the first moves before it sets its anchor.
for _ in $(seq 1 7); do
  xdotool mousemove 400 300; sleep 0.25
  xdotool mousemove 401 301; sleep 0.25
done
xdotool mousemove 600 500
wait_exit_of "$saver_pid" 30
check "the installed saver ends on a mouse move with 0 (got $exit_rc)" [ "$exit_rc" = 0 ]
# One still running would hold up the uninstall's wait for wine.
if [ "$exit_rc" = timeout ]; then kill "$saver_pid" 2>/dev/null; fi
saver_pid=""
kiv_wineserver -w

# The installed 32-bit settings launcher finds the saver (its own folder comes
# first in the search order; a 32-bit program's system folder is SysWOW64).
if kiv_can_run_32bit; then
  kiv_wine32 'C:\Program Files\Kiv Mandelbrot\saver-settings-launcher.exe'
  dialog=""
  for _ in $(seq 1 120); do
    dialog=$(xdotool search --name "Kiv Mandelbrot Screen Saver Settings" 2>/dev/null | head -n 1)
    [ -n "$dialog" ] && break
    sleep 0.5
  done
  check "the installed settings launcher opens the settings" [ -n "$dialog" ]
  if [ -n "$dialog" ]; then
    # Escape again every few seconds: on a loaded machine the window can be
    # found before its dialog takes keys, and the first press is lost.
    for i in $(seq 1 60); do
      if [ $((i % 8)) = 1 ]; then
        xdotool windowactivate --sync "$dialog" 2>/dev/null
        xdotool key --window "$dialog" Escape
      fi
      xdotool search --name "Kiv Mandelbrot Screen Saver Settings" >/dev/null 2>&1 || break
      sleep 0.5
    done
  fi
  # A dialog still open would hold up the wait for wine below.
  if xdotool search --name "Kiv Mandelbrot Screen Saver Settings" >/dev/null 2>&1; then
    fail "the settings close on Escape"
    kiv_wineserver -k
  fi
  kiv_wineserver -w
else
  skip "the installed settings launcher" "$KIV_NO32_REASON"
fi

kiv_wine msiexec /x "$msi_path" /qn
rc=$?
kiv_wineserver -w
check "msiexec /x /qn exits 0 (got $rc)" [ "$rc" -eq 0 ]
check "the saver is gone from the system folder" [ ! -e "$c/windows/system32/KivMandelbrot64.scr" ]
check "Program Files\\Kiv Mandelbrot is gone" [ ! -e "$installed" ]
if [ -n "$link" ]; then check "the shortcut is gone" [ ! -e "$link" ]; fi
kiv_wine reg query "$uninstall" /s 2>/dev/null | tr -d '\r' >"$work/uninstall.txt"
check "the Apps & Features entry is gone" \
  bash -c '! grep -q "DisplayName *REG_SZ *Kiv Mandelbrot$" "$1"' _ "$work/uninstall.txt"
kept=$(reg_value "$key\\SS\\Options" CPU)
check "the user's settings are kept (CPU $kept)" [ "$kept" = 0x5 ]
check "the user's pictures are kept" [ -s "$pictures/KM-0001.jpg" ]

summary
