#!/usr/bin/python3
"""The browser build's fonts: IPA P Gothic with every character CP932 holds (whatever a mission
file or a file name carries is drawn), and IPA Mincho with the CP932 rows without kanji and the
kanji of the end-of-mission texts (the only texts the game draws in that face).

    scripts/web-fonts.py OUT_DIR SOURCE...

The SOURCE files (the game's texts and missions; UTF-8 or CP932) name the characters the game
shows itself: those keep their hinting instructions, so they look as on the desktop. The other
glyphs of the Gothic face go without theirs (drawn from the plain outlines), which halves its
size. The CP932 repertoire is the one the game's own table is made from: the C library's iconv.
The user-defined area (private use, no standard glyphs) is left out. Writes
OUT_DIR/movrak-pgothic.ttf, OUT_DIR/movrak-mincho.ttf and OUT_DIR/README-fonts.txt.

The IPA Font License lets a changed font travel only under another name, with the way back to
the original: the fonts are renamed, and the README says how to put the originals back.
"""
import subprocess
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import ttProgram

GOTHIC = ("/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", "movrak-pgothic.ttf", "Movrak Gothic")
MINCHO = ("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", "movrak-mincho.ttf", "Movrak Mincho")
# CP932 lead bytes of the rows without kanji.
SYMBOL_ROWS = [0x81, 0x82, 0x83, 0x84, 0x87]
# The kanji of the end-of-mission texts (任務成功！！, 任務失敗; their translations are ASCII).
MINCHO_KANJI = "任務成功失敗"
# Characters of CP932 the IPA fonts lack, drawn with a glyph of the same shape.
STAND_INS = {"\u2211": "\u03a3"}   # N-ARY SUMMATION (NEC row 13): GREEK CAPITAL SIGMA


def is_private(c):
    return 0xE000 <= ord(c) <= 0xF8FF


def cp932_codes(leads):
    codes = [bytes([b]) for b in range(0x20, 0x7F)] + [bytes([b]) for b in range(0xA1, 0xE0)]
    for lead in leads:
        codes += [bytes([lead, trail]) for trail in range(0x40, 0xFD) if trail != 0x7F]
    return codes


def cp932_chars(leads):
    """The characters of the given lead bytes' rows (and the single bytes), decoded by iconv as
    the game's table is; -c drops the codes CP932 does not assign."""
    joined = b"\n".join(cp932_codes(leads))
    text = subprocess.run(["iconv", "-c", "-f", "CP932", "-t", "UTF-8"], input=joined,
                          capture_output=True, check=False).stdout.decode("utf-8")
    chars = set(text) - {"\n"}
    if len(chars) < 100:
        sys.exit("web-fonts: iconv cannot decode CP932")
    return {c for c in chars if not is_private(c)}


def all_leads():
    return list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))


def source_chars(path):
    data = path.read_bytes()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("cp932", errors="ignore")
    return {c for c in text if ord(c) >= 0x80}


def game_chars(sources):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars |= {bytes([b]).decode("cp932") for b in range(0xA1, 0xE0)}
    chars |= cp932_chars(SYMBOL_ROWS)
    for source in sources:
        for path in [source] if source.is_file() else sorted(p for p in source.rglob("*") if p.is_file()):
            chars |= source_chars(path)
    return {c for c in chars if c.isprintable() or c == "\u3000"}


def rename(font, family):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID in (3, 4):
            record.string = family + " Regular" if record.nameID == 4 else family + ";subset"
        elif record.nameID == 6:
            record.string = family.replace(" ", "-")
        elif record.nameID in (17,):
            record.string = "Regular"


def cut(source, chars):
    options = subset.Options()
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="".join(sorted(chars)))
    subsetter.subset(font)
    return font


def drop_hinting_except(font, hinted_chars):
    cmap = font.getBestCmap()
    keep = {cmap[ord(c)] for c in hinted_chars if ord(c) in cmap} | {".notdef"}
    glyphs = font["glyf"]
    for name in font.getGlyphOrder():
        glyph = glyphs[name]
        if name not in keep and hasattr(glyph, "program"):
            empty = ttProgram.Program()
            empty.fromBytecode(b"")
            glyph.program = empty


def add_stand_ins(font):
    for table in font["cmap"].tables:
        if not table.isUnicode():
            continue
        for wanted, shape in STAND_INS.items():
            if ord(wanted) not in table.cmap and ord(shape) in table.cmap:
                table.cmap[ord(wanted)] = table.cmap[ord(shape)]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    shown = game_chars([Path(p) for p in sys.argv[2:]])
    repertoire = cp932_chars(all_leads())

    gothic = cut(GOTHIC[0], repertoire | shown | set(STAND_INS.values()))
    drop_hinting_except(gothic, shown)
    add_stand_ins(gothic)
    missing = sorted(c for c in repertoire if ord(c) not in gothic.getBestCmap())
    if missing:
        sys.exit("web-fonts: the Gothic face lacks " + " ".join("U+%04X" % ord(c) for c in missing))
    rename(gothic, GOTHIC[2])
    gothic.save(out / GOTHIC[1])

    mincho = cut(MINCHO[0], {chr(c) for c in range(0x20, 0x7F)} | cp932_chars(SYMBOL_ROWS) | set(MINCHO_KANJI))
    rename(mincho, MINCHO[2])
    mincho.save(out / MINCHO[1])

    (out / "README-fonts.txt").write_text(
        "movrak-pgothic.ttf is IPA P Gothic (ipagp.ttf) of IPAfont 003.03 cut down to the %d\n"
        "characters of CP932 (hinting kept for the %d characters of the game's own texts), and\n"
        "movrak-mincho.ttf is IPA Mincho (ipam.ttf) cut down to the CP932 rows without kanji and\n"
        "the kanji of the end-of-mission texts, both with fontTools' subsetter and renamed, as\n"
        "the IPA Font License (ipafont-licence.txt) asks of a changed font.\n"
        "U+2211 (N-ARY SUMMATION), which the IPA fonts lack, is drawn with the glyph of U+03A3;\n"
        "the user-defined area has no glyphs.\n"
        "To use the original fonts instead, put ipagp.ttf and ipam.ttf (Debian packages\n"
        "fonts-ipafont-gothic and fonts-ipafont-mincho) in their place under these names;\n"
        "scripts/web-fonts.py in the game's source makes the cut-down ones again.\n"
        % (len(repertoire), len(shown)),
        encoding="utf-8")


if __name__ == "__main__":
    main()
