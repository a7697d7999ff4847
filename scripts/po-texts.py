#!/usr/bin/env python3
"""The texts the game shows, extracted from the code and the built-in missions' sources.

  po-texts.py pot  [SOURCE_DIR]          writes po/movrak.pot
  po-texts.py check [SOURCE_DIR [PO]]    fails when a shown text has no translation in po/en.po (or PO),
                                         or one whose placeholders (%1, %s, ...) differ from its original's,
                                         when en.po holds a text that is no longer shown, when
                                         movrak.pot is out of date, or when msgfmt --check rejects en.po
"""
import os
import re
import subprocess
import sys

# The files whose Japanese literals are shown texts; a literal on a line marked "not shown" (a
# font name, a text only compared) is left out.
CODE = ["src/Main", "src/SpriteClasses", "src/ObjListData", "src/Level", "src/IniUnit", "src/Replay"]
# The messages of the platform layer: every Japanese literal of these files is shown.
MESSAGE_FILES = ["src/platform/ImageList.cpp", "src/platform/ImageArchive.cpp", "src/platform/WaveList.cpp",
                 "src/platform/sdl/SdlWaves.cpp", "src/platform/sdl/SdlBrowser.cpp"]
# The mission editor's window, its messages and the words on its map.
MESSAGE_FILES += ["tools/editor/EditorApp.cpp", "tools/editor/EditorCanvas.cpp"]
# There only the open dialog's texts (Shown(...)).
CODE_FILES = [("src/platform/sdl/SdlDialogs.cpp", r'Shown\(u8"((?:[^"\\\n]|\\.)*)"\)')]
MISSIONS = ["tair", "tgnd", "1", "2", "3", "4", "5"]
MISSION_KEYS = re.compile(r"^(MAPNAME|DESC\d*|ORDER|SITUATION|CONDITION_WIN|CONDITION_DEFEAT|AIRCRAFT|BY|"
                          r"MAP_INFO_1|LABEL\d+|MESSAGE)=(.*)$")
LITERAL = re.compile(r'(?:u8)?"((?:[^"\\\n]|\\.)*)"')
NON_ASCII = re.compile(r"[^\x00-\x7f]")


def code_texts(root):
    found = []
    files = []
    for folder in CODE:
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if name.endswith(".cpp"):
                files.append((os.path.join(folder, name), LITERAL))
    for name in MESSAGE_FILES:
        files.append((name, LITERAL))
    for name, pattern in CODE_FILES:
        files.append((name, re.compile(pattern)))
    for rel, pattern in files:
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                if "not shown" in line or line.lstrip().startswith("//"):
                    continue
                for m in pattern.finditer(line):
                    if NON_ASCII.search(m.group(1)):
                        # An ImGui label's "##id" is not shown, and the lookup leaves it out.
                        found.append((m.group(1).split("##")[0], f"{rel}:{number}"))
    return found


def numbered_lines(root, rel):
    """The lines of a UTF-8 data file with their numbers from 1."""
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        yield from enumerate(f, 1)


def mission_texts(root):
    found = []
    for name in MISSIONS:
        rel = f"data/missions/{name}.msr"
        for number, line in numbered_lines(root, rel):
            m = MISSION_KEYS.match(line.rstrip("\r\n"))
            if m and NON_ASCII.search(m.group(2)):
                found.append((po_escape(m.group(2)), f"{rel}:{number}"))
    return found


def picture_texts(root):
    """The place names the asset generator draws into the briefing pictures."""
    found = []
    rel = "data/map/briefings.txt"
    for number, line in numbered_lines(root, rel):
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[0] == "name":
            found.append((po_escape(parts[2].strip()), f"{rel}:{number}"))
    return found


def place_texts(root):
    """The Japanese names the mission editor writes on its map ("NAME X,Y ... # 名前: ...")."""
    found = []
    rel = "data/map/places.txt"
    for number, line in numbered_lines(root, rel):
        if line.startswith("#") or "#" not in line:
            continue
        name = line.split("#", 1)[1].split(":", 1)
        if len(name) == 2 and NON_ASCII.match(name[0].strip()):
            found.append((po_escape(name[0].strip()), f"{rel}:{number}"))
    return found


