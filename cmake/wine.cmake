# Running the cross-built Windows programs under Wine: ctest (and test
# discovery) start every .exe through the emulator below, with Wine quiet and
# a prefix of its own in the build directory, created on first use. A 64-bit
# build runs under 64-bit Wine in a 64-bit prefix; a 32-bit one under wine,
# which starts 32-bit programs.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  find_program(TAMRO_WINE NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine)
  set(_tamro_wine_package "wine64")
  set(_tamro_wine_arch WINEARCH=win64)
else()
  find_program(TAMRO_WINE wine)
  set(_tamro_wine_package "wine wine32")
  set(_tamro_wine_arch)
endif()
if(NOT TAMRO_WINE)
  message(FATAL_ERROR "Cross-compiling for Windows needs Wine to run the tests (Debian: ${_tamro_wine_package})")
endif()
set(TAMRO_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# No Mono or Gecko prompts while the prefix is being created.
set(TAMRO_WINE_ENV WINEPREFIX=${TAMRO_WINEPREFIX} ${_tamro_wine_arch} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
# Programs linked against tamro.dll find it on Wine's search path.
if(BUILD_SHARED_LIBS)
  list(APPEND TAMRO_WINE_ENV WINEPATH=${CMAKE_CURRENT_BINARY_DIR}/tamro)
endif()
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR env ${TAMRO_WINE_ENV} ${TAMRO_WINE})
endif()
