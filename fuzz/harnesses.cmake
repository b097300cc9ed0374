# corvant_fuzz_harnesses(<var>): the names of the fuzz harnesses
# (fuzz/<name>_fuzz.cpp) whose members are built in this tree, each with the
# source file that holds them; a harness whose members have not landed yet is
# left out, so that the build never depends on them.
#
# corvant_fuzz_extra_sources(<name> <var>): sources that a harness compiles
# in itself, for functions internal to a library.
function(corvant_fuzz_harnesses out)
  set(requires_text_to_number string_helper/number_text.cpp)
  set(requires_double_to_text string_helper/number_text.cpp)
  set(requires_record string_helper/number_text.cpp)
  set(requires_hex string_helper/hex.cpp)
  set(requires_split_replace string_helper/split_replace.cpp)
  set(requires_charset string_helper/charset.cpp)
  set(requires_gbk_round_trip string_helper/charset.cpp)
  set(requires_real_text framework/RealText.cpp)
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp")
  set(names "")
  foreach(source IN LISTS sources)
    get_filename_component(name "${source}" NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name "${name}")
    set(ready TRUE)
    foreach(required IN LISTS requires_${name})
      if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${required}")
        set(ready FALSE)
      endif()
    endforeach()
    if(ready)
      list(APPEND names "${name}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(corvant_fuzz_extra_sources name out)
  set(sources "")
  if(name STREQUAL "real_text")
    list(APPEND sources "${PROJECT_SOURCE_DIR}/framework/RealText.cpp")
  endif()
  set(${out} "${sources}" PARENT_SCOPE)
endfunction()
