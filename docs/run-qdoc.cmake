# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT

# Runs qdoc, the documentation coverage check and the link check, counts their warnings,
# and packs the pages into a help file.
# Called by the docs target with QDOC, QHELPGENERATOR, QDOCCONF, QT_INSTALL_DOCS, VERSION,
# QT_VERSION, INCLUDE_DIRS, HTML_DIR, QCH, WARNINGS_LOG, ALLOW_WARNINGS, PYTHON, CHECK_COVERAGE,
# CHECK_LINKS, SOURCE_DIR, IMAGES_DIR and DOC_DEFINES.

file(REMOVE_RECURSE ${HTML_DIR})
set(include_flags)
foreach(dir IN LISTS INCLUDE_DIRS)
    list(APPEND include_flags -I ${dir})
endforeach()
string(REPLACE "." "" version_tag ${VERSION})

# Qt's shared qdoc settings expect the Qt version in the environment.
string(REGEX MATCH "^[0-9]+\\.[0-9]+" qt_ver ${QT_VERSION})
string(REPLACE "." "" qt_version_tag ${QT_VERSION})
set(ENV{QT_VER} ${qt_ver})
set(ENV{QT_VERSION} ${QT_VERSION})
set(ENV{QT_VERSION_TAG} ${qt_version_tag})
set(ENV{QT_INSTALL_DOCS} ${QT_INSTALL_DOCS})
set(ENV{MIRELO_VERSION} ${VERSION})
set(ENV{MIRELO_VERSION_TAG} ${version_tag})
file(MAKE_DIRECTORY ${IMAGES_DIR})
set(ENV{MIRELO_IMAGES_DIR} ${IMAGES_DIR})
set(ENV{MIRELO_DOCS_DEFINES} "${DOC_DEFINES}")
execute_process(
    COMMAND ${QDOC} ${QDOCCONF} --outputdir ${HTML_DIR} ${include_flags}
    RESULT_VARIABLE qdoc_result
    OUTPUT_VARIABLE qdoc_output
    ERROR_VARIABLE qdoc_output)
# qdoc 6.8 writes the pages one folder lower, into html/ of the output directory.
if(EXISTS ${HTML_DIR}/html/mirelo.index)
    file(GLOB pages ${HTML_DIR}/html/*)
    file(COPY ${pages} DESTINATION ${HTML_DIR})
    file(REMOVE_RECURSE ${HTML_DIR}/html)
endif()
if(NOT EXISTS ${HTML_DIR}/mirelo.index)
    message(FATAL_ERROR "qdoc failed (${qdoc_result}):\n${qdoc_output}")
endif()

# qdoc leaves undocumented elements out of its index without a word; the coverage check
# reports each public one in qdoc's own format, so that it counts as a warning too.
execute_process(
    COMMAND ${PYTHON} ${CHECK_COVERAGE} ${SOURCE_DIR} ${HTML_DIR}/mirelo.index
    RESULT_VARIABLE coverage_result
    OUTPUT_VARIABLE coverage_output
    ERROR_VARIABLE coverage_errors)
if(NOT coverage_result EQUAL 0)
    message(FATAL_ERROR "the documentation coverage check failed:\n${coverage_errors}")
endif()
string(APPEND qdoc_output "${coverage_output}")

# A link that leads nowhere counts as a warning too.
execute_process(
    COMMAND ${PYTHON} ${CHECK_LINKS} ${HTML_DIR}
    RESULT_VARIABLE links_result
    OUTPUT_VARIABLE links_output
    ERROR_VARIABLE links_errors)
if(NOT links_result EQUAL 0)
    message(FATAL_ERROR "the link check failed:\n${links_errors}")
endif()
string(APPEND qdoc_output "${links_output}")
file(WRITE ${WARNINGS_LOG} "${qdoc_output}")

# Every line qdoc prints counts ("file:line: warning: ...", "(qdoc) ...", and notes such as
# qdoc 6.8's on deprecated commands), but for its own progress lines ("qt.qdoc: ...") and
# the indented lines that continue a message. (A semicolon would split a line of the list.)
string(REPLACE ";" "," qdoc_text "${qdoc_output}")
string(REGEX MATCHALL "(^|\n)[^ \t\n][^\n]*" lines "${qdoc_text}")
set(warnings)
foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(NOT line MATCHES "^qt\\.qdoc: ")
        list(APPEND warnings "${line}")
    endif()
endforeach()
list(LENGTH warnings warning_count)
foreach(warning IN LISTS warnings)
    message("${warning}")
endforeach()
message(STATUS "qdoc: ${warning_count} documentation warnings")
file(WRITE ${WARNINGS_LOG}.count "${warning_count}\n")
if(NOT qdoc_result EQUAL 0 AND warning_count EQUAL 0)
    message(FATAL_ERROR "qdoc failed (${qdoc_result}):\n${qdoc_output}")
endif()
if(warning_count GREATER 0 AND NOT ALLOW_WARNINGS)
    message(FATAL_ERROR "${warning_count} documentation warnings (see ${WARNINGS_LOG})")
endif()

execute_process(
    COMMAND ${QHELPGENERATOR} ${HTML_DIR}/mirelo.qhp -o ${QCH}
    RESULT_VARIABLE help_result
    OUTPUT_VARIABLE help_output
    ERROR_VARIABLE help_output)
string(REGEX MATCHALL "[^\n]*[Ww]arning[^\n]*" help_warnings "${help_output}")
if(NOT help_result EQUAL 0 OR help_warnings)
    message(FATAL_ERROR "qhelpgenerator failed (${help_result}):\n${help_output}")
endif()
