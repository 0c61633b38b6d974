# Windows: a version resource (product, version, copyright and licence, as
# Explorer shows them under Properties, Details) for quorvex.exe and the
# DLL, from cmake/quorvex-version.rc.in:
#   quorvex_version_resource(TARGET FILE TYPE DESCRIPTION)
# TYPE is VFT_APP or VFT_DLL.
enable_language(RC)

file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE _copyright REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) " "" QUORVEX_COPYRIGHT_HOLDER "${_copyright}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)

function(quorvex_version_resource target file type description)
  set(QUORVEX_RC_FILE ${file})
  set(QUORVEX_RC_TYPE ${type})
  set(QUORVEX_RC_DESCRIPTION ${description})
  get_filename_component(QUORVEX_RC_NAME ${file} NAME_WE)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}-version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/quorvex-version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
