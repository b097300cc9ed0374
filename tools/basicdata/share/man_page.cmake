# Makes the man page of basicdata with help2man: the program's --help and
# --version, the sections of basicdata.h2m, and a COMMANDS section of each
# command's own help ('basicdata help COMMAND').
#
#   cmake -DTOOL=... -DHELP2MAN=... -DSECTIONS=basicdata.h2m -DOUTPUT=basicdata.1 -P man_page.cmake
foreach(required TOOL HELP2MAN SECTIONS OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "man_page.cmake needs -D${required}=...")
  endif()
endforeach()

function(run_tool out)
  execute_process(COMMAND "${TOOL}" ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} ${ARGN} failed (${status})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text as it stands, for a .nf block of roff.
function(roff_literal out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The commands, from the "Commands:" block of the overall help.
run_tool(overview help)
string(REGEX MATCH "Commands:\n([^\n]+\n)+" block "${overview}")
string(REGEX MATCHALL "\n  [a-z]+ " names "${block}")
if(NOT names)
  message(FATAL_ERROR "no commands in the help of ${TOOL}")
endif()

file(READ "${SECTIONS}" sections)
set(commands "[COMMANDS]\n")
foreach(entry IN LISTS names)
  string(STRIP "${entry}" name)
  run_tool(help help "${name}")
  roff_literal(help "${help}")
  string(APPEND commands ".SS ${name}\n.nf\n${help}.fi\n")
  if(name STREQUAL "check")
    # The rules that check runs, as 'basicdata rules' lists them.
    run_tool(rules rules)
    roff_literal(rules "${rules}")
    string(APPEND commands ".PP\nThe rules:\n.nf\n${rules}.fi\n")
  endif()
endforeach()

get_filename_component(folder "${OUTPUT}" DIRECTORY)
set(include "${folder}/basicdata-man.h2m")
file(WRITE "${include}" "${sections}\n${commands}")
# The first line of --version ("basicdata 1.2.3"); the others name libraries.
run_tool(version --version)
string(REGEX REPLACE "\n.*" "" version "${version}")
execute_process(
  COMMAND "${HELP2MAN}" --no-info --section=1 "--version-string=${version}" "--include=${include}"
    "--output=${OUTPUT}" "${TOOL}"
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed (${status}): ${errors}")
endif()
