#!/bin/sh
# The game's two faces cut down to the characters CP932 can hold, for the builds that carry their
# fonts (Windows, browser). Made once into
#   $MOVRAK_DEPS_CACHE/fonts-<package versions>-<recipe>/   (default cache: ~/.cache/movrak-deps)
# holding movrak-pgothic.ttf (from IPA P Gothic), movrak-mincho.ttf (from IPA Mincho),
# IPA_Font_License_Agreement_v1.0.txt and FONTS.txt; the folder is printed on stdout.
#
# A cut-down font is a derived program under the IPA Font License: it must not carry the original
# name (hence the file and family names here), ships with the licence, and FONTS.txt tells how to
# put the original fonts back.
# Needs fonts-ipafont-gothic, fonts-ipafont-mincho, fonttools (pyftsubset) and iconv.
set -e

CACHE="${MOVRAK_DEPS_CACHE:-$HOME/.cache/movrak-deps}"
GOTHIC=/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf
MINCHO=/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf
LICENSE=/usr/share/doc/fonts-ipafont-gothic/copyright
say() { echo "subset-fonts: $*" >&2; }

for f in "$GOTHIC" "$MINCHO"; do
    [ -f "$f" ] || { say "missing $f (packages fonts-ipafont-gothic, fonts-ipafont-mincho)"; exit 1; }
done
[ -x /usr/bin/pyftsubset ] || { say "missing pyftsubset (package fonttools)"; exit 1; }

# Debian's own Python: fontTools comes from its package.
PYTHON=/usr/bin/python3
versions=$(dpkg-query -W -f='${Version}\n' fonts-ipafont-gothic fonts-ipafont-mincho | sort -u | tr -c 'A-Za-z0-9.\n' '_' | paste -sd-)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# The recipe: this script and the program's texts (the Mincho face keeps only their characters).
recipe=$( { cat "$0"; find "$ROOT/src" "$ROOT/po" -name '*.cpp' -o -name '*.h' -o -name '*.po' -o -name '*.pot' 2>/dev/null |
            sort | xargs cat; } | sha256sum | cut -c1-8)
OUT="$CACHE/fonts-$versions-$recipe"
if [ -f "$OUT/.complete" ]; then
    echo "$OUT"
    exit 0
fi
rm -rf "$OUT"
mkdir -p "$OUT"
say "cutting the fonts down to CP932 into $OUT"

# Every character CP932 holds, as glibc's iconv reads it: each single byte and each lead/trail pair
# (iconv -c drops what is not CP932; a stray ASCII character on the way is in the set anyway).
"$PYTHON" - "$OUT/bytes.bin" <<'PY'
import sys
out = bytearray(range(0x20, 0x7F)) + bytes(range(0xA1, 0xE0))
for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
    for trail in range(0x40, 0xFD):
        if trail != 0x7F:
            out += bytes((lead, trail))
open(sys.argv[1], "wb").write(out)
PY
iconv -c -f CP932 -t UTF-8 "$OUT/bytes.bin" > "$OUT/cp932.txt" 2>/dev/null || true
rm -f "$OUT/bytes.bin"

# The Mincho face shows only the game's own end-of-mission texts: the CP932 rows without kanji
# and every character of the program's texts (the sources and translations).
"$PYTHON" - "$OUT/cp932.txt" "$OUT/mincho.txt" "$ROOT/src" "$ROOT/po" <<'PY'
import sys, pathlib
chars = set()
for c in open(sys.argv[1], encoding="utf-8").read():
    try:
        b = c.encode("cp932")
    except UnicodeEncodeError:
        continue
    if len(b) == 1 or b[0] in (0x81, 0x82, 0x83, 0x84, 0x87):
        chars.add(c)
for folder in sys.argv[3:]:
    for f in pathlib.Path(folder).rglob("*"):
        if f.suffix in (".cpp", ".h", ".po", ".pot"):
            chars.update(f.read_text(encoding="utf-8", errors="ignore"))
cp932 = set(open(sys.argv[1], encoding="utf-8").read())
open(sys.argv[2], "w", encoding="utf-8").write("".join(sorted(c for c in chars if c in cp932)))
PY

cut() {   # source, target file, new family name, its Japanese name, the characters to keep
    /usr/bin/pyftsubset "$1" --text-file="$5" --output-file="$OUT/$2.part" \
        --layout-features='*' --name-IDs='*' --name-languages='*' --notdef-outline --no-hinting 2>/dev/null
    "$PYTHON" - "$OUT/$2.part" "$OUT/$2" "$3" "$4" <<'PY'
import sys
from fontTools.ttLib import TTFont
src, dst, family, family_ja = sys.argv[1:5]
font = TTFont(src)
names = font["name"]
for record in list(names.names):
    ja = record.platformID == 3 and record.langID == 0x411 or record.platformID == 1 and record.langID == 11
    if record.nameID in (1, 4, 16):
        names.setName(family_ja if ja else family, record.nameID, record.platformID, record.platEncID, record.langID)
    elif record.nameID == 6:
        names.setName(family.replace(" ", ""), record.nameID, record.platformID, record.platEncID, record.langID)
    elif record.nameID == 3:
        names.setName(family + " (cut down to CP932)", record.nameID, record.platformID, record.platEncID, record.langID)
font.save(dst)
PY
    rm -f "$OUT/$2.part"
}
cut "$GOTHIC" movrak-pgothic.ttf "Movrak P Gothic" "モヴラク Pゴシック" "$OUT/cp932.txt" &
cut "$MINCHO" movrak-mincho.ttf "Movrak Mincho" "モヴラク明朝" "$OUT/mincho.txt" &
wait
[ -s "$OUT/movrak-pgothic.ttf" ] && [ -s "$OUT/movrak-mincho.ttf" ] || { say "pyftsubset failed"; exit 1; }
cp "$LICENSE" "$OUT/IPA_Font_License_Agreement_v1.0.txt"
cat > "$OUT/FONTS.txt" <<'TXT'
Fonts / フォント

movrak-pgothic.ttf  IPA P Gothic (IPAPGothic, ipagp.ttf) cut down to the characters of CP932
movrak-mincho.ttf   IPA Mincho (IPAMincho, ipam.ttf) cut down to the characters of the game's own texts

Both are derived programs of the IPA fonts, renamed as the IPA Font License asks, and licensed
under that licence (IPA_Font_License_Agreement_v1.0.txt). The originals: https://moji.or.jp/ipafont/
To use an original font instead, put ipagp.ttf or ipam.ttf into this folder: the game prefers
them to the cut-down files.

movrak-pgothic.ttf と movrak-mincho.ttf は IPA Pゴシック・IPA 明朝 から CP932（明朝はゲームの文字）だけを残した
派生フォントで、IPA フォントライセンス（IPA_Font_License_Agreement_v1.0.txt）に従います。
元のフォント（https://moji.or.jp/ipafont/ から入手できます）の ipagp.ttf・ipam.ttf をこのフォルダー
に置くと、ゲームはそちらを使います。
TXT
rm -f "$OUT/cp932.txt" "$OUT/mincho.txt"
touch "$OUT/.complete"
echo "$OUT"
