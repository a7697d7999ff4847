#!/bin/sh
# Builds the browser build's libraries once with Debian's emscripten, from Debian source packages:
# zlib, libpng, FreeType, SDL2, SDL2_ttf, SDL2_mixer and Dear ImGui (with its FreeType builder and
# its SDL2 and SDL_Renderer back ends). Installs emscripten and what the build needs first.
#   scripts/web-deps.sh            prints the folder with include/ and lib/
# The folder is $MOVRAK_DEPS_CACHE/web-<versions> (default ~/.cache/movrak-deps): a second run
# with the same versions only prints it. Messages go to stderr.
set -e

HERE=$(cd "$(dirname "$0")" && pwd)
CACHE="${MOVRAK_DEPS_CACHE:-$HOME/.cache/movrak-deps}"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
# Raise when the recipe below changes, so old builds are not reused.
RECIPE=1

say() { echo "web-deps: $*" >&2; }

"$HERE/apt-install.sh" web-deps emscripten dpkg-dev
# Debian's node does not look in /usr/share/nodejs, where emscripten's acorn is.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

src() { "$HERE/debian-source.sh" "$1"; }
ver() { "$HERE/debian-source.sh" --version "$1" | sed 's/[+~].*//; s/-[^-]*$//; s/\.dfsg$//'; }

EMVER=$(emcc -dumpversion 2>/dev/null || emcc --version | sed -n '1s/.* \([0-9][0-9.]*\).*/\1/p')
KEY="em$EMVER-sdl$(ver libsdl2)-ttf$(ver libsdl2-ttf)-mixer$(ver libsdl2-mixer)-ft$(ver freetype)"
KEY="$KEY-png$(ver libpng1.6)-z$(ver zlib)-imgui$(ver imgui)-r$RECIPE"
OUT="$CACHE/web-$KEY"
if [ -f "$OUT/.done" ]; then
    echo "$OUT"
    exit 0
fi

say "building into $OUT"
WORK="$OUT.part"
rm -rf "$WORK"
mkdir -p "$WORK/include" "$WORK/lib" "$WORK/obj"
CFLAGS_COMMON="-O2"

# compile NAME FLAGS FILE...: compiles in parallel into lib/libNAME.a.
compile() {
    name=$1; flags=$2; shift 2
    mkdir -p "$WORK/obj/$name"
    say "compiling $name ($# files)"
    printf '%s\n' "$@" | WORKOBJ="$WORK/obj/$name" FLAGS="$flags" xargs -P "$JOBS" -I{} sh -c '
        f="{}"; o="$WORKOBJ/$(echo "$f" | md5sum | cut -c1-12)_$(basename "$f").o"
        case "$f" in *.cpp) cc=em++ ;; *) cc=emcc ;; esac
        $cc $FLAGS -c "$f" -o "$o" || { echo "web-deps: failed: $f" >&2; exit 255; }'
    rm -f "$WORK/lib/lib$name.a"
    emar rcs "$WORK/lib/lib$name.a" "$WORK/obj/$name"/*.o
}

# zlib: its C files (its CMake file wants a Windows resource the Debian tarball drops).
Z=$(src zlib)
compile z "$CFLAGS_COMMON -DHAVE_UNISTD_H -I$Z" $(for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do echo "$Z/$f.c"; done)
cp "$Z/zlib.h" "$Z/zconf.h" "$WORK/include/"

# libpng with its prebuilt configuration.
P=$(src libpng1.6)
mkdir -p "$WORK/include/libpng"
cp "$P/scripts/pnglibconf.h.prebuilt" "$WORK/include/pnglibconf.h"
cp "$P/png.h" "$P/pngconf.h" "$WORK/include/"
compile png "$CFLAGS_COMMON -I$WORK/include -I$P -DPNG_ARM_NEON_OPT=0" $(for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil; do echo "$P/$f.c"; done)

# FreeType: TrueType fonts only (the game's fonts), Debian's options without zlib.
F=$(src freetype)
FCONF="$WORK/obj/ftconfig"
mkdir -p "$FCONF"
sed 's|^#define FT_CONFIG_OPTION_USE_ZLIB|/* no zlib */|' "$F/include/freetype/config/ftoption.h" > "$FCONF/movrak-ftoption.h"
cat > "$FCONF/movrak-ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, pshinter_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
MODULES
FTFLAGS="$CFLAGS_COMMON -DFT2_BUILD_LIBRARY -I$FCONF -I$F/include -DFT_CONFIG_OPTIONS_H=<movrak-ftoption.h> -DFT_CONFIG_MODULES_H=<movrak-ftmodule.h>"
compile freetype "$FTFLAGS" \
    $(for f in ftbase ftinit ftsystem ftdebug ftbitmap ftglyph ftstroke ftsynth ftbbox ftmm ftfstype ftgasp; do echo "$F/src/base/$f.c"; done) \
    "$F/src/autofit/autofit.c" "$F/src/truetype/truetype.c" "$F/src/sfnt/sfnt.c" "$F/src/psnames/psnames.c" \
    "$F/src/pshinter/pshinter.c" "$F/src/smooth/smooth.c" "$F/src/raster/raster.c"
