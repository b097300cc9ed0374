# The C# example of docs/c-api.md, as an engineer copies it: the first
# ```csharp block compiled with mcs beside Corvant.cs and run under mono in a
# folder of its own; what it prints must be what the example shows.
#
#   cmake -DDOCUMENT=... -DBINDING=.../Corvant.cs -DMCS=... -DMONO=...
#         -DWORK_DIR=... -P document_example.cmake
file(READ "${DOCUMENT}" text)
string(FIND "${text}" "```csharp\n" start)
if(start LESS 0)
  message(FATAL_ERROR "${DOCUMENT} has no C# example")
endif()
math(EXPR start "${start} + 10")
string(SUBSTRING "${text}" ${start} -1 rest)
string(FIND "${rest}" "```" end)
string(SUBSTRING "${rest}" 0 ${end} example)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/ShipReport.cs" "${example}")
execute_process(COMMAND "${MCS}" -nologo -warnaserror+ -out:ShipReport.exe ShipReport.cs "${BINDING}"
  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the example does not compile:\n${output}")
endif()
execute_process(COMMAND "${MONO}" ShipReport.exe
  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT output STREQUAL "Lpp 185\n中\n")
  message(FATAL_ERROR "the example answered ${status} and printed:\n${output}${errors}")
endif()
if(NOT EXISTS "${WORK_DIR}/ship.db")
  message(FATAL_ERROR "the example made no ship.db")
endif()
message(STATUS "the C# example of ${DOCUMENT} runs")
