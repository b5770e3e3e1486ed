# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT

# Installs the build into a temporary prefix, checks its layout, builds and runs outside
# projects against it (CMake components, pkg-config), then moves the prefix and runs
# them again in German: nothing of the installation may depend on where it was put.
#
# Run with -DBUILD_DIR, -DWORK_DIR, -DSOURCE_DIR (tests/install), -DGENERATOR, -DSANITIZE,
# -DVERSION, -DLIBDIR, -DDATADIR, -DQMLDIR (empty without the QML module), -DPLUGINDIR
# (empty without the Designer plugin), -DSANITIZE_THREAD, -DWIDGETS, -DSERVER and
# -DSYSCONFDIR.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

function(expect output pattern what)
    if(NOT output MATCHES "${pattern}")
        message(FATAL_ERROR "${what}: no match for '${pattern}' in:\n${output}")
    endif()
endfunction()

function(expect_files)
    foreach(file IN LISTS ARGN)
        if(NOT EXISTS ${prefix}/${file})
            message(FATAL_ERROR "not installed: ${file}")
        endif()
    endforeach()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The layout the packaging builds on.
expect_files(
    include/MireloCore/Provider include/MireloCore/provider.h
    include/MireloCore/MireloVersion include/MireloCore/mirelocore_version.h
    include/MireloCore/mirelocore_export.h
    ${LIBDIR}/libMireloCore.so ${LIBDIR}/pkgconfig/MireloCore.pc
    ${LIBDIR}/cmake/Mirelo/MireloConfig.cmake ${LIBDIR}/cmake/Mirelo/MireloConfigVersion.cmake
    ${LIBDIR}/cmake/Mirelo/MireloCoreTargets.cmake
    ${DATADIR}/locale/de/LC_MESSAGES/mireloprovider6_qt.qm ${DATADIR}/locale/fr/LC_MESSAGES/mireloprovider6_qt.qm)
if(WIDGETS)
    expect_files(include/MireloWidgets/FeedbackConfigDialog include/MireloWidgets/feedbackconfigdialog.h
        ${LIBDIR}/libMireloWidgets.so ${LIBDIR}/pkgconfig/MireloWidgets.pc
        ${LIBDIR}/cmake/Mirelo/MireloWidgetsTargets.cmake)
endif()
if(QMLDIR)
    set(module ${QMLDIR}/org/nordra/mirelo)
    expect_files(${module}/qmldir ${module}/MireloQml.qmltypes ${module}/libqml_org_nordra_mirelo_MireloQml.so
        ${LIBDIR}/cmake/Mirelo/MireloQmlTargets.cmake)
endif()
if(PLUGINDIR)
    expect_files(${PLUGINDIR}/designer/libmirelowidgets.so)
endif()