mkdir -p "$WORK/include/freetype2"
cp -r "$F/include/freetype" "$F/include/ft2build.h" "$WORK/include/freetype2/"
cp "$FCONF/movrak-ftoption.h" "$FCONF/movrak-ftmodule.h" "$WORK/include/freetype2/"
FTUSE="-I$WORK/include/freetype2 -DFT_CONFIG_OPTIONS_H=<movrak-ftoption.h> -DFT_CONFIG_MODULES_H=<movrak-ftmodule.h>"

# SDL2 with its emscripten configuration, no threads (the game needs none).
S=$(src libsdl2)
SDLFILES=$(cd "$S/src" && ls *.c atomic/*.c audio/*.c audio/emscripten/*.c audio/disk/*.c audio/dummy/*.c \
    cpuinfo/*.c dynapi/*.c events/*.c file/*.c filesystem/emscripten/*.c haptic/*.c haptic/dummy/*.c \
    hidapi/*.c joystick/*.c joystick/emscripten/*.c libm/*.c loadso/dlopen/*.c locale/*.c locale/emscripten/*.c \
    misc/*.c misc/emscripten/*.c power/*.c power/emscripten/*.c render/*.c render/opengles2/*.c render/software/*.c \
    sensor/*.c sensor/dummy/*.c stdlib/*.c thread/*.c thread/generic/*.c timer/*.c timer/unix/*.c \
    video/*.c video/emscripten/*.c video/yuv2rgb/*.c 2>/dev/null | sed "s|^|$S/src/|")
mkdir -p "$WORK/include/SDL2"
cp "$S/include/"*.h "$WORK/include/SDL2/"
cp "$S/include/SDL_config_emscripten.h" "$WORK/include/SDL2/SDL_config.h"
compile SDL2 "$CFLAGS_COMMON -I$WORK/include/SDL2 -I$S/src -DUSING_GENERATED_CONFIG_H" $SDLFILES

# SDL2_ttf without HarfBuzz.
T=$(src libsdl2-ttf)
cp "$T/SDL_ttf.h" "$WORK/include/SDL2/"
compile SDL2_ttf "$CFLAGS_COMMON -I$WORK/include/SDL2 $FTUSE -DTTF_USE_HARFBUZZ=0" "$T/SDL_ttf.c"

# SDL2_mixer: waves, and Ogg Vorbis through its bundled stb_vorbis (the player's music).
M=$(src libsdl2-mixer)
cp "$M/include/SDL_mixer.h" "$WORK/include/SDL2/"
compile SDL2_mixer "$CFLAGS_COMMON -I$WORK/include/SDL2 -I$M/include -I$M/src -I$M/src/codecs -DMUSIC_WAV -DMUSIC_OGG -DOGG_USE_STB" \
    "$M/src/mixer.c" "$M/src/music.c" "$M/src/utils.c" "$M/src/effect_position.c" "$M/src/effect_stereoreverse.c" \
    "$M/src/effects_internal.c" "$M/src/codecs/load_aiff.c" "$M/src/codecs/load_voc.c" "$M/src/codecs/music_wav.c" \
    "$M/src/codecs/music_ogg_stb.c" "$M/src/codecs/mp3utils.c"

# Dear ImGui: the core, the FreeType builder, the stdlib helpers, the SDL2 and SDL_Renderer back ends.
I=$(src imgui)
mkdir -p "$WORK/include/imgui/backends"
cp "$I"/*.h "$I/misc/freetype/imgui_freetype.h" "$I/misc/cpp/imgui_stdlib.h" "$WORK/include/imgui/"
cp "$I/backends/imgui_impl_sdl.h" "$I/backends/imgui_impl_sdlrenderer.h" "$WORK/include/imgui/backends/"
cp "$I/backends/imgui_impl_sdl.h" "$I/backends/imgui_impl_sdlrenderer.h" "$WORK/include/imgui/"
compile imgui "$CFLAGS_COMMON -fexceptions -std=c++17 -I$I -I$I/backends -I$WORK/include/SDL2 $FTUSE -DIMGUI_ENABLE_FREETYPE" \
    "$I/imgui.cpp" "$I/imgui_draw.cpp" "$I/imgui_tables.cpp" "$I/imgui_widgets.cpp" \
    "$I/misc/freetype/imgui_freetype.cpp" "$I/misc/cpp/imgui_stdlib.cpp" \
    "$I/backends/imgui_impl_sdl.cpp" "$I/backends/imgui_impl_sdlrenderer.cpp"

# Licences ship with the game.
mkdir -p "$WORK/licences"
cp "$Z/debian/copyright" "$WORK/licences/zlib.txt"
cp "$P/LICENSE" "$WORK/licences/libpng.txt"
cp "$F/LICENSE.TXT" "$WORK/licences/freetype.txt"; cp "$F/docs/FTL.TXT" "$WORK/licences/freetype-FTL.txt"
cp "$S/LICENSE.txt" "$WORK/licences/SDL2.txt"
cp "$T/LICENSE.txt" "$WORK/licences/SDL2_ttf.txt"
cp "$M/LICENSE.txt" "$WORK/licences/SDL2_mixer.txt"
cp "$I/LICENSE.txt" "$WORK/licences/imgui.txt"

rm -rf "$WORK/obj"
echo "$KEY" > "$WORK/.done"
rm -rf "$OUT"
mv "$WORK" "$OUT"
say "done"
echo "$OUT"
