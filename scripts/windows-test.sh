#!/bin/sh
# make windows-test: the zip as a Windows player gets it, under wine on a display of its own.
#   1. unpack dist/movrak-windows-x64.zip into a fresh folder with Japanese characters in its name
#   2. the game: under wine's English interface its window has the English title; with
#      [OPTIONS] LANGUAGE=ja its Japanese titled window opens, the briefing shows (more than 16 colours in the window),
#      Enter takes off, a few seconds of flight with keys held, Esc aborts (はい when asked),
#      Ctrl+Q quits, and no ERRORS.LOG is left
#   3. movrak-sim.exe replays three recorded runs with the JSON the Linux movrak-sim gives, and a
#      replay file recorded on Linux to the same JSON
#   4. bad input: mission files of random bytes (movrak-sim.exe: the Linux JSON), a damaged
#      img.dat (a message box and its ERRORS.LOG line, the game ends on Ctrl+Q), no fonts (the
#      system's message box, then the game ends); movrak.ini stays as the good run left it
# Everything it starts (Xvfb, the game, wineserver) it stops again by process id.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
zip="dist/movrak-windows-x64.zip"
[ -f "$zip" ] || { echo "windows-test: no $zip (make windows)" >&2; exit 1; }
say() { echo "windows-test: $*" >&2; }
fail() { say "FAILED: $*"; exit 1; }

work=$(mktemp -d /tmp/movrak-windows-test.XXXXXX)
folder="$work/雲翼記 テスト"
mkdir -p "$folder"
unzip -q "$zip" -d "$folder"
game="$folder/movrak-windows-x64"
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# wine's sound driver opens nothing without a sound card: a null ALSA device for it.
export HOME="$work/home"
mkdir -p "$HOME"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$HOME/.asoundrc"

xvfb_pid=""; game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A display number nobody uses.
n=71
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$n"
sleep 1
kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
wineboot -i >/dev/null 2>&1 || true

