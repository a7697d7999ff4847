# The English catalogue: every text the game shows has a translation, none is left over, the
# template is up to date, and msgfmt --check accepts the file.
find_package(Python3 COMPONENTS Interpreter)
find_program(MSGFMT msgfmt)
if(Python3_Interpreter_FOUND AND MSGFMT)
    add_test(NAME translations.complete
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/po-texts.py check ${CMAKE_SOURCE_DIR})
    add_test(NAME translations.damaged_reported
        COMMAND ${CMAKE_COMMAND} -DPYTHON=${Python3_EXECUTABLE} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                -DWORK=${CMAKE_CURRENT_BINARY_DIR}/translations_work -P ${CMAKE_CURRENT_LIST_DIR}/translations/damaged.cmake)
else()
    message(WARNING "python3 or msgfmt missing (scripts/install-deps.sh installs them): the translation check is left out")
endif()
