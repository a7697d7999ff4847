# The mission builder stops on a bad source with "file:line: reason".
set(BAD_MISSIONS ${CMAKE_CURRENT_SOURCE_DIR}/data/bad_missions)
foreach(case
        "unknown_key|unknown_key.msr:3: unknown key TAMA_KAZUU in \\[GENERAL\\]"
        "unit_over_255|unit_over_255.msr:7: unit number 256 is over 255"
        "out_of_range|out_of_range.msr:8: SUBGOAL1_X = 12000 is out of range"
        "missing_picture|missing_picture.msr:4: picture 'no_such_picture' is not in mapimg.dat"
        "unit_gap|unit_gap.msr:7: UNIT2 follows a gap")
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 name)
    list(GET parts 1 expected)
    add_test(NAME MissionBuilder.Rejects.${name}
        COMMAND movrak-missions --tilemap ${GEN_DIR}/tilemap.bin --mapimg ${GAME_DIR}/mapimg.dat
                --out ${CMAKE_BINARY_DIR}/tests ${BAD_MISSIONS}/${name}.msr)
    set_tests_properties(MissionBuilder.Rejects.${name} PROPERTIES WILL_FAIL FALSE
        PASS_REGULAR_EXPRESSION "${expected}")
endforeach()

# Units after UNIT50 are compiled by the game's own unit rule: the wingman count goes on from the
# sections before, and numbers read as the game reads them.
add_test(NAME MissionBuilder.UnitsAfter50KeepTheWingmanCap
    COMMAND ${CMAKE_COMMAND} -DBUILDER=$<TARGET_FILE:movrak-missions> -DMIS=$<TARGET_FILE:movrak-mis>
            -DTILEMAP=${GEN_DIR}/tilemap.bin -DMAPIMG=${GAME_DIR}/mapimg.dat
            -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/data/builder/wingmen_past_51.msr
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/builder_work/wingmen
            "-DEXPECT=4:kind=7,is_enemy=0;51:kind=7,is_enemy=0,x=256,y=32;52:kind=4,is_enemy=1"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/builder/check_units.cmake)
