# The compiler and linker flags of a distribution's build, included before
# project() (QUORVEX_DISTRIBUTION_FLAGS, on in the package preset):
#   - each of CPPFLAGS, CXXFLAGS and LDFLAGS as the environment gives it, or,
#     where it is not set, as dpkg-buildflags gives it (with Debian's
#     hardening=+all unless DEB_BUILD_MAINT_OPTIONS says otherwise), run in
#     the source folder so that its -ffile-prefix-map names that folder;
#   - -g always, for the debug-symbols packages;
#   - the source and the build folder mapped to "." and "build" in the
#     debug information and in __FILE__, so that the same commit built in
#     any two folders gives the same bytes (the last map that matches wins,
#     and the build folder may lie inside the source folder).
# A first configure sets the cache; later ones keep what it holds.
if(DEFINED CACHE{CMAKE_CXX_FLAGS})
  return()
endif()

find_program(QUORVEX_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  if(DEFINED ENV{${kind}})
    set(_${kind} "$ENV{${kind}}")
  elseif(QUORVEX_DPKG_BUILDFLAGS)
    execute_process(COMMAND ${QUORVEX_DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE _${kind} OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
  else()
    set(_${kind} "")
  endif()
endforeach()

set(_compile "${_CPPFLAGS} ${_CXXFLAGS}")
if(NOT _compile MATCHES "(^| )-g( |$)")
  string(APPEND _compile " -g")
endif()
if(NOT _compile MATCHES "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=")
  string(APPEND _compile " -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.")
endif()
string(APPEND _compile " -ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
string(STRIP "${_compile}" _compile)
string(STRIP "${_LDFLAGS}" _LDFLAGS)

set(CMAKE_CXX_FLAGS "${_compile}" CACHE STRING "Flags used by the CXX compiler during all build types.")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS "${_LDFLAGS}" CACHE STRING "Flags used by the linker during all build types.")
endforeach()
message(STATUS "Distribution flags: ${_compile}; linker: ${_LDFLAGS}")
