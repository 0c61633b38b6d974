# Install rules and the Debian package (cpack -G DEB).
#   bin/quorvex, share/man/man1/quorvex.1, the bash completion and the README.
# Windows builds install and package in a layout of their own.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging-windows.cmake OPTIONAL)
  return()
endif()

include(GNUInstallDirs)

install(TARGETS quorvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/quorvex.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/completion/quorvex.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quorvex)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VERSION ${QUORVEX_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR ${QUORVEX_CONTACT_NAME})
set(CPACK_PACKAGE_CONTACT "${QUORVEX_CONTACT_NAME} <${QUORVEX_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvex converts TurboTitle, Phoenix Japanimation Society, generic timed, Panimator,\n"
    "Subtitle, ZeroG, MacSubtitler, SubStation Alpha and SubSonic scripts into Quenza\n"
    "scripts, one .qz file beside each input.")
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
