#!/bin/sh
# make windows: everything from the Debian packages to dist/movrak-windows-x64.zip.
#   1. the Debian packages (native build, cross compiler, font subsetter, zip)
#   2. the libraries for Windows from Debian's sources, once (scripts/build-windows-deps.sh)
#   3. the native tools that make the pictures, the missions and the waves (in build/, the
#      native release build: only these targets)
#   4. the cross build of the game and its tools (build-windows/)
#   5. the zip (scripts/package-windows.sh)
#   scripts/build-windows.sh [-j JOBS]
set -e

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)
if [ "$1" = "-j" ] && [ -n "$2" ]; then jobs="$2"; fi
say() { echo "build-windows: $*" >&2; }

./scripts/install-deps.sh >&2
./scripts/install-windows-deps.sh >&2
deps=$(./scripts/build-windows-deps.sh -j "$jobs")

say "native tools (build/)"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target movrak-cp932-table movrak-assets movrak-missions

say "the game for Windows (build-windows/)"
# Optimised for size: the zip stays under 15 MB (the arithmetic is the same IEEE doubles, without
# contraction, so the game flies as on Linux; windows-test compares).
cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-Os -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-Os -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DMOVRAK_DEPS_PREFIX="$deps" -DMOVRAK_HOST_TOOLS="$root/build" >/dev/null
cmake --build build-windows -j "$jobs"

./scripts/package-windows.sh build-windows "$deps" dist/movrak-windows-x64.zip
