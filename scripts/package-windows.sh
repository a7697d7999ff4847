#!/bin/sh
# Packs the Windows game folder of a cross build into the zip a player unpacks:
#   scripts/package-windows.sh BUILD_DIR DEPS_PREFIX OUT.zip
# The zip holds one folder, movrak-windows-x64\, with the programs (stripped), the pictures, the
# missions, example.msr, the fonts with their licence, README.txt and the licences of the
# libraries inside the programs.
set -e

root=$(cd "$(dirname "$0")/.." && pwd)
build=$1; deps=$2; out=$3
[ -n "$out" ] || { echo "usage: $0 BUILD_DIR DEPS_PREFIX OUT.zip" >&2; exit 2; }
say() { echo "package-windows: $*" >&2; }
game="$build/game"
NAME=movrak-windows-x64

PROGRAMS="movrak.exe movrak-edit.exe movrak-msr.exe movrak-mis.exe movrak-sim.exe"
DATA="img.dat mapimg.dat tair.mis tgnd.mis 1.mis 2.mis 3.mis 4.mis 5.mis example.msr places.txt"
for f in $PROGRAMS $DATA; do
    [ -f "$game/$f" ] || { say "missing $game/$f"; exit 1; }
done

fonts=$("$root/scripts/subset-fonts.sh")
stage="$build/package"
rm -rf "$stage"
mkdir -p "$stage/$NAME/fonts" "$stage/$NAME/licenses"
dir="$stage/$NAME"

for f in $PROGRAMS; do x86_64-w64-mingw32-strip -o "$dir/$f" "$game/$f"; done
for f in $DATA; do cp "$game/$f" "$dir/"; done
cp "$fonts"/movrak-pgothic.ttf "$fonts"/movrak-mincho.ttf "$fonts"/FONTS.txt \
   "$fonts"/IPA_Font_License_Agreement_v1.0.txt "$dir/fonts/"
cp "$deps"/licenses/*.txt "$dir/licenses/"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$dir/licenses/mingw-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$dir/licenses/gcc-runtime.txt"

# Text files as Windows' own editors read them best: CR LF, and UTF-8 with a byte-order mark.
crlf() { sed 's/\r$//; s/$/\r/' "$1"; }
{ printf '\357\273\277'; crlf "$root/packaging/windows/README.txt"; } > "$dir/README.txt"
for f in "$dir"/licenses/*.txt "$dir"/fonts/*.txt; do
    crlf "$f" > "$f.crlf" && mv "$f.crlf" "$f"
done

mkdir -p "$(dirname "$out")"
rm -f "$out"
out_abs=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
# Fixed times: the same build gives the same zip.
find "$stage" -exec touch -d '2026-01-01 00:00:00' {} +
(cd "$stage" && zip -q -X -9 -r "$out_abs" "$NAME")
say "$out ($(du -k "$out" | cut -f1) KB)"
