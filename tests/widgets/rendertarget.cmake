# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT

# Renders the widgets into PNG files in widgets-render/ of the build tree, in English and
# German: cmake --build <build> --target mirelo_render_widgets. Included wherever the
# widgets are built, with the test suite or without it.
add_executable(renderwidgets ${CMAKE_CURRENT_LIST_DIR}/renderwidgets.cpp)
target_link_libraries(renderwidgets PRIVATE MireloWidgets)
mirelo_target_defaults(renderwidgets)
set(render_dir ${PROJECT_BINARY_DIR}/widgets-render)
get_target_property(catalog_dir mirelo_translations CATALOG_DIR)
add_custom_target(mirelo_render_widgets
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 LANGUAGE=
        $<TARGET_FILE:renderwidgets> ${render_dir} -en
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=de_DE.UTF-8 XDG_DATA_DIRS=${catalog_dir}/..
        $<TARGET_FILE:renderwidgets> ${render_dir} -de
    DEPENDS renderwidgets mirelo_translations
    COMMENT "Rendering the widgets into ${render_dir}"
    VERBATIM)
