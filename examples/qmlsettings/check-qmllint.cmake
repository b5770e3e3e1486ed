# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT

# Run with -DQMLLINT, -DIMPORT_DIR and -DFILE. Fails on every qmllint warning about the
# page or the org.nordra.mirelo types. Tolerated: what Qt 6.4's qmllint reports for any
# page of Qt Quick Controls (the Qt namespace's enumerations, properties typed with them)
# and for types its own modules do not describe (QAbstractItemModel).
execute_process(COMMAND ${QMLLINT} -I ${IMPORT_DIR} ${FILE}
    OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX MATCHALL "Warning: [^\n]*" warnings "${output}")
set(faults)
string(JOIN "|" known "not found on type \"Qt\"" "No type found for property \"(orientation|alignment)\""
    "Type \"QAbstractItemModel\"" "Warnings occurred while importing (base modules|module \"QtQuick)")
foreach(warning IN LISTS warnings)
    if(warning MATCHES "${known}")
        continue()
    endif()
    list(APPEND faults "${warning}")
endforeach()
if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "qmllint:\n${faults}\n\n${output}")
endif()
message(STATUS "qmllint found nothing about the page or the module")
