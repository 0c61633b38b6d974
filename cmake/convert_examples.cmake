# Runs quorvex -v on every example script in DIR, writing the .qz files there.
file(GLOB scripts RELATIVE ${DIR} ${DIR}/*.*)
list(FILTER scripts EXCLUDE REGEX "\\.(qz|md|txt)$")
list(SORT scripts)
execute_process(COMMAND ${QUORVEX} -v ${scripts} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE status)
message(STATUS "Converted scripts are in ${DIR}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quorvex reported a failed file (exit status ${status})")
endif()
