# Running the cross-built Windows programs under Wine: ctest (and test
# discovery) start every .exe through the emulator below, with Wine quiet and
# a prefix of its own in the build directory, created on first use.
find_program(TAMRO_WINE wine)
if(NOT TAMRO_WINE)
  message(FATAL_ERROR "Cross-compiling for Windows needs Wine to run the tests (Debian: wine wine32)")
endif()
set(TAMRO_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# No Mono or Gecko prompts while the prefix is being created.
set(TAMRO_WINE_ENV WINEPREFIX=${TAMRO_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR env ${TAMRO_WINE_ENV} ${TAMRO_WINE})
endif()