def placeholder_marks(text):
    """What a translation of a template must keep (as PlaceholderMarks in src/platform/Message.cpp):
    the numbers %1 to %9 it names, in any order, and its %s and %d in their order."""
    numbers = sorted(set(re.findall(r"%([1-9])", text)))
    ordered = "".join(re.findall(r"%([sd])", re.sub(r"%[1-9]", "", text)))
    return "".join(numbers) + "|" + ordered


def po_escape(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


def shown_texts(root):
    texts = {}
    for text, where in code_texts(root) + mission_texts(root) + picture_texts(root) + place_texts(root):
        texts.setdefault(text, []).append(where)
    return texts


def pot(root):
    out = ['# The texts 雲翼記 shows, keyed by their Japanese originals (made by scripts/po-texts.py pot).',
           'msgid ""', 'msgstr ""', '"Project-Id-Version: movrak\\n"', '"MIME-Version: 1.0\\n"',
           '"Content-Type: text/plain; charset=UTF-8\\n"', '"Content-Transfer-Encoding: 8bit\\n"', '']
    for text, places in shown_texts(root).items():
        out.append("#: " + " ".join(places))
        out.append(f'msgid "{text}"')
        out.append('msgstr ""')
        out.append("")
    return "\n".join(out)


def read_po(path):
    """msgid -> (msgstr, fuzzy), the header left out."""
    entries = {}
    field = None
    ident = text = None
    fuzzy = next_fuzzy = False

    def flush():
        if ident:
            entries[ident] = (text or "", fuzzy)

    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith("#,") and "fuzzy" in line:
                next_fuzzy = True
            elif line.startswith("msgid "):
                flush()
                ident, text, field = line[7:-1], None, "id"
                fuzzy, next_fuzzy = next_fuzzy, False
            elif line.startswith("msgstr "):
                text, field = line[8:-1], "str"
            elif line.startswith('"') and field:
                if field == "id":
                    ident += line[1:-1]
                else:
                    text += line[1:-1]
    flush()
    return entries


def check(root, po_path=None):
    problems = []
    shown = shown_texts(root)
    po_path = po_path or os.path.join(root, "po/en.po")
    po = read_po(po_path)
    for text, places in shown.items():
        translated, fuzzy = po.get(text, ("", False))
        if not translated or fuzzy:
            problems.append(f"{places[0]}: no translation for \"{text}\"")
        elif placeholder_marks(translated) != placeholder_marks(text):
            # The game shows the original instead, as a translation that fills other pieces would mislead.
            problems.append(f"{places[0]}: the translation of \"{text}\" has other placeholders "
                            f"({placeholder_marks(translated)} instead of {placeholder_marks(text)})")
    for text in po:
        if text not in shown:
            problems.append(f"po/en.po: \"{text}\" is no longer shown (a translation left over)")
    # The texts count; their places ("#:" lines) and order move with every edit nearby.
    def texts_only(text):
        return sorted(line for line in text.split("\n") if line.startswith("msgid "))

    with open(os.path.join(root, "po/movrak.pot"), encoding="utf-8") as f:
        if texts_only(f.read()) != texts_only(pot(root)):
            problems.append("po/movrak.pot is out of date: run scripts/po-texts.py pot")
    result = subprocess.run(["msgfmt", "--check", "-o", os.devnull, po_path],
                            capture_output=True, text=True)
    if result.returncode != 0:
        problems.append("msgfmt --check rejects po/en.po:\n" + result.stderr)
    for p in problems:
        print(p)
    return 1 if problems else 0


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("pot", "check"):
        print(__doc__)
        return 2
    root = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    if sys.argv[1] == "pot":
        with open(os.path.join(root, "po/movrak.pot"), "w", encoding="utf-8") as f:
            f.write(pot(root) + "\n")
        return 0
    return check(root, sys.argv[3] if len(sys.argv) > 3 else None)


if __name__ == "__main__":
    sys.exit(main())
