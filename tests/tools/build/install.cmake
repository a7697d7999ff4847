# Installs the build into PREFIX and checks the tree: the programs, the game's files, the
# launcher, the icon and the AppStream description; then runs the installed tools, which must
# find the game's files in PREFIX/share/movrak.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc})")
endif()

set(app org.movrak.Movrak)
foreach(f bin/movrak bin/movrak-msr bin/movrak-mis bin/movrak-sim
          share/movrak/img.dat share/movrak/mapimg.dat share/movrak/tair.mis share/movrak/1.mis share/movrak/example.msr
          share/applications/${app}.desktop share/metainfo/${app}.metainfo.xml
          share/icons/hicolor/256x256/apps/${app}.png)
    if(NOT EXISTS ${PREFIX}/${f})
        message(FATAL_ERROR "not installed: ${f}")
    endif()
endforeach()
if(EXISTS ${PREFIX}/bin/movrak-bench OR EXISTS ${PREFIX}/bin/img.dat)
    message(FATAL_ERROR "the benchmark or game files landed in bin/")
endif()

# The icon is a 256 x 256 PNG (width and height stand in its header).
file(READ ${PREFIX}/share/icons/hicolor/256x256/apps/${app}.png header LIMIT 24 HEX)
if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452(........)(........)$" OR
   NOT CMAKE_MATCH_1 STREQUAL "00000100" OR NOT CMAKE_MATCH_2 STREQUAL "00000100")
    message(FATAL_ERROR "the icon is no 256 x 256 PNG: ${header}")
endif()

file(READ ${PREFIX}/share/applications/${app}.desktop desktop)
foreach(line "Exec=movrak\n" "Icon=${app}\n" "Type=Application\n")
    string(FIND "${desktop}" "${line}" at)
    if(at LESS 0)
        message(FATAL_ERROR "the launcher lacks ${line}")
    endif()
endforeach()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${PREFIX}/share/metainfo/${app}.metainfo.xml
        OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the AppStream description is not valid:\n${said}")
    endif()
endif()

# The installed simulator starts a built-in mission, and the installed compiler finds the ground
# map of 1.mis in the installed data.
execute_process(COMMAND ${PREFIX}/bin/movrak-sim ${PREFIX}/share/movrak/tair.mis --frames 30
    OUTPUT_VARIABLE json RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT json MATCHES "\"outcome\": \"running\"" OR NOT json MATCHES "\"frames\": 30")
    message(FATAL_ERROR "the installed movrak-sim did not run the mission (${rc}):\n${json}")
endif()
execute_process(COMMAND ${PREFIX}/bin/movrak-msr ${PREFIX}/share/movrak/example.msr ${WORK}/example.mis
    OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/example.mis)
    message(FATAL_ERROR "the installed movrak-msr did not compile the example (${rc}):\n${said}")
endif()
file(REMOVE_RECURSE ${PREFIX})
