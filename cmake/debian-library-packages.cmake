# Run by CPack after it made the Debian packages: what its DEB generator
# cannot write is put into the two library packages, as Debian wants them.
#   - libquorvex1 updates the loader's cache with libc's ldconfig trigger
#     (its "triggers" file) instead of CPack's postinst and postrm scripts
#     that call ldconfig themselves;
#   - libquorvex1 and libquorvex-dev are "Multi-Arch: same": installable for
#     several architectures at once, each in its own library folder.
# Each is unpacked, changed and packed again with dpkg-deb.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${deb} NAME)
  if(NOT name MATCHES "^libquorvex")
    continue()
  endif()
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/remade/${name})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}/remade)
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${deb} ${tree} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not unpack ${name}")
  endif()
  if(name MATCHES "^libquorvex[0-9]")
    file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  endif()
  file(READ ${tree}/DEBIAN/control control)
  if(NOT control MATCHES "\nMulti-Arch: ")
    string(REGEX REPLACE "\nPriority: ([^\n]*)" "\nPriority: \\1\nMulti-Arch: same" control "${control}")
    file(WRITE ${tree}/DEBIAN/control "${control}")
  endif()
  file(REMOVE ${deb})
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip --build ${tree} ${deb}
                  OUTPUT_QUIET RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not pack ${name}")
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
