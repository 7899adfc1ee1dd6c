# cpack in a build tree packs what that tree installs: a ZIP archive on
# Windows, a .tar.gz elsewhere, and in a tree that builds both libraries
# (TAMRO_BOTH_LIBRARIES, the package preset) also a Debian package for each
# install component (cmake/install.cmake): libtamro0.2, the shared library
# under its soname; libtamro-dev, which depends on it: headers, static
# library, the shared library's link name, CMake package and pkg-config
# file; and, with TAMRO_INSTALL_PYTHON (on in the package preset),
# python3-tamro, the Python module over libtamro0.2.
set(CPACK_PACKAGE_NAME tamro)
set(CPACK_PACKAGE_VENDOR tamro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(TAMRO_PACKAGE_MAINTAINER "tamro maintainers <maintainers@tamro.invalid>" CACHE STRING "The packages' maintainer (name <address>)")
set(CPACK_PACKAGE_CONTACT "${TAMRO_PACKAGE_MAINTAINER}")
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)

# The archive's name says the system and which libraries it holds:
# tamro-0.2.0-Linux-x86_64.tar.gz (both), tamro-0.2.0-win64-shared.zip.
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_tamro_system win64)
  else()
    set(_tamro_system win32)
  endif()
  set(CPACK_GENERATOR ZIP)
else()
  set(_tamro_system ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_GENERATOR TGZ)
endif()
if(TAMRO_BOTH_LIBRARIES)
  set(_tamro_libraries "")
elseif(BUILD_SHARED_LIBS)
  set(_tamro_libraries -shared)
else()
  set(_tamro_libraries -static)
endif()
set(CPACK_PACKAGE_FILE_NAME tamro-${PROJECT_VERSION}-${_tamro_system}${_tamro_libraries})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

if(TAMRO_BOTH_LIBRARIES)
  list(APPEND CPACK_GENERATOR DEB)
  # The runtime package is named after the soname, as Debian's policy for
  # libraries asks: libtamro.so.0.2 is in libtamro0.2.
  get_target_property(_tamro_soversion tamro_shared SOVERSION)
  set(TAMRO_DEB_SOVERSION ${_tamro_soversion})
  set(_tamro_runtime_package libtamro${_tamro_soversion})
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  # With the Python module installed (TAMRO_INSTALL_PYTHON, on in the
  # package preset), a third package: python3-tamro.
  set(CPACK_COMPONENTS_ALL runtime dev)
  if(TAMRO_INSTALL_PYTHON)
    list(APPEND CPACK_COMPONENTS_ALL python)
  endif()
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # libtamro0.2_0.2.0_amd64.deb, libtamro-dev_0.2.0_amd64.deb
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${_tamro_runtime_package})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "read one line from a text console or terminal (shared library)
tamro reads one line from a text console or terminal, with editing
keys, history and its search, completion and output printed above the line.
This package holds the shared library, for programs linked with it.")
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libtamro-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_DESCRIPTION "read one line from a text console or terminal (development files)
tamro reads one line from a text console or terminal, with editing
keys, history and its search, completion and output printed above the line.
This package holds the headers (C++20, the C interface and the testing kit),
the static library, the link to the shared library, the CMake package
(find_package(tamro)) and the pkg-config file.")
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${_tamro_runtime_package} (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-tamro)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any, ${_tamro_runtime_package} (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION "read one line from a text console or terminal (Python 3)
tamro reads one line from a text console or terminal, with editing
keys, history and its search, completion and output printed above the line.
This package holds the Python 3 module tamro, over the shared library.")
  # The shlibs file tells dpkg-shlibdeps that a program linked with
  # libtamro.so.0.2 depends on libtamro0.2 of this version or later; dpkg's
  # trigger runs ldconfig after the library is installed or removed. (cpack
  # also writes postinst and postrm scripts calling ldconfig, for any library
  # under /usr/lib, with no switch to leave them out: lintian warns of them.)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)

  # Each package's copyright and changelog (gzip -9n, so the same sources
  # give the same bytes), dated from SOURCE_DATE_EPOCH when it is set.
  string(TIMESTAMP TAMRO_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(_tamro_debian ${PROJECT_BINARY_DIR}/debian)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${_tamro_debian}/copyright @ONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${_tamro_debian}/changelog @ONLY)
  find_program(TAMRO_GZIP gzip REQUIRED)
  execute_process(COMMAND ${TAMRO_GZIP} -9nc ${_tamro_debian}/changelog OUTPUT_FILE ${_tamro_debian}/changelog.gz
                  COMMAND_ERROR_IS_FATAL ANY)
  foreach(_tamro_component ${CPACK_COMPONENTS_ALL})
    string(TOUPPER ${_tamro_component} _tamro_upper)
    install(FILES ${_tamro_debian}/copyright ${_tamro_debian}/changelog.gz
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${_tamro_upper}_PACKAGE_NAME}
      COMPONENT ${_tamro_component})
  endforeach()

  # The shared library's dependencies (libc6, libstdc++6, with versions) are
  # read from it when dpkg-shlibdeps (dpkg-dev) and file are there.
  find_program(TAMRO_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(TAMRO_FILE file)
  if(TAMRO_DPKG_SHLIBDEPS AND TAMRO_FILE)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    message(STATUS "dpkg-shlibdeps or file not found: ${_tamro_runtime_package} depends on libc6 and libstdc++6 without versions")
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libc6, libstdc++6")
  endif()
endif()

include(CPack)
