# Embeds the application manifest (cmake/quorvex.manifest.in) in quorvex.exe
# as its resource 1 of type 24 (RT_MANIFEST), through a generated .rc file.
enable_language(RC)

set(QUORVEX_MANIFEST_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(_manifest ${CMAKE_CURRENT_BINARY_DIR}/generated/quorvex.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/quorvex.manifest.in ${_manifest} @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/quorvex.rc
     CONTENT "1 24 \"${_manifest}\"\n")
target_sources(quorvex PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated/quorvex.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/generated/quorvex.rc PROPERTIES OBJECT_DEPENDS ${_manifest})
