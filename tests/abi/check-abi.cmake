# The ABI guard: compares each shared library of the build with its record
# in abi/<ABI number>/ (libabigail: abidw writes a record, abidiff compares).
# A build that removes an exported function or variable, changes one's
# signature, or changes the layout of a type that the public headers show
# (an exported class, a struct of the C interface) fails; what is only added
# passes, since the interface may grow. Such a change passes only under a
# new ABI number: the SONAME moves with it, and its record is a new folder.
#
#   cmake -DABIDW=... -DABIDIFF=... -DRECORD_DIR=abi/N -DLIBRARIES=a.so|b.so
#         -DHEADERS=h1|h2|... [-DRECORD=ON] -P check-abi.cmake
# RECORD=ON writes the records instead (cmake --build BUILD --target
# abi_record), and refuses to overwrite a record that the build breaks.
string(REPLACE "|" ";" libraries "${LIBRARIES}")
string(REPLACE "|" ";" headers "${HEADERS}")
set(header_args "")
foreach(header IN LISTS headers)
  list(APPEND header_args --header-file "${header}")
endforeach()
# Only what the public headers declare, without the paths and lines of the
# build machine, so that a record changes only with the interface.
set(dw_options --no-corpus-path --no-comp-dir-path --no-show-locs --drop-private-types
    --type-id-style hash)

set(failures "")
foreach(library IN LISTS libraries)
  get_filename_component(name "${library}" NAME_WE)
  set(record "${RECORD_DIR}/${name}.abi")
  set(breaks "")
  if(EXISTS "${record}")
    # The record holds no places in files, so abidiff cannot tell public
    # headers from others on its side: the build is compared whole.
    execute_process(COMMAND "${ABIDIFF}" --no-added-syms
                            --suppressions "${CMAKE_CURRENT_LIST_DIR}/std-instances.suppr" "${record}" "${library}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      if(rc GREATER_EQUAL 4)
        set(breaks "${report}${err}")
      else()
        message(FATAL_ERROR "abidiff could not compare ${library} with ${record} (${rc}):\n${report}${err}")
      endif()
    endif()
  elseif(NOT RECORD)
    string(APPEND failures "\n${name}: there is no record ${record}. A new ABI number needs its record: "
           "cmake --build BUILD_DIR --target abi_record\n")
    continue()
  endif()

  if(RECORD)
    if(breaks)
      message(FATAL_ERROR "${library} breaks its record ${record}; move CORVANT_ABI_VERSION "
              "rather than rewrite the record of a released ABI:\n${breaks}")
    endif()
    file(MAKE_DIRECTORY "${RECORD_DIR}")
    execute_process(COMMAND "${ABIDW}" ${dw_options} ${header_args} --out-file "${record}" "${library}"
      RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "abidw failed on ${library} (${rc}): ${err}")
    endif()
    message(STATUS "recorded ${record}")
  elseif(breaks)
    string(APPEND failures "\n${name} is not compatible with ${record}:\n${breaks}")
  else()
    message(STATUS "${name}: compatible with ${record}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "The binary interface changed incompatibly. Hosts built against the "
          "recorded release would break. Either keep the interface (add, do not change or "
          "remove), or move CORVANT_ABI_VERSION in capi/corvant/corvant.h (the SONAME follows) and "
          "record the new ABI in the same change (cmake --build BUILD_DIR --target abi_record)."
          "${failures}")
endif()
