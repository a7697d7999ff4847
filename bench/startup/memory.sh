#!/bin/sh
# Peak resident memory (VmHWM) in one run: the bare SDL program, then the game in the briefing
# and after flying the first mission for a while. Needs an X display and xdotool.
#   bench/startup/memory.sh BUILD_DIR [RUNS] [FLIGHT_SECONDS]
set -e
build=$(cd "${1:?usage: memory.sh BUILD_DIR [RUNS] [FLIGHT_SECONDS]}" && pwd)
runs=${2:-3}
flight=${3:-20}
hwm() { awk '/^VmHWM/ { printf "%.1f MB", $2 / 1024 }' "/proc/$1/status"; }
for i in $(seq "$runs"); do
    "$build/bench/movrak-bare-sdl" & pid=$!
    sleep 2
    echo "bare SDL:         $(hwm $pid)"
    kill $pid; wait $pid 2>/dev/null || true
    (cd "$build/game" && exec ./movrak) & pid=$!
    sleep 4
    echo "movrak, briefing: $(hwm $pid)"
    window=$(xdotool search --sync --onlyvisible --pid $pid | head -1)
    # The "作戦発動" button at the foot of the panel (640 x 500 window), then full throttle.
    xdotool mousemove --window "$window" 415 484 click 1
    sleep 1
    xdotool keydown --window "$window" Up
    sleep "$flight"
    xdotool keyup --window "$window" Up
    echo "movrak, in flight: $(hwm $pid) (now $(awk '/^VmRSS/ { printf "%.1f MB", $2 / 1024 }' /proc/$pid/status))"
    kill $pid; wait $pid 2>/dev/null || true
done
