# `cmake --install` into a temporary prefix gives a game that runs from there (steps in
# tools/build/install.cmake).
add_test(NAME build.install
    COMMAND ${CMAKE_COMMAND}
        -DBUILD=${CMAKE_BINARY_DIR}
        -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install_work/prefix
        -DWORK=${CMAKE_CURRENT_BINARY_DIR}/install_work
        -P ${CMAKE_CURRENT_LIST_DIR}/build/install.cmake)
# Other checks read the build while it is copied.
set_tests_properties(build.install PROPERTIES RESOURCE_LOCK movrak_install)
