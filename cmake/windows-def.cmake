# Writes the module-definition file of libquorvex-1.dll: the qz_ functions
# that the static library defines, the C interface alone, as libquorvex.so.1
# exports them (the C++ header is inline over them).
#   cmake -DNM=<nm> -DLIBRARY=libquorvex.a -DOUT=quorvex.def -P windows-def.cmake
execute_process(COMMAND ${NM} --defined-only ${LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ T qz_[a-z0-9_]+" found "${listing}")
set(names "")
foreach(line IN LISTS found)
  string(REGEX REPLACE "^[0-9a-f]+ T " "" name "${line}")
  list(APPEND names ${name})
endforeach()
if(NOT names)
  message(FATAL_ERROR "${LIBRARY} defines no qz_ function")
endif()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names "\n  " names)
file(CONFIGURE OUTPUT ${OUT} CONTENT "EXPORTS\n  ${names}\n" @ONLY)
