#!/bin/sh
# Input for the movrak-sim stress runs (docs/performance.md). The player circles with the left
# arrow held; "wingmen" first calls the wingmen into formation (F), "fire" holds the guns (space)
# and "evade" climbs out of the fire (C) every 320 frames, as soon as the evade is ready again.
# usage: sim-input.sh FRAMES [wingmen] [fire] [evade] > input.txt
frames=${1:?usage: sim-input.sh FRAMES [wingmen] [fire] [evade]}
shift
wingmen=no fire=no evade=no
for option in "$@"; do
    case $option in
    wingmen) wingmen=yes ;;
    fire) fire=yes ;;
    evade) evade=yes ;;
    *) echo "sim-input.sh: unknown option $option" >&2; exit 2 ;;
    esac
done
if [ $wingmen = yes ]; then
    echo "0 down 70"
    echo "1 up 70"
fi
echo "2 down 37"
if [ $fire = yes ]; then echo "3 down 32"; fi
if [ $evade = yes ]; then
    f=320
    while [ "$f" -lt "$frames" ]; do
        echo "$f down 67"
        echo "$((f + 1)) up 67"
        f=$((f + 320))
    done
fi
