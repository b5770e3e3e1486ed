cmake_policy(SET CMP0057 NEW)
# Run with -DLIBRARY=<path to the shared library>. Every exported symbol of our namespace
# must belong to one of the public classes. Another library than the core one names its
# public classes, and those that must be exported, with -DPUBLIC_CLASSES=A,B and
# -DREQUIRED_CLASSES=A,B.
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

execute_process(COMMAND nm -D -C --defined-only ${LIBRARY}
    RESULT_VARIABLE result OUTPUT_VARIABLE symbols)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" symbols "${symbols}")
set(found "")
foreach(line IN LISTS symbols)
    if(line MATCHES "^[0-9a-f]+ [A-Za-z] (vtable for |typeinfo for |typeinfo name for |non-virtual thunk to )?Vantora::([A-Za-z0-9_]+)")
        set(class ${CMAKE_MATCH_2})
        if(NOT class IN_LIST public_classes)
            message(FATAL_ERROR "exported symbol outside the public classes: ${line}")
        endif()
        list(APPEND found ${class})
    endif()
endforeach()
foreach(class IN LISTS required_classes)
    if(NOT class IN_LIST found)
        message(FATAL_ERROR "public class ${class} is not exported")
    endif()
endforeach()
