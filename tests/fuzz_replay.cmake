# The fuzz harnesses' committed inputs, replayed in every build with a plain
# main in place of libFuzzer (fuzz/replay_main.cpp): the initial corpus of
# each harness, fuzz/corpus/<name>/, and every input that once made it fail,
# fuzz/regressions/<name>/. Under the sanitizer build the replays run with
# AddressSanitizer and UndefinedBehaviorSanitizer too.
#
# On Windows only the harnesses whose oracle is not the C library run (the
# others compare with this system's C library, which the Windows runtime is
# not); ICU, the oracle of gbk_round_trip and of charset's well-formed
# cases, is a Linux test dependency only.
if(WIN32)
  set(CORVANT_FUZZ_REPLAYS split_replace real_text charset record)
else()
  find_package(ICU REQUIRED COMPONENTS uc)
  include("${PROJECT_SOURCE_DIR}/fuzz/harnesses.cmake")
  corvant_fuzz_harnesses(CORVANT_FUZZ_REPLAYS)
endif()
include("${PROJECT_SOURCE_DIR}/fuzz/harnesses.cmake")
foreach(name IN LISTS CORVANT_FUZZ_REPLAYS)
  set(source "${PROJECT_SOURCE_DIR}/fuzz/${name}_fuzz.cpp")
  add_executable(fuzz_replay_${name} "${source}" "${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp")
  corvant_fuzz_extra_sources(${name} extra)
  target_sources(fuzz_replay_${name} PRIVATE ${extra})
  target_link_libraries(fuzz_replay_${name} PRIVATE corvant_basicdata_internal)
  if(NOT WIN32 AND name MATCHES "^(gbk_round_trip|charset)$")
    target_link_libraries(fuzz_replay_${name} PRIVATE ICU::uc)
    target_compile_definitions(fuzz_replay_${name} PRIVATE CORVANT_FUZZ_WITH_ICU=1)
  endif()
  corvant_set_warnings(fuzz_replay_${name})
  add_test(NAME fuzz_replay_${name}
    COMMAND fuzz_replay_${name} "${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}"
            "${PROJECT_SOURCE_DIR}/fuzz/regressions/${name}")
  set_tests_properties(fuzz_replay_${name} PROPERTIES TIMEOUT 600 LABELS "fuzz")
endforeach()
