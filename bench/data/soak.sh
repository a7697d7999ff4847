#!/bin/sh
# A long movrak-sim run cut into equal slices (docs/performance.md): the simulator writes a
# screenshot at every slice boundary (--shot), whose file time marks the moment that frame was
# done; meanwhile the resident memory of the process is sampled twice a second. Prints one line
# per slice: frames, seconds, milliseconds per frame, and the resident memory at the slice's end.
# usage: soak.sh SIM MISSION.mis DIR FRAMES SLICES [more movrak-sim options...]
set -eu
sim=${1:?usage: soak.sh SIM MISSION.mis DIR FRAMES SLICES [options...]}
mission=${2:?}
dir=${3:?}
frames=${4:?}
slices=${5:?}
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
step=$((frames / slices))
shots=""
k=0
while [ $k -le "$slices" ]; do
    f=$((k * step))
    [ $f -ge "$frames" ] && f=$((frames - 1))
    shots="$shots --shot $f:$work/slice$k.png"
    k=$((k + 1))
done
start=$(date +%s.%N)
# shellcheck disable=SC2086
"$sim" "$mission" --dir "$dir" --frames "$frames" $shots "$@" > "$work/result.json" &
pid=$!
while kill -0 $pid 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ { print $2 }' /proc/$pid/status 2>/dev/null || true)
    [ -n "$rss" ] && echo "$(date +%s.%N) $rss" >> "$work/rss.txt"
    sleep 0.5
done
wait $pid || true
end=$(date +%s.%N)
awk -v m="$mission" -v n="$frames" -v a="$start" -v b="$end" 'BEGIN { printf "# %s: %d frames, wall %.1f s\n", m, n, b - a }'
k=1
while [ $k -le "$slices" ]; do
    a=$(stat -c '%.3Y' "$work/slice$((k - 1)).png" 2>/dev/null || echo "")
    b=$(stat -c '%.3Y' "$work/slice$k.png" 2>/dev/null || echo "")
    if [ -z "$a" ] || [ -z "$b" ]; then
        echo "slice $k: not reached"
    else
        rss=$(awk -v t="$b" '$1 <= t { r = $2 } END { print r + 0 }' "$work/rss.txt")
        awk -v k=$k -v n=$step -v a="$a" -v b="$b" -v r="$rss" 'BEGIN {
            printf "slice %2d: %d frames, %.2f s, %.3f ms/frame, RSS %.1f MB\n", k, n, b - a, (b - a) * 1000 / n, r / 1024 }'
    fi
    k=$((k + 1))
done
awk '{ if ($2 > m) m = $2 } END { printf "max RSS %.1f MB\n", m / 1024 }' "$work/rss.txt"
cat "$work/result.json"
