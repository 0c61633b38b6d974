# Installs web/node_modules as package-lock.json pins it, unless it already
# stands as pinned (npm writes node_modules/.package-lock.json after an install).
if(EXISTS node_modules/.package-lock.json AND NOT package-lock.json IS_NEWER_THAN node_modules/.package-lock.json)
  return()
endif()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "npm ci in web/ failed (status ${status})")
endif()
