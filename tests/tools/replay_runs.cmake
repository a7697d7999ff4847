# Every recorded winning run, written as a replay file by movrak-sim --record, replays with
# movrak-sim --replay to the same JSON.
foreach(m tair tgnd 1 2 3 4 5)
    foreach(d 0 1 2)
        add_test(NAME replays.${m}_d${d}.same
            COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:movrak-sim> -DGAME_DIR=${GAME_DIR}
                    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/replay_runs/${m}_d${d} -DMISSION=${m} -DDIFFICULTY=${d}
                    -DSEED=1 -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/missions/${m}_d${d}.input
                    -P ${CMAKE_CURRENT_SOURCE_DIR}/missions/replay_file.cmake)
        set_tests_properties(replays.${m}_d${d}.same PROPERTIES TIMEOUT 120)
    endforeach()
endforeach()
