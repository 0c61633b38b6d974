# Writes quorvex.pc for the prefix the install goes to (run at install time,
# so that "cmake --install --prefix DIR" gives a file that names DIR).
#   cmake -DIN=quorvex.pc.in -DOUT=<file> -DQUORVEX_PC_PREFIX=<prefix> -D... -P pkgconfig-file.cmake
configure_file(${IN} ${OUT} @ONLY)
