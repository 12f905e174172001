# The Debian packages. zevurer-oviv holds the program and the simulated instrument with their
# menu entry, icon, metainfo, manual pages and documents; zevurer-oviv-tango holds the Tango device
# server when the tree builds one. scripts/package builds the target deb_contents, then runs cpack.
# Included by the top folder once it has read the whole tree, so paths here are spelled out.

find_package(Qt6 REQUIRED COMPONENTS Svg)
find_program(ZO_HELP2MAN help2man REQUIRED)
find_program(ZO_GZIP gzip REQUIRED)
find_program(ZO_DATE date REQUIRED)
include(GNUInstallDirs)

set(ZO_PROJECT_URL "https://zevurer-oviv.example" CACHE STRING
    "Home page the packages name; its screenshot.png is the metainfo's screenshot")
set(ZO_PACKAGE_MAINTAINER "Zevurer-Oviv maintainers <maintainers@zevurer-oviv.example>" CACHE STRING
    "Maintainer of the packages, as name <address>")
# The day this version is released: the metainfo's release and the changelog's entry.
set(ZO_RELEASE_DATE 2026-12-15)

execute_process(COMMAND ${ZO_DATE} -u -R -d "${ZO_RELEASE_DATE}"
    OUTPUT_VARIABLE ZO_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${ZO_DATE} -u +%s -d "${ZO_RELEASE_DATE}"
    OUTPUT_VARIABLE ZO_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

set(here ${CMAKE_CURRENT_LIST_DIR})
set(files ${CMAKE_BINARY_DIR}/packaging)
set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc)

# The executables that the folder integrations/tango and the folders below it define, if the tree
# reads them at all (only where libtango is found).
function(zo_tango_programs result)
    set(programs)
    set(folders ${CMAKE_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${below})
        if(folder MATCHES "^${CMAKE_SOURCE_DIR}/integrations/tango(/|$)")
            get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
            foreach(target IN LISTS targets)
                get_target_property(type ${target} TYPE)
                if(type STREQUAL EXECUTABLE)
                    list(APPEND programs ${target})
                endif()
            endforeach()
        endif()
    endwhile()
    set(${result} ${programs} PARENT_SCOPE)
endfunction()
zo_tango_programs(tango_programs)

# Generated contents: the icon theme, the manual pages from the programs' own --help, the desktop
# entry, the metainfo and the changelog. Compressed without a time stamp, so a rebuild is identical.
add_executable(zo_icon_writer ${here}/IconWriter.cpp)
target_link_libraries(zo_icon_writer PRIVATE zo_app Qt6::Svg Qt6::Gui)
add_custom_command(OUTPUT ${files}/icons.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${files}/hicolor
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:zo_icon_writer> ${files}/hicolor ${ZO_APP_ID}
    COMMAND ${CMAKE_COMMAND} -E touch ${files}/icons.stamp
    DEPENDS zo_icon_writer
    COMMENT "Drawing the application icon")

set(manual_pages)
foreach(program zevurer-oviv zevurer-oviv-sim)
    set(page ${files}/man/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${files}/man
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZO_RELEASE_EPOCH}
            ${ZO_HELP2MAN} --no-info --section=1 --version-string=${PROJECT_VERSION}
            --include=${here}/${program}.h2m --output=${page} $<TARGET_FILE:${program}>
        COMMAND ${ZO_GZIP} -9nf ${page}
        DEPENDS ${program} ${here}/${program}.h2m
        COMMENT "Writing the manual page of ${program} from its --help")
    list(APPEND manual_pages ${page}.gz)
endforeach()

configure_file(${here}/zevurer-oviv.desktop.in ${files}/${ZO_APP_ID}.desktop @ONLY)
configure_file(${here}/metainfo.xml.in ${files}/${ZO_APP_ID}.metainfo.xml @ONLY)
configure_file(${here}/changelog.in ${files}/changelog @ONLY)
add_custom_command(OUTPUT ${files}/changelog.gz
    COMMAND ${ZO_GZIP} -9nc ${files}/changelog > ${files}/changelog.gz
    DEPENDS ${files}/changelog)

add_custom_target(deb_contents
    DEPENDS ${files}/icons.stamp ${manual_pages} ${files}/changelog.gz
            zevurer-oviv zevurer-oviv-sim ${tango_programs})

# The application package.
install(TARGETS zevurer-oviv zevurer-oviv-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT application)
install(FILES ${files}/${ZO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications
    COMPONENT application)
install(DIRECTORY ${files}/hicolor DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons COMPONENT application)
install(FILES ${files}/${ZO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo
    COMPONENT application)
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT application)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/remote-protocol.md
              ${here}/copyright ${files}/changelog.gz
    DESTINATION ${docdir}/zevurer-oviv COMPONENT application)
install(FILES ${CMAKE_SOURCE_DIR}/examples/remote_client.py DESTINATION ${docdir}/zevurer-oviv/examples
    COMPONENT application)

set(CPACK_COMPONENTS_ALL application)
set(CPACK_DEBIAN_APPLICATION_PACKAGE_NAME zevurer-oviv)
set(CPACK_DEBIAN_APPLICATION_DESCRIPTION
"control software of a tunable optical band-pass filter
Zevurer-Oviv drives a motorised, tunable optical band-pass filter attached
through a USB serial adapter. It finds the instrument on the serial ports by
itself, loads the instrument's calibration table and lets an operator set a
band (centre wavelength and width, or its two edges) or scan the centre
wavelength with a dwell time. Lab scripts can take the instrument over through
a small TCP text protocol.

The package also holds zevurer-oviv-sim, a simulated instrument on a
pseudo-terminal for trying the program without the filter.")
# The window's font is looked up by name at run time, which the library scan cannot see.
set(CPACK_DEBIAN_APPLICATION_PACKAGE_DEPENDS fonts-open-sans)
set(CPACK_DEBIAN_APPLICATION_PACKAGE_CONTROL_EXTRA ${here}/postinst)

# The Tango package, when there is a device server to put in it.
if(tango_programs)
    install(TARGETS ${tango_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tango)
    install(FILES ${here}/copyright ${files}/changelog.gz DESTINATION ${docdir}/zevurer-oviv-tango COMPONENT tango)
    list(APPEND CPACK_COMPONENTS_ALL tango)
    set(CPACK_DEBIAN_TANGO_PACKAGE_NAME zevurer-oviv-tango)
    set(CPACK_DEBIAN_TANGO_DESCRIPTION
"Tango device server for the Zevurer-Oviv band-pass filter
A Tango device server standing for one tunable optical band-pass filter in a
facility's control system. It drives the filter through the remote-control
port of a running Zevurer-Oviv program, usually on the same PC.")
    set(CPACK_DEBIAN_TANGO_PACKAGE_RECOMMENDS zevurer-oviv)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zevurer-oviv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZO_PROJECT_URL})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

add_test(NAME deb_package
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/packaging/deb_package_test.py
            --packages ${CMAKE_BINARY_DIR} --version ${PROJECT_VERSION} --app-id ${ZO_APP_ID}
            --tango-programs "${tango_programs}")
set_tests_properties(deb_package PROPERTIES LABELS package TIMEOUT 600)
