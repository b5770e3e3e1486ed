# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT

# Compile settings shared by every target of the project.
function(mirelo_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(MIRELO_SANITIZE)
        target_compile_options(${target} PRIVATE
            -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    if(MIRELO_SANITIZE_THREAD)
        # GCC warns, in every file that includes Boost.Asio, that the sanitizer does not
        # model the fences (std::atomic_thread_fence) of Asio's handler blocks; our own
        # code uses none.
        target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer
            $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
        target_link_options(${target} PRIVATE -fsanitize=thread)
    endif()
endfunction()

# The stricter Qt settings our library code is held to.
function(mirelo_library_defaults target)
    mirelo_target_defaults(${target})
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII
        QT_NO_CAST_TO_ASCII
        QT_NO_FOREACH
        QT_NO_URL_CAST_FROM_STRING
        QT_DISABLE_DEPRECATED_BEFORE=0x060400)
endfunction()

# Public headers live beside the library's code and are compiled as part of \a target.
# Each is named by its class (CLASSES Provider SurveyInfo ...) and found as the class's
# name in lower case with ".h", in the directory RELATIVE to the calling one. Users include
# <Library/Provider> or <Library/provider.h>: the build tree reaches the real files through
# forwarding headers under include/, the install tree gets the real files beside the
# CamelCase ones.
function(mirelo_public_headers target library)
    cmake_parse_arguments(ARG "" "RELATIVE" "CLASSES" ${ARGN})
    set(output_dir ${PROJECT_BINARY_DIR}/include/${library})
    ecm_generate_headers(camelcase_headers
        HEADER_NAMES ${ARG_CLASSES}
        RELATIVE "${ARG_RELATIVE}"
        OUTPUT_DIR ${output_dir}
        REQUIRED_HEADERS headers)
    target_sources(${target} PRIVATE ${headers})
    foreach(header IN LISTS headers)
        get_filename_component(name ${header} NAME)
        file(CONFIGURE OUTPUT ${output_dir}/${name} CONTENT "#include \"${header}\"\n")
        # For the API reference's module header.
        set_property(GLOBAL APPEND PROPERTY MIRELO_PUBLIC_HEADERS ${library}/${name})
    endforeach()
    install(FILES ${headers} ${camelcase_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${library})
endfunction()

# A pkg-config file for the library \a name, installed beside the libraries. Headers are
# included as <Library/Class>, so the include path is the include directory itself. The
# prefix is taken from where the file is, so that a moved installation still serves.
function(mirelo_pkgconfig_file name)
    cmake_parse_arguments(ARG "" "DESCRIPTION" "DEPS" ${ARGN})
    ecm_generate_pkgconfig_file(BASE_NAME ${name}
        DESCRIPTION "${ARG_DESCRIPTION}"
        INCLUDE_INSTALL_DIR ${CMAKE_INSTALL_INCLUDEDIR}
        DEPS ${ARG_DEPS}
        FILENAME_VAR file)
    # The module fills in its own project's address when none is given; we have none to name.
    file(STRINGS ${file} lines)
    list(FILTER lines EXCLUDE REGEX "^URL: ")
    file(RELATIVE_PATH pkgconfig_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
    string(REGEX REPLACE "/$" "" pkgconfig_to_prefix "${pkgconfig_to_prefix}")
    list(TRANSFORM lines REPLACE "^prefix=.*" "prefix=\${pcfiledir}/${pkgconfig_to_prefix}")
    list(JOIN lines "\n" content)
    string(STRIP "${content}" content)
    file(WRITE ${file} "${content}\n")
    install(FILES ${file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
