# Makes one game folder per mission run: cmake -DGAME_DIR=... -DWORK=... -DRUNS="a;b;..." -P folders.cmake
# Each holds links to the pictures and the missions of the build's game folder, so that every run
# writes its own score log and settings and parallel runs do not share a file.
cmake_minimum_required(VERSION 3.25)
foreach(f img.dat mapimg.dat tair.mis tgnd.mis 1.mis 2.mis 3.mis 4.mis 5.mis)
    if(NOT EXISTS "${GAME_DIR}/${f}")
        message(FATAL_ERROR "${GAME_DIR}/${f} is missing (build the game folder first)")
    endif()
endforeach()
foreach(run ${RUNS})
    set(dir "${WORK}/${run}")
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}")
    foreach(f img.dat mapimg.dat tair.mis tgnd.mis 1.mis 2.mis 3.mis 4.mis 5.mis)
        file(CREATE_LINK "${GAME_DIR}/${f}" "${dir}/${f}" COPY_ON_ERROR SYMBOLIC)
    endforeach()
endforeach()
