# GoogleTest for the tests. A native build uses the installed package; a cross
# build compiles it from Debian's source package (googletest, /usr/src/googletest)
# with the cross compiler, since the installed libraries are for the host.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  return()
endif()

set(TAMRO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
if(NOT EXISTS ${TAMRO_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "Cross-compiling the tests needs GoogleTest's sources in ${TAMRO_GOOGLETEST_SOURCE} "
                      "(Debian: googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Static whatever tamro is: the test programs then need no GoogleTest DLLs.
block(SCOPE_FOR VARIABLES)
  set(BUILD_SHARED_LIBS OFF)
  add_subdirectory(${TAMRO_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endblock()
# It defines GTest::gtest and GTest::gtest_main itself.
