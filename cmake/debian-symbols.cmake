# Writes the Debian symbols file of libquorvex1 from the names the shared
# library exports (each of the version node QUORVEX_1), so that programs
# built against it depend on the version that brought each name.
#   cmake -DNM=nm -DLIBRARY=libquorvex.so.1 -DVERSION=2.6c -DOUT=symbols -P debian-symbols.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" listing "${listing}")
set(names "")
foreach(line IN LISTS listing)
  # "0000000000012345 T qz_convert@@QUORVEX_1"
  if(line MATCHES "^[0-9a-f]+ [A-Za-z] ([^ @]+)@@(QUORVEX_[0-9]+)$")
    list(APPEND names "${CMAKE_MATCH_1}@${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT names)
  message(FATAL_ERROR "${LIBRARY} exports no versioned name")
endif()
list(SORT names)
set(text "libquorvex.so.1 libquorvex1 #MINVER#\n* Build-Depends-Package: libquorvex-dev\n")
foreach(name IN LISTS names)
  string(APPEND text " ${name} ${VERSION}\n")
endforeach()
file(WRITE ${OUT} "${text}")
