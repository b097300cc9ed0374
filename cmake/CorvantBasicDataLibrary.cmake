# libcorvant_basicdata: the record, its mapper, StringHelper and the entry
# point. Every .cpp under basic_data/ and string_helper/ that is not a test
# (*_test.cpp) is part of it; of the platform seam, the file for this system.
file(GLOB CORVANT_BASICDATA_SOURCES CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/basic_data/*.cpp"
  "${PROJECT_SOURCE_DIR}/string_helper/*.cpp")
list(FILTER CORVANT_BASICDATA_SOURCES EXCLUDE REGEX "_test\\.cpp$")
if(WIN32)
  list(APPEND CORVANT_BASICDATA_SOURCES "${PROJECT_SOURCE_DIR}/string_helper/platform/windows.cpp")
else()
  list(APPEND CORVANT_BASICDATA_SOURCES "${PROJECT_SOURCE_DIR}/string_helper/platform/posix.cpp")
endif()
list(APPEND CORVANT_BASICDATA_SOURCES "${PROJECT_SOURCE_DIR}/library_entry/library_entry.cpp")

# One set of objects, two libraries: the shipped shared library, and a static
# copy that lets tests reach the internals behind the seam.
add_library(corvant_basicdata_objects OBJECT ${CORVANT_BASICDATA_SOURCES})
target_include_directories(corvant_basicdata_objects PUBLIC
  "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>"
  "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
target_compile_definitions(corvant_basicdata_objects PRIVATE CORVANT_BASICDATA_BUILDING)
target_link_libraries(corvant_basicdata_objects PUBLIC corvant_persistence PRIVATE corvant_common)
corvant_set_warnings(corvant_basicdata_objects)

add_library(corvant_basicdata SHARED $<TARGET_OBJECTS:corvant_basicdata_objects>)
add_library(Corvant::basicdata ALIAS corvant_basicdata)
target_include_directories(corvant_basicdata PUBLIC
  "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>"
  "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
target_link_libraries(corvant_basicdata PUBLIC corvant_persistence)
set_target_properties(corvant_basicdata PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  EXPORT_NAME basicdata)
if(WIN32)
  set_target_properties(corvant_basicdata PROPERTIES PREFIX "")
  target_link_libraries(corvant_basicdata PRIVATE ole32)
  include(CorvantVersionResource OPTIONAL RESULT_VARIABLE _corvant_rc)
  if(_corvant_rc)
    corvant_add_version_resource(corvant_basicdata "Ship basic data and string utilities")
  endif()
elseif(NOT APPLE)
  target_link_options(corvant_basicdata PRIVATE "LINKER:--no-undefined")
endif()

if(BUILD_TESTING)
  add_library(corvant_basicdata_internal STATIC $<TARGET_OBJECTS:corvant_basicdata_objects>)
  target_include_directories(corvant_basicdata_internal PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_definitions(corvant_basicdata_internal INTERFACE CORVANT_BASICDATA_STATIC)
  target_link_libraries(corvant_basicdata_internal PUBLIC corvant_persistence corvant_common)
  if(WIN32)
    target_link_libraries(corvant_basicdata_internal PUBLIC ole32)
  endif()
endif()
