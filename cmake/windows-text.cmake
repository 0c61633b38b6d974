# Writes a text file for the Windows package with CR LF line ends.
#   -DIN=<file> -DOUT=<file>       copies IN
#   -DGROFF=<groff> -DIN=<page.1>  renders the manual page IN as plain text
if(GROFF)
  execute_process(
    COMMAND ${GROFF} -man -Tascii -P-cbou -rHY=0 ${IN}
    OUTPUT_VARIABLE text
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "Rendering ${IN} failed: ${errors}")
  endif()
else()
  file(READ ${IN} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
