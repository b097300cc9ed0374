# The fuzz harnesses, fuzz/<name>_fuzz.cpp; read by fuzz/CMakeLists.txt (the
# libFuzzer programs fuzz_<name>) and tests/CMakeLists.txt (the replays of
# their committed inputs, fuzz_replay_<name>). CORVANT_FUZZ_HARNESSES: the
# names.
set(_corvant_fuzz_sources
  charset_fuzz.cpp
  double_to_text_fuzz.cpp
  gbk_round_trip_fuzz.cpp
  hex_fuzz.cpp
  real_text_fuzz.cpp
  record_fuzz.cpp
  split_replace_fuzz.cpp
  target_text_fuzz.cpp
  text_to_number_fuzz.cpp)
list(TRANSFORM _corvant_fuzz_sources REPLACE "_fuzz\\.cpp$" "" OUTPUT_VARIABLE CORVANT_FUZZ_HARNESSES)

# corvant_fuzz_extra_sources(<name> <var>): sources that a harness compiles
# in itself, for functions internal to a library.
function(corvant_fuzz_extra_sources name out)
  set(sources "")
  if(name STREQUAL "real_text")
    list(APPEND sources "${PROJECT_SOURCE_DIR}/framework/real_text.cpp")
  endif()
  if(name STREQUAL "target_text")
    list(APPEND sources "${PROJECT_SOURCE_DIR}/framework/postgres/postgres_target.cpp"
                        "${PROJECT_SOURCE_DIR}/framework/target_text.cpp")
  endif()
  set(${out} "${sources}" PARENT_SCOPE)
endfunction()
