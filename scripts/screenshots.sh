#!/bin/sh
# Screenshots of the real game window at 640 x 480 in one language, driven with the keyboard and
# the mouse as a player would, on a display of its own:
#   scripts/screenshots.sh ja|en OUTDIR [BUILD_DIR]        (default: build)
# The set: the briefing (its memo and the help memo also at their ends; missions 4 and 5 too), each menu, a button's hint, the options window (top, keys, language), the
# help window (top, middle, end), the score and replay windows, the open dialog, a message box, a
# mission in flight with the HUD, the pause mark, the Esc question and the two end texts.
# It plays in a scratch copy of the game folder (a score log and two replays are made there) and
# stops what it starts (Xvfb, the game) by process id. Needs Xvfb, xdotool and ImageMagick.
set -eu
lang=${1:?usage: screenshots.sh ja|en OUTDIR [BUILD_DIR]}
out=${2:?usage: screenshots.sh ja|en OUTDIR [BUILD_DIR]}
build=${3:-build}
case $lang in ja|en) ;; *) echo "screenshots.sh: the language is ja or en" >&2; exit 2 ;; esac
root=$(cd "$(dirname "$0")/.." && pwd)
game=$(cd "$build/game" 2>/dev/null && pwd) || { echo "screenshots.sh: no $build/game (build first)" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d /tmp/movrak-shots.XXXXXX)
xvfb_pid=""; game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The program is copied, not linked: the game writes its files beside itself.
cp "$game/movrak" "$work/"
for f in img.dat mapimg.dat tair.mis tgnd.mis 1.mis 2.mis 3.mis 4.mis 5.mis example.msr; do
    [ -e "$game/$f" ] && ln -s "$game/$f" "$work/$f"
done
# Missions stay in the window; no music.
printf '[OPTIONS]\r\nLANGUAGE=%s\r\nWINDOW_SCALE=1\r\nFULLSCREEN_MISSIONS=0\r\nMUSIC=0\r\n' "$lang" > "$work/movrak.ini"
printf '2026/12/01 21:04:33,TAIR.MIS,1530\r\n2026/12/02 20:11:09,1.MIS,11250\r\n2026/12/03 22:40:51,TGND.MIS,7420\r\n' \
    > "$work/scores.log"
# Two replays for the replay window: an aborted mission 1 and a won training.
mkdir -p "$work/replays" "$work/sim"
for f in img.dat mapimg.dat tair.mis 1.mis; do ln -s "$game/$f" "$work/sim/$f"; done
printf '300 down 27\n301 up 27\n' > "$work/abort.input"
"$game/movrak-sim" "$game/1.mis" --dir "$work/sim" --difficulty 1 --seed 2 \
    --input "$work/abort.input" --frames 400 --record "$work/replays/2026-12-02_2011_1.mvr" >/dev/null
sleep 1   # the newer file: first in the window
"$game/movrak-sim" "$game/tair.mis" --dir "$work/sim" --difficulty 0 --seed 1 \
    --input "$root/tests/missions/tair_d0.input" --record "$work/replays/2026-12-01_2104_TAIR.mvr" >/dev/null

n=${SHOTS_DISPLAY:-95}
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$n"
sleep 1
kill -0 "$xvfb_pid" 2>/dev/null || { echo "screenshots.sh: Xvfb did not start" >&2; exit 1; }

# No opener on the path: the WEB item says so in a message box.
(cd "$work" && PATH=/nonexistent LANG=C exec ./movrak) >"$work/game.log" 2>&1 &
game_pid=$!
window=""
for i in $(seq 1 60); do
    window=$(xdotool search --class movrak 2>/dev/null | tail -1) || true
    [ -n "$window" ] && break
    sleep 0.25
done
[ -n "$window" ] || { cat "$work/game.log" >&2; echo "screenshots.sh: no game window" >&2; exit 1; }
xdotool windowfocus "$window" 2>/dev/null || true
sleep 1.5

shot() { sleep "${2:-0.5}"; import -window "$window" "$out/$1.png"; }
key() { xdotool key --delay 120 "$@"; sleep 0.25; }
away() { xdotool mousemove 1000 760; }          # the mouse off the window: nothing hovered
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }
# The menu bar's titles (ゲーム/Game, オプション/Options, WEB, ヘルプ/Help) as drawn in each language.
if [ "$lang" = ja ]; then titles="25 80 128 170"; else titles="20 75 120 160"; fi
title() { i=$1; set -- $titles; eval "x=\${$i}"; click "$x" 10; away; }

away
shot briefing
# Two moves: the first only enters the window.
xdotool mousemove --window "$window" 400 482; sleep 0.2; xdotool mousemove --window "$window" 404 483; shot hint 1; away
# The two memos scrolled to their ends with the wheel.
xdotool mousemove --window "$window" 480 420; xdotool click --repeat 20 5; away; shot help-memo-end
xdotool mousemove --window "$window" 160 300; xdotool click --repeat 40 5; away; shot briefing-end
key F10; shot menu-game
key Escape; title 2; shot menu-options
# The keyboard's place starts on a menu's first item: one Down is the second.
key Down Right; shot menu-difficulty
key Escape Escape; title 3; shot menu-web
key Down Return; shot message-box 1
key Return; title 4; shot menu-help
key Escape

# The options window: its top, then scrolled down to the keys and to its end.
title 2; key Up Return; shot options
xdotool mousemove --window "$window" 320 260; xdotool click --repeat 8 5; away; shot options-keys
xdotool mousemove --window "$window" 320 260; xdotool click --repeat 30 5; away; shot options-end
key Escape
key F1; shot help
xdotool mousemove --window "$window" 320 260; xdotool click --repeat 10 5; away; shot help-middle
xdotool mousemove --window "$window" 320 260; xdotool click --repeat 40 5; away; shot help-end
key Escape
title 1; key Up Up Up Return; shot scores
key Escape
title 1; key Up Up Return; shot replays
key Escape
title 1; key Up Up Up Up Up Up Return; shot open-dialog
# Missions 4 and 5 through the dialog: their briefing maps carry the longest labels.
xdotool type 4.mis; key Return; shot briefing-4 1
title 1; key Up Up Up Up Up Up Return; xdotool type 5.mis; key Return; shot briefing-5 1

# The won replay (the newest) played in the window until its end text, back to the briefing.
title 1; key Up Up Return
click 71 375; away
sleep 18; shot success 0.1
sleep 7

# A mission (mission 5, the briefing shown) in flight, paused, asked about aborting, and its end.
key Return; sleep 1
xdotool keydown Up; sleep 1.5; xdotool keyup Up
shot flight 0.2
key p; shot pause
key p
key Escape; shot question
key Return; shot failure 1.5
sleep 6

key ctrl+q
for i in $(seq 1 20); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.25; done
kill -0 "$game_pid" 2>/dev/null && { echo "screenshots.sh: Ctrl+Q did not end the game" >&2; exit 1; }
game_pid=""
if [ -s "$work/ERRORS.LOG" ]; then cat "$work/ERRORS.LOG" >&2; fi
ls "$out"
