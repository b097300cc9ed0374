# corvant_agreement writes what StringHelper gives for a large fixed set of
# inputs. The Linux build's lines are the reference: given them in
# CORVANT_AGREEMENT_REFERENCE (scripts/test-windows does), the suite of
# another build (the Windows DLL under Wine) checks that it writes the very
# same lines.
add_executable(corvant_agreement "${PROJECT_SOURCE_DIR}/tests/agreement/agreement.cpp")
target_link_libraries(corvant_agreement PRIVATE corvant_basicdata_internal)
corvant_set_warnings(corvant_agreement)

set(CORVANT_AGREEMENT_REFERENCE "" CACHE FILEPATH
    "Lines of another build's corvant_agreement to compare this build's with")
if(CORVANT_AGREEMENT_REFERENCE)
  add_test(NAME agreement_with_reference_build
    COMMAND corvant_agreement --out "${PROJECT_BINARY_DIR}/agreement-this-build.txt"
            --compare "${CORVANT_AGREEMENT_REFERENCE}")
  set_tests_properties(agreement_with_reference_build PROPERTIES TIMEOUT 600)
endif()
