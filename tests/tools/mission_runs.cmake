# The seven built-in missions played through with the recorded keys of tests/missions (recorded by
# the autopilot, tools/autopilot; see tests/missions/README.md): each recorded run must end as its
# stored JSON says, won, and doing nothing for six minutes must not win any mission.
set(MISSION_INPUTS ${CMAKE_CURRENT_SOURCE_DIR}/missions)
set(MISSION_RUNS_WORK ${CMAKE_CURRENT_BINARY_DIR}/mission_runs)
set(MISSION_RUN_SEED 1)
set(MISSION_RUN_NAMES)
foreach(m tair tgnd 1 2 3 4 5)
    foreach(d 0 1 2)
        list(APPEND MISSION_RUN_NAMES ${m}_d${d})
    endforeach()
    list(APPEND MISSION_RUN_NAMES ${m}_idle)
endforeach()
list(APPEND MISSION_RUN_NAMES replay)

add_test(NAME missions.folders
    COMMAND ${CMAKE_COMMAND} -DGAME_DIR=${GAME_DIR} -DWORK=${MISSION_RUNS_WORK} "-DRUNS=${MISSION_RUN_NAMES}"
            -P ${MISSION_INPUTS}/folders.cmake)
set_tests_properties(missions.folders PROPERTIES FIXTURES_SETUP MissionRuns)

foreach(m tair tgnd 1 2 3 4 5)
    foreach(d 0 1 2)
        add_test(NAME missions.${m}_d${d}.won
            COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:movrak-sim> -DMISSION_FILE=${GAME_DIR}/${m}.mis
                    -DDIR=${MISSION_RUNS_WORK}/${m}_d${d} -DDIFFICULTY=${d} -DSEED=${MISSION_RUN_SEED}
                    -DINPUT=${MISSION_INPUTS}/${m}_d${d}.input -DEXPECTED=${MISSION_INPUTS}/${m}_d${d}.json
                    -P ${MISSION_INPUTS}/expect.cmake)
        set_tests_properties(missions.${m}_d${d}.won PROPERTIES FIXTURES_REQUIRED MissionRuns TIMEOUT 120)
        add_test(NAME missions.${m}_d${d}.english
            COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:movrak-sim> -DGAME_DIR=${GAME_DIR} -DMISSION=${m}
                    -DDIR=${MISSION_RUNS_WORK}/${m}_d${d}_en -DDIFFICULTY=${d} -DSEED=${MISSION_RUN_SEED}
                    -DINPUT=${MISSION_INPUTS}/${m}_d${d}.input -DEXPECTED=${MISSION_INPUTS}/${m}_d${d}.json
                    -P ${MISSION_INPUTS}/english.cmake)
        set_tests_properties(missions.${m}_d${d}.english PROPERTIES FIXTURES_REQUIRED MissionRuns TIMEOUT 120)
    endforeach()
    # No key at all for six minutes of play (22500 frames of 16 ms).
    add_test(NAME missions.${m}_idle.not_won
        COMMAND $<TARGET_FILE:movrak-sim> ${GAME_DIR}/${m}.mis --dir ${MISSION_RUNS_WORK}/${m}_idle
                --difficulty 1 --seed ${MISSION_RUN_SEED} --frames 22500)
    set_tests_properties(missions.${m}_idle.not_won PROPERTIES
        FIXTURES_REQUIRED MissionRuns TIMEOUT 120
        PASS_REGULAR_EXPRESSION "\"outcome\": *\"(failed|running)\""
        FAIL_REGULAR_EXPRESSION "\"outcome\": *\"won\"")
endforeach()
# The pause mark and the failure's end text in English.
add_test(NAME missions.pause_and_abort.english
    COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:movrak-sim> -DGAME_DIR=${GAME_DIR} -DDIR=${MISSION_RUNS_WORK}/pause_en
            -P ${MISSION_INPUTS}/english_pause.cmake)
set_tests_properties(missions.pause_and_abort.english PROPERTIES TIMEOUT 120)

# The autopilot runs the program exactly as movrak-sim does: its keys replay to the same end.
if(TARGET movrak-autopilot)
    add_test(NAME missions.autopilot_replays
        COMMAND ${CMAKE_COMMAND} -DAUTOPILOT=$<TARGET_FILE:movrak-autopilot> -DSIM=$<TARGET_FILE:movrak-sim>
                -DGAME_DIR=${GAME_DIR} -DWORK=${MISSION_RUNS_WORK}/replay -DMISSION=tgnd -DDIFFICULTY=2
                -DSEED=5 -P ${MISSION_INPUTS}/replay.cmake)
    set_tests_properties(missions.autopilot_replays PROPERTIES FIXTURES_REQUIRED MissionRuns TIMEOUT 120)
endif()
