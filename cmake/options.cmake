# Build switches. Tests and the demo are on by default only when tamro is the
# top-level project; benchmarks are always asked for explicitly.
if(PROJECT_IS_TOP_LEVEL)
  set(_tamro_top ON)
else()
  set(_tamro_top OFF)
endif()

option(TAMRO_BUILD_TESTS "Build tamro's tests" ${_tamro_top})
option(TAMRO_BUILD_DEMO "Build the demonstration program tamro-demo" ${_tamro_top})
option(TAMRO_BUILD_EXAMPLES "Build the example programs (tamro-repl)" ${_tamro_top})
option(TAMRO_BUILD_BENCHMARKS "Build tamro's benchmarks (Google Benchmark)" OFF)
option(TAMRO_INSTALL "Generate tamro's install rules and CMake package" ON)

# CI sets CI=true; warnings are errors there, in tamro's own builds only: a
# project that pulls tamro in decides about -Werror for itself.
if(PROJECT_IS_TOP_LEVEL AND DEFINED ENV{CI})
  set(_tamro_werror ON)
else()
  set(_tamro_werror OFF)
endif()
option(TAMRO_WERROR "Treat compiler warnings as errors" ${_tamro_werror})
