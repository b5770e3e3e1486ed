# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT

# Run with -DQMLLINT, -DIMPORT_DIR and -DFILE. Fails on every qmllint warning about the
# page or the org.nordra.mirelo types, but for one: the audit-log controller's model is a
# QAbstractItemModel, which only QtQml.Models describes, and naming that module in the
# qmldir would make the engine load it into every application that imports ours.
# Tolerated from Qt 6.4's qmllint alone, since later ones no longer report them and there
# they would hide real findings: what it reports for any page of Qt Quick Controls (the
# Qt namespace's enumerations, properties typed with them).
execute_process(COMMAND ${QMLLINT} --version OUTPUT_VARIABLE version_output)
string(REGEX MATCH "[0-9]+\\.[0-9]+(\\.[0-9]+)?" version "${version_output}")
if(NOT version)
    message(FATAL_ERROR "${QMLLINT} --version names no version: ${version_output}")
endif()
set(tolerated "Type \"QAbstractItemModel\" of property \"logEntryModel\" not found")
if(version VERSION_LESS 6.5)
    string(APPEND tolerated "|not found on type \"Qt\"|No type found for property \"(orientation|alignment)\"")
endif()
execute_process(COMMAND ${QMLLINT} -I ${IMPORT_DIR} ${FILE}
    OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX MATCHALL "Warning: [^\n]*" warnings "${output}")
set(faults)
foreach(warning IN LISTS warnings)
    if(warning MATCHES "${tolerated}")
        continue()
    endif()
    list(APPEND faults "${warning}")
endforeach()
if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "qmllint:\n${faults}\n\n${output}")
endif()
message(STATUS "qmllint ${version} found nothing about the page or the module")
