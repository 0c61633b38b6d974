# Compresses IN into OUT the way Debian wants documents compressed: gzip at
# the highest level, without the file's name and time, so that the same input
# always gives the same bytes.
#   cmake -DGZIP=<gzip> -DIN=<file> -DOUT=<file.gz> -P gzip-file.cmake
execute_process(COMMAND ${GZIP} -9 -n -c ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "gzip of ${IN} failed")
endif()
