# corvant_check_source_lists(<root>): fails when a .cpp or .c file of the
# project's folders is named in no CMake file of the tree. Sources are listed,
# never globbed; this check makes sure that a file is not left lying beside
# the lists, unbuilt and untested, when someone forgets to add it (or removes
# it from a list but not from the tree).
#
# A file counts as named when some CMakeLists.txt or *.cmake of the tree holds
# its path relative to the project's root or to that CMake file's folder, as
# a word of its own: after a blank, a quote, a parenthesis or a variable's
# "}/" (as in ${PROJECT_SOURCE_DIR}/folder/file.cpp).
#
# Also a script: cmake -DSOURCE_DIR=<root> -P CorvantSourceLists.cmake
function(corvant_check_source_lists root)
  set(folders basic_data bench capi common examples framework fuzz library_entry string_helper tests tools)
  set(patterns "")
  foreach(folder IN LISTS folders)
    list(APPEND patterns "${root}/${folder}/*.cpp" "${root}/${folder}/*.c")
  endforeach()
  file(GLOB_RECURSE files RELATIVE "${root}" ${patterns})
  # The CMake files of the project's own folders only: a build folder inside
  # the checkout (with a Wine prefix, say) is never walked.
  file(GLOB lists "${root}/CMakeLists.txt")
  foreach(folder IN LISTS folders ITEMS cmake)
    file(GLOB_RECURSE folder_lists "${root}/${folder}/CMakeLists.txt" "${root}/${folder}/*.cmake")
    list(APPEND lists ${folder_lists})
  endforeach()

  set(texts "")
  set(index 0)
  foreach(list_file IN LISTS lists)
    file(READ "${list_file}" text)
    get_filename_component(dir "${list_file}" DIRECTORY)
    set(text_${index} "\n${text}")
    set(dir_${index} "${dir}")
    math(EXPR index "${index} + 1")
  endforeach()
  math(EXPR last "${index} - 1")

  set(unlisted "")
  foreach(file IN LISTS files)
    set(found FALSE)
    foreach(i RANGE ${last})
      file(RELATIVE_PATH local "${dir_${i}}" "${root}/${file}")
      foreach(name IN ITEMS "${file}" "${local}")
        string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" name_re "${name}")
        if(text_${i} MATCHES "([ \t\r\n\"(]|}/)${name_re}([ \t\r\n\")]|$)")
          set(found TRUE)
          break()
        endif()
      endforeach()
      if(found)
        break()
      endif()
    endforeach()
    if(NOT found)
      list(APPEND unlisted "${file}")
    endif()
  endforeach()
  if(unlisted)
    list(JOIN unlisted "\n  " shown)
    message(FATAL_ERROR "These sources are named in no CMake list; add each to the list of "
            "its library, program or test (or delete it):\n  ${shown}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  corvant_check_source_lists("${SOURCE_DIR}")
  message(STATUS "every source is named in a CMake list")
endif()
