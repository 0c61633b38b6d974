# Run by CPack after it made the Debian packages: each is unpacked, finished
# as Debian finishes its own packages, and packed again with dpkg-deb.
#   - The program and the shared library lose their debug information and
#     the sections that name the compiler (strip --strip-unneeded, .comment
#     and .note); the debug information goes, compressed, into a package of
#     its own beside each, quorvex-dbgsym and libquorvex1-dbgsym, as
#     /usr/lib/debug/.build-id/NN/REST.debug, which gdb finds by the build
#     ID. These are made here rather than by CPack's own debug packages,
#     whose .ddeb files list absolute paths in their md5sums and carry no
#     copyright file, which lintian rejects.
#   - The static library loses its debug information (strip --strip-debug).
#   - libquorvex1 updates the loader's cache with libc's ldconfig trigger
#     (its "triggers" file) instead of CPack's postinst and postrm scripts
#     that call ldconfig themselves.
#   - libquorvex1, libquorvex-dev and libquorvex1-dbgsym are "Multi-Arch:
#     same": installable for several architectures at once, each in its own
#     library folder.
#   - md5sums and Installed-Size are written again for what the package now
#     holds, and every file's time is SOURCE_DATE_EPOCH (the commit's time,
#     see debian-source-date.cmake), so that the same commit gives the same
#     bytes wherever it is built.
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(TOUCH touch REQUIRED)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set")
endif()
set(epoch $ENV{SOURCE_DATE_EPOCH})

# Fails with `what` unless the last command succeeded.
macro(check what)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed: ${errors}")
  endif()
endmacro()

