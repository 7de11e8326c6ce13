#!/usr/bin/env bash
# The same location file draws the same picture on Linux and on Windows:
# kivrender (linux preset) and kivrender.exe (win64 preset, under wine) write
# byte-identical BMPs for the two shared views and a Julia view, with texture,
# light and antialiasing on, on 1, 2 and 7 threads and in the scalar mode;
# and a picture drawn from a file's limit is the one its settled limit draws.
# Usage: identity_test.sh BUILD_ROOT   (uses BUILD_ROOT/linux and BUILD_ROOT/win64)
set -u
build_root=$(cd "${1:?usage: identity_test.sh BUILD_ROOT}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/e2e/lib.sh"
. "$root/scripts/wine-env"

native="$build_root/linux/tools/kivrender/kivrender"
windows="$build_root/win64/tools/kivrender/kivrender.exe"
if [ ! -x "$native" ] || [ ! -f "$windows" ]; then
  fail "both renderers are built" "missing $native or $windows"
  summary
  exit 1
fi

work="$KIV_WINE_TMP/identity"
mkdir -p "$work"
cp "$windows" "$work/"
cd "$work" || exit 1
cp "$root/docs/views/v1-whole.kiv" v1.kiv
cp "$root/docs/views/v2-boundary.kiv" v2.kiv
# A Julia view of the shared V1 file with the angular-wave texture and both lights.
sed -e 's/^Julia=.*/Julia=1/' -e 's/^xJulia=.*/xJulia=-0.8/' -e 's/^yJulia=.*/yJulia=0.156/' \
    -e 's/^AValue=.*/AValue=-1.6/' -e 's/^BValue=.*/BValue=-0.9/' -e 's/^Zoom=.*/Zoom=0.3/' \
    -e 's/^Shape=.*/Shape=1/' v1.kiv >julia.kiv
check "julia view: texture and light on" grep -q '^3DLight=1' julia.kiv

for view in v1 v2 julia; do
  "$native" --kiv "$view.kiv" --size 320x240 --threads 2 --quiet --out "$view-linux.bmp" 2>err.txt
  rc=$?
  check "$view: kivrender exit code 0 ($(head -c 200 err.txt))" [ "$rc" -eq 0 ]
  kiv_wine ./kivrender.exe --kiv "$view.kiv" --size 320x240 --threads 2 --quiet \
    --out "$view-wine.bmp" 2>err.txt
  rc=$?
  check "$view: kivrender.exe exit code 0 ($(head -c 200 err.txt))" [ "$rc" -eq 0 ]
  kiv_wine ./kivrender.exe --kiv "$view.kiv" --size 320x240 --threads 1 --scalar --quiet \
    --out "$view-wine-scalar.bmp" 2>err.txt
  check "$view: kivrender.exe --scalar exit code 0" [ $? -eq 0 ]
  # Seven threads cut the picture into seven bands instead of two.
  "$native" --kiv "$view.kiv" --size 320x240 --threads 7 --quiet --out "$view-linux-7.bmp"
  check "$view: kivrender on 7 threads exit code 0" [ $? -eq 0 ]
  check "$view: BMPs written" [ -s "$view-linux.bmp" -a -s "$view-wine.bmp" ]
  check "$view: Linux 7 threads identical" cmp -s "$view-linux.bmp" "$view-linux-7.bmp"
  check "$view: Linux and Windows pictures identical" cmp -s "$view-linux.bmp" "$view-wine.bmp"
  check "$view: Windows scalar on 1 thread identical" cmp -s "$view-linux.bmp" "$view-wine-scalar.bmp"
  check "$view: same location file" cmp -s "$view-linux.kiv" "$view-wine.kiv"
done

# A picture drawn from a file's own limit is, byte for byte, the picture drawn
# from the limit it settled on (the one its written location file records),
# whether the limit falls (V1, V2, the Julia view) or rises.
sed -e 's/^Limit=.*/Limit=40/' v2.kiv >rise.kiv
limit_of() { iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r' | sed -n 's/^Limit=//p'; }
for view in v1 v2 julia rise; do
  filed=$(tr -d '\r' <"$view.kiv" | sed -n 's/^Limit=//p')
  "$native" --kiv "$view.kiv" --size 320x240 --threads 2 --quiet --out "$view-filed.bmp"
  check "$view: rendered from the file's limit" [ $? -eq 0 ]
  settled=$(limit_of "$view-filed.kiv")
  check "$view: the limit moved ($filed to $settled)" [ -n "$settled" ] && [ "$settled" != "$filed" ]
  "$native" --kiv "$view-filed.kiv" --size 320x240 --threads 2 --quiet --out "$view-settled.bmp"
  check "$view: rendered from the settled limit" [ $? -eq 0 ]
  check "$view: the same picture from $filed as from $settled" cmp -s "$view-filed.bmp" "$view-settled.bmp"
  check "$view: the same location file" cmp -s "$view-filed.kiv" "$view-settled.kiv"
done

summary
