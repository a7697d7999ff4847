# A recorded run replayed by movrak-sim ends as its expected JSON says (outcome, frames, score and
# the player's state), and that end is a win:
# cmake -DSIM=... -DMISSION_FILE=... -DDIR=... -DDIFFICULTY=... -DSEED=... -DINPUT=... -DEXPECTED=... -P expect.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${SIM}" "${MISSION_FILE}" --dir "${DIR}" --difficulty ${DIFFICULTY} --seed ${SEED}
                        --frames 15000 --input "${INPUT}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE got ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "movrak-sim failed (${rc}): ${err}")
endif()
file(READ "${EXPECTED}" want)
foreach(key outcome frames score player)
    string(JSON a ERROR_VARIABLE e1 GET "${want}" ${key})
    string(JSON b ERROR_VARIABLE e2 GET "${got}" ${key})
    if(e1 OR e2)
        message(FATAL_ERROR "no '${key}': ${e1} ${e2}\n${got}")
    endif()
    if(NOT a STREQUAL b)
        message(FATAL_ERROR "${key}: expected '${a}', the run gave '${b}' (re-record with tests/missions/record.sh when a rule changed on purpose)")
    endif()
endforeach()
string(JSON outcome GET "${got}" outcome)
if(NOT outcome STREQUAL "won")
    message(FATAL_ERROR "the recorded run ends '${outcome}', not won")
endif()