# Whether `file` (a regular file) is an ELF object.
function(is_elf file out)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT IS_SYMLINK ${file})
    file(READ ${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

# md5sums and Installed-Size of the tree, as dpkg-gencontrol counts it: each
# file in KiB rounded up, each folder and link 1.
function(write_sums tree)
  file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
  list(SORT files)
  set(sums "")
  set(kib 0)
  foreach(f IN LISTS files)
    if(f MATCHES "^DEBIAN(/|$)")
      continue()
    endif()
    if(IS_SYMLINK ${tree}/${f} OR IS_DIRECTORY ${tree}/${f})
      math(EXPR kib "${kib} + 1")
    else()
      file(SIZE ${tree}/${f} size)
      math(EXPR kib "${kib} + (${size} + 1023) / 1024")
      file(MD5 ${tree}/${f} md5)
      string(APPEND sums "${md5}  ${f}\n")
    endif()
  endforeach()
  file(REMOVE ${tree}/DEBIAN/md5sums)
  if(NOT sums STREQUAL "")
    file(WRITE ${tree}/DEBIAN/md5sums "${sums}")
    file(CHMOD ${tree}/DEBIAN/md5sums PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  file(READ ${tree}/DEBIAN/control control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+" "\nInstalled-Size: ${kib}" control "${control}")
  file(WRITE ${tree}/DEBIAN/control "${control}")
endfunction()

# Packs `tree` into `deb`, every time set to SOURCE_DATE_EPOCH.
function(pack tree deb)
  execute_process(COMMAND ${TOUCH} -h -d @${epoch} ${tree} RESULT_VARIABLE result ERROR_VARIABLE errors)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true ${tree}/*)
  foreach(e IN LISTS entries)
    execute_process(COMMAND ${TOUCH} -h -d @${epoch} ${e} RESULT_VARIABLE result ERROR_VARIABLE errors)
    check("touch ${e}")
  endforeach()
  file(REMOVE ${deb})
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip --build ${tree} ${deb}
                  OUTPUT_QUIET RESULT_VARIABLE result ERROR_VARIABLE errors)
  check("dpkg-deb --build ${deb}")
endfunction()

# Moves the debug information of the ELF files in `tree` into the tree of
# the package `name`-dbgsym; gives the build IDs in `ids`.
function(split_debug tree name ids)
  set(found "")
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${tree}/usr/*)
  list(SORT files)
  foreach(f IN LISTS files)
    is_elf(${f} elf)
    if(NOT elf)
      continue()
    endif()
    execute_process(COMMAND ${CPACK_QUORVEX_READELF} -n ${f} OUTPUT_VARIABLE notes
                    RESULT_VARIABLE result ERROR_VARIABLE errors)
    check("readelf -n ${f}")
    if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
      message(FATAL_ERROR "${f} has no build ID")
    endif()
    set(dir ${tree}-dbgsym/usr/lib/debug/.build-id/${CMAKE_MATCH_1})
    set(debug ${dir}/${CMAKE_MATCH_2}.debug)
    list(APPEND found ${CMAKE_MATCH_1}${CMAKE_MATCH_2})
    file(MAKE_DIRECTORY ${dir})
    execute_process(COMMAND ${CPACK_QUORVEX_OBJCOPY} --only-keep-debug --compress-debug-sections ${f} ${debug}
                    RESULT_VARIABLE result ERROR_VARIABLE errors)
    check("objcopy --only-keep-debug ${f}")
    file(CHMOD ${debug} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    execute_process(COMMAND ${CPACK_QUORVEX_OBJCOPY} --strip-unneeded --remove-section=.comment
                            --remove-section=.note --add-gnu-debuglink=${debug} ${f}
                    RESULT_VARIABLE result ERROR_VARIABLE errors)
    check("objcopy --strip-unneeded ${f}")
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "${name} holds no ELF file")
  endif()
  set(${ids} ${found} PARENT_SCOPE)
endfunction()

set(dbgsym_packages "")
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(file_name ${deb} NAME)
  get_filename_component(folder ${deb} DIRECTORY)
  if(NOT file_name MATCHES "^([^_]+)_([^_]+)_([^_]+)\\.deb$")
    continue()
  endif()
  set(name ${CMAKE_MATCH_1})
  set(version ${CMAKE_MATCH_2})
  set(arch ${CMAKE_MATCH_3})
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/remade/${name})
  file(REMOVE_RECURSE ${tree} ${tree}-dbgsym)
  file(MAKE_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}/remade)
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${deb} ${tree} RESULT_VARIABLE result ERROR_VARIABLE errors)
  check("dpkg-deb --raw-extract ${file_name}")
  file(READ ${tree}/DEBIAN/control control)

  if(name MATCHES "^libquorvex")
    if(name MATCHES "^libquorvex[0-9]")
      file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
    endif()
    if(NOT control MATCHES "\nMulti-Arch: ")
      string(REGEX REPLACE "\nPriority: ([^\n]*)" "\nPriority: \\1\nMulti-Arch: same" control "${control}")
      file(WRITE ${tree}/DEBIAN/control "${control}")
    endif()
  endif()

  if(name IN_LIST CPACK_QUORVEX_DBGSYM_PACKAGES)
    split_debug(${tree} ${name} ids)
    list(JOIN ids " " ids)
    set(multi_arch "")
    if(control MATCHES "\nMulti-Arch: same")
      set(multi_arch "Multi-Arch: same\n")
    endif()
    # Debian's own: no copyright file or changelog of its own, but its
    # documents' folder a link to those of the package it belongs to.
    file(MAKE_DIRECTORY ${tree}-dbgsym/DEBIAN ${tree}-dbgsym/usr/share/doc)
    file(CREATE_LINK ${name} ${tree}-dbgsym/usr/share/doc/${name}-dbgsym SYMBOLIC)
    file(WRITE ${tree}-dbgsym/DEBIAN/control
"Package: ${name}-dbgsym
Source: ${CPACK_DEBIAN_PACKAGE_SOURCE}
Version: ${version}
Auto-Built-Package: debug-symbols
Architecture: ${arch}
Maintainer: ${CPACK_PACKAGE_CONTACT}
Installed-Size: 0
Depends: ${name} (= ${version})
Section: debug
Priority: optional
${multi_arch}Description: debug symbols for ${name}
Build-Ids: ${ids}
")
    write_sums(${tree}-dbgsym)
    set(dbgsym ${CPACK_PACKAGE_DIRECTORY}/${name}-dbgsym_${version}_${arch}.deb)
    pack(${tree}-dbgsym ${dbgsym})
    file(REMOVE_RECURSE ${tree}-dbgsym)
    list(APPEND dbgsym_packages ${dbgsym})
  endif()

  foreach(archive IN LISTS CPACK_QUORVEX_STATIC_LIBRARIES)
    if(EXISTS ${tree}/${archive})
      execute_process(COMMAND ${CPACK_QUORVEX_OBJCOPY} --strip-debug --enable-deterministic-archives
                              --remove-section=.comment --remove-section=.note ${tree}/${archive}
                      RESULT_VARIABLE result ERROR_VARIABLE errors)
      check("objcopy --strip-debug ${archive}")
    endif()
  endforeach()

  write_sums(${tree})
  pack(${tree} ${deb})
  file(REMOVE_RECURSE ${tree})
endforeach()
foreach(d IN LISTS dbgsym_packages)
  message(STATUS "- package: ${d} generated.")
endforeach()
