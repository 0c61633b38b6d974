# Install rules and the Debian package (cmake --workflow --preset package):
#   bin/quorvex, share/man/man1/quorvex.1.gz, the bash completion, and in
#   share/doc/quorvex the README, the copyright file and the changelog.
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

install(TARGETS quorvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package) also drops the sections that only name
# the compiler, as Debian's own packaging does.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quorvex\"
                      RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR \"objcopy failed on bin/quorvex\")
      endif()
    endif()")
endif()
install(FILES ${_docs}/quorvex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/completion/quorvex.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quorvex)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${QUORVEX_COPYRIGHT_FILE} ${_docs}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VERSION ${QUORVEX_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR ${QUORVEX_CONTACT_NAME})
set(CPACK_PACKAGE_CONTACT "${QUORVEX_CONTACT_NAME} <${QUORVEX_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert old timed subtitle scripts to Quenza scripts")
# Lines of at most 80 characters, as Debian wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvex converts TurboTitle, Phoenix Japanimation Society, generic timed,\n"
    "Panimator, Subtitle, ZeroG, MacSubtitler, SubStation Alpha and SubSonic\n"
    "scripts into Quenza scripts, one .qz file beside each input.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${QUORVEX_CONTACT_WEB}")
# The library versions come from the binary when dpkg-shlibdeps (dpkg-dev) is
# there; otherwise the bare names, which any current system satisfies.
find_program(QUORVEX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUORVEX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)
