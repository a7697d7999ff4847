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

# The editor's own interface under --lang en has no Japanese left but the mission's own texts,
# and under --lang ja it is as it was.
find_package(Python3 COMPONENTS Interpreter)
if(TARGET movrak-edit AND Python3_Interpreter_FOUND)
    add_test(NAME editor.english_interface
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/editor/english.py $<TARGET_FILE:movrak-edit> ${GAME_DIR}
                ${CMAKE_CURRENT_LIST_DIR}/editor/english.msr ${CMAKE_CURRENT_BINARY_DIR}/editor_english ${CMAKE_SOURCE_DIR})
    set_tests_properties(editor.english_interface PROPERTIES TIMEOUT 120)
endif()
