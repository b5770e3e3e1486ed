# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT

# Where the package's parts are installed, relative to the prefix, on top of GNUInstallDirs.

set(MIRELO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Mirelo)

# The QML module and the Qt Designer plugin: installed into Qt's own prefix they go where
# that Qt looks for them (Debian: lib/<multiarch>/qt6/qml and lib/<multiarch>/qt6/plugins),
# so that every application finds them; under another prefix into the same layout below
# its library directory, which an application names with QML_IMPORT_PATH, QT_PLUGIN_PATH
# or the CMake package's Mirelo_QML_IMPORT_DIR.
get_filename_component(mirelo_qt_prefix "${QT6_INSTALL_PREFIX}" REALPATH)
get_filename_component(mirelo_prefix "${CMAKE_INSTALL_PREFIX}" REALPATH)
if(mirelo_prefix STREQUAL mirelo_qt_prefix AND QT6_INSTALL_QML AND QT6_INSTALL_PLUGINS)
    set(mirelo_default_qmldir ${QT6_INSTALL_QML})
    set(mirelo_default_plugindir ${QT6_INSTALL_PLUGINS})
else()
    set(mirelo_default_qmldir ${CMAKE_INSTALL_LIBDIR}/qt6/qml)
    set(mirelo_default_plugindir ${CMAKE_INSTALL_LIBDIR}/qt6/plugins)
endif()
set(MIRELO_INSTALL_QMLDIR ${mirelo_default_qmldir} CACHE STRING
    "QML import directory the org.nordra.mirelo module is installed into (relative to the prefix or absolute)")
set(MIRELO_INSTALL_PLUGINDIR ${mirelo_default_plugindir} CACHE STRING
    "Qt plugin directory whose designer/ gets the Qt Designer plugin (relative to the prefix or absolute)")

# The build tree keeps the libraries where the install tree has them relative to the data
# directory, so that the library finds its catalogs in either the same way.
file(RELATIVE_PATH mirelo_libdir ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
set(MIRELO_BUILD_LIBDIR ${PROJECT_BINARY_DIR}/${mirelo_libdir})
file(RELATIVE_PATH MIRELO_LIBDIR_TO_DATADIR ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_DATADIR})
set(MIRELO_BUILD_DATADIR ${MIRELO_BUILD_LIBDIR}/${MIRELO_LIBDIR_TO_DATADIR})
cmake_path(NORMAL_PATH MIRELO_BUILD_DATADIR)

# A plugin installed into \a directory (relative to the prefix or absolute) finds our
# libraries through an RPATH relative to itself, which holds when the prefix is moved;
# none is needed where the dynamic linker looks anyway, as in Debian's /usr/lib/<multiarch>.
function(mirelo_plugin_install_rpath target directory)
    if(CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
        return()
    endif()
    if(NOT IS_ABSOLUTE "${directory}")
        set(directory ${CMAKE_INSTALL_PREFIX}/${directory})
    endif()
    file(RELATIVE_PATH path ${directory} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${path}")
endfunction()
