# Install rules: the public headers, the library, a CMake package
# (find_package(tamro) -> tamro::tamro) and a pkg-config file.
include(CMakePackageConfigHelpers)

set(TAMRO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tamro)

# Each file belongs to one of two components, which the Debian packages
# follow (cmake/packaging.cmake): `runtime`, what a program linked with the
# shared library needs to run (the library under its soname, the DLL), and
# `dev`, the rest (headers, static library, the shared library's link name,
# the CMake package, the pkg-config file). An archive holds both.
install(TARGETS tamro EXPORT tamroTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
)  # the include directory comes with the target's INSTALL_INTERFACE (tamro/CMakeLists.txt)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tamro/include/tamro ${PROJECT_BINARY_DIR}/tamro/include/tamro
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
  FILES_MATCHING PATTERN "*.h"
)

# One targets file for each kind of library, so that a static and a shared
# build installed into one prefix (as libtamro-dev holds both) sit side by
# side; tamroConfig.cmake chooses between them.
if(BUILD_SHARED_LIBS)
  set(_tamro_kind shared)
else()
  set(_tamro_kind static)
endif()
install(EXPORT tamroTargets NAMESPACE tamro:: DESTINATION ${TAMRO_CMAKE_DIR} FILE tamro-${_tamro_kind}-targets.cmake
  COMPONENT dev)
if(TARGET tamro_shared)
  install(TARGETS tamro_shared EXPORT tamroSharedTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
  install(EXPORT tamroSharedTargets NAMESPACE tamro:: DESTINATION ${TAMRO_CMAKE_DIR} FILE tamro-shared-targets.cmake
    COMPONENT dev)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tamroConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tamroConfig.cmake
  INSTALL_DESTINATION ${TAMRO_CMAKE_DIR}
)
# As with the soname (tamro/CMakeLists.txt): 0.x releases may change the
# interface between minor versions, so find_package(tamro 0.1) does not take
# 0.2; from 1.0 on, any later release of the same major version will do.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(_tamro_compatibility SameMinorVersion)
else()
  set(_tamro_compatibility SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tamroConfigVersion.cmake
  COMPATIBILITY ${_tamro_compatibility}
)
install(FILES ${PROJECT_BINARY_DIR}/tamroConfig.cmake ${PROJECT_BINARY_DIR}/tamroConfigVersion.cmake
  DESTINATION ${TAMRO_CMAKE_DIR} COMPONENT dev
)

# The .pc file finds its prefix from its own location, so the installed tree
# can be moved or installed with `cmake --install --prefix` elsewhere.
set(_tamro_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH _tamro_pc_to_prefix /${_tamro_pc_dir} /)
string(REGEX REPLACE "/$" "" _tamro_pc_to_prefix "${_tamro_pc_to_prefix}")
# The static library's C++ runtime (tamro/CMakeLists.txt) goes in Libs.private,
# which `pkg-config --static` adds; where the static library is the only one
# installed, plain `--libs` links it too, so it goes in Libs instead.
set(_tamro_runtime_flags "")
foreach(_tamro_library IN LISTS TAMRO_CXX_RUNTIME)
  string(APPEND _tamro_runtime_flags " -l${_tamro_library}")
endforeach()
if(UNIX)
  string(APPEND _tamro_runtime_flags " -pthread")
endif()
if(BUILD_SHARED_LIBS OR TAMRO_BOTH_LIBRARIES)
  set(TAMRO_PC_LIBS "")
  set(TAMRO_PC_LIBS_PRIVATE "\nLibs.private:${_tamro_runtime_flags}")
else()
  set(TAMRO_PC_LIBS "${_tamro_runtime_flags}")
  set(TAMRO_PC_LIBS_PRIVATE "")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tamro.pc.in ${PROJECT_BINARY_DIR}/tamro.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tamro.pc DESTINATION ${_tamro_pc_dir} COMPONENT dev)

# The Python module (bindings/python/tamro.py) as the package `tamro`, for a
# distribution's package: off by default. The module loads the system's
# libtamro.so.<soname> when no library sits beside it, so it goes with the
# shared library (TAMRO_BOTH_LIBRARIES or BUILD_SHARED_LIBS).
option(TAMRO_INSTALL_PYTHON "Install the Python module (component python)" OFF)
set(TAMRO_PYTHON_INSTALL_DIR lib/python3/dist-packages CACHE STRING
    "Where the Python package `tamro` goes, under the install prefix")
if(TAMRO_INSTALL_PYTHON)
  install(FILES ${PROJECT_SOURCE_DIR}/bindings/python/tamro.py DESTINATION ${TAMRO_PYTHON_INSTALL_DIR}/tamro
          RENAME __init__.py COMPONENT python)
endif()
