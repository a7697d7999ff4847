# The autopilot's run and movrak-sim's replay of its keys end alike:
# cmake -DAUTOPILOT=... -DSIM=... -DGAME_DIR=... -DWORK=... -DMISSION=... -DDIFFICULTY=... -DSEED=... -P replay.cmake
cmake_minimum_required(VERSION 3.25)
set(input "${WORK}/replay.input")
execute_process(COMMAND "${AUTOPILOT}" "${GAME_DIR}/${MISSION}.mis" --dir "${WORK}" --difficulty ${DIFFICULTY}
                        --seed ${SEED} --out "${input}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE pilot ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "movrak-autopilot failed (${rc}): ${err}")
endif()
execute_process(COMMAND "${SIM}" "${GAME_DIR}/${MISSION}.mis" --dir "${WORK}" --difficulty ${DIFFICULTY}
                        --seed ${SEED} --input "${input}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE sim ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "movrak-sim failed (${rc}): ${err}")
endif()
foreach(key outcome frames score player)
    string(JSON a ERROR_VARIABLE e1 GET "${pilot}" ${key})
    string(JSON b ERROR_VARIABLE e2 GET "${sim}" ${key})
    if(e1 OR e2)
        message(FATAL_ERROR "no '${key}' in the output: ${e1} ${e2}\n${pilot}\n${sim}")
    endif()
    if(NOT a STREQUAL b)
        message(FATAL_ERROR "${key}: the autopilot got '${a}', the replay '${b}'")
    endif()
endforeach()
string(JSON outcome GET "${sim}" outcome)
message(STATUS "${MISSION} d${DIFFICULTY}: ${outcome} in both")
