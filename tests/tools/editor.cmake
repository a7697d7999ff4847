# The editor's window under SDL's dummy video driver: it opens a built-in source, moves a unit,
# drags a briefing label on the preview, undoes both and saves; the saved script is the source
# byte for byte.
if(TARGET movrak-edit)
    add_test(NAME editor.smoke_open_move_undo_save
        COMMAND ${CMAKE_COMMAND} -DEDIT=$<TARGET_FILE:movrak-edit> -DGAME_DIR=${GAME_DIR}
                -DSOURCE=${CMAKE_SOURCE_DIR}/data/missions/1.msr -DWORK=${CMAKE_CURRENT_BINARY_DIR}/editor_smoke
                -P ${CMAKE_CURRENT_LIST_DIR}/editor/smoke.cmake)
    set_tests_properties(editor.smoke_open_move_undo_save PROPERTIES TIMEOUT 60
        ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endif()