foreach(private provider_p.h abstractdatasource_p.h settings_p.h logging_p.h pendingcatalogs_p.h
        feedbackconfigwidget_p.h notificationpopup_p.h auditlogbrowserdialog_p.h ui_feedbackconfigwidget.h)
    file(GLOB_RECURSE leaked ${prefix}/*/${private})
    if(leaked)
        message(FATAL_ERROR "private header installed: ${leaked}")
    endif()
endforeach()

if(SERVER)
    run(${prefix}/bin/mirelo-server --help)
    expect("${output}" "Usage: mirelo-server" "the installed mirelo-server")
    set(man_page ${prefix}/share/man/man1/mirelo-server.1)
    if(NOT EXISTS ${man_page})
        message(FATAL_ERROR "the manual page of mirelo-server is not installed at ${man_page}")
    endif()
    file(READ ${man_page} man_text)
    foreach(part "SS \"serve\"" "SS \"product remove\"" "retention" "MIRELO_CONFIG" "MIRELO_DATABASE")
        if(NOT man_text MATCHES "${part}")
            message(FATAL_ERROR "the manual page of mirelo-server lacks ${part}")
        endif()
    endforeach()
    set(configuration ${prefix}/${SYSCONFDIR}/mirelo-server/mirelo-server.conf)
    if(NOT EXISTS ${configuration})
        message(FATAL_ERROR "the configuration file of mirelo-server is not installed at ${configuration}")
    endif()
endif()

# The consumers write settings: keep them out of the real user's home. The catalogs must
# come from the installation, not from a system data directory.
set(ENV{HOME} ${WORK_DIR}/home)
set(ENV{XDG_CONFIG_HOME} ${WORK_DIR}/home/config)
set(ENV{XDG_DATA_HOME} ${WORK_DIR}/home/data)
set(ENV{XDG_DATA_DIRS} ${WORK_DIR}/home/system-data)
set(ENV{XDG_RUNTIME_DIR} ${WORK_DIR}/home/runtime)
file(MAKE_DIRECTORY $ENV{XDG_RUNTIME_DIR})
file(CHMOD $ENV{XDG_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{QT_QPA_PLATFORM} offscreen)
unset(ENV{QML_IMPORT_PATH})
unset(ENV{QML2_IMPORT_PATH})
foreach(variable LANG LANGUAGE LC_MESSAGES)
    unset(ENV{${variable}})
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/consumerflags.cmake)
# Builds the consumer \a name of this directory in WORK_DIR/<build> against the package in \a prefix.
function(build_consumer name build prefix)
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/${name} -B ${WORK_DIR}/${build} -G ${GENERATOR}
        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release ${consumer_flags})
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/${build})
endfunction()

# Runs a consumer in German, as a German user would; the output is left in `output`.
function(run_german)
    set(ENV{LC_ALL} de_DE.UTF-8)
    run(${ARGN})
    unset(ENV{LC_ALL})
    set(output "${output}" PARENT_SCOPE)
endfunction()
set(german "text Grundlegende Systeminformationen")

build_consumer(consumer consumer ${prefix})
run_german(${WORK_DIR}/consumer/consumer)
expect("${output}" "\"startCount\"" "the Core consumer's report")
expect("${output}" "version ${VERSION}\n" "the version header")
expect("${output}" "${german}" "the installed catalogs")
message(STATUS "consumer ran against the installed package:\n${output}")

if(WIDGETS)
    build_consumer(widgetsconsumer widgetsconsumer ${prefix})
    run(${WORK_DIR}/widgetsconsumer/widgetsconsumer)
    expect("${output}" "\"style\"" "the widgets consumer's report")
    expect("${output}" "Contribute!" "the widgets consumer's dialog")
    message(STATUS "widgets consumer ran against the installed package:\n${output}")

    # An outside build that knows the libraries only through pkg-config.
    set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
    unset(ENV{PKG_CONFIG_LIBDIR})
    run(pkg-config --cflags --libs MireloWidgets)
    string(STRIP "${output}" pkgconfig_flags)
    separate_arguments(pkgconfig_flags UNIX_COMMAND "${pkgconfig_flags}")
    expect("${pkgconfig_flags}" "-lMireloWidgets;(.*;)?-lMireloCore" "the pkg-config libraries")
    find_program(compiler NAMES c++ g++ REQUIRED)
    run(${compiler} -std=c++17 -fPIC ${sanitizer_flags} ${SOURCE_DIR}/pkgconfigconsumer/main.cpp
        -o ${WORK_DIR}/pkgconfigconsumer ${pkgconfig_flags})
    set(ENV{LD_LIBRARY_PATH} ${prefix}/${LIBDIR})
    run(${WORK_DIR}/pkgconfigconsumer)
    unset(ENV{LD_LIBRARY_PATH})
    expect("${output}" "version ${VERSION}\n" "the pkg-config consumer")
endif()

if(QMLDIR)
    build_consumer(qmlconsumer qmlconsumer ${prefix})
    run_german(${WORK_DIR}/qmlconsumer/qmlconsumer)
    expect("${output}" "value 1\n" "the QML consumer's source")
    expect("${output}" "${prefix}/${QMLDIR}" "the QML consumer's import path")
    expect("${output}" "${german}" "the QML consumer's catalogs")
    message(STATUS "QML consumer loaded the installed module:\n${output}")
endif()

# Moved elsewhere, the installation keeps its German: the programs find the libraries
# through the library path and the module through QML_IMPORT_PATH, and the libraries find
# their catalogs beside themselves.
set(moved ${WORK_DIR}/moved/prefix)
file(MAKE_DIRECTORY ${WORK_DIR}/moved)
file(RENAME ${prefix} ${moved})
set(ENV{LD_LIBRARY_PATH} ${moved}/${LIBDIR})
run_german(${WORK_DIR}/consumer/consumer)
expect("${output}" "${german}" "the moved installation's catalogs")
if(QMLDIR)
    set(ENV{QML_IMPORT_PATH} ${moved}/${QMLDIR})
    run_german(${WORK_DIR}/qmlconsumer/qmlconsumer)
    expect("${output}" "${german}" "the moved QML module's catalogs")
    unset(ENV{QML_IMPORT_PATH})
    # The CMake package names the moved module's directory.
    build_consumer(qmlconsumer qmlconsumer-moved ${moved})
    run(${WORK_DIR}/qmlconsumer-moved/qmlconsumer)
    expect("${output}" "${moved}/${QMLDIR}" "the moved package's import directory")
endif()
if(WIDGETS)
    # The pkg-config files name the moved directories.
    set(ENV{PKG_CONFIG_PATH} ${moved}/${LIBDIR}/pkgconfig)
    run(pkg-config --variable=libdir MireloCore)
    string(STRIP "${output}" output)
    file(REAL_PATH "${output}" libraries)
    if(NOT libraries STREQUAL "${moved}/${LIBDIR}")
        message(FATAL_ERROR "the moved pkg-config file names the libraries in '${output}'")
    endif()
endif()
unset(ENV{LD_LIBRARY_PATH})
message(STATUS "the moved installation ran in German")
