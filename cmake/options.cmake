# Build switches. Tests and the demo are on by default only when tamro is the
# top-level project; benchmarks are always asked for explicitly.
if(PROJECT_IS_TOP_LEVEL)
  set(_tamro_top ON)
else()
  set(_tamro_top OFF)
endif()

# The tests are built by default only when GoogleTest is there too, so that
# a build made to install needs nothing but a compiler and CMake. A native
# build uses the installed package, a cross build its sources
# (cmake/googletest.cmake).
set(_tamro_tests ${_tamro_top})
if(_tamro_top AND NOT DEFINED TAMRO_BUILD_TESTS)
  set(TAMRO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
  if(CMAKE_CROSSCOMPILING)
    if(NOT EXISTS ${TAMRO_GOOGLETEST_SOURCE}/CMakeLists.txt)
      set(_tamro_tests OFF)
    endif()
  else()
    find_package(GTest QUIET)
    if(NOT GTest_FOUND)
      set(_tamro_tests OFF)
    endif()
  endif()
  if(NOT _tamro_tests)
    message(STATUS "GoogleTest not found: tamro's tests are not built (-DTAMRO_BUILD_TESTS=ON asks for them)")
  endif()
endif()
option(TAMRO_BUILD_TESTS "Build tamro's tests" ${_tamro_tests})
option(TAMRO_BUILD_DEMO "Build the demonstration program tamro-demo" ${_tamro_top})
option(TAMRO_BUILD_EXAMPLES "Build the example programs (tamro-repl)" ${_tamro_top})
option(TAMRO_BUILD_BENCHMARKS "Build tamro's benchmarks (Google Benchmark)" OFF)
option(TAMRO_INSTALL "Generate tamro's install rules and CMake package" ON)
option(TAMRO_BOTH_LIBRARIES "Build and install the shared library beside the static one (libtamro-dev holds both)" OFF)

# CI sets CI=true; warnings are errors there, in tamro's own builds only: a
# project that pulls tamro in decides about -Werror for itself.
if(PROJECT_IS_TOP_LEVEL AND DEFINED ENV{CI})
  set(_tamro_werror ON)
else()
  set(_tamro_werror OFF)
endif()
option(TAMRO_WERROR "Treat compiler warnings as errors" ${_tamro_werror})
