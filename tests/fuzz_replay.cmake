# The fuzz harnesses' committed inputs, replayed in every build with a plain
# main in place of libFuzzer (fuzz/replay_main.cpp): the initial corpus of
# each harness, fuzz/corpus/<name>/, and every input that once made it fail,
# fuzz/regressions/<name>/. Under the sanitizer build the replays run with
# AddressSanitizer and UndefinedBehaviorSanitizer too. POSIX only: the
# oracles take the C library of this system as their reference.
if(UNIX AND EXISTS "${PROJECT_SOURCE_DIR}/fuzz/harnesses.cmake")
  find_package(ICU COMPONENTS uc)
  include("${PROJECT_SOURCE_DIR}/fuzz/harnesses.cmake")
  corvant_fuzz_harnesses(CORVANT_FUZZ_REPLAYS)
  foreach(name IN LISTS CORVANT_FUZZ_REPLAYS)
    set(source "${PROJECT_SOURCE_DIR}/fuzz/${name}_fuzz.cpp")
    if(name STREQUAL "gbk_round_trip" AND NOT ICU_FOUND)
      continue()
    endif()
    add_executable(fuzz_replay_${name} "${source}" "${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp")
    corvant_fuzz_extra_sources(${name} extra)
    target_sources(fuzz_replay_${name} PRIVATE ${extra})
    target_link_libraries(fuzz_replay_${name} PRIVATE corvant_basicdata_internal)
    if(name STREQUAL "gbk_round_trip")
      target_link_libraries(fuzz_replay_${name} PRIVATE ICU::uc)
    endif()
    corvant_set_warnings(fuzz_replay_${name})
    add_test(NAME fuzz_replay_${name}
      COMMAND fuzz_replay_${name} "${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}"
              "${PROJECT_SOURCE_DIR}/fuzz/regressions/${name}")
    set_tests_properties(fuzz_replay_${name} PROPERTIES TIMEOUT 600 LABELS "fuzz")
  endforeach()
endif()
