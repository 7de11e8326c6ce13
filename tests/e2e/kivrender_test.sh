#!/usr/bin/env bash
# End-to-end checks of kivrender.exe (win64 preset) under wine: a small .kiv
# rendered to each format, the pictures read back by ImageMagick, the
# location file beside them and its round trip, and the error exit codes.
# Usage: kivrender_test.sh BUILD_ROOT   (uses BUILD_ROOT/win64)
set -u
build=$(cd "${1:?usage: kivrender_test.sh BUILD_ROOT}/win64" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/e2e/lib.sh"
. "$root/scripts/wine-env"

work="$KIV_WINE_TMP/run"
mkdir -p "$work"
cp "$build/tools/kivrender/kivrender.exe" "$work/"
cp "$root/docs/views/v2-boundary.kiv" "$work/view.kiv"
cd "$work" || exit 1
kr() { kiv_wine ./kivrender.exe "$@"; }

# 1. One small render per format, each with its location file beside it.
for ext in png jpg bmp; do
  kr --kiv view.kiv --size 160x90 --quiet --threads 1 --out "pic-$ext.$ext" 2>err.txt
  rc=$?
  check "$ext: exit code 0" [ "$rc" -eq 0 ]
  check "$ext: no message" [ ! -s err.txt ]
  want=$(case $ext in png) echo PNG ;; jpg) echo JPEG ;; bmp) echo BMP3 ;; esac)
  got=$(identify -format '%m %w %h' "pic-$ext.$ext" 2>/dev/null)
  check "$ext: ImageMagick reads a 160x90 $want ($got)" [ "$got" = "$want 160 90" ]
  check "$ext: location file beside it" [ -s "pic-$ext.kiv" ]
done

# 2. The BMP is the saver's 32-bit bottom-up layout with the 54-byte header.
size=$(stat -c %s pic-bmp.bmp)
check "bmp: 54 + 160*90*4 bytes ($size)" [ "$size" -eq $((54 + 160 * 90 * 4)) ]
check "bmp: 32 bits per pixel" [ "$(od -An -tu2 -j28 -N2 pic-bmp.bmp | tr -d ' ')" = 32 ]
check "bmp: positive height (bottom-up)" [ "$(od -An -tu4 -j22 -N4 pic-bmp.bmp | tr -d ' ')" = 90 ]

# 3. The location file: UTF-16 with byte-order mark, four sections; rendering
#    it again reproduces the same location file and the same picture.
check "kiv: starts with FF FE" [ "$(od -An -tx1 -N2 pic-bmp.kiv | tr -d ' ')" = fffe ]
iconv -f UTF-16 -t UTF-8 pic-bmp.kiv | tr -d '\r' >kiv.txt
for section in Location Options Color Texture; do
  check "kiv: has [$section]" grep -qx "\[$section\]" kiv.txt
done
cp pic-bmp.kiv again-in.kiv
kr --kiv again-in.kiv --size 160x90 --quiet --threads 1 --out again.bmp
check "round trip: exit code 0" [ $? -eq 0 ]
check "round trip: same location file" cmp -s pic-bmp.kiv again.kiv
check "round trip: same picture" cmp -s pic-bmp.bmp again.bmp

# 4. An existing picture is replaced; no temporary files stay behind.
kr --kiv view.kiv --size 80x45 --quiet --out pic-png.png
check "replace: exit code 0" [ $? -eq 0 ]
check "replace: new size" [ "$(identify -format '%w %h' pic-png.png)" = "80 45" ]
check "no temporary files left" [ -z "$(ls -A | grep -F .partial)" ]

# 5. Errors: one line on stderr and their own exit codes.
kr --out pic.gif 2>err.txt
check "unknown extension: exit code 5" [ $? -eq 5 ]
check "unknown extension: one line" [ "$(wc -l <err.txt)" -eq 1 ]
kr --kiv missing.kiv --out x.png 2>err.txt
check "missing .kiv: exit code 4" [ $? -eq 4 ]
kr --size 0x10 2>err.txt
check "bad size: exit code 3" [ $? -eq 3 ]
kr --size 16x16 --out 'no\such\folder\x.png' 2>err.txt
check "unwritable output: exit code 6" [ $? -eq 6 ]
check "no picture from failed runs" [ ! -e x.png ] && [ ! -e pic.gif ]

# 6. Names outside the ANSI code page are read and written whole.
cp view.kiv "日本.kiv"
kr --kiv "日本.kiv" --size 32x18 --quiet --threads 1 --out "写真.bmp" 2>err.txt
rc=$?
check "wide names: exit code 0 ($(cat err.txt))" [ "$rc" -eq 0 ]
check "wide names: picture and location file" [ -s "写真.bmp" -a -s "写真.kiv" ]
check "wide names: no '?' names" [ -z "$(ls -A | grep -F '?')" ]

# 7. A UTF-8 file with a byte-order mark keeps its [Location] section.
printf '\xEF\xBB\xBF[Location]\r\nAValue=-0.75\r\nBValue=0.1\r\nZoom=100\r\n' >bom.kiv
kr --kiv bom.kiv --size 32x18 --quiet --threads 1 --out marked.bmp 2>err.txt
check "byte-order mark: exit code 0" [ $? -eq 0 ]
check "byte-order mark: the file's view" \
  grep -q 'AValue=  *-0.75' <(iconv -f UTF-16 -t UTF-8 marked.kiv 2>/dev/null)

# 8. --tour: the slideshow's first steps as numbered pictures with their
#    location files, one line each; the same seed gives the same tour.
kr --tour 4 --seed 3 --size 160x120 --threads 1 --out tour-a/ >tour-a.txt 2>err.txt
rc=$?
check "tour: exit code 0 ($(head -c 200 err.txt))" [ "$rc" -eq 0 ]
check "tour: four lines" [ "$(wc -l <tour-a.txt)" -eq 4 ]
check "tour: starts at a new location" grep -q '^0001.png  new location' tour-a.txt
for n in 0001 0002 0003 0004; do
  got=$(identify -format '%m %w %h' "tour-a/$n.png" 2>/dev/null)
  check "tour: $n.png is a 160x120 PNG ($got)" [ "$got" = "PNG 160 120" ]
  check "tour: $n.kiv beside it" [ -s "tour-a/$n.kiv" ]
done
kr --tour 4 --seed 3 --size 160x120 --threads 1 --out tour-b/ >tour-b.txt 2>err.txt
check "tour again: exit code 0" [ $? -eq 0 ]
check "tour again: same lines" cmp -s tour-a.txt tour-b.txt
for n in 0001 0002 0003 0004; do
  check "tour again: same $n.png" cmp -s "tour-a/$n.png" "tour-b/$n.png"
  check "tour again: same $n.kiv" cmp -s "tour-a/$n.kiv" "tour-b/$n.kiv"
done
# The tour draws each picture into the planes and picture of the one
# before; drawing a picture's location file on its own gives the same picture.
for n in 0002 0004; do
  kr --kiv "tour-a/$n.kiv" --size 160x120 --threads 1 --quiet --out "alone-$n.png" 2>err.txt
  check "tour: $n.kiv drawn alone gives $n.png" cmp -s "tour-a/$n.png" "alone-$n.png"
done

summary
