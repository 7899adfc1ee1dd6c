# Build switches. Tests are on by default only when tamro is the top-level project.
if(PROJECT_IS_TOP_LEVEL)
  set(_tamro_top ON)
else()
  set(_tamro_top OFF)
endif()

option(TAMRO_BUILD_TESTS "Build tamro's tests" ${_tamro_top})

# CI sets CI=true; warnings are errors there.
if(DEFINED ENV{CI})
  set(_tamro_werror ON)
else()
  set(_tamro_werror OFF)
endif()
option(TAMRO_WERROR "Treat compiler warnings as errors" ${_tamro_werror})
