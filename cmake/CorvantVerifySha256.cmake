# corvant_verify_sha256(<list file> <folder> <result var>): checks every
# "<sha256>  <file name>" line of <list file> ('#' lines are comments)
# against the file of that name in <folder>. <result var> is set to "" when
# all match, else to a text naming each file that is missing or differs.
#
# As a script (-P) it stops with an error on any difference:
#   cmake -DLIST=... -DDIR=... [-DSTAMP=...] -P CorvantVerifySha256.cmake
function(corvant_verify_sha256 list_file dir result_var)
  file(STRINGS "${list_file}" lines REGEX "^[0-9a-f]+  [^ ]+$")
  set(problems "")
  if(NOT lines)
    set(problems "no checksums in ${list_file}")
  endif()
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^([0-9a-f]+)  (.+)$" "\\1" expected "${line}")
    string(REGEX REPLACE "^([0-9a-f]+)  (.+)$" "\\2" name "${line}")
    if(NOT EXISTS "${dir}/${name}")
      string(APPEND problems "\n  ${dir}/${name}: missing")
      continue()
    endif()
    file(SHA256 "${dir}/${name}" actual)
    if(NOT actual STREQUAL expected)
      string(APPEND problems "\n  ${dir}/${name}: SHA-256 ${actual}, expected ${expected}")
    endif()
  endforeach()
  set(${result_var} "${problems}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED LIST AND DEFINED DIR)
  corvant_verify_sha256("${LIST}" "${DIR}" problems)
  if(problems)
    message(FATAL_ERROR "refusing to build with unverified files:${problems}")
  endif()
  if(DEFINED STAMP)
    file(WRITE "${STAMP}" "verified\n")
  endif()
endif()
