# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT

# Run with -DBUILD_DIR, -DWORK_DIR, -DCONSUMER_SOURCE, -DGENERATOR, -DSANITIZE, -DSANITIZE_THREAD and -DSERVER, and
# with -DWIDGETS_CONSUMER_SOURCE when the widgets library is built.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed: ${ARGN}\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(private provider_p.h abstractdatasource_p.h settings_p.h logging_p.h
        feedbackconfigwidget_p.h notificationpopup_p.h auditlogbrowserdialog_p.h ui_feedbackconfigwidget.h)
    file(GLOB_RECURSE leaked ${prefix}/*/${private})
    if(leaked)
        message(FATAL_ERROR "private header installed: ${leaked}")
    endif()
endforeach()

if(SERVER)
    run(${prefix}/bin/mirelo-server --help)
    if(NOT output MATCHES "Usage: mirelo-server")
        message(FATAL_ERROR "the installed mirelo-server does not run:\n${output}")
    endif()
endif()

set(consumer_flags "")
if(SANITIZE)
    # A library built with the sanitizers needs their runtime in the program too.
    set(consumer_flags -DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined)
elseif(SANITIZE_THREAD)
    set(consumer_flags -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread)
endif()
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${WORK_DIR}/consumer -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release ${consumer_flags})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)

# The consumer writes settings: keep them out of the real user's home.
set(ENV{HOME} ${WORK_DIR}/home)
set(ENV{XDG_CONFIG_HOME} ${WORK_DIR}/home/config)
set(ENV{XDG_DATA_HOME} ${WORK_DIR}/home/data)
set(ENV{XDG_RUNTIME_DIR} ${WORK_DIR}/home/runtime)
file(MAKE_DIRECTORY $ENV{XDG_RUNTIME_DIR})
file(CHMOD $ENV{XDG_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{QT_QPA_PLATFORM} offscreen)
run(${WORK_DIR}/consumer/consumer)
if(NOT output MATCHES "\"startCount\"")
    message(FATAL_ERROR "unexpected consumer output:\n${output}")
endif()
message(STATUS "consumer ran against the installed package:\n${output}")

if(WIDGETS_CONSUMER_SOURCE)
    run(${CMAKE_COMMAND} -S ${WIDGETS_CONSUMER_SOURCE} -B ${WORK_DIR}/widgetsconsumer -G ${GENERATOR}
        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release ${consumer_flags})
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/widgetsconsumer)
    run(${WORK_DIR}/widgetsconsumer/widgetsconsumer)
    if(NOT output MATCHES "\"style\"" OR NOT output MATCHES "Contribute!")
        message(FATAL_ERROR "unexpected widgets consumer output:\n${output}")
    endif()
    message(STATUS "widgets consumer ran against the installed package:\n${output}")
endif()

if(QML)
    # The module is installed beside the libraries and loads from there, not from the build tree.
    set(module ${prefix}/lib/qml/org/nordra/mirelo)
    foreach(file qmldir MireloQml.qmltypes libqml_org_nordra_mirelo_MireloQml.so)
        if(NOT EXISTS ${module}/${file})
            message(FATAL_ERROR "not installed: ${module}/${file}")
        endif()
    endforeach()
    unset(ENV{QML_IMPORT_PATH})
    unset(ENV{QML2_IMPORT_PATH})
    run(${WORK_DIR}/consumer/qmlconsumer)
    if(NOT output MATCHES "\"fromQml\"" OR NOT output MATCHES "${prefix}/lib/qml")
        message(FATAL_ERROR "unexpected QML consumer output:\n${output}")
    endif()
    message(STATUS "QML consumer loaded the installed module:\n${output}")
endif()
