# Checks with the cross binutils what the Windows DLLs export and import:
# every exported member of BasicDataDAO, BasicDataMapper and StringHelper is
# in corvant_basicdata.dll's export table, the Windows services that the
# library is built on are imported from their system DLLs, and neither DLL
# needs a GCC runtime DLL beside it. The C interface: every function that
# corvant.h declares is exported by its plain name, the .def names exactly
# these, and the MSVC import library corvant.lib imports each of them from
# corvant_basicdata.dll.
#   cmake -DOBJDUMP=... -DCXXFILT=... -DBASICDATA_DLL=... -DPERSISTENCE_DLL=...
#         -DC_HEADER=corvant.h -DDEF_FILE=corvant.def -DIMPORT_LIBRARY=corvant.lib -DNM=llvm-nm
#         -P check-exports.cmake
function(dump dll out_var)
  execute_process(COMMAND "${OBJDUMP}" -p "${dll}" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${dll} failed: ${err}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The exported names of `dll`, demangled, std::string written as such and
# "[abi:cxx11]" dropped, one per list element.
function(exported_names dll out_var)
  dump("${dll}" text)
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n.*" table "${text}")
  string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]+" entries "${table}")
  set(mangled "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\t\\[ *[0-9]+\\] " "" name "${entry}")
    string(APPEND mangled "${name}\n")
  endforeach()
  get_filename_component(base "${dll}" NAME_WE)
  set(list_file "${WORK_DIR}/${base}-exports-mangled.txt")
  file(WRITE "${list_file}" "${mangled}")
  execute_process(COMMAND "${CXXFILT}" INPUT_FILE "${list_file}" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE demangled)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CXXFILT} failed")
  endif()
  string(REPLACE "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >"
                 "std::string" demangled "${demangled}")
  string(REPLACE "[abi:cxx11]" "" demangled "${demangled}")
  file(WRITE "${WORK_DIR}/${base}-exports.txt" "${demangled}")
  string(REPLACE ";" "\\;" demangled "${demangled}")
  string(REPLACE "\n" ";" names "${demangled}")
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

# The member names imported from `system_dll` by `dll` (lower-case DLL name).
function(imported_names dll system_dll out_var)
  dump("${dll}" text)
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(current "")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\tDLL Name: (.+)$")
      string(TOLOWER "${CMAKE_MATCH_1}" current)
    elseif(current STREQUAL system_dll AND line MATCHES "^\t[0-9a-f]+\t +[0-9]+ +([^ ]+)")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