# 3 first: the replays need no window. The Linux JSON comes from the native build.
cmake --build --preset release -j "$(nproc)" --target movrak-sim movrak_missions_built >/dev/null
# Compared byte for byte: the same JSON, LF line ends included.
same_json() {
    cmp -s "$work/linux.json" "$work/windows.json" && return 0
    diff "$work/linux.json" "$work/windows.json" | head -20 >&2
    cmp "$work/linux.json" "$work/windows.json" >&2 || true
    return 1
}
for run in 1_d0 tair_d1 5_d2; do
    m=${run%_d*}; d=${run##*_d}
    ./build/game/movrak-sim "build/game/$m.mis" --difficulty "$d" --seed 1 --input "tests/missions/$run.input" > "$work/linux.json"
    (cd "$game" && wine movrak-sim.exe "$m.mis" --difficulty "$d" --seed 1 --input "Z:$root/tests/missions/$run.input") > "$work/windows.json"
    same_json || fail "movrak-sim.exe $run differs from Linux"
    say "movrak-sim.exe $run: the same JSON as on Linux"
done
# A replay recorded on Linux plays back alike on Windows.
./build/game/movrak-sim build/game/tgnd.mis --difficulty 2 --seed 1 --input tests/missions/tgnd_d2.input \
    --record "$work/linux.mvr" >/dev/null
./build/game/movrak-sim --replay "$work/linux.mvr" > "$work/linux.json" || fail "the Linux replay does not replay on Linux"
(cd "$game" && wine movrak-sim.exe --replay "Z:$work/linux.mvr") > "$work/windows.json" ||
    fail "movrak-sim.exe --replay says the Linux replay parted from its recording"
same_json || fail "a Linux replay plays differently on Windows"
say "movrak-sim.exe --replay: a Linux replay gives the same JSON as on Linux"

# A first run takes the language of the user's Windows interface: wine's is English here (no
# Japanese locale), and the window's title says so. [OPTIONS] LANGUAGE=ja then wins over it for
# the flight below.
find_window() {
    window=""
    for i in $(seq 1 120); do
        window=$(xdotool search --name "$1" 2>/dev/null | head -1) || true
        [ -n "$window" ] && return 0
        sleep 0.5
    done
    return 1
}
(cd "$game" && exec wine movrak.exe) >/dev/null 2>&1 &
game_pid=$!
find_window "Operation Movrak" || fail "no window titled Operation Movrak under an English Windows"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key --window "$window" ctrl+q
for i in $(seq 1 40); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.5; done
kill -0 "$game_pid" 2>/dev/null && fail "Ctrl+Q did not end the English game"
game_pid=""
say "an English Windows gives the English interface"
printf '[OPTIONS]\r\nLANGUAGE=ja\r\n' >> "$game/movrak.ini"

start=$(date +%s%N)
(cd "$game" && exec wine movrak.exe) >/dev/null 2>&1 &
game_pid=$!
find_window "モヴラク作戦" || fail "no window titled モヴラク作戦 with LANGUAGE=ja"
colours=0
for i in $(seq 1 60); do
    colours=$(import -window "$window" -depth 8 "$work/shot.png" 2>/dev/null && identify -format '%k' "$work/shot.png" 2>/dev/null || echo 0)
    [ "$colours" -gt 16 ] && break
    sleep 0.5
done
[ "$colours" -gt 16 ] || fail "the briefing did not show ($colours colours)"
ms=$(( ($(date +%s%N) - start) / 1000000 ))
say "window and briefing after $ms ms ($colours colours)"

xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key --window "$window" Return
sleep 2
xdotool keydown Up Right space; sleep 3; xdotool keyup Up Right space
xdotool key Escape
sleep 1
# The options may ask first: はい is the default button of that box.
xdotool key Return
sleep 1
xdotool key ctrl+q
for i in $(seq 1 40); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.5; done
kill -0 "$game_pid" 2>/dev/null && fail "Ctrl+Q did not end the game"
game_pid=""
[ -e "$game/ERRORS.LOG" ] && { cat "$game/ERRORS.LOG" >&2; fail "ERRORS.LOG was written"; }
say "took off, flew, aborted and quit; no ERRORS.LOG"

# Bad input as a player meets it; the settings the good run left must stay as they are.
[ -e "$game/movrak.ini" ] && cp "$game/movrak.ini" "$work/settings.before"
# Mission files that are not one: random bytes of a mission's size (loaded and flown, as the game
# does) and of another size (refused): the same JSON as on Linux but for where the file lies.
unplaced() { sed 's/"[^"]*bad\.mis/"bad.mis/' "$1" > "$1.unplaced" && mv "$1.unplaced" "$1"; }
for size in 399796 30000; do
    python3 -c "import random, sys; r = random.Random(7); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range($size)))" \
        > "$game/bad.mis"
    # A refused mission exits with 1 on both.
    linux_rc=0; windows_rc=0
    ./build/game/movrak-sim "$game/bad.mis" --frames 120 > "$work/linux.json" || linux_rc=$?
    (cd "$game" && wine movrak-sim.exe bad.mis --frames 120) > "$work/windows.json" || windows_rc=$?
    [ "$linux_rc" = "$windows_rc" ] || fail "movrak-sim.exe exits with $windows_rc on a bad mission, Linux with $linux_rc"
    unplaced "$work/linux.json"; unplaced "$work/windows.json"
    same_json || fail "a bad mission of $size bytes goes differently on Windows"
    outcome=$(sed -n 's/.*"outcome": "\([a-z_]*\)".*/\1/p' "$work/windows.json")
    say "a mission file of $size random bytes: $outcome, as on Linux"
done
[ "$outcome" = load_failed ] || fail "a file of the wrong size was not refused"
rm -f "$game/bad.mis" "$game/ERRORS.LOG"    # the random mission's own errors

# Starts the game and waits for a window titled as the game (its id in $window). Until start-up is
# through, the caption is the application's short title.
start_game() {
    (cd "$game" && exec wine movrak.exe) >/dev/null 2>&1 &
    game_pid=$!
    find_window "雲翼記" || fail "no window titled 雲翼記"
}
# Waits until the game has ended; its exit status is not wine's to keep.
game_ended() {
    for i in $(seq 1 ${1:-8}); do kill -0 "$game_pid" 2>/dev/null || { game_pid=""; return 0; }; sleep 0.5; done
    return 1
}

# A damaged img.dat: the window opens, a message box names the file, the log keeps the line.
cp "$game/img.dat" "$work/img.dat"
head -c 1000 "$work/img.dat" > "$game/img.dat"
start_game
for i in $(seq 1 60); do [ -s "$game/ERRORS.LOG" ] && break; sleep 0.5; done
logged=$(iconv -c -f CP932 -t UTF-8 "$game/ERRORS.LOG") || fail "no readable ERRORS.LOG for a damaged img.dat"
case "$logged" in *'\img.dat が途中で切れています'*) ;; *) fail "ERRORS.LOG does not name the damaged img.dat: $logged" ;; esac
sleep 2
ended=""
for attempt in 1 2 3 4 5; do
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null || true
    sleep 1
    xdotool key Return      # the message box's OK
    sleep 1
    xdotool key ctrl+q
    game_ended 10 && { ended=yes; break; }
done
[ -n "$ended" ] || fail "the game with a damaged img.dat did not end on Ctrl+Q"
cp "$work/img.dat" "$game/img.dat"
rm -f "$game/ERRORS.LOG"
say "a damaged img.dat: told and logged, the game ends normally"

# No fonts: the system's message box says what to do, and the game ends once it is answered.
mv "$game/fonts" "$work/fonts"
start_game
box=""
for i in $(seq 1 60); do
    for w in $(xdotool search --name "雲翼記" 2>/dev/null); do
        width=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
        [ -n "$width" ] && [ "$width" -lt 600 ] && box=$w
    done
    [ -n "$box" ] && break
    sleep 0.5
done
[ -n "$box" ] || fail "no message box for missing fonts"
# Its OK button takes Return once the box has the focus, which may take a moment on a busy machine.
answered=""
for attempt in 1 2 3 4 5; do
    xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus "$box" 2>/dev/null || true
    sleep 1
    xdotool key Return
    game_ended && { answered=yes; break; }
done
[ -n "$answered" ] || fail "the game without fonts did not end after its message box"
mv "$work/fonts" "$game/fonts"
say "no fonts: a message box, then the game ends"
if [ -e "$work/settings.before" ]; then
    cmp -s "$work/settings.before" "$game/movrak.ini" || fail "the bad starts changed movrak.ini"
    say "movrak.ini is as the good run left it"
fi
say "passed"
