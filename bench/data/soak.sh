#!/bin/sh
# A long movrak-sim run cut into equal slices (docs/performance.md): the simulator writes a
# screenshot at every slice boundary (--shot), whose file time marks the moment that frame was
# done; meanwhile the resident memory and the processor time of the process are sampled twice a
# second. Prints one line per slice: frames, wall seconds, wall and processor milliseconds per
# frame (the processor time leaves out what a busy or virtual machine takes away), and the
# resident memory at the slice's end.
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
hz=$(getconf CLK_TCK)
start=$(date +%s.%N)
# shellcheck disable=SC2086
"$sim" "$mission" --dir "$dir" --frames "$frames" $shots "$@" > "$work/result.json" &
pid=$!
while kill -0 $pid 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ { print $2 }' /proc/$pid/status 2>/dev/null || true)
    # utime and stime in clock ticks: fields 14 and 15, counted after the ") " that ends the name
    cpu=$(sed 's/.*) //' /proc/$pid/stat 2>/dev/null | awk '{ print $12 + $13 }' || true)
    [ -n "$rss" ] && [ -n "$cpu" ] && echo "$(date +%s.%N) $rss $cpu" >> "$work/rss.txt"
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
        # processor ticks at both ends, interpolated between the samples around each
        ca=$(awk -v t="$a" '$1 <= t { t0 = $1; c0 = $3 } $1 > t && !done { t1 = $1; c1 = $3; done = 1 }
            END { if (!done || t1 == t0) print c0 + 0; else print c0 + (c1 - c0) * (t - t0) / (t1 - t0) }' "$work/rss.txt")
        cb=$(awk -v t="$b" '$1 <= t { t0 = $1; c0 = $3 } $1 > t && !done { t1 = $1; c1 = $3; done = 1 }
            END { if (!done || t1 == t0) print c0 + 0; else print c0 + (c1 - c0) * (t - t0) / (t1 - t0) }' "$work/rss.txt")
        awk -v k=$k -v n=$step -v a="$a" -v b="$b" -v r="$rss" -v ca="$ca" -v cb="$cb" -v hz="$hz" 'BEGIN {
            printf "slice %2d: %d frames, %.2f s, %.3f ms/frame wall, %.3f ms/frame processor, RSS %.1f MB\n",
                k, n, b - a, (b - a) * 1000 / n, (cb - ca) * 1000 / hz / n, r / 1024 }'
    fi
    k=$((k + 1))
done
awk '{ if ($2 > m) m = $2 } END { printf "max RSS %.1f MB\n", m / 1024 }' "$work/rss.txt"
cat "$work/result.json"