function(imported_dlls dll out_var)
  dump("${dll}" text)
  string(REGEX MATCHALL "\tDLL Name: [^\n]+" entries "${text}")
  set(dlls "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\tDLL Name: " "" name "${entry}")
    string(TOLOWER "${name}" name)
    list(APPEND dlls "${name}")
  endforeach()
  set(${out_var} "${dlls}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures "")

set(helper "CorvantSpace::StringHelper::")
set(required_basicdata
  "${helper}int2String(int)"
  "${helper}long2String(long)"
  "${helper}doubleTostring(double)"
  "${helper}string2int(std::string)"
  "${helper}string2long(std::string)"
  "${helper}stringTodouble(std::string)"
  "${helper}GBKToUTF8(std::string const&)"
  "${helper}GBKToUTF8(char*&)"
  "${helper}UTF8ToGBK(std::string const&)"
  "${helper}UTF8ToGBK(char*&)"
  "${helper}StringToHex(std::string const&)"
  "${helper}HexToStr(std::string const&)"
  "${helper}TrimLeftSpace(std::string&)"
  "${helper}TrimRightSpace(std::string&)"
  "${helper}TrimSpace(std::string&)"
  "${helper}strToLower(std::string)"
  "${helper}strToUpper(std::string)"
  "${helper}strFirstLower(std::string)"
  "${helper}strFirstUpper(std::string)"
  "${helper}firstCharIndex(std::string, char)"
  "${helper}lastCharIndex(std::string, char)"
  "${helper}isSubStr(std::string, std::string)"
  "${helper}stringStartWith(std::string, std::string)"
  "${helper}stringEndWith(std::string, std::string)"
  "${helper}splitString(std::string, char const*)"
  "${helper}string_replace(std::string&, std::string const&, std::string const&)"
  "${helper}createGUID()"
  "${helper}currTimeStr(int)"
  "${helper}dateTo(int)"
  "${helper}pathType(std::string)"
  "CorvantSpace::BasicDataDAO::BasicDataDAO()"
  "CorvantSpace::BasicDataDAO::~BasicDataDAO()"
  "CorvantSpace::BasicDataDAO::createObject()"
  "CorvantSpace::BasicDataDAO::createMapper()"
  "CorvantSpace::BasicDataDAO::save(int)"
  "CorvantSpace::BasicDataDAO::FindAll(CorvantSpace::BasicDataDAO*&)"
  "CorvantSpace::BasicDataDAO::FindByID(int, CorvantSpace::BasicDataDAO*&)"
  "vtable for CorvantSpace::BasicDataDAO"
  "typeinfo for CorvantSpace::BasicDataDAO"
  "CorvantSpace::BasicDataMapper::BasicDataMapper()"
  "CorvantSpace::BasicDataMapper::daoToRecord(CorvantSpace::TableRecord&, CorvantSpace::DAO*)"
  "CorvantSpace::BasicDataMapper::recordToDAO(CorvantSpace::TableRecord&)"
  "vtable for CorvantSpace::BasicDataMapper"
  "typeinfo for CorvantSpace::BasicDataMapper")

exported_names("${BASICDATA_DLL}" basicdata_exports)
set(helper_count 0)
foreach(name IN LISTS basicdata_exports)
  if(name MATCHES "^CorvantSpace::StringHelper::")
    math(EXPR helper_count "${helper_count} + 1")
  endif()
endforeach()
foreach(name IN LISTS required_basicdata)
  list(FIND basicdata_exports "${name}" at)
  if(at EQUAL -1)
    string(APPEND failures "\n  corvant_basicdata.dll does not export ${name}")
  endif()
endforeach()
if(NOT helper_count EQUAL 30)
  string(APPEND failures "\n  corvant_basicdata.dll exports ${helper_count} StringHelper members, not 30")
endif()

# The C interface.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CorvantCInterface.cmake")
corvant_c_interface_names("${C_HEADER}" c_names)
list(LENGTH c_names c_count)
if(c_count LESS 50)
  string(APPEND failures "\n  only ${c_count} functions read from ${C_HEADER}")
endif()
file(STRINGS "${DEF_FILE}" def_lines REGEX "^  corvant_")
string(REPLACE "  " "" def_names "${def_lines}")
if(NOT def_names STREQUAL c_names)
  string(APPEND failures "\n  ${DEF_FILE} names ${def_names}, the header ${c_names}")
endif()
execute_process(COMMAND "${NM}" "${IMPORT_LIBRARY}" RESULT_VARIABLE rc OUTPUT_VARIABLE import_symbols
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  string(APPEND failures "\n  ${NM} ${IMPORT_LIBRARY} failed: ${err}")
endif()
execute_process(COMMAND "${NM}" -A "${IMPORT_LIBRARY}" OUTPUT_VARIABLE import_members)
if(NOT import_members MATCHES "corvant_basicdata\\.dll")
  string(APPEND failures "\n  ${IMPORT_LIBRARY} does not import from corvant_basicdata.dll")
endif()
foreach(name IN LISTS c_names)
  list(FIND basicdata_exports "${name}" at)
  if(at EQUAL -1)
    string(APPEND failures "\n  corvant_basicdata.dll does not export the C function ${name}")
  endif()
  if(NOT import_symbols MATCHES "[ \n]__imp_${name}\n")
    string(APPEND failures "\n  ${IMPORT_LIBRARY} lacks __imp_${name}")
  endif()
endforeach()

# The Windows services that the library calls, imported by name.
set(required_imports
  "kernel32.dll:DisableThreadLibraryCalls"
  "kernel32.dll:MultiByteToWideChar"
  "kernel32.dll:WideCharToMultiByte"
  "kernel32.dll:GetLocalTime"
  "ole32.dll:CoCreateGuid")
foreach(entry IN LISTS required_imports)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 system_dll)
  list(GET parts 1 member)
  imported_names("${BASICDATA_DLL}" "${system_dll}" imported)
  list(FIND imported "${member}" at)
  if(at EQUAL -1)
    string(APPEND failures "\n  corvant_basicdata.dll does not import ${member} from ${system_dll}")
  endif()
endforeach()

foreach(dll "${BASICDATA_DLL}" "${PERSISTENCE_DLL}")
  imported_dlls("${dll}" dlls)
  get_filename_component(name "${dll}" NAME)
  foreach(imported IN LISTS dlls)
    if(imported MATCHES "^(libstdc\\+\\+|libgcc|libwinpthread)")
      string(APPEND failures "\n  ${name} needs the GCC runtime DLL ${imported}")
    endif()
  endforeach()
  message(STATUS "${name} imports: ${dlls}")
endforeach()

exported_names("${PERSISTENCE_DLL}" persistence_exports)
foreach(name "CorvantSpace::DAO::kNewRecordId" "CorvantSpace::TableRecord::kMaxColumns"
             "CorvantSpace::DAO::save(int)" "CorvantSpace::DAOFinder::findByID(std::string, int, CorvantSpace::DAO*&)"
             "CorvantSpace::InstanceDataManager::instance()" "vtable for CorvantSpace::subDBDAO")
  list(FIND persistence_exports "${name}" at)
  if(at EQUAL -1)
    string(APPEND failures "\n  corvant_persistence.dll does not export ${name}")
  endif()
endforeach()
foreach(name IN LISTS persistence_exports)
  if(name MATCHES "^sqlite3")
    string(APPEND failures "\n  corvant_persistence.dll exports SQLite's ${name}")
    break()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "the DLLs' tables are not as they should be:${failures}\n"
          "(the export lists are in ${WORK_DIR})")
endif()
list(LENGTH basicdata_exports n)
message(STATUS "corvant_basicdata.dll exports ${n} names, all ${helper_count} StringHelper members and the "
        "${c_count} C functions among them")
