# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT

# Checks the exports of the core library of this build, then configures the project the
# other way round (a default build from a developer build, and the reverse) in WORK_DIR,
# builds the core library alone there and checks that one too. Run with -DLIBRARY,
# -DDEVELOPER, -DPROJECT_SOURCE, -DCORE_SOURCE, -DWORK_DIR, -DGENERATOR, -DBUILD_TYPE and
# -DEXPECTED (the public API's symbols).
function(check library developer)
    execute_process(COMMAND ${CMAKE_COMMAND} -DLIBRARY=${library} -DAUTOTEST_EXPORTS=${developer}
            -DSOURCE_DIR=${CORE_SOURCE} -DEXPECTED=${EXPECTED} -P ${CMAKE_CURRENT_LIST_DIR}/check-exports.cmake
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the exports of ${library} (developer build: ${developer}) are wrong")
    endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

check(${LIBRARY} ${DEVELOPER})

if(DEVELOPER)
    set(other OFF)
else()
    set(other ON)
endif()
# Every other option keeps its default, as a user's build does.
run(${CMAKE_COMMAND} -S ${PROJECT_SOURCE} -B ${WORK_DIR} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DMIRELO_DEVELOPER_BUILD=${other})
run(${CMAKE_COMMAND} --build ${WORK_DIR} --target MireloCore)
# The build tree lays the libraries out as installed.
check(${WORK_DIR}/lib/libMireloCore.so ${other})
