#!/usr/bin/env python3
"""The editor under --lang en says nothing in Japanese but a mission's own texts; under --lang ja
it says what it always did.

  english.py EDIT GAME_DIR MISSION WORK SOURCE_DIR

The window is driven with --do; "texts PATH" writes the characters each state drew (spaces are no
glyphs, so they are left out). The menus, dialogs and check lines, which no command opens, are
swept in the catalogue: each of the editor's texts has an English entry without Japanese.
"""
import importlib.util
import os
import re
import subprocess
import sys

JAPANESE = re.compile(r"[\u3000-\u30ff\u4e00-\u9fff\uff00-\uffef]")

# (state, the commands that make it, what it shows in English, what it shows in Japanese)
STATES = [
    ("start", "", ["Unitsandmission", "Place(clickonthemap", "WingmanHayabusa", "Chooseaunittoedit", "Noproblems."],
     ["部隊と任務", "配置する", "僚機隼", "部隊を選ぶと", "問題はありません。"]),
    ("aircraft", "select UNIT0", ["Route", "1Go", "3Bombingon", "bombingoff", "Addaroutepoint"],
     ["経路", "1移動", "3爆撃開始", "爆撃終了", "経路点を追加"]),
    ("gun", "select UNIT1", ["Facing", "Enemy(ATTRIBUTE_ENEMY)", "Target(GOAL_WIN)"], ["向き", "敵(ATTRIBUTE_ENEMY)"]),
    ("trigger", "select TRIGGER0", ["Width", "Height", "Message"], ["幅", "高さ", "メッセージ"]),
    ("spawner", "select SPAWNER0", ["WATCH(0friendly1enemy2other)", "0Startover"], ["WATCH(0友軍機", "0最初から"]),
    ("start point", "select GENERAL", ["Theplayer'sstart"], ["自機の出撃地点"]),
    ("preview", "preview", ["Briefingmapandlabels", "Englishversion", "Addalabel", "Dragtomove"],
     ["説明図とラベル", "英語版", "ラベルを追加"]),
    ("problems", "open {broken}", ["2problems(clickonetoselectitsplace)", "Line", "unknownkeyFOO"],
     ["問題2件", "行目:unknownkeyFOO"]),
]


def run(edit, game_dir, mission, broken, work, language):
    steps = [f"open {mission}"]
    for number, (_, commands, _, _) in enumerate(STATES):
        if commands:
            steps.append(commands.format(broken=broken))
        steps.append(f"texts {work}/{language}-{number}.txt")
    steps.append("quit")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    done = subprocess.run([edit, "--dir", game_dir, "--lang", language, "--do", "; ".join(steps)],
                          env=env, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise SystemExit(f"movrak-edit --lang {language} failed ({done.returncode}): {done.stderr}")
    shown = []
    for number in range(len(STATES)):
        with open(f"{work}/{language}-{number}.txt", encoding="utf-8") as f:
            shown.append(f.read())
    return shown


def main():
    edit, game_dir, mission, work, source = sys.argv[1:6]
    os.makedirs(work, exist_ok=True)
    # The same mission with a key the builder does not know: the check lists problems.
    broken = os.path.join(work, "broken.msr")
    with open(mission, encoding="utf-8") as f:
        text = f.read()
    with open(broken, "w", encoding="utf-8", newline="\r\n") as f:
        f.write(text.replace("[GENERAL]\n", "[GENERAL]\nFOO=1\nBAR=2\n", 1))

    failures = []
    english = run(edit, game_dir, mission, broken, work, "en")
    japanese = run(edit, game_dir, mission, broken, work, "ja")
    for (state, _, en_words, ja_words), en, ja in zip(STATES, english, japanese):
        for line in en.splitlines():
            if JAPANESE.search(line):
                failures.append(f"{state}: Japanese under English: {line}")
        for word in en_words:
            if word not in en:
                failures.append(f"{state}: \"{word}\" not shown under English")
        for word in ja_words:
            if word not in ja:
                failures.append(f"{state}: \"{word}\" not shown under Japanese")

    # The texts no command shows: each of the editor's has an English translation without Japanese.
    spec = importlib.util.spec_from_file_location("po_texts", os.path.join(source, "scripts/po-texts.py"))
    po_texts = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(po_texts)
    catalogue = po_texts.read_po(os.path.join(source, "po/en.po"))
    editor_texts = [(text, where) for text, where in po_texts.code_texts(source) + po_texts.place_texts(source)
                    if where.startswith(("tools/editor/", "data/map/places.txt"))]
    if len(editor_texts) < 50:
        failures.append(f"only {len(editor_texts)} texts of the editor found in its files")
    for text, where in editor_texts:
        translated, _ = catalogue.get(text, ("", False))
        if not translated or JAPANESE.search(translated):
            failures.append(f"{where}: \"{text}\" has no English translation without Japanese: \"{translated}\"")

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
