# Installs the headers, both libraries, the CMake package CorvantBasicData
# (targets Corvant::basicdata and Corvant::persistence) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(FILES
    framework/export.h framework/ResultMsg.h framework/DAO.h framework/Mapper.h
    framework/DAOFinder.h framework/DAORegistry.h framework/InstanceDataManager.h
    framework/ResultCodes.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/framework)
install(FILES basic_data/BasicDataDAO.h basic_data/BasicDataMapper.h basic_data/BasicDataColumns.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/basic_data)
install(FILES string_helper/StringHelper.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/string_helper)
install(FILES library_entry/export.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/library_entry)

install(TARGETS corvant_persistence corvant_basicdata
  EXPORT CorvantBasicDataTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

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
