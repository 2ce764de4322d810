include(CMakePackageConfigHelpers)

install(TARGETS corvane EXPORT corvaneTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/corvane.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT corvaneTargets NAMESPACE corvane::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/corvane)

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/corvaneConfig.cmake.in
  ${CMAKE_BINARY_DIR}/corvaneConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/corvane)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/corvaneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/corvaneConfig.cmake
  ${CMAKE_BINARY_DIR}/corvaneConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/corvane)

configure_file(${CMAKE_SOURCE_DIR}/cmake/corvane.pc.in ${CMAKE_BINARY_DIR}/corvane.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/corvane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
