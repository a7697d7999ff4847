#!/bin/sh
# Records again the 21 winning runs of this folder with the autopilot, checks that movrak-sim
# replays each of them to the same end, and stores that end (outcome, frames, score, player) as
# the run's expected JSON.
#   tests/missions/record.sh [--keep-inputs] [BUILD_DIR]        (default: build)
# Run it after a change of the game rules or of a mission source has changed a recorded run.
# --keep-inputs replays the stored key presses instead of recording new ones and writes only the
# expected JSON (for a change that keeps every run winning but moves its figures).
set -eu
keep=0
if [ "${1:-}" = "--keep-inputs" ]; then keep=1; shift; fi
build=${1:-build}
game=$(cd "$build/game" && pwd)
autopilot=$(cd "$build/tools" && pwd)/movrak-autopilot
here=$(cd "$(dirname "$0")" && pwd)
seed=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A game folder of our own, so the runs write their score log and settings there.
for f in img.dat mapimg.dat tair.mis tgnd.mis 1.mis 2.mis 3.mis 4.mis 5.mis; do
    ln -s "$game/$f" "$work/$f"
done
# The members of movrak-sim's JSON a recorded run keeps (one line each in its output).
pick() { grep -E '^  "(outcome|frames|score|player)"' "$1" | sed 's/,$//'; }
status=0
for m in tair tgnd 1 2 3 4 5; do
    for d in 0 1 2; do
        input="$here/${m}_d$d.input"
        expected="$here/${m}_d$d.json"
        if [ $keep = 0 ]; then
            "$autopilot" "$game/$m.mis" --dir "$work" --difficulty $d --seed $seed --out "$input" > "$work/pilot.json"
        fi
        "$game/movrak-sim" "$game/$m.mis" --dir "$work" --difficulty $d --seed $seed --input "$input" > "$work/sim.json"
        outcome=$(grep '"outcome"' "$work/sim.json" | sed 's/.*: "\(.*\)".*/\1/')
        frames=$(grep '"frames"' "$work/sim.json" | tr -dc 0-9)
        if [ $keep = 0 ] && [ "$(pick "$work/pilot.json")" != "$(pick "$work/sim.json")" ]; then
            echo "$m d$d: the replay differs from the autopilot's run"; status=1
        elif [ "$outcome" != won ]; then
            echo "$m d$d: $outcome after $frames frames (not won)"; status=1
        else
            { echo "{"; pick "$work/sim.json" | sed '$!s/$/,/'; echo "}"; } > "$expected"
            echo "$m d$d: won in $frames frames"
        fi
    done
done
exit $status
