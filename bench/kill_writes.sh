#!/bin/sh
# Kills the game's writes at random moments: for each kind of write (settings, score log, error log,
# compiled mission, replay) the write probe runs in a folder of its own and gets a kill -9 after a
# random 1..200 ms, KILLS times (default 100); after every kill the file must hold the old or the
# new contents, whole (the error log, which is appended to, every line written before, and at most
# the killed line cut). Prints one line per kind; exits 1 when anything was lost.
#   bench/kill_writes.sh [KILLS] [BUILD]
set -e
kills=${1:-100}
build=${2:-build}
probe="$build/bench/movrak-write-probe"
seed="$(dirname "$0")/../tests/fuzz/corpus/replay/tair_40_frames.mvr"
[ -x "$probe" ] || { echo "build $probe first (cmake --build --preset release)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lost=0
for kind in settings scores errors mission replay; do
    dir="$work/$kind"
    mkdir -p "$dir"
    bad=0
    i=0
    while [ "$i" -lt "$kills" ]; do
        "$probe" "$kind" "$dir" "$seed" &
        pid=$!
        # a random pause of 1..200 ms
        ms=$(( $(od -An -N2 -tu2 /dev/urandom) % 200 + 1 ))
        sleep "$(printf '0.%03d' "$ms")"
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        if ! "$probe" check "$kind" "$dir" "$seed" > "$work/check.txt"; then bad=$((bad + 1)); fi
        i=$((i + 1))
    done
    leftovers=$(find "$dir" -name '*.tmp*' | wc -l)
    cut=$(sed -n 's/^cut //p' "$work/check.txt")
    echo "$kind: $kills kills, $bad lost a line or left the file cut, ${cut:-0} killed lines left cut in an appended log, $leftovers temporary files left behind"
    lost=$((lost + bad))
done
[ "$lost" -eq 0 ]
