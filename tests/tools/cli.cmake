# The command-line tools, run as a mission author runs them (the steps are in tools/cli/check.cmake).
set(MOVRAK_CLI_CHECK ${CMAKE_CURRENT_LIST_DIR}/cli/check.cmake)
foreach(case msr_and_mis tools_english msr_out_argument msr_what_is_no_script msr_utf8 msr_missing_ground mis_bad_file sim_won sim_aborted sim_repeatable sim_load_failed sim_input_numbers sim_bad_numbers)
    add_test(NAME cli.${case}
        COMMAND ${CMAKE_COMMAND}
            -DCASE=${case}
            -DMSR=$<TARGET_FILE:movrak-msr>
            -DMIS=$<TARGET_FILE:movrak-mis>
            -DSIM=$<TARGET_FILE:movrak-sim>
            -DAUTOPILOT=$<TARGET_FILE:movrak-autopilot>
            -DGAME_DIR=${GAME_DIR}
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/cli_work/${case}
            -P ${MOVRAK_CLI_CHECK})
endforeach()
