# The Debian packages. zevurer-oviv holds the program and the simulated instrument with their
# menu entry, icon, metainfo, manual pages and documents; python3-zevurer-oviv the Python package
# for lab scripts in Debian's Python path, with its examples; zevurer-oviv-tango the Tango device
# server with its manual page and guide, when the tree builds one. scripts/package builds the
# target deb_contents, then runs cpack.
# Included by the top folder once it has read the whole tree, so paths here are spelled out.

find_package(Qt6 REQUIRED COMPONENTS Svg)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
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

# The Python package's metadata beside it, so that pip and importlib.metadata know the
# installed package; written by the package's own build backend, without compiled files.
set(python_metadata ${files}/python/zevurer_oviv-${PROJECT_VERSION}.dist-info/METADATA)
add_custom_command(OUTPUT ${python_metadata}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${files}/python
    COMMAND ${Python3_EXECUTABLE} -B -c
        "import sys; sys.path.insert(0, sys.argv[1]); import build_backend; build_backend.prepare_metadata_for_build_wheel(sys.argv[2])"
        ${CMAKE_SOURCE_DIR}/python ${files}/python
    DEPENDS ${CMAKE_SOURCE_DIR}/python/pyproject.toml ${CMAKE_SOURCE_DIR}/python/README.md
            ${CMAKE_SOURCE_DIR}/python/build_backend.py
    COMMENT "Writing the Python package's metadata"
    VERBATIM)

# The device server's manual page is written by hand: Tango's own options are its command line.
set(tango_manual_page ${files}/man/ZevurerOvivFilter.1.gz)
add_custom_command(OUTPUT ${tango_manual_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${files}/man
    COMMAND ${ZO_GZIP} -9nc ${here}/ZevurerOvivFilter.1 > ${tango_manual_page}
    DEPENDS ${here}/ZevurerOvivFilter.1)

add_custom_target(deb_contents
    DEPENDS ${files}/icons.stamp ${manual_pages} ${files}/changelog.gz ${python_metadata} ${tango_manual_page}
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

# The Python package for lab scripts.
set(python_path lib/python3/dist-packages)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/python/zevurer_oviv DESTINATION ${python_path} COMPONENT python
    PATTERN __pycache__ EXCLUDE PATTERN "*.pyc" EXCLUDE)
install(DIRECTORY ${files}/python/ DESTINATION ${python_path} COMPONENT python)
install(FILES ${CMAKE_SOURCE_DIR}/python/README.md ${here}/copyright ${files}/changelog.gz
    DESTINATION ${docdir}/python3-zevurer-oviv COMPONENT python)
install(FILES ${CMAKE_SOURCE_DIR}/examples/lab_session.py ${CMAKE_SOURCE_DIR}/examples/read_record.py
    ${CMAKE_SOURCE_DIR}/examples/image_cube.py DESTINATION ${docdir}/python3-zevurer-oviv/examples COMPONENT python)
list(APPEND CPACK_COMPONENTS_ALL python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zevurer-oviv)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.9)")
# The cube writers need NumPy with spectral or h5py, the PyMeasure instrument PyMeasure and a VISA
# backend; the rest of the package needs none of them.
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS
    "zevurer-oviv, python3-numpy, python3-h5py, python3-spectral, python3-pymeasure, python3-pyvisa-py")
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
    "${here}/python3-zevurer-oviv/postinst;${here}/python3-zevurer-oviv/prerm")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
"Python client for the Zevurer-Oviv band-pass filter's remote control
The Python package zevurer_oviv lets lab scripts drive a tunable optical
band-pass filter through the TCP remote-control port of a running Zevurer-Oviv
program: set a band and read it back, run and follow scans, learn the bands the
calibration table allows, and read the program's record of moves. It needs
nothing beyond Python's standard library. Its optional parts pair camera frames
with a run and write them as ENVI or HDF5 image cubes (with NumPy and spectral
or h5py), and drive the filter from PyMeasure procedures.")

# The Tango package, when there is a device server to put in it.
if(tango_programs)
    install(TARGETS ${tango_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tango)
    install(FILES ${tango_manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tango)
    install(FILES ${CMAKE_SOURCE_DIR}/docs/tango.md ${here}/copyright ${files}/changelog.gz
        DESTINATION ${docdir}/zevurer-oviv-tango COMPONENT tango)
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
