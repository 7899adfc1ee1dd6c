# TAMRO_FUZZ: also build libFuzzer binaries of the fuzz targets (clang only).
# Every target is instrumented for coverage, so the fuzzer sees inside the
# library. The replay programs that run the seed corpora under ctest are
# built whatever this says.
option(TAMRO_FUZZ "Build the libFuzzer binaries of the fuzz targets (clang)" OFF)

if(TAMRO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TAMRO_FUZZ needs clang (libFuzzer); the compiler is ${CMAKE_CXX_COMPILER_ID}")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
