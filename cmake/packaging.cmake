# Install rules and the Debian packages (cmake --workflow --preset package),
# in three components, one package each:
#   program      quorvex: bin/quorvex, share/man/man1/quorvex.1.gz, the bash
#                completion, and in share/doc/quorvex the README with the
#                pages of docs/ it links to, the copyright file and the
#                changelog;
#   library      libquorvex1: LIBDIR/libquorvex.so.1 (and the file it names);
#   development  libquorvex-dev: include/quorvex/, LIBDIR/libquorvex.so and
#                libquorvex.a, LIBDIR/pkgconfig/quorvex.pc and the CMake
#                package in LIBDIR/cmake/Quorvex.
# Each package has its copyright file and changelog in share/doc/NAME.
# Windows builds install and package in a layout of their own.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging-windows.cmake OPTIONAL)
  return()
endif()

include(GNUInstallDirs)

# Folders the install makes get the usual permissions whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The documents as Debian wants them: the manual page and the changelog
# compressed (gzip -9n), the copyright file in the machine-readable format.
include(${CMAKE_CURRENT_LIST_DIR}/debian-copyright.cmake)
set(_changelog ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_changelog})
file(STRINGS ${_changelog} _entry LIMIT_COUNT 1)
if(NOT _entry MATCHES "^quorvex \\(${QUORVEX_VERSION_TEXT}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog: the first entry is not for version ${QUORVEX_VERSION_TEXT}: ${_entry}")
endif()

