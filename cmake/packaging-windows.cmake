# The Windows packages, two ZIPs:
#   quorvex-VERSION-win64.zip      quorvex.exe, README.txt, WINDOWS.txt (what
#                                  is particular to Windows, docs/windows.md),
#                                  MANUAL.txt (the manual page as plain text),
#                                  docs/ (the pages README.txt links to) and
#                                  LICENSE.txt;
#   quorvex-VERSION-win64-dev.zip  the library for developers: include/quorvex/
#                                  (the C and C++ headers), lib/libquorvex.a
#                                  (static), bin/libquorvex-1.dll with its
#                                  import library lib/libquorvex.dll.a, and
#                                  LICENSE.txt.
# The texts have CR LF line ends so that every Windows editor shows them.
# What is installed without a component belongs to the program's ZIP.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)
set(QUORVEX_MANPAGE ${CMAKE_SOURCE_DIR}/docs/quorvex.1)
find_program(QUORVEX_GROFF groff REQUIRED)

set(_texts ${CMAKE_BINARY_DIR}/package-text)
add_custom_command(
  OUTPUT ${_texts}/README.txt
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/README.md -DOUT=${_texts}/README.txt
          -P ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake
  COMMENT "README.txt")
add_custom_command(
  OUTPUT ${_texts}/MANUAL.txt
  COMMAND ${CMAKE_COMMAND} -DGROFF=${QUORVEX_GROFF} -DIN=${QUORVEX_MANPAGE} -DOUT=${_texts}/MANUAL.txt
          -P ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake
  DEPENDS ${QUORVEX_MANPAGE} ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake
  COMMENT "MANUAL.txt")
add_custom_command(
  OUTPUT ${_texts}/WINDOWS.txt
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/docs/windows.md -DOUT=${_texts}/WINDOWS.txt
          -P ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/windows.md ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake
  COMMENT "WINDOWS.txt")
add_custom_command(
  OUTPUT ${_texts}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/LICENSE -DOUT=${_texts}/LICENSE.txt
          -P ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake
  COMMENT "LICENSE.txt")
# The pages README.txt links to, under the names it gives them.
file(GLOB _pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
set(_page_texts "")
foreach(page IN LISTS _pages)
  get_filename_component(_name ${page} NAME)
  add_custom_command(
    OUTPUT ${_texts}/docs/${_name}
    COMMAND ${CMAKE_COMMAND} -DIN=${page} -DOUT=${_texts}/docs/${_name} -P ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake
    DEPENDS ${page} ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake
    COMMENT "docs/${_name}")
  list(APPEND _page_texts ${_texts}/docs/${_name})
endforeach()
add_custom_target(package_texts ALL DEPENDS ${_texts}/README.txt ${_texts}/WINDOWS.txt ${_texts}/MANUAL.txt
                                            ${_texts}/LICENSE.txt ${_page_texts})

install(TARGETS quorvex RUNTIME DESTINATION . COMPONENT program)
install(FILES ${_texts}/README.txt ${_texts}/WINDOWS.txt ${_texts}/MANUAL.txt ${_texts}/LICENSE.txt
        DESTINATION . COMPONENT program)
install(FILES ${_page_texts} DESTINATION docs COMPONENT program)

install(FILES ${QUORVEX_PUBLIC_HEADERS} DESTINATION include/quorvex COMPONENT development)
install(TARGETS quorvex_static ARCHIVE DESTINATION lib COMPONENT development)
install(TARGETS quorvex_shared RUNTIME DESTINATION bin COMPONENT development
                               ARCHIVE DESTINATION lib COMPONENT development)
install(FILES ${_texts}/LICENSE.txt DESTINATION . COMPONENT development)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VERSION ${QUORVEX_VERSION_TEXT})
set(CPACK_PACKAGE_FILE_NAME quorvex-${QUORVEX_VERSION_TEXT}-win64)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program development)
set(CPACK_ARCHIVE_PROGRAM_FILE_NAME quorvex-${QUORVEX_VERSION_TEXT}-win64)
set(CPACK_ARCHIVE_DEVELOPMENT_FILE_NAME quorvex-${QUORVEX_VERSION_TEXT}-win64-dev)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
