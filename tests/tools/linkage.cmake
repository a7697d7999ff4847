# What the programs load: the mission tools need no window, sound or font service, and the
# simulator no SDL at all (steps in tools/build/linkage.cmake). Only where ldd reads the programs.
find_program(MOVRAK_LDD ldd)
if(MOVRAK_LDD AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME build.linkage
        COMMAND ${CMAKE_COMMAND}
            -DLDD=${MOVRAK_LDD}
            -DMSR=$<TARGET_FILE:movrak-msr>
            -DMIS=$<TARGET_FILE:movrak-mis>
            -DSIM=$<TARGET_FILE:movrak-sim>
            -DGAME=$<TARGET_FILE:movrak>
            -P ${CMAKE_CURRENT_LIST_DIR}/build/linkage.cmake)
endif()
