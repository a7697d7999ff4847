#!/bin/sh
# Builds the libraries of the Windows game from Debian's source packages with the MinGW-w64
# cross compiler, once: static libraries and headers in
#   $MOVRAK_DEPS_CACHE/windows-<versions>   (default cache: ~/.cache/movrak-deps)
# The folder is printed on stdout (messages go to stderr). A second run finds it and only prints it.
#   scripts/build-windows-deps.sh [-j JOBS]
set -e

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
CACHE="${MOVRAK_DEPS_CACHE:-$HOME/.cache/movrak-deps}"
TOOLCHAIN="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
TRIPLE=x86_64-w64-mingw32
CC="$TRIPLE-gcc-posix"
CXX="$TRIPLE-g++-posix"
AR="$TRIPLE-ar"

jobs=$(nproc 2>/dev/null || echo 2)
if [ "$1" = "-j" ] && [ -n "$2" ]; then jobs="$2"; fi

start=$(date +%s)
say() { echo "build-windows-deps: [$(( $(date +%s) - start ))s] $*" >&2; }

# name in the cache key : Debian source package
PACKAGES="zlib libpng1.6 freetype libsdl2 libsdl2-mixer imgui"

src_of() { "$here/debian-source.sh" "$1"; }
upstream() { v=${1#*:}; v=${v%-*}; echo "${v%+*}" | sed 's/\.dfsg$//'; }

# The key: every package's Debian version, this recipe, the toolchain file and the compiler.
key_text=""
summary=""
for p in $PACKAGES; do
    dir=$(src_of "$p")
    v=$("$here/debian-source.sh" --version "$p")
    key_text="$key_text $p=$v"
    case $p in zlib) short=z ;; libpng1.6) short=png ;; freetype) short=ft ;; libsdl2) short=sdl ;;
               libsdl2-mixer) short=mixer ;; *) short=$p ;; esac
    summary="$summary-$short$(upstream "$v")"
    eval "SRC_$(echo "$p" | tr -c 'a-z0-9\n' '_')=\$dir"
done
recipe=$( { echo "$key_text"; cat "$0" "$TOOLCHAIN"; "$CXX" --version | head -1; } | sha256sum | cut -c1-8)
PREFIX="$CACHE/windows$summary-$recipe"

if [ -f "$PREFIX/.complete" ]; then
    echo "$PREFIX"
    exit 0
fi

say "building into $PREFIX ($jobs jobs)"
rm -rf "$PREFIX"
BUILD="$PREFIX.build"
rm -rf "$BUILD"
mkdir -p "$PREFIX/include" "$PREFIX/lib" "$PREFIX/licenses" "$BUILD"

cmake_build() {   # name, source folder, options...
    name=$1; srcdir=$2; shift 2
    say "$name"
    cmake -S "$srcdir" -B "$BUILD/$name" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DMOVRAK_DEPS_PREFIX="$PREFIX" \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
        "$@" >"$BUILD/$name.log" 2>&1 || { tail -30 "$BUILD/$name.log" >&2; exit 1; }
    cmake --build "$BUILD/$name" -j "$jobs" >>"$BUILD/$name.log" 2>&1 &&
        cmake --install "$BUILD/$name" >>"$BUILD/$name.log" 2>&1 || { tail -30 "$BUILD/$name.log" >&2; exit 1; }
}

# SDL2 needs none of the others: it builds meanwhile (its configure step is long and mostly waits).
cmake_build sdl2 "$SRC_libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_UNINSTALL=ON &
sdl_job=$!

# zlib: its CMake file wants win32/zlib1.rc, which Debian's tarball drops; the C files are all it takes.
say "zlib"
mkdir -p "$BUILD/zlib"
zlib_jobs=""
for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    "$CC" -O2 -c "$SRC_zlib/$c.c" -o "$BUILD/zlib/$c.o" -I"$SRC_zlib" &
    zlib_jobs="$zlib_jobs $!"
done
for j in $zlib_jobs; do wait "$j"; done
"$AR" rcs "$PREFIX/lib/libz.a" "$BUILD"/zlib/*.o
cp "$SRC_zlib/zlib.h" "$SRC_zlib/zconf.h" "$PREFIX/include/"
cp "$SRC_zlib/LICENSE" "$PREFIX/licenses/zlib.txt"

cmake_build libpng "$SRC_libpng1_6" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
cp "$SRC_libpng1_6/LICENSE" "$PREFIX/licenses/libpng.txt"

cmake_build freetype "$SRC_freetype" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
cp "$SRC_freetype/LICENSE.TXT" "$PREFIX/licenses/freetype.txt"
cp "$SRC_freetype/docs/FTL.TXT" "$PREFIX/licenses/freetype-FTL.txt"

wait "$sdl_job" || { say "SDL2 failed"; exit 1; }
cp "$SRC_libsdl2/LICENSE.txt" "$PREFIX/licenses/SDL2.txt"

cmake_build sdl2-mixer "$SRC_libsdl2_mixer" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF
cp "$SRC_libsdl2_mixer/LICENSE.txt" "$PREFIX/licenses/SDL2_mixer.txt"

# Dear ImGui has no build of its own: the core, the FreeType font builder, std::string helpers and
# the SDL2 and SDL_Renderer back ends, headers in one folder as Debian installs them.
say "imgui"
I="$SRC_imgui"
mkdir -p "$BUILD/imgui" "$PREFIX/include/imgui"
for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp misc/cpp/imgui_stdlib.cpp \
         misc/freetype/imgui_freetype.cpp backends/imgui_impl_sdl.cpp backends/imgui_impl_sdlrenderer.cpp; do
    "$CXX" -O2 -std=c++17 -w -c "$I/$f" -o "$BUILD/imgui/$(basename "$f" .cpp).o" -I"$I" \
        -I"$PREFIX/include/freetype2" -I"$PREFIX/include/SDL2" &
done
wait
"$AR" rcs "$PREFIX/lib/libimgui.a" "$BUILD"/imgui/*.o
cp "$I"/*.h "$I"/misc/cpp/*.h "$I"/misc/freetype/*.h "$I"/backends/imgui_impl_sdl.h \
   "$I"/backends/imgui_impl_sdlrenderer.h "$PREFIX/include/imgui/"
cp "$I/LICENSE.txt" "$PREFIX/licenses/imgui.txt"

echo "$key_text" > "$PREFIX/versions.txt"
rm -rf "$BUILD"
touch "$PREFIX/.complete"
say "done"
echo "$PREFIX"
