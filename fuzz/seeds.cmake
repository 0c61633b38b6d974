# Gathers the starting corpus of every fuzz target from the test fixtures, the
# examples, the regression inputs and the real scripts beside the project.
#   cmake -DSRC=<source folder> -DOUT=<seeds folder> -P seeds.cmake
file(GLOB_RECURSE fixtures LIST_DIRECTORIES false ${SRC}/tests/e2e/*)
list(FILTER fixtures INCLUDE REGEX "/in/")
file(GLOB_RECURSE data LIST_DIRECTORIES false ${SRC}/tests/data/*)
file(GLOB examples LIST_DIRECTORIES false ${SRC}/examples/*)
set(candidates ${fixtures} ${data} ${examples})
file(GLOB real ${SRC}/../shared/corpus/real/*.ssa)
list(APPEND candidates ${real})

# Extension (lower case) to target.
set(target_tts tts)
set(target_tt tts)
set(target_pjs pjs)
set(target_tim pjs)
set(target_pan pan)
set(target_sb sb)
set(target_zeg zeg)
set(target_scr scr)
set(target_ssa ssa)
set(target_sub sub)

file(REMOVE_RECURSE ${OUT})
foreach(name tts pjs pan sb zeg scr ssa sub time stream text lines fields nextbynumber scan convert args)
  file(MAKE_DIRECTORY ${OUT}/${name})
endforeach()

foreach(f IN LISTS candidates)
  get_filename_component(dir ${f} DIRECTORY)
  get_filename_component(ext ${f} LAST_EXT)
  string(TOLOWER "${ext}" ext)
  string(REGEX REPLACE "^\\." "" ext "${ext}")
  # A regression input belongs to the target its folder names.
  set(name "")
  if(dir MATCHES "/tests/data/regressions/([a-z]+)$")
    set(name ${CMAKE_MATCH_1})
  elseif(DEFINED target_${ext})
    set(name ${target_${ext}})
  endif()
  if(name STREQUAL "" OR NOT IS_DIRECTORY ${OUT}/${name})
    continue()
  endif()
  file(SHA1 ${f} hash)
  configure_file(${f} ${OUT}/${name}/${hash} COPYONLY)
  # Time texts sit in every timed script: the time target reads them too,
  # its first byte then choosing the resolution.
  if(NOT name STREQUAL "time" AND NOT name STREQUAL "stream")
    file(SIZE ${f} size)
    if(size LESS 4096)
      configure_file(${f} ${OUT}/time/${hash} COPYONLY)
    endif()
    # Any script is a fine stream; the real ones bring their byte order marks.
    if(size LESS 65536)
      configure_file(${f} ${OUT}/stream/${hash} COPYONLY)
      configure_file(${f} ${OUT}/text/${hash} COPYONLY)
      configure_file(${f} ${OUT}/lines/${hash} COPYONLY)
      configure_file(${f} ${OUT}/fields/${hash} COPYONLY)
      configure_file(${f} ${OUT}/scan/${hash} COPYONLY)
      configure_file(${f} ${OUT}/convert/${hash} COPYONLY)
    endif()
  endif()
endforeach()

# "0" selects hundredths, "2" thousandths, "3" ten-thousandths, "1" tenths.
set(times
  "00:01:02.50" "0  1:2:3.4" "01.2.3.4" "01 2 3 4" "01:02:03,04" "01:02:03" "01::02:03.00"
  "0x1:00:00.00" "01:02:03.100" "01:02:03.-5" "01:02:03. 5" "01:75:80.00" "20:00:01.123"
  "30:00:01.1234" "10:00:01.5" "099999999999999999999:99:99.99" "54294967295:0:0.0")
set(i 0)
foreach(t IN LISTS times)
  file(WRITE ${OUT}/time/literal${i} "${t}")
  math(EXPR i "${i} + 1")
endforeach()

# The command line: the argument lists of the end-to-end cases, one word a line.
file(GLOB_RECURSE arg_lists LIST_DIRECTORIES false ${SRC}/tests/e2e/*/args)
foreach(f IN LISTS arg_lists)
  file(SHA1 ${f} hash)
  configure_file(${f} ${OUT}/args/${hash} COPYONLY)
endforeach()
file(WRITE ${OUT}/args/words "a \"b c\"d \"\" -v\r\n@x")
