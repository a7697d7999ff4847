# The browser build (emscripten): the game only. The pictures, missions and waves come from a
# native build (MOVRAK_HOST_BUILD), whose tools made them; the libraries from scripts/web-deps.sh
# (MOVRAK_WEB_DEPS). scripts/web-build.sh runs this and puts the page together in dist/web/.
if(NOT MOVRAK_WEB_DEPS OR NOT EXISTS ${MOVRAK_WEB_DEPS}/lib/libSDL2.a)
    message(FATAL_ERROR "MOVRAK_WEB_DEPS must name the folder scripts/web-deps.sh printed")
endif()
if(NOT MOVRAK_HOST_BUILD OR NOT EXISTS ${MOVRAK_HOST_BUILD}/gen/Waves.cpp OR NOT EXISTS ${MOVRAK_HOST_BUILD}/gen/Cp932Table.cpp)
    message(FATAL_ERROR "MOVRAK_HOST_BUILD must name a native build folder (with gen/Waves.cpp and gen/Cp932Table.cpp)")
endif()

set(WEB_INC ${MOVRAK_WEB_DEPS}/include)
set(WEB_LIB ${MOVRAK_WEB_DEPS}/lib)
set(GAME_DIR ${CMAKE_BINARY_DIR}/game)
file(MAKE_DIRECTORY ${GAME_DIR})

# Libraries by full path: a -l flag for an SDL library makes emscripten fetch its own port.
function(web_library name file)
    add_library(${name} STATIC IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${WEB_LIB}/${file})
endfunction()
web_library(web_z libz.a)
web_library(web_png libpng.a)
web_library(web_freetype libfreetype.a)
web_library(web_sdl2 libSDL2.a)
web_library(web_sdl2_ttf libSDL2_ttf.a)
web_library(web_sdl2_mixer libSDL2_mixer.a)
web_library(web_imgui libimgui.a)
add_library(web_deps INTERFACE)
# SDL2's folder first: emscripten's own include path holds SDL 1.2 headers.
target_include_directories(web_deps INTERFACE ${WEB_INC}/SDL2 ${WEB_INC} ${WEB_INC}/imgui ${WEB_INC}/imgui/backends
    ${WEB_INC}/freetype2)
target_compile_definitions(web_deps INTERFACE "FT_CONFIG_OPTIONS_H=<movrak-ftoption.h>"
    "FT_CONFIG_MODULES_H=<movrak-ftmodule.h>" IMGUI_ENABLE_FREETYPE)
target_link_libraries(web_deps INTERFACE web_imgui web_sdl2_mixer web_sdl2_ttf web_freetype web_sdl2 web_png web_z)

# Exceptions everywhere (every throw aborts otherwise); the SSE2 spans through wasm SIMD.
add_compile_options(-fexceptions -msimd128 -msse2)
add_link_options(-fexceptions)

file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp)
# The CP932 tables as the native build generated them.
add_library(movrak_platform STATIC ${PLATFORM_SOURCES} ${MOVRAK_HOST_BUILD}/gen/Cp932Table.cpp)
target_include_directories(movrak_platform PUBLIC src src/platform)
target_link_libraries(movrak_platform PUBLIC web_deps)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
    src/IniUnit/*.cpp src/DDUtls/*.cpp src/Replay/*.cpp src/ObjListData/*.cpp src/Level/*.cpp src/SpriteClasses/*.cpp src/Main/*.cpp)
add_library(movrak_game STATIC ${GAME_SOURCES})
target_include_directories(movrak_game PUBLIC src)
target_link_libraries(movrak_game PUBLIC movrak_platform)
target_compile_definitions(movrak_game PRIVATE MOVRAK_VERSION="${PROJECT_VERSION}")

add_library(movrak_waves STATIC ${MOVRAK_HOST_BUILD}/gen/Waves.cpp)
target_include_directories(movrak_waves PUBLIC src src/platform)

file(GLOB SDL_SOURCES CONFIGURE_DEPENDS src/platform/sdl/*.cpp)
add_library(movrak_sdl STATIC ${SDL_SOURCES})
target_link_libraries(movrak_sdl PUBLIC movrak_platform movrak_waves web_deps)

file(GLOB APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
add_executable(movrak ${APP_SOURCES})
set_target_properties(movrak PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${GAME_DIR})
target_link_libraries(movrak PRIVATE movrak_game movrak_sdl movrak_waves)
set(WEB_FUNCS ${CMAKE_BINARY_DIR}/library-functions.json)
file(WRITE ${WEB_FUNCS} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(movrak PRIVATE
    # The game's blocking loops (frames, modal boxes, the file picker) yield to the browser.
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,callMain,addRunDependency,removeRunDependency]
    # SDL's sound calls these, which this emscripten leaves out (a file: the names hold '$').
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${WEB_FUNCS}
    -sMINIFY_HTML=0)
