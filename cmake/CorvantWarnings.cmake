# corvant_set_warnings(<target>): the project's warning set on one target.
function(corvant_set_warnings target)
  if(MSVC)
    # C4251/C4275: members and bases of exported classes are standard-library
    # types; every module of a host is built with the same compiler. C5041:
    # the class constants are defined out of line too, for MinGW's exports.
    target_compile_options(${target} PRIVATE /W4 /permissive- /wd4251 /wd4275 /wd5041)
    if(CORVANT_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(CORVANT_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
