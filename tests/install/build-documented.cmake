# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT

# Builds one piece of the documented code (documented-code.py wrote it into SOURCE) in
# BUILD against the installation in PREFIX. Run with -DSOURCE, -DBUILD, -DPREFIX,
# -DGENERATOR, -DSANITIZE and -DSANITIZE_THREAD.
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/consumerflags.cmake)
file(REMOVE_RECURSE ${BUILD})
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_BUILD_TYPE=Release
    ${consumer_flags})
run(${CMAKE_COMMAND} --build ${BUILD})
file(STRINGS ${SOURCE}/CMakeLists.txt origin LIMIT_COUNT 1)
message(STATUS "${origin} It builds against the installed package as shown.")