find_program(QUORVEX_GZIP gzip REQUIRED)
set(_docs ${CMAKE_BINARY_DIR}/package-docs)
set(_gzipped "")
foreach(pair "${CMAKE_SOURCE_DIR}/docs/quorvex.1|quorvex.1.gz" "${_changelog}|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 in)
  list(GET pair 1 out)
  add_custom_command(
    OUTPUT ${_docs}/${out}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${QUORVEX_GZIP} -DIN=${in} -DOUT=${_docs}/${out}
            -P ${CMAKE_CURRENT_LIST_DIR}/gzip-file.cmake
    DEPENDS ${in} ${CMAKE_CURRENT_LIST_DIR}/gzip-file.cmake
    COMMENT "${out}")
  list(APPEND _gzipped ${_docs}/${out})
endforeach()
add_custom_target(package_docs ALL DEPENDS ${_gzipped})

# A stripped install (the package) also drops the sections that only name
# the compiler, as Debian's own packaging does: objcopy over the installed
# file at `path` (below the prefix), with the options in ARGN besides.
function(quorvex_strip_installed path component)
  if(NOT CMAKE_OBJCOPY)
    return()
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" ${ARGN} --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\"
                      RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR \"objcopy failed on ${path}\")
      endif()
    endif()" COMPONENT ${component})
endfunction()

install(TARGETS quorvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
quorvex_strip_installed(${CMAKE_INSTALL_BINDIR}/quorvex program)
install(FILES ${_docs}/quorvex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES ${CMAKE_SOURCE_DIR}/completion/quorvex.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quorvex COMPONENT program)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${QUORVEX_COPYRIGHT_FILE} ${_docs}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
# The pages the README links to, beside it as in the source.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT program
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")

# The library. The shared one is stripped of the same sections as the
# program; it is read, not run (644).
set(_lib_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(TARGETS quorvex_shared EXPORT QuorvexTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} PERMISSIONS ${_lib_permissions}
                COMPONENT library NAMELINK_COMPONENT development)
quorvex_strip_installed(${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:quorvex_shared> library)
install(TARGETS quorvex_static EXPORT QuorvexTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} PERMISSIONS ${_lib_permissions} COMPONENT development)
# A static library keeps its symbols; as Debian strips one, only what names
# the compiler goes.
quorvex_strip_installed(${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:quorvex_static> development
                        --strip-debug --enable-deterministic-archives)
install(FILES ${QUORVEX_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorvex COMPONENT development)

# CMake: find_package(Quorvex) gives Quorvex::quorvex.
include(CMakePackageConfigHelpers)
set(_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Quorvex)
install(EXPORT QuorvexTargets NAMESPACE Quorvex:: DESTINATION ${_cmake_dir} COMPONENT development)
configure_file(${CMAKE_CURRENT_LIST_DIR}/QuorvexConfig.cmake.in ${CMAKE_BINARY_DIR}/QuorvexConfig.cmake @ONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuorvexConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QuorvexConfig.cmake ${CMAKE_BINARY_DIR}/QuorvexConfigVersion.cmake
        DESTINATION ${_cmake_dir} COMPONENT development)

# pkg-config: quorvex.pc, written at install time for the prefix installed to.
install(CODE "
  execute_process(COMMAND \"${CMAKE_COMMAND}\" -DIN=${CMAKE_CURRENT_LIST_DIR}/quorvex.pc.in
                          -DOUT=${CMAKE_BINARY_DIR}/pkgconfig/quorvex.pc
                          \"-DQUORVEX_PC_PREFIX=\${CMAKE_INSTALL_PREFIX}\"
                          -DCMAKE_INSTALL_LIBDIR=${CMAKE_INSTALL_LIBDIR}
                          -DCMAKE_INSTALL_INCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR}
                          -DQUORVEX_CONTACT_WEB=${QUORVEX_CONTACT_WEB}
                          -DQUORVEX_VERSION_TEXT=${QUORVEX_VERSION_TEXT}
                          -P ${CMAKE_CURRENT_LIST_DIR}/pkgconfig-file.cmake
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR \"quorvex.pc could not be written\")
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\" TYPE FILE
       PERMISSIONS ${_lib_permissions} FILES ${CMAKE_BINARY_DIR}/pkgconfig/quorvex.pc)" COMPONENT development)

# The Python module (python/), where the system's Python 3 has setuptools:
# the quorvex package and its .dist-info in /usr/lib/python3/dist-packages,
# Debian's folder for modules of every Python 3 version.
set(QUORVEX_PYTHON_PACKAGE OFF)
if(EXISTS ${CMAKE_SOURCE_DIR}/python/pyproject.toml)
  find_program(QUORVEX_SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(QUORVEX_SYSTEM_PYTHON)
    execute_process(COMMAND ${QUORVEX_SYSTEM_PYTHON} -c "import setuptools.build_meta"
                    RESULT_VARIABLE _no_setuptools OUTPUT_QUIET ERROR_QUIET)
    if(_no_setuptools EQUAL 0)
      set(QUORVEX_PYTHON_PACKAGE ON)
    endif()
  endif()
  if(NOT QUORVEX_PYTHON_PACKAGE)
    message(STATUS "No python3-quorvex package: /usr/bin/python3 with setuptools (python3-setuptools) is missing")
  endif()
endif()
if(QUORVEX_PYTHON_PACKAGE)
  file(GLOB_RECURSE _python_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/python/quorvex/*
                                                      ${CMAKE_SOURCE_DIR}/python/pyproject.toml)
  set(_python_tree ${CMAKE_BINARY_DIR}/python-package)
  add_custom_command(
    OUTPUT ${_python_tree}.stamp
    COMMAND ${CMAKE_COMMAND} -DPYTHON=${QUORVEX_SYSTEM_PYTHON} -DSOURCE=${CMAKE_SOURCE_DIR}/python
            -DWORK=${CMAKE_BINARY_DIR}/python-wheel -DOUT=${_python_tree} -P ${CMAKE_CURRENT_LIST_DIR}/python-tree.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${_python_tree}.stamp
    DEPENDS ${_python_sources} ${CMAKE_CURRENT_LIST_DIR}/python-tree.cmake
    COMMENT "The Python module as python3-quorvex installs it")
  add_custom_target(python_package ALL DEPENDS ${_python_tree}.stamp)
  install(DIRECTORY ${_python_tree}/ DESTINATION lib/python3/dist-packages
          FILE_PERMISSIONS ${_lib_permissions} COMPONENT python EXCLUDE_FROM_ALL)
endif()

# Every package's own copyright file and changelog.
set(_package_library libquorvex1)
set(_package_development libquorvex-dev)
set(_package_python python3-quorvex)
foreach(component library development)
  install(FILES ${QUORVEX_COPYRIGHT_FILE} ${_docs}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package_${component}} COMPONENT ${component})
endforeach()
if(QUORVEX_PYTHON_PACKAGE)
  install(FILES ${QUORVEX_COPYRIGHT_FILE} ${_docs}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package_python} COMPONENT python EXCLUDE_FROM_ALL)
endif()

# The symbols file of libquorvex1, from what the shared library exports.
find_program(QUORVEX_NM NAMES ${CMAKE_NM} nm)
set(_symbols ${CMAKE_BINARY_DIR}/package-control/symbols)
set(_triggers ${CMAKE_BINARY_DIR}/package-control/triggers)
file(CONFIGURE OUTPUT ${_triggers} CONTENT "activate-noawait ldconfig\n")
add_custom_command(
  OUTPUT ${_symbols}
  COMMAND ${CMAKE_COMMAND} -DNM=${QUORVEX_NM} -DLIBRARY=$<TARGET_FILE:quorvex_shared>
          -DVERSION=${QUORVEX_VERSION_TEXT} -DOUT=${_symbols} -P ${CMAKE_CURRENT_LIST_DIR}/debian-symbols.cmake
  DEPENDS quorvex_shared ${CMAKE_CURRENT_LIST_DIR}/debian-symbols.cmake
  COMMENT "Debian symbols file of libquorvex1")
add_custom_target(package_control ALL DEPENDS ${_symbols})


set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VERSION ${QUORVEX_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR ${QUORVEX_CONTACT_NAME})
set(CPACK_PACKAGE_CONTACT "${QUORVEX_CONTACT_NAME} <${QUORVEX_CONTACT_EMAIL}>")
# Each package's description starts with its own summary line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
# Installed with their debug information, which debian-packages.cmake moves
# into the -dbgsym packages.
set(CPACK_STRIP_FILES OFF)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program library development)
if(QUORVEX_PYTHON_PACKAGE)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME quorvex)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libquorvex1)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libquorvex-dev)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION text)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# python3-quorvex: pure Python over libquorvex.so.1 (ctypes), so one package
# for every architecture; its postinst and prerm byte-compile and clean up
# as Debian's Python packages do (py3compile and py3clean, of python3).
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-quorvex)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "libquorvex1 (>= ${QUORVEX_VERSION_TEXT}), python3:any")
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/python3-quorvex/postinst
                                              ${CMAKE_CURRENT_LIST_DIR}/debian/python3-quorvex/prerm)
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Lines of at most 80 characters, as Debian wants them; the first is the summary.
set(_what "libquorvex converts TurboTitle, Phoenix Japanimation Society, generic\n"
          "timed, Panimator, Subtitle, ZeroG, MacSubtitler, SubStation Alpha and\n"
          "SubSonic scripts held in memory into Quenza scripts, exactly as the\n"
          "quorvex program does, through a C and a C++ interface.\n")
string(JOIN "" _what ${_what})
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
    "convert old timed subtitle scripts to Quenza scripts\n"
    "Quorvex converts TurboTitle, Phoenix Japanimation Society, generic timed,\n"
    "Panimator, Subtitle, ZeroG, MacSubtitler, SubStation Alpha and SubSonic\n"
    "scripts into Quenza scripts, one .qz file beside each input.")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
    "library converting old timed subtitle scripts to Quenza scripts\n"
    "${_what}"
    ".\n"
    "This package holds the shared library.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "library converting old timed subtitle scripts to Quenza scripts - development\n"
    "${_what}"
    ".\n"
    "This package holds the headers, the static library, the pkg-config file\n"
    "and the CMake package.")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
    "Python module converting old timed subtitle scripts to Quenza scripts\n"
    "The module quorvex converts TurboTitle, Phoenix Japanimation Society,\n"
    "generic timed, Panimator, Subtitle, ZeroG, MacSubtitler, SubStation Alpha\n"
    "and SubSonic scripts held in memory into Quenza scripts, exactly as the\n"
    "quorvex program does, through libquorvex.\n"
    ".\n"
    "This package holds the module for Python 3.")
foreach(component PROGRAM LIBRARY DEVELOPMENT PYTHON)
  string(JOIN "" CPACK_DEBIAN_${component}_DESCRIPTION ${CPACK_DEBIAN_${component}_DESCRIPTION})
endforeach()
# libquorvex1: a shlibs and a symbols file, and libc's ldconfig trigger; the
# packages are remade after CPack to set the trigger alone and Multi-Arch.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${_symbols} ${_triggers})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-packages.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/debian-source-date.cmake)
find_program(QUORVEX_READELF NAMES readelf REQUIRED)
set(CPACK_QUORVEX_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_QUORVEX_READELF ${QUORVEX_READELF})
set(CPACK_QUORVEX_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_QUORVEX_CHANGELOG ${_changelog})
set(CPACK_QUORVEX_DBGSYM_PACKAGES quorvex libquorvex1)
set(CPACK_QUORVEX_STATIC_LIBRARIES ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/${CMAKE_STATIC_LIBRARY_PREFIX}quorvex${CMAKE_STATIC_LIBRARY_SUFFIX})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# One source for all of them, as lintian groups the packages of a source.
set(CPACK_DEBIAN_PACKAGE_SOURCE quorvex)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${QUORVEX_CONTACT_WEB}")
# The library versions come from the binary when dpkg-shlibdeps (dpkg-dev) is
# there; otherwise the bare names, which any current system satisfies.
find_program(QUORVEX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUORVEX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The program's libquorvex.so.1 is the one just built.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
# The program linked against libquorvex.so.1 calls its internal names (of
# the version node QUORVEX_PRIVATE_2.6c), so it needs the library of its own
# version exactly, which no symbols file can say.
if(QUORVEX_SHARED_PROGRAM)
  string(JOIN ", " CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libquorvex1 (= ${QUORVEX_VERSION_TEXT})" ${CPACK_DEBIAN_PACKAGE_DEPENDS})
endif()

include(CPack)
