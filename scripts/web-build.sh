#!/bin/sh
# The browser build: dist/web/ with index.html, the program (.js, .wasm), its data and their
# brotli and gzip copies (served with Content-Encoding by scripts/web-serve.py or any static host).
#   scripts/web-build.sh [HOST_BUILD]     HOST_BUILD: a native build folder (default build/)
# The native build's tools made the pictures, missions and waves; the libraries come from
# scripts/web-deps.sh (built once, cached outside the clone).
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
HOST="${1:-build}"
HOST=$(cd "$HOST" && pwd)
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
OUT="$ROOT/dist/web"
WEB_BUILD="$ROOT/build-web"

say() { echo "web-build: $*" >&2; }

for f in img.dat mapimg.dat tair.mis tgnd.mis 1.mis 2.mis 3.mis 4.mis 5.mis example.msr; do
    [ -f "$HOST/game/$f" ] || { say "$HOST/game/$f is missing: run 'make build' first"; exit 1; }
done

DEPS=$(scripts/web-deps.sh)
scripts/apt-install.sh web-build fonts-ipafont-gothic fonts-ipafont-mincho fonttools python3-brotli
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

GEN=""
command -v ninja >/dev/null 2>&1 && GEN="-G Ninja"
CROSS="-DMOVRAK_WEB_DEPS=$DEPS -DMOVRAK_HOST_BUILD=$HOST -DMOVRAK_HOST_TOOLS=$HOST/tools/cp932"
if [ ! -f "$WEB_BUILD/CMakeCache.txt" ]; then
    emcmake cmake -S . -B "$WEB_BUILD" $GEN -DCMAKE_BUILD_TYPE=Release $CROSS >&2
else
    cmake -S . -B "$WEB_BUILD" $CROSS >/dev/null
fi
cmake --build "$WEB_BUILD" -j "$JOBS" >&2

say "fonts"
/usr/bin/python3 scripts/web-fonts.py "$WEB_BUILD/fonts" src data/missions "$HOST/game/example.msr"

say "data"
STAGE="$WEB_BUILD/stage"
rm -rf "$STAGE" "$OUT.part"
mkdir -p "$STAGE/fonts" "$OUT.part/licences"
for f in mapimg.dat tair.mis tgnd.mis 1.mis 2.mis 3.mis 4.mis 5.mis example.msr; do
    cp "$HOST/game/$f" "$STAGE/"
done
# The ground sheet's tiles stored rather than deflated one by one: brotli then sends the sheet
# at a third of the size. The native reader must list the copy as it lists the original and draw
# every picture of it to the same pixels.
/usr/bin/python3 scripts/web-images.py "$HOST/game/img.dat" "$STAGE/img.dat"
if ! "$HOST/game/movrak-img" list "$HOST/game/img.dat" > "$WEB_BUILD/img-list.txt" ||
   ! "$HOST/game/movrak-img" list "$STAGE/img.dat" | cmp -s - "$WEB_BUILD/img-list.txt" ||
   ! "$HOST/game/movrak-img" sheet "$HOST/game/img.dat" "$WEB_BUILD/img-sheet.png" ||
   ! "$HOST/game/movrak-img" sheet "$STAGE/img.dat" "$WEB_BUILD/img-sheet-web.png" ||
   ! cmp -s "$WEB_BUILD/img-sheet.png" "$WEB_BUILD/img-sheet-web.png"; then
    say "the page's copy of img.dat does not read as the original"
    exit 1
fi
rm -f "$WEB_BUILD/img-sheet.png" "$WEB_BUILD/img-sheet-web.png"
cp "$WEB_BUILD/fonts/movrak-pgothic.ttf" "$WEB_BUILD/fonts/movrak-mincho.ttf" "$STAGE/fonts/"
# The game folder of the page is /movrak/ in the program's file system. The packager runs in the
# output folder, so no path of this machine goes into movrak-data.js.
( cd "$OUT.part" && python3 /usr/share/emscripten/tools/file_packager.py movrak.data \
    --preload "$STAGE@/movrak" --js-output=movrak-data.js --no-node 2>&1 | grep -v FORCE_FILESYSTEM >&2 || true )
[ -s "$OUT.part/movrak.data" ] && [ -s "$OUT.part/movrak-data.js" ] || { say "file_packager failed"; exit 1; }

cp "$WEB_BUILD/game/movrak.js" "$WEB_BUILD/game/movrak.wasm" "$OUT.part/"
cp web/index.html web/page.js web/storage.js web/page.css "$OUT.part/"
cp "$DEPS"/licences/* "$OUT.part/licences/"
cp /usr/share/doc/fonts-ipafont-gothic/copyright "$OUT.part/licences/ipafont-licence.txt"
cp "$WEB_BUILD/fonts/README-fonts.txt" "$OUT.part/licences/"

# Compressed copies for the server (brotli where the browser takes it, else gzip); the originals
# stay for hosts that compress by themselves.
for f in "$OUT.part"/*.html "$OUT.part"/*.js "$OUT.part"/*.css "$OUT.part"/*.wasm "$OUT.part"/*.data; do
    gzip -9 -n -k -f "$f"
done
/usr/bin/python3 - "$OUT.part"/*.html "$OUT.part"/*.js "$OUT.part"/*.css "$OUT.part"/*.wasm "$OUT.part"/*.data <<'PY'
import sys
from concurrent.futures import ThreadPoolExecutor
import brotli
def squeeze(name):
    data = open(name, "rb").read()
    # The best brotli takes a minute for the data's 20 MB; one step down takes seconds for 10 % more.
    quality = 11 if len(data) < (4 << 20) else 9
    open(name + ".br", "wb").write(brotli.compress(data, quality=quality, lgwin=24))
with ThreadPoolExecutor() as pool:
    list(pool.map(squeeze, sys.argv[1:]))
PY

rm -rf "$OUT"
mv "$OUT.part" "$OUT"
say "built $OUT"
ls -l "$OUT" >&2
