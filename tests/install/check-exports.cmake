# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT

cmake_policy(SET CMP0057 NEW)
# Run with -DLIBRARY=<path to the shared library>. Every exported symbol of our namespace
# must belong to one of the public classes. Another library than the core one names its
# public classes, and those that must be exported, with -DPUBLIC_CLASSES=A,B and
# -DREQUIRED_CLASSES=A,B. A developer build (-DAUTOTEST_EXPORTS=ON
# -DSOURCE_DIR=<core sources>) also exports the internal classes and functions declared
# MIRELOCORE_AUTOTEST_EXPORT, which expands to nothing in any other build; those,
# and only those, are allowed besides. With -DEXPECTED=<file>, the list of our namespace's
# symbols of a default build: a default build exports exactly these, a developer build
# (-DAUTOTEST_EXPORTS=ON) all of them among its own.
#
# What is judged is the API, by name, not what one compiler emits for it: GCC exports
# both variants of an abstract class's constructor and Clang one (each shows under the
# same name), and the instances of other libraries' templates on our types are left out,
# since whether a compiler emits them out of line and exported is its own affair (Clang
# at -O0 exports std::move<Vantora::SurveyInfo&>, and a deque iterator's comparison on
# an internal type).
set(public_classes
    Provider AbstractDataSource StartCountSource UsageTimeSource SurveyInfo
    ApplicationVersionSource CompilerInfoSource CpuInfoSource LocaleInfoSource PlatformInfoSource
    QPAInfoSource QtVersionSource ScreenInfoSource OpenGLInfoSource
    PropertyRatioSource SelectionRatioSource
    FeedbackConfigUiController AuditLogUiController)
set(required_classes Provider AbstractDataSource SurveyInfo)
if(PUBLIC_CLASSES)
    string(REPLACE "," ";" public_classes "${PUBLIC_CLASSES}")
    string(REPLACE "," ";" required_classes "${REQUIRED_CLASSES}")
endif()

# The names declared with the autotest export: classes, and free functions by their name.
set(autotest_names "")
if(AUTOTEST_EXPORTS)
    file(GLOB_RECURSE headers ${SOURCE_DIR}/*.h)
    foreach(header IN LISTS headers)
        file(STRINGS ${header} lines REGEX "MIRELOCORE_AUTOTEST_EXPORT")
        foreach(line IN LISTS lines)
            if(line MATCHES "(class|struct) MIRELOCORE_AUTOTEST_EXPORT ([A-Za-z0-9_]+)")
                list(APPEND autotest_names ${CMAKE_MATCH_2})
            elseif(line MATCHES "MIRELOCORE_AUTOTEST_EXPORT [^(]*[^A-Za-z0-9_]([A-Za-z0-9_]+)\\(")
                list(APPEND autotest_names ${CMAKE_MATCH_1})
            endif()
        endforeach()
    endforeach()
    if(NOT autotest_names)
        message(FATAL_ERROR "no MIRELOCORE_AUTOTEST_EXPORT declarations found under ${SOURCE_DIR}")
    endif()
endif()

execute_process(COMMAND nm -D -C --defined-only ${LIBRARY}
    RESULT_VARIABLE result OUTPUT_VARIABLE symbols)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" symbols "${symbols}")
set(found "")
set(exported "")
# Ours: a name of the namespace itself, up to its parameters. Another library's function
# instanced on our types (std::forward<Vantora::Provider::TelemetryMode&>) is written after
# its return type, which may name ours, and a space.
string(CONCAT own_symbol "^[0-9a-f]+ [A-Za-z] "
    "((vtable for |typeinfo for |typeinfo name for |non-virtual thunk to )?Vantora::([A-Za-z0-9_]+)[^ (]*(\\(.*)?)$")
foreach(line IN LISTS symbols)
    if(line MATCHES "${own_symbol}")
        set(class ${CMAKE_MATCH_3})
        list(APPEND exported "${CMAKE_MATCH_1}")
        if(class IN_LIST public_classes)
            list(APPEND found ${class})
            continue()
        endif()
        # A free function of a nested namespace is known by its own name, and so is a class.
        set(function "")
        if(line MATCHES "Vantora::([A-Za-z0-9_]+::)*([A-Za-z0-9_]+)\\(")
            set(function ${CMAKE_MATCH_2})
        endif()
        set(nested_class "")
        if(line MATCHES "Vantora::[A-Za-z0-9_]+::([A-Za-z0-9_]+)::")
            set(nested_class ${CMAKE_MATCH_1})
        endif()
        if(NOT class IN_LIST autotest_names AND NOT function IN_LIST autotest_names
                AND NOT nested_class IN_LIST autotest_names)
            message(FATAL_ERROR "exported symbol outside the public classes: ${line}")
        endif()
    endif()
endforeach()
foreach(class IN LISTS required_classes)
    if(NOT class IN_LIST found)
        message(FATAL_ERROR "public class ${class} is not exported")
    endif()
endforeach()

# Sets \a result to the entries of \a list that \a removed lacks.
function(without result list removed)
    if(removed)
        list(REMOVE_ITEM list ${removed})
    endif()
    set(${result} "${list}" PARENT_SCOPE)
endfunction()

if(EXPECTED)
    file(STRINGS ${EXPECTED} expected REGEX "^[^#]")
    list(REMOVE_DUPLICATES expected)
    list(REMOVE_DUPLICATES exported)
    list(LENGTH exported exported_count)
    list(LENGTH expected expected_count)
    without(missing "${expected}" "${exported}")
    without(extra "${exported}" "${expected}")
    list(JOIN missing "\n  " missing_text)
    list(JOIN extra "\n  " extra_text)
    if(missing)
        message(FATAL_ERROR "${LIBRARY} lacks symbols of the public API:\n  ${missing_text}")
    endif()
    if(extra AND NOT AUTOTEST_EXPORTS)
        message(FATAL_ERROR "${LIBRARY} exports ${exported_count} names of Vantora, not the public API's "
            "${expected_count}; beyond it:\n  ${extra_text}")
    endif()
    message(STATUS "${LIBRARY}: ${exported_count} names of Vantora, the public API's ${expected_count} among them")
endif()
