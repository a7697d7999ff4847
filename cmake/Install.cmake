# `cmake --install build --prefix P`: the game system-wide. P/bin/movrak and the tools for mission
# authors, the game's files in P/share/movrak/ (the programs find them there, see GameFolder), and
# what a desktop shows: the launcher, the 256 px icon and the AppStream description. An installed
# game writes its settings, scores and error log into the user's data folder.
include(GNUInstallDirs)
set(MOVRAK_APP_ID org.movrak.Movrak)
set(MOVRAK_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/movrak)

# Where the programs look for the game's files when none are beside them.
file(RELATIVE_PATH MOVRAK_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/movrak)
target_compile_definitions(movrak_platform PRIVATE MOVRAK_DATA_FROM_BIN="${MOVRAK_DATA_FROM_BIN}")

install(TARGETS movrak movrak-msr movrak-mis movrak-sim movrak-img RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(MOVRAK_GAME_FILES img.dat mapimg.dat tair.mis tgnd.mis 1.mis 2.mis 3.mis 4.mis 5.mis example.msr)
list(TRANSFORM MOVRAK_GAME_FILES PREPEND ${GAME_DIR}/)
install(FILES ${MOVRAK_GAME_FILES} DESTINATION ${MOVRAK_INSTALL_DATA})

configure_file(${CMAKE_SOURCE_DIR}/data/desktop/${MOVRAK_APP_ID}.metainfo.xml.in ${GEN_DIR}/${MOVRAK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/${MOVRAK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GEN_DIR}/${MOVRAK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${GEN_DIR}/movrak.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
    RENAME ${MOVRAK_APP_ID}.png)
