# The English catalogue: every text the game shows has a translation, none is left over, the
# template is up to date, and msgfmt --check accepts the file.
find_package(Python3 COMPONENTS Interpreter)
find_program(MSGFMT msgfmt)
if(Python3_Interpreter_FOUND AND MSGFMT)
    add_test(NAME translations.complete
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/po-texts.py check ${CMAKE_SOURCE_DIR})
else()
    message(WARNING "python3 or msgfmt missing (scripts/install-deps.sh installs them): the translation check is left out")
endif()
