# Writes the machine-readable Debian copyright file from LICENSE: the
# copyright holder from its "Copyright (c)" line and the licence text after it.
#   included by packaging.cmake; sets QUORVEX_COPYRIGHT_FILE
set(_license ${CMAKE_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_license})
file(READ ${_license} _text)
if(NOT _text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE has no \"Copyright (c)\" line followed by the licence text")
endif()
set(_holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" _body)
# Continuation lines start with a blank; an empty line becomes " .".
string(REPLACE "\n" "\n " _body " ${_body}")
string(REPLACE "\n \n" "\n .\n" _body "${_body}")

set(QUORVEX_COPYRIGHT_FILE ${CMAKE_BINARY_DIR}/package-docs/copyright)
file(CONFIGURE OUTPUT ${QUORVEX_COPYRIGHT_FILE} CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: quorvex
Upstream-Contact: ${QUORVEX_CONTACT_NAME} <${QUORVEX_CONTACT_EMAIL}>
Source: https://${QUORVEX_CONTACT_WEB}

Files: *
Copyright: ${_holder}
License: Expat

License: Expat
${_body}
")
