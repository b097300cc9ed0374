# Installs both libraries with their public headers, the CMake package CorvantBasicData
# (targets Corvant::basicdata and Corvant::persistence) and a pkg-config file.
include(CMakePackageConfigHelpers)

# The headers are those of the targets' HEADERS file sets (framework/ and
# basic_data/CMakeLists.txt), installed under include/corvant/ as they lie in
# the tree, so that the package adds one name to include/ and no more. A
# host's include path holds include/corvant/ (for "framework/DAO.h" and the
# other includes as the tree writes them) and include/ (for
# <corvant/corvant.h>).
set(CORVANT_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/corvant)
install(TARGETS corvant_persistence corvant_basicdata
  EXPORT CorvantBasicDataTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CORVANT_INSTALL_INCLUDEDIR}
  FILE_SET c_interface DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# Windows: the C interface's .def and its import library for MSVC-ABI hosts.
if(WIN32)
  install(FILES "${CORVANT_DEF_FILE}" "${CORVANT_MSVC_IMPORT_LIBRARY}" DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

set(CORVANT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/CorvantBasicData)
install(EXPORT CorvantBasicDataTargets
  NAMESPACE Corvant::
  DESTINATION ${CORVANT_CMAKE_DIR})
configure_package_config_file(cmake/CorvantBasicDataConfig.cmake.in
  "${PROJECT_BINARY_DIR}/CorvantBasicDataConfig.cmake"
  INSTALL_DESTINATION ${CORVANT_CMAKE_DIR})
write_basic_package_version_file("${PROJECT_BINARY_DIR}/CorvantBasicDataConfigVersion.cmake"
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
    "${PROJECT_BINARY_DIR}/CorvantBasicDataConfig.cmake"
    "${PROJECT_BINARY_DIR}/CorvantBasicDataConfigVersion.cmake"
  DESTINATION ${CORVANT_CMAKE_DIR})

# The .pc file finds its prefix from its own place, so that it stays right
# for `cmake --install --prefix P` whatever P is.
file(RELATIVE_PATH CORVANT_PC_PREFIX_FROM_PCFILEDIR
  "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" CORVANT_PC_PREFIX_FROM_PCFILEDIR "${CORVANT_PC_PREFIX_FROM_PCFILEDIR}")
configure_file(cmake/corvant_basicdata.pc.in "${PROJECT_BINARY_DIR}/corvant_basicdata.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/corvant_basicdata.pc"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
