# TAMRO_SANITIZE: build every target of the project (library, demo, tests and
# fuzz targets) with AddressSanitizer and UndefinedBehaviorSanitizer. Any
# finding stops the program, so a test that trips one fails.
option(TAMRO_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(TAMRO_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "TAMRO_SANITIZE needs clang or g++")
  endif()
  set(_tamro_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_tamro_sanitize_flags})
  add_link_options(${_tamro_sanitize_flags})
endif()
