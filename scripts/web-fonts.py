#!/usr/bin/python3
"""Small fonts for the browser build: IPA P Gothic and IPA Mincho cut down to the characters a
page needs before the briefing shows.

    scripts/web-fonts.py OUT_DIR SOURCE...

Keeps ASCII, the half-width katakana, the CP932 rows of symbols, full-width letters, kana, Greek,
Cyrillic, box drawing and the NEC specials (circled numbers, Roman numerals), and every other
character found in the SOURCE files (the game's texts and missions; UTF-8 or CP932). Writes
OUT_DIR/movrak-pgothic.ttf, OUT_DIR/movrak-mincho.ttf and OUT_DIR/README-fonts.txt.

The IPA Font License lets a changed font travel only under another name, with the way back to
the original: the fonts are renamed, and the README says how to put the originals back.
"""
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

FONTS = [
    ("/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", "movrak-pgothic.ttf", "Movrak Gothic"),
    ("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", "movrak-mincho.ttf", "Movrak Mincho"),
]
# CP932 lead bytes of the rows without kanji.
SYMBOL_ROWS = [0x81, 0x82, 0x83, 0x84, 0x87]


def cp932_rows(leads):
    chars = set()
    for lead in leads:
        for trail in range(0x40, 0xFD):
            if trail == 0x7F:
                continue
            try:
                chars.add(bytes([lead, trail]).decode("cp932"))
            except UnicodeDecodeError:
                pass
    return chars


def source_chars(path):
    data = path.read_bytes()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("cp932", errors="ignore")
    return {c for c in text if ord(c) >= 0x80}


def wanted_chars(sources):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars |= {bytes([b]).decode("cp932") for b in range(0xA1, 0xE0)}
    chars |= cp932_rows(SYMBOL_ROWS)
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


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    chars = wanted_chars([Path(p) for p in sys.argv[2:]])
    options = subset.Options()
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    for source, target, family in FONTS:
        font = TTFont(source)
        subsetter = subset.Subsetter(options)
        subsetter.populate(text="".join(sorted(chars)))
        subsetter.subset(font)
        rename(font, family)
        font.save(out / target)
    (out / "README-fonts.txt").write_text(
        "movrak-pgothic.ttf and movrak-mincho.ttf are IPA P Gothic (ipagp.ttf) and IPA Mincho\n"
        "(ipam.ttf) of IPAfont 003.03 cut down to %d characters with fontTools' subsetter and\n"
        "renamed, as the IPA Font License (ipafont-licence.txt) asks of a changed font.\n"
        "To use the original fonts instead, put ipagp.ttf and ipam.ttf (Debian packages\n"
        "fonts-ipafont-gothic and fonts-ipafont-mincho) in their place under these names;\n"
        "scripts/web-fonts.py in the game's source makes the cut-down ones again.\n" % len(chars),
        encoding="utf-8")


if __name__ == "__main__":
    main()
