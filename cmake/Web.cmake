# The browser build (emscripten), included by CMakeLists.txt in place of the system's packages:
# the libraries scripts/web-deps.sh built (MOVRAK_WEB_DEPS) under the names the native build
# uses, and the pictures, missions and waves a native build made (MOVRAK_HOST_BUILD).
# scripts/web-build.sh configures this and puts the page together in dist/web/.
if(NOT MOVRAK_WEB_DEPS OR NOT EXISTS ${MOVRAK_WEB_DEPS}/lib/libSDL2.a)
    message(FATAL_ERROR "MOVRAK_WEB_DEPS must name the folder scripts/web-deps.sh printed")
endif()
if(NOT MOVRAK_HOST_BUILD OR NOT EXISTS ${MOVRAK_HOST_BUILD}/gen/Waves.cpp)
    message(FATAL_ERROR "MOVRAK_HOST_BUILD must name a native build folder (with gen/Waves.cpp)")
endif()

set(WEB_INC ${MOVRAK_WEB_DEPS}/include)
set(WEB_LIB ${MOVRAK_WEB_DEPS}/lib)

# Libraries by full path: a -l flag for an SDL library makes emscripten fetch its own port.
function(web_library name file)
    add_library(${name} STATIC IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${WEB_LIB}/${file})
endfunction()
web_library(ZLIB::ZLIB libz.a)
web_library(PNG::PNG libpng.a)
web_library(Freetype::Freetype libfreetype.a)
web_library(SDL2::SDL2 libSDL2.a)
web_library(SDL2_mixer::SDL2_mixer libSDL2_mixer.a)
web_library(PkgConfig::IMGUI libimgui.a)
set_target_properties(ZLIB::ZLIB PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${WEB_INC})
set_target_properties(PNG::PNG PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${WEB_INC} INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
set_target_properties(Freetype::Freetype PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${WEB_INC}/freetype2
    INTERFACE_COMPILE_DEFINITIONS "FT_CONFIG_OPTIONS_H=<movrak-ftoption.h>;FT_CONFIG_MODULES_H=<movrak-ftmodule.h>")
# SDL2's folder first: emscripten's own include path holds SDL 1.2 headers.
set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${WEB_INC}/SDL2)
set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES INTERFACE_LINK_LIBRARIES SDL2::SDL2)
# ImGui with its FreeType builder and both back ends (SDL2, SDL_Renderer) in one library.
set_target_properties(PkgConfig::IMGUI PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${WEB_INC}/imgui
    INTERFACE_COMPILE_DEFINITIONS IMGUI_ENABLE_FREETYPE INTERFACE_LINK_LIBRARIES "Freetype::Freetype;SDL2::SDL2")
set(IMGUI_BACKENDS_DIR ${WEB_INC}/imgui/backends)
set(IMGUI_SDLRENDERER_SOURCE "")

# Exceptions everywhere (every throw aborts otherwise); the SSE2 spans through wasm SIMD.
add_compile_options(-fexceptions -msimd128 -msse2)
add_link_options(-fexceptions)

# The game as a page's program: movrak.js and movrak.wasm.
function(movrak_web_program target)
    # The page has no installed data folder.
    target_compile_definitions(movrak_platform PRIVATE MOVRAK_DATA_FROM_BIN="../share/movrak")
    set_target_properties(${target} PROPERTIES SUFFIX ".js")
    set(funcs ${CMAKE_BINARY_DIR}/library-functions.json)
    file(WRITE ${funcs} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
    target_link_options(${target} PRIVATE
        # The game's blocking loops (frames, modal boxes, the file picker) yield to the browser.
        -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072
        -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
        -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
        -sEXPORTED_RUNTIME_METHODS=[FS,callMain,addRunDependency,removeRunDependency]
        # SDL's sound calls these, which this emscripten leaves out (a file: the names hold '$').
        -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${funcs})
endfunction()
