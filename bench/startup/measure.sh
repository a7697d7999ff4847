#!/bin/sh
# Start-up to the first picture, in one run: the bare SDL program, the game, and chromium-bsu
# (Debian's top-down shooter, for comparison) when it is installed. Needs an X display.
#   bench/startup/measure.sh BUILD_DIR [RUNS]      (BUILD_DIR holds game/ and bench/)
set -e
build=$(cd "${1:?usage: measure.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-5}
probe="$build/bench/movrak-startup-probe"
for i in $(seq "$runs"); do
    printf 'bare SDL:     '; "$probe" "$build/bench/movrak-bare-sdl"
    printf 'movrak:       '; (cd "$build/game" && "$probe" ./movrak)
    if [ -x /usr/games/chromium-bsu ]; then
        printf 'chromium-bsu: '; "$probe" /usr/games/chromium-bsu 2>/dev/null
    fi
done
