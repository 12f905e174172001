# What only the Windows build has: each executable's resources (manifest, icon, version), the
# window subsystem, and the fonts Windows lacks beside the program.

# The icon is the product mark the window shows, drawn by a writer built for the building machine.
set(zo_icon ${CMAKE_BINARY_DIR}/windows/zevurer-oviv.ico)
set(zo_icon_writer_build ${CMAKE_BINARY_DIR}/windows/icon-writer)
add_custom_command(OUTPUT ${zo_icon}
    COMMAND env -u CMAKE_TOOLCHAIN_FILE ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR}/packaging/windows/icon
            -B ${zo_icon_writer_build} -G Ninja -DCMAKE_BUILD_TYPE=Release
    COMMAND ${CMAKE_COMMAND} --build ${zo_icon_writer_build}
    COMMAND env QT_QPA_PLATFORM=offscreen ${zo_icon_writer_build}/zo_ico_writer ${zo_icon}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/icon/IcoWriter.cpp
            ${PROJECT_SOURCE_DIR}/packaging/windows/icon/CMakeLists.txt
            ${PROJECT_SOURCE_DIR}/app/artwork/ProductMark.cpp
    COMMENT "Drawing the Windows icon")
add_custom_target(zo_windows_icon DEPENDS ${zo_icon})

function(zo_windows_resources target description manifest)
    set(ZO_RC_NAME ${target})
    set(ZO_RC_DESCRIPTION ${description})
    set(ZO_RC_MANIFEST ${manifest})
    set(ZO_RC_ICON ${zo_icon})
    set(rc ${CMAKE_BINARY_DIR}/windows/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${zo_icon};${manifest}")
    add_dependencies(${target} zo_windows_icon)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()

zo_windows_resources(zevurer-oviv "Zevurer-Oviv tunable filter control"
    ${PROJECT_SOURCE_DIR}/app/windows/zevurer-oviv.manifest)
zo_windows_resources(zevurer-oviv-installer "Zevurer-Oviv v1 Installer"
    ${PROJECT_SOURCE_DIR}/installer/windows/zevurer-oviv-installer.manifest)

# Open Sans, from Debian's fonts-open-sans, into fonts\ beside the programs, where they load it.
set(ZO_WINDOWS_FONTS /usr/share/fonts/truetype/open-sans CACHE PATH "The folder of the Open Sans font files")
set(zo_fonts Regular Italic Light LightItalic Semibold SemiboldItalic Bold BoldItalic ExtraBold ExtraBoldItalic)
list(TRANSFORM zo_fonts PREPEND ${ZO_WINDOWS_FONTS}/OpenSans-)
list(TRANSFORM zo_fonts APPEND .ttf)
add_custom_target(zo_windows_fonts
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/fonts
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${zo_fonts} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/fonts/)
add_dependencies(zevurer-oviv zo_windows_fonts)
add_dependencies(zevurer-oviv-installer zo_windows_fonts)
