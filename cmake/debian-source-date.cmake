# Read by CPack before it packages (CPACK_PROJECT_CONFIG_FILE): the time
# every file of the Debian packages carries, SOURCE_DATE_EPOCH, unless the
# environment sets it: the time of the commit that is packaged, or, outside
# a git checkout, of the changelog's first entry. CPack's DEB generator and
# dpkg-deb both honour it.
if(NOT CPACK_GENERATOR STREQUAL "DEB" OR DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
find_program(QUORVEX_GIT git)
set(_epoch "")
if(QUORVEX_GIT AND EXISTS ${CPACK_QUORVEX_SOURCE_DIR}/.git)
  execute_process(COMMAND ${QUORVEX_GIT} -C ${CPACK_QUORVEX_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT _epoch MATCHES "^[0-9]+$")
  find_program(QUORVEX_DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
  execute_process(COMMAND ${QUORVEX_DPKG_PARSECHANGELOG} -l ${CPACK_QUORVEX_CHANGELOG} -STimestamp
                  OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT _epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no time for SOURCE_DATE_EPOCH from git or ${CPACK_QUORVEX_CHANGELOG}")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${_epoch})
