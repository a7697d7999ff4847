# The libraries of the Windows build: static builds from scripts/build-windows-deps.sh, found
# through the toolchain's MOVRAK_DEPS_PREFIX, under the names the native build uses.
if(NOT MOVRAK_DEPS_PREFIX)
    message(FATAL_ERROR "MOVRAK_DEPS_PREFIX: the folder scripts/build-windows-deps.sh prints")
endif()

find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
# FreeType was built with zlib for its compressed fonts.
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
if(NOT TARGET SDL2_mixer::SDL2_mixer)
    add_library(SDL2_mixer::SDL2_mixer ALIAS SDL2_mixer::SDL2_mixer-static)
endif()

# Dear ImGui with its FreeType builder and the SDL2 and SDL_Renderer back ends in one library,
# under the name pkg-config gives it natively.
add_library(PkgConfig::IMGUI STATIC IMPORTED)
set_target_properties(PkgConfig::IMGUI PROPERTIES
    IMPORTED_LOCATION ${MOVRAK_DEPS_PREFIX}/lib/libimgui.a
    INTERFACE_INCLUDE_DIRECTORIES ${MOVRAK_DEPS_PREFIX}/include/imgui
    INTERFACE_LINK_LIBRARIES "Freetype::Freetype;SDL2::SDL2")
set(IMGUI_BACKENDS_DIR ${MOVRAK_DEPS_PREFIX}/include/imgui)
set(IMGUI_SDLRENDERER_SOURCE "")

# windres reads the resource scripts as UTF-8 (the game's name is in them).
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")

# A Windows program of ours: the icon, the manifest (UTF-8 code page) and the version resource.
function(movrak_windows_program target description)
    set(MOVRAK_ICON ${GEN_DIR}/movrak.ico)
    set(MOVRAK_MANIFEST ${CMAKE_SOURCE_DIR}/src/platform/win32/movrak.manifest)
    set(MOVRAK_DESCRIPTION "${description}")
    set(MOVRAK_PRODUCT "雲翼記 「モヴラク作戦」")
    set(MOVRAK_EXE ${target}.exe)
    configure_file(${CMAKE_SOURCE_DIR}/src/platform/win32/movrak.rc.in ${GEN_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${GEN_DIR}/${target}.rc)
    # The icon comes with the generated assets.
    set_source_files_properties(${GEN_DIR}/${target}.rc PROPERTIES
        OBJECT_DEPENDS "${GEN_DIR}/movrak.ico;${MOVRAK_MANIFEST}")
    add_dependencies(${target} movrak_assets_generated)
endfunction()
