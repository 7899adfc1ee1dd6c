# cpack in a build tree packs what that tree installs: a ZIP archive on
# Windows, a .tar.gz elsewhere, and in a tree that builds both libraries
# (TAMRO_BOTH_LIBRARIES, the package preset) also the Debian package
# libtamro-dev: headers, static and shared library, CMake package and
# pkg-config file.
set(CPACK_PACKAGE_NAME tamro)
set(CPACK_PACKAGE_VENDOR tamro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(TAMRO_PACKAGE_MAINTAINER "tamro maintainers" CACHE STRING "The packages' maintainer (name <address>)")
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
  set(CPACK_DEBIAN_PACKAGE_NAME libtamro-dev)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # libtamro-dev_0.2.0_amd64.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "tamro reads one line from a text console or terminal, with editing
keys, history and its search, completion and output printed above the line.
This package holds the headers (C++20, the C interface and the testing kit),
the static and the shared library, the CMake package (find_package(tamro))
and the pkg-config file.")
  # The shared library's dependencies (libc6, libstdc++6, with versions) are
  # read from it when dpkg-shlibdeps (dpkg-dev) and file are there.
  find_program(TAMRO_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(TAMRO_FILE file)
  if(TAMRO_DPKG_SHLIBDEPS AND TAMRO_FILE)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    message(STATUS "dpkg-shlibdeps or file not found: libtamro-dev depends on libc6 and libstdc++6 without versions")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
  endif()
endif()

include(CPack)
