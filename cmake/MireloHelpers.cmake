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
        target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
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
# In the build tree they are reached as <Library/name.h> through forwarding headers; the
# install tree gets the real files.
function(mirelo_public_headers target library)
    target_sources(${target} PRIVATE ${ARGN})
    foreach(header IN LISTS ARGN)
        get_filename_component(path ${header} ABSOLUTE)
        get_filename_component(name ${header} NAME)
        file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/include/${library}/${name}
            CONTENT "#include \"${path}\"\n")
        install(FILES ${path} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${library})
    endforeach()
endfunction()
