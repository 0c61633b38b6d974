# Lays out the Python module quorvex as python3-quorvex installs it: builds
# its wheel from a copy of python/ with the system's setuptools (the hook
# pip calls, with no network and nothing fetched) and unpacks it into OUT,
# the future /usr/lib/python3/dist-packages: the package folder and its
# .dist-info, without RECORD (its hashes are dpkg's business there, as
# Debian's own Python packages have it) and top_level.txt (a remnant of
# eggs, which nothing reads from a .dist-info).
#   cmake -DPYTHON=python3 -DSOURCE=python -DWORK=<folder> -DOUT=<folder> -P python-tree.cmake
file(REMOVE_RECURSE ${WORK} ${OUT})
file(COPY ${SOURCE}/ DESTINATION ${WORK}/source PATTERN __pycache__ EXCLUDE PATTERN "*.egg-info" EXCLUDE
     PATTERN build EXCLUDE PATTERN tests EXCLUDE)
file(MAKE_DIRECTORY ${WORK}/wheel ${OUT})
execute_process(
  COMMAND ${PYTHON} -c "import sys, setuptools.build_meta as b; print(b.build_wheel(sys.argv[1]))" ${WORK}/wheel
  WORKING_DIRECTORY ${WORK}/source
  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The wheel of the Python module could not be built:\n${log}")
endif()
file(GLOB wheel ${WORK}/wheel/*.whl)
file(ARCHIVE_EXTRACT INPUT ${wheel} DESTINATION ${OUT})
file(GLOB record ${OUT}/*.dist-info/RECORD ${OUT}/*.dist-info/top_level.txt)
file(REMOVE ${record})
